#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

// Every test program has an application object: forms need it, and the rest
// does not mind. Offscreen, on a workstation's screen with a small one to its
// right (tests/harness/screens.json), unless the caller chose a platform.
int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZELTA_SOURCE_DIR "/tests/harness/screens.json");
    // the common umask, so a file that follows it rather than asking for owner-only rights shows
    ::umask(022);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
