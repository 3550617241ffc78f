// The pieces the game and the server share: the HTTP date both sides read and write, the SQLite
// statement wrapper whose errors keep SQLite's result code (the prefs store tells damage from a busy
// file by it), and the query encoding of the game's requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/HttpDate.h"
#include "base/SqliteStatement.h"
#include "base/UrlEncode.h"

namespace {

using namespace std::chrono;

// Each helper is called directly, with no game world. Dates and query values run through tables
// whose loops print the failing input, while the SQLite test takes one in-memory database through
// create, insert, a refused duplicate and select.
TEST(HttpDate, FormatsGmtAndReadsTheFormsServersSend) {
    const sys_seconds moment{seconds(784111777)};
    // The 999 ms are cut off, not rounded up to 08:49:38.
    EXPECT_EQ(base::HttpDate::format(moment + milliseconds(999)), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(base::HttpDate::parse(base::HttpDate::format(moment)), moment);

    struct Case {
        const char* text;
        // Empty means the text must be refused, so one comparison covers both accepted and
        // rejected rows.
        std::optional<sys_seconds> at;
    };
    const sys_seconds noonUtc = sys_days(year{2024} / 1 / 10) + hours(12);
    // Offsets are taken off to reach UTC: 21:00 +0900 and 07:30 -0430 are both 12:00. A leap
    // second, 23:59:60, reads as :59. The 2262 rows sit at the last whole second a signed 64-bit
    // nanosecond count can hold, 23:47:16 UTC; with +0100 that time is 22:47:16 UTC and fits.
    const Case cases[] = {
        {"Wed, 10 Jan 2024 12:00:00 GMT", noonUtc},
        {"10 Jan 2024 12:00:00 UTC", noonUtc},
        {"Wed, 10 Jan 2024 21:00:00 +0900", noonUtc},
        {"Wed, 10 Jan 2024 07:30:00 -0430", noonUtc},
        {"Sat, 31 Dec 2016 23:59:60 GMT",
         sys_days(year{2016} / 12 / 31) + hours(23) + minutes(59) + seconds(59)},
        {"", std::nullopt},
        {"Wed, 10 Jan 2024 12:00:00", std::nullopt},
        {"Wed, 31 Feb 2024 12:00:00 GMT", std::nullopt},
        {"Wed, 10 Foo 2024 12:00:00 GMT", std::nullopt},
        {"Wed, 10 Jan 24 12:00:00 GMT", std::nullopt},
        {"Wed, 10 Jan 2024 24:00:00 GMT", std::nullopt},
        {"Wed, 10 Jan 2024 12:00:00 +0960", std::nullopt},
        {"Wed, 10 Jan 2024 12:00:00 CET", std::nullopt},
        // Beyond the system clock's nanosecond range: refused, not overflowed when compared with now.
        {"Fri, 31 Dec 9999 23:59:59 GMT", std::nullopt},
        {"Mon, 01 Jan 0001 00:00:00 GMT", std::nullopt},
        {"Fri, 11 Apr 2262 23:47:17 GMT", std::nullopt},
        {"Fri, 11 Apr 2262 23:47:16 +0100",
         sys_days(year{2262} / 4 / 11) + hours(22) + minutes(47) + seconds(16)},
    };
    for (const Case& c : cases) EXPECT_EQ(base::HttpDate::parse(c.text), c.at) << c.text;
}

TEST(SqliteStatement, BindsReadsAndReportsSqliteCodes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Without extended codes the duplicate key would report plain SQLITE_CONSTRAINT, and the check
    // on the primary key code would fail.
    sqlite3_extended_result_codes(db, 1);
    {
        // The enclosing block destroys the statements before sqlite3_close, which refuses to close
        // a connection that still has unfinalized ones.
        base::SqliteStatement create(db, "CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER)");
        EXPECT_FALSE(create.step());
        base::SqliteStatement insert(db, "INSERT INTO t VALUES (?, ?)");
        // The key holds a zero byte, so it must be bound by its length of 3; 2^40 does not fit in
        // 32 bits, so a narrowed integer would show.
        insert.bind(1, std::string_view("a\0b", 3)).bind(2, int64_t{1} << 40);
        EXPECT_FALSE(insert.step());
        // SQLite rejects new bindings on a stepped statement until it is reset. A reset keeps the
        // old values, so both parameters are bound again each time.
        insert.reset();
        insert.bind(1, "c").bindNull(2);
        insert.step();
        insert.reset();
        insert.bind(1, std::string_view("a\0b", 3)).bind(2, int64_t{2});
        try {
            insert.step();
            ADD_FAILURE() << "a duplicate key was accepted";
        } catch (const base::SqliteError& e) {
            EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
        }

        base::SqliteStatement select(db, "SELECT k, n FROM t ORDER BY k");
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.text(0), std::string("a\0b", 3));
        // Still 2^40 and not 2: the refused insert left the first row as it was.
        EXPECT_EQ(select.integer(1), int64_t{1} << 40);
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.text(0), "c");
        EXPECT_TRUE(select.isNull(1));
        EXPECT_EQ(select.type(0), SQLITE_TEXT);
        EXPECT_FALSE(select.step());
    }
    try {
        // The table is looked up while the statement is prepared, so the constructor throws and no
        // step is needed.
        base::SqliteStatement missing(db, "SELECT * FROM nowhere");
        ADD_FAILURE() << "a statement on a missing table was prepared";
    } catch (const base::SqliteError& e) {
        EXPECT_EQ(e.code(), SQLITE_ERROR);
        EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos);
    }
    sqlite3_close(db);
}

TEST(UrlEncode, QueryValuesOfTheGamesRequests) {
    struct Case {
        std::string in, out;
    };
    // A space becomes "+", so a real plus sign has to be written %2b to stay distinct. Control
    // bytes keep two hex digits, as in %09 for a tab.
    for (const auto& c : std::vector<Case>{
             {"", ""},
             {"Hoglet", "Hoglet"},
             {"Mr Prickles", "Mr+Prickles"},
             {"ハリー", "%e3%83%8f%e3%83%aa%e3%83%bc"},  // three UTF-8 bytes each, lower-case hex
             {"a b\xe3\x81\x82", "a+b%e3%81%82"},
             {"@&;:<>=?\"'/\\!#%+$,{}|^[]`",
              "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
             {"~*()-._", "~*()-._"},  // not reserved: unchanged
             {"tab\there\n\x7f", "tab%09here%0a%7f"},
         })
        EXPECT_EQ(base::urlEncode(c.in), c.out) << c.in;
}

}  // namespace
