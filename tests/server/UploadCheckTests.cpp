// The server refuses at upload what the game refuses at restore: names with control or text-direction
// characters, and adoption moments before 2000 or more than a day ahead. Spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "server/ServerLog.h"

using nlohmann::json;
using servertest::kAppQuery;

namespace {

// The binary date text of a local-time moment `unixSeconds` (bit 63 set, ticks since 0001-01-01).
std::string moment(int64_t unixSeconds) {
    // The constant is the tick count of 1970-01-01, and a second has 10,000,000 ticks. For k2000
    // the sum is 621355968000000000 + 9466848000000000 = 630822816000000000.
    const uint64_t ticks = 621355968000000000ULL + static_cast<uint64_t>(unixSeconds) * 10000000ULL;
    // Bit 63 makes the signed number negative, so k2000 is sent as -8592549220854775808.
    return std::to_string(static_cast<int64_t>(ticks | (uint64_t{1} << 63)));
}

constexpr int64_t k2000 = 946684800;

}  // namespace

TEST(UploadCheck, HostileNamesAndMomentsAreRefusedWith400AndNothingIsStored) {
    server::ServerLog::setEnabled(false);
    servertest::TempDir dir;
    servertest::InProcessServer server(server::Config{}, dir.file("server.db"));
    // Dates are built from the test clock's start and not from real time, so the one-day limit
    // falls at the same second in every run.
    const int64_t now = servertest::ManualClock::START;
    httplib::Client client("127.0.0.1", server.port());
    // The names below are already percent-encoded, so the path must go out exactly as written for
    // the intended bytes to reach the server.
    client.set_url_encode(false);
    auto upload = [&](const std::string& name, const std::string& date) {
        return client.Get(
            ("/dataTransfer_add?" + kAppQuery + "&name=" + name + "&date_text=" + date + "&user_id=0a1b2")
                .c_str());
    };
    struct Case {
        const char* what;
        std::string name;
        std::string date;
        const char* error;
    };
    // The table holds only pointers into these three strings, so they must be declared before it
    // and outlive it.
    const std::string controlError = "name holds a control character";
    const std::string directionError = "name holds a text-direction control character";
    const std::string momentError = "date_text lies outside 2000-01-01 .. one day from now";
    // The escapes are UTF-8 bytes: c2 85 is U+0085, e2 80 ae is U+202E, e2 81 a6 is U+2066 and e2
    // 80 8f is U+200F. Each row breaks one rule only, so the expected error text is unambiguous.
    const Case refused[] = {
        {"NUL", "a%00b", moment(now), controlError.c_str()},
        {"ESC", "%1b%5b31m", moment(now), controlError.c_str()},
        {"line break", "a%0ab", moment(now), controlError.c_str()},
        {"DEL", "a%7f", moment(now), controlError.c_str()},
        {"C1 (U+0085)", "a%c2%85", moment(now), controlError.c_str()},
        {"right-to-left override", "%e2%80%aeevil", moment(now), directionError.c_str()},
        {"left-to-right isolate", "%e2%81%a6x", moment(now), directionError.c_str()},
        {"right-to-left mark", "x%e2%80%8f", moment(now), directionError.c_str()},
        {"year 1", "pet", "-9223372036854775808", momentError.c_str()},
        {"year 9999", "pet", "9223372036854775807", momentError.c_str()},
        {"a second before 2000", "pet", moment(k2000 - 1), momentError.c_str()},
        {"two days ahead", "pet", moment(now + 2 * 86400), momentError.c_str()},
        {"ticks near 2^62 (before year 1)", "pet", "4611686018427387903", momentError.c_str()},
    };
    for (const auto& c : refused) {
        auto res = upload(c.name, c.date);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 400) << c.what;
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of a
        // parse error thrown from here.
        json body = json::parse(res->body, nullptr, false);
        EXPECT_EQ(body.value("error", ""), c.error) << c.what << ": " << res->body;
    }
    // Checked before the accepted uploads begin, so that a row left by a refused one cannot hide
    // in the later count.
    EXPECT_EQ(server.transferRows(), 0);

    // The ends of the range, and names of every script, are stored.
    for (const auto& [name, date] : std::vector<std::pair<std::string, std::string>>{
             {"pet", moment(k2000)},
             {"pet", moment(now + 86400)},
             {"%d8%b4%d9%88%da%a9", moment(now)},  // Arabic letters: right to left by themselves
             {"Hog+%e3%81%82", moment(now)}}) {
        auto res = upload(name, date);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << name << " " << date << ": " << res->body;
    }
    // All four uploads carry the same user_id and still make four rows, so a later upload does not
    // replace an earlier one. The limits themselves, k2000 and now + 86400, count as inside.
    EXPECT_EQ(server.transferRows(), 4);
    // The switch is static and outlives this test, so logging is turned on again for the tests
    // that follow.
    server::ServerLog::setEnabled(true);
}
