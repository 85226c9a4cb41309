/*
 * Tests how the traceability control-point screen picks its slaughter lot: by the search dialog,
 * by the day's schedule, and by the reload after a confirmation. They also test how it computes
 * the slaughter sequence. Each fixture test starts from the seeded SQL, adds slaughter records
 * with abatido and drives the screen through the probe. pesquisa installs a modal hook on the
 * scripted dialogs, so the operator's keys or clicks run while the search dialog is up, and clears
 * the hook afterwards. The last test repeats the schedule and search on the demo library, with its
 * station and temp folder restored by a scope guard.
 */
#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "tracepoint/controlpoint/U_PontoControlePesquisaLote.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;
using Pesquisa = TF_PontoControlePesquisaLote;

class LotChoice : public ControlPointFixture {
protected:
    // The seed is loaded first, then the screen is connected and shown, so every test body starts
    // from a visible screen over the seeded lots (lot 100 shown as 501, lot 200 as 502).
    LotChoice() : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/lot_choice.sql"}) {
        conecta();
        mostra();
    }

    // A slaughter record of a lot on a day ("YYYY-MM-DD").
    void abatido(int id, int lote, int sequencia, const QString& dia = "2024-03-15", int empresa = 1) const {
        // The day gets a midnight time appended; e.g. abatido(2, 200, 12, "2024-03-14") stores
        // record 2 of lot 200, sequence 12, for company 1 at 2024-03-14 00:00:00. The default day
        // is the one the tests treat as the screen's slaughter day.
        lib.runSql(QStringLiteral("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                                  "ID_LOTE_ABATE, SEQUENCIA_ABATE) VALUES (%1, '%2 00:00:00', %3, %4, %5)")
                       .arg(id)
                       .arg(dia)
                       .arg(empresa)
                       .arg(lote)
                       .arg(sequencia));
    }

    // Runs the search; the action plays the operator on the dialog while it is up.
    void pesquisa(const std::function<void(Pesquisa&)>& acao) {
        // The hook captures acao by reference, which holds while EscolheLoteNaPesquisa below is
        // running.
        dialogos.onModal = [&acao](ui::Form& f) {
            auto* d = dynamic_cast<Pesquisa*>(&f);
            // ASSERT_NE inside the lambda returns only from the lambda, so a wrong form skips the
            // action instead of running it on a null dialog.
            ASSERT_NE(d, nullptr);
            acao(*d);
        };
        // The dialog is modal, so the action must end it (Esc, Enter, double click); the demo test
        // shows a hook that presses nothing leaves the choice cancelled.
        Probe::EscolheLoteNaPesquisa(*tela);
        dialogos.onModal = nullptr;
    }
    static void tecla(Pesquisa& d, Qt::Key key) {
        // Focus goes to the grid first so arrow, Enter and Esc reach the lot list; the key is sent
        // to the active control, or to the dialog when none is active.
        ui::SetFocus(d.gridLotes);
        QTest::keyClick(d.ActiveControl() ? d.ActiveControl() : &d, key);
    }
    static QString celula(const Pesquisa& d, int linha, int coluna) {
        // Reads the grid's displayed text; row and column are zero-based model indexes.
        const QAbstractItemModel* m = d.gridLotes->model();
        return m->data(m->index(linha, coluna)).toString();
    }

    // The screen's operation flag telling whether a lot is currently held; the tests use it to see
    // whether a choice was kept or cleared.
    bool escolheu() { return Probe::operacaoTela(*tela).selecionouLoteAbate; }
};

// Lot 200 has one record today and one on the 14th, so only the first counts toward its
// slaughtered heads.
TEST_F(LotChoice, SearchShowsTheDaysLotsOfTheCompanyInScheduleOrder) {
    abatido(1, 200, 11);
    abatido(2, 200, 12, "2024-03-14");  // another day: not slaughtered today
    pesquisa([](Pesquisa& d) {
        EXPECT_EQ(d.Caption(), "Pesquisa Lote");
        EXPECT_EQ(d.B_Sair->text(), "<F11> &Cancela");
        EXPECT_EQ(d.B_Sair->width(), 101);
        EXPECT_EQ(d.B_Ok->text(), "<F12> &Ok");
        const QAbstractItemModel* m = d.gridLotes->model();
        QStringList titulos;
        for (int c = 0; c < m->columnCount(); ++c) titulos << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titulos, QStringList({"Seq", "Lote", "Curral", "O.C.", "Pecuarista", "Cidade", "Quantidade", "",
                                        "Procedência", "Espécie"}));
        EXPECT_TRUE(d.gridLotes->horizontalHeader()->font().bold());
        ASSERT_EQ(m->rowCount(), 2);  // company 2's lot is not listed
        // Row 0 is lot 501 (id 100): order 11, 10 heads, traceable, destination UE, two species.
        EXPECT_EQ(celula(d, 0, 0), "1");
        EXPECT_EQ(celula(d, 0, 1), "501");
        EXPECT_EQ(celula(d, 0, 2), "C01, C02");
        EXPECT_EQ(celula(d, 0, 3), "11");
        EXPECT_EQ(celula(d, 0, 4), "JOAO DA SILVA");
        EXPECT_EQ(celula(d, 0, 5), "FAZENDA BOA VISTA");
        EXPECT_EQ(celula(d, 0, 6), "10");
        EXPECT_EQ(celula(d, 0, 7), "RASTR.");
        EXPECT_EQ(celula(d, 0, 8), "UE");
        EXPECT_EQ(celula(d, 0, 9), "BOI, VACA");
        // no owner anywhere: the order's adviser stands for the breeder
        EXPECT_EQ(celula(d, 1, 4), "ASSESSOR PEREIRA");
        EXPECT_EQ(celula(d, 1, 7), "");
        EXPECT_EQ(celula(d, 1, 8), "MI");  // downgraded
        // The query's raw columns back the grid: row 0 has 0 heads slaughtered today, row 1 has 1,
        // since the record of the 14th is not counted.
        EXPECT_EQ(d.Q_PesquisaLote.FieldByName("QUANTIDADE_CABECAS_ABATIDAS").AsInteger(), 0);
        d.Q_PesquisaLote.Next();
        EXPECT_EQ(d.Q_PesquisaLote.FieldByName("QUANTIDADE_CABECAS_ABATIDAS").AsInteger(), 1);
        EXPECT_EQ(d.Q_PesquisaLote.FieldByName("QUANTIDADE_ESPECIE").AsInteger(), 1);
        d.Q_PesquisaLote.First();
        // Two species for row 0 matches the "BOI, VACA" text; row 1 has one.
        EXPECT_EQ(d.Q_PesquisaLote.FieldByName("QUANTIDADE_ESPECIE").AsInteger(), 2);
        // Esc closes the dialog without a choice; the test checks only what was listed.
        tecla(d, Qt::Key_Escape);
    });
    semFalhas();
}

TEST_F(LotChoice, EnterTakesTheHighlightedLotWithItsDestinationAndCounts) {
    abatido(1, 200, 11);
    abatido(2, 200, 12, "2024-03-14");
    pesquisa([](Pesquisa& d) {
        // Down moves the highlight from lot 501 to lot 502 (id 200), and Return takes it.
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Return);
    });
    // Only the search dialog was shown modally while taking the lot.
    EXPECT_EQ(dialogos.modalForms, std::vector<QString>{"F_PontoControlePesquisaLote"});
    TRegistroAbate& r = registro();
    EXPECT_EQ(r.idLoteAbate.toDouble(), 200);
    EXPECT_EQ(r.idOrdemCompraGado.toDouble(), 12);
    EXPECT_EQ(r.numeroLoteAbate.toString(), "502");
    EXPECT_EQ(r.sequenciaLote.toString(), "2");
    EXPECT_EQ(r.quantidadeCbLote.toString(), "20");
    EXPECT_EQ(r.quantidadeCbAbatidaLote.toString(), "1");  // the search counts today's only
    // 20 males and 0 females add up to the lot's 20 heads.
    EXPECT_EQ(r.qtdeMachoRecebimento.toDouble(), 20);
    EXPECT_EQ(r.qtdeFemeaRecebimento.toDouble(), 0);
    EXPECT_EQ(r.destino.siglaDestinoAbate.toString(), "MI");
    EXPECT_EQ(r.destino.siglaDestinoRebaixada.toString(), "MI");
    // chronology comes from the lot's own destination
    EXPECT_EQ(r.destino.exigenciaCronologia.toString(), "1");
    EXPECT_EQ(r.destino.mesMaximoCronologia.toString(), "30");
    EXPECT_EQ(r.destino.motivoDesclassCronologia.toString(), "CRONOL");
    EXPECT_EQ(r.ImprimirEtiquetaCouro, 0);  // the order says nothing
    EXPECT_FALSE(ui::IsVisible(tela->pnlEtiquetaCouro));
    EXPECT_TRUE(escolheu());
    // The tracing abbreviation joins the lot's procedence UE with the NR suffix.
    EXPECT_EQ(Probe::SiglaRastreabilidade(*tela).NR, "UE-NR");

    // the reload after a confirmation counts the lot's heads of any day
    Probe::CarregaLoteAbate(*tela);
    // Both records of lot 200 (the 15th and the 14th) now count, giving 2 instead of the search's
    // 1.
    EXPECT_EQ(r.quantidadeCbAbatidaLote.toString(), "2");
    EXPECT_EQ(tela->lblDescricaoLote->text(), "2");
    // The label pairs the reloaded slaughtered heads (2) with the lot's 20 heads.
    EXPECT_EQ(tela->lblDescricaoQtd->text(), "2 - 20");
    EXPECT_EQ(tela->lblDescricaoDestino->text(), "MI");
    semFalhas();
}

// No records are added, so the grid lists lot 501 (id 100) first and lot 502 second.
TEST_F(LotChoice, DoubleClickTakesTheLotAndItsLeatherLabelFlag) {
    pesquisa([](Pesquisa& d) {
        const QRect celula = d.gridLotes->visualRect(d.gridLotes->model()->index(0, 1));
        // the double click follows the press of its first click
        QTest::mousePress(d.gridLotes->viewport(), Qt::LeftButton, {}, celula.center());
        // Column 1 of row 0 is lot 501, so the double click takes lot 100 with its 6 males and 4
        // females.
        QTest::mouseDClick(d.gridLotes->viewport(), Qt::LeftButton, {}, celula.center());
    });
    TRegistroAbate& r = registro();
    EXPECT_EQ(r.idLoteAbate.toDouble(), 100);
    EXPECT_EQ(r.qtdeMachoRecebimento.toDouble(), 6);
    EXPECT_EQ(r.qtdeFemeaRecebimento.toDouble(), 4);
    EXPECT_EQ(r.destino.siglaDestinoRebaixada.toString(), "UE");
    EXPECT_EQ(r.ImprimirEtiquetaCouro, 1);
    EXPECT_TRUE(ui::IsVisible(tela->pnlEtiquetaCouro));

    // the company that prints no leather labels overrides the order
    lib.runSql("UPDATE ZELTA_PEC.PARAMETROS SET IMPRIMIR_ETIQUETA_COURO_P1 = NULL");
    // Return without moving takes row 0, lot 100 again, now read with the company parameter
    // cleared.
    pesquisa([](Pesquisa& d) { tecla(d, Qt::Key_Return); });
    EXPECT_EQ(r.ImprimirEtiquetaCouro, 0);
    EXPECT_FALSE(ui::IsVisible(tela->pnlEtiquetaCouro));
}

TEST_F(LotChoice, EscAndAnEmptySearchKeepTheLotChosenBefore) {
    // Esc before any choice leaves the screen with no lot and the flag off.
    pesquisa([](Pesquisa& d) { tecla(d, Qt::Key_Escape); });
    EXPECT_FALSE(escolheu());
    EXPECT_FALSE(core::notEmptyAsText(registro().idLoteAbate));

    // Return on the first row takes lot 100, which the next steps must keep.
    pesquisa([](Pesquisa& d) { tecla(d, Qt::Key_Return); });
    ASSERT_EQ(registro().idLoteAbate.toDouble(), 100);

    pesquisa([](Pesquisa& d) {
        // Moving to lot 502 and then pressing Esc must not take the highlighted row.
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Escape);
    });
    EXPECT_EQ(registro().idLoteAbate.toDouble(), 100);
    EXPECT_TRUE(escolheu());

    // a day without lots: OK finds nothing to take, neither a lot 0
    tela->edtDataAbate->setDate(QDate(2024, 3, 20));
    pesquisa([](Pesquisa& d) {
        EXPECT_EQ(d.gridLotes->model()->rowCount(), 0);
        tecla(d, Qt::Key_Return);
        // With no rows, OK ends as a cancel, so nothing overwrites lot 100 and no lot 0 is taken.
        EXPECT_EQ(d.ModalResult(), ui::mrCancel);
    });
    EXPECT_EQ(registro().idLoteAbate.toDouble(), 100);
    EXPECT_EQ(registro().numeroLoteAbate.toString(), "501");
    EXPECT_TRUE(escolheu());
    semFalhas();
}

// The search, the schedule and the reload after a confirmation fill the same
// lot fields from the same columns; a schedule without a lot clears every one.
TEST_F(LotChoice, EveryLotLoadFillsEachLotFieldAndAScheduleWithoutALotClearsThemAll) {
    using Campo = core::Variant& (*)(TRegistroAbate&);
    // One lot field per entry: its name for messages, an accessor returning a reference to the
    // field, and lot 100's expected text.
    struct Caso {
        const char* nome;
        Campo campo;
        const char* lote100;
    };
    // clang-format off
    const Caso campos[] = {
        {"idOrdemCompraGado",        [](TRegistroAbate& r) -> core::Variant& { return r.idOrdemCompraGado; },                 "11"},
        {"numeroLoteAbate",          [](TRegistroAbate& r) -> core::Variant& { return r.numeroLoteAbate; },                   "501"},
        {"quantidadeCbLote",         [](TRegistroAbate& r) -> core::Variant& { return r.quantidadeCbLote; },                  "10"},
        {"quantidadeCbAbatidaLote",  [](TRegistroAbate& r) -> core::Variant& { return r.quantidadeCbAbatidaLote; },           "0"},
        {"sequenciaLote",            [](TRegistroAbate& r) -> core::Variant& { return r.sequenciaLote; },                     "1"},
        {"siglaDestinoAbate",        [](TRegistroAbate& r) -> core::Variant& { return r.destino.siglaDestinoAbate; },         "UE"},
        {"siglaDestinoRebaixada",    [](TRegistroAbate& r) -> core::Variant& { return r.destino.siglaDestinoRebaixada; },     "UE"},
        {"exigenciaCronologia",      [](TRegistroAbate& r) -> core::Variant& { return r.destino.exigenciaCronologia; },       "1"},
        {"mesMinimoCronologia",      [](TRegistroAbate& r) -> core::Variant& { return r.destino.mesMinimoCronologia; },       "0"},
        {"mesMaximoCronologia",      [](TRegistroAbate& r) -> core::Variant& { return r.destino.mesMaximoCronologia; },       "30"},
        {"motivoDesclassCronologia", [](TRegistroAbate& r) -> core::Variant& { return r.destino.motivoDesclassCronologia; },  "CRONOL"},
        {"qtdeFemeaRecebimento",     [](TRegistroAbate& r) -> core::Variant& { return r.qtdeFemeaRecebimento; },              "4"},
        {"qtdeMachoRecebimento",     [](TRegistroAbate& r) -> core::Variant& { return r.qtdeMachoRecebimento; },              "6"},
    };
    // clang-format on
    const auto marca = [&] {
        // Every field is set to "?", the flag to -1, and the panel is hidden, so a load that
        // skipped any of them leaves a mark that confere reports by name.
        for (const Caso& c : campos) c.campo(registro()) = QStringLiteral("?");
        registro().ImprimirEtiquetaCouro = -1;
        ui::SetVisible(tela->pnlEtiquetaCouro, false);
    };
    // SCOPED_TRACE names which load failed; lot 100 must have its id, every field, the flag at 1
    // and the panel shown.
    const auto confere = [&](const char* carga) {
        SCOPED_TRACE(carga);
        for (const Caso& c : campos) EXPECT_EQ(c.campo(registro()).toString(), c.lote100) << c.nome;
        EXPECT_EQ(registro().idLoteAbate.toDouble(), 100);
        EXPECT_EQ(registro().ImprimirEtiquetaCouro, 1);
        EXPECT_TRUE(ui::IsVisible(tela->pnlEtiquetaCouro));
    };

    marca();
    pesquisa([](Pesquisa& d) { tecla(d, Qt::Key_Return); });
    confere("search");
    marca();
    Probe::CarregaLoteAbate(*tela);
    confere("reload");
    marca();
    // With "E" the schedule looks only at the company's records; none exist, so the first lot,
    // 100, is chosen.
    parametros().tipo_sequencia_abate = "E";
    Probe::SelecionaLoteEscala(*tela);
    confere("schedule");

    // 2024-03-20 has no lots in the schedule, so SelecionaLoteEscala must null every field and
    // drop the choice.
    tela->edtDataAbate->setDate(QDate(2024, 3, 20));
    Probe::SelecionaLoteEscala(*tela);
    for (const Caso& c : campos) EXPECT_TRUE(c.campo(registro()).isNull()) << c.nome;
    EXPECT_TRUE(registro().idLoteAbate.isNull());
    EXPECT_EQ(registro().ImprimirEtiquetaCouro, 0);
    EXPECT_FALSE(ui::IsVisible(tela->pnlEtiquetaCouro));
    EXPECT_FALSE(escolheu());
    // This checks the collected failures directly and prints them on failure.
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
}

// A failed search still releases the dialog and runs the closing steps, and
// its own error is the one that goes on, also when a closing step fails after it.
TEST_F(LotChoice, AFailedSearchRunsTheClosingStepsAndItsOwnErrorGoesOn) {
    struct Caso {
        const char* nome;
        bool fechamentoFalha;
    };
    // Lot 100 is taken first, so each case can check that a failing search keeps it.
    pesquisa([](Pesquisa& d) { tecla(d, Qt::Key_Return); });
    for (const Caso& c : {Caso{"search fails", false}, Caso{"a closing step fails too", true}}) {
        SCOPED_TRACE(c.nome);
        // the lists of the closing steps read the lot's DIAs
        if (c.fechamentoFalha) sql("DROP TABLE ZELTA_PEC.DIA");
        // These are set on every pass, so the move of the shortcut to the ear-tag one is seen in
        // both cases, not carried over from the first.
        parametros().tipo_leitor = "L";
        Probe::operacaoTela(*tela).atalhoAcionado = atalhoInicial;
        QString falha;
        try {
            // The exception is thrown from inside the modal hook and leaves EscolheLoteNaPesquisa.
            // Any closing step runs on the way out.
            pesquisa([](Pesquisa&) { throw core::Exception(QStringLiteral("conexão perdida")); });
        } catch (const std::exception& e) {
            falha = core::exceptionText(e);
        }
        // In the second case the dropped DIA table makes a closing step fail as well, yet the
        // message caught is still the search's own.
        EXPECT_EQ(falha, "conexão perdida");
        EXPECT_EQ(Probe::operacaoTela(*tela).atalhoAcionado, atalhoBrinco) << "the ear-tag field is armed";
        EXPECT_TRUE(escolheu()) << "the lot chosen before stays";
        // No search dialog stays a child of the screen once the exception has passed.
        EXPECT_TRUE(tela->findChildren<Pesquisa*>().isEmpty()) << "the dialog is released";
    }
}

// Lot 100 has 10 heads and lot 200 has 20, so sequences 1..10 fall to lot 100 and 11..30 to lot
// 200. With ultima = 10, proxima = 11 selects lot 200 with 0 heads slaughtered.
TEST_F(LotChoice, ScheduleMovesFromLotToLotAsTheSequenceGrows) {
    parametros().tipo_sequencia_abate = "E";
    for (int ultima = 0; ultima <= 30; ++ultima) {
        SCOPED_TRACE(ultima);
        Probe::SelecionaLoteEscala(*tela);
        const int proxima = ultima + 1;
        if (proxima <= 10) {
            EXPECT_EQ(registro().idLoteAbate.toDouble(), 100);
            EXPECT_EQ(registro().quantidadeCbAbatidaLote.toDouble(), ultima);
            EXPECT_EQ(registro().ImprimirEtiquetaCouro, 1);
        } else if (proxima <= 30) {
            EXPECT_EQ(registro().idLoteAbate.toDouble(), 200);
            EXPECT_EQ(registro().quantidadeCbAbatidaLote.toDouble(), ultima - 10);
            EXPECT_EQ(registro().destino.siglaDestinoAbate.toString(), "MI");
            EXPECT_EQ(registro().ImprimirEtiquetaCouro, 0);
        } else {
            // every head of the day is registered: no lot is left
            EXPECT_TRUE(registro().idLoteAbate.isNull());
            EXPECT_TRUE(registro().numeroLoteAbate.isNull());
            EXPECT_TRUE(registro().quantidadeCbLote.isNull());
            EXPECT_TRUE(registro().destino.siglaDestinoRebaixada.isNull());
            EXPECT_EQ(registro().ImprimirEtiquetaCouro, 0);
            EXPECT_FALSE(ui::IsVisible(tela->pnlEtiquetaCouro));
        }
        EXPECT_EQ(escolheu(), proxima <= 30);
        // Each pass records the next head with id and sequence proxima, so the next pass sees one
        // more; nothing is added after 30.
        if (proxima <= 30) abatido(proxima, proxima <= 10 ? 100 : 200, proxima);
    }
    semFalhas();
}

TEST_F(LotChoice, CompanySequenceCountsOnlyTheCompanysRecords) {
    // Company 1 holds sequence 5 in lot 100, and company 2 holds sequence 15 in lot 900.
    abatido(1, 100, 5);
    abatido(2, 900, 15, "2024-03-15", 2);
    struct Caso {
        const char* tipo;
        double lote;
        int sequencia;
    };
    // With "E" only company 1 counts: highest 5, next 6, inside lot 100's 1..10. With "G" company
    // 2's 15 counts too: next 16, inside lot 200's 11..30.
    for (const Caso& c : {Caso{"E", 100, 6}, Caso{"G", 200, 16}}) {
        SCOPED_TRACE(c.tipo);
        parametros().tipo_sequencia_abate = c.tipo;
        Probe::SelecionaLoteEscala(*tela);
        EXPECT_EQ(registro().idLoteAbate.toDouble(), c.lote);
        // 0 makes CalculaSequenciaAbate search by date, so the result is the highest counted
        // sequence plus one.
        parametros().buscaSequenciaRastreabilidade = 0;
        Probe::CalculaSequenciaAbate(*tela);
        EXPECT_EQ(registro().sequenciaAbate.toDouble(), c.sequencia);
        EXPECT_EQ(tela->lblDescricaoSeqAbate->text(), QString::number(c.sequencia));
    }
}

TEST_F(LotChoice, SequencePerLotOrPerDate) {
    abatido(1, 100, 3);
    abatido(2, 200, 57, "2024-03-14");  // the lot's last sequence, of another day
    abatido(3, 100, 70);                // the day's highest
    struct Caso {
        const char* nome;
        core::Variant busca;
        const char* tipo;
        double lote;
        int sequencia;
    };
    // With setting 1 and "E", the search is per lot over any day: lot 200's 57 gives 58, and lot
    // 100's 70 gives 71. Lot 900 has no records of the company, giving 0. Every per-date case
    // takes the day's highest, 70, giving 71.
    const Caso casos[] = {
        {"lot with records", 1, "E", 200, 58},
        {"lot with records of today", 1, "E", 100, 71},
        {"company of another lot", 1, "E", 900, 0},
        {"per date when the setting is 0", 0, "E", 200, 71},
        {"per date when the setting is missing", core::Variant::Null(), "E", 200, 71},
        {"per date when the setting is not a number", "x", "E", 200, 71},
        {"per date for every company", 1, "G", 200, 71},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        parametros().buscaSequenciaRastreabilidade = c.busca;
        parametros().tipo_sequencia_abate = c.tipo;
        registro().idLoteAbate = c.lote;
        Probe::CalculaSequenciaAbate(*tela);
        EXPECT_EQ(registro().sequenciaAbate.toDouble(), c.sequencia);
    }

    // a lot without records starts at the first sequence of its range
    lib.runSql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 200");
    parametros().buscaSequenciaRastreabilidade = 1;
    parametros().tipo_sequencia_abate = "E";
    registro().idLoteAbate = 200.0;
    Probe::CalculaSequenciaAbate(*tela);
    // Lot 200's range starts at 11, right after lot 100's 10 heads.
    EXPECT_EQ(registro().sequenciaAbate.toDouble(), 11);
    semFalhas();
}

TEST_F(LotChoice, CountryRuleMakesTheSequenceTheEarTag) {
    abatido(1, 100, 57);
    parametros().buscaSequenciaRastreabilidade = 0;
    registro().numeroBrinco = "105500012345";
    // Per date the next sequence is 58, but under the seeded country code the ear tag is left as
    // typed.
    Probe::CalculaSequenciaAbate(*tela);
    EXPECT_EQ(registro().numeroBrinco.toString(), "105500012345");

    lib.runSql("UPDATE ZELTA.CONFIG_ZELTA SET CODIGO_PAIS_EMPRESA = '5860'");
    Probe::CalculaSequenciaAbate(*tela);
    // After the country code change, the computed sequence 58 (57 + 1) replaces the ear tag.
    EXPECT_EQ(registro().numeroBrinco.toString(), "58");
    EXPECT_EQ(registro().sequenciaAbate.toString(), "58");
}

}  // namespace

namespace {

// The demo plant follows its day's schedule: three heads of lot 401 are in,
// so the fourth animal belongs to it; the search lists the four lots of company 1.
TEST(LotChoiceDemo, DemoPlantFollowsItsSchedule) {
    testsupport::LibraryFixture lib({}, "demo");
    // The old TMPDIR is kept so the guard can put it back once the test ends.
    const QByteArray anteriorTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", lib.dir.path().toUtf8());
    setStationEnvironment({[] { return QStringLiteral("ESTACAO01"); }, [] { return QStringLiteral("PC01"); }});
    // a failed assertion leaves the test early: the next test gets its station and folder back all the same
    const auto restaura = qScopeGuard([&] {
        // The library is finalized only when one is active, since a test that failed before
        // connecting has none to end.
        if (Global_Library) FinalizaBiblioteca();
        resetStationEnvironment();
        qputenv("TMPDIR", anteriorTmp);
    });
    lib.connect("1");
    ui::ScriptedDialogs dialogos;
    {
        // The screen and the dialogs are built after the guard, so they are destroyed first; the
        // library is finalized only once they are gone.
        Tela tela(LibraryApplication());
        tela.Show();
        // The schedule checks below only hold for automatic lot sequencing, so the test stops here
        // without it.
        ASSERT_TRUE(core::isOne(Probe::Parametros(tela).utilizaSeqLoteAutomatica));
        Probe::SelecionaLoteEscala(tela);
        EXPECT_EQ(Probe::RegistroAbate(tela).idLoteAbate.toDouble(), 401);
        // Three heads of lot 401 are registered, so the next sequence is 4.
        Probe::CalculaSequenciaAbate(tela);
        EXPECT_EQ(Probe::RegistroAbate(tela).sequenciaAbate.toDouble(), 4);

        int linhas = -1;
        QString procedencia;
        dialogos.onModal = [&](ui::Form& f) {
            // The reference cast throws if the modal form is not the search. The hook presses
            // nothing, so the dialog ends without a choice.
            auto& d = dynamic_cast<Pesquisa&>(f);
            linhas = d.gridLotes->model()->rowCount();
            // Row 2, column 8 is the third lot's procedence.
            procedencia = d.gridLotes->model()->index(2, 8).data().toString();
        };
        Probe::EscolheLoteNaPesquisa(tela);
        EXPECT_EQ(linhas, 4);
        EXPECT_EQ(procedencia, "MI");  // lot 403 was downgraded from China
        EXPECT_EQ(Probe::RegistroAbate(tela).idLoteAbate.toDouble(), 401);  // cancelled: kept
    }
}

}  // namespace
