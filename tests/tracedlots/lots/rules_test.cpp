// The list's statements and rules on the rows of fixtures/list_rules.sql, whose
// traced-lots day is tomorrow: company 1 has receipt 207 with permit 7 and
// receipt 208 without one; company 2 registers permits per lot and has receipt
// 209 in lots 407 (permit 8) and 408 (none yet).

#include "support/host_session.h"

#include "hostdb/script.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Regras.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <gtest/gtest.h>

namespace {

using namespace lotesrastreados;
using testsupport::HostSession;

// DataServidor counts days with the time of day as the fraction, so taking the fraction off leaves
// midnight of the server's day: 45422.75 becomes 45422. Every date the tests compare is built from
// it, so the fixture's tomorrow is hoje() + 1.
core::TDateTime hoje() { return DataServidor() - std::fmod(DataServidor(), 1.0); }

// Each test starts from the rows of list_rules.sql and a list query prepared the way the screen
// prepares it: the list statement, its field declarations and the update statements that write its
// rows.
struct Lista : ::testing::Test {
    void SetUp() override {
        hostdb::runScript(host.engine(), testsupport::sourcePath("tests/tracedlots/lots/fixtures/list_rules.sql"));
        host.sync();
        main.SetDatabaseName("Data_Base");
        main.SQL = SqlMainTable();
        // With cached updates and upd as the update object, the write tests post a row and then
        // ApplyUpdates sends it through upd's insert, modify or delete statement.
        main.CachedUpdates = true;
        PreparaUpdMainTable(upd);
        main.UpdateObject = &upd;
        DeclaraCamposMainTable(main);
    }
    // Both blocks go off before one comes on, so the statement filters by the date alone whichever
    // search ran before. Switching a block closes the query, so Open runs the new text.
    void abrePorData(double empresa, core::TDateTime data) {
        AlternaBlocosSQL(main, {"P_DATA_ABATE", "P_NUMERO_DIA"}, false);
        AlternaBlocosSQL(main, {"P_DATA_ABATE"}, true);
        main.ParamByName("EMPRESA").SetAsFloat(empresa);
        main.ParamByName("DATA").SetAsDateTime(data);
        main.Open();
    }
    // Works like abrePorData but switches on the DIA number block, so the list holds the permit of
    // that DIA within the company.
    void abrePorDia(double empresa, const QString& dia) {
        AlternaBlocosSQL(main, {"P_DATA_ABATE", "P_NUMERO_DIA"}, false);
        AlternaBlocosSQL(main, {"P_NUMERO_DIA"}, true);
        main.ParamByName("EMPRESA").SetAsFloat(empresa);
        main.ParamByName("NUMERO_DIA").SetAsString(dia);
        main.Open();
    }
    // the database's own text of a permit column
    QString gta(long long id, const QString& coluna) {
        const auto r = host.engine().execute("SELECT " + coluna + " FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", {{"ID", id}});
        return r.rows.empty() ? QStringLiteral("<none>") : r.rows.at(0).at(0).toString();
    }

    HostSession host;
    data::Query main;
    data::UpdateSql upd;
};

TEST_F(Lista, TomorrowShowsEachReceiptOnceWithItsPermitOrWithout) {
    abrePorData(1, hoje() + 1);
    // Company 1 has two receipts tomorrow, 207 with permit 7 and 208 without one, and each appears
    // once.
    ASSERT_EQ(main.RecordCount(), 2);
    ASSERT_TRUE(main.Locate("RECEBIMENTO", 207));
    EXPECT_EQ(main.FieldByName("ID_GTA").AsInteger(), 7);
    EXPECT_EQ(main.FieldByName("NUMERO_NOTA_FISCAL_PRODUTOR").AsInteger(), 9013);
    // The bands' males and females add up to the 16 received, the same total the save rules
    // compare them with.
    EXPECT_EQ(main.FieldByName("TOTAL_MACHO").AsInteger() + main.FieldByName("TOTAL_FEMEA").AsInteger(), 16);
    EXPECT_EQ(main.FieldByName("TOTAL_RECEBIDO").AsInteger(), 16);
    EXPECT_EQ(main.FieldByName("DESCRICAO_RASTREADO").AsString(), "R");
    // No row comes ticked: FLAG starts at 0.
    EXPECT_EQ(main.FieldByName("FLAG").AsInteger(), 0);
    ASSERT_TRUE(main.Locate("RECEBIMENTO", 208));
    // Receipt 208 has no permit, so its permit columns are Null while the receipt's own columns
    // are filled.
    EXPECT_TRUE(main.FieldByName("ID_GTA").IsNull());
    EXPECT_EQ(main.FieldByName("PROPRIEDADE_RURAL").AsString(), "FAZENDA TRES IRMAOS");
    EXPECT_EQ(main.FieldByName("SEQUENCIA").AsString(), "1");  // the receipt's lots, as the package joins them

    // per lot: the permit of lot 407 still leaves lot 408 without one
    abrePorData(2, hoje() + 1);
    // Company 2 lists one row, at lot 407, with one lot counted and the per-lot setting on.
    ASSERT_EQ(main.RecordCount(), 1);
    EXPECT_EQ(main.FieldByName("ID_LOTE_ABATE").AsInteger(), 407);
    EXPECT_EQ(main.FieldByName("QTDE_LOTE").AsInteger(), 1);
    EXPECT_EQ(main.FieldByName("CADASTRAR_GTA_LOTE_ABATE").AsInteger(), 1);
    // The row's DATA is the slaughter day that was asked for.
    EXPECT_EQ(core::dateToStr(main.FieldByName("DATA").AsDateTime()), core::dateToStr(hoje() + 1));
}

TEST_F(Lista, TheHeadOfficeHasALogoForTheReport) {
    const auto logo = LogotipoEmpresa();
    // A logo is found for the fixture's head office and decoded to its 96 by 32 picture.
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(96, 32));
}

TEST_F(Lista, DiaNumberFindsItsPermitOnlyInItsCompany) {
    // Under company 1 the DIA number finds permit 1; the same number under company 2 finds
    // nothing.
    abrePorDia(1, "1055200001000011");
    ASSERT_EQ(main.RecordCount(), 1);
    EXPECT_EQ(main.FieldByName("ID_GTA").AsInteger(), 1);
    // a permit without a lot dates from today
    EXPECT_EQ(core::dateToStr(main.FieldByName("DATA").AsDateTime()), core::dateToStr(hoje()));
    abrePorDia(2, "1055200001000011");
    EXPECT_TRUE(main.IsEmpty());
}

// Each case gives the moment, whether the company registers permits per lot, the row's state and
// the user's rights, and the answers expected for new, edit and delete.
TEST(Disponibilidade, TableOfMomentsParameterAndRights) {
    const SituacaoLinha vazia{};
    const SituacaoLinha semGta{true, false, false, 0};
    const SituacaoLinha comGta{true, true, false, 0};
    const SituacaoLinha comGtaLotePendente{true, true, true, 2};
    const SituacaoLinha comGtaLoteCompleto{true, true, true, 0};
    // Direitos{} keeps both rights; semInserir clears the first of the two and semExcluir the
    // second.
    const Direitos todos{}, semInserir{false, true}, semExcluir{true, false};
    struct Case {
        const char* nome;
        Momento momento;
        bool porLote;
        SituacaoLinha linha;
        Direitos direitos;
        std::optional<bool> novo, altera, exclui;
    };
    // An empty optional expects DisponibilidadeComandos to give no answer for that command, as
    // after a search for edit and delete, or when a show ends for delete.
    const std::optional<bool> keep;
    const Case cases[] = {
        {"scroll, per receipt, no permit", Momento::Rolagem, false, semGta, todos, true, false, false},
        {"scroll, per receipt, permit", Momento::Rolagem, false, comGta, todos, false, true, true},
        {"scroll, per lot, no permit", Momento::Rolagem, true, semGta, todos, true, false, false},
        {"scroll, per lot, permit without lot", Momento::Rolagem, true, comGta, todos, false, true, true},
        {"scroll, per lot, a lot still open", Momento::Rolagem, true, comGtaLotePendente, todos, true, true, true},
        {"scroll, per lot, every lot done", Momento::Rolagem, true, comGtaLoteCompleto, todos, false, true, true},
        {"scroll, per lot, empty", Momento::Rolagem, true, vazia, todos, false, false, false},
        {"search, empty", Momento::FimPesquisa, false, vazia, todos, false, keep, keep},
        {"search, permit with lots pending", Momento::FimPesquisa, false, comGtaLotePendente, todos, true, keep, keep},
        {"search, permit", Momento::FimPesquisa, true, comGta, todos, false, keep, keep},
        {"show, per receipt, lots pending", Momento::FimExibicao, false, comGtaLotePendente, todos, false, true, keep},
        {"show, per lot, lots pending", Momento::FimExibicao, true, comGtaLotePendente, todos, true, true, keep},
        {"show, empty", Momento::FimExibicao, true, vazia, todos, false, false, keep},
        {"closed list", Momento::ListaFechada, true, comGtaLotePendente, todos, false, false, false},
        {"no insert right", Momento::Rolagem, false, semGta, semInserir, false, false, false},
        {"no delete right", Momento::Rolagem, false, comGta, semExcluir, false, true, false},
        {"no delete right, kept", Momento::FimExibicao, false, comGta, semExcluir, false, true, keep},
    };
    // SCOPED_TRACE names the failing case. The closed list turns all three commands off even with
    // a pending lot and every right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        const Comandos r = DisponibilidadeComandos(c.momento, c.porLote, c.linha, c.direitos);
        EXPECT_EQ(r.novo, c.novo);
        EXPECT_EQ(r.altera, c.altera);
        EXPECT_EQ(r.exclui, c.exclui);
    }
}

// Lot 390 of company 1 closes yesterday's scale; another company, or the same company on another
// day, sees the scale open.
TEST_F(Lista, ScaleIsClosedOnlyOnTheDayAndCompanyOfAClosedLot) {
    EXPECT_TRUE(EscalaAbateFechada(1.0, hoje() - 1));  // lot 390
    EXPECT_FALSE(EscalaAbateFechada(2.0, hoje() - 1));
    EXPECT_FALSE(EscalaAbateFechada(1.0, hoje()));
    EXPECT_FALSE(EscalaAbateFechada(1.0, hoje() + 1));
}

// Every case starts again from permit 7 as read, changes one thing and asks the rules before
// saving. The second argument 0.0 is a company with one permit per receipt, and the last is
// tomorrow, the slaughter day.
TEST_F(Lista, BeforePostRefusalsInTheirOrder) {
    abrePorData(1, hoje() + 1);
    const core::TDateTime amanha = hoje() + 1;
    struct Case {
        const char* nome;
        std::function<void(data::Query&)> altera;
        const char* mensagem;  // nullptr: passes
        Foco foco;
    };
    const Case cases[] = {
        {"bands below the received total", [](data::Query& q) { q.FieldByName("FAIXA2_M").SetAsInteger(5); },
         "A somatória da quantidade de Machos e Fêmeas está diferente do Total Recebido! ", Foco::Nenhum},
        // the totals are the bands' whatever the row last held
        {"stale totals", [](data::Query& q) { q.FieldByName("TOTAL_MACHO").SetAsInteger(99); }, nullptr, Foco::Nenhum},
        {"other exam without certificate", [](data::Query& q) { q.FieldByName("OUTRO").SetAsInteger(1); },
         "É necessário informar o atestado de exame! ", Foco::OutroDescricao},
        {"other vaccination without text", [](data::Query& q) { q.FieldByName("VACINA_OUTRA").SetAsInteger(1); },
         "É necessário informar qual a vacinação realizada! ", Foco::VacinaOutraDescricao},
        {"validity before emission",
         [&](data::Query& q) { q.FieldByName("DATA_VALIDADE").SetAsDateTime(q.FieldByName("DATA_EMISSAO").AsDateTime() - 1); },
         "Data de validade não pode ser menor que data de emissão !", Foco::DataValidade},
        {"validity before receipt",
         [&](data::Query& q) {
             // Emission is five days and validity four days before tomorrow, so the validity falls
             // three days before the receipt's date of today and the check against the receipt
             // refuses it.
             q.FieldByName("DATA_EMISSAO").SetAsDateTime(amanha - 5);
             q.FieldByName("DATA_VALIDADE").SetAsDateTime(amanha - 4);
         },
         nullptr, Foco::DataValidade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(main.Locate("ID_GTA", 7));
        main.Edit();
        c.altera(main);
        // The answer is empty when the row may be saved, otherwise it holds the message and the
        // field to focus.
        const auto recusa = RegrasAntesDeGravar(main, 0.0, amanha);
        if (c.mensagem) {
            ASSERT_TRUE(recusa);
            EXPECT_EQ(recusa->mensagem, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(recusa->foco, c.foco);
        } else if (std::string(c.nome) == "validity before receipt") {
            // received today: a validity ending yesterday is refused with the receipt's date
            ASSERT_TRUE(recusa);
            EXPECT_EQ(recusa->mensagem, "Data de validade não pode ser menor que data de recebimento! " +
                                            core::dateToStr(hoje()) + ".");
            EXPECT_EQ(recusa->foco, Foco::DataValidade);
        } else {
            EXPECT_FALSE(recusa) << (recusa ? recusa->mensagem.toStdString() : "");
            // Only the stale-totals case reaches this branch: the rules recount TOTAL_MACHO from
            // the bands, so the 99 written becomes 10.
            EXPECT_EQ(main.FieldByName("TOTAL_MACHO").AsInteger(), 10);
        }
        // Cancel drops the change so the next case does not see it.
        main.Cancel();
    }
}

TEST_F(Lista, DescriptionsTickTheirBoxesAndOnePermitPerReceiptDropsTheLot) {
    abrePorData(1, hoje() + 1);
    ASSERT_TRUE(main.Locate("ID_GTA", 7));
    main.Edit();
    main.FieldByName("OUTRO_DESCRICAO").SetAsString("LEPTOSPIROSE");
    main.FieldByName("VACINA_OUTRA_DESCRICAO").SetAsString("RAIVA");
    main.FieldByName("ID_LOTE_ABATE").SetAsInteger(406);
    // With the description texts filled, the rules tick OUTRO and VACINA_OUTRA themselves, and a
    // per-receipt company (0.0) loses the lot id 406 the row was given.
    EXPECT_FALSE(RegrasAntesDeGravar(main, 0.0, hoje() + 1));
    EXPECT_EQ(main.FieldByName("OUTRO").AsInteger(), 1);
    EXPECT_EQ(main.FieldByName("VACINA_OUTRA").AsInteger(), 1);
    EXPECT_TRUE(main.FieldByName("ID_LOTE_ABATE").IsNull());
    main.Cancel();

    // a company registering per lot keeps it; a disqualified permit takes the motive as justification
    main.Edit();
    main.FieldByName("ID_LOTE_ABATE").SetAsInteger(406);
    main.FieldByName("DESCLASSIFICADO").SetAsInteger(1);
    main.FieldByName("DESCRICAO_MOTIVO").SetAsString("VACINACAO FORA DO PRAZO");
    // With 1.0 the lot stays, and the disqualification motive is copied into JUSTIFICATIVA.
    EXPECT_FALSE(RegrasAntesDeGravar(main, 1.0, hoje() + 1));
    EXPECT_EQ(main.FieldByName("ID_LOTE_ABATE").AsInteger(), 406);
    EXPECT_EQ(main.FieldByName("JUSTIFICATIVA").AsString(), "VACINACAO FORA DO PRAZO");
    main.Cancel();
}

TEST_F(Lista, ATickAloneSkipsTheCountsButNotTheDates) {
    abrePorData(1, hoje() + 1);
    ASSERT_TRUE(main.Locate("ID_GTA", 7));
    // The database now holds FAIXA2_M = 0 while the row still has the value it was read with, so
    // writing 0 into the row counts as a change.
    host.engine().execute("UPDATE ZELTA_PEC.GTA SET FAIXA2_M = 0 WHERE ID_GTA = 7");
    main.Edit();
    main.FieldByName("FAIXA2_M").SetAsInteger(0);  // as fetched after a change elsewhere: a real change
    EXPECT_TRUE(AlteracaoAlemDaMarca(main));
    main.Cancel();

    main.Edit();
    main.FieldByName("FLAG").SetAsInteger(1);
    // Only the tick changed, so the row counts as unchanged beyond it.
    EXPECT_FALSE(AlteracaoAlemDaMarca(main));
    main.FieldByName("FAIXA2_M").SetAsInteger(1);  // counts wrong, but only the tick is checked for them
    // Writing the old value back leaves the tick as the only change; the rules then skip the count
    // checks but still refuse a validity before emission.
    main.FieldByName("FAIXA2_M").SetValue(main.FieldByName("FAIXA2_M").OldValue());
    EXPECT_FALSE(RegrasAntesDeGravar(main, 0.0, hoje() + 1));
    main.FieldByName("DATA_VALIDADE").SetAsDateTime(main.FieldByName("DATA_EMISSAO").AsDateTime() - 1);
    const auto recusa = RegrasAntesDeGravar(main, 0.0, hoje() + 1);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->mensagem, "Data de validade não pode ser menor que data de emissão !");
    main.Cancel();
}

// A tick changes no permit: its checks take the receipt date the row was read
// with and send nothing; an edit reads the date of its order's receipts again.
TEST_F(Lista, ATickChecksTheReceiptDateOfItsRowWithoutAStatementAndAnEditReadsItAgain) {
    host.engine().execute(
        "UPDATE ZELTA_PEC.GTA SET DATA_VALIDADE = DATA_EMISSAO WHERE ID_GTA = 7");  // the day before it came in
    const core::TDateTime dia = hoje();                                             // read before the log is cleared
    abrePorData(1, dia + 1);
    ASSERT_TRUE(main.Locate("ID_GTA", 7));
    const QString antesDoRecebimento = "Data de validade não pode ser menor que data de recebimento! ";
    data::StatementLog& log = data::StatementLog::instance();

    main.Edit();
    main.FieldByName("FLAG").SetAsInteger(1);
    // The log is cleared after the edit so it holds only what the rules send. A tick alone takes
    // the receipt date already in the row and sends nothing.
    log.clear();
    auto recusa = RegrasAntesDeGravar(main, 0.0, dia + 1);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->mensagem, antesDoRecebimento + core::dateToStr(dia) + ".");
    EXPECT_EQ(log.texts(), std::vector<QString>{});
    main.Cancel();

    // the receipts' date changed elsewhere since the list was read
    host.engine().execute("UPDATE ZELTA_PEC.RECEBIMENTO_GADO SET DATA_EMISSAO = :D WHERE ID_ORDEM_COMPRA_GADO = 105",
                          {{"D", core::Variant::dateTime(dia + 3)}});
    // The receipts of order 105 now date from dia + 3, while the row still holds dia.
    main.Edit();
    main.FieldByName("DATA_VALIDADE").SetAsDateTime(dia + 2);
    log.clear();
    // Validity dia + 2 is after the date in the row but before the new one: the edit reads
    // SqlDataRecebimento once and refuses naming dia + 3.
    recusa = RegrasAntesDeGravar(main, 0.0, dia + 1);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->mensagem, antesDoRecebimento + core::dateToStr(dia + 3) + ".");
    EXPECT_EQ(log.texts(), std::vector<QString>{SqlDataRecebimento().Text()});
    main.Cancel();
}

TEST_F(Lista, NewPermitMustStillBeValidOnTheSlaughterDay) {
    abrePorData(1, hoje() + 1);
    ASSERT_TRUE(main.Locate("RECEBIMENTO", 208));
    // Receipt 208 gets a new permit valid only through today while slaughter is tomorrow, so it is
    // refused as expired; valid through tomorrow it passes.
    main.Insert();
    main.FieldByName("ID_ORDEM_COMPRA_GADO").SetAsInteger(105);
    main.FieldByName("TOTAL_RECEBIDO").SetAsInteger(8);
    main.FieldByName("FAIXA1_M").SetAsInteger(8);
    main.FieldByName("DATA_EMISSAO").SetAsDateTime(hoje());
    main.FieldByName("DATA_VALIDADE").SetAsDateTime(hoje());
    const auto recusa = RegrasAntesDeGravar(main, 0.0, hoje() + 1);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->mensagem, "Atenção! GTA Vencida! Verifique o campo Data Validade");
    main.FieldByName("DATA_VALIDADE").SetAsDateTime(hoje() + 1);
    EXPECT_FALSE(RegrasAntesDeGravar(main, 0.0, hoje() + 1));
    main.Cancel();
}

TEST_F(Lista, UpdateStatementsWriteThePermitColumnsAndZeroForEmptyCounts) {
    abrePorData(1, hoje() + 1);
    ASSERT_TRUE(main.Locate("RECEBIMENTO", 208));
    main.Insert();
    main.FieldByName("ID_GTA").SetAsInteger(3000000000LL);  // past 32 bits
    main.FieldByName("CODIGO_EMPRESA").SetAsInteger(1);
    main.FieldByName("ID_RECEBIMENTO_GADO").SetAsInteger(208);
    main.FieldByName("NUMERO_GTA").SetAsString("990001");
    main.FieldByName("UF_GTA").SetAsString("MT");
    main.FieldByName("FAIXA1_M").SetAsInteger(8);
    main.Post();
    // Post keeps the row in the query until ApplyUpdates sends it through the insert statement.
    main.ApplyUpdates();
    main.CommitUpdates();
    EXPECT_EQ(gta(3000000000LL, "UF"), "MT");
    EXPECT_EQ(gta(3000000000LL, "FAIXA1_M"), "8");
    // FAIXA5_F and VALOR_GTA were never set and are stored as 0, not Null.
    EXPECT_EQ(gta(3000000000LL, "FAIXA5_F"), "0");
    EXPECT_EQ(gta(3000000000LL, "VALOR_GTA"), "0");

    ASSERT_TRUE(main.Locate("ID_GTA", 7));
    main.Edit();
    main.FieldByName("SERIE").SetAsString("Z");
    main.Post();
    main.ApplyUpdates();
    main.CommitUpdates();
    EXPECT_EQ(gta(7, "SERIE"), "Z");
    main.Delete();
    main.ApplyUpdates();
    main.CommitUpdates();
    // Once the delete is applied, permit 7 has no row.
    EXPECT_EQ(gta(7, "SERIE"), "<none>");
}

TEST_F(Lista, TickedPermitsGoUnderScratchKeyZeroForTheDiaReport) {
    // Permit 7 and its DIAs move past 32 bits together so they stay joined, and the report has to
    // carry the whole id.
    host.engine().execute("UPDATE ZELTA_PEC.GTA SET ID_GTA = 3000000001 WHERE ID_GTA = 7");
    host.engine().execute("UPDATE ZELTA_PEC.DIA SET ID_GTA = 3000000001 WHERE ID_GTA = 7");
    abrePorData(1, hoje() + 1);
    InsereClausulaIn(0, core::Variant(99.0));  // left by an earlier print
    data::Query relatorio;
    relatorio.SetDatabaseName("Data_Base");
    relatorio.SQL = SqlRelatorio();
    // Ticks every row of tomorrow's list, both receipts.
    for (main.First(); !main.Eof(); main.Next()) {
        main.Edit();
        main.FieldByName("FLAG").SetAsInteger(1);
        main.Post();
    }
    // Key 0 is rewritten from the ticked rows' permit ids, so the 99 left there before is gone.
    MarcadosNaClausulaIn(main);
    const auto chave = host.engine().execute("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO");
    ASSERT_EQ(chave.rows.size(), 2u);  // the receipt without a permit adds 0
    EXPECT_EQ(chave.rows[0][0].toInt64(), 0);
    EXPECT_EQ(chave.rows[1][0].toInt64(), 3000000001LL);
    relatorio.Open();
    // The report reads key 0 and gives the single DIA of permit 3000000001 with its sex and
    // producer.
    ASSERT_EQ(relatorio.RecordCount(), 1);
    EXPECT_EQ(relatorio.FieldByName("NUMERO_DIA").AsString(), "1055200005000016");
    EXPECT_EQ(relatorio.FieldByName("SEXO").AsString(), "Macho");
    EXPECT_EQ(relatorio.FieldByName("PECUARISTA").AsString(), "MARIA APARECIDA SOUZA");
}

TEST_F(Lista, TheDiaReportLeavesOutDiasWithoutEarTag) {
    // Key 0 holds permit 2 alone, with no rows ticked.
    InsereClausulaIn(0, core::Variant(2.0));
    data::Query relatorio;
    relatorio.SetDatabaseName("Data_Base");
    relatorio.SQL = SqlRelatorio();
    relatorio.Open();
    EXPECT_EQ(relatorio.RecordCount(), 2);  // the third DIA of permit 2 has no ear tag
    EXPECT_EQ(relatorio.FieldByName("IDADE").AsString().isEmpty(), false);
}

}  // namespace
