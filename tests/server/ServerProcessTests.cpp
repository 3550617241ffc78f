// The hoglet-server binary as operators run it: crash durability, clean shutdown, the access log,
// the key file, the command line and the notice commands.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "ServerTestSupport.h"

using nlohmann::json;
using servertest::kAppQuery;
using servertest::readFile;
using servertest::runBinary;
using servertest::ServerProcess;

namespace {

// Only the name is encoded, so "pet 3" becomes "pet+3". The date goes in as it stands, which suits
// the digits and minus sign that callers pass.
std::string uploadTarget(const std::string& name, const std::string& date) {
    return "/dataTransfer_add?" + kAppQuery + "&name=" + servertest::gameEncode(name) + "&date_text=" + date +
           "&user_id=0a1b2";
}

// Targets arrive here already encoded by gameEncode. Encoding in the client is off so that its "+"
// and "%xx" reach the server unchanged.
httplib::Client clientFor(const ServerProcess& process) {
    httplib::Client client("127.0.0.1", process.port());
    client.set_url_encode(false);
    return client;
}

TEST(ServerProcessTest, AcknowledgedUploadsSurviveAKillRightAfterTheAnswer) {
    servertest::TempDir dir;
    std::string db = dir.file("transfers.db");
    std::vector<std::pair<std::string, std::string>> saved;  // code, date_text
    std::string config = dir.file("config.json");
    // The limit is set far above the 40 uploads made below, so that throttling cannot refuse one
    // of them.
    std::ofstream(config) << R"({"upload_throttle":{"max_uploads":1000}})";
    {
        // Port 0 lets the kernel choose a free port, which ServerProcess reads back from the
        // server's first output line.
        ServerProcess process({"--listen", "127.0.0.1:0", "--db", db, "--config", config},
                              dir.file("first.log"));
        auto client = clientFor(process);
        for (int i = 0; i < 40; ++i) {
            // Each upload has its own date, so a save returned under the wrong code would show.
            // For i = 3 it is -8584999999999999997, which still fits in 64 bits.
            std::string date = std::to_string(-8585000000000000000LL + i);
            auto res = client.Get(uploadTarget("pet " + std::to_string(i), date).c_str());
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200);
            // A code is recorded only after its 200 answer, so saved holds exactly the uploads the
            // server has acknowledged.
            saved.emplace_back(json::parse(res->body).at("code"), date);
        }
        // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. What
        // survives must have been written before the answers went out.
        process.signal(SIGKILL);
        // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
        EXPECT_EQ(process.wait(std::chrono::seconds(10)), 128 + SIGKILL);
    }
    {
        // The file is in WAL mode (set once, kept by the file).
        server::SqliteDatabase check(db);
        // This runs between the two server processes, and the enclosing block closes the handle
        // before the second one opens the file.
        check.withReader([](sqlite3* handle) {
            base::SqliteStatement mode(handle, "PRAGMA journal_mode");
            ASSERT_TRUE(mode.step());
            EXPECT_EQ(mode.text(0), "wal");
        });
    }
    ServerProcess restarted({"--listen", "127.0.0.1:0", "--db", db}, dir.file("second.log"));
    auto client = clientFor(restarted);
    for (size_t i = 0; i < saved.size(); ++i) {
        auto res = client.Get(("/dataTransfer_get?" + kAppQuery + "&code=" + saved[i].first).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << "upload " << i << " lost: " << res->body;
        // The whole object is compared, so a missing, changed or additional field fails. The index
        // i rebuilds the name that was uploaded with this code.
        EXPECT_EQ(json::parse(res->body),
                  (json{{"date_text", saved[i].second}, {"name", "pet " + std::to_string(i)}}));
    }
}

TEST(ServerProcessTest, SigtermStopsCleanlyAndTheLogHoldsNoSecrets) {
    servertest::TempDir dir;
    std::string db = dir.file("server.db");
    std::string log = dir.file("server.log");
    ServerProcess process({"--listen", "127.0.0.1:0", "--db", db}, log);
    auto client = clientFor(process);
    auto up = client.Get(uploadTarget("Secret Hedgehog", "-8585977412345678901").c_str());
    ASSERT_TRUE(up);
    std::string code = json::parse(up->body).at("code");
    std::string plain;
    for (char c : code)
        if (c != '-') plain.push_back(c);
    auto down = client.Get(("/dataTransfer_get?" + kAppQuery + "&code=" + code).c_str());
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 200);

    // Pipelined requests, one with a code in its query, and one broken request: the log takes the
    // parsed method and path of each, never raw request text (of a request line the HTTP library
    // could not read, neither).
    {
        servertest::RawConnection raw(process.port());
        ASSERT_TRUE(raw.send("GET /dataTransfer_get?" + kAppQuery + "&code=" + plain +
                             " HTTP/1.1\r\nHost: h\r\n\r\nGET /getTime HTTP/1.1\r\nHost: h\r\n\r\n"));
        EXPECT_EQ(raw.read().value_or(servertest::RawConnection::Answer{}).status, 410);
        EXPECT_EQ(raw.read().value_or(servertest::RawConnection::Answer{}).status, 200);
        ASSERT_TRUE(raw.send("GET /getTime?code=" + plain + " HTTP/1.1 junk\r\nHost: h\r\n\r\n"));
        EXPECT_EQ(raw.read().value_or(servertest::RawConnection::Answer{}).status, 400);
    }

    process.signal(SIGTERM);
    EXPECT_EQ(process.wait(std::chrono::seconds(20)), 0);

    // The key file was made beside the database, for its owner only.
    struct stat info {};
    ASSERT_EQ(::stat((db + ".key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string secret = readFile(db + ".key");
    secret.erase(secret.find_last_not_of("\n") + 1);
    ASSERT_GE(secret.size(), 32u);

    std::string text = readFile(log);
    // One JSON object per request: method, path (no query), status.
    std::vector<std::string> requests;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() != '{') continue;
        json entry = json::parse(line, nullptr, false);
        ASSERT_TRUE(entry.is_object()) << line;
        EXPECT_EQ(entry.at("level"), "access");
        EXPECT_EQ(entry.at("client"), "127.0.0.1");
        requests.push_back((entry.at("method").is_null() ? "-" : entry.at("method").get<std::string>()) +
                           " " + (entry.at("path").is_null() ? "-" : entry.at("path").get<std::string>()) +
                           " " + std::to_string(entry.at("status").get<int>()));
    }
    EXPECT_EQ(requests,
              (std::vector<std::string>{"GET /dataTransfer_add 200", "GET /dataTransfer_get 200",
                                        "GET /dataTransfer_get 410", "GET /getTime 200", "- - 400"}))
        << text;
    EXPECT_NE(text.find("received SIGTERM, shutting down"), std::string::npos) << text;
    EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    for (const std::string& secretText : {code, plain, secret, std::string("Secret"), std::string("code=")}) {
        EXPECT_EQ(text.find(secretText), std::string::npos) << "log shows " << secretText << ":\n" << text;
    }
    // The next start reuses the same key: a restart does not invalidate outstanding codes.
    ServerProcess again({"--listen", "127.0.0.1:0", "--db", db}, log);
    EXPECT_EQ(readFile(db + ".key").substr(0, secret.size()), secret);
}

TEST(ServerProcessTest, ConfigFileSetsAppsLifetimeAndSecret) {
    servertest::TempDir dir;
    std::string config = dir.file("config.json");
    // The literals join into one JSON object around the database path, which is known only at run
    // time. Only the listen address comes from the command line.
    std::ofstream(config) << R"({"app_ids":["tobu"],"code_lifetime_seconds":7200,"db":")" << dir.file("c.db")
                          << R"(","secret":"0123456789abcdef0123456789abcdef",)"
                          << R"("trusted_proxies":["10.0.0.0/8","::1"],"metrics_listen":"127.0.0.1:0",)"
                          << R"("upload_throttle":{"max_uploads":5},"max_stored_saves":100,)"
                          << R"("request_timeout_seconds":5,"max_connections_per_address":8})";
    ServerProcess process({"--listen", "127.0.0.1:0", "--config", config}, dir.file("c.log"));
    auto client = clientFor(process);
    // The target is written out here because uploadTarget would send the app id hoglet, while this
    // server knows only tobu.
    auto up = client.Get(
        "/dataTransfer_add?appid=tobu&osname=android&version=1.4&name=a&date_text=-8585977412345678901"
        "&user_id=fffff");
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 200) << up->body;
    // The text follows the configured lifetime: 7200 seconds / 3600 = 2 hours.
    EXPECT_EQ(json::parse(up->body).at("text"), "Enter this code on your new device within 2 hours.");
    EXPECT_EQ(client.Get(uploadTarget("a", "1").c_str())->status, 400);  // "hoglet" is not configured here
    EXPECT_EQ(client.Get("/metrics")->status, 404);                      // served on the metrics address only
    // The metrics port was configured as 0 and is chosen at start, so only the part before it can
    // be matched.
    EXPECT_NE(readFile(dir.file("c.log")).find("metrics on 127.0.0.1:"), std::string::npos);
    struct stat info {};
    EXPECT_NE(::stat((dir.file("c.db") + ".key").c_str(), &info), 0)
        << "a configured secret needs no key file";
}

TEST(ServerProcessTest, CommandLineErrorsAndHelp) {
    servertest::TempDir dir;
    auto help = runBinary({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--listen HOST:PORT --db PATH"), std::string::npos);
    EXPECT_NE(help.out.find("notice add"), std::string::npos);
    EXPECT_NE(help.out.find("backup --db PATH FILE"), std::string::npos);
    EXPECT_NE(help.out.find("check-config"), std::string::npos);
    auto version = runBinary({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("hoglet-server [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
        << version.out;

    std::string badConfig = dir.file("bad.json");
    std::ofstream(badConfig) << R"({"code_lifetime":5})";
    std::string badJson = dir.file("broken.json");
    std::ofstream(badJson) << "{";
    std::string badProxy = dir.file("proxy.json");
    std::ofstream(badProxy) << R"({"trusted_proxies":["10.0.0.0/40"]})";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, 2, "unknown argument --bogus"},
        {{"--db"}, 2, "missing value for --db"},
        {{"--db", "a", "--db", "b"}, 2, "given twice: --db"},
        {{"--listen", "127.0.0.1:0"}, 1, "no database"},
        {{"--listen", "nowhere", "--db", dir.file("x.db")}, 1, "listen address must be HOST:PORT"},
        {{"--listen", "127.0.0.1:99999", "--db", dir.file("x.db")}, 1, "port from 0 to 65535"},
        {{"--config", badConfig, "--db", dir.file("x.db")}, 1, "unknown config key \"code_lifetime\""},
        {{"--config", badJson, "--db", dir.file("x.db")}, 1, "not a JSON object"},
        {{"--config", badProxy, "--db", dir.file("x.db")}, 1, "IP address or CIDR range"},
        {{"--config", dir.file("missing.json")}, 1, "cannot read config file"},
        {{"--listen", "127.0.0.1:0", "--db", dir.file("no/such/dir/x.db")}, 1, "key file"},
    };
    for (const auto& c : cases) {
        auto result = runBinary(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(ServerProcessTest, ADatabaseNamedInTwoPlacesMustBeTheSameOne) {
    servertest::TempDir dir;
    const std::string config = dir.file("config.json");
    std::ofstream(config) << json{{"db", dir.file("configured.db")}}.dump();
    // Every command that opens the database refuses two different ones, naming both.
    for (std::vector<std::string> args : {std::vector<std::string>{"--listen", "127.0.0.1:0"},
                                          {"notice", "list"},
                                          {"backup", dir.file("copy.db")},
                                          {"check-config"}}) {
        args.insert(args.end(), {"--config", config, "--db", dir.file("other.db")});
        auto refused = runBinary(args);
        EXPECT_EQ(refused.exitCode, 1) << args[0] << ": " << refused.err;
        EXPECT_NE(
            refused.err.find("--db " + dir.file("other.db") + " differs from \"db\" in the config file (" +
                             dir.file("configured.db") + ")"),
            std::string::npos)
            << args[0] << ": " << refused.err;
    }
    struct stat info {};
    EXPECT_NE(::stat(dir.file("other.db").c_str(), &info), 0) << "nothing was created";
    EXPECT_NE(::stat(dir.file("configured.db").c_str(), &info), 0);
    // The same file spelt another way is one database.
    auto same = runBinary({"check-config", "--config", config, "--db", dir.path() + "/./configured.db"});
    EXPECT_EQ(same.exitCode, 0) << same.err;

    // The packaged unit names the database nowhere but in its config file, so a config naming
    // PostgreSQL is what the service uses (a --db in the unit would have served a local file instead).
    std::ifstream unit(std::string(HOGLET_SOURCE_DIR) + "/packaging/systemd/hoglet-server.service");
    std::string line, execStart;
    while (std::getline(unit, line))
        if (line.rfind("ExecStart=", 0) == 0) execStart = line.substr(10);
    ASSERT_FALSE(execStart.empty());
    std::vector<std::string> words;
    std::istringstream split(execStart);
    for (std::string word; split >> word;)
        words.push_back(word == "/etc/hoglet-server/config.json" ? config : word);
    ASSERT_EQ(words.at(0), "/usr/bin/hoglet-server");
    std::ofstream(config) << json{
        {"db", "postgresql://hoglet@/hoglet?host=" + dir.path() + "&connect_timeout=2"},
        {"secret", std::string(40, 'k')},
        {"listen",
         "127.0.0.1:0"}}.dump();
    auto service = runBinary({words.begin() + 1, words.end()});
    EXPECT_EQ(service.exitCode, 1);
    EXPECT_NE(service.err.find("cannot connect to PostgreSQL"), std::string::npos) << service.err;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".db") << entry.path() << " was made";
}

TEST(ServerProcessTest, CheckConfigSaysWhatWouldBeServedOrWhatIsWrong) {
    servertest::TempDir dir;
    auto write = [&](const std::string& name, const json& settings) {
        std::ofstream(dir.file(name)) << settings.dump();
        return dir.file(name);
    };
    auto good = runBinary({"check-config", "--config",
                           write("good.json", {{"db", dir.file("s.db")},
                                               {"listen", "127.0.0.1:9000"},
                                               {"metrics_listen", "127.0.0.1:9001"}})});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "config OK: listen 127.0.0.1:9000, database " + dir.file("s.db") +
                            " (made on first start), key " + dir.file("s.db") +
                            ".key (made on first start), metrics on 127.0.0.1:9001\n");
    struct stat info {};
    EXPECT_NE(::stat(dir.file("s.db").c_str(), &info), 0) << "a check makes nothing";
    EXPECT_NE(::stat(dir.file("s.db.key").c_str(), &info), 0);
    std::ofstream(dir.file("short.key")) << "too short\n";
    struct Case {
        json settings;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"db", dir.file("s.db")}, {"bogus", 1}}, "unknown config key \"bogus\""},
        {json::object(), "no database"},
        {{{"db", dir.file("no/such/folder/s.db")}}, "does not exist"},
        {{{"db", dir.file("s.db")}, {"other_apps_page", dir.file("missing.html")}},
         "cannot read other-apps page"},
        {{{"db", dir.file("s.db")}, {"web_root", dir.file("missing")}}, "is not a folder"},
        {{{"db", dir.file("s.db")}, {"secret_file", dir.file("short.key")}}, "fewer than 32 characters"},
        {{{"db", "postgresql://db.internal/hoglet"}}, "secret_file"},
        {{{"db", dir.file("s.db")}, {"db_statement_timeout_seconds", 0}}, "must be a positive integer"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto bad = runBinary(
            {"check-config", "--config", write("bad" + std::to_string(i) + ".json", cases[i].settings)});
        EXPECT_EQ(bad.exitCode, 1) << cases[i].settings.dump();
        EXPECT_NE(bad.err.find(cases[i].message), std::string::npos)
            << cases[i].settings.dump() << ": " << bad.err;
    }
    EXPECT_EQ(runBinary({"check-config", "--bogus"}).exitCode, 2);
}

TEST(ServerProcessTest, ABackupIsAConsistentCopyThatFinishesUnderSteadyUploads) {
    servertest::TempDir dir;
    const std::string db = dir.file("server.db");
    const std::string config = dir.file("config.json");
    std::ofstream(config) << R"({"upload_throttle":{"max_uploads":1000000}})";
    ServerProcess process({"--listen", "127.0.0.1:0", "--db", db, "--config", config},
                          dir.file("server.log"));
    // Enough saves that the copy takes a while, then uploads going on all through the backup.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> acknowledged;  // code, name
    auto uploadOne = [&](httplib::Client& client, const std::string& name) {
        auto res = client.Get(uploadTarget(name, "-8585977412345678901").c_str());
        if (!res || res->status != 200) return;
        std::lock_guard lock(mutex);
        acknowledged.emplace_back(json::parse(res->body).at("code"), name);
    };
    {
        std::vector<std::thread> filling;
        for (int t = 0; t < 8; ++t) {
            filling.emplace_back([&, t] {
                auto client = clientFor(process);
                for (int i = 0; i < 500; ++i)
                    uploadOne(client, "pet " + std::to_string(t) + " " + std::to_string(i));
            });
        }
        for (auto& thread : filling) thread.join();
    }
    const size_t beforeBackup = acknowledged.size();
    ASSERT_EQ(beforeBackup, 4000u);
    std::atomic<bool> running{true};
    std::vector<std::thread> steady;
    for (int t = 0; t < 4; ++t) {
        steady.emplace_back([&, t] {
            auto client = clientFor(process);
            for (int i = 0; running; ++i)
                uploadOne(client, "late " + std::to_string(t) + " " + std::to_string(i));
        });
    }
    std::ofstream(dir.file("backup.db")) << "an earlier backup";
    const auto start = std::chrono::steady_clock::now();
    auto backup = runBinary({"backup", "--db", db, dir.file("backup.db")});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t duringBackup = acknowledged.size() - beforeBackup;
    running = false;
    for (auto& thread : steady) thread.join();
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_LT(seconds, 30.0);
    EXPECT_NE(backup.out.find("backed up " + db + " to " + dir.file("backup.db") + " (schema version "),
              std::string::npos)
        << backup.out;
    EXPECT_NE(backup.out.find("keep " + db + ".key with it"), std::string::npos) << backup.out;
    std::cout << "backup took " << seconds << " s while " << duringBackup << " uploads were stored\n";

    // The copy is a database of its own that a server (with the same key) restores from.
    process.signal(SIGTERM);
    ASSERT_EQ(process.wait(std::chrono::seconds(20)), 0);
    std::ofstream(dir.file("restored.json")) << json{{"secret_file", db + ".key"}}.dump();
    ServerProcess fromCopy(
        {"--listen", "127.0.0.1:0", "--db", dir.file("backup.db"), "--config", dir.file("restored.json")},
        dir.file("copy.log"));
    auto client = clientFor(fromCopy);
    for (size_t i = 0; i < beforeBackup; i += 97) {
        auto res = client.Get(("/dataTransfer_get?" + kAppQuery + "&code=" + acknowledged[i].first).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << acknowledged[i].second << ": " << res->body;
        EXPECT_EQ(json::parse(res->body).at("name"), acknowledged[i].second);
    }
    for (const char* left : {".partial", ".partial-journal", ".partial-wal"}) {
        struct stat info {};
        EXPECT_NE(::stat((dir.file("backup.db") + left).c_str(), &info), 0) << left;
    }

    // Nothing to copy, a PostgreSQL database, no target: errors, and no file made.
    auto missing = runBinary({"backup", "--db", dir.file("none.db"), dir.file("none-copy.db")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no database at"), std::string::npos) << missing.err;
    struct stat info {};
    EXPECT_NE(::stat(dir.file("none.db").c_str(), &info), 0);
    EXPECT_NE(::stat(dir.file("none-copy.db").c_str(), &info), 0);
    auto postgres =
        runBinary({"backup", "--db", "postgresql://u:pw@db.internal/hoglet", dir.file("pg.dump")});
    EXPECT_EQ(postgres.exitCode, 1);
    EXPECT_NE(postgres.err.find("pg_dump --format=custom --file=" + dir.file("pg.dump") +
                                " 'postgresql://u:***@db.internal/hoglet'"),
              std::string::npos)
        << postgres.err;
    EXPECT_EQ(runBinary({"backup", "--db", db}).exitCode, 2);
    EXPECT_EQ(runBinary({"backup", "--db", db, db}).exitCode, 2);
}

TEST(ServerProcessTest, NoticeCommandsManageWhatTheListEndpointServes) {
    servertest::TempDir dir;
    std::string db = dir.file("notices.db");
    ServerProcess process({"--listen", "127.0.0.1:0", "--db", db}, dir.file("n.log"));
    auto client = clientFor(process);
    // Asks for the list as a game would and returns the parsed body. EXPECT is used because
    // gtest's ASSERT macros need a function that returns void.
    auto served = [&](const std::string& lang) {
        auto res = client.Get(("/?" + kAppQuery + "&lang=" + lang).c_str());
        EXPECT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        return json::parse(res->body);
    };

    // Edited while the server runs: the commands and the server share the database file.
    auto add = [&](const std::string& lang, const std::string& id, std::vector<std::string> extra = {}) {
        // The text is derived from the id, so the served notices can be matched to the ones added.
        // Options in extra follow the fixed ones.
        std::vector<std::string> args = {"notice", "add", "--db", db, "--app",  "hoglet",
                                         "--lang", lang,  "--id", id, "--text", "text of " + id};
        args.insert(args.end(), extra.begin(), extra.end());
        return runBinary(args);
    };
    // The ids go in out of alphabetical order. The list below still has 2025-02 first, while k1
    // comes before k2 later on, so the order is that of adding and not a sort by id.
    EXPECT_EQ(add("en", "2025-02", {"--link", "https://example.org/news"}).exitCode, 0);
    EXPECT_EQ(add("en", "2025-01", {"--image", "https://example.org/p.png"}).exitCode, 0);
    // The same id under another language is a separate notice. Only the repeat within the same app
    // and language, tried next, is refused.
    EXPECT_EQ(add("ja", "2025-01").exitCode, 0);
    auto duplicate = add("en", "2025-01");
    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_NE(duplicate.err.find("already exists"), std::string::npos);
    // The app id differs from hoglet only in its capital letter, and that is enough for a refusal
    // as bad usage.
    EXPECT_EQ(runBinary({"notice", "add", "--db", db, "--app", "Hoglet", "--lang", "en", "--id", "x",
                         "--text", "t"})
                  .exitCode,
              2);
    // A notice without --text is a usage error too, so the code is 2 and not the 1 of a duplicate.
    EXPECT_EQ(
        runBinary({"notice", "add", "--db", db, "--app", "hoglet", "--lang", "en", "--id", "x"}).exitCode, 2);
    // What the game would never ask for or never open is refused, not stored to sit unseen.
    EXPECT_EQ(add("jp", "x").exitCode, 2);
    EXPECT_EQ(add("en", "x", {"--link", "javascript:alert(1)"}).exitCode, 2);
    EXPECT_EQ(add("en", "x", {"--image", "file:///etc/passwd"}).exitCode, 2);

    // The refused commands have left no trace here, and an image or link that was not given is
    // served as an empty string, not left out.
    EXPECT_EQ(served("en"), json::parse(R"([
        {"id":"2025-02","text":"text of 2025-02","link_url":"https://example.org/news","image_url":""},
        {"id":"2025-01","text":"text of 2025-01","link_url":"","image_url":"https://example.org/p.png"}])"));

    // The command prints app and lang with each notice, which the endpoint leaves out because the
    // request already names them.
    auto listed = runBinary({"notice", "list", "--db", db, "--lang", "ja"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(json::parse(listed.out), json::parse(R"([{"app":"hoglet","lang":"ja","id":"2025-01",
        "text":"text of 2025-01","link_url":"","image_url":""}])"));

    EXPECT_EQ(
        runBinary({"notice", "remove", "--db", db, "--app", "hoglet", "--lang", "en", "--id", "2025-02"})
            .exitCode,
        0);
    // The second removal finds nothing and says so with exit code 1, so a script can notice a
    // mistyped id.
    EXPECT_EQ(
        runBinary({"notice", "remove", "--db", db, "--app", "hoglet", "--lang", "en", "--id", "2025-02"})
            .exitCode,
        1);
    EXPECT_EQ(served("en").size(), 1u);

    // An import is all or nothing: one taken id and none of the file is added.
    std::string clash = dir.file("clash.json");
    // The new notice stands before the clashing one, so it is the one that would remain if the
    // import stopped halfway. The empty ko list below proves that it did not.
    std::ofstream(clash) << R"([{"app":"hoglet","lang":"ko","id":"k1","text":"a"},
                               {"app":"hoglet","lang":"en","id":"2025-01","text":"again"}])";
    auto refused = runBinary({"notice", "import", "--db", db, clash});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("nothing imported"), std::string::npos);
    EXPECT_EQ(served("ko").size(), 0u);
    std::string good = dir.file("good.json");
    // The second entry gives an empty image_url, which is accepted just like leaving the field
    // out. The Korean text checks that UTF-8 passes from the file to the answer unchanged.
    std::ofstream(good) << R"([{"app":"hoglet","lang":"ko","id":"k1","text":"첫째"},
                              {"app":"hoglet","lang":"ko","id":"k2","text":"둘째","image_url":""}])";
    auto imported = runBinary({"notice", "import", "--db", db, good});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    json ko = served("ko");
    ASSERT_EQ(ko.size(), 2u);
    EXPECT_EQ(ko[0].at("text"), "첫째");
    EXPECT_EQ(ko[1].at("id"), "k2");
    std::string malformed = dir.file("malformed.json");
    std::ofstream(malformed) << R"([{"app":"hoglet","lang":"ko","text":"no id"}])";
    // An entry without an id makes the file itself invalid, hence 2, while the clash with a stored
    // notice above gave 1.
    EXPECT_EQ(runBinary({"notice", "import", "--db", db, malformed}).exitCode, 2);
}

}  // namespace
