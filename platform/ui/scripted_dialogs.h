#pragma once

#include "platform/ui/dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

// A dialogs service that answers for the user: message boxes are recorded and
// answered from a queue (else with their first button), beeps are counted, and
// a modal form is shown live, handed to a hook and closed with the modal result
// the hook left (Cancel when it left none). Nothing ever blocks. It installs
// itself while it lives.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        QString caption;
        MsgIcon icon;
        MsgButtons buttons;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) override;
    int ShowModal(Form& form) override;
    void Beep() override;
    // Records the box and answers from `inputs` (else as a cancel: the default).
    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) override;

    std::vector<Message> messages;
    std::deque<int> answers;
    int beeps = 0;
    std::function<void(Form&)> onModal;
    std::vector<QString> modalForms;  // object names, in the order shown
    struct Input {
        QString caption;
        QString prompt;
    };
    std::vector<Input> inputBoxes;
    std::deque<QString> inputs;

private:
    Dialogs* previous_;
};

}  // namespace ui
