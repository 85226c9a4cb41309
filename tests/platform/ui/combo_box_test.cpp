#include "platform/ui/check_combo_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/text_recorder.h"

#include <QFontMetrics>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

namespace {

// The texts a box paints, as a recorder of texts keeps them.
QStringList painted(QComboBox& box) {
    ui::TextRecorder recorder(box.logicalDpiY());
    box.render(&recorder);
    QStringList texts;
    for (const ui::TextRecorder::Text& t : recorder.texts()) texts << t.text;
    return texts;
}

// The room the style gives the box's text.
int room(QComboBox& box) {
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.subControls = QStyle::SC_All;
    return box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box).width() - 2;
}

// A box shows its text whole when it fits, and cut with "…" when it does not,
// never cut short without a sign; a check box does the same with its ticks.
TEST(ComboBox, ShowsItsTextWholeOrCutWithAnEllipsis) {
    const QString raca = QStringLiteral("CRUZAMENTO INDUSTRIAL");
    struct Case {
        const char* name;
        int width;
        bool whole;
    };
    const Case cases[] = {
        {"wide", 400, true},
        {"narrow", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ComboBox box;
        QFont f = box.font();
        f.setPointSize(14);
        f.setBold(true);
        box.setFont(f);
        box.addItem(raca);
        box.resize(c.width, 40);
        const QStringList texts = painted(box);
        ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        const QString shown = texts.first();
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(shown), room(box)) << shown.toStdString();
        if (c.whole) {
            EXPECT_EQ(shown, raca);
        } else {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(raca.startsWith(shown.chopped(1))) << shown.toStdString();
        }
    }

    ui::CheckComboBox ticks;
    ticks.resize(120, 30);
    for (const char* t : {"ABSCESSO", "CANALETA", "HEMATOMA"}) {
        auto* i = new QStandardItem(QString::fromLatin1(t));
        i->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        i->setCheckState(Qt::Checked);
        ticks.items()->appendRow(i);
    }
    const QStringList texts = painted(ticks);
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("ABSCESSO, "))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().endsWith(QChar(0x2026))) << texts.first().toStdString();
}

}  // namespace
