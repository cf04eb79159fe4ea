#pragma once

namespace qw::registry {

// SQLite opens the hive and the files beside it (-wal, -shm, -journal) by
// name with a plain open(), which waits for a writer without end when a FIFO
// has taken one of their places. From the first call on, every open of
// SQLite's file layer in this process is made without waiting, and a FIFO it
// reaches is refused, so that no swap after a check can hang the caller.
void MakeSqliteOpensNonBlocking();

}  // namespace qw::registry
