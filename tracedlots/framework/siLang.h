#pragma once

#include "platform/ui/dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

// A form's translation table: the texts of its controls, its strings and the
// standard message-box captions in Portuguese (the design texts), Spanish and
// English, languages 1 to 3. An empty cell, or a language outside 1 to 3,
// gives the Portuguese text.
struct TsiLangTexts {
    QString pt, es, en;
    QString in(int language) const;
};

class TsiLang {
public:
    enum class Property { Caption, Hint };
    struct Row {
        QString control;  // object name; empty: the form's own caption
        Property property;
        TsiLangTexts texts;
    };
    struct String {
        QString id;
        TsiLangTexts texts;
    };

    // formClass: the class whose forms the caption row (control empty) matches.
    TsiLang(QString formClass, std::vector<Row> rows, std::vector<String> strings);
    ~TsiLang();
    TsiLang(const TsiLang&) = delete;
    TsiLang& operator=(const TsiLang&) = delete;

    // Follows the data module's language dispatcher on this form: applied now
    // and on every change of the active language.
    void Attach(QWidget* form);
    void Apply(int language);
    QString GetTextOrDefault(const QString& id) const;
    int Language() const { return language_; }

private:
    QString formClass_;
    std::vector<Row> rows_;
    std::vector<String> strings_;
    QPointer<QWidget> form_;
    int language_ = 1;
    int follower_ = 0;
};

// The translation tables of the browse and detail base forms.
std::vector<TsiLang::Row> siLangRows_F_EntryGrid5();
std::vector<TsiLang::String> siLangStrings_F_EntryGrid5();
std::vector<TsiLang::Row> siLangRows_F_DetailGrid5();
std::vector<TsiLang::String> siLangStrings_F_DetailGrid5();

// The standard message boxes' captions and button texts. One table serves
// every box whatever forms are open: the browse base form's.
enum class MsgItem { Warning, Error, Information, Confirm, Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help,
                     NoToAll, YesToAll };
QString MsgText(MsgItem item, int language);
// The title of a box of that kind in the active language.
QString MsgCaption(ui::MsgIcon icon);
// A message box button's text by the answer it gives, in the active language.
QString MsgButtonText(int answer);
// A message box with its title in the active language.
int MessageDlg(const QString& text, ui::MsgIcon icon, ui::MsgButtons buttons);
