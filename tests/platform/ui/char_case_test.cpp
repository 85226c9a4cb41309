#include "platform/ui/char_case.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Typed, pasted or set by the program, the text reads in upper case, and a
// change is told once, with the text as it stays.
TEST(CharCase, UpperCaseEditHoldsWhatReachesItInUpperCase) {
    QLineEdit edit;
    ui::SetUpperCase(&edit);
    QSignalSpy mudancas(&edit, &QLineEdit::textChanged);

    edit.setText("abc123déf");
    EXPECT_EQ(edit.text(), QString::fromUtf8("ABC123DÉF"));
    ASSERT_EQ(mudancas.size(), 1);
    EXPECT_EQ(mudancas[0][0].toString(), QString::fromUtf8("ABC123DÉF"));

    edit.clear();
    QTest::keyClicks(&edit, "sb-ex");
    EXPECT_EQ(edit.text(), "SB-EX");

    edit.clear();
    edit.insert("ue-nr");
    EXPECT_EQ(edit.text(), "UE-NR");

    // a plain edit keeps the case it is given
    QLineEdit simples;
    simples.setText("sb");
    EXPECT_EQ(simples.text(), "sb");
}

}  // namespace
