#include "support/screens.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

// Every test program has an application object: forms need it, and the rest
// does not mind. Offscreen, on a workstation's screen with a small one to its
// right, unless the caller chose a platform.
int main(int argc, char** argv) {
    testsupport::useOffscreenScreens();
    // the common umask, so a file that follows it rather than asking for owner-only rights shows
    ::umask(022);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
