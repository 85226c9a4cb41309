#include "platform/ui/scripted_dialogs.h"

#include "platform/ui/form.h"

namespace ui {

ScriptedDialogs::ScriptedDialogs() : previous_(SetDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogs(previous_);
}

int ScriptedDialogs::MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) {
    messages.push_back({text, caption, icon, buttons});
    if (answers.empty()) return firstButton(buttons);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

int ScriptedDialogs::ShowModal(Form& form) {
    modalForms.push_back(form.objectName());
    form.BeginModal();
    try {
        if (onModal && form.ModalResult() == mrNone) onModal(form);
    } catch (...) {
        form.EndModal();
        throw;
    }
    if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
    // a close handler may answer "none"; here the test has had its turn, so it closes anyway
    form.CloseModal();
    return form.EndModal();
}

void ScriptedDialogs::Beep() {
    ++beeps;
}

QString ScriptedDialogs::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    inputBoxes.push_back({caption, prompt});
    if (inputs.empty()) return defaultValue;
    QString answer = inputs.front();
    inputs.pop_front();
    return answer;
}

}  // namespace ui
