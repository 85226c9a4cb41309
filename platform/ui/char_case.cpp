#include "platform/ui/char_case.h"

#include <QLineEdit>
#include <QValidator>

namespace ui {

namespace {

// The edit runs its validator on every change, the program's setText included,
// and keeps the text the validator hands back.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

void SetUpperCase(QLineEdit* edit) {
    edit->setValidator(new UpperCase(edit));
}

}  // namespace ui
