// scripts/demo.sh as a newcomer runs it, with the build and the host stubbed:
// what it asks the build for, and the station settings the host is given.

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

namespace {

// A program of the stub's own that appends its arguments (and, for the host,
// its station settings file) to `log`.
void writeStub(const testsupport::TempDir& dir, const QString& name, const QString& body) {
    const QString path = dir.write(name, "#!/bin/sh\n" + body.toUtf8());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(DemoScript, BuildsTheConverterAndMapsTheReadersIntoTheDemoFolder) {
    testsupport::TempDir dir;
    const QString log = dir.file("calls.log");
    for (const char* folder : {"bin", "build/hostdb", "build/host"}) ASSERT_TRUE(QDir().mkpath(dir.file(folder)));
    writeStub(dir, "bin/cmake", "echo \"cmake $*\" >> '" + log + "'\n");
    writeStub(dir, "bin/dpkg-query", "printf 'install ok installed'\n");  // every package is there
    writeStub(dir, "build/hostdb/hostdb", "echo \"hostdb $*\" >> '" + log + "'\ntouch \"$2\"\n");
    writeStub(dir, "build/host/zelta-host",
              "echo \"zelta-host $*\" >> '" + log + "'\ncat \"$ZELTA_STATION_INI\" >> '" + log +
                  "'\necho \"platform $QT_QPA_PLATFORM\" >> '" + log + "'\n");

    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir.file("bin") + ":" + env.value("PATH"));
    env.insert("ZELTA_DEMO_BUILD_DIR", dir.file("build"));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    demo.setProcessEnvironment(env);
    demo.start("bash", {QString(ZELTA_SOURCE_DIR) + "/scripts/demo.sh"});
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromUtf8(f.readAll()).split('\n');
    const QString plant = dir.file("build/demo-plant");
    const auto built = calls.filter("cmake --build");
    ASSERT_EQ(built.size(), 1);
    EXPECT_TRUE(built[0].split(' ').contains("pdf2txt")) << "the import's converter: " << built[0].toStdString();
    EXPECT_TRUE(calls.contains("[Devices]"));
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"})
        EXPECT_TRUE(calls.contains(QString("%1=%2/%1").arg(port, plant))) << port << ": never the machine's own port";
    EXPECT_EQ(calls.filter(QRegularExpression("^zelta-host tracepoint --db " + plant + "/demo.db")).size(), 1);

    // without a display, the picture is taken on a workstation's screen: Qt's own offscreen one is smaller
    // than the control point, which would open scrolled
    const auto platform = calls.filter(QRegularExpression("^platform "));
    ASSERT_EQ(platform.size(), 1);
    const QString config = platform[0].section("configfile=", 1);
    QFile screens(config);
    ASSERT_TRUE(platform[0].startsWith("platform offscreen:") && screens.open(QIODevice::ReadOnly))
        << platform[0].toStdString();
    EXPECT_TRUE(screens.readAll().contains("1920"));

    const QString told = QString::fromUtf8(demo.readAllStandardOutput());
    EXPECT_TRUE(told.contains("socat -d -d pty,raw,echo=0,link=" + plant + "/COM1")) << told.toStdString();
}

// The machine that ran the set-up once has every package: the demo and CI start without the package
// manager (no lock to wait for, no password to type), as dpkg itself reports the packages.
TEST(DemoScript, AMachineThatHasEveryPackageCallsNoPackageManager) {
    testsupport::TempDir dir;
    const QString log = dir.file("calls.log");
    ASSERT_TRUE(QDir().mkpath(dir.file("bin")));
    for (const char* manager : {"apt-get", "apt", "sudo"})
        writeStub(dir, QString("bin/") + manager, QString("echo \"%1 $*\" >> '").arg(manager) + log + "'\n");

    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir.file("bin") + ":" + env.value("PATH"));
    install.setProcessEnvironment(env);
    install.start("bash", {QString(ZELTA_SOURCE_DIR) + "/scripts/install-deps.sh"});
    ASSERT_TRUE(install.waitForFinished(60000));
    EXPECT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(log)) << "called: " << [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }();
}

}  // namespace
