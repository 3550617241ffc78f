#pragma once
// "hoglet-server backup --db PATH FILE" (or --config FILE naming the database): a consistent copy of
// the SQLite database, made while the server runs and takes uploads. The copy is one read of the file
// as it stood at one moment (SQLite's online backup in a single step: later commits neither disturb
// nor restart it), checked, synced, and only then put at FILE, so a failed backup leaves an earlier
// one there untouched. A PostgreSQL database is backed up with pg_dump; the command says how.
#include <ostream>
#include <string>
#include <vector>

namespace server {

class BackupCommand {
public:
    // Returns the process exit code (0 done, 1 failed, 2 usage error).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void printUsage(std::ostream& out);
};

}  // namespace server
