/*
 * Exercises the library's global search dialogs as the host starts them. One test drives
 * F_PesquisaGlobal5 over three states with a scripted user. It checks the default field and
 * comparison, the sigla returned for a single hit, and that the typed word never appears in a
 * logged statement's text. The other test checks that the global dialogs sit among
 * LibraryApplication()'s children before F_Erro and DataModule_Library. It also checks that
 * FinalizaBiblioteca both nulls the globals and destroys the objects.
 */
#include "platform/data/statement_log.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/entry/U_Erro.h"
#include "tracedlots/framework/C_PesquisaGlobal.h"
#include "tracedlots/framework/C_PesquisaGlobal2.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/framework/C_PesquisaGlobal5Report.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The state search of the permit screen: the sigla and the name, ordered by sigla.
const QString kEstados =
    QStringLiteral("SELECT UF \"Sigla\", NOME \"Descricao\" FROM ZELTA_MAT.ESTADO ORDER BY \"Sigla\"");

// Of these three names, only GOIAS contains "goi", so the search below has exactly one hit.
void addStates(testsupport::HostSession& host) {
    for (const auto& [uf, nome] : {std::pair{"GO", "GOIAS"}, {"MT", "MATO GROSSO"}, {"MS", "MATO GROSSO DO SUL"}})
        host.engine().execute("INSERT INTO ZELTA_MAT.ESTADO (UF, NOME) VALUES (:u, :n)", {{"u", uf}, {"n", nome}});
}

}  // namespace

TEST(SearchDialog5, TheStateSearchStartsOnContainsInTheNameAndOneHitReturnsTheSigla) {
    testsupport::HostSession host;
    host.sync();
    addStates(host);
    ui::ScriptedDialogs dialogs;
    dialogs.onModal = [&](ui::Form&) {
        auto* d = F_PesquisaGlobal5;
        EXPECT_EQ(d->ComboBox1->currentText(), "Descricao");
        EXPECT_EQ(d->ComboBox2->currentText(), "Contendo");
        // The log is cleared inside the modal script, so only statements run by the typed search
        // are inspected afterwards.
        data::StatementLog::instance().clear();
        d->Word_Search->setText("goi");
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
    };
    // The single hit ends the dialog, and Open returns that row's sigla, "GO".
    EXPECT_EQ(F_PesquisaGlobal5->Open(kEstados, 1, 2, 3, pgWordSearch).toString(), "GO");
    // No logged statement contains "GOI", so the typed word does not reach the database as text
    // spliced into the SQL.
    for (const QString& text : data::StatementLog::instance().texts()) EXPECT_FALSE(text.contains("GOI"));
}

TEST(SearchDialogs, StartUpCreatesTheDialogsBeforeTheErrorDialogAndLibExitLeavesNoneBehind) {
    testsupport::HostSession host;
    host.sync();
    // The child list is taken before FinalizaBiblioteca, since the objects are gone afterwards.
    const QObjectList owned = LibraryApplication()->children();
    const std::vector<QObject*> inOrder = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                           F_PesquisaGlobal5Report, F_Erro, DataModule_Library};
    std::vector<QPointer<QObject>> alive;
    // last starts at -1, and indexOf gives -1 for an object that is not a child. So a missing
    // object fails EXPECT_GT even when it is listed first.
    qsizetype last = -1;
    for (QObject* o : inOrder) {
        ASSERT_NE(o, nullptr);
        const qsizetype at = owned.indexOf(o);
        EXPECT_GT(at, last) << o->objectName().toStdString();
        last = at;
        // QPointer turns null when its object is destroyed. The loop at the end therefore proves
        // destruction, not only that the globals were reset.
        alive.emplace_back(o);
    }
    FinalizaBiblioteca();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    for (const auto& o : alive) EXPECT_TRUE(o.isNull());
}
