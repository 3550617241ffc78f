/*
 * Checks how master tables are read from CSV text into string or typed records, how Decimal
 * parses, and how placeholders in strings are filled. A fixture test writes a file into the Master
 * folder of its own temporary directory, loads it as "Master/<name>" and compares the records and
 * often the log. The log is shared between tests and cases, so it is cleared at set-up and in the
 * loops whose cases search it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "support/TempDir.h"
#include "text/MasterTableBase.h"
#include "text/StringMasterTable.h"

namespace fs = std::filesystem;
using engine::LogLevel;

namespace {

// A record with one field of every type the loader fills.
class TypedRecord : public MasterBase {
public:
    // The -1 and "unset" values differ from what an empty cell must give (0 and ""), so a field
    // the loader skipped would show. The flag starts false, so its writes are proved by the rows
    // that expect true.
    int32_t count = -1;
    std::string name = "unset";
    double rate = -1;
    float scale = -1;
    Decimal price{-1, 0};
    bool enabled = false;

protected:
    // The names are matched against the header cells; a column not declared here, such as "other"
    // below, is ignored.
    void declareFields(Fields& fields) override {
        fields.field("count", count);
        fields.field("name", name);
        fields.field("rate", rate);
        fields.field("scale", scale);
        fields.field("price", price);
        fields.field("enabled", enabled);
    }
};

// A resource folder of its own per test, holding whatever master text the test writes.
class MasterFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Master");
        engine::Log::clear();
    }

    // Binary mode keeps CR LF and the byte-order mark as the case wrote them. The stream is a
    // temporary, so the file is flushed and closed before the Resources object is made. Writing
    // the same name again replaces the file.
    engine::Resources write(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ / "Master" / (name + ".csv"), std::ios::binary) << bytes;
        return engine::Resources(root_);
    }

    // Declared before root_, which is initialised from it.
    TempDir folder_{"master"};
    fs::path root_ = folder_.dir();
    engine::ScopedLogSilencer silence_;
};

struct Row {
    std::string key, ja;
};

std::vector<Row> rows(const StringMasterTable& table) {
    std::vector<Row> out;
    for (const auto& r : table.All()) out.push_back({r.key(), r.ja()});
    return out;
}

// Must stay in the namespace of Row: comparing and printing vectors of rows finds this operator
// and PrintTo through the type's own namespace.
bool operator==(const Row& a, const Row& b) {
    return a.key == b.key && a.ja == b.ja;
}
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.key << ", " << r.ja << "}";
}

}  // namespace

struct FormatCase {
    const char* what;
    std::string text;
    std::vector<Row> expected;
};

TEST_F(MasterFolder, FileFormatCases) {
    // Some results are easy to misread. Doubled quotes inside a quoted cell become one, but a cell
    // that goes on after its closing quote keeps its quotes as plain text. Trimming touches only
    // the two ends of the whole text: the blanks after the last b go, while the one after a stays
    // because a line follows it.
    const std::vector<FormatCase> cases = {
        {"header only", "key,ja", {}},
        {"empty file", "", {}},
        {"quoted comma and doubled quotes", "key,ja\nA,\"x, \"\"y\"\"\"", {{"A", "x, \"y\""}}},
        {"quoted cell over CR LF lines keeps one LF",
         "key,ja\r\nA,\"one\r\ntwo\r\n\r\nthree\"\r\nB,b\r\n",
         {{"A", "one\ntwo\n\nthree"}, {"B", "b"}}},
        {"quoted cell with comma and line break", "key,ja\nA,\"a,\nb\"", {{"A", "a,\nb"}}},
        {"quote not at the end keeps its quotes", "key,ja\nA,\"quoted\" tail", {{"A", "\"quoted\" tail"}}},
        {"quote pair alone is empty; four quotes are one",
         "key,ja\nA,\"\"\nB,\"\"\"\"",
         {{"A", ""}, {"B", "\""}}},
        {"columns in any order", "ja,key\nx,A", {{"A", "x"}}},
        {"unknown column is ignored but counted", "key,note,ja\nA,whatever,x", {{"A", "x"}}},
        {"blank before a name matches nothing", "key, ja\nA,x", {{"A", ""}}},
        {"line without a comma is skipped", "key,ja\nno comma here\n\nA,a", {{"A", "a"}}},
        {"text trimmed as a whole, cells never",
         "\n \t key,ja\nA, a \nB, b  \n\n",
         {{"A", " a "}, {"B", " b"}}},
        {"byte-order mark before the header", "\xEF\xBB\xBFkey,ja\nA,a", {{"A", "a"}}},
        {"CR anywhere is dropped", "key,ja\nA,a\rb\r", {{"A", "ab"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringMasterTable table;
        ASSERT_TRUE(table.Load(write("T", c.text), "Master/T"));
        // Holds for the empty file too: a load that succeeds makes a list, even one without
        // records.
        EXPECT_TRUE(table.hasMasters());
        EXPECT_EQ(rows(table), c.expected);
        EXPECT_FALSE(engine::logContains(LogLevel::Error, "master table"));
        engine::Log::clear();
    }
}

TEST_F(MasterFolder, WrongCellCountIsReportedAndSkipped) {
    // The header has two cells, so a row needs exactly two. A quote in the middle of a cell still
    // shields the comma after it: C"x,y",z,w splits into C"x,y" and z and w, three cells and not
    // four. "E," has two, the second empty, and is kept.
    auto res = write("T", "key,ja\nA,a\nB,b,extra\nC\"x,y\",z,w\nD,d\nE,");
    StringMasterTable table;
    ASSERT_TRUE(table.Load(res, "Master/T"));
    EXPECT_EQ(rows(table), (std::vector<Row>{{"A", "a"}, {"D", "d"}, {"E", ""}}));

    std::vector<std::pair<LogLevel, std::string>> lines;
    for (const auto& l : engine::Log::take()) lines.emplace_back(l.level, l.text);
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Warning, "can't load: B,b,extra"},
        {LogLevel::Debug, "B"},
        {LogLevel::Debug, "b"},
        {LogLevel::Debug, "extra"},
        {LogLevel::Warning, "can't load: C\"x,y\",z,w"},
        {LogLevel::Debug, "C\"x,y\""},
        {LogLevel::Debug, "z"},
        {LogLevel::Debug, "w"},
    };
    // Compares the whole log, so each rejected row must give one warning and then one debug line a
    // cell, in that order, and the good rows nothing.
    EXPECT_EQ(lines, expected);
}

TEST_F(MasterFolder, QuotedLineBreakCountsInTheWarning) {
    // The warning shows the logical line, joined across its physical lines (the break inside the
    // quoted field written as \n, as the log writes every control character).
    StringMasterTable table;
    // Row A has three cells for two columns, which is what brings the warning. Its CR is dropped
    // on reading, so only the LF appears in the logged text.
    ASSERT_TRUE(table.Load(write("T", "key,ja\r\nA,\"1\r\n2\",3\r\nB,b"), "Master/T"));
    EXPECT_EQ(rows(table), (std::vector<Row>{{"B", "b"}}));
    EXPECT_TRUE(engine::logContains(LogLevel::Warning, "can't load: A,\"1\\n2\",3"));
    EXPECT_TRUE(engine::logContains(LogLevel::Debug, "1\\n2"));
}

TEST_F(MasterFolder, TypedFieldsFromCells) {
    // Each row carries seven cells, counting the undeclared "other", since a row with another
    // count would be skipped. Blanks around 42 are allowed for a number, while the string " spaced
    // " keeps its own.
    auto res = write("T",
                     "count,name,rate,scale,price,enabled,other\n"
                     " 42 ,Hari,1.5e3,0.25,12.50,false,x\n"
                     ",,,,,,\n"
                     "-7, spaced ,-.5,3.,-3,0,\n"
                     "+2147483647,x,Infinity,1E-2,.05,1,");
    MasterTableBase<TypedRecord> table;
    ASSERT_TRUE(table.Load(res, "Master/T"));
    const auto& all = table.All();
    ASSERT_EQ(all.size(), 4u);

    EXPECT_EQ(all[0].count, 42);
    EXPECT_EQ(all[0].name, "Hari");
    EXPECT_DOUBLE_EQ(all[0].rate, 1500.0);
    EXPECT_FLOAT_EQ(all[0].scale, 0.25f);
    // A Decimal is mantissa / 10^scale and keeps the digits as written: 12.50 is 1250 with scale
    // 2, not 125 with scale 1.
    EXPECT_EQ(all[0].price.mantissa(), 1250);
    EXPECT_EQ(all[0].price.scale(), 2);
    EXPECT_TRUE(all[0].enabled) << "only \"0\" is false";

    // Empty cells: numbers 0, flag false, string empty.
    EXPECT_EQ(all[1].count, 0);
    EXPECT_EQ(all[1].name, "");
    EXPECT_EQ(all[1].rate, 0.0);
    EXPECT_EQ(all[1].scale, 0.0f);
    EXPECT_EQ(all[1].price, Decimal(0, 0));
    EXPECT_FALSE(all[1].enabled);

    EXPECT_EQ(all[2].count, -7);
    EXPECT_EQ(all[2].name, " spaced ");
    EXPECT_DOUBLE_EQ(all[2].rate, -0.5);
    EXPECT_FLOAT_EQ(all[2].scale, 3.0f);
    EXPECT_EQ(all[2].price.toString(), "-3");
    EXPECT_FALSE(all[2].enabled);

    // The largest value an int32_t holds; one more is among the bad numbers of the next test.
    EXPECT_EQ(all[3].count, 2147483647);
    EXPECT_TRUE(std::isinf(all[3].rate));
    EXPECT_FLOAT_EQ(all[3].scale, 0.01f);
    EXPECT_EQ(all[3].price.toString(), "0.05");
    EXPECT_TRUE(all[3].enabled);
}

TEST_F(MasterFolder, BadNumberFailsAtItsRowKeepingEarlierRows) {
    // Near misses of what the typed test accepts: "inf" fails where "Infinity" is read, a lone
    // blank fails where an empty cell is 0, and 1e99 is a fine double but too large for a float. A
    // price takes no exponent, and its twenty nines do not fit in 64 bits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"count", "abc"},   {"count", "1.5"}, {"count", "2147483648"},
        {"count", " "},     {"count", "1 2"}, {"rate", "x"},
        {"rate", "1.2.3"},  {"rate", "inf"},  {"rate", "--1"},
        {"scale", "1e99"},  {"price", "1e3"}, {"price", "."},
        {"price", "1.2.3"}, {"price", "12a"}, {"price", "99999999999999999999"},
    };
    for (const auto& [column, cell] : cases) {
        SCOPED_TRACE(column + " = '" + cell + "'");
        auto res = write("T", column + ",name\n1,first\n" + cell + ",bad\n1,after");
        MasterTableBase<TypedRecord> table;
        EXPECT_FALSE(table.Load(res, "Master/T"));
        // Load answers false but keeps what it read before the bad cell: "first" stays and "after"
        // is never reached.
        EXPECT_TRUE(table.hasMasters());
        ASSERT_EQ(table.All().size(), 1u);
        EXPECT_EQ(table.All()[0].name, "first");
        EXPECT_TRUE(engine::logContains(LogLevel::Error, "line 3"));
        EXPECT_TRUE(engine::logContains(LogLevel::Error, "\"" + column + "\""));
        EXPECT_NE(table.lastError().find("Master/T"), std::string::npos);
        engine::Log::clear();
    }
}

TEST_F(MasterFolder, RepeatedHeaderColumnFailsAtFirstFullRow) {
    for (std::string header : {"key,ja,ja", "key,x,x"}) {
        SCOPED_TRACE(header);
        StringMasterTable table;
        EXPECT_FALSE(table.Load(write("T", header + "\nshort,row\nA,a,b\nB,b,c"), "Master/T"));
        EXPECT_TRUE(table.hasMasters());
        EXPECT_TRUE(table.All().empty());
        EXPECT_TRUE(engine::logContains(LogLevel::Warning, "can't load: short,row"));
        EXPECT_TRUE(engine::logContains(LogLevel::Error, "line 3"));
        engine::Log::clear();
    }
}

TEST_F(MasterFolder, MissingResourceAndUnterminatedQuoteLeaveTheListAlone) {
    StringMasterTable table;
    EXPECT_FALSE(table.hasMasters());
    EXPECT_TRUE(table.All().empty());

    auto res = write("Good", "key,ja\nA,a\nB,b");
    // Has to come before the first good load, as only then does hasMasters tell "no list" from
    // "list kept".
    EXPECT_FALSE(table.Load(res, "Master/Missing"));
    EXPECT_FALSE(table.hasMasters()) << "a missing resource never creates the list";
    EXPECT_TRUE(engine::logContains(LogLevel::Error, "Master/Missing"));

    ASSERT_TRUE(table.Load(res, "Master/Good"));
    const auto before = rows(table);
    ASSERT_EQ(before.size(), 2u);

    EXPECT_FALSE(table.Load(res, "Master/Missing"));
    EXPECT_EQ(rows(table), before);

    // Three ways to leave a quote open: one that swallows the rest of the file, one where the
    // doubled quote is text and so does not close the cell, and one that is the very last
    // character. Unlike a bad number, this keeps no earlier row: C,c is complete in the first
    // text, yet the old list stays as it was.
    for (const std::string text : {"key,ja\nC,c\nD,\"never closed\nE,e", "key,ja\nC,\"a\"\"", "key,ja\n\""}) {
        SCOPED_TRACE(text);
        engine::Log::clear();
        EXPECT_FALSE(table.Load(write("Open", text), "Master/Open"));
        EXPECT_EQ(rows(table), before);
        EXPECT_TRUE(engine::logContains(LogLevel::Error, "never closed"));
    }

    // A later good load replaces the list and clears the error.
    ASSERT_TRUE(table.Load(write("Other", "key,ja\nZ,z"), "Master/Other"));
    EXPECT_EQ(rows(table), (std::vector<Row>{{"Z", "z"}}));
    EXPECT_TRUE(table.lastError().empty());
}

TEST(Decimal, ParseAndCompare) {
    struct Case {
        const char* text;
        int64_t mantissa;
        int scale;
        const char* written;
    };
    // The last case has the largest int64_t as its mantissa: the limit is on the digits without
    // the point, not on the value. "5." and ".5" show that either side of the point may be empty,
    // though a lone "." is refused below.
    const std::vector<Case> good = {
        {"0", 0, 0, "0"},          {"12.50", 1250, 2, "12.50"},
        {"-3", -3, 0, "-3"},       {" +7 ", 7, 0, "7"},
        {".5", 5, 1, "0.5"},       {"5.", 5, 0, "5"},
        {"-0.05", -5, 2, "-0.05"}, {"922337203685477580.7", 9223372036854775807, 1, "922337203685477580.7"},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        auto d = Decimal::parse(c.text);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->mantissa(), c.mantissa);
        EXPECT_EQ(d->scale(), c.scale);
        EXPECT_EQ(d->toString(), c.written);
    }
    // The last one is the largest int64_t plus one.
    for (const char* bad : {"", "-", ".", "1e3", "1,000", "0x10", "1 0", "++1", "9223372036854775808"}) {
        EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
    }
    // Equality goes by value, not by parts: 125 / 10 and 1250 / 100 are both 12.5, while 125 / 100
    // is 1.25.
    EXPECT_EQ(Decimal(125, 1), Decimal(1250, 2));
    EXPECT_FALSE(Decimal(125, 1) == Decimal(125, 2));
    EXPECT_DOUBLE_EQ(Decimal(1, 1).toDouble(), 0.1);
}

TEST_F(MasterFolder, StringMasterGetFillsPlaceholdersByLanguage) {
    // In LINES the text holds a backslash and an n, two characters that Get turns into a line
    // break; the single \n ends a row. DAY comes twice to show which record is found.
    auto res = write("StringMaster",
                     "key,ja,en,tc,sc,ko\n"
                     "DAY,[p1]日目,Day [p1],第[p1]天,第[p1]天,[p1]일째\n"
                     "TWO,[p1]と[p2],[p1] and [p2],,,\n"
                     "LINES,x,[p1]\\n[p1],,,\n"
                     "TEN,,[p10]/[p1],,,\n"
                     "DAY,dup,dup,dup,dup,dup\n");
    StringMasterTable table;
    // No path is given, so the file written above must bear the name the table loads by default.
    ASSERT_TRUE(table.Load(res));
    using Args = std::vector<std::optional<std::string>>;
    const Args twelve{"12"};
    const Args ab{"A", "B"};
    // Placeholders are filled in rising order over the text so far: "[p1] and [p2]" becomes "[p2]
    // and [p2]", then "B and B".
    const Args chained{"[p2]", "B"};
    // An argument without a value fills in as empty text, whereas one missing from the end of the
    // list leaves its placeholder standing.
    const Args absent{std::nullopt, "B"};
    const Args one{"A"};
    // Ten arguments show that [p10] takes the tenth, not the first followed by a 0.
    const Args ten{"1", "2", "3", "4", "5", "6", "7", "8", "9", "X"};
    struct Case {
        const char* key;
        const char* lang;
        const Args* args;
        std::string expected;
    };
    // An empty or unknown language falls back to English, but an empty cell in a known one stays
    // empty. Null args leave the placeholders in place, yet the line break in LINES is still made.
    const std::vector<Case> cases = {
        {"DAY", "en", &twelve, "Day 12"},   {"DAY", "ja", &twelve, "12日目"},
        {"DAY", "tc", &twelve, "第12天"},   {"DAY", "ko", &twelve, "12일째"},
        {"DAY", "", &twelve, "Day 12"},     {"DAY", "fr", &twelve, "Day 12"},
        {"DAY", "en", nullptr, "Day [p1]"}, {"TWO", "en", &ab, "A and B"},
        {"TWO", "en", &one, "A and [p2]"},  {"TWO", "en", &chained, "B and B"},
        {"TWO", "en", &absent, " and B"},   {"TWO", "sc", &ab, ""},  // no fallback to another language
        {"LINES", "en", &one, "A\nA"},      {"LINES", "en", nullptr, "[p1]\n[p1]"},
        {"TEN", "en", &ten, "X/1"},         {"NOPE", "en", &one, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.lang);
        EXPECT_EQ(table.Get(c.key, c.lang, c.args), c.expected);
    }
    // The first record of a key wins.
    EXPECT_EQ(table.Find("DAY")->ja(), "[p1]日目");
    // An argument bringing in backslash-n gets a line break too.
    const Args slash{"a\\nb"};
    // So the line breaks are made on the filled-in text, after the arguments have gone in.
    EXPECT_EQ(table.Get("DAY", "en", &slash), "Day a\nb");
}
