#pragma once

// Another station on the same database while this one shows a question: it
// writes on a connection of its own whose transaction may not wait for the
// write lock at all, as the slaughter line cannot wait on an office clerk
// reading a message.

#include "platform/ui/scripted_dialogs.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// One statement in a transaction of its own, committed; the error it met, or
// an empty text when it went through.
QString GravaEmOutraEstacao(const QString& databasePath, const QString& sql);
// The same for an animal confirmed: one slaughter record (no lot, no DIA).
QString ConfirmaEmOutraEstacao(const QString& databasePath);

// Answers as ScriptedDialogs does; while each message box is up, the other
// station writes first (a confirmation unless `escrita` names another
// statement), and what it met goes into `confirmacoes`.
class OutraEstacaoNaPergunta : public ui::ScriptedDialogs {
public:
    explicit OutraEstacaoNaPergunta(QString databasePath) : databasePath_(std::move(databasePath)) {}
    int MessageBox(const QString& text, const QString& caption, ui::MsgIcon icon, ui::MsgButtons buttons) override;

    QString escrita;
    QStringList confirmacoes;

private:
    QString databasePath_;
};

}  // namespace testsupport
