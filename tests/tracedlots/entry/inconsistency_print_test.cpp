/*
 * Checks that the inconsistency list's Imprime button sends its report straight to the spooler as
 * a single one-page job, with no preview form opened. It seeds one company, a fixed server date
 * and two inconsistency rows, one of them with a long description. It then checks three things on
 * the printed page: the company and period labels, the fixed captions and row values, and the full
 * description item.
 */
#include "platform/report/printing.h"
#include "platform/ui/button.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/entry/U_ProcessarContabilizacaoInconsistencia.h"

#include <gtest/gtest.h>

namespace {

TEST(InconsistencyList, ImprimePrintsOneJobStraightToThePrinter) {
    testsupport::HostSession host;
    host.sync();
    host.engine().execute("insert into zelta_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Ação ltda')");
    host.engine().execute("insert into subst.config (nome, valor) values ('SYSDATE_FIXO', '2026-12-16 09:15:00')");
    // Each repeat of the phrase is 44 characters, so ten repeats come to 440, and 439 once the
    // trailing space is trimmed. That is well past the grid's 250, so a cut description would fail
    // the equality check below.
    const QString longa = QString("conta contábil inexistente para o documento ").repeated(10).trimmed();
    host.engine().execute("insert into zelta_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                          "documento, descricao_erro) values (1, '2026-12-15 00:00:00', 'K-1', 'NF', '123', :d)",
                          {{"d", longa}});
    host.engine().execute("insert into zelta_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                          "documento, descricao_erro) values (1, '2026-12-16 00:00:00', 'K-2', 'CT', '456', 'sem centro')");

    ui::ScriptedDialogs dialogs;
    report::RecordingSpooler spooler;
    TF_ProcessarContabilizacaoInconsistencia lista;
    lista.Q_Inconsistencia.Open();
    lista.B_Imprime->Click();

    EXPECT_TRUE(dialogs.modalForms.empty());  // no preview
    ASSERT_EQ(spooler.jobs.size(), 1u);
    const report::Document& job = spooler.jobs[0];
    ASSERT_EQ(job.pages.size(), 1u);
    const report::Page& page = job.pages[0];
    // The expected name has its ASCII letters upper-cased while the accented letters í, ç and ã
    // stay as they were.
    EXPECT_EQ(page.find("pplbEmpresa")->text, QString::fromUtf8("FRIGORíFICO AçãO LTDA"));
    EXPECT_EQ(page.find("pplbPeriodo")->text, "16/12/2026 a 16/12/2026");
    const QStringList texts = page.texts();
    for (const char* expected : {"Relação Inconsistências Contabilização", "Empresa:", "Período:", "Descrição", "K-1",
                                 "K-2", "15/12/2026", "sem centro", "Zelta - Sistemas Corporativos - RB", "Pag.:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // the whole description, not the grid's first 250 characters, in a line that grows with it
    const report::PageItem* descricao = page.find("ppDBDESCRICAO_ERRO");
    EXPECT_EQ(descricao->text, longa);
    // The item must be taller than two rows of 15.0, which shows that it grew with the
    // 439-character text.
    EXPECT_GT(descricao->rect.height(), 2 * 15.0);
}

}  // namespace
