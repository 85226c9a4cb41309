/*
 * Tests the form layer's key stages, focus bookkeeping, buttons, failure guard, show and close
 * handling, modal loops, dialogs and panel painting. Most tests build a Fixture, a form with two
 * edits inside a panel and a third outside, whose Enter, Exit and key handlers append to one log,
 * so a run is checked by comparing that log with an expected vector of strings. While a
 * ScriptedDialogs object is alive, message boxes, file choosers and modal shows are recorded and
 * answered from its queues and steps, so modal code runs without a user. Keys are sent with QTest
 * to the control that has the form's focus.
 */
#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/form.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/plain_frame.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using Log = std::vector<std::string>;

// A form with two edits in a panel and one outside, every handler logging.
struct Fixture {
    // Declared first so it exists when the initialisers below parent widgets to it; it owns all of
    // them and deletes them when it goes.
    ui::Form form;
    QFrame* panel = new QFrame(&form);
    QLineEdit* edtA = new QLineEdit(panel);
    QLineEdit* edtB = new QLineEdit(panel);
    QLineEdit* edtC = new QLineEdit(&form);
    // Attached as the form's PopupMenu in the constructor; the shortcut tests add items to it.
    ui::PopupMenu* formMenu = new ui::PopupMenu("formMenu", &form);
    Log log;

    // The geometry places edtA and edtB inside the panel and edtC below it, at y 70, outside the
    // panel's 60-pixel height.
    Fixture() {
        edtA->setObjectName("edtA");
        edtB->setObjectName("edtB");
        edtC->setObjectName("edtC");
        panel->setGeometry(0, 0, 200, 60);
        edtA->setGeometry(0, 0, 100, 20);
        edtB->setGeometry(0, 30, 100, 20);
        edtC->setGeometry(0, 70, 100, 20);
        form.PopupMenu = formMenu;
        // Key-down handlers receive an integer code, not Qt's key value: Key_A arrives as 65 and
        // F5 as 116.
        form.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { log.push_back("form down " + std::to_string(key)); };
        form.OnKeyPress = [this](QChar& key) { log.push_back("form press " + QString(key).toStdString()); };
        for (QLineEdit* e : {edtA, edtB, edtC}) {
            const std::string name = e->objectName().toStdString();
            // Every edit logs its Enter and Exit, so focus changes show up in the log next to the
            // key stages.
            ui::events(e).OnEnter = [this, name] { log.push_back("enter " + name); };
            ui::events(e).OnExit = [this, name] { log.push_back("exit " + name); };
        }
    }

    // Control-stage key handlers are added only to the edits a test asks for, so other edits log
    // no key stages.
    void bindKeys(QLineEdit* e) {
        ui::events(e).OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            log.push_back("control down " + std::to_string(key));
        };
        ui::events(e).OnKeyPress = [this](QChar& key) { log.push_back("control press " + QString(key).toStdString()); };
    }

    // a key as the window system delivers it: to the control that has the focus
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // When no control holds the focus the key goes to the form itself, which the test where a
        // handler takes the focus away needs.
        QWidget* target = form.ActiveControl() ? form.ActiveControl() : &form;
        QTest::keyClick(target, k, mods);
    }
};

TEST(FormKeys, StagesRunInTheWorkstationOrder) {
    Fixture f;
    f.bindKeys(f.edtA);
    // KeyPreview puts the form's handlers ahead of the control's at each stage.
    f.form.KeyPreview = true;
    f.form.SetFocus(f.edtA);
    f.log.clear();

    f.key(Qt::Key_A);
    // Order: form key-down, control key-down, form key-press, control key-press, and only then
    // does the edit insert the character.
    EXPECT_EQ(f.log, (Log{"form down 65", "control down 65", "form press a", "control press a"}));
    EXPECT_EQ(f.edtA->text(), "a");

    f.log.clear();
    // Without KeyPreview the form's own stages are skipped altogether.
    f.form.KeyPreview = false;
    f.key(Qt::Key_B);
    EXPECT_EQ(f.log, (Log{"control down 66", "control press b"}));
    EXPECT_EQ(f.edtA->text(), "ab");

    // keys that make no character stop after key-down
    f.log.clear();
    f.form.KeyPreview = true;
    // F5 makes no character, so there are no key-press stages after the two key-downs.
    f.key(Qt::Key_F5);
    EXPECT_EQ(f.log, (Log{"form down 116", "control down 116"}));
}

TEST(FormKeys, AConsumedKeyGoesNoFurther) {
    // Each case installs one handler that consumes the key (zeroing the code, clearing the
    // character, replacing it, or raising Abort) and gives the log and edit text expected after
    // pressing A.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> arrange;
        Log log;
        const char* text;
    };
    // For example, when the control's key-down zeroes the key, "form down 65" is already logged,
    // "control down" follows, then nothing: no press stage and no text. The "Z" case logs nothing
    // from the form's press, and the control's press and the edit both get Z. Abort in the form's
    // key-down leaves no log and no text, and no failure reaches the test.
    const Case cases[] = {
        {"form key-down", [](Fixture& f) { f.form.OnKeyDown = [&f](int& key, Qt::KeyboardModifiers) { f.log.push_back("form down"); key = 0; }; },
         {"form down"}, ""},
        {"control key-down", [](Fixture& f) { ui::events(f.edtA).OnKeyDown = [&f](int& key, Qt::KeyboardModifiers) { f.log.push_back("control down"); key = 0; }; },
         {"form down 65", "control down"}, ""},
        {"form key-press", [](Fixture& f) { f.form.OnKeyPress = [&f](QChar& key) { f.log.push_back("form press"); key = QChar(); }; },
         {"form down 65", "control down 65", "form press"}, ""},
        {"replaced character", [](Fixture& f) { f.form.OnKeyPress = [](QChar& key) { key = 'Z'; }; },
         {"form down 65", "control down 65", "control press Z"}, "Z"},
        {"silent abort in key-down", [](Fixture& f) { f.form.OnKeyDown = [](int&, Qt::KeyboardModifiers) { throw core::Abort(); }; },
         {}, ""},
    };
    for (const auto& c : cases) {
        // A fresh Fixture for each case so no handler from an earlier case is left over.
        Fixture f;
        f.bindKeys(f.edtA);
        f.form.KeyPreview = true;
        c.arrange(f);
        f.form.SetFocus(f.edtA);
        // Cleared after SetFocus so the "enter edtA" line does not enter the comparison.
        f.log.clear();
        f.key(Qt::Key_A);
        EXPECT_EQ(f.log, c.log) << c.name;
        EXPECT_EQ(f.edtA->text(), c.text) << c.name;
    }
}

// A key goes through the stages once. A control's handler that disables the
// field's panel leaves the form without a focused control; the key that Qt
// then hands on to the control's parents must not reach the form's stages again.
TEST(FormKeys, AKeyRunsTheStagesOnceWhenItsHandlerTakesTheFocusAway) {
    Fixture f;
    f.bindKeys(f.edtA);
    ui::events(f.edtA).OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        f.log.push_back("control down " + std::to_string(key));
        f.form.KeyPreview = true;  // as a field does when it is left
        // Disabling the panel takes the focus from edtA, so its Exit runs in the middle of the
        // key-down stage.
        ui::SetEnabled(f.panel, false);
    };
    f.form.SetFocus(f.edtA);
    f.log.clear();
    f.key(Qt::Key_F12);
    // No "form down" line: KeyPreview was off when the key entered, and the key Qt passes on to
    // the parents does not rerun the form's stages although KeyPreview is now on.
    EXPECT_EQ(f.log, (Log{"control down 123", "exit edtA"}));
    EXPECT_EQ(f.form.ActiveControl(), nullptr);

    f.log.clear();
    // With no active control the key goes to the form, and KeyPreview is now on, so the form's
    // key-down logs F12 as 123.
    f.key(Qt::Key_F12);  // the next press is the form's
    EXPECT_EQ(f.log, (Log{"form down 123"}));
}

TEST(FormKeys, PopupShortcutsComeFirstFromTheControlOutwards) {
    Fixture f;
    f.bindKeys(f.edtA);
    f.form.KeyPreview = true;
    auto* panelMenu = new ui::PopupMenu("panelMenu", f.panel);
    // The panel gets a menu of its own through its handler set, nearer to edtA than the form's.
    ui::events(f.panel).PopupMenu = panelMenu;
    panelMenu->AddItem("panelF9", "Panel", Qt::Key_F9)->OnClick = [&] { f.log.push_back("panel F9"); };
    f.formMenu->AddItem("formF9", "Form", Qt::Key_F9)->OnClick = [&] { f.log.push_back("form F9"); };
    f.formMenu->AddItem("formCtrlF4", "Sair", Qt::CTRL | Qt::Key_F4)->OnClick = [&] { f.log.push_back("form ^F4"); };
    ui::MenuItem* hidden = f.formMenu->AddItem("hidden", "Hidden", Qt::Key_F10);
    hidden->SetVisible(false);
    ui::MenuItem* disabled = f.formMenu->AddItem("disabled", "Disabled", Qt::Key_F11);
    disabled->OnClick = [&] { f.log.push_back("disabled ran"); };
    disabled->SetEnabled(false);

    f.form.SetFocus(f.edtA);
    f.log.clear();
    // Both menus bind F9; only the panel's item runs, and no key-down stage is logged, so
    // shortcuts are matched before the key handlers.
    f.key(Qt::Key_F9);
    EXPECT_EQ(f.log, (Log{"panel F9"})) << "the panel's menu is nearer to the control";

    f.form.SetFocus(f.edtC);  // outside the panel: only the form's menu
    f.log.clear();
    f.key(Qt::Key_F9);
    f.key(Qt::Key_F4, Qt::ControlModifier);
    // Pressing Ctrl by itself is a key-down, logged as 17, before Ctrl+F4 fires the form's item.
    EXPECT_EQ(f.log, (Log{"form F9", "form down 17", "form ^F4"})) << "Ctrl itself is a key-down";

    // F4 without Ctrl is no shortcut; a hidden or disabled item still takes its key
    f.log.clear();
    f.key(Qt::Key_F4);
    f.key(Qt::Key_F10);
    f.key(Qt::Key_F11);
    // Plain F4 goes on to the form's key-down as 115. F10 and F11 are taken by the hidden and the
    // disabled item: neither runs nor logs.
    EXPECT_EQ(f.log, (Log{"form down 115"}));

    // an item without a shortcut leaves the key to the handlers
    f.formMenu->findChild<ui::MenuItem*>("formF9")->SetShortCut(QKeyCombination());
    f.log.clear();
    f.key(Qt::Key_F9);
    EXPECT_EQ(f.log, (Log{"form down 120"}));
}

TEST(FormKeys, EnterClicksTheFocusedOrTheDefaultButton) {
    Fixture f;
    auto* ok = new ui::Button("btnOk", "OK", &f.form);
    auto* other = new ui::Button("btnOther", "Other", &f.form);
    ok->setDefault(true);
    ok->OnClick = [&] { f.log.push_back("ok"); };
    other->OnClick = [&] { f.log.push_back("other"); };
    f.form.SetFocus(f.edtA);
    f.log.clear();
    // From edtA, Return clicks the default button, since the focused control is not a button.
    f.key(Qt::Key_Return);
    f.form.SetFocus(other);
    f.key(Qt::Key_Return);
    // The Exit of edtA is logged when the focus moves to the other button, and then Return clicks
    // that focused button instead of the default one.
    EXPECT_EQ(f.log, (Log{"ok", "exit edtA", "other"}));
}

TEST(FormFocus, TabOrderWrapsAndSkipsWhatCannotTakeTheFocus) {
    Fixture f;
    // A plain QFrame takes no focus, so the tab order passes over it.
    auto* label = new QFrame(&f.form);  // no focus at all
    (void)label;
    // Starting from no control selects the first one that can take the focus.
    f.form.SelectNext(nullptr);
    EXPECT_EQ(f.form.ActiveControl(), f.edtA);
    // The disabled edtB is skipped, so the next control after edtA is edtC.
    f.edtB->setEnabled(false);
    f.form.SelectNext(f.form.ActiveControl());
    EXPECT_EQ(f.form.ActiveControl(), f.edtC);
    f.form.SelectNext(f.form.ActiveControl());
    EXPECT_EQ(f.form.ActiveControl(), f.edtA) << "wraps to the first";
    // false moves backwards: from edtA it wraps round to the last control, edtC.
    f.form.SelectNext(f.form.ActiveControl(), false);
    EXPECT_EQ(f.form.ActiveControl(), f.edtC);
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.form.ActiveControl(), f.edtA) << "Tab is the same move";
}

TEST(FormFocus, EnterAndExitFollowTheLogicalFocusWithoutAWindow) {
    Fixture f;  // never shown, never active
    f.form.SetFocus(f.edtA);
    f.form.SetFocus(f.edtB);
    // Setting the focus on the control that already holds it logs nothing.
    f.form.SetFocus(f.edtB);
    EXPECT_EQ(f.log, (Log{"enter edtA", "exit edtA", "enter edtB"}));

    // disabling the panel that holds the focus runs the Exit handler
    f.log.clear();
    // SetEnabled on the panel runs the Exit of the focused control inside it and clears the active
    // control.
    ui::SetEnabled(f.panel, false);
    EXPECT_EQ(f.log, (Log{"exit edtB"}));
    EXPECT_EQ(f.form.ActiveControl(), nullptr);
    // Only the panel's flag changed; edtB cannot take the focus because an ancestor is disabled,
    // and SetFocus on it throws.
    EXPECT_TRUE(ui::IsEnabled(f.edtB)) << "its own flag is unchanged";
    EXPECT_FALSE(ui::CanFocus(f.edtB));
    EXPECT_THROW(f.form.SetFocus(f.edtB), core::Exception);

    // also when the flag is changed behind the form's back, and when the panel is hidden
    ui::SetEnabled(f.panel, true);
    f.form.SetFocus(f.edtA);
    f.log.clear();
    // Disabling through Qt directly also runs Exit; enabling again does not re-enter the control,
    // SetFocus does, and hiding the panel runs Exit again.
    f.panel->setEnabled(false);
    f.panel->setEnabled(true);
    f.form.SetFocus(f.edtA);
    f.panel->hide();
    EXPECT_EQ(f.log, (Log{"exit edtA", "enter edtA", "exit edtA"}));
    // IsVisible reports the control's own flag, which hiding its panel leaves set.
    EXPECT_TRUE(ui::IsVisible(f.edtA)) << "a control in a hidden panel is still Visible";
    EXPECT_FALSE(ui::IsVisible(f.panel));

    // disabling another panel changes nothing
    f.panel->show();
    f.form.SetFocus(f.edtC);
    f.log.clear();
    // The focus is on edtC, outside the panel, so disabling the panel runs no handler.
    ui::SetEnabled(f.panel, false);
    EXPECT_EQ(f.log, Log{});
}

TEST(FormFocus, AnExitThatRaisesReachesTheCallerOnlyThroughTheFlagSetters) {
    Fixture f;
    ui::ScriptedDialogs dialogs;
    // An Exit that refuses by throwing, as a field check would.
    ui::events(f.edtA).OnExit = [] { throw core::Exception("saída recusada"); };
    f.form.SetFocus(f.edtA);
    // Through ui::SetEnabled the failure reaches the caller, and the form has still dropped its
    // active control.
    EXPECT_THROW(ui::SetEnabled(f.panel, false), core::Exception);
    EXPECT_EQ(f.form.ActiveControl(), nullptr);

    ui::SetEnabled(f.panel, true);
    f.form.SetFocus(f.edtA);
    // Through Qt's own setEnabled there is no caller to reach, so the guard reports the failure in
    // a message box, which ScriptedDialogs records.
    f.panel->setEnabled(false);  // inside Qt's event delivery: the guard takes it
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "saída recusada");
}

TEST(FormFocus, QtFocusMovesRunTheHandlersInAnActiveWindow) {
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    f.form.SetFocus(f.edtA);
    f.log.clear();
    // In an active window a focus move made by Qt itself runs Exit and Enter and updates
    // ActiveControl.
    f.edtC->setFocus(Qt::MouseFocusReason);  // as a click would
    EXPECT_EQ(f.log, (Log{"exit edtA", "enter edtC"}));
    EXPECT_EQ(f.form.ActiveControl(), f.edtC);
}

TEST(Buttons, TheProgramClickRunsTheHandlerOfADisabledButton) {
    ui::Form form;
    int clicks = 0;
    auto* button = new ui::Button("btnConfirma", "Confirma", &form);
    auto* speed = new ui::SpeedButton("B_Sair", "&Sair", &form);
    button->OnClick = [&] { ++clicks; };
    speed->OnClick = [&] { ++clicks; };
    button->setEnabled(false);
    speed->setEnabled(false);
    // click() is the user's path and a disabled button ignores it; Click() is the program's path
    // and runs OnClick whatever the enabled flag.
    button->click();  // the user's click does nothing
    speed->click();
    EXPECT_EQ(clicks, 0);
    button->Click();
    speed->Click();
    EXPECT_EQ(clicks, 2);
    // Speed buttons never take the keyboard focus.
    EXPECT_EQ(speed->focusPolicy(), Qt::NoFocus);
}

TEST(Buttons, AnIconOnlySpeedButtonIsNamedByItsHintForAScreenReader) {
    ui::Form form;
    // An empty caption makes this speed button icon-only.
    auto* icon = new ui::SpeedButton("b_SelecionarTodos", {}, &form);
    auto* caption = new ui::SpeedButton("B_Sair", "&Sair", &form);
    icon->setToolTip(QStringLiteral("Selecionar Todos"));
    caption->setToolTip(QStringLiteral("Fechar a janela"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name), "Selecionar Todos");
    // A button with a caption is named by that caption with the mnemonic ampersand removed; the
    // hint is used only when there is no caption.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(caption)->text(QAccessible::Name), "Sair");
}

TEST(Guard, AbortIsSilentAndOtherFailuresGoToTheHandler) {
    std::vector<QString> handled;
    // SetExceptionHandler returns the handler it replaces so the test can restore it at the end.
    ui::ExceptionHandler previous = ui::SetExceptionHandler([&](const std::exception& e) {
        handled.push_back(core::exceptionText(e));
    });
    // Guard returns true when the function completes and false on any throw.
    EXPECT_TRUE(ui::Guard([] {}));
    EXPECT_FALSE(ui::Guard([] { throw core::Abort(); }));
    EXPECT_FALSE(ui::Guard([] { throw core::Exception("Falha ao gravar"); }));
    EXPECT_FALSE(ui::Guard([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(ui::Guard([] { throw 42; }));
    // Abort never reaches the handler; a thrown value that is no std::exception, 42 here, is
    // reported as "Erro desconhecido".
    EXPECT_EQ(handled, (std::vector<QString>{"Falha ao gravar", "disk full", "Erro desconhecido"}));

    {
        // what the handler itself raises is shown in the default box; its abort stays silent
        ui::ScriptedDialogs dialogs;
        // A handler that fails itself: its Exception goes to the default error box, its Abort
        // stays silent, so two failing calls leave one recorded message.
        ui::SetExceptionHandler([](const std::exception& e) {
            if (core::exceptionText(e) == "calado") throw core::Abort();
            throw core::Exception("Falha ao limpar");
        });
        EXPECT_FALSE(ui::Guard([] { throw core::Exception("Falha ao gravar"); }));
        EXPECT_FALSE(ui::Guard([] { throw core::Exception("calado"); }));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Falha ao limpar");
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
    }
    ui::SetExceptionHandler(previous);

    // by default: a message box with the text, and a button handler's failure ends there
    ui::ScriptedDialogs dialogs;
    // With the default handler back, a failing OnClick during a user click is shown in an error
    // box and goes no further than click().
    ui::Form form;
    auto* button = new ui::Button("btnGrava", "Grava", &form);
    button->OnClick = [] { throw core::Exception("Registro duplicado"); };
    button->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Registro duplicado");
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
}

TEST(FormShow, TheShowHandlerRunsOnRealShowsOnly) {
    ui::Form form;
    int shows = 0;
    form.OnShow = [&] { ++shows; };
    form.show();
    EXPECT_EQ(shows, 1);
    // Minimising and restoring are not real shows, so OnShow does not run again.
    form.showMinimized();
    form.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(shows, 1);
    QShowEvent restored;  // what the window system sends when it maps the window again
    // Marks the event as coming from the window system; notify delivers it with that flag kept,
    // which sendEvent would clear.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    qApp->notify(&form, &restored);  // as delivered, spontaneous flag kept
    EXPECT_EQ(shows, 1);
    form.hide();
    // A hide followed by a show is a real show and runs OnShow a second time.
    form.show();
    EXPECT_EQ(shows, 2);
}

TEST(FormClose, TheCloseHandlerDecidesWhatHappens) {
    struct Case { ui::CloseAction action; bool visible; bool freed; };
    const Case cases[] = {
        {ui::CloseAction::Hide, false, false},
        {ui::CloseAction::None, true, false},
        {ui::CloseAction::Free, false, true},
    };
    for (const auto& c : cases) {
        QPointer<ui::Form> form = new ui::Form;
        int closes = 0;
        // OnClose is offered Hide by default and decides by changing it: None keeps the form on
        // screen and Free schedules its deletion.
        form->OnClose = [&](ui::CloseAction& action) { ++closes; EXPECT_EQ(action, ui::CloseAction::Hide); action = c.action; };
        form->show();
        form->close();  // the close box
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(form->isVisible(), c.visible);
        // Deletion is posted, so pending deferred deletes are flushed before checking whether the
        // form was freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.freed);
        // When the form was freed the pointer is null and the delete does nothing.
        delete form.data();
    }

    QPointer<ui::Form> once = new ui::Form;
    // With delete-on-close set and no handler, closing frees the form too.
    once->setAttribute(Qt::WA_DeleteOnClose);
    once->show();
    once->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(once.isNull()) << "delete-on-close frees it when it hides";
}

// A handler that processes pending messages lets in a close of its own form:
// the form goes only once the outermost handler is over (the test build runs
// with the address sanitizer, which catches the handler touching a freed form).
TEST(FormClose, AFormClosedInsideItsHandlerIsFreedAfterTheHandler) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"its close box", [](QWidget* w) { w->close(); }},
        {"the library's exit", [](QWidget*) { ui::CloseApplicationWindows(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own form with delete-on-close, so its deletion is what the case
        // checks.
        QPointer<ui::Form> form = new ui::Form(ui::Application("tests"));
        form->setAttribute(Qt::WA_DeleteOnClose);
        auto* inner = new ui::Button("btnInterno", "Interno", form);
        auto* outer = new ui::Button("btnExterno", "Externo", form);
        bool aliveAfterInner = false, aliveAfterOuter = false;
        inner->OnClick = [&] {
            // The close is queued and then let in by ProcessMessages while both the inner and the
            // outer handler are still running.
            QTimer::singleShot(0, [&] { c.close(form); });
            ui::ProcessMessages();
            aliveAfterInner = !form.isNull();
            // Touching the form after the nested close is what the sanitizer watches; it must
            // still be alive here.
            form->setWindowTitle("still here");
        };
        outer->OnClick = [&] {
            inner->click();  // a handler inside a handler, as a reading inside a reading
            ui::ProcessMessages();
            aliveAfterOuter = !form.isNull();
            form->SetCaption("still here");
        };
        form->show();
        outer->click();
        EXPECT_TRUE(aliveAfterInner);
        EXPECT_TRUE(aliveAfterOuter);
        ASSERT_FALSE(form.isNull());
        // After the outer handler returns the form is hidden but still exists; its deletion waits
        // as a posted deferred delete.
        EXPECT_FALSE(form->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "freed once the handlers are over";
        delete form.data();
    }
    ui::FreeApplication();
}

TEST(FormModal, ScriptedModalShowsActOnTheLiveForm) {
    ui::ScriptedDialogs dialogs;
    ui::Form form;
    form.setObjectName("F_Teste");
    auto* ok = new ui::Button("btnOk", "OK", &form);
    ok->ModalResult = ui::mrOk;
    int shows = 0, closes = 0;
    form.OnShow = [&] { ++shows; };
    form.OnClose = [&](ui::CloseAction&) { ++closes; };

    // Each scripted modal show calls onModal on the form while it is visible and modal.
    dialogs.onModal = [&](ui::Form& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.Modal());
        f.findChild<ui::Button*>("btnOk")->Click();
    };
    // The clicked button's ModalResult ends the scripted loop and becomes ShowModal's return; the
    // form is hidden and no longer modal afterwards.
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Modal());

    dialogs.onModal = [](ui::Form& f) { f.Close(); };  // Close on a modal form is Cancel
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    dialogs.onModal = nullptr;
    // With no onModal set the scripted show ends as Cancel at once.
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    // Each of the three modal shows ran OnShow and OnClose once, and modalForms lists the form's
    // name for every show.
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(dialogs.modalForms, (std::vector<QString>{"F_Teste", "F_Teste", "F_Teste"}));
}

TEST(FormModal, TheRealModalLoopEndsWithTheModalResult) {
    ui::Form form;
    auto* ok = new ui::Button("btnOk", "OK", &form);
    ok->ModalResult = ui::mrOk;
    ok->setDefault(true);
    int closes = 0;
    form.OnClose = [&](ui::CloseAction& action) {
        // the first attempt is refused: the loop goes on
        if (++closes == 1) action = ui::CloseAction::None;
    };
    form.OnShow = [&] {
        // At 0 ms the program click sets mrOk and tries to close, which is refused; at 10 ms
        // Return clicks the default OK button and the second close succeeds.
        QTimer::singleShot(0, &form, [&] { ok->Click(); });
        QTimer::singleShot(10, &form, [&] { QTest::keyClick(form.ActiveControl() ? form.ActiveControl() : &form, Qt::Key_Return); });
        // Ends the loop with mrAbort only if the clicks fail to, so a fault cannot hang the run.
        QTimer::singleShot(5000, &form, [&] { form.SetModalResult(ui::mrAbort); });  // never hang the run
    };
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(closes, 2);
}

TEST(Dialogs, ScriptedMessageBoxesAreRecordedAndAnswered) {
    ui::ScriptedDialogs dialogs;
    // Queued answers are used one per box in order; with the queue empty the next box returns
    // mrOk.
    dialogs.answers = {ui::mrNo};
    EXPECT_EQ(ui::dialogs().MessageBox("Confirma?", ".:: Confirmação ::.", ui::MsgIcon::Question, ui::MsgButtons::YesNo),
              ui::mrNo);
    EXPECT_EQ(ui::dialogs().MessageBox("Pronto", "", ui::MsgIcon::Information, ui::MsgButtons::OkCancel), ui::mrOk);
    ui::dialogs().Beep();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // Each box is recorded with its text, caption and icon, and each Beep is counted.
    EXPECT_EQ(dialogs.messages[0].caption, ".:: Confirmação ::.");
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST(FormFocus, ClearingTheActiveControlRunsItsExit) {
    Fixture f;
    f.form.show();
    f.form.SetFocus(f.edtA);
    f.log.clear();
    // Clearing the active control runs its Exit and takes Qt's focus away from it.
    f.form.SetActiveControl(nullptr);
    EXPECT_EQ(f.log, (Log{"exit edtA"}));
    EXPECT_EQ(f.form.ActiveControl(), nullptr);
    EXPECT_FALSE(f.edtA->hasFocus());
    // A second clear finds nothing to leave and logs nothing.
    f.form.SetActiveControl(nullptr);
    EXPECT_EQ(f.log, (Log{"exit edtA"})) << "nothing to leave the second time";

    // a refusing exit reaches the caller and the control keeps the focus
    f.form.SetActiveControl(f.edtB);
    ui::events(f.edtB).OnExit = [] { throw core::Exception("valor inválido"); };
    // A throwing Exit reaches the caller of SetActiveControl and the control stays active.
    EXPECT_THROW(f.form.SetActiveControl(nullptr), core::Exception);
    EXPECT_EQ(f.form.ActiveControl(), f.edtB);
}

TEST(FormModal, ActivationFollowsTheModalForms) {
    ui::ScriptedDialogs dialogs;
    ui::Form outer, inner;
    outer.setObjectName("outer");
    inner.setObjectName("inner");
    Log log;
    outer.OnActivate = [&] { log.push_back("outer"); };
    inner.OnActivate = [&] { log.push_back("inner"); };
    // Steps are taken one per modal show in order: the first, on outer, shows inner modally; the
    // second ends inner with mrOk.
    dialogs.steps.push_back([&](ui::Form&) { inner.ShowModal(); });
    dialogs.steps.push_back([&](ui::Form& f) { f.SetModalResult(ui::mrOk); });
    outer.ShowModal();
    // OnActivate runs for outer when it is shown, for inner over it, and for outer again once
    // inner closes.
    EXPECT_EQ(log, (Log{"outer", "inner", "outer"})) << "the form under a modal one is active again when it ends";
}

TEST(FormModal, ScriptedStepsDriveNestedFormsAndRefusedCloses) {
    ui::ScriptedDialogs dialogs;
    ui::Form outer, inner;
    outer.setObjectName("outer");
    inner.setObjectName("inner");
    int refusals = 1;
    outer.OnClose = [&](ui::CloseAction& action) {
        // The first close of outer is refused, the next is accepted.
        if (refusals-- > 0) action = ui::CloseAction::None;
    };
    Log log;
    int innerResult = -1;
    dialogs.steps = {
        [&](ui::Form& f) {
            log.push_back(f.objectName().toStdString());
            // The first step shows inner modally from inside outer's scripted show; the second
            // step runs on inner.
            innerResult = inner.ShowModal();
        },
        [&](ui::Form& f) {
            log.push_back(f.objectName().toStdString());
            f.SetModalResult(ui::mrYes);
        },
        [&](ui::Form& f) {  // the outer form again, after its refused close
            log.push_back(f.objectName().toStdString() + " again");
            f.SetModalResult(ui::mrOk);
        },
    };
    // After the first step returns, outer's close is refused, so the third step runs on outer
    // again and ends it with mrOk.
    EXPECT_EQ(outer.ShowModal(), ui::mrOk);
    EXPECT_EQ(innerResult, ui::mrYes);
    EXPECT_EQ(log, (Log{"outer", "inner", "outer again"}));
    // leftOpen lists forms whose modal show ended with the form still open; after this run there
    // are none.
    EXPECT_TRUE(dialogs.leftOpen.empty());

    // refused with no step left: the form stays on the screen
    refusals = 1;
    // With the close refused and no step left, ShowModal returns mrNone, the form stays visible
    // but is no longer modal, and it is listed in leftOpen.
    EXPECT_EQ(outer.ShowModal(), ui::mrNone);
    EXPECT_TRUE(outer.isVisible());
    EXPECT_FALSE(outer.Modal());
    EXPECT_EQ(dialogs.leftOpen, std::vector<QString>{"outer"});
}

TEST(Dialogs, TheFileChooserIsScripted) {
    ui::ScriptedDialogs dialogs;
    ui::OpenDialog open;
    // Filters are written as description|pattern pairs; FilterIndex picks among them.
    open.Filter = "Documentos de Texto (*.txt)|*.txt|Documentos PDF (*.pdf)|*.pdf";
    open.FilterIndex = 2;
    dialogs.fileNames = {"/tmp/pre.pdf"};
    EXPECT_EQ(ui::dialogs().OpenFileName(open), "/tmp/pre.pdf");
    // With no file name queued the scripted chooser returns an empty string, as a cancel does.
    EXPECT_EQ(ui::dialogs().OpenFileName(open), "") << "nothing queued: the user cancels";
    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    // Each call records the OpenDialog it was given, so the test can check the settings passed.
    EXPECT_EQ(dialogs.fileDialogs[0].FilterIndex, 2);
    // qtFilter turns each pair into "description (pattern)" joined by ";;".
    EXPECT_EQ(ui::qtFilter(open.Filter), "Documentos de Texto (*.txt);;Documentos PDF (*.pdf)");
    // A ';'-separated pattern list becomes a space-separated list inside the parentheses.
    EXPECT_EQ(ui::qtFilter("Planilhas|*.xls;*.csv"), "Planilhas (*.xls *.csv)");
}

TEST(Cursor, TheHourGlassComesBackAlsoAfterAFailure) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        ui::HourGlass outer;
        {
            ui::HourGlass inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner HourGlass ending does not restore the normal cursor while the outer one is
        // still alive.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor) << "scopes nest";
        throw std::runtime_error("falha");
    } catch (const std::runtime_error&) {
    }
    // Unwinding through the throw ends the outer HourGlass too, leaving no override cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace

// A form's plain panel has its frame filled with the pixels the style strokes,
// in each look a panel takes; a frame of another shape, or a frame that draws
// more than its frame (a label), is the style's own. Outside a form, Qt's.
TEST(FormPanels, APlainPanelsFrameIsFilledAsTheStyleDrawsIt) {
    // The same frame is rendered inside a form and inside a plain widget; the pictures must match
    // pixel for pixel, and PlainFramesFilled counts how many frames the form layer filled itself.
    ui::Form form;
    form.resize(400, 300);
    QWidget outside;
    outside.resize(400, 300);
    form.show();
    outside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const auto image = [](QWidget& w) {
        QImage i(w.size(), QImage::Format_RGB32);
        // Magenta shows up wherever a render leaves a pixel unpainted, so a gap would make the two
        // pictures differ.
        i.fill(Qt::magenta);
        // Only the widget and its background are rendered, into the image.
        w.render(&i, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return i;
    };
    QPalette orange;
    orange.setColor(QPalette::Window, QColor(200, 120, 40));
    struct Case {
        const char* name;
        std::function<QFrame*(QWidget*)> make;
        bool filled;
    };
    const Case cases[] = {
        {"a panel",
         [](QWidget* p) {
             auto* f = new QFrame(p);
             f->setFrameShape(QFrame::StyledPanel);
             return f;
         },
         true},
        {"sunken, disabled, in a palette of its own",
         [&](QWidget* p) {
             auto* f = new QFrame(p);
             f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
             f->setEnabled(false);
             f->setPalette(orange);
             return f;
         },
         true},
        {"a box, as the style draws it",
         [](QWidget* p) {
             auto* f = new QFrame(p);
             f->setFrameShape(QFrame::Box);
             return f;
         },
         false},
        {"a label, as the style draws it",
         [](QWidget* p) {
             auto* l = new QLabel("Total : 3", p);
             l->setFrameShape(QFrame::StyledPanel);
             return l;
         },
         false},
    };
    for (const Case& c : cases) {
        // A tiny 3x2 frame is tried as well as a large one, where the frame's edges meet.
        for (const QSize size : {QSize(300, 120), QSize(3, 2)}) {
            QFrame* ours = c.make(&form);
            QFrame* qts = c.make(&outside);
            for (QFrame* f : {ours, qts}) {
                f->setGeometry(QRect(QPoint(10, 10), size));
                f->show();
            }
            const int before = ui::PlainFramesFilled();
            const QImage drawn = image(*ours);
            // The counter rises only for the cases marked filled, and by exactly one per render.
            EXPECT_EQ(ui::PlainFramesFilled() > before, c.filled) << c.name;
            EXPECT_EQ(image(*qts), drawn) << c.name << " " << size.width();
            EXPECT_EQ(ui::PlainFramesFilled() - before, c.filled ? 1 : 0) << c.name;
            delete ours;
            delete qts;
        }
    }
}

// A panel is filled where it sits when painted: one shown before any form (the
// first form of the run when the test runs alone), then moved into one, is
// filled there; moved out again, it is Qt's.
TEST(FormPanels, APanelIsFilledWhereItSitsWhenPainted) {
    QWidget outside;
    outside.resize(200, 100);
    auto* panel = new QFrame(&outside);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(10, 10, 100, 50);
    outside.show();
    const auto filled = [&] {
        const int before = ui::PlainFramesFilled();
        QImage i(panel->size(), QImage::Format_RGB32);
        panel->render(&i, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return ui::PlainFramesFilled() - before;
    };
    // Shown in a plain widget, the panel is not filled by the form layer.
    EXPECT_EQ(filled(), 0) << "outside a form";
    ui::Form form;
    form.resize(200, 100);
    for (QWidget* parent : std::initializer_list<QWidget*>{&form, &outside}) {
        panel->setParent(parent);
        panel->show();
        // Inside the form it is filled once; moved back out it is not filled again.
        EXPECT_EQ(filled(), parent == &form ? 1 : 0) << (parent == &form ? "in the form" : "moved out");
    }
}
