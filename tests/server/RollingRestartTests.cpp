// Three hoglet-server instances on one PostgreSQL database behind a real nginx, configured as
// docs/nginx-hoglet-server.conf says, under steady load from players; the instances are restarted one
// after another, 3 s apart, as a rolling update does. No player's request may fail. The default run
// restarts each instance once; HOGLET_LONG_TESTS=1 goes round three times with the default drain.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "ServerTestSupport.h"

using nlohmann::json;
using servertest::kAppQuery;
using servertest::ServerProcess;
using namespace std::chrono_literals;

namespace {

constexpr int kInstances = 3;

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string nginxBinary() {
    for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (::access(path, X_OK) == 0) return path;
    return "";
}

// nginx as a child process, in the foreground, with a config of the test's own.
class Nginx {
public:
    Nginx(const std::string& dir, int port, const std::array<int, kInstances>& upstreams) {
        std::string servers;
        for (int p : upstreams) {
            servers += "        server 127.0.0.1:" + std::to_string(p) + " max_fails=1 fail_timeout=2s;\n";
        }
        // The upstream and proxy settings are those of docs/nginx-hoglet-server.conf.
        std::ofstream(dir + "/nginx.conf")
            << "worker_processes 1;\n"
            << "pid " << dir << "/nginx.pid;\n"
            << "error_log " << dir << "/nginx-error.log warn;\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n"
            << "    access_log off;\n"
            << "    client_body_temp_path " << dir << "/body;\n"
            << "    proxy_temp_path " << dir << "/proxy;\n"
            << "    upstream hoglet_server {\n"
            << servers << "        keepalive 64;\n"
            << "        keepalive_timeout 4s;\n"
            << "    }\n"
            << "    server {\n"
            << "        listen 127.0.0.1:" << port << ";\n"
            << "        location / {\n"
            << "            proxy_pass http://hoglet_server;\n"
            << "            proxy_http_version 1.1;\n"
            << "            proxy_set_header Connection \"\";\n"
            << "            proxy_set_header Host $host;\n"
            << "            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
            << "            proxy_connect_timeout 1s;\n"
            << "            proxy_read_timeout 30s;\n"
            << "            proxy_next_upstream error;\n"
            << "            proxy_next_upstream_tries 3;\n"
            << "        }\n"
            << "    }\n"
            << "}\n";
        std::filesystem::create_directories(dir + "/logs");  // nginx looks there before reading the config
        std::string binary = nginxBinary();
        std::string conf = dir + "/nginx.conf";
        pid_ = ::fork();
        if (pid_ == 0) {
            execl(binary.c_str(), binary.c_str(), "-c", conf.c_str(), "-p", dir.c_str(), "-g", "daemon off;",
                  static_cast<char*>(nullptr));
            ::_exit(127);
        }
        port_ = port;
    }
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGQUIT);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST(RollingRestartTest, InstancesRestartedOneByOneBehindNginxFailNoRequest) {
    REQUIRE_POSTGRES();
    if (nginxBinary().empty()) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "no nginx for the tests in CI";
        GTEST_SKIP() << "no nginx (install nginx-light)";
    }
    const char* longRun = std::getenv("HOGLET_LONG_TESTS");
    const bool thorough = longRun && std::string(longRun) == "1";
    const int rounds = thorough ? 3 : 1;

    servertest::TempDir dir("rolling");
    servertest::PgTestDatabase database;
    const std::string config = dir.file("server.json");
    json settings{{"db", database.url()},
                  {"secret_file", dir.file("server.key")},
                  {"trusted_proxies", {"127.0.0.1"}},
                  {"upload_throttle", {{"max_uploads", 1000000}}},
                  {"threads", 8}};
    if (!thorough) settings["drain_seconds"] = 2;  // the default, 5, in the long run
    std::ofstream(config) << settings.dump();

    std::array<int, kInstances> ports{};
    for (int& p : ports) p = freePort();
    std::array<std::unique_ptr<ServerProcess>, kInstances> instances;
    std::array<std::string, kInstances> logs;
    int started = 0;
    auto start = [&](int i) {
        logs[static_cast<size_t>(i)] =
            dir.file("instance" + std::to_string(i) + "-" + std::to_string(started++) + ".log");
        instances[static_cast<size_t>(i)] = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(ports[static_cast<size_t>(i)]),
                                     "--config", config},
            logs[static_cast<size_t>(i)]);
    };
    start(0);  // creates the key file and the tables
    for (int i = 1; i < kInstances; ++i) start(i);
    Nginx nginx(dir.path(), freePort(), ports);
    {
        httplib::Client probe("127.0.0.1", nginx.port());
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            auto res = probe.Get("/getTime");
            up = res && res->status == 200;
            if (!up) std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(up) << servertest::readFile(dir.file("nginx-error.log"));
    }

    // Players: each keeps its connection to nginx and asks for the time, uploading now and then.
    std::atomic<bool> running{true};
    std::atomic<int> answered{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::pair<std::string, std::string>> uploaded;  // code, name
    std::vector<std::thread> players;
    for (int t = 0; t < 6; ++t) {
        players.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", nginx.port());
            client.set_keep_alive(true);
            client.set_read_timeout(20);
            for (int n = 0; running; ++n) {
                bool upload = n % 4 == 0;
                std::string name = "r" + std::to_string(t) + "x" + std::to_string(n);
                std::string target = upload ? "/dataTransfer_add?" + kAppQuery + "&name=" + name +
                                                  "&date_text=-8585977412345678901&user_id=0a1b2"
                                            : std::string("/getTime");
                auto res = client.Get(target.c_str());
                std::lock_guard lock(mutex);
                if (!res || res->status != 200) {
                    failures.push_back(target.substr(0, 18) + ": " +
                                       (res ? std::to_string(res->status) + " " + res->body
                                            : httplib::to_string(res.error())));
                    continue;
                }
                ++answered;
                if (upload) uploaded.emplace_back(json::parse(res->body).at("code"), name);
            }
        });
    }

    // The rolling restart: SIGTERM, the drain, the exit, a new process on the same address; 3 s
    // later the next instance.
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kInstances; ++i) {
            std::this_thread::sleep_for(3s);
            auto& old = instances[static_cast<size_t>(i)];
            old->signal(SIGTERM);
            EXPECT_EQ(old->wait(std::chrono::seconds(30)), 0)
                << "instance " << i << ":\n"
                << servertest::readFile(logs[static_cast<size_t>(i)]).substr(0, 4000);
            start(i);
        }
    }
    std::this_thread::sleep_for(1s);
    running = false;
    for (auto& player : players) player.join();

    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front() << "\nnginx: "
                                  << servertest::readFile(dir.file("nginx-error.log")).substr(0, 4000);
    EXPECT_GT(answered.load(), 1000);
    // Every acknowledged upload is there, whichever instance took it.
    httplib::Client client("127.0.0.1", nginx.port());
    int restored = 0;
    for (size_t i = 0; i < uploaded.size(); i += 7) {
        auto res = client.Get(("/dataTransfer_get?" + kAppQuery + "&code=" + uploaded[i].first).c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->body;
        if (res->status == 200) ++restored;
    }
    EXPECT_GT(restored, 0);
    std::cout << answered.load() << " requests answered through " << kInstances * rounds << " restarts, "
              << uploaded.size() << " uploads\n";
}

}  // namespace
