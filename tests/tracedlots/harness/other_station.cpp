/*
 * Writes to the database as a second station would. GravaEmOutraEstacao opens a connection of its
 * own on the database file and sets its busy timeout to 0. It runs one statement in a transaction
 * and commits, returning the error text or an empty string. ConfirmaEmOutraEstacao applies this to
 * one slaughter-record insert. OutraEstacaoNaPergunta::MessageBox does that write before handing
 * the box to ScriptedDialogs, so each write happens while this station's question is pending. The
 * write's result is appended to confirmacoes.
 */
#include "tests/tracedlots/harness/other_station.h"

#include "platform/core/exception.h"
#include "platform/data/sqlite/engine.h"

namespace testsupport {

QString GravaEmOutraEstacao(const QString& databasePath, const QString& sql) {
    try {
        // The engine is local, so its connection ends when the function returns, on success and
        // when an exception leaves the try block.
        data::sqlite::Engine estacao(databasePath, "ZELTA", QString());
        estacao.setBusyTimeout(0);  // at once, or not at all
        estacao.begin();
        estacao.execute(sql);
        estacao.commit();
    } catch (const std::exception& e) {
        const QString texto = core::exceptionText(e);
        // An exception with no text becomes "?", so a failure can never be read as the empty
        // success result.
        return texto.isEmpty() ? QStringLiteral("?") : texto;
    }
    return {};
}

QString ConfirmaEmOutraEstacao(const QString& databasePath) {
    return GravaEmOutraEstacao(
        databasePath,
        "INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, SEQUENCIA_ABATE) "
        "VALUES (ZELTA_PEC.SQ_REGISTRO_ABATE.NEXTVAL, '2024-03-15 00:00:00', 1, 1)");
}

int OutraEstacaoNaPergunta::MessageBox(const QString& text, const QString& caption, ui::MsgIcon icon,
                                       ui::MsgButtons buttons) {
    // std::exchange empties escrita, so a custom statement is written at one message box only;
    // later boxes go back to the confirmation insert.
    confirmacoes << (escrita.isEmpty() ? ConfirmaEmOutraEstacao(databasePath_)
                                       : GravaEmOutraEstacao(databasePath_, std::exchange(escrita, {})));
    return ScriptedDialogs::MessageBox(text, caption, icon, buttons);
}

}  // namespace testsupport
