#pragma once

#include <QString>

// A tmpfs of a few KiB mounted on a folder for the length of a test: a real
// file system that can be filled, to see what a writer does on a full disk.
// Mounting needs root (as in CI); elsewhere mounted() is false and whyNot()
// says why, for GTEST_SKIP.
class TmpfsMount final {
public:
    // Creates the folder when missing and mounts the file system on it. The
    // type "ramfs" mounts one that keeps no extended attributes (no user
    // attributes, no ACLs), as tmpfs before Linux 6.6 kept no user attributes;
    // a ramfs has no size and is never full.
    explicit TmpfsMount(const QString& folder, int kib = 64, const char* type = "tmpfs");
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    QString whyNot() const { return whyNot_; }
    QString path() const { return folder_; }

    // Writes a filler file until the file system is full: afterwards no new
    // block can be written, though small files can still be created empty.
    // False when the file system did not report itself full.
    [[nodiscard]] bool Fill();
    // Frees the room the filler took.
    void Empty();

private:
    QString folder_;
    QString whyNot_;
    bool mounted_ = false;
};

// Skips the running test when the tmpfs could not be mounted.
#define QW_SKIP_WITHOUT_TMPFS(mount)                                                            \
    do {                                                                                        \
        if (!(mount).mounted())                                                                 \
            GTEST_SKIP() << "no full-disk check: " << (mount).whyNot().toStdString();           \
    } while (false)
