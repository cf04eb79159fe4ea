#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

// A second process that holds a file open, as another program does (a log it
// keeps appending to, a document it reads), until Close() or the end of scope.
class OpenElsewhere final {
public:
    // Opens `path` with `flags` (e.g. O_WRONLY | O_APPEND) in a new process,
    // which first becomes the user `user` (uid and gid) when we run as root.
    OpenElsewhere(const QString& path, int flags, std::optional<unsigned> user = std::nullopt);
    ~OpenElsewhere();
    OpenElsewhere(const OpenElsewhere&) = delete;
    OpenElsewhere& operator=(const OpenElsewhere&) = delete;

    // Whether the process holds the file open.
    bool opened() const { return opened_; }
    // Writes `bytes` (at most 4096) through the process's descriptor and waits
    // until it has; false when the process could not write them all.
    [[nodiscard]] bool Write(const QByteArray& bytes);
    // Opened for reading only: what the process reads through its descriptor
    // now, from the first byte.
    QByteArray Read();
    // Closes the file and ends the process.
    void Close();

private:
    pid_t child_ = -1;
    int commands_ = -1;
    int replies_ = -1;
    bool opened_ = false;
};
