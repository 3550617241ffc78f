#pragma once
// An SQLite file layer that gathers the writes to a write-ahead log into one system call per
// transaction. SQLite writes each page it adds to the log as two writes (a 24-byte frame header, then the
// page), so a transaction of a dozen pages cost two dozen pwrite calls on the upload writer's thread.
// Here consecutive writes to the log collect in memory, and all of them go to the file at once when the
// transaction's last page (the one after a commit frame's header) arrives: a commit that returns has
// every byte in the file, as before, and a failing write fails that commit. Anything else that touches
// the log (a read, a sync, a size query, a truncation, closing) writes what is gathered first. Other files
// (the database itself) pass straight through.
namespace server {

struct SqliteWalBuffer {
    // The layer's name for sqlite3_open_v2; registered (not as the default) on first use.
    static const char* vfsName();
};

}  // namespace server
