/*
 * Tests TNumEdit, a line edit for numbers with a set count of decimals and a comma as decimal
 * separator. It covers how keys change its text and caret, how text reads as a value, how it is
 * formatted with and without focus, how it keeps a range when focus leaves, and how a focusing
 * click selects. Each case uses a fresh form holding the edit and a second line edit to move focus
 * to. Scripted dialogs count the beeps instead of sounding them.
 */
#include "common/NumEdit.h"
#include "platform/core/format.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_dialogs.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are built in order, so the scripted dialogs exist before the form and outlive it; the
// form owns both edits.
struct Fixture {
    ui::ScriptedDialogs dialogs;
    ui::Form form;
    TNumEdit* edit = new TNumEdit(&form);
    QLineEdit* other = new QLineEdit(&form);

    Fixture() {
        edit->setObjectName("edtNumero");
        edit->setGeometry(0, 0, 200, 24);
        other->setGeometry(0, 30, 200, 24);
    }
};

TEST(NumEdit, KeyRules) {
    struct Case {
        int decimals;
        const char* text;
        int caret;
        int selLength;  // selected from the caret on; -1 selects everything
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* result;
        int resultCaret;
        int beeps;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    // Each row gives the starting text, caret and selection, the key pressed, and the expected
    // text, caret and beep count. For example, "1234" with the caret at 1 and a comma: the
    // separator lands after the 1 and only two digits may follow it, so the 4 is dropped, leaving
    // "1,23" with the caret at 2.
    const Case cases[] = {
        {2, "12,34", 5, 0, Qt::Key_5, none, "12,34", 5, 1},  // decimal part full, caret at the end
        {2, "12,34", 4, 0, Qt::Key_9, none, "12,39", 5, 0},  // full, caret inside: the last one goes
        {2, "12,3", 4, 0, Qt::Key_4, none, "12,34", 5, 0},
        {2, "12,34", 1, 0, Qt::Key_7, none, "172,34", 2, 0},  // the whole part has no limit
        {0, "12", 2, 0, Qt::Key_Comma, none, "12", 2, 1},     // no decimals, no separator
        {2, "150", 1, 0, Qt::Key_Minus, none, "-150", 2, 0},  // the caret stays behind the 1
        {2, "-150", 2, 0, Qt::Key_Minus, none, "150", 1, 0},
        {2, "0", 1, 0, Qt::Key_Minus, none, "0", 1, 0},       // zero has no sign
        {2, "12,34", 0, -1, Qt::Key_Minus, none, "-", 1, 0},  // all selected: replaced
        {2, "-5", 0, 0, Qt::Key_7, none, "-5", 0, 1},         // nothing in front of the sign
        {2, "-5", 0, 0, Qt::Key_Backspace, none, "-5", 0, 1},
        {2, "-5", 1, 0, Qt::Key_7, none, "-75", 2, 0},
        {2, "12", 2, 0, Qt::Key_Period, none, "12,", 3, 0},      // a point is the decimal separator
        {2, "12,34", 1, 0, Qt::Key_Comma, none, "12,34", 3, 0},  // jumps over the separator there is
        {2, "1234", 1, 0, Qt::Key_Comma, none, "1,23", 2, 0},    // at most Decimals after it
        {2, "12,34", 0, -1, Qt::Key_5, none, "5", 1, 0},
        {2, "12,34", 5, 0, Qt::Key_Backspace, none, "12,3", 4, 0},
        {2, "12,34", 5, 0, Qt::Key_C, ctrl, "12,34", 5, 0},  // copying a full decimal part
        {2, "12", 2, 0, Qt::Key_A, none, "12", 2, 1},
        {2, "12", 2, 0, Qt::Key_A, ctrl, "12", 2, 1},  // other control characters beep too
        {2, "12", 2, 0, Qt::Key_Return, none, "12", 2, 1},
        {2, "12", 1, 0, Qt::Key_Delete, none, "1", 1, 0},  // no character: the edit's own key
    };
    for (const auto& c : cases) {
        Fixture f;
        f.edit->SetDecimals(c.decimals);
        f.form.SetFocus(f.edit);
        f.edit->setText(c.text);
        // A negative selLength selects everything, a positive one selects from the caret on, and
        // zero only places the caret.
        if (c.selLength < 0)
            f.edit->selectAll();
        else if (c.selLength > 0)
            f.edit->setSelection(c.caret, c.selLength);
        else
            f.edit->setCursorPosition(c.caret);
        // A press and release through Qt's event path, so the edit's key handling runs as it would
        // for a typist.
        QTest::keyClick(f.edit, c.key, c.mods);
        const std::string label = std::string(c.text) + " caret " + std::to_string(c.caret) + " key " +
                                  QKeySequence(c.key | c.mods).toString().toStdString();
        EXPECT_EQ(f.edit->text(), c.result) << label;
        EXPECT_EQ(f.edit->cursorPosition(), c.resultCaret) << label;
        EXPECT_EQ(f.dialogs.beeps, c.beeps) << label;
    }
}

// The handler sees '.' and 'x' as typed. Only afterwards does the edit turn the point into a comma
// and drop the letter, leaving "1,".
TEST(NumEdit, TheControlsKeyPressEventSeesTheKeyFirstAndUnchanged) {
    Fixture f;
    std::vector<QChar> seen;
    ui::events(f.edit).OnKeyPress = [&](QChar& key) { seen.push_back(key); };
    f.form.SetFocus(f.edit);
    f.edit->setText("1");
    f.edit->setCursorPosition(1);
    QTest::keyClick(f.edit, Qt::Key_Period);
    QTest::keyClick(f.edit, Qt::Key_X);
    EXPECT_EQ(seen, (std::vector<QChar>{'.', 'x'}));
    EXPECT_EQ(f.edit->text(), "1,");
}

TEST(NumEdit, TextToValue) {
    struct Case {
        const char* text;
        double value;
    };
    // Points group thousands and a comma marks decimals. A minus counts only at the very start, so
    // " -12" and "12-" read 12. Commas after the first are dropped, so "1,2,3" reads 1.23. Text
    // with no number reads 0.
    const Case cases[] = {
        {"1.234,56", 1234.56}, {"-12,5", -12.5}, {" -12", 12}, {"12-", 12}, {"abc", 0},       {"", 0},
        {"1,2,3", 1.23},       {"-", 0},         {"-0", 0},    {"7,", 7},   {"edtNumero", 0},
    };
    // One fixture serves every row, since each row sets its own text before reading the value.
    Fixture f;
    for (const auto& c : cases) {
        f.edit->setText(c.text);
        EXPECT_DOUBLE_EQ(f.edit->Value(), c.value) << c.text;
    }
}

TEST(NumEdit, FormattedWithoutTheFocusRawWithIt) {
    Fixture f;
    // Without focus the text holds the number rounded to two decimals and DisplayText adds point
    // separators for thousands; gaining focus shows the raw text and selects it.
    f.edit->SetValue(1234567.891);
    EXPECT_EQ(f.edit->text(), "1234567,89");
    EXPECT_EQ(f.edit->DisplayText(), "1.234.567,89");
    f.form.SetFocus(f.edit);
    EXPECT_EQ(f.edit->DisplayText(), "1234567,89");
    EXPECT_EQ(f.edit->selectedText(), "1234567,89");
    f.form.SetFocus(f.other);
    f.edit->SetShowSeparator(false);
    // With the separator off, the display matches the raw text even without focus.
    EXPECT_EQ(f.edit->DisplayText(), "1234567,89");

    struct Case {
        int decimals;
        double value;
        bool separator;
        const char* text;
        const char* shown;
    };
    // 0.125 to two decimals gives 0,13, and -1234.5 is padded to -1234,50; with no decimals no
    // comma is written.
    const Case cases[] = {
        {0, 1234567.891, true, "1234568", "1.234.568"},
        {2, 0.125, true, "0,13", "0,13"},  // half away from zero
        {2, -1234.5, true, "-1234,50", "-1.234,50"},
        {3, 12.5, false, "12,500", "12,500"},
    };
    for (const auto& c : cases) {
        f.edit->SetDecimals(c.decimals);
        f.edit->SetShowSeparator(c.separator);
        f.edit->SetValue(c.value);
        EXPECT_EQ(f.edit->text(), c.text) << c.value;
        EXPECT_EQ(f.edit->DisplayText(), c.shown) << c.value;
    }
    // a new count of decimals re-writes the text
    f.edit->setText("12,5");
    f.edit->SetDecimals(3);
    EXPECT_EQ(f.edit->text(), "12,500");
    // Zero is written with all three decimals.
    f.edit->SetValue(0);
    EXPECT_EQ(f.edit->text(), "0,000");
}

TEST(NumEdit, TheRangeIsCheckedWhenTheFocusLeaves) {
    struct Case {
        double min, max, value;
        bool inRange;
    };
    // A min and max of both 0 accept any value; otherwise the value must lie in min..max
    // inclusive, so a min above the max rejects everything.
    const Case cases[] = {
        {0, 0, -5, true},  // no range
        {1, 0, 0, false},  // nothing lies between 1 and 0
        {1, 0, 1, false}, {0, 10, -1, false}, {0, 10, 10, true}, {0, 10, 0, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        int exits = 0;
        ui::events(f.edit).OnExit = [&] { ++exits; };
        f.edit->MinValue = c.min;
        f.edit->MaxValue = c.max;
        f.edit->SetValue(c.value);
        // The caret is moved to 0 before focus leaves, so a refused exit can be seen to select the
        // whole text again.
        f.form.SetFocus(f.edit);
        f.edit->setCursorPosition(0);
        f.form.SetFocus(f.other);
        const std::string label = std::to_string(c.min) + ".." + std::to_string(c.max) + " " + std::to_string(c.value);
        // Out of range, the edit keeps focus, beeps once and does not fire OnExit. In range, focus
        // moves to the other edit and OnExit fires once.
        EXPECT_EQ(f.form.ActiveControl(), c.inRange ? static_cast<QWidget*>(f.other) : f.edit) << label;
        EXPECT_EQ(exits, c.inRange ? 1 : 0) << label;
        EXPECT_EQ(f.dialogs.beeps, c.inRange ? 0 : 1) << label;
        if (!c.inRange) {
            EXPECT_EQ(f.edit->selectedText(), f.edit->text()) << label;
        }
    }

    Fixture f;
    int outOfRange = 0;
    // The untouched edit reads 0, outside 1..5. With OnOutOfRange set, the handler runs instead of
    // the beep, and focus still stays on the edit.
    f.edit->OnOutOfRange = [&] { ++outOfRange; };
    f.edit->MinValue = 1;
    f.edit->MaxValue = 5;
    f.form.SetFocus(f.edit);
    f.form.SelectNext(f.edit);  // as the Enter rule leaves it
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(f.dialogs.beeps, 0);
    EXPECT_EQ(f.form.ActiveControl(), f.edit);
}

TEST(NumEdit, AClickThatBringsTheFocusSelectsEverything) {
    Fixture f;
    // An active window is needed so the click brings the focus as a person's would.
    f.form.show();
    f.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    f.form.SetFocus(f.other);
    f.edit->SetValue(42);
    // The click takes focus from the other edit; the whole text "42,00" must then be selected
    // rather than only a caret placed.
    QTest::mouseClick(f.edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(f.edit->Focused());
    EXPECT_EQ(f.edit->selectedText(), "42,00");
}

}  // namespace
