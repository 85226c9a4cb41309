// What an operator or a clerk is told of a database failure: each technical
// text the engine, the write queue or the connection gives, in Portuguese.

#include "platform/data/user_advice.h"

#include <gtest/gtest.h>

// Only the start of each advice is compared, and one advice may answer several texts: a full disk,
// for instance, whether the engine reports it or the write queue does.
TEST(UserAdvice, EachKnownFailureSaysWhatTheUserCanDo) {
    struct Case {
        const char* technical;
        const char* starts;
    };
    // The role case shows advice that carries a name from the technical text, the role, into its
    // own message.
    const Case cases[] = {
        {"database or disk is full", "O disco do banco de dados está cheio."},
        {"Cannot write the write queue /srv/plant.db-turns: No space left on device",
         "O disco do banco de dados está cheio."},
        {"disk I/O error", "Falha de leitura ou gravação no disco"},
        {"Cannot write the write queue /srv/plant.db-turns: Input/output error", "Falha de leitura ou gravação"},
        {"database disk image is malformed", "O arquivo do banco de dados está danificado."},
        {"O arquivo do banco de dados /srv/plant.db foi removido ou substituído enquanto estava aberto: nada foi "
         "gravado. Feche o sistema e abra-o de novo.",
         "O arquivo do banco de dados foi removido ou substituído."},
        {"Cannot open the write queue /srv/plant.db-turns: Permission denied",
         "Não foi possível abrir a fila de gravação"},
        {"Cannot connect to '/mnt/ro/plant.db' as 'ZELTA': unable to open database file",
         "Não foi possível abrir o arquivo do banco de dados."},
        {"attempt to write a readonly database", "O banco de dados está somente para leitura."},
        {"Banco de dados ocupado: outra estação não liberou a gravação em 30 segundos.",
         "O banco de dados está ocupado por outra estação."},
        {"ORA-01979: missing or invalid password for role 'ZELTA_USER' [statement: SET ROLE ZELTA_USER "
         "IDENTIFIED BY ***]",
         "A senha do papel ZELTA_USER não está configurada ou é inválida (configurações da estação, [Security] "
         "RolePasswordFile)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technical);
        // Converted from UTF-8 because both the technical texts and the advice hold accented
        // letters.
        const QString advice = data::userAdvice(QString::fromUtf8(c.technical));
        // On a mismatch the whole advice is printed, not only the start that was checked.
        EXPECT_TRUE(advice.startsWith(QString::fromUtf8(c.starts))) << advice.toStdString();
    }
}

// A failure with no known advice, and an empty text, give an empty string rather than a guess.
TEST(UserAdvice, OtherFailuresHaveNone) {
    for (const char* technical : {"ORA-00001: unique constraint (ZELTA_PEC.PK_DIA) violated", "no such table: X", ""})
        EXPECT_TRUE(data::userAdvice(QString::fromUtf8(technical)).isEmpty()) << technical;
}
