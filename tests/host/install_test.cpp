// This build installed into a folder of the test's own and run from there, as
// a station runs it: nothing copied or moved from the build tree, and nothing
// of the build or source tree loaded or read by the installed programs.

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int status = -1;
    QString out, err;
    QStringList loaded;       // every shared object the loader started, by its full path
    QStringList searchPaths;  // every folder the loader looked for a library in
};

// A program run offscreen from `folder`, with no library path of the caller's;
// the loader notes where it looked and what it started (LD_DEBUG) in files of the folder.
ProgramRun runIn(const QString& folder, const QString& program, const QStringList& args, const QString& settings = {}) {
    const QString notes = folder + "/loader";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LD_LIBRARY_PATH");
    env.remove("ZELTA_ROLE_PASSWORD");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELTA_STATION_INI", settings.isEmpty() ? "/nonexistent/station.ini" : settings);
    env.insert("LD_DEBUG", "libs");
    env.insert("LD_DEBUG_OUTPUT", notes);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // LD_DEBUG_OUTPUT=loader writes loader.PID, one for each process of the run
    static const QRegularExpression init(R"(calling init: (\S+))"), search(R"(search path=(\S*))");
    for (const QString& name : QDir(folder).entryList({"loader.*"}, QDir::Files)) {
        QFile f(folder + "/" + name);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = init.globalMatch(text); m.hasNext();)
            run.loaded << QFileInfo(m.next().captured(1)).canonicalFilePath();
        for (auto m = search.globalMatch(text); m.hasNext();) run.searchPaths << m.next().captured(1).split(':');
        f.remove();
    }
    run.loaded.removeDuplicates();
    run.searchPaths.removeDuplicates();
    return run;
}

// What of the build or the source tree the run loaded: nothing, for an installed copy.
QStringList loadedFromTheTrees(const ProgramRun& run) {
    QStringList found;
    for (const char* tree : {ZELTA_BINARY_DIR, ZELTA_SOURCE_DIR}) {
        const QString root = QFileInfo(tree).canonicalFilePath() + '/';
        for (const QString& object : run.loaded)
            if (object.startsWith(root)) found << object;
    }
    found.removeDuplicates();
    return found;
}

// The folders searched that are not absolute: the loader reads them from the working folder.
QStringList relativeSearchPaths(const ProgramRun& run) {
    QStringList relative;
    for (const QString& folder : run.searchPaths)
        if (!folder.startsWith('/')) relative << folder;
    return relative;
}

}  // namespace

TEST(InstalledCopy, RunsFromItsOwnFoldersWithoutTheBuildTree) {
    const testsupport::TempDir dir;
    const QString prefix = QFileInfo(dir.path()).canonicalFilePath() + "/prefix";
    const QString bin = prefix + "/" ZELTA_INSTALL_BINDIR, lib = prefix + "/" ZELTA_INSTALL_LIBDIR,
                  data = prefix + "/" ZELTA_INSTALL_DATADIR "/hostdb";

    const ProgramRun install = runIn(dir.path(), ZELTA_CMAKE, {"--install", ZELTA_BINARY_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
    // the converter and its marker beside the host, as the pre-summary import looks for them
    for (const QString& file : {bin + "/zelta-host", bin + "/hostdb", bin + "/Pdf2Txt.exe", bin + "/PDFtext.dll",
                                lib + "/libtracepoint.so", lib + "/libtracedlots.so", data + "/schema/ZELTA.sql",
                                data + "/schema/log/ZELTA_MAT.sql", data + "/seed/demo.sql"})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    // hostdb reads the installed scripts: a seed that only the installed copy has
    QFile onlyHere(data + "/seed/installed_only.sql");
    ASSERT_TRUE(onlyHere.open(QIODevice::WriteOnly));
    onlyHere.write("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('INSTALLED_ONLY', '1');\n");
    onlyHere.close();
    const ProgramRun own =
        runIn(dir.path(), bin + "/hostdb", {"create", dir.file("own.db"), "--seed", "installed_only"});
    EXPECT_EQ(own.status, 0) << own.err.toStdString();

    const ProgramRun demo = runIn(dir.path(), bin + "/hostdb", {"create", dir.file("demo.db"), "--seed", "demo"});
    ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
    EXPECT_EQ(loadedFromTheTrees(demo), QStringList{});
    EXPECT_EQ(relativeSearchPaths(demo), QStringList{});
    const QString settings =
        dir.write("station.ini", ("[Security]\nRolePasswordFile=" + dir.file("demo.db.role_password") + "\n").toUtf8());
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // each library's screen opens on the demo plant (the picture is of the library's screen alone)
    for (const char* library : {"tracepoint", "tracedlots"}) {
        SCOPED_TRACE(library);
        const QString picture = dir.file(QString(library) + ".png");
        const ProgramRun host =
            runIn(dir.path(), bin + "/zelta-host",
                  {library, "--db", dir.file("demo.db"), "--screenshot", picture, "--quit-after", "1500"}, settings);
        EXPECT_EQ(host.status, 0) << host.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(picture)) << host.err.toStdString();
        EXPECT_TRUE(host.loaded.contains(lib + "/lib" + library + ".so")) << host.loaded.join('\n').toStdString();
        EXPECT_EQ(loadedFromTheTrees(host), QStringList{});
        EXPECT_EQ(relativeSearchPaths(host), QStringList{});
    }

    // the converter runs from there too: asked nothing, it tells how it is called
    const ProgramRun converter = runIn(dir.path(), bin + "/Pdf2Txt.exe", {});
    EXPECT_EQ(converter.status, 2);
    EXPECT_TRUE(converter.err.startsWith("usage: Pdf2Txt.exe")) << converter.err.toStdString();
    EXPECT_EQ(loadedFromTheTrees(converter), QStringList{});
    EXPECT_EQ(relativeSearchPaths(converter), QStringList{});
}

// A run path made for the installed copy must not leave the build tree's
// programs looking for libraries in the working folder (an empty entry of it).
TEST(InstalledCopy, TheBuildTreesProgramsLookForNoLibraryInTheWorkingFolder) {
    const testsupport::TempDir dir;
    struct Case {
        const char* program;
        QStringList args;
    };
    const Case cases[] = {
        {ZELTA_HOST, {"--help"}},
        {ZELTA_HOSTDB, {"--help"}},
        {ZELTA_PDF2TXT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ProgramRun run = runIn(dir.path(), c.program, c.args);
        EXPECT_FALSE(run.loaded.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(relativeSearchPaths(run), QStringList{});
    }
}
