#include "platform/core/program_folder.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// Found from the program's folder only: what lies under the working folder at
// the same relative path is never taken, so where the host was started from
// cannot choose the library it opens.
TEST(ProgramFolder, FindsWhatLiesUnderTheProgramsFolderAndNothingUnderTheWorkingFolder) {
    const QString program = QCoreApplication::applicationDirPath();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString parent = QFileInfo(program).fileName();

    const testsupport::TempDir dir;
    dir.write("only_in_the_working_folder.so", "");
    ASSERT_TRUE(QDir().mkpath(dir.file("sub")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.file("sub")));

    struct Case {
        QString relative, expected;
    };
    const Case cases[] = {
        {name, program + "/" + name},
        {"../" + parent + "/./" + name, program + "/" + name},  // given back cleaned
        {".", program},
        {"../only_in_the_working_folder.so", {}},
        {"no_such_file", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::underProgramFolder(c.relative), c.expected) << c.relative.toStdString();
    QDir::setCurrent(before);
}
