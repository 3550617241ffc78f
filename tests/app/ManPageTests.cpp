// The manuals hoglet(6) and hoglet-server(8) against the programs they describe: every long option
// that --help lists is documented, and the manual documents none that --help does not know; and
// man formats both without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/RunProcess.h"

namespace {

// Holds each program's --help against its manual page: both texts are reduced to sets of long
// options, and the sets are compared in both directions. A second test has man format the same
// pages. manualText must replace roff's escaped hyphens first, as the pattern here matches plain
// ones only. Being sets, they ignore how often an option is mentioned.
std::set<std::string> longOptions(const std::string& text) {
    std::set<std::string> found;
    // A match ends at the first character outside the class, so `--lang=en` gives `--lang`, and a
    // bare `--` is not taken.
    static const std::regex option(R"(--[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// The manual's source with roff's escaped hyphens ("\-") as plain ones.
std::string manualText(const std::string& page) {
    std::ifstream in(std::string(HOGLET_SOURCE_DIR) + "/packaging/man/" + page);
    std::stringstream ss;
    ss << in.rdbuf();
    return std::regex_replace(ss.str(), std::regex(R"(\\-)"), "-");
}

std::string join(const std::set<std::string>& s) {
    std::string out;
    for (auto& x : s) out += x + " ";
    return out;
}

struct Manual {
    const char* binary;
    const char* page;
};

std::vector<Manual> manuals() {
    std::vector<Manual> m = {{HOGLET_BINARY, "hoglet.6"}};
#ifdef HOGLET_SERVER_BINARY
    m.push_back({HOGLET_SERVER_BINARY, "hoglet-server.8"});
#endif
    return m;
}

TEST(ManPages, ListTheOptionsTheHelpShows) {
    for (const auto& m : manuals()) {
        auto help = runProcess(m.binary, {"--help"});
        ASSERT_EQ(help.exitCode, 0) << m.binary << ": " << help.err;
        std::set<std::string> fromHelp = longOptions(help.out);
        // Guards against an empty or nearly empty set, with which the search for undocumented
        // options would pass without checking anything.
        ASSERT_GT(fromHelp.size(), 3u) << help.out;
        std::string manual = manualText(m.page);
        // manualText does not check that the file opened; a missing page comes back as empty text
        // and is caught here.
        ASSERT_FALSE(manual.empty()) << m.page;
        std::set<std::string> fromManual = longOptions(manual);
        std::set<std::string> undocumented, unknown;
        for (auto& o : fromHelp)
            if (!fromManual.count(o)) undocumented.insert(o);
        for (auto& o : fromManual)
            if (!fromHelp.count(o)) unknown.insert(o);
        EXPECT_TRUE(undocumented.empty()) << m.page << " lacks: " << join(undocumented);
        EXPECT_TRUE(unknown.empty()) << m.page
                                     << " documents options --help does not show: " << join(unknown);
    }
}

TEST(ManPages, FormatWithoutWarnings) {
    if (runProcess("/bin/sh", {"-c", "command -v man"}).exitCode != 0) GTEST_SKIP() << "man is not installed";
    for (const auto& m : manuals()) {
        std::string file = std::string(HOGLET_SOURCE_DIR) + "/packaging/man/" + m.page;
        // -l takes the file itself instead of looking up an installed page by name. The set locale
        // and width keep line-breaking warnings independent of the user's terminal.
        auto r = runProcess("/usr/bin/env", {"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", file},
                            "", {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}});
        EXPECT_EQ(r.exitCode, 0) << m.page << ": " << r.err;
        // man can warn and still exit with 0, so the empty error output is the real check.
        EXPECT_EQ(r.err, "") << m.page;
        EXPECT_FALSE(r.out.empty()) << m.page;
    }
}

}  // namespace
