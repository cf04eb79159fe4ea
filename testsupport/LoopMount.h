#pragma once

#include <QString>

// A file system of its own for the length of a test, made in an image file
// beside the folder, put on a free loop device and mounted on the folder: ext4
// as a disk has it, or exFAT through FUSE (exfat-fuse) as a memory stick has
// it. Needs root, loop devices, for FUSE /dev/fuse, and the tools of the
// packages that scripts/setup.sh installs; where one is missing, mounted() is
// false and whyNot() says what, for GTEST_SKIP.
class LoopMount final {
public:
    enum class Type { Ext4, ExfatFuse };

    // `options` are the mount options, e.g. "uid=65534,gid=65534,umask=022".
    LoopMount(const QString& folder, Type type, const QString& options = {});
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool mounted() const { return mounted_; }
    QString whyNot() const { return whyNot_; }
    QString path() const { return folder_; }

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QString folder_;
    QString image_;
    QString device_;
    QString whyNot_;
    bool mounted_ = false;
};

// Skips the running test when the file system could not be mounted.
#define QW_SKIP_WITHOUT_LOOP_MOUNT(mount)                                                                \
    do {                                                                                                 \
        if (!(mount).mounted())                                                                          \
            GTEST_SKIP() << "no " << (mount).path().toStdString() << ": " << (mount).whyNot().toStdString(); \
    } while (false)
