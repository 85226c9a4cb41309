// One animal, two numbers: the reader and "&Grava" store a DIA as read or
// typed, the breed path and the import with a leading '0'. Every duplicate
// check takes a 15-character number and "0" followed by it for one DIA.

#include "support/pseudo_terminal.h"
#include "tests/tracedlots/lots/gta_fixture.h"

#include "platform/core/station.h"
#include "platform/ui/button.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/guard.h"
#include "tracedlots/lots/U_ImportaPreSumario.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"
#include "tracedlots/lots/U_LotesRastreadosTransferir.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::PseudoTerminal;

// The demo permit 1 of receipt 201 (order 101): six DIAs of 25 head.
constexpr int kGta = 1;
// Drives one DIA pair through five entry paths of the DIA detail screen: typed and saved, the
// breed lookup, the serial reader, the pre-summary import and the transfer button. For each case,
// a DIA is stored under permit 2 and the other form of its number is fed through one path. The
// fixture points the reader at a pseudo terminal through station.ini, opens permit kGta and builds
// the entry form once. Steps queued in `dialogs` run when a form opens modally. Row counts and the
// refusal message then show whether the path saw a duplicate.
constexpr int kOrdem = 101;
// The refusal text that the typed, breed and reader paths are checked for, with `contains` on the
// shown messages.
const QString kJaExiste = QString::fromUtf8("Já existe este Documento de Identificação Animal !");

// One value per path; the switch in the test picks the helper that drives it, and the transfer
// path takes its own branch.
enum class Caminho { Grava, Raca, Leitor, Importacao, Transferencia };

struct NumberForms : GtaFixture {
    // Order matters here: the reader setting must be on disk before the station settings reload,
    // and the permit must be open before the DIA query is reopened.
    NumberForms() {
        QFile ini(host.dir.file("station.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        // Appends a [Devices] section naming the pseudo terminal's slave side as COM1, so the
        // detail screen reads from `leitor`.
        ini.write(("\n[Devices]\nCOM1=" + leitor.slavePath() + "\n").toUtf8());
        ini.close();
        // Runs after `close()` so the appended section has been written when the settings are read
        // again.
        core::StationSettings::reload();
        abre(1, hoje(), kGta);
        // The screen's MainTable must point at the list's table before `ReabreDia` reopens the DIA
        // query.
        tela->MainTable = &lista->MainTable;
        tela->ReabreDia();
        // Built once, with `tela` as parent; every case reuses this form through `NovoRegistro`.
        entrada = new TF_LotesRastreadosD7DetalheDia(tela);
    }

    // Takes the next id from the DIA sequence and inserts a bare row with that number under `gta`.
    // The id is returned so the transfer case can tick this exact DIA.
    core::Variant insereDia(const QString& numero, int gta) {
        const core::Variant id(ProximoValorSequence("ZELTA_PEC.SQ_DIA"));
        host.engine().execute("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (:id, :n, :g)",
                              {{"id", id}, {"n", numero}, {"g", gta}});
        return id;
    }
    // Counts DIA rows numbered `a` or `b`. With one DIA already stored, 1 means the path refused
    // the other form and 2 means it stored it as a second row.
    int linhas(const QString& a, const QString& b) {
        return int(host.engine()
                       .execute("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE NUMERO_DIA IN (:a, :b)", {{"a", a}, {"b", b}})
                       .rows.at(0)
                       .at(0)
                       .toDouble());
    }

    // The DIA entry on a new row with the number typed, ended by `termina`.
    void digitaNaEntrada(const QString& numero, const std::function<void()>& termina) {
        // Queued before `NovoRegistro`, so it runs once the entry form is shown modally. It
        // captures by value because it runs after this call returns.
        dialogs.steps.push_back([=, this](ui::Form&) {
            entrada->findChild<QRadioButton*>("dbRgSexo0")->click();
            entrada->SetFocus(entrada->DBEdit3);
            QTest::keyClicks(entrada->DBEdit3, numero);
            // Ends the entry: a click on save, or Return on the breed lookup. `sai` then closes
            // the form only if it is still open.
            termina();
            sai();
        });
        // Opens the entry form on a new row of Q_Dia, which runs the step queued above.
        entrada->NovoRegistro(tela->Q_Dia);
    }
    void le(const QString& numero, const QString& armazenado) {
        dialogs.steps.push_back([=, this](ui::Form&) {
            // Sends the number with CR LF, the way the reader ends a read.
            leitor.send(numero.toLatin1() + "\r\n");
            // Waits up to 3000 ms for either outcome. A message means a refusal; more than one
            // matching row means the read number was stored beside the other form.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !dialogs.messages.empty() || linhas(armazenado, numero) > 1; }, 3000));
            sai();
        });
        entrada->NovoRegistro(tela->Q_Dia);
    }
    void sai() {
        // The termination step may already have closed the form.
        if (!entrada->isVisible()) return;
        // Queues No as the answer to the next question dialog, then presses the exit button.
        dialogs.answers.push_back(ui::mrNo);
        entrada->B_Sair->Click();
    }
    void importa(const QString& numero) {
        // Writes one record whose number is left-justified to 17 characters before the fixed
        // fields. A 15-character number is followed by two spaces, a 16-character one by one.
        const QString arquivo =
            host.dir.write("pre.txt", (numero.leftJustified(17) + "20    M   01/02/24  FAZENDA-SJ1").toLatin1());
        ImportaArquivoPreSumario(arquivo, kGta, kOrdem);
    }
    // "Transferir D.I.A." with that DIA alone ticked.
    void transfere(const core::Variant& idDia) {
        // Fills the transfer request for permit kGta of receipt 201 in order kOrdem.
        TransferenciaDIA gta;
        gta.idOrdemCompraGado = core::Variant(double(kOrdem));
        gta.idRecebimentoGado = core::Variant(201.0);
        gta.idGta = core::Variant(double(kGta));
        // Replaces IN clause 1 with the one DIA id and returns true, so the button goes past its
        // no-selection check.
        gta.selecionaDIAMarcados = [idDia] {
            LimpaClausulaIn(1);
            InsereClausulaIn(1, idDia);
            return true;
        };
        // The click runs under `ui::Guard`.
        ui::Guard([&] { b_tranferirClick(tela, gta); });
    }

    PseudoTerminal leitor;
    TF_LotesRastreadosD7DetalheDia* entrada = nullptr;  // owned by the detail screen
};

TEST_F(NumberForms, EveryDuplicateCheckTakesBothFormsForOneDia) {
    struct Case {
        const char* nome;
        Caminho caminho;
        const char* armazenado;  // in another permit; for the transfer, the one slaughtered
        const char* numero;      // typed, read, in the file, or the ticked DIA's
        bool mesmoDia;
    };
    // `mesmoDia` is true when the two strings are one DIA. Only a '0' before exactly 15 characters
    // gives the other form. For example, "010552000010907" is 15 characters against 14, so it is
    // another number. A leading '1' on a 16-character number is also another number.
    const Case cases[] = {
        {"typed as 15, stored with the '0'", Caminho::Grava, "0105520000100901", "105520000100901", true},
        {"typed with the '0', stored as 15", Caminho::Grava, "105520000100902", "0105520000100902", true},
        {"another 16-character number", Caminho::Grava, "105520000100903", "1105520000100903", false},
        {"the breed puts the '0' before a number stored as 15", Caminho::Raca, "105520000100904", "105520000100904",
         true},
        {"read as 15, stored with the '0'", Caminho::Leitor, "0105520000100905", "105520000100905", true},
        {"read with the '0', stored as 15", Caminho::Leitor, "105520000100906", "0105520000100906", true},
        {"a '0' before 14 characters makes another number", Caminho::Leitor, "10552000010907", "010552000010907",
         false},
        {"a line of a DIA stored as read", Caminho::Importacao, "105520000100908", "105520000100908", true},
        {"a line beside another 16-character number", Caminho::Importacao, "1105520000100909", "105520000100909",
         false},
        {"ticked with the '0', slaughtered as 15", Caminho::Transferencia, "105520000100910", "0105520000100910", true},
        {"ticked as 15, slaughtered with the '0'", Caminho::Transferencia, "0105520000100911", "105520000100911", true},
        {"another animal slaughtered", Caminho::Transferencia, "1105520000100912", "0105520000100912", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // Cleared per case so that one case's messages or queued answers cannot decide the next.
        dialogs.messages.clear();
        dialogs.answers.clear();
        const QString armazenado = c.armazenado, numero = c.numero;
        // Stored under permit 2, so the duplicate lives outside the permit on screen.
        const core::Variant idArmazenado = insereDia(armazenado, 2);
        switch (c.caminho) {
        case Caminho::Grava: digitaNaEntrada(numero, [this] { entrada->B_Grava->click(); }); break;
        case Caminho::Raca:
            // The breed path never presses save. Return on the breed lookup is what stores the
            // number; for a 15-character number it stores the '0' form, as the stored-form choice
            // below assumes.
            digitaNaEntrada(numero, [this] {
                entrada->SetFocus(entrada->dbLkpRaca);
                QTest::keyClick(entrada->dbLkpRaca, Qt::Key_Return);
            });
            break;
        case Caminho::Leitor: le(numero, armazenado); break;
        case Caminho::Importacao: importa(numero); break;
        case Caminho::Transferencia: {
            // Marks the stored DIA as slaughtered, with its own number as the ear tag. The 90000
            // offset keeps this record id apart from the DIA id.
            host.engine().execute(
                "INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_DIA, NUMERO_BRINCO) "
                "VALUES (90000 + :id, :id, :n)",
                {{"id", idArmazenado}, {"n", armazenado}});
            // The ticked DIA, carrying the other form, sits in the permit on screen.
            const core::Variant marcado = insereDia(numero, kGta);
            if (!c.mesmoDia) dialogs.steps.push_back([](ui::Form&) {});  // the transfer screen, left at once
            // The modal form count before the click, so only the forms this transfer opens are
            // counted.
            const auto telas = dialogs.modalForms.size();
            transfere(marcado);
            // The refusal names the slaughtered number, `armazenado`, not the ticked one.
            EXPECT_EQ(
                mensagens().contains(QString::fromUtf8("Atenção, Operação não permitida! D.I.A.(s) ( ") + armazenado +
                                     QString::fromUtf8(" ) já registrado(s) no Ponto de Controle #1")),
                c.mesmoDia);
            EXPECT_EQ(dialogs.modalForms.size() - telas, c.mesmoDia ? 0u : 1u) << "the transfer screen";
            // The transfer path stores no number, so the row count below does not apply.
            continue;
        }
        }
        // the form the path stores the number in
        const QString salvo = c.caminho == Caminho::Importacao || (c.caminho == Caminho::Raca && numero.size() == 15)
                                  ? numero.rightJustified(16, '0')
                                  : numero;
        // The stored form is the number as fed, except for the import, and the breed path with 15
        // characters, which put a '0' before it. For example, an import of "105520000100909" is
        // stored as "0105520000100909". Against "1105520000100909", that makes 2 rows.
        EXPECT_EQ(linhas(armazenado, salvo), c.mesmoDia ? 1 : 2) << salvo.toStdString();
        if (c.caminho == Caminho::Importacao)  // a line already stored counts as done, as a new one does
            EXPECT_TRUE(mensagens().contains(QString::fromUtf8("DIA's impotados com sucesso!")))
                << mensagens().join('|').toStdString();
        else
            EXPECT_EQ(mensagens().contains(kJaExiste), c.mesmoDia);
    }
    // Every queued step ran, so each path opened the form it was expected to.
    EXPECT_TRUE(dialogs.steps.empty());
    // Nothing was collected in `erros` over all the cases.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

}  // namespace
