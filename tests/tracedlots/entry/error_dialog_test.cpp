/*
 * Tests ui::HandleException's error dialog F_Erro and its special CTB_ONLINE path. Each test opens
 * a HostSession and syncs it. ScriptedDialogs answers modal forms through onModal and records the
 * names of the forms shown and the message boxes raised. The shown text comes from a
 * subst.mensagem_erro row whose trecho matches the message. Failing that, a plain-language
 * explanation is shown for known engine failures, and otherwise the raw text. The technical text
 * is always kept in sMensagemTecnica. F_Erro exists only while the session lives. A message naming
 * CTB_ONLINE in upper case lists and then deletes the rows of
 * zelta_fis.inconsistencia_contabilizacao.
 */
#include "platform/core/exception.h"
#include "platform/data/sqlite/engine.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "tracedlots/entry/U_Erro.h"
#include "tracedlots/entry/U_ProcessarContabilizacaoInconsistencia.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <memory>
#include <utility>
#include <gtest/gtest.h>

namespace {

// The database's routines, but one procedure that fails as the server would.
class FailingProcedure : public data::sqlite::Extension {
public:
    // Wraps the active extension and forwards every call to it. The only exception is a procedure
    // whose name matches procedure_ ignoring letter case, which throws a DatabaseError with an
    // ORA-06550 text naming it.
    FailingProcedure(std::shared_ptr<data::sqlite::Extension> real, QString procedure)
        : real_(std::move(real)), procedure_(std::move(procedure)) {}
    void attach(data::sqlite::Session& session, const QString& password) override { real_->attach(session, password); }
    bool isFunction(const QString& name) const override { return real_->isFunction(name); }
    bool callProcedure(data::sqlite::Session& session, const QString& name, std::vector<core::Variant>& args) override {
        if (name.compare(procedure_, Qt::CaseInsensitive) == 0)
            throw data::sqlite::DatabaseError("ORA-06550: " + procedure_ + " inválido");
        return real_->callProcedure(session, name, args);
    }
    std::vector<QString> parameterNames(const QString& name) const override { return real_->parameterNames(name); }
    void setRole(data::sqlite::Session& session, const QString& role, const QString& password) override {
        real_->setRole(session, role, password);
    }

private:
    std::shared_ptr<data::sqlite::Extension> real_;
    QString procedure_;
};

int inconsistencias(testsupport::HostSession& host) {
    // count(*) always returns one row, so row 0, column 0 is the count.
    return host.engine().execute("select count(*) from zelta_fis.inconsistencia_contabilizacao").rows.at(0).at(0).toInt();
}

TEST(ErrorDialog, ShowsTheServersTranslationAndCopiesBothTexts) {
    testsupport::HostSession host;
    host.sync();
    // The message starts with the stored trecho 'ORA-20001', so the memo shows the stored text
    // with its line break, not the technical one.
    host.engine().execute("insert into subst.mensagem_erro (trecho, mensagem) values ('ORA-20001', 'Mensagem traduzida\nsegunda')");
    ui::ScriptedDialogs dialogs;
    QString memo;
    dialogs.onModal = [&](ui::Form&) {
        memo = F_Erro->Memo1->toPlainText();
        // Copying puts both texts on the clipboard under their headings, with a blank line between
        // them.
        F_Erro->Copiarinformaestcnicas1->Click();
        F_Erro->SpeedButton1->Click();
    };
    ui::HandleException(core::Exception("ORA-20001: falha\nlinha 2"));
    EXPECT_EQ(memo, "Mensagem traduzida\nsegunda");
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\nMensagem traduzida\nsegunda\n\n"
              "****** Mensagem Técnica ******\nORA-20001: falha\nlinha 2");
    EXPECT_EQ(dialogs.modalForms, std::vector<QString>{"F_Erro"});
}

TEST(ErrorDialog, WhenTheTranslationFailsTheMessageItselfIsShown) {
    testsupport::HostSession host;
    host.sync();
    // Without the table the lookup fails, and the dialog falls back to the exception's own text.
    host.engine().execute("drop table subst.mensagem_erro");
    ui::ScriptedDialogs dialogs;
    QString memo;
    dialogs.onModal = [&](ui::Form&) { memo = F_Erro->Memo1->toPlainText(); };
    ui::HandleException(core::Exception("ORA-12541: sem listener"));
    EXPECT_EQ(memo, "ORA-12541: sem listener");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-12541: sem listener");
}

// A save on a full disk, an unreadable one or a write queue that cannot be
// opened: the clerk reads what failed and what to do; the engine's text stays
// the technical one. A text the server translates keeps its translation.
TEST(ErrorDialog, TheDatabasesOwnFailuresAreToldInTheUsersWords) {
    testsupport::HostSession host;
    host.sync();
    ui::ScriptedDialogs dialogs;
    QString memo;
    dialogs.onModal = [&](ui::Form&) { memo = F_Erro->Memo1->toPlainText(); };
    const QString falha = QString::fromUtf8("Falha no banco de dados: a operação não foi concluída. ");
    struct Case {
        const char* tecnica;
        const char* conselho;
    };
    // Each known engine text gets the common "Falha no banco de dados" prefix followed by its own
    // advice. The technical text is left as raised.
    const Case cases[] = {
        {"database or disk is full", "O disco do banco de dados está cheio. Libere espaço no disco e tente de novo."},
        {"Cannot open the write queue /srv/plant.db-turns: Permission denied",
         "Não foi possível abrir a fila de gravação do banco de dados. Verifique se a pasta do banco de dados permite "
         "gravação ou chame o suporte."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tecnica);
        ui::HandleException(core::Exception(c.tecnica));
        EXPECT_EQ(memo, falha + QString::fromUtf8(c.conselho));
        EXPECT_EQ(F_Erro->sMensagemTecnica, c.tecnica);
    }
    // Once a row's trecho is found in the message, its translation replaces the advice entirely.
    host.engine().execute("insert into subst.mensagem_erro (trecho, mensagem) values ('disk is full', 'Disco cheio')");
    ui::HandleException(core::Exception("database or disk is full"));
    EXPECT_EQ(memo, "Disco cheio");
}

TEST(ErrorDialog, LivesFromStartUpToLibExit) {
    {
        testsupport::HostSession host;
        host.sync();
        ASSERT_NE(F_Erro, nullptr);
        ui::ScriptedDialogs dialogs;
        ui::HandleException(core::Exception("primeira"));
        ui::HandleException(core::Exception("segunda"));
        EXPECT_EQ(dialogs.modalForms, (std::vector<QString>{"F_Erro", "F_Erro"}));
        EXPECT_EQ(F_Erro->sMensagemTecnica, "segunda");
    }
    // Ending the session frees the dialog and clears the pointer. The next exception is shown in a
    // message box and opens no form.
    EXPECT_EQ(F_Erro, nullptr);
    // the default handler again: a message box, not the freed dialog
    ui::ScriptedDialogs dialogs;
    ui::HandleException(core::Exception("depois"));
    EXPECT_TRUE(dialogs.modalForms.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
}

TEST(ErrorDialog, CtbOnlineListsTheInconsistenciesAndClearsThem) {
    struct Case {
        const char* what;
        const char* message;
        int rows;
        std::vector<QString> shown;
    };
    // Upper-case CTB_ONLINE with rows shows the list. With no rows it shows nothing at all. Lower
    // case is not recognised and takes the ordinary dialog.
    const std::vector<Case> cases = {
        {"rows: the list", "ORA-20999: CTB_ONLINE falhou", 2, {"F_ProcessarContabilizacaoInconsistencia"}},
        {"no rows: nothing", "CTB_ONLINE", 0, {}},
        {"letter case counts", "ctb_online", 0, {"F_Erro"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::HostSession host;
        host.sync();
        for (int i = 0; i < c.rows; ++i)
            host.engine().execute("insert into zelta_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
                                  "especie, documento, descricao_erro) values (1, '2026-12-16 00:00:00', 'k', 'NF', '12', 'sem conta')");
        ui::ScriptedDialogs dialogs;
        int listed = -1;
        QString footer;
        dialogs.onModal = [&](ui::Form& f) {
            if (F_ProcessarContabilizacaoInconsistencia == &f) {
                listed = F_ProcessarContabilizacaoInconsistencia->cxGrid1->model()->rowCount();
                footer = F_ProcessarContabilizacaoInconsistencia->Rodape->text();
            }
        };
        ui::HandleException(core::Exception(c.message));
        EXPECT_EQ(dialogs.modalForms, c.shown);
        if (c.rows) {
            EXPECT_EQ(listed, c.rows);
            // The footer shows the row count with no space after "Total:". Two rows read
            // "Total:2".
            EXPECT_EQ(footer, "Total:" + QString::number(c.rows));  // the count's format "Total:,0"
        }
        // The table is emptied and the list form freed in every case, including when nothing was
        // shown.
        EXPECT_EQ(inconsistencias(host), 0);
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    }
}

// Recording the inconsistencies fails: no list, the clean-up still runs, and the
// failure reaches the clerk in a box rather than vanishing in the handler.
TEST(ErrorDialog, CtbOnlineCleansUpAndShowsTheFailureWhenRecordingFails) {
    testsupport::HostSession host;
    host.sync();
    host.engine().execute(
        "insert into zelta_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
        "documento, descricao_erro) values (1, '2026-12-16 00:00:00', 'k', 'NF', '12', 'antiga')");
    const auto real = data::sqlite::extension();
    // Only the procedure recording each inconsistency fails. Every other routine still reaches the
    // real extension.
    data::sqlite::setExtension(
        std::make_shared<FailingProcedure>(real, "ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"));
    // The guard puts the real extension back even when an ASSERT below ends the test early.
    const auto restore = qScopeGuard([&] { data::sqlite::setExtension(real); });
    ui::ScriptedDialogs dialogs;
    ui::HandleException(core::Exception("ORA-20999: CTB_ONLINE"));
    EXPECT_TRUE(dialogs.modalForms.empty());
    // The row inserted before the failure is gone too, so the clean-up ran despite the failed
    // recording.
    EXPECT_EQ(inconsistencias(host), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("GRAVA_INCONSISTENCIA")) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

}  // namespace
