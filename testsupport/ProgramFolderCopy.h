#pragma once

#include <QString>
#include <QTemporaryDir>

// A self-contained copy of the program folder, laid out as `cmake --install`
// lays it out, in a folder every user may enter: a second user runs QW from
// it even when the build lies in a clone that only its owner can reach.
class ProgramFolderCopy final {
public:
    // Copies the program folder `source`.
    explicit ProgramFolderCopy(const QString& source);
    ProgramFolderCopy(const ProgramFolderCopy&) = delete;
    ProgramFolderCopy& operator=(const ProgramFolderCopy&) = delete;

    // Empty when the copy could not be made; error() then says why.
    QString path() const { return path_; }
    QString error() const { return error_; }
    // A file of the copy, such as "QW".
    QString file(const QString& name) const { return path_ + '/' + name; }

private:
    QTemporaryDir dir_;
    QString path_;
    QString error_;
};
