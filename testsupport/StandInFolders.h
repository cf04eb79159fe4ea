#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>
#include <vector>

// Folders of the test's own that lie over the system's in the processes that
// enter them, each in a mount namespace of its own: so a test gives a user the
// runtime folder /run/user/<uid> that a log-in makes, or another home folder,
// without touching the machine's. Needs root, as in CI.
class StandInFolders final {
public:
    StandInFolders() = default;
    StandInFolders(const StandInFolders&) = delete;
    StandInFolders& operator=(const StandInFolders&) = delete;

    // The folder (root's, mode 0755) that lies over `target` once entered. A
    // target this machine lacks is made in the namespace, on a tmpfs over the
    // folder above it.
    QString Over(const QString& target);
    // The same over the home folder of `user`'s passwd entry; empty when the
    // entry names none.
    QString OverHomeFolderOf(uid_t user);

    // Enters a mount namespace of its own with every stand-in in place; for a
    // child before it drops root, also between fork and exec (system calls
    // only). False when it could not.
    [[nodiscard]] bool Enter() const;

private:
    struct Bind {
        QByteArray standIn;
        QByteArray target;
        QByteArray above;  // the folder above the target
    };
    QTemporaryDir dir_;
    std::vector<Bind> binds_;
};
