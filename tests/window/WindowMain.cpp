// The window test programs' main: a private Xvfb for the run unless DISPLAY names one, and exit code
// 77 (skipped) where Xvfb or the window build is missing. ctest runs each test in a program of its
// own (gtest_discover_tests), so each test gets its own X server and game; listing the tests starts
// neither.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "GameProcess.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!HOGLET_WINDOW_BUILT) {
        std::cout << "SKIPPED: this build has no window (configure with -DHOGLET_BUILD_SDL=ON)\n";
        return 77;
    }
    std::unique_ptr<XServer> x;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (!toolInstalled("Xvfb")) {
            std::cout << "SKIPPED: no DISPLAY and Xvfb is not installed (apt-get install xvfb)\n";
            return 77;
        }
        x = std::make_unique<XServer>();
        std::string error;
        if (!x->start("720x1280x24", error)) {
            std::cout << "SKIPPED: " << error << "\n";
            return 77;
        }
        setenv("DISPLAY", x->display().c_str(), 1);
    }
    int rc = RUN_ALL_TESTS();
    x.reset();
    return rc;
}
