/*
 * Turns the technical text of a database failure into advice for the user in Portuguese, by
 * looking for known fragments in that text. userAdvice walks kAdvice in order and returns the text
 * of the first entry whose clue occurs in the error. connectAdvice wraps that advice with a
 * leading sentence saying the connection failed, and appends the technical text in parentheses.
 */
#include "platform/data/user_advice.h"

#include "platform/core/station.h"

namespace data {

namespace {

// Pairs a fragment to look for with the advice shown when it is found.
struct Advice {
    const char* clue;  // a part of the technical text, as the engine or the system says it
    const char* text;
};

// The first clue found wins: a queue file that cannot be written for want of
// room is a full disk, not a failing one.
const Advice kAdvice[] = {
    {"database or disk is full", "O disco do banco de dados está cheio. Libere espaço no disco e tente de novo."},
    {"No space left on device", "O disco do banco de dados está cheio. Libere espaço no disco e tente de novo."},
    {"disk I/O error",
     "Falha de leitura ou gravação no disco do banco de dados. Tente de novo; se a falha "
     "continuar, chame o suporte."},
    {"Input/output error",
     "Falha de leitura ou gravação no disco do banco de dados. Tente de novo; se a falha "
     "continuar, chame o suporte."},
    {"database disk image is malformed", "O arquivo do banco de dados está danificado. Chame o suporte."},
    {"foi removido ou substitu",
     "O arquivo do banco de dados foi removido ou substituído. Feche o sistema e abra-o de novo."},
    {"Banco de dados ocupado", "O banco de dados está ocupado por outra estação. Tente de novo em instantes."},
    {"Cannot open the write queue",
     "Não foi possível abrir a fila de gravação do banco de dados. Verifique se a "
     "pasta do banco de dados permite gravação ou chame o suporte."},
    {"Cannot write the write queue",
     "Não foi possível gravar na fila de gravação do banco de dados. Tente de "
     "novo; se a falha continuar, chame o suporte."},
    {"readonly database",
     "O banco de dados está somente para leitura. Verifique se a pasta do banco de dados "
     "permite gravação ou chame o suporte."},
    {"unable to open database file",
     "Não foi possível abrir o arquivo do banco de dados. Verifique se o arquivo "
     "existe e se a sua pasta permite gravação, ou chame o suporte."},
    {"ORA-01979", core::kRolePasswordAdvice},
};

}  // namespace

QString userAdvice(const QString& error) {
    for (const Advice& a : kAdvice)
        if (error.contains(QLatin1String(a.clue))) return QString::fromUtf8(a.text);
    return {};
}

QString connectAdvice(const QString& error) {
    const QString advice = userAdvice(error);
    // With no advice the wrapper is not built either, so the caller can keep its own message for
    // failures the table does not know.
    if (advice.isEmpty()) return {};
    // For the error "disk I/O error" this gives "Não foi possível conectar ao banco de dados.
    // Falha de leitura ou gravação… (disk I/O error)".
    return QString::fromUtf8("Não foi possível conectar ao banco de dados. ") + advice + " (" + error + ")";
}

}  // namespace data
