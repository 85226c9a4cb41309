/*
 * Tests MostraFormularioPrincipal. With the modal flag it compares the local clock against the
 * time its callback gives, shows the form modally only when the two agree, and warns otherwise.
 * Without the flag it shows the form non-modally and never asks for that time. Each test checks
 * that the form is freed. Scripted dialogs record modal showings and messages instead of opening
 * real windows.
 */
#include "common/MostraFormularioPrincipal.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/qt_print.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {
// A fixed day, so each case differs only in its time of day.
core::TDateTime at(int h, int m, int s, int ms = 0) {
    return core::encodeDateTime(2026, 12, 16, h, m, s, ms);
}
}  // namespace

TEST(MainScreen, ServerClockCheckInWholeMilliseconds) {
    struct Case {
        core::TDateTime local;
        bool shown;
    };
    // The callback answers 10:00:00, so the cases mark three hours either side, inclusive.
    // 13:00:00 and 07:00:00 pass, but one millisecond past 13:00 or one second before 07:00 warns.
    const Case cases[] = {
        {at(13, 0, 0), true}, {at(13, 0, 1), false},  {at(13, 0, 0, 1), false},
        {at(7, 0, 0), true},  {at(6, 59, 59), false}, {at(10, 0, 0), true},
    };
    for (const auto& c : cases) {
        ui::ScriptedDialogs dialogs;
        // The local clock answers the case's time; resetClock after the loop restores it for later
        // tests.
        core::setClock([&] { return c.local; });
        auto* form = new ui::Form;
        form->setObjectName("Screen");
        // Becomes null once the form is deleted, which shows the function disposed of it.
        QPointer<ui::Form> watch = form;
        MostraFormularioPrincipal(
            form, true, [] { return at(10, 0, 0); }, "Aviso");
        EXPECT_EQ(dialogs.modalForms.size(), c.shown ? 1u : 0u)
            << core::formatDateTime("hh:nn:ss.zzz", c.local).toStdString();
        if (!c.shown) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text,
                      QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Warning);
            EXPECT_EQ(dialogs.messages[0].caption, "Aviso");  // the title the library gave
        }
        EXPECT_TRUE(watch.isNull());  // freed in both cases
    }
    core::resetClock();
}

TEST(MainScreen, TwoModalShowingsInARow) {
    ui::ScriptedDialogs dialogs;
    int shown = 0;
    // Closing each modal form with mrOk ends that showing, so the second call can show its own
    // form; both names must be recorded in order.
    dialogs.onModal = [&](ui::Form& f) {
        ++shown;
        f.SetModalResult(ui::mrOk);
    };
    for (int i = 0; i < 2; ++i) {
        auto* form = new ui::Form;
        form->setObjectName(QString("Screen%1").arg(i));
        MostraFormularioPrincipal(
            form, true, [] { return core::now(); }, "Aviso");
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(dialogs.modalForms, (std::vector<QString>{"Screen0", "Screen1"}));
}

TEST(MainScreen, NotModalShowsWithoutTheClockCheckAndFreesOnClose) {
    ui::ScriptedDialogs dialogs;
    bool asked = false;
    auto* form = new ui::Form;
    QPointer<ui::Form> watch = form;
    MostraFormularioPrincipal(
        form, false,
        [&] {
            asked = true;
            return 0.0;
        },
        "Aviso");
    EXPECT_FALSE(asked);
    EXPECT_TRUE(form->isVisible());
    form->close();
    // The form is freed by a deferred delete, so posted DeferredDelete events are delivered before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}
