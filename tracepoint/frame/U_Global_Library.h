#pragma once

#include "platform/data/connection.h"

#include <QObject>
#include <QString>

// The data module: owns the library's one connection and prepares every
// session it opens. One instance, `Global_Library`, from load to LibExit.
class TGlobal_Library : public QObject {
public:
    explicit TGlobal_Library(QObject* owner);
    ~TGlobal_Library() override;

    data::Connection DBXConnection;

    void DBXConnectionAfterConnect();
    void SetEmpresa(double empresa);
    // Appends a line to LogPDV/<prefix>yymmdd.txt beside the host executable.
    void SaveLog(const QString& mensagem, const QString& prefixo = {});
};

extern TGlobal_Library* Global_Library;

// A failure the station goes on past, told in the day's notification file
// (SaveLog); a file that cannot be written is let go like the failure itself.
void AnotaNotificacao(const QString& mensagem) noexcept;

// The role statement's password: a deployment setting of 29 capital letters
// and digits, checked before it is pasted into the statement. Raises without
// the password in the text.
QString RolePasswordSetting();

// Folder of SaveLog; the host executable's folder unless a test sets another.
void setSaveLogFolder(const QString& folder);
