// The permit editor on the demo plant: pages by model and state, the closed
// permit's lock, the header's lookups, the slaughter-lot choice, the band
// totals and leaving.

#include "tests/harness/caption_names.h"
#include "tests/tracedlots/lots/gta_fixture.h"
#include "tests/tracedlots/harness/other_station.h"

#include "platform/ui/button.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Collects the object names of the visible tabs in tab order, so each expectation checks both
// which pages show and their order; hidden tabs are skipped.
QStringList paginas(QTabWidget* tabs) {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) out << tabs->widget(i)->objectName();
    return out;
}

// Returns the named field of the list's main table by reference, so a test can read the row under
// the editor or write to it the way an edit would.
data::Field& campo(GtaFixture& f, const char* nome) { return f.lista->MainTable.FieldByName(nome); }

}  // namespace

// Permit 1 opens on the 07/2006 page; the motives page, the "Novo" button and Panel4 stay hidden
// while the permit is not disqualified.
TEST_F(GtaFixture, PagesFollowTheModelAndTheStateOfThePermit) {
    abre(1, hoje(), 1);
    mostra([&] {
        EXPECT_EQ(paginas(tela->PageControlGTA), QStringList({"TabGuia072006", "TabSheet2"}));
        EXPECT_EQ(tela->PageControlGTA->currentWidget(), tela->TabGuia072006);
        EXPECT_FALSE(tela->B_Novo->isVisibleTo(tela));
        EXPECT_EQ(tela->b_Desclassifica->text(), "&Desclassificar Lote");
        EXPECT_FALSE(tela->Panel4->isVisibleTo(tela));
        // choosing JAN/1995 swaps the pages; both show the same counts
        tela->DBRadioGroup3->findChildren<QRadioButton*>().at(0)->click();
        EXPECT_EQ(campo(*this, "MODELO").AsString(), "011995");
        EXPECT_EQ(paginas(tela->PageControlGTA), QStringList({"TabGuia011995", "TabSheet2"}));
        EXPECT_EQ(tela->PageControlGTA->currentWidget(), tela->TabGuia011995);
        EXPECT_EQ(w<QLineEdit>("DBEdit7_011995")->text(), "20");  // FAIXA3_M, "12 - 24 meses" here
        EXPECT_EQ(w<QLineEdit>("DBEdit7")->text(), "20");
        // Only the 1995 page has a fifth band, so its FAIXA5_M edit exists there and has no
        // counterpart without the suffix.
        EXPECT_NE(w<QLineEdit>("DBEditFAIXA5_M_011995"), nullptr);
        EXPECT_EQ(w<QLineEdit>("DBEditFAIXA5_M"), nullptr);
        // the list's rules focus the description of the page on screen
        EXPECT_EQ(tela->DBEditOUTRO_DESCRICAO->objectName(), "DBEditOUTRO_DESCRICAO_011995");
    });
    dialogs.answers = {ui::mrNo};  // the close question: discard

    // a disqualified permit: motives page, caption and panel
    abre(1, hoje(), 3);
    mostra([&] {
        // Permit 3 is disqualified, so tabMotivos joins the two model pages, the button offers to
        // classify the lot again, and Panel4 shows.
        EXPECT_EQ(paginas(tela->PageControlGTA), QStringList({"TabGuia072006", "TabSheet2", "tabMotivos"}));
        EXPECT_EQ(tela->b_Desclassifica->text(), "&Classificar Lote");
        EXPECT_TRUE(tela->Panel4->isVisibleTo(tela));
    });
    // a receipt without a permit: empty model, nothing received yet counts as 0
    host.engine().execute("DELETE FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = 208");
    // Opens receipt 208 with no permit id; only the 07/2006 page shows.
    abre(1, hoje() + 1, 0, 208);
    mostra([&] {
        EXPECT_EQ(paginas(tela->PageControlGTA), QStringList({"TabGuia072006"}));
    });
    // Any error raised during the test lands in erros; joining them puts every message into the
    // failure output.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The list's searches move its rows under the hidden editor: its fields wait,
// and show the permit of the row when the editor is shown on it.
TEST_F(GtaFixture, TheHiddenEditorShowsTheRowItIsShownOn) {
    abre(1, hoje(), 1);
    mostra([] {});
    // DBEdit1 shows NUMERO_GTA; counting its text changes proves the hidden editor does not
    // refresh while the list moves.
    auto* numero = w<QLineEdit>("DBEdit1");
    const QString primeiro = numero->text();
    ASSERT_EQ(primeiro, campo(*this, "NUMERO_GTA").AsString());
    int mostrados = 0;
    QObject::connect(numero, &QLineEdit::textChanged, [&] { ++mostrados; });

    // Reopening on permit 3 without showing the editor moves the list's row; the assert guards
    // that the two permits differ in number, otherwise the unchanged text below would prove
    // nothing.
    abre(1, hoje(), 3);
    ASSERT_NE(campo(*this, "NUMERO_GTA").AsString(), primeiro);
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(numero->text(), primeiro);

    QString visto;
    // Showing the editor is what brings its edits up to date with the current row.
    mostra([&] { visto = numero->text(); });
    EXPECT_EQ(visto, campo(*this, "NUMERO_GTA").AsString());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Each header field of the permit, and each field of its DIA entry, is named
// by its caption for a screen reader and an outside view.
TEST_F(GtaFixture, TheFieldsAreNamedByTheirCaptions) {
    // Each case names the widget to search from, a control's object name and the caption expected
    // to name it; the DIA entry's fields are searched from F_LotesRastreadosD7DetalheDia.
    struct Case {
        QWidget* tela;
        const char* controle;
        const char* legenda;
    };
    QWidget* entrada = tela->F_LotesRastreadosD7DetalheDia;
    const Case casos[] = {
        {tela, "DBEdit1", "Número GTA"},
        {tela, "DBEdit34", "Série"},
        {tela, "DBEdit35", "UF"},
        {tela, "cxDBDataEmissao", "Data Emissão"},
        {tela, "cxDBDataValidade", "Data Validade"},
        {tela, "cmbSeqLote", "Seq. Lote"},
        {tela, "DBEdit19", "NF. Produtor"},
        {tela, "DBEdit33", "Valor GTA"},
        {tela, "edtCodEstabelecimento", "Cód. Estabelecimento"},
        {entrada, "DBEdit3", "Documento de Identificação Animal (F2)"},
        {entrada, "dbDataNascimento", "Data de Nascimento (F4)"},
        {entrada, "dbIdadeMeses", "Idade Meses (F6)"},
        {entrada, "dbLkpRaca", "Raça (F5)"},
    };
    for (const Case& c : casos)
        testsupport::ExpectNamedByCaption(c.tela, c.tela->findChild<QWidget*>(c.controle),
                                          QString::fromUtf8(c.legenda));
}

// Permit 6, dated yesterday, is closed: the close button turns into "Reabrir" and stays enabled,
// so the permit can be reopened.
TEST_F(GtaFixture, AClosedPermitIsLockedButCanBeReopened) {
    abre(1, hoje() - 1, 6);
    mostra([&] {
        EXPECT_EQ(tela->btnFechar->text(), "&Reabrir");
        EXPECT_TRUE(tela->btnFechar->isEnabled());
        EXPECT_TRUE(tela->DBEdit1->isReadOnly());
        EXPECT_TRUE(tela->DBEdit1->isEnabled());  // its text can still be copied
        // Every control that could change the permit must be disabled; streaming the object name
        // tells which one failed.
        for (QWidget* c : std::initializer_list<QWidget*>{tela->SpeedButton1, tela->b_Nota, tela->DBRadioGroup3,
                                                          tela->B_Adiciona, tela->B_AlteraDIA, tela->B_Exclui,
                                                          tela->b_tranferir, tela->b_Desclassifica, tela->B_ImportarPreSumario})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_TRUE(tela->DTVDia->ReadOnly());
        // a change of the row shows the edits again: they stay read-only
        campo(*this, "MARCA_REBANHO").SetAsString("XX");
        EXPECT_TRUE(tela->DBEdit1->isReadOnly());
    });
    dialogs.answers = {ui::mrNo};
    // An open permit after the closed one: the lock is lifted, so the edits, the buttons and the
    // DIA tree are editable again.
    abre(1, hoje(), 1);
    mostra([&] {
        EXPECT_EQ(tela->btnFechar->text(), "&Fechar");
        EXPECT_FALSE(tela->DBEdit1->isReadOnly());
        for (QWidget* c : std::initializer_list<QWidget*>{tela->SpeedButton1, tela->B_Adiciona, tela->b_Desclassifica,
                                                          tela->B_ImportarPreSumario})
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_FALSE(tela->DTVDia->ReadOnly());
    });
}

TEST_F(GtaFixture, SeriesTakesLettersOnlyInUpperCase) {
    abre(1, hoje(), 1);
    mostra([&] {
        tela->SetFocus(tela->DBEdit34);
        // Clearing first leaves only the typed keys in the edit; the expected "AB" shows digits
        // and the hyphen are refused and letters are raised to upper case.
        tela->DBEdit34->setText("");
        QTest::keyClicks(tela->DBEdit34, "1a");
        QTest::keyClick(tela->DBEdit34, Qt::Key_Backspace);
        QTest::keyClicks(tela->DBEdit34, "-b");
        EXPECT_EQ(tela->DBEdit34->text(), "AB");
    });
}

TEST_F(GtaFixture, TheStateIsCheckedOnExitAndChosenInTheSearch) {
    abre(1, hoje(), 1);
    mostra([&] {
        struct Case { const char* uf; bool mensagem; };
        // An empty state passes, an unknown "XX" is refused with a message, and a known "MT"
        // passes; in every case the typed value is kept.
        for (const Case& c : {Case{"", false}, Case{"XX", true}, Case{"MT", false}}) {
            SCOPED_TRACE(c.uf);
            // Messages are cleared for each case so it compares only its own.
            dialogs.messages.clear();
            tela->SetFocus(tela->DBEdit35);
            campo(*this, "UF_GTA").SetAsString(c.uf);
            tela->SetFocus(tela->DBEdit1);
            // Lets any queued message or focus change run before the checks.
            QCoreApplication::processEvents();
            EXPECT_EQ(mensagens(), c.mensagem ? QStringList{"Estado Inválido ou não cadastrado no Sistema! "} : QStringList{});
            EXPECT_EQ(campo(*this, "UF_GTA").AsString(), c.uf);  // kept as typed
            // On a refused state, focus goes back to DBEdit35 instead of the edit that was
            // entered.
            EXPECT_EQ(tela->ActiveControl(), c.mensagem ? static_cast<QWidget*>(tela->DBEdit35) : tela->DBEdit1);
        }
        // Runs when the search dialog shows: typing "sul" and pressing Return picks the row, and
        // the check below expects "MS".
        dialogs.steps.push_back([](ui::Form&) {
            F_PesquisaGlobal5->Word_Search->setText("sul");
            QTest::keyClick(F_PesquisaGlobal5->Word_Search, Qt::Key_Return);
        });
        tela->SetFocus(tela->DBEdit1);
        int f3 = 114;
        // The key is sent straight to DBEdit35's key handler while DBEdit1 has focus; after the
        // search, UF_GTA is filled in and focus moves to DBEdit35.
        ui::events(tela->DBEdit35).OnKeyDown(f3, {});
        EXPECT_EQ(campo(*this, "UF_GTA").AsString(), "MS");
        EXPECT_EQ(tela->ActiveControl(), tela->DBEdit35);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(GtaFixture, TheInvoiceMustBelongToThePermitsOrder) {
    abre(1, hoje() + 1, 7);  // order 105
    mostra([&] {
        tela->SetFocus(tela->DBEdit19);
        // Invoice 9014 belongs to order 105, so leaving the edit looks up its id 508 and fills the
        // city, the rancher and the property.
        campo(*this, "NUMERO_NOTA_FISCAL_PRODUTOR").SetAsFloat(9014);
        tela->SetFocus(tela->DBEdit1);
        EXPECT_EQ(campo(*this, "ID_NOTA_FISCAL_PRODUTOR").AsInteger(), 508);
        EXPECT_EQ(campo(*this, "CIDADE").AsString(), "RONDONOPOLIS");
        EXPECT_FALSE(campo(*this, "PECUARISTA").IsNull());
        EXPECT_FALSE(campo(*this, "PROPRIEDADE_RURAL").IsNull());
        EXPECT_TRUE(mensagens().isEmpty());

        tela->SetFocus(tela->DBEdit19);
        // Invoice 3457 belongs to another order: the message appears, the looked-up fields are
        // cleared, the id stays 508 and focus returns to DBEdit19.
        campo(*this, "NUMERO_NOTA_FISCAL_PRODUTOR").SetAsFloat(3457);  // order 106's
        tela->SetFocus(tela->DBEdit1);
        QCoreApplication::processEvents();
        EXPECT_EQ(mensagens(), QStringList{"É necessário selecionar uma nota fiscal válida para esta GTA !"});
        for (const char* c : {"PECUARISTA", "PROPRIEDADE_RURAL", "CIDADE", "UF"}) EXPECT_TRUE(campo(*this, c).IsNull()) << c;
        EXPECT_EQ(campo(*this, "ID_NOTA_FISCAL_PRODUTOR").AsInteger(), 508);
        EXPECT_EQ(tela->ActiveControl(), tela->DBEdit19);

        // the search lists the order's invoices; the chosen one is looked up
        dialogs.steps.push_back([](ui::Form&) {
            F_PesquisaGlobal5->Word_Search->setText("9013");
            QTest::keyClick(F_PesquisaGlobal5->Word_Search, Qt::Key_Return);
        });
        // The invoice button opens the search; the step above picks 9013, which looks up id 507.
        tela->b_Nota->Click();
        EXPECT_EQ(campo(*this, "ID_NOTA_FISCAL_PRODUTOR").AsInteger(), 507);
        EXPECT_EQ(campo(*this, "CIDADE").AsString(), "RONDONOPOLIS");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(GtaFixture, TheSlaughterLotIsOfferedWhenTheCompanyRegistersPermitsPerLot) {
    abre(1, hoje() + 1, 7);  // company 1 does not
    mostra([&] {
        // With the parameter off for company 1, both the lot combo and its label stay hidden.
        EXPECT_FALSE(tela->cmbSeqLote->isVisibleTo(tela));
        EXPECT_FALSE(tela->lblSeqLote->isVisibleTo(tela));
    });
    abre(2, hoje() + 1, 8);  // the permit's own lot
    mostra([&] {
        EXPECT_TRUE(tela->cmbSeqLote->isVisibleTo(tela));
        // Permit 8 of company 2 shows its own lot 407 among two entries in the combo.
        EXPECT_EQ(tela->cmbSeqLote->KeyValue().toDouble(), 407);
        EXPECT_EQ(tela->cmbSeqLote->count(), 2);
    });
    // a receipt in one lot of the day: chosen without asking
    host.engine().execute("UPDATE ZELTA_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = 1 WHERE CODIGO_EMPRESA = 1");
    abre(1, hoje() + 1, 0, 208);
    dialogs.answers = {ui::mrNo};  // the close question: discard the new permit
    // The new permit on receipt 208 of order 105 gets lot 406 in the combo and in ID_LOTE_ABATE
    // without a question.
    novo(208, 105, [&] {
        EXPECT_EQ(tela->cmbSeqLote->KeyValue().toString(), "406");
        EXPECT_EQ(campo(*this, "ID_LOTE_ABATE").AsInteger(), 406);
    });
    // two lots: the user picks one
    host.engine().execute("DELETE FROM ZELTA_PEC.GTA WHERE ID_GTA = 8");
    abre(2, hoje() + 1, 0, 209);
    dialogs.answers = {ui::mrNo};
    novo(209, 106, [&] {
        // With two lots the choice is left empty and the field stays null until the user picks
        // one.
        EXPECT_TRUE(tela->cmbSeqLote->KeyValue().isNullOrEmpty());
        EXPECT_TRUE(campo(*this, "ID_LOTE_ABATE").IsNull());
        tela->cmbSeqLote->setCurrentIndex(tela->cmbSeqLote->findText("2"));
        // setCurrentIndex does not emit activated, so the signal is emitted as a user's pick
        // would; entry "2" maps to key 408.
        emit tela->cmbSeqLote->activated(tela->cmbSeqLote->currentIndex());
        EXPECT_EQ(campo(*this, "ID_LOTE_ABATE").AsInteger(), 408);
    });
    // No dialog was left open when the tests ended.
    EXPECT_TRUE(dialogs.leftOpen.empty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(GtaFixture, BandTotalsAndTheOtherBoxesFollowTheirEdits) {
    abre(1, hoje(), 1);
    mostra([&] {
        tela->DBRadioGroup3->findChildren<QRadioButton*>().at(0)->click();  // five bands
        auto* faixa1m = w<ui::DBEdit>("DBEdit3_011995");
        tela->SetFocus(faixa1m);
        // Setting FAIXA1_M to 3 and clearing FAIXA4_F, then leaving the band edit, recomputes the
        // totals: 23 males and 5 females, with the cleared band counted as 0.
        campo(*this, "FAIXA1_M").SetAsFloat(3);
        campo(*this, "FAIXA4_F").Clear();  // empty counts as 0
        tela->SetFocus(w<ui::DBEdit>("DBEdit4_011995"));
        EXPECT_EQ(campo(*this, "TOTAL_MACHO").AsInteger(), 23);
        EXPECT_EQ(campo(*this, "TOTAL_FEMEA").AsInteger(), 5);
        // the fifth band has no exit of its own: the totals wait for another band edit
        tela->SetFocus(w<ui::DBEdit>("DBEditFAIXA5_M_011995"));
        // FAIXA5_M becomes 2, yet TOTAL_MACHO stays 23 until a band edit is entered and left
        // again, which gives 23 + 2 = 25.
        campo(*this, "FAIXA5_M").SetAsFloat(2);
        tela->SetFocus(tela->DBEdit1);
        EXPECT_EQ(campo(*this, "TOTAL_MACHO").AsInteger(), 23);
        tela->SetFocus(faixa1m);
        tela->SetFocus(tela->DBEdit1);
        EXPECT_EQ(campo(*this, "TOTAL_MACHO").AsInteger(), 25);

        tela->SetFocus(tela->DBEditOUTRO_DESCRICAO);
        // A description for another disease sets the OUTRO flag to "1" on exit.
        campo(*this, "OUTRO_DESCRICAO").SetAsString("LEPTOSPIROSE");
        tela->SetFocus(tela->DBEdit1);
        EXPECT_EQ(campo(*this, "OUTRO").AsString(), "1");
        tela->SetFocus(tela->DBEditVACINA_OUTRA_DESCRICAO);
        campo(*this, "VACINA_OUTRA").SetAsString("1");
        // Clearing the vaccine description resets VACINA_OUTRA to "0" on exit, even though it was
        // just set to "1".
        campo(*this, "VACINA_OUTRA_DESCRICAO").Clear();
        tela->SetFocus(tela->DBEdit1);
        EXPECT_EQ(campo(*this, "VACINA_OUTRA").AsString(), "0");
    });
}

TEST_F(GtaFixture, CancelToTheCloseQuestionKeepsTheScreenAndTheListAlone) {
    abre(1, hoje(), 1);
    // The first close question gets Cancel and the second gets No, which discards the change.
    dialogs.answers = {ui::mrCancel, ui::mrNo};
    // The first step edits the permit while the editor is open; the second runs at the next dialog
    // and checks that the edit survived the cancel and that the list has not searched.
    dialogs.steps.push_back([&](ui::Form&) { campo(*this, "MARCA_REBANHO").SetAsString("ZZ"); });
    dialogs.steps.push_back([&](ui::Form&) {
        // still open on the same permit with its change
        EXPECT_EQ(campo(*this, "MARCA_REBANHO").AsString(), "ZZ");
        EXPECT_EQ(buscas, 0);
    });
    // Once the editor closes, two close questions were asked, the list searched once, and the
    // stored mark is still "SR" because No discards.
    tela->AlteraRegistro(lista->MainTable);
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(buscas, 1);  // closed at last: the list searches again
    EXPECT_EQ(valor("SELECT MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "SR");
}

// "&Grava" on a permit whose bands no longer add up: the list's rule refuses
// before the save takes the write lock, so the slaughter line confirms while
// the message is up; corrected, the save goes through.
TEST_F(GtaFixture, ASaveTheListsRulesRefuseAsksBeforeTheWriteLock) {
    abre(1, hoje(), 1);
    const QString marca = "SELECT MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID";
    const QString antes = valor(marca, 1);
    // Stands for another station; it records the messages shown and the confirmations it made
    // while a question was up.
    testsupport::OutraEstacaoNaPergunta perguntas(host.databasePath());
    perguntas.steps.push_back([&](ui::Form&) {
        // Raises FAIXA1_M and TOTAL_MACHO by 1 each and changes the mark, so the save must be
        // refused by the list's rule.
        const double faixa = campo(*this, "FAIXA1_M").AsFloat();
        campo(*this, "MARCA_REBANHO").SetAsString("QQ");
        campo(*this, "FAIXA1_M").SetAsFloat(faixa + 1);
        campo(*this, "TOTAL_MACHO").SetAsFloat(campo(*this, "TOTAL_MACHO").AsFloat() + 1);
        ui::Guard([&] { tela->B_Grava->Click(); });
        ASSERT_EQ(perguntas.messages.size(), 1u);
        EXPECT_TRUE(perguntas.messages[0].text.startsWith(QString::fromUtf8("A somatória")));
        // A single empty confirmation means the other station got through while the message was
        // still up.
        EXPECT_EQ(perguntas.confirmacoes, QStringList({""})) << "the other station confirmed at once";
        // The refused save wrote nothing, and the editor stays open.
        EXPECT_EQ(valor(marca, 1), antes);
        EXPECT_TRUE(tela->isVisible());

        // Restoring the band and the total lets the second save go through; it stores "QQ" with no
        // further message.
        campo(*this, "FAIXA1_M").SetAsFloat(faixa);
        campo(*this, "TOTAL_MACHO").SetAsFloat(campo(*this, "TOTAL_MACHO").AsFloat() - 1);
        tela->B_Grava->Click();
    });
    tela->AlteraRegistro(lista->MainTable);
    EXPECT_EQ(valor(marca, 1), "QQ");
    EXPECT_EQ(perguntas.messages.size(), 1u);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}
