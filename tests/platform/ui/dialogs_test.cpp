#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The texts of the real box's buttons, read while it waits for the user, and
// the answer its last button gives.
struct ShownBox {
    QStringList texts;
    int answer = -1;
};

ShownBox showAndTakeLastButton(ui::MsgButtons buttons) {
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const QList<QAbstractButton*> all = box->buttons();
        for (QAbstractButton* b : all) shown.texts << b->text();
        all.back()->click();
    });
    shown.answer = ui::dialogs().MessageBox("Deseja Reabrir a GTA?", "Confirmação", ui::MsgIcon::Question, buttons);
    return shown;
}

TEST(Dialogs, AMessageBoxSpeaksTheStationsLanguageUnlessALibraryGaveItsOwn) {
    ShownBox shown = showAndTakeLastButton(ui::MsgButtons::YesNo);
    EXPECT_EQ(shown.texts, QStringList({"&Sim", QString::fromUtf8("&Não")}));
    EXPECT_EQ(shown.answer, ui::mrNo);
    EXPECT_EQ(showAndTakeLastButton(ui::MsgButtons::OkCancel).texts, QStringList({"OK", "Cancelar"}));

    ui::SetButtonTexts([](int answer) { return answer == ui::mrYes ? QString("&Yes") : QString("&No"); });
    shown = showAndTakeLastButton(ui::MsgButtons::YesNo);
    EXPECT_EQ(shown.texts, QStringList({"&Yes", "&No"}));
    EXPECT_EQ(shown.answer, ui::mrNo) << "the answers stay what they were";

    ui::SetButtonTexts({});
    EXPECT_EQ(ui::buttonText(ui::mrYes), "&Sim");
}

}  // namespace
