// The traced-lots list driven as the user drives it, on the rows of
// fixtures/list_screen.sql: its day is tomorrow; company 1 has receipt 207 with
// permit 7 (one DIA) and receipt 208 without a permit; company 2 registers
// permits per lot and has receipt 209 in lots 407 (permit 8) and 408 (none
// yet). Lot 390 of company 1, yesterday, has its scale closed.

#include "support/host_session.h"

#include "hostdb/script.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "platform/report/viewer.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/paused_controls.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/harness/screen_reach.h"
#include "tracedlots/framework/U_Preview.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::HostSession;

// Exact text of the warning for Novo or Exclui on a day whose scale is closed; messages are
// compared whole, so every character counts.
const QString kEscalaFechada = QString::fromUtf8(
    "Atenção! Operação não permitida! Escala de Abate está Fechada! Reabra a escala para realizar esta operação!");
// Exact text of the DIA-not-found message, trailing blank included, since mensagens() is compared
// by string equality.
const QString kDiaNaoEncontrado =
    QString::fromUtf8("GTA não encontrada! Verifique se o Número do DIA foi digitado corretamente. ");

// Server day at midnight; tests compare dates through dateToStr, so only the day part matters.
core::TDateTime hoje() { return std::floor(DataServidor()); }

// Enabled state of the three edit commands; the defaulted == lets one EXPECT_EQ compare all three,
// and operator<< prints them when it fails.
struct Comandos {
    bool novo, altera, exclui;
    bool operator==(const Comandos&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Comandos& c) {
    return os << "novo " << c.novo << " altera " << c.altera << " exclui " << c.exclui;
}

// The answers of the scripted dialogs, with a look at the screen as each message shows.
struct Dialogos : ui::ScriptedDialogs {
    // aoMostrar runs before the scripted answer is taken, so a test sees the screen exactly as it
    // is while the message shows, such as the row a walk stopped on.
    int MessageBox(const QString& text, const QString& caption, ui::MsgIcon icon, ui::MsgButtons buttons) override {
        if (aoMostrar) aoMostrar();
        return ScriptedDialogs::MessageBox(text, caption, icon, buttons);
    }
    std::function<void()> aoMostrar;
};

// Every test loads list_screen.sql into a fresh host session, and TearDown fails the test if any
// exception reached the library's handler.
struct Tela : ::testing::Test {
    void SetUp() override {
        hostdb::runScript(host.engine(), testsupport::sourcePath("tests/tracedlots/lots/fixtures/list_screen.sql"));
        host.sync();
        ui::SetExceptionHandler([this](const std::exception& e) { errors << core::exceptionText(e); });
    }
    void TearDown() override {
        // The form goes before the handler is cleared, so errors raised while it is destroyed are
        // still counted by the check below.
        tela.reset();
        ui::SetExceptionHandler({});
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }
    // Each call builds a new form and replaces any earlier one, which destroys it; show() is what
    // opens the list, as the first test checks MainTable is active right after.
    TF_LotesRastreadosD7& abre() {
        tela = std::make_unique<TF_LotesRastreadosD7>();
        tela->show();
        return *tela;
    }
    void sql(const QString& text) { host.engine().execute(text); }
    // ZELTA's row is deleted first so the user keeps a single rights row; NO_UPDATE is always 0,
    // so only insert and delete rights vary between cases.
    void rights(int noInsert, int noDelete) {
        sql("DELETE FROM SUBST.USUARIO WHERE USUARIO = 'ZELTA'");
        sql(QString("INSERT INTO SUBST.USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('ZELTA', %1, 0, %2)")
                .arg(noInsert)
                .arg(noDelete));
    }
    Comandos comandos() const {
        // The buttons and the popup menu entries are read separately; a mismatch is reported but
        // the buttons' state is what gets returned.
        const Comandos botoes{ui::IsEnabled(tela->B_Novo), ui::IsEnabled(tela->B_Altera), ui::IsEnabled(tela->B_Exclui)};
        const Comandos menu{tela->Novo1->Enabled(), tela->Altera1->Enabled(), tela->Exclui1->Enabled()};
        EXPECT_EQ(botoes, menu) << "the popup entries follow their buttons";
        return botoes;
    }
    // The company chosen in the box, as the user picks it.
    void escolheEmpresa(int codigo) {
        ui::DBLookupComboBox* box = tela->DBLookupComboBox1;
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(QString(" %1 ").arg(codigo, 2, 10, QChar('0')))) {
                box->setCurrentIndex(i);
                // setCurrentIndex alone does not emit activated, which Qt reserves for user picks,
                // so the signal is emitted by hand to run the list's reaction to a user choice.
                emit box->activated(i);
                return;
            }
        // Non-fatal on purpose: the test goes on and later checks report what the missing company
        // caused.
        ADD_FAILURE() << "no company " << codigo << " in the box";
    }
    // Types into the DIA field and leaves it.
    void digitaDia(const QString& texto) {
        tela->SetFocus(tela->edtDIA);
        tela->edtDIA->clear();
        // Real key clicks, not setText, so the field sees edit events as typed input.
        QTest::keyClicks(tela->edtDIA, texto);
        // Clearing the active control leaves the field, which runs its exit handling and hence the
        // search.
        tela->SetActiveControl(nullptr);
    }
    QStringList mensagens() const {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
    long long chaveZero() {
        // Counts the scratch rows under key 0 in ZELTA.CLAUSULA_IN; the print writes one row per
        // ticked permit there.
        return host.engine().execute("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 0").rows.at(0).at(0).toInt64();
    }

    HostSession host;
    Dialogos dialogs;
    QStringList errors;
    std::unique_ptr<TF_LotesRastreadosD7> tela;
};

TEST_F(Tela, ShowingSearchesTomorrowByTheServerClockForTheHostsCompany) {
    // late in the evening: the day after the server's day, not the day after the next hour
    const core::TDateTime tardeDaNoite = hoje() + 23.5 / 24;
    // The clock reads 23:30 of the server day D: floor gives D and tomorrow is D+1, not the D+2
    // that rounding to the nearest day would give.
    core::setClock([tardeDaNoite] { return tardeDaNoite; });
    // The guard restores the real clock even when an ASSERT below returns early.
    const auto restore = qScopeGuard([] { core::resetClock(); });
    TF_LotesRastreadosD7& f = abre();
    EXPECT_EQ(f.windowTitle(), "Lotes Rastreados");
    EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toDouble(), 1.0);
    EXPECT_TRUE(f.DBLookupComboBox1->currentText().startsWith(" 01 - ")) << f.DBLookupComboBox1->currentText().toStdString();
    ASSERT_TRUE(f.edtDataAbateLote->Date());
    EXPECT_EQ(core::dateToStr(*f.edtDataAbateLote->Date()), core::dateToStr(hoje() + 1));
    ASSERT_TRUE(f.MainTable.Active());
    // Company 1 has receipts 207 and 208 on tomorrow, hence two rows.
    EXPECT_EQ(f.MainTable.RecordCount(), 2);
    // Company 1's parameter is 0: one permit per receipt, unlike company 2, which registers
    // permits per lot.
    EXPECT_EQ(f.Q_Parametros.FieldByName("CADASTRAR_GTA_LOTE_ABATE").AsInteger(), 0);
    EXPECT_FALSE(f.edtDIA->isVisible());

    // the list's look
    ui::DBGrid* grid = f.cxGrid3DBBandedTableView1;
    ASSERT_EQ(grid->BandCount(), 4);
    EXPECT_EQ(grid->BandCaption(1), "Recebimento");
    EXPECT_EQ(grid->BandCaption(2), "Nota Fiscal");
    ASSERT_EQ(grid->ColumnCount(), 12);
    EXPECT_EQ(grid->Columns(0).Caption(), "Imprime");
    EXPECT_EQ(grid->Columns(0).Kind(), ui::ColumnKind::Check);
    EXPECT_FALSE(grid->Columns(0).ReadOnly());
    EXPECT_TRUE(grid->ColumnByField("NUMERO_GTA")->ReadOnly());
    EXPECT_EQ(grid->ColumnByField("PECUARISTA")->Band(), 2);
    // The SEQUENCIA column is tinted with the palette's ToolTipBase color, so the check follows
    // whatever palette the test runs under.
    EXPECT_EQ(grid->ColumnByField("SEQUENCIA")->Color(), QApplication::palette().color(QPalette::ToolTipBase));
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
    // RecNo counts from 1 and grid rows from 0, hence the -1; the same offset is used wherever a
    // grid row is taken from the list.
    EXPECT_EQ(grid->ColumnByField("DESCRICAO_RASTREADO")->Text(f.MainTable.RecNo() - 1), "R");
    EXPECT_EQ(f.MainTable.FieldByName("VALOR_GTA").DisplayFormat(), "##,###,##0.00");
}

TEST_F(Tela, ACompanyTheUserMayNotSeeGivesWayToTheFirstOneInTheBoxAndTheList) {
    // With company 1 denied, the box holds only company 2, and the list opens on it with its
    // single receipt 209.
    sql("INSERT INTO SUBST.PERMISSAO_EMPRESA (USUARIO, CODIGO_EMPRESA, PERMITIDO) VALUES ('ZELTA', 1, 0)");
    TF_LotesRastreadosD7& f = abre();
    EXPECT_EQ(f.DBLookupComboBox1->count(), 1);
    EXPECT_EQ(f.DBLookupComboBox1->KeyValue().toDouble(), 2.0);
    EXPECT_TRUE(f.DBLookupComboBox1->currentText().startsWith(" 02 - "));
    ASSERT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_EQ(f.MainTable.FieldByName("RECEBIMENTO").AsInteger(), 209);
}

TEST_F(Tela, CommandsFollowTheRowTheParameterAndTheRights) {
    struct Case {
        const char* nome;
        int noInsert, noDelete;
        int empresa;
        int recebimento;  // the row moved to
        Comandos esperado;
    };
    const Case cases[] = {
        {"one permit per receipt, receipt without one", 0, 0, 1, 208, {true, false, false}},
        {"one permit per receipt, receipt with one", 0, 0, 1, 207, {false, true, true}},
        // per lot: the permit of lot 407 leaves lot 408 without one, so another may be made
        {"per lot, a lot still without a permit", 0, 0, 2, 209, {true, true, true}},
        {"no insert right", 1, 0, 1, 208, {false, false, false}},
        {"no delete right", 0, 1, 1, 207, {false, true, false}},
        {"no right at all, per lot", 1, 1, 2, 209, {false, true, false}},
    };
    // Each case rewrites the rights before abre, so the new form reads them when it opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        rights(c.noInsert, c.noDelete);
        TF_LotesRastreadosD7& f = abre();
        // Company 1 is the one a form opens on; other companies are picked through the box as the
        // user would.
        if (c.empresa != 1) escolheEmpresa(c.empresa);
        // Moving to the row is what re-evaluates the commands, which then depend on that row's
        // permit.
        ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", c.recebimento));
        EXPECT_EQ(comandos(), c.esperado);
        // Print stays enabled in every case, whatever the rights and the row.
        EXPECT_TRUE(ui::IsEnabled(f.B_Print));
    }
}

TEST_F(Tela, EndOfShowingRuleWithTheFirstRow) {
    TF_LotesRastreadosD7& f = abre();
    // whichever row the server gives first decides Novo and Altera; Exclui is the base's
    const bool temGta = !f.MainTable.FieldByName("ID_GTA").IsNull();
    f.MainTable.First();
    EXPECT_EQ(comandos(), (Comandos{!temGta, temGta, true}));
}

TEST_F(Tela, DiaSearchTrimsTheNumberAndMovesTheDateToThePermitsDay) {
    TF_LotesRastreadosD7& f = abre();
    f.cb_DIA->click();
    SCOPED_TRACE("ticking the box closes the list and leaves nothing to act on");
    EXPECT_FALSE(f.MainTable.Active());
    EXPECT_TRUE(f.edtDIA->isVisible());
    EXPECT_EQ(f.ActiveControl(), f.edtDIA);
    EXPECT_EQ(comandos(), (Comandos{false, false, false}));
    EXPECT_FALSE(ui::IsEnabled(f.B_Print));

    SCOPED_TRACE("leaving an empty field runs no search");
    // A field holding only blanks counts as empty: no search, no message.
    f.edtDIA->setText("   ");
    f.SetActiveControl(nullptr);
    EXPECT_FALSE(f.MainTable.Active());
    EXPECT_TRUE(dialogs.messages.empty());

    SCOPED_TRACE("a number with blanks around it, of a permit without a lot");
    // The date is pushed ten days out so the check below shows the search replacing it with the
    // permit's own day, today for this permit without a lot.
    f.edtDataAbateLote->SetDate(hoje() + 10);
    // The leading and trailing blanks are trimmed before the lookup, so permit 1 is still found.
    digitaDia(" 1055200001000011 ");
    ASSERT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_EQ(f.MainTable.FieldByName("ID_GTA").AsInteger(), 1);
    EXPECT_EQ(core::dateToStr(*f.edtDataAbateLote->Date()), core::dateToStr(hoje()));
    EXPECT_TRUE(dialogs.messages.empty());

    SCOPED_TRACE("a DIA of another company's permit is not found");
    digitaDia("1055200006000017");
    // Queued events run first, so the message and the return of focus to the field have taken
    // place before the checks.
    ui::ProcessMessages();
    EXPECT_TRUE(f.MainTable.IsEmpty());
    EXPECT_EQ(mensagens(), QStringList{kDiaNaoEncontrado});
    EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Information);
    EXPECT_EQ(f.ActiveControl(), f.edtDIA) << "back on the DIA field";
    EXPECT_EQ(comandos(), (Comandos{false, false, false}));

    SCOPED_TRACE("in its own company the permit's lot gives the date");
    // The DIA field still holds the same number; choosing company 2 repeats the search there,
    // where permit 8 is found and its lot's day, tomorrow, becomes the date.
    escolheEmpresa(2);
    ASSERT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_EQ(f.MainTable.FieldByName("ID_GTA").AsInteger(), 8);
    EXPECT_EQ(core::dateToStr(*f.edtDataAbateLote->Date()), core::dateToStr(hoje() + 1));
    // Still one message: the successful search added none.
    EXPECT_EQ(dialogs.messages.size(), 1u);

    SCOPED_TRACE("clearing the box hides the field and runs no search");
    f.cb_DIA->click();
    EXPECT_FALSE(f.edtDIA->isVisible());
    EXPECT_FALSE(f.MainTable.Active());
    // With the box unticked, the search goes back to company and date, now tomorrow for company 2,
    // which gives receipt 209's row.
    f.B_Localiza->Click();
    EXPECT_EQ(f.MainTable.RecordCount(), 1);  // the date mode again, on the permit's day
}

// The keys as the window system delivers them, to the control that has the
// focus, on the list as it is built: Enter leaves a field as Tab does.
TEST_F(Tela, EnterLeavesTheDiaAndTheDateFieldsAndMovesAlongTheGrid) {
    TF_LotesRastreadosD7& f = abre();
    const auto tecla = [&](Qt::Key k) {
        // Keys go to the focused control, or to the form when none has focus, as the window system
        // delivers them.
        QWidget* alvo = f.ActiveControl() ? f.ActiveControl() : static_cast<QWidget*>(&f);
        QTest::keyClick(alvo, k);
    };

    SCOPED_TRACE("Enter in the DIA field searches the number");
    f.cb_DIA->click();
    ASSERT_EQ(f.ActiveControl(), f.edtDIA);
    QTest::keyClicks(f.edtDIA, "1055200001000077");
    tecla(Qt::Key_Return);
    EXPECT_NE(f.ActiveControl(), f.edtDIA) << "the focus moved on";
    // The text is unchanged: the form took Return before the field, moved focus as Tab does and
    // searched.
    EXPECT_EQ(f.edtDIA->text(), "1055200001000077") << "the field never saw the key";
    ASSERT_TRUE(f.MainTable.Active());
    ASSERT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_EQ(f.MainTable.FieldByName("NUMERO_GTA").AsString(), "123457");
    EXPECT_EQ(core::dateToStr(*f.edtDataAbateLote->Date()), core::dateToStr(hoje()));
    EXPECT_TRUE(dialogs.messages.empty());

    SCOPED_TRACE("Enter in the date field searches the day");
    f.cb_DIA->click();
    ASSERT_FALSE(f.MainTable.Active());
    f.SetFocus(f.edtDataAbateLote);
    f.edtDataAbateLote->SetDate(hoje() + 1);
    // Return in the date field both leaves it and searches the day just set, which brings back
    // receipt 207.
    tecla(Qt::Key_Return);
    EXPECT_NE(f.ActiveControl(), f.edtDataAbateLote);
    ASSERT_TRUE(f.MainTable.Active());
    EXPECT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));

    SCOPED_TRACE("Enter in the grid moves to the next column, from the last to the first, on the same row");
    ui::DBGrid* grid = f.cxGrid3DBBandedTableView1;
    f.SetFocus(grid);
    grid->SetSelectedIndex(0);
    const int linha = f.MainTable.RecNo();
    // From column 0 Return moves to column 1; from the last column it wraps to column 0 without
    // moving the list's row.
    tecla(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    grid->SetSelectedIndex(grid->ColumnCount() - 1);
    tecla(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(f.MainTable.RecNo(), linha);
    EXPECT_EQ(f.ActiveControl(), grid);
}

TEST_F(Tela, LeavingTheDateOrChoosingACompanySearchesAgain) {
    TF_LotesRastreadosD7& f = abre();
    f.SetFocus(f.edtDataAbateLote);
    f.edtDataAbateLote->SetDate(hoje() - 1);
    // Leaving the date field searches yesterday, when company 1 has no receipt 207.
    f.SetActiveControl(nullptr);
    EXPECT_FALSE(f.MainTable.Locate("RECEBIMENTO", 207)) << "yesterday's receipts only";
    f.edtDataAbateLote->SetDate(hoje() + 1);
    // The date is set without leaving the field; choosing the company then searches with it,
    // giving company 2's single row for tomorrow.
    escolheEmpresa(2);
    EXPECT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_EQ(f.Q_Parametros.FieldByName("CADASTRAR_GTA_LOTE_ABATE").AsInteger(), 1);
    // Edit and Cancel around the read leave the row as it was.
    f.MainTable.Edit();
    EXPECT_EQ(f.MainTable.FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
    f.MainTable.Cancel();
}

TEST_F(Tela, NewAndDeleteAreRefusedOnAClosedScale) {
    TF_LotesRastreadosD7& f = abre();
    // Yesterday holds lot 390 of company 1, whose scale is closed.
    f.edtDataAbateLote->SetDate(hoje() - 1);
    f.B_Localiza->Click();
    for (ui::SpeedButton* b : {f.B_Novo, f.B_Exclui}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // Messages are cleared for each button, so each check sees only the warning that button
        // raised.
        dialogs.messages.clear();
        b->Click();
        EXPECT_EQ(mensagens(), QStringList{kEscalaFechada});
        EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Warning);
        // No form opens and the row stays in Browse: the refusal happens before the editor is
        // shown.
        EXPECT_TRUE(dialogs.modalForms.empty());
        EXPECT_EQ(f.MainTable.State(), data::DataSetState::Browse);
    }
}

TEST_F(Tela, NewPermitTakesTheReceiptOfTheRowAndItsDefaults) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 208));
    // ProximoValorSequence draws a value itself, so the insert gets the next one: if this call
    // returns 40, the new permit gets 41 and the call at the end returns 42, which is proximo + 1.
    const double proximo = ProximoValorSequence("ZELTA_PEC.SQ_GTA") + 1;
    std::map<QString, QString> novo;
    // The step runs while the editor is up, with the list in Insert, and copies the defaults out
    // before the editor closes.
    dialogs.onModal = [&](ui::Form& form) {
        EXPECT_EQ(form.objectName(), "F_LotesRastreadosD7Detalhe");
        EXPECT_EQ(f.MainTable.State(), data::DataSetState::Insert);
        for (const char* campo : {"ID_GTA", "ID_RECEBIMENTO_GADO", "ID_ORDEM_COMPRA_GADO", "TOTAL_RECEBIDO",
                                  "CODIGO_EMPRESA", "ESPECIE_ANIMAL", "MODELO", "BRUCELOSE", "VACINA_OUTRA",
                                  "DESCLASSIFICADO", "VALOR_GTA", "FECHADO", "NUMERO_GTA", "DATA_VALIDADE"})
            novo[campo] = f.MainTable.FieldByName(campo).AsString();
    };
    f.B_Novo->Click();
    ASSERT_EQ(dialogs.modalForms, std::vector<QString>{"F_LotesRastreadosD7Detalhe"});
    EXPECT_EQ(novo["ID_GTA"], QString::number(proximo));
    EXPECT_EQ(novo["ID_RECEBIMENTO_GADO"], "208");
    EXPECT_EQ(novo["ID_ORDEM_COMPRA_GADO"], "105");
    EXPECT_EQ(novo["TOTAL_RECEBIDO"], f.MainTable.FieldByName("TOTAL_RECEBIDO").AsString());
    EXPECT_EQ(novo["CODIGO_EMPRESA"], "1");
    EXPECT_EQ(novo["ESPECIE_ANIMAL"], "B");
    EXPECT_EQ(novo["MODELO"], "072006");
    for (const char* zero : {"BRUCELOSE", "VACINA_OUTRA", "DESCLASSIFICADO", "VALOR_GTA", "FECHADO"})
        EXPECT_EQ(novo[zero], "0") << zero;
    EXPECT_EQ(novo["NUMERO_GTA"], "");
    EXPECT_EQ(novo["DATA_VALIDADE"], "");
    // the detail was left without saving: the insert is gone, its number used up
    EXPECT_EQ(f.MainTable.RecordCount(), 2);
    EXPECT_EQ(ProximoValorSequence("ZELTA_PEC.SQ_GTA"), proximo + 1);
}

TEST_F(Tela, AlterOpensTheDetailOnTheRowAndADoubleClickOnlyWhileAllowed) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 208));
    // Row 208 has no permit: neither the signal nor a direct call of the handler opens the editor.
    emit f.cxGrid3->doubleClicked(f.cxGrid3->currentIndex());
    f.cxGrid3->OnDblClick();
    EXPECT_TRUE(dialogs.modalForms.empty()) << "no permit to alter on this row";
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
    QString gta;
    // The number is read while the editor is shown, and compared afterwards with the row the list
    // is left on.
    dialogs.onModal = [&](ui::Form&) { gta = f.MainTable.FieldByName("NUMERO_GTA").AsString(); };
    f.cxGrid3->OnDblClick();
    EXPECT_EQ(dialogs.modalForms, std::vector<QString>{"F_LotesRastreadosD7Detalhe"});
    EXPECT_EQ(gta, f.MainTable.FieldByName("NUMERO_GTA").AsString());
    EXPECT_FALSE(gta.isEmpty());
}

// The detail closes and the list searches again under it: its fields, on their
// way out, show nothing of that search; the list shows what the search found,
// and the detail, shown again, the row it is shown on.
TEST_F(Tela, TheDetailsFieldsWaitWhileTheListSearchesAgainAsItCloses) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_TRUE(f.MainTable.Locate("ID_GTA", 7));
    auto* numero = f.F_LotesRastreadosD7Detalhe->findChild<QLineEdit*>("DBEdit1");
    int mostrados = 0;
    QString visto;
    dialogs.onModal = [&](ui::Form&) {
        // The editor shows the number as it was read when it opened; the update runs under it, and
        // from then on any change of the field's text is counted.
        visto = numero->text();
        // another station renumbers the permit meanwhile
        sql("UPDATE ZELTA_PEC.GTA SET NUMERO_GTA = '777999' WHERE ID_GTA = 7");
        QObject::connect(numero, &QLineEdit::textChanged, numero, [&] { ++mostrados; });
    };
    f.B_Altera->Click();
    dialogs.onModal = {};
    EXPECT_EQ(visto, "777002");
    // Closing makes the list search again and pick up 777999, yet the editor's field never showed
    // it on the way out.
    EXPECT_EQ(mostrados, 0) << "the closing editor showed the search";

    ASSERT_TRUE(f.MainTable.Locate("ID_GTA", 7));
    const QModelIndex celula = f.cxGrid3->model()->index(f.MainTable.RecNo() - 1, 2);  // "GTA"
    // The grid itself shows the number the new search found.
    EXPECT_EQ(f.cxGrid3->model()->data(celula).toString(), "777999");
    dialogs.onModal = [&](ui::Form&) { visto = numero->text(); };
    f.B_Altera->Click();
    EXPECT_EQ(visto, "777999");
}

// The search as the detail closes finds the rows the list holds: the grid keeps
// its rows as drawn and only moves to the row the search leaves current.
TEST_F(Tela, ASearchAsTheDetailClosesThatFindsTheSameRowsKeepsTheGrid) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_GE(f.MainTable.RecordCount(), 2);
    // Altera on the last row, so the check below can see the search that runs as the editor closes
    // move the row back to the first.
    f.MainTable.Last();
    int resets = 0;
    // A model reset would mean the grid rebuilt its rows; the same rows found again must leave
    // them as drawn.
    QObject::connect(f.cxGrid3->model(), &QAbstractItemModel::modelReset, f.cxGrid3, [&] { ++resets; });
    f.B_Altera->Click();
    ASSERT_EQ(dialogs.modalForms.size(), 1u);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(f.MainTable.RecNo(), 1) << "the search leaves its first row current";
    EXPECT_EQ(f.cxGrid3->currentIndex().row(), 0);
    EXPECT_EQ(f.cxGrid3->model()->rowCount(), f.MainTable.RecordCount());
}

TEST_F(Tela, ARefusedPostFocusesTheDetailsControlAndKeepsTheRowInEdit) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
    bool abortado = false;
    QWidget* foco = nullptr;
    dialogs.onModal = [&](ui::Form& detalhe) {
        f.MainTable.Edit();
        // OUTRO set with a null description makes the post refuse the row, with its message, by
        // throwing core::Abort.
        f.MainTable.FieldByName("OUTRO").SetAsInteger(1);
        f.MainTable.FieldByName("OUTRO_DESCRICAO").SetValue(core::Variant::Null());
        try {
            f.MainTable.Post();
        } catch (const core::Abort&) {
            abortado = true;
        }
        foco = detalhe.ActiveControl();
        EXPECT_EQ(f.MainTable.State(), data::DataSetState::Edit);
        // Cancel runs inside the step, so the row is out of Edit before the editor closes.
        f.MainTable.Cancel();
    };
    f.B_Altera->Click();
    EXPECT_TRUE(abortado);
    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8("É necessário informar o atestado de exame! ")});
    EXPECT_EQ(foco, f.F_LotesRastreadosD7Detalhe->DBEditOUTRO_DESCRICAO);
}

TEST_F(Tela, TickButtonsWalkThePermitsAndATickNeverChangesAPermit) {
    // a disqualified permit whose justification differs from its motive: the
    // rules would copy the motive over, a tick must not
    sql("UPDATE ZELTA_PEC.GTA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = 'VACINA', JUSTIFICATIVA = 'ESCRITA "
        "A MAO' WHERE ID_GTA = 7");
    TF_LotesRastreadosD7& f = abre();
    // Text of every row's receipt and tick, used only in the failure message below.
    const auto marcas = [&] {
        QString out;
        for (int r = 0; r < f.MainTable.RecordCount(); ++r)
            out += f.cxGrid3->ColumnByField("RECEBIMENTO")->Text(r) + "=" + f.cxGrid3->ColumnByField("FLAG")->Text(r) + " ";
        return out;
    };
    const auto marca207 = [&] {
        EXPECT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
        return f.MainTable.FieldByName("FLAG").AsInteger();
    };
    // Select all walks every row and leaves the last one current.
    f.b_SelecionarTodos->Click();
    EXPECT_EQ(f.MainTable.RecNo(), f.MainTable.RecordCount()) << "left on the last row";
    EXPECT_EQ(marca207(), 1);
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 208));
    EXPECT_EQ(f.MainTable.FieldByName("FLAG").AsInteger(), 0) << "no permit number: skipped";
    // Two inverts bring the tick on 207 back to where it was.
    f.b_InverterSelecao->Click();
    EXPECT_EQ(marca207(), 0);
    f.b_InverterSelecao->Click();
    EXPECT_EQ(marca207(), 1);
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
    // The justification differs from the motive and the tick kept it: ticking does not run the
    // permit's rules.
    EXPECT_EQ(f.MainTable.FieldByName("JUSTIFICATIVA").AsString(), "ESCRITA A MAO");
    // No pending cached updates: ticks never become writes.
    EXPECT_FALSE(f.MainTable.UpdatesPending()) << marcas().toStdString();
    f.b_DesmarcarTodos->Click();
    EXPECT_EQ(marca207(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Tela, ATickOfAnExpiredPermitIsRefusedAndAListWithoutNumbersChangesNothing) {
    data::Query vencida;
    vencida.SetDatabaseName("Data_Base");
    vencida.SQL = {"UPDATE ZELTA_PEC.GTA SET DATA_VALIDADE = :V WHERE ID_GTA = 7"};
    // Validity 20 days back, before the issue date, so any tick of permit 7 is refused with the
    // validity message.
    vencida.ParamByName("V").SetAsDateTime(hoje() - 20);  // issued ten days ago
    vencida.ExecSQL();
    TF_LotesRastreadosD7& f = abre();
    SCOPED_TRACE("ticked in the grid");
    ASSERT_TRUE(f.MainTable.Locate("ID_GTA", 7));
    const int linha = f.MainTable.RecNo() - 1;
    QAbstractItemModel* model = f.cxGrid3->model();
    // setData returns false when the tick is refused, and the message names the reason.
    EXPECT_FALSE(model->setData(model->index(linha, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8("Data de validade não pode ser menor que data de emissão !")});
    // Cancel drops the refused edit, leaving the cell unticked.
    f.MainTable.Cancel();
    EXPECT_FALSE(f.cxGrid3->ColumnByField("FLAG")->IsChecked(linha));

    SCOPED_TRACE("ticked by the button");
    dialogs.messages.clear();
    ui::Guard([&] { f.b_SelecionarTodos->Click(); });  // as the button's click runs it
    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8("Data de validade não pode ser menor que data de emissão !")});
    EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Warning);
    // The walk stops on the refused row, still in Edit.
    EXPECT_EQ(f.MainTable.State(), data::DataSetState::Edit) << "the walk ends on the refused row";
    EXPECT_EQ(f.MainTable.FieldByName("ID_GTA").AsInteger(), 7);
    f.MainTable.Cancel();
    EXPECT_EQ(f.MainTable.FieldByName("FLAG").AsInteger(), 0);

    dialogs.messages.clear();
    // Without a number, permit 7 is skipped like receipt 208, so select all refuses nothing and
    // ticks no row.
    sql("UPDATE ZELTA_PEC.GTA SET NUMERO_GTA = NULL WHERE ID_GTA = 7");
    f.B_Localiza->Click();
    f.b_SelecionarTodos->Click();
    EXPECT_TRUE(dialogs.messages.empty());
    for (f.MainTable.First(); !f.MainTable.Eof(); f.MainTable.Next())
        EXPECT_EQ(f.MainTable.FieldByName("FLAG").AsInteger(), 0);
}

// The picture a page shows for the named item, or nullptr.
const report::PageItem* imagem(const report::Page& page, const QString& nome) {
    for (const report::PageItem& item : page.items)
        if (item.kind == report::PageItem::Kind::Image && item.name == nome) return &item;
    return nullptr;
}

// The report's pages, as the preview got them.
std::vector<report::Page> imprime(TF_LotesRastreadosD7& f, ui::ScriptedDialogs& dialogs) {
    std::vector<report::Page> paginas;
    dialogs.onModal = [&](ui::Form& form) {
        // The cast relies on the modal form being the preview; the line after B_Print checks that
        // it was.
        auto& preview = static_cast<TF_Preview&>(form);
        // The pages are copied while the preview is shown, so they outlive it.
        paginas = preview.ppViewer1->document().pages;
    };
    f.B_Print->Click();
    EXPECT_EQ(dialogs.modalForms.back(), "F_Preview");
    return paginas;
}

TEST_F(Tela, TheDiaListHasAPagePerTickedPermitWithItsCountAndLeavesOutDiasWithoutEarTag) {
    // a second permit of receipt 207: two DIAs with a long motive, one without ear tag
    sql("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, DATA_EMISSAO, "
        "DATA_VALIDADE) SELECT 50, 1, '990050', 207, DATA_EMISSAO, DATA_VALIDADE FROM ZELTA_PEC.GTA WHERE ID_GTA = 7");
    sql("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, IDADE_MESES) VALUES (901, '1055200050000011', "
        "50, 'F', 14)");
    sql("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, IDADE_MESES) VALUES (902, '1055200050000022', "
        "50, 'M', 15)");
    // DIA 903 has ID_SEM_BRINCO set and is the one the report must leave out.
    sql("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, ID_SEM_BRINCO) VALUES (903, "
        "'1055200050000033', 50, 'M', 1)");
    // Six motives on DIA 901 make its motive text long enough to wrap.
    for (const char* motivo : {"B#D.I.A.", "S#D.I.A.", "S#RECEB", "I#D.I.A.", "CRONOL", "VACINA"})
        sql(QString("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_DIA (ID_HISTORICO_ANOMALIA_DIA, ID_DIA, "
                    "MOTIVO_DESCLASSIFICACAO) VALUES (ZELTA_PEC.SQ_HISTORICO_ANOMALIA_DIA.NEXTVAL, 901, '%1')")
                .arg(motivo));
    // A stale row under key 0 that the print must clear before writing its own.
    InsereClausulaIn(0, core::Variant(99.0));  // left by an earlier print
    TF_LotesRastreadosD7& f = abre();
    // Three rows: receipt 207 twice, with permits 7 and 50, and receipt 208.
    ASSERT_EQ(f.MainTable.RecordCount(), 3);
    f.b_SelecionarTodos->Click();
    const std::vector<report::Page> paginas = imprime(f, dialogs);
    // Two rows, for permits 7 and 50; the stale 99 is gone.
    EXPECT_EQ(chaveZero(), 2) << "permits 7 and 50, nothing of the earlier print";
    ASSERT_EQ(paginas.size(), 2u);

    const QStringList primeira = paginas[0].texts();
    EXPECT_TRUE(primeira.contains("Relação de DIA's"));
    EXPECT_TRUE(primeira.contains("Número GTA:"));
    EXPECT_TRUE(primeira.contains("1055200005000016"));
    EXPECT_TRUE(primeira.contains("Macho"));
    EXPECT_TRUE(primeira.contains("Bravolde Software"));
    EXPECT_TRUE(primeira.contains("Page 1 of 2"));
    ASSERT_TRUE(paginas[0].find("ppDBCalc1"));
    // The count on the first page is 1, for permit 7's single DIA.
    EXPECT_EQ(paginas[0].find("ppDBCalc1")->text, "1");
    ASSERT_TRUE(paginas[0].find("ppDBText5"));
    EXPECT_FALSE(paginas[0].find("ppDBText5")->text.isEmpty()) << "the database user";
    ASSERT_TRUE(imagem(paginas[0], "ppImage2"));
    EXPECT_FALSE(imagem(paginas[0], "ppImage2")->image.isNull()) << "the company's logo";

    const QStringList segunda = paginas[1].texts();
    EXPECT_TRUE(segunda.contains("990050"));
    EXPECT_TRUE(segunda.contains("1055200050000011"));
    EXPECT_TRUE(segunda.contains("1055200050000022"));
    EXPECT_TRUE(segunda.contains("Fêmea"));
    EXPECT_TRUE(segunda.contains("14 Meses"));
    EXPECT_FALSE(segunda.contains("1055200050000033")) << "no ear tag: left out";
    // Two of permit 50's three DIAs are counted; 903 is left out.
    EXPECT_EQ(paginas[1].find("ppDBCalc1")->text, "2");
    EXPECT_TRUE(segunda.contains("Page 2 of 2"));
    // the motives of the first DIA wrap, and the row below starts under them
    const report::PageItem* motivo = paginas[1].find("ppDBMOTIVO_DESCLASSIFICACAO");
    ASSERT_TRUE(motivo);
    EXPECT_TRUE(motivo->wrap);
    EXPECT_GT(motivo->rect.height(), 20.0) << motivo->text.toStdString();
    double linhaSeguinte = 0;
    for (const report::PageItem& item : paginas[1].items)
        if (item.text == "1055200050000022") linhaSeguinte = item.rect.top();
    // The next DIA's row starts at or below the wrapped motive's bottom, allowing one unit of
    // rounding.
    EXPECT_GE(linhaSeguinte, motivo->rect.bottom() - 1);

    // the logo is read once per screen
    EXPECT_EQ(f.ppImage2->Tag, 1);
    host.engine().execute("UPDATE ZELTA_FIS.EMPRESA SET LOGOTIPO = NULL");
    const std::vector<report::Page> denovo = imprime(f, dialogs);
    ASSERT_FALSE(denovo.empty());
    ASSERT_TRUE(imagem(denovo[0], "ppImage2"));
    EXPECT_FALSE(imagem(denovo[0], "ppImage2")->image.isNull());
}

// The controls bound to the list, the grid and the hidden detail screen's, are
// on the row a walk ends on, the grid in the column it was in; a refused row is
// on screen while its message is.
TEST_F(Tela, AWalkLeavesTheControlsOnItsLastRowAndShowsARefusedRowWithItsMessage) {
    // a second permit of receipt 207, expired before it was issued
    sql("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, DATA_EMISSAO, "
        "DATA_VALIDADE) VALUES (51, 1, '990051', 207, '2024-03-14 00:00:00', '2024-03-13 00:00:00')");
    TF_LotesRastreadosD7& f = abre();
    ui::DBGrid* grade = f.cxGrid3;
    ui::DBEdit* numero = f.F_LotesRastreadosD7Detalhe->DBEdit1;
    const auto naLinha = [&] {
        EXPECT_EQ(grade->currentIndex().row(), f.MainTable.RecNo() - 1);
        // the hidden editor's fields wait for its show: what it would show then
        ui::CatchUpControls(*f.F_LotesRastreadosD7Detalhe);
        EXPECT_EQ(numero->text(), f.MainTable.FieldByName("NUMERO_GTA").AsString());
    };
    // Column 3 is selected before the walk to check the grid comes back to the same column.
    grade->SetSelectedIndex(3);
    int recusada = 0;
    dialogs.aoMostrar = [&] {
        // The row current while the refusal message is shown.
        recusada = f.MainTable.RecNo();
        naLinha();
    };
    ui::Guard([&] { f.b_SelecionarTodos->Click(); });
    ASSERT_EQ(mensagens(), QStringList{QString::fromUtf8("Data de validade não pode ser menor que data de emissão !")});
    // The refused row is not the first, so the walk had moved the controls along before stopping.
    EXPECT_GT(recusada, 1) << "the walk had left its first row";
    EXPECT_EQ(f.MainTable.FieldByName("ID_GTA").AsInteger(), 51);
    f.MainTable.Cancel();
    dialogs.aoMostrar = nullptr;

    // A valid date for permit 51 lets the next walk run to the last row.
    sql("UPDATE ZELTA_PEC.GTA SET DATA_VALIDADE = '2024-03-20 00:00:00' WHERE ID_GTA = 51");
    f.B_Localiza->Click();
    const QString primeira = f.MainTable.FieldByName("NUMERO_GTA").AsString();
    grade->SetSelectedIndex(3);
    f.b_SelecionarTodos->Click();
    EXPECT_EQ(f.MainTable.RecNo(), f.MainTable.RecordCount());
    EXPECT_NE(f.MainTable.FieldByName("NUMERO_GTA").AsString(), primeira) << "the last row differs from the first";
    naLinha();
    EXPECT_EQ(grade->SelectedIndex(), 3);

    // Column 5 and the first row before the print, which walks the ticks and must put both back.
    grade->SetSelectedIndex(5);
    f.MainTable.First();
    imprime(f, dialogs);
    naLinha();
    EXPECT_EQ(grade->SelectedIndex(), 5);
    // Permits 7 and 51, ticked by the walk above.
    EXPECT_EQ(chaveZero(), 2);
}

TEST_F(Tela, TicksSendNothingAndThePrintWritesItsScratchKeyInOneTransaction) {
    for (const char* id : {"51", "52"})  // two more permits of receipt 207
        sql(QString("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, DATA_EMISSAO, "
                    "DATA_VALIDADE) SELECT %1, 1, '9900%1', 207, DATA_EMISSAO, DATA_VALIDADE FROM ZELTA_PEC.GTA "
                    "WHERE ID_GTA = 7")
                .arg(id));
    TF_LotesRastreadosD7& f = abre();
    ASSERT_EQ(f.MainTable.RecordCount(), 4);
    data::StatementLog& log = data::StatementLog::instance();
    // The log is cleared after the form opens, so only the tick buttons' statements are counted.
    log.clear();
    f.b_SelecionarTodos->Click();
    f.b_InverterSelecao->Click();
    f.b_InverterSelecao->Click();
    EXPECT_EQ(log.texts(), std::vector<QString>{});

    imprime(f, dialogs);
    const std::vector<QString> enviados = log.texts();
    // The expected texts are built through StringList so their line breaks match the SQL the
    // queries send.
    const QString limpa = data::StringList{"DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave"}.Text(),
                  insere = data::StringList{"INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ",
                                            "VALUES ( :CHAVE , :DADOS )"}
                               .Text();
    const auto inicio = std::find(enviados.begin(), enviados.end(), "BEGIN IMMEDIATE");
    ASSERT_NE(inicio, enviados.end()) << "the scratch rows take their turn as any write";
    // At most six statements from BEGIN IMMEDIATE; min keeps the slice inside the log when fewer
    // follow.
    const std::vector<QString> transacao(inicio, std::min(inicio + 6, enviados.end()));
    // One delete of the key, then one insert for each of permits 7, 51 and 52 (208 has no number),
    // all in one transaction.
    EXPECT_EQ(transacao, (std::vector<QString>{"BEGIN IMMEDIATE", limpa, insere, insere, insere, "COMMIT"}));
    EXPECT_EQ(std::count(enviados.begin(), enviados.end(), "BEGIN IMMEDIATE"), 1);
    EXPECT_EQ(std::count(enviados.begin(), enviados.end(), insere), 3);
    EXPECT_EQ(chaveZero(), 3);
}

TEST_F(Tela, APermitTickedInTheGridIsPrintedAndNeverSaved) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_TRUE(f.MainTable.Locate("ID_GTA", 7));
    QAbstractItemModel* model = f.cxGrid3->model();
    // A tick in the grid is accepted but leaves no pending update; it is still printed below.
    ASSERT_TRUE(model->setData(model->index(f.MainTable.RecNo() - 1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(f.MainTable.UpdatesPending());
    const std::vector<report::Page> paginas = imprime(f, dialogs);
    EXPECT_EQ(chaveZero(), 1);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(paginas[0].texts().contains("1055200005000016"));
    // the walk over the ticks leaves the grid following the list again
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 208));
    EXPECT_EQ(f.cxGrid3->currentIndex().row(), f.MainTable.RecNo() - 1);
}

TEST_F(Tela, PrintingWithoutTicksClearsTheScratchKeyAndShowsAnEmptyList) {
    // A stale scratch row, which the print must clear.
    InsereClausulaIn(0, core::Variant(7.0));
    TF_LotesRastreadosD7& f = abre();
    // a tick still pending in the grid is posted first, so it is printed; here it is taken back
    f.MainTable.Edit();
    // An untick left pending in Edit; the print posts it first, so it is in Browse afterwards.
    f.MainTable.FieldByName("FLAG").SetAsInteger(0);
    const std::vector<report::Page> paginas = imprime(f, dialogs);
    EXPECT_EQ(f.MainTable.State(), data::DataSetState::Browse);
    // No ticks: the key is cleared and nothing is written under it.
    EXPECT_EQ(chaveZero(), 0);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(paginas[0].texts().contains("Relação de DIA's"));
    // One page with the title but no total line, since no permit was printed.
    EXPECT_FALSE(paginas[0].texts().contains("Total de DIAs:"));
}

TEST_F(Tela, DeletingAsksThenDeletesThePermitAndSearchesAgain) {
    TF_LotesRastreadosD7& f = abre();
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
    // The first answer is No: the question is asked and the permit stays.
    dialogs.answers = {ui::mrNo};
    f.B_Exclui->Click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Question);
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207));
    EXPECT_FALSE(f.MainTable.FieldByName("ID_GTA").IsNull());

    dialogs.answers = {ui::mrYes};
    f.B_Exclui->Click();
    // Yes deletes the permit in the database, and the list searches again.
    EXPECT_EQ(host.engine().execute("SELECT COUNT(*) FROM ZELTA_PEC.GTA WHERE ID_GTA = 7").rows.at(0).at(0).toInt(), 0);
    ASSERT_TRUE(f.MainTable.Locate("RECEBIMENTO", 207)) << "the receipt shows again, without its permit";
    EXPECT_TRUE(f.MainTable.FieldByName("ID_GTA").IsNull());
    // Receipt 207 without a permit: Novo only, since Altera and Exclui need a permit on the row.
    EXPECT_EQ(comandos(), (Comandos{true, false, false}));
}

// On a screen of 1024 by 768 the list opens inside it, its width given up to
// the grid's scroll bar: the ticks at the right end of the filter panel stay
// within reach. On a workstation's screen it keeps its own size.
TEST_F(Tela, TheListOpensInsideASmallScreenWithTheTicksWithinReach) {
    for (const char* nome : {"workstation", "small"}) {
        SCOPED_TRACE(nome);
        QScreen* monitor = testsupport::ScreenNamed(nome);
        ASSERT_TRUE(monitor);
        const QRect area = monitor->availableGeometry();
        // A new form for each screen replaces, and so destroys, the one from the previous pass.
        tela = std::make_unique<TF_LotesRastreadosD7>();
        testsupport::ShowOn(*tela, monitor);
        ASSERT_EQ(tela->screen(), monitor);
        // The whole frame, title bar included, lies inside the screen's available area.
        EXPECT_TRUE(area.contains(tela->frameGeometry()));
        if (QString::fromLatin1(nome) == QLatin1String("workstation")) {
            EXPECT_EQ(tela->width(), 1100);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{tela->B_Novo, tela->b_SelecionarTodos, tela->b_DesmarcarTodos,
                                                          tela->b_InverterSelecao, tela->cxGrid3})
            EXPECT_TRUE(testsupport::InReach(*tela, w, area)) << w->objectName().toStdString();
    }
}

}  // namespace
