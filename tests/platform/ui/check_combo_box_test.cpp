/*
 * Checks that a check combo box shows its ticked items joined by ", " in list order, never the
 * current item, and shows nothing when empty or cleared.
 */
#include "platform/ui/check_combo_box.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

QStandardItem* item(const QString& text, Qt::CheckState state) {
    auto* i = new QStandardItem(text);
    i->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    i->setCheckState(state);
    return i;
}

// The box shows what is ticked, in list order, whichever item is current.
TEST(CheckComboBox, ShowsTheTickedItemsNotTheCurrentOne) {
    ui::CheckComboBox box;
    EXPECT_EQ(box.displayText(), "");
    for (const char* t : {"ABSC", "CANALETA", "HEMATOMA"}) box.items()->appendRow(item(t, Qt::Unchecked));
    box.setCurrentIndex(1);
    EXPECT_EQ(box.displayText(), "") << "nothing ticked, though an item is current";
    box.items()->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(box.displayText(), "HEMATOMA");
    // Item 2 was ticked before item 0, yet the text reads "ABSC, HEMATOMA", so list order wins
    // over tick order.
    box.items()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(box.displayText(), "ABSC, HEMATOMA");
    box.clear();
    EXPECT_EQ(box.displayText(), "");
}

}  // namespace
