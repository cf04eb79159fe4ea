#pragma once

#include "platform/RegularFile.h"

#include <QString>

namespace qw {

// A regular file held open for reading, to tell whether anybody has it open
// for writing. The system grants a read lease on it only while nobody does;
// while the lease is held, whoever opens the file for writing waits for the
// lease to end (up to the system's lease-break time), and that is seen.
// Where it cannot be told (a file system without leases, such as a network
// file system; another user's file without CAP_LEASE; a file that cannot be
// read) somebody counts as writing. Readers do not count. While it holds the
// check, the process must not open the file for writing itself: it would wait
// for its own lease.
class WriterCheck final {
public:
    explicit WriterCheck(const QString& path);

    // True when it is known that nobody has the file open for writing (the
    // process itself included); the check is held from then on, until
    // Release() or the end of the object.
    [[nodiscard]] bool Hold();
    // True while the check is held and nobody has opened the file for
    // writing since Hold().
    [[nodiscard]] bool Held() const;
    void Release();

    // The descriptor the file is read through, -1 where it did not open. It
    // still reads once the file is denied to everyone.
    int fd() const { return file_.get(); }

private:
    FileDescriptor file_;
    bool held_ = false;
};

}  // namespace qw
