// Disqualifying a permit's lot or its DIAs, undoing it, and closing and
// reopening the permit, on a small plant of the test's own:
//   order 50 -> destination 1, where M1 gives "NE", M2 does not disqualify;
//   receipt 1: permits 1 (lot 1) and 2 (no lot); lot 1 holds its item, with
//              slaughter records 101 (which already has a 'CAL' row for M1) and
//              102 (the animal of DIA 1001);
//   receipt 2: permit 3, slaughter record 103 in lot 2;
//   receipt 3: permit 4, nothing slaughtered yet;
//   DIAs 1001 and 1002 of permit 1.
// The permit row is edited as the detail screen edits the list's row: cached,
// saved by the detail base's save, with a before-post rule the test can make refuse.

#include "support/host_session.h"

#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/ui/scripted_dialogs.h"
#include "tracedlots/framework/C_DetailGrid5.h"
#include "tracedlots/lots/U_DesclassificacaoGTA.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <gtest/gtest.h>

namespace {

using namespace lotesrastreados;
using testsupport::HostSession;

// Shown when permits go per lot (gtaPorLote 1) and the permit has no lot. The guard test expects
// it for the lot button on permit 2 and for a DIA tick there, and expects focaSeqLote to be called
// only with this message.
const QString kRecusaSequencia = QString::fromUtf8(
    "OPERAÇÃO NÃO PERMITIDA! Antes de Desclassificar o Lote/DIA é necessário informar a Sequência do Lote. "
    "Por favor verifique!");
// Shown when a DIA is ticked while the permit already has rows in HISTORICO_ANOMALIA_GTA.
const QString kRecusaGTA = QString::fromUtf8("OPERAÇÃO NÃO PERMITIDA! GTA desclassificada! Por favor verifique!");
// Shown when the lot button is pressed while any DIA of the permit has rows in
// HISTORICO_ANOMALIA_DIA.
const QString kRecusaDIA = QString::fromUtf8(
    "OPERAÇÃO NÃO PERMITIDA! Existem DIA´s desclassificados para esta Guia de Trânsito. Por favor verifique!");

// Each test gets its own host session with the small plant. Two cached queries play the detail
// screen's permit row and DIA grid, and a TelaDesclassificacao is wired to them through callbacks.
// recusaGta and recusaDia make the before-post hooks throw, escolha scripts the motive dialog's
// answer, and varios answers whether several DIAs are ticked.
struct Desclassificacao : ::testing::Test {
    void SetUp() override {
        // The SYSDATE_FIXO row inserted next is the value the date checks below compare
        // DATA_DESCLASSIFICACAO and DATA_FECHAMENTO against.
        host.sync();
        // Destination 1 disqualifies M1 with result 'NE'. Its M2 row has flag 0, so
        // ResultadoMotivo gives 'EX' for it. The M2 row of destination 2 is never reached, since
        // order 50 points at destination 1. Of the motives, M3 (VISIB_CURRAL 0) and M4 (ATIVO 0)
        // are never offered, while M2 with ATIVO NULL still is.
        for (const char* s : {
                 "INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2026-12-16 10:30:00')",
                 "INSERT INTO ZELTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_DESTINO_ABATE) "
                 "VALUES (50, 1, 1)",
                 "INSERT INTO ZELTA_PEC.DESTINO_ABATE_MOTIVO VALUES (1, 'M1', 1, 'NE')",
                 "INSERT INTO ZELTA_PEC.DESTINO_ABATE_MOTIVO VALUES (1, 'M2', 0, 'XX')",
                 "INSERT INTO ZELTA_PEC.DESTINO_ABATE_MOTIVO VALUES (2, 'M2', 1, 'ZZ')",
                 "INSERT INTO ZELTA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, VISIB_CURRAL, ATIVO) "
                 "VALUES ('M1', 'PRIMEIRO', 1, 1)",
                 "INSERT INTO ZELTA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, VISIB_CURRAL, ATIVO) "
                 "VALUES ('M2', 'SEGUNDO', 1, NULL)",
                 "INSERT INTO ZELTA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, VISIB_CURRAL, ATIVO) "
                 "VALUES ('M3', 'SO NA CALHA', 0, 1)",
                 "INSERT INTO ZELTA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, VISIB_CURRAL, ATIVO) "
                 "VALUES ('M4', 'FORA DE USO', 1, 0)",
                 "INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (1, 50)",
                 "INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (2, 50)",
                 "INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (3, 50)",
                 "INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, "
                 "QUANTIDADE) VALUES (11, 1, 2)",
                 "INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, "
                 "QUANTIDADE) VALUES (21, 2, 1)",
                 "INSERT INTO ZELTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA) VALUES (1, 50, 1)",
                 "INSERT INTO ZELTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA) VALUES (2, 50, 2)",
                 "INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) "
                 "VALUES (1, 11, 2)",
                 "INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) "
                 "VALUES (2, 21, 1)",
                 "INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE, "
                 "DESCLASSIFICADO, FECHADO) VALUES (1, 1, '1001', 1, 1, 0, 0)",
                 "INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, DESCLASSIFICADO, "
                 "FECHADO) VALUES (2, 1, '1002', 1, 0, 0)",
                 "INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE, "
                 "DESCLASSIFICADO, FECHADO) VALUES (3, 1, '1003', 2, 2, 0, 0)",
                 "INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, DESCLASSIFICADO, "
                 "FECHADO) VALUES (4, 1, '1004', 3, 0, 0)",
                 "INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, DESCLASSIFICADO) VALUES (1001, "
                 "'0000000000001001', 1, 0)",
                 "INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, DESCLASSIFICADO) VALUES (1002, "
                 "'0000000000001002', 1, 0)",
                 "INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE) VALUES (101, 1)",
                 "INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, ID_DIA) VALUES (102, 1, 1001)",
                 "INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE) VALUES (103, 2)",
                 "INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                 "RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (900, 101, 'NE', 'M1', 'CAL')",
             })
            sql(s);

        // One permit row by id. With cached updates, edits stay in the row until the detail base's
        // save applies them, as on the screen.
        gta.SetDatabaseName("Data_Base");
        gta.SQL = {"SELECT G.* FROM ZELTA_PEC.GTA G WHERE G.ID_GTA = :ID"};
        gta.CachedUpdates = true;
        // Only these columns are written back, keyed by the old id. Any other field changed in the
        // row stays in the dataset alone.
        updGta.SQL(data::UpdateKind::Modify) = {
            "UPDATE ZELTA_PEC.GTA SET MARCA_REBANHO = :MARCA_REBANHO, DESCLASSIFICADO = :DESCLASSIFICADO,",
            " DATA_DESCLASSIFICACAO = :DATA_DESCLASSIFICACAO, USUARIO_DESCLASSIFICACAO = :USUARIO_DESCLASSIFICACAO,",
            " MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO, JUSTIFICATIVA = :JUSTIFICATIVA,",
            " FECHADO = :FECHADO, DATA_FECHAMENTO = :DATA_FECHAMENTO, USUARIO_FECHAMENTO = :USUARIO_FECHAMENTO",
            " WHERE ID_GTA = :OLD_ID_GTA"};
        gta.UpdateObject = &updGta;
        // Throwing here makes the post fail, standing for a list rule that refuses. Tests turn
        // recusaGta on to check that no history or flag is left half written.
        gta.BeforePost = [this](data::Query&) {
            if (recusaGta) throw core::Exception("recusado antes de gravar");
        };
        // detalhe.Grava and detalhe.Altera, used by tela.grava, act on this query.
        detalhe.MainTable = &gta;

        dia.SetDatabaseName("Data_Base");
        // TRANSFERIR and MOTIVOS_DESCLAS are computed columns (0 and an empty string), not table
        // columns. They are declared below so the dataset can edit them, and the update statement
        // never writes them.
        dia.SQL = {"SELECT D.*, M.CODIGO, M.DESCRICAO, 0 TRANSFERIR, '' MOTIVOS_DESCLAS",
                   "  FROM ZELTA_PEC.DIA D LEFT JOIN ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M",
                   "    ON M.SIGLA = D.MOTIVO_DESCLASSIFICACAO",
                   " WHERE D.ID_GTA = :GTA ORDER BY D.ID_DIA"};
        // TRANSFERIR is the tick column that marks rows as selected. marcaTransferir sets it to 1
        // on the rows the group question then covers.
        dia.DeclareField("TRANSFERIR", data::FieldType::Float);
        dia.DeclareSelectionField("TRANSFERIR");
        // Holds the chosen motives for display. Tests expect "M1" after a tick and null after the
        // untick.
        dia.DeclareField("MOTIVOS_DESCLAS", data::FieldType::String, 70);
        dia.CachedUpdates = true;
        // A DIA post writes back only the flag and the motive, keyed by the old id.
        updDia.SQL(data::UpdateKind::Modify) = {
            "UPDATE ZELTA_PEC.DIA SET DESCLASSIFICADO = :DESCLASSIFICADO,",
            " MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO WHERE ID_DIA = :OLD_ID_DIA"};
        dia.UpdateObject = &updDia;
        // With recusaDia set, the DIA post throws. ADiaRowThatCannotBeWrittenTakesNoHistory
        // expects no history to be recorded then.
        dia.BeforePost = [this](data::Query&) {
            if (recusaDia) throw core::Exception("DIA recusado");
        };
        // every post of a DIA row is written at once
        dia.AfterPost = [](data::Query& q) {
            // Apply and commit right after each post, so a DIA change reaches the database at
            // once. That is why DIA flags can be read with um() without any separate save, and why
            // a tick the grid posts early is already in the table.
            q.ApplyUpdates();
            q.CommitUpdates();
        };

        tela.gta = &gta;
        tela.dia = &dia;
        // 0 means permits are not per lot, so the missing-sequence guard stays quiet. The guard
        // test sets 1.
        tela.gtaPorLote = core::Variant(0);
        // Save, then put the row back in edit, as the screen keeps it. Tests that need the second
        // save refused swap in a version that sets recusaGta after the first save.
        tela.grava = [this] {
            detalhe.Grava();
            detalhe.Altera();
        };
        // Runs the traceability statement for the permit's receipt. A non-empty result means there
        // are carcasses, which selects the longer question and the per-carcass HISTORICO_ANOMALIA
        // rows. Receipt 3 (permit 4) has none.
        tela.temAbates = [this] {
            data::Query q;
            q.SetDatabaseName("Data_Base");
            q.SQL = SqlRastreabilidade();
            q.ParamByName("ID_RECEBIMENTO_GADO").SetValue(gta.FieldByName("ID_RECEBIMENTO_GADO").Value());
            q.Open();
            return !q.IsEmpty();
        };
        // Stands in for the motive dialog. It records the statement it was offered and returns
        // escolha: nullopt means the dialog was cancelled, and an empty list means nothing was
        // ticked.
        tela.escolheMotivos = [this](const QString& s) {
            statements << s;
            return escolha;
        };
        // The answer to "are several DIAs ticked", which decides whether the group question is
        // asked.
        tela.variosDIAMarcados = [this] { return varios; };
    }

    void sql(const QString& text) { host.engine().execute(text); }
    QString um(const QString& select) {
        const auto r = host.engine().execute(select);
        return r.rows.empty() ? QStringLiteral("<none>") : r.rows.at(0).at(0).toString();
    }
    // Rows of a history table as "id:motive:result[:point]", in id and motive order.
    QStringList historico(const QString& tabela, const QString& id, const QString& extra = {}) {
        // ORDER BY 1, 2 sorts by id, then motive, so "1:M1:NE" always comes before "1:M2:EX"
        // whatever order the rows were inserted in. extra appends a column, such as
        // PONTO_CONTROLE, giving "101:M1:NE:CAL".
        const auto r = host.engine().execute("SELECT " + id + ", MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO" +
                                             extra + " FROM ZELTA_PEC." + tabela + " ORDER BY 1, 2");
        QStringList out;
        for (const auto& row : r.rows) {
            QStringList cols;
            for (const auto& v : row) cols << v.toString();
            out << cols.join(':');
        }
        return out;
    }
    QStringList cur() { return historico("HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", ", PONTO_CONTROLE"); }
    QStringList doGta() { return historico("HISTORICO_ANOMALIA_GTA", "ID_GTA"); }
    QStringList doDia() { return historico("HISTORICO_ANOMALIA_DIA", "ID_DIA"); }

    // Both queries are closed before their parameter changes so the new id takes effect. The
    // permit row is left in Edit as the detail screen holds it, while the DIAs stay browsing.
    void abreGta(int id) {
        gta.Close();
        gta.ParamByName("ID").SetAsInteger(id);
        gta.Open();
        gta.Edit();  // the detail screen edits its row
        dia.Close();
        dia.ParamByName("GTA").SetAsInteger(id);
        dia.Open();
    }
    // The user ticks "Desclassificado" on a DIA row; a grid may post the tick before the handler runs.
    void marcaDia(int id, int valor, bool gradePosta = false) {
        // The tick's prior value is taken before the edit and handed to DesclassificadoDIAMudou,
        // which the refusal tests expect to set the field back to it.
        ASSERT_TRUE(dia.Locate("ID_DIA", id));
        const core::Variant anterior = dia.FieldByName("DESCLASSIFICADO").Value();
        dia.Edit();
        dia.FieldByName("DESCLASSIFICADO").SetAsInteger(valor);
        // gradePosta posts the tick first, so AfterPost has already written the 1 to the table
        // before the handler runs. This is the case ATickTheGridPostedAtOnce… checks is written
        // back.
        if (gradePosta) dia.Post();
        DesclassificadoDIAMudou(tela, anterior, true);
    }
    // The post goes through AfterPost, but TRANSFERIR is not in the update statement, so the tick
    // lives only in the dataset.
    void marcaTransferir(int id) {
        ASSERT_TRUE(dia.Locate("ID_DIA", id));
        dia.Edit();
        dia.FieldByName("TRANSFERIR").SetAsInteger(1);
        dia.Post();
    }
    QStringList textos() {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }

    HostSession host;
    ui::ScriptedDialogs dialogs;
    TF_DetailGrid5 detalhe;
    data::Query gta, dia;
    data::UpdateSql updGta, updDia;
    TelaDesclassificacao tela;
    // Starts empty, meaning a cancelled dialog unless a test sets a choice.
    std::optional<QStringList> escolha;
    // Every statement handed to escolheMotivos, in call order. An empty list shows the dialog was
    // never reached.
    QStringList statements;
    bool recusaGta = false, recusaDia = false, varios = false;
};

// A whole-number double (7.0 gives "7") and a 64-bit integer beyond 32 bits both turn into plain
// digits. A fraction, a null, any text and an empty variant all throw instead of becoming an id
// string.
TEST(TextoId, OnlyWholeNumbersBecomeText) {
    EXPECT_EQ(TextoId(core::Variant(7.0)), "7");
    EXPECT_EQ(TextoId(core::Variant(std::int64_t(1234567890123))), "1234567890123");
    for (const core::Variant& v : {core::Variant(1.5), core::Variant::Null(), core::Variant(QStringLiteral("1 OR 1=1")),
                                   core::Variant()}) {
        SCOPED_TRACE(v.toString().toStdString());
        EXPECT_THROW(TextoId(v), core::Exception);
    }
}

// Permit 1 already holds M1 in its history, so only M2 is offered for its lot. DIA 1002 holds M2,
// so only M1 is offered for it. Permit 3 and DIA 1001 have none and get both. M3 and M4 never
// appear.
TEST_F(Desclassificacao, MotiveStatementsOfferVisibleActiveMotivesNotYetRecorded) {
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_GTA VALUES (1, 1, 'NE', 'M1')");
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_DIA VALUES (1, 1002, 'EX', 'M2')");
    struct Case { const char* nome; QString sql; QStringList motivos; };
    const Case cases[] = {
        {"lot of permit 1, which has M1", SqlMotivosLote(core::Variant(1.0)), {"M2"}},
        {"lot of permit 3", SqlMotivosLote(core::Variant(3.0)), {"M1", "M2"}},
        {"DIA 1002, which has M2", SqlMotivosDIA(core::Variant(1002.0)), {"M1"}},
        {"DIA 1001", SqlMotivosDIA(core::Variant(1001.0)), {"M1", "M2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        // ORDER BY 1 is appended so the motive list compares in a fixed order.
        const auto r = host.engine().execute(c.sql + " ORDER BY 1");
        QStringList motivos;
        for (const auto& row : r.rows) motivos << row.at(0).toString();
        EXPECT_EQ(motivos, c.motivos);
        // The second column is what the multiple-choice dialog shows as the description.
        EXPECT_EQ(r.columns[1].name, QString::fromUtf8("Descrição"));
    }
}

// A permit with history lists its history rows with descriptions. Permit 1's M2 row (id 1) comes
// after M1 (id 2), so the rows are ordered by motive, not by insertion. Without history, the
// permit's own MOTIVO_DESCLASSIFICACAO appears with the destination's result. With neither, the
// list is empty.
TEST_F(Desclassificacao, MotivesPageListsTheHistoryElseThePermitsOwnMotive) {
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = SqlMotivos();
    // The query is closed and reopened for each id so the new parameter is used.
    const auto linhas = [&](int id) {
        q.Close();
        q.ParamByName("id_gta").SetAsInteger(id);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" + q.Fields(2).AsString();
        return out;
    };
    sql("UPDATE ZELTA_PEC.GTA SET MOTIVO_DESCLASSIFICACAO = 'M1' WHERE ID_GTA IN (1, 3)");
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_GTA VALUES (1, 1, 'EX', 'M2')");
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_GTA VALUES (2, 1, 'NE', 'M1')");
    EXPECT_EQ(linhas(1), QStringList({"M1:PRIMEIRO:NE", "M2:SEGUNDO:EX"}));
    EXPECT_EQ(linhas(3), QStringList({"M1:PRIMEIRO:NE"}));  // no history: its own motive
    EXPECT_EQ(linhas(4), QStringList());                    // neither
}

// M1 on destination 1 has flag 1 and gives its 'NE'. M2's row has flag 0, and M9 has no row, so
// both fall back to 'EX'.
TEST_F(Desclassificacao, ResultIsTheDestinationsDisqualifyingRowElseEX) {
    EXPECT_EQ(ResultadoMotivo(core::Variant(1.0), "M1").toString(), "NE");
    EXPECT_EQ(ResultadoMotivo(core::Variant(1.0), "M2").toString(), "EX");  // its row does not disqualify
    EXPECT_EQ(ResultadoMotivo(core::Variant(1.0), "M9").toString(), "EX");
}

// With carcasses, the pending MARCA_REBANHO edit is saved along the way, and two permit history
// rows are written. Carcass rows are added once per motive: 101 already had M1 at 'CAL', so it
// gains only M2 at 'CUR'. Carcass 102 gains both, and 103, on receipt 2, is untouched.
TEST_F(Desclassificacao, LotWithCarcassesRecordsEveryCarcassOfTheReceiptOncePerMotive) {
    abreGta(1);
    gta.FieldByName("MARCA_REBANHO").SetAsString("XP");  // pending edit: saved first
    escolha = QStringList{"M1", "M2"};
    dialogs.answers = {ui::mrYes};
    ASSERT_EQ(DesclassificaLote(tela), FimAcao::Feita);

    EXPECT_EQ(textos(), QStringList({QString::fromUtf8("Deseja realmente Desclassificar todas as Carcaças pesadas "
                                                       "deste lote?")}));
    EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Warning);
    ASSERT_EQ(statements.size(), 1);
    // The statement is filtered on this permit's history, which is how motives already recorded
    // are left out.
    EXPECT_TRUE(statements[0].endsWith("h.id_gta = 1)")) << statements[0].toStdString();
    EXPECT_EQ(doGta(), QStringList({"1:M1:NE", "1:M2:EX"}));
    // 101 had M1 from the control point; 103 belongs to another receipt
    EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL", "101:M2:EX:CUR", "102:M1:NE:CUR", "102:M2:EX:CUR"}));
    // Flag, date, user and mark are joined into one string so a single query checks that the
    // action's own save also carried the pending mark.
    EXPECT_EQ(um("SELECT DESCLASSIFICADO || ' ' || TO_CHAR(DATA_DESCLASSIFICACAO, 'YYYY-MM-DD') || ' ' || USUARIO_DESCLASSIFICACAO || ' ' "
                 "|| MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"),
              "1 2026-12-16 " + UsuarioBanco() + " XP");
    // After the action the row is back in Edit with nothing pending and no transaction left open.
    EXPECT_EQ(gta.State(), data::DataSetState::Edit);
    EXPECT_FALSE(gta.UpdatesPending());
    EXPECT_FALSE(host.engine().inTransaction());

    // a second permit of the same receipt: its carcasses already carry both motives
    abreGta(2);
    // Permit 2 shares receipt 1 and escolha still holds M1 and M2. The carcass rows stay at 4, so
    // no motive is recorded twice for a carcass.
    dialogs.answers = {ui::mrYes};
    ASSERT_EQ(DesclassificaLote(tela), FimAcao::Feita);
    EXPECT_EQ(cur().size(), 4);
}

// Permit 4's receipt has no slaughter records, so the short question is asked and only the permit
// history row is written. The carcass table keeps its one seeded row.
TEST_F(Desclassificacao, LotWithoutCarcassesAsksTheShortQuestionAndWritesOnlyPermitRows) {
    abreGta(4);
    escolha = QStringList{"M1"};
    dialogs.answers = {ui::mrYes};
    ASSERT_EQ(DesclassificaLote(tela), FimAcao::Feita);
    EXPECT_EQ(textos(), QStringList({"Deseja realmente Desclassificar o lote?"}));
    EXPECT_EQ(doGta(), QStringList({"4:M1:NE"}));
    EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL"}));
}

// All three ways out return Desistiu and write nothing. Only an empty choice adds the message that
// a motive is required.
TEST_F(Desclassificacao, LotStopsOnNoOnCancelAndOnAnEmptyChoice) {
    struct Case { const char* nome; int resposta; std::optional<QStringList> escolha; QStringList textos; };
    const QString pergunta = QString::fromUtf8("Deseja realmente Desclassificar todas as Carcaças pesadas deste lote?");
    const Case cases[] = {
        {"No to the question", ui::mrNo, QStringList{"M1"}, {pergunta}},
        {"choice cancelled", ui::mrYes, std::nullopt, {pergunta}},
        {"nothing ticked", ui::mrYes, QStringList{}, {pergunta, QString::fromUtf8("É Necessário selecionar um motivo!")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        abreGta(1);
        dialogs.messages.clear();
        dialogs.answers = {c.resposta};
        escolha = c.escolha;
        EXPECT_EQ(DesclassificaLote(tela), FimAcao::Desistiu);
        EXPECT_EQ(textos(), c.textos);
        EXPECT_EQ(doGta(), QStringList());
        EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"), "0");
    }
}

// Undoing removes the lot's motives from every carcass of the receipt, including the seeded 'CAL'
// row of 101. Carcass 103 belongs to receipt 2, so its 'CAL' row stays.
TEST_F(Desclassificacao, CancellingTheLotRemovesItsMotivesFromEveryCarcassWhateverThePoint) {
    abreGta(1);
    escolha = QStringList{"M1", "M2"};
    dialogs.answers = {ui::mrYes};
    ASSERT_EQ(DesclassificaLote(tela), FimAcao::Feita);
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA VALUES (901, 103, 'NE', 'M1', 'CAL')");  // another receipt's
    // Motive and justification are set directly in the table, then the row is reread, so the test
    // sees the undo clear them. The expected "0||||" is the flag 0 followed by four empty fields.
    sql("UPDATE ZELTA_PEC.GTA SET MOTIVO_DESCLASSIFICACAO = 'M1', JUSTIFICATIVA = 'X' WHERE ID_GTA = 1");
    abreGta(1);

    dialogs.messages.clear();
    dialogs.answers = {ui::mrYes};
    ASSERT_EQ(ClassificaLote(tela), FimAcao::Feita);
    EXPECT_EQ(textos(), QStringList({QString::fromUtf8("Deseja realmente cancelar a desclassificação que foi feita no "
                                                       "lote?")}));
    EXPECT_EQ(doGta(), QStringList());
    EXPECT_EQ(cur(), QStringList({"103:M1:NE:CAL"}));
    EXPECT_EQ(um("SELECT DESCLASSIFICADO || '|' || MOTIVO_DESCLASSIFICACAO || '|' || JUSTIFICATIVA || '|' || "
                 "DATA_DESCLASSIFICACAO || '|' || USUARIO_DESCLASSIFICACAO FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"),
              "0||||");
}

// The first save inside the action passes, and the one carrying the new state is refused. The
// exception reaches the caller instead of a FimAcao, no history is left, no transaction stays
// open, and the row's flag and date are put back.
TEST_F(Desclassificacao, ALotActionRefusedAtItsSaveLeavesNeitherHistoryNorPendingFlags) {
    abreGta(1);
    escolha = QStringList{"M1", "M2"};
    dialogs.answers = {ui::mrYes};
    tela.grava = [this] {
        detalhe.Grava();
        detalhe.Altera();
        recusaGta = true;  // the first save passes, the one with the new state is refused
    };
    EXPECT_THROW(DesclassificaLote(tela), core::Exception);
    EXPECT_EQ(doGta(), QStringList());
    EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL"}));
    EXPECT_FALSE(host.engine().inTransaction());
    EXPECT_EQ(gta.State(), data::DataSetState::Edit);
    EXPECT_EQ(gta.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
    EXPECT_TRUE(gta.FieldByName("DATA_DESCLASSIFICACAO").IsNull());
    // a later save writes no disqualified state without its history
    recusaGta = false;
    // A later plain save writes the permit as qualified ("0|"), so no disqualified state reaches
    // the table without its history.
    detalhe.Grava();
    EXPECT_EQ(um("SELECT DESCLASSIFICADO || '|' || DATA_DESCLASSIFICACAO FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"), "0|");

    // the same on the way back: the history stays whole and the flags stay set
    tela.grava = [this] {
        // Same in the other direction: the lot is disqualified first, then the undo is refused at
        // its save, leaving the history and the flags as they were.
        detalhe.Grava();
        detalhe.Altera();
    };
    dialogs.answers = {ui::mrYes};
    ASSERT_EQ(DesclassificaLote(tela), FimAcao::Feita);
    tela.grava = [this] {
        detalhe.Grava();
        detalhe.Altera();
        recusaGta = true;
    };
    dialogs.answers = {ui::mrYes};
    EXPECT_THROW(ClassificaLote(tela), core::Exception);
    EXPECT_EQ(doGta(), QStringList({"1:M1:NE", "1:M2:EX"}));
    EXPECT_EQ(cur().size(), 4);
    EXPECT_EQ(gta.FieldByName("DESCLASSIFICADO").AsInteger(), 1);
    EXPECT_FALSE(gta.FieldByName("DATA_DESCLASSIFICACAO").IsNull());
}

// Each guard refuses with an Error message before the dialog is reached (statements stays empty).
// A refused DIA tick is set back to 0.
TEST_F(Desclassificacao, GuardsRefuseWithTheirMessageAndSetTheDiaTickBack) {
    struct Case {
        const char* nome;
        int gta;
        int porLote;
        const char* preparo;
        bool lote;  // the lot button, else the DIA tick
        QString mensagem;
    };
    const Case cases[] = {
        {"lot button, permits per lot, no lot", 2, 1, "", true, kRecusaSequencia},
        {"lot button, a DIA has history", 1, 0,
         "INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_DIA VALUES (5, 1002, 'NE', 'M1')", true, kRecusaDIA},
        {"DIA tick, permit has history", 1, 0, "INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_GTA VALUES (5, 1, 'NE', 'M1')",
         false, kRecusaGTA},
    };
    bool focou = false;
    tela.focaSeqLote = [&] { focou = true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        focou = false;
        // Both history tables are emptied for each case, so only the case's own preparation row
        // triggers a guard.
        sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA_GTA");
        sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA");
        if (*c.preparo) sql(c.preparo);
        abreGta(c.gta);
        // Set after abreGta, so only the case with porLote 1 meets the missing-sequence guard.
        tela.gtaPorLote = core::Variant(c.porLote);
        dialogs.messages.clear();
        escolha = QStringList{"M1"};
        if (c.lote) {
            EXPECT_EQ(DesclassificaLote(tela), FimAcao::Recusada);
        } else {
            marcaDia(1001, 1);
            EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
        }
        ASSERT_EQ(textos(), QStringList({c.mensagem}));
        EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Error);
        EXPECT_EQ(focou, c.mensagem == kRecusaSequencia);
        EXPECT_TRUE(statements.isEmpty());
    }
    // the DIA tick is refused for the missing sequence too
    abreGta(2);
    // Permit 2 has no DIA, so one is added and the DIA query reopened with the same GTA parameter
    // to show it.
    sql("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, DESCLASSIFICADO) VALUES (2001, '0000000000002001', 2, 0)");
    dia.Close();
    dia.Open();
    tela.gtaPorLote = core::Variant(1);
    dialogs.messages.clear();
    marcaDia(2001, 1);
    EXPECT_EQ(textos(), QStringList({kRecusaSequencia}));
    EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
}

// The tick records M1 for DIA 1001 and keeps the M2 row already there. Carcass 102, the animal of
// DIA 1001, gains M1 at 'CUR' while 101 is untouched. The row ends browsing with "M1" shown.
TEST_F(Desclassificacao, DiaTickWritesTheFlagWithItsHistoryAndUntickingDeletesAllOfIt) {
    abreGta(1);
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_DIA VALUES (50, 1001, 'EX', 'M2')");  // left by an earlier choice
    escolha = QStringList{"M1"};
    marcaDia(1001, 1);
    ASSERT_EQ(statements.size(), 1);
    EXPECT_TRUE(statements[0].endsWith("h.id_dia = 1001)"));
    EXPECT_EQ(doDia(), QStringList({"1001:M1:NE", "1001:M2:EX"}));
    EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL", "102:M1:NE:CUR"}));
    EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1001"), "1");
    EXPECT_EQ(dia.State(), data::DataSetState::Browse);
    EXPECT_EQ(dia.FieldByName("MOTIVOS_DESCLAS").AsString(), "M1");
    EXPECT_FALSE(host.engine().inTransaction());

    // A 'CAL' row for carcass 102 is added. Unticking then removes it along with the DIA's history
    // and the 'CUR' row, while carcass 101, not DIA 1001's animal, keeps its row.
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA VALUES (902, 102, 'NE', 'M2', 'CAL')");
    bool codigoTravado = false;
    // Unticking is expected to call codigoNaoEditavel.
    tela.codigoNaoEditavel = [&] { codigoTravado = true; };
    marcaDia(1001, 0);
    EXPECT_TRUE(codigoTravado);
    EXPECT_EQ(doDia(), QStringList());
    EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL"}));
    EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1001"), "0");
    EXPECT_TRUE(dia.FieldByName("MOTIVOS_DESCLAS").IsNull());
}

// A cancelled choice shows no message, and an empty one shows the required-motive message. Either
// way the flag stays 0 in the dataset and in the table.
TEST_F(Desclassificacao, DiaChoiceCancelledOrEmptyLeavesTheDiaQualified) {
    for (const auto& c : {std::optional<QStringList>(), std::optional<QStringList>(QStringList{})}) {
        SCOPED_TRACE(c ? "empty" : "cancelled");
        abreGta(1);
        dialogs.messages.clear();
        escolha = c;
        marcaDia(1001, 1);
        EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
        EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1001"), "0");
        EXPECT_EQ(doDia(), QStringList());
        EXPECT_EQ(textos().size(), c ? 1 : 0);
    }
}

// The DIA post throws. The test expects no history and no carcass rows, and the row back browsing
// with 0 and no transaction open.
TEST_F(Desclassificacao, ADiaRowThatCannotBeWrittenTakesNoHistory) {
    abreGta(1);
    escolha = QStringList{"M1"};
    recusaDia = true;
    EXPECT_THROW(marcaDia(1001, 1), core::Exception);
    EXPECT_EQ(doDia(), QStringList());
    EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL"}));
    EXPECT_EQ(dia.State(), data::DataSetState::Browse);
    EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
    EXPECT_FALSE(host.engine().inTransaction());
}

// Yes records M1 for both ticked DIAs, and 1002 keeps its earlier M2 row. Both flags become 1 (SUM
// 2), and the cursor returns to the clicked DIA 1001.
TEST_F(Desclassificacao, GroupQuestionRecordsTheMotivesForEveryTickedRow) {
    const QString pergunta = "Deseja Inserir os motivos (M1), para todos registros selecionados?";
    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_DIA VALUES (50, 1002, 'EX', 'M2')");
    varios = true;
    escolha = QStringList{"M1"};

    // Yes: both ticked rows, each keeping the rows it had; back on the clicked row
    abreGta(1);
    marcaTransferir(1001);
    marcaTransferir(1002);
    dialogs.answers = {ui::mrYes};
    marcaDia(1001, 1);
    EXPECT_EQ(doDia(), QStringList({"1001:M1:NE", "1002:M1:NE", "1002:M2:EX"}));
    EXPECT_EQ(um("SELECT SUM(DESCLASSIFICADO) FROM ZELTA_PEC.DIA"), "2");
    EXPECT_EQ(dia.FieldByName("ID_DIA").AsInteger(), 1001);
    EXPECT_EQ(dia.State(), data::DataSetState::Browse);

    // Yes with the clicked row not ticked: only the ticked one is recorded and written
    sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA");
    // Reset so the second case starts with no history and every flag at 0.
    sql("UPDATE ZELTA_PEC.DIA SET DESCLASSIFICADO = 0");
    abreGta(1);
    marcaTransferir(1002);
    dialogs.answers = {ui::mrYes};
    // With only 1002 ticked, Yes records and flags 1002 alone, and the clicked 1001 stays 0 in the
    // table and the dataset.
    marcaDia(1001, 1);
    EXPECT_EQ(doDia(), QStringList({"1002:M1:NE"}));
    EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1001"), "0");
    EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1002"), "1");
    ASSERT_TRUE(dia.Locate("ID_DIA", 1001));
    EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
}

// No to the group question records the motives for the clicked DIA alone, as
// with one DIA: flagged with its history, whether the grid posted the tick
// before asking or not; the other ticked row stays as it was.
TEST_F(Desclassificacao, NoToTheGroupQuestionDisqualifiesTheClickedDiaAloneWithItsMotives) {
    const QString pergunta = "Deseja Inserir os motivos (M1), para todos registros selecionados?";
    varios = true;
    escolha = QStringList{"M1"};
    // Runs once with the tick still in edit and once with the grid having posted it, and expects
    // the same result from both.
    for (bool gradePosta : {false, true}) {
        SCOPED_TRACE(gradePosta ? "the grid posted the tick" : "the tick still in edit");
        sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA");
        // Only the 'CUR' carcass rows are removed, so each pass starts from the seeded 'CAL' row
        // of 101.
        sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA WHERE PONTO_CONTROLE = 'CUR'");
        sql("UPDATE ZELTA_PEC.DIA SET DESCLASSIFICADO = 0");
        sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_DIA VALUES (50, 1002, 'EX', 'M2')");
        abreGta(1);
        marcaTransferir(1001);
        marcaTransferir(1002);
        dialogs.messages.clear();
        dialogs.answers = {ui::mrNo};
        marcaDia(1001, 1, gradePosta);
        EXPECT_EQ(textos(), QStringList({pergunta}));
        EXPECT_EQ(dialogs.messages.at(0).icon, ui::MsgIcon::Question);
        EXPECT_EQ(doDia(), QStringList({"1001:M1:NE", "1002:M2:EX"}));
        EXPECT_EQ(cur(), QStringList({"101:M1:NE:CAL", "102:M1:NE:CUR"}));
        EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1001"), "1");
        EXPECT_EQ(um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1002"), "0");
        EXPECT_EQ(dia.FieldByName("ID_DIA").AsInteger(), 1001);
        EXPECT_EQ(dia.State(), data::DataSetState::Browse);
        EXPECT_EQ(dia.FieldByName("MOTIVOS_DESCLAS").AsString(), "M1");
        EXPECT_FALSE(host.engine().inTransaction());
    }
}

// Closing saves the pending mark first and focuses the permit number. The table shows the permit
// closed with today's date, while the row stays in Edit holding FECHADO 1 and the user, with those
// values still pending.
TEST_F(Desclassificacao, ClosingSavesPendingEditsFirstAndTheServerClosesAfterThePost) {
    abreGta(1);
    gta.FieldByName("MARCA_REBANHO").SetAsString("XP");
    bool focou = false;
    tela.focaNumeroGTA = [&] { focou = true; };
    dialogs.answers = {ui::mrYes};
    ASSERT_TRUE(FechaGTA(tela));
    EXPECT_TRUE(focou);
    EXPECT_EQ(textos(), QStringList({"Deseja Fechar a GTA?"}));
    EXPECT_EQ(um("SELECT FECHADO || ' ' || MARCA_REBANHO || ' ' || TO_CHAR(DATA_FECHAMENTO, 'YYYY-MM-DD') FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"),
              "1 XP 2026-12-16");
    EXPECT_EQ(gta.State(), data::DataSetState::Edit);
    EXPECT_EQ(gta.FieldByName("FECHADO").AsInteger(), 1);
    EXPECT_EQ(gta.FieldByName("USUARIO_FECHAMENTO").AsString(), UsuarioBanco());
    EXPECT_TRUE(gta.UpdatesPending());  // the values wait in the row for the next save too

    // reopening does not save first
    detalhe.Grava();
    // Reopening does not save first: the table gets FECHADO 0 and a null date but keeps the saved
    // mark "XP", while the dataset keeps the unsaved "YZ".
    detalhe.Altera();
    gta.FieldByName("MARCA_REBANHO").SetAsString("YZ");
    dialogs.answers = {ui::mrYes};
    ASSERT_TRUE(ReabreGTA(tela));
    EXPECT_EQ(um("SELECT NVL(FECHADO, 9) || ' ' || MARCA_REBANHO || ' ' || NVL(DATA_FECHAMENTO, '-') FROM "
                 "ZELTA_PEC.GTA WHERE ID_GTA = 1"),
              "0 XP -");
    EXPECT_EQ(gta.FieldByName("FECHADO").AsInteger(), 0);
    EXPECT_TRUE(gta.FieldByName("DATA_FECHAMENTO").IsNull());
    EXPECT_EQ(gta.FieldByName("MARCA_REBANHO").AsString(), "YZ");

    // Answering No returns false and leaves the table open.
    dialogs.answers = {ui::mrNo};
    EXPECT_FALSE(FechaGTA(tela));
    EXPECT_EQ(um("SELECT FECHADO FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"), "0");
}

// Closing posts first: a refused post leaves the server alone. Reopening calls
// the server first: a permit the rules now refuse is open all the same, its
// row in edit with the new values for the user to correct.
TEST_F(Desclassificacao, ARefusedPostStopsAClosingButNotAReopening) {
    abreGta(1);
    dialogs.answers = {ui::mrYes};
    recusaGta = true;
    // With nothing to save first, the refusal comes at the close's own post. The table stays open
    // and the row keeps FECHADO 0 and a null date.
    tela.grava = [] {};  // nothing pending: the refusal comes at the close's own post
    EXPECT_THROW(FechaGTA(tela), core::Exception);
    EXPECT_EQ(um("SELECT FECHADO FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"), "0");
    EXPECT_EQ(gta.State(), data::DataSetState::Edit);
    EXPECT_EQ(gta.FieldByName("FECHADO").AsInteger(), 0);
    EXPECT_TRUE(gta.FieldByName("DATA_FECHAMENTO").IsNull());

    // Closed directly in the table, then reread so the row shows the closed state.
    sql("UPDATE ZELTA_PEC.GTA SET FECHADO = 1, USUARIO_FECHAMENTO = 'ZELTA' WHERE ID_GTA = 1");
    recusaGta = false;
    abreGta(1);
    // as the list's rules refuse: a message, then the silent abort
    gta.BeforePost = [](data::Query&) {
        // A rule that shows its message and then aborts silently. ReabreGTA still returns true and
        // the table is reopened, while the message follows the question and the row stays in Edit
        // with the reopened values.
        ui::dialogs().MessageBox("regra recusou", {}, ui::MsgIcon::Information, ui::MsgButtons::Ok);
        throw core::Abort();
    };
    dialogs.messages.clear();
    dialogs.answers = {ui::mrYes};
    EXPECT_TRUE(ReabreGTA(tela));
    EXPECT_EQ(textos(), QStringList({"Deseja Reabrir a GTA?", "regra recusou"}));
    EXPECT_EQ(um("SELECT NVL(FECHADO, 9) || NVL(USUARIO_FECHAMENTO, '-') FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"), "0-");
    EXPECT_EQ(gta.State(), data::DataSetState::Edit);
    EXPECT_EQ(gta.FieldByName("FECHADO").AsInteger(), 0);
    EXPECT_TRUE(gta.FieldByName("USUARIO_FECHAMENTO").IsNull());
}

// Each time the grid has already written the tick and nothing gets recorded (a cancelled dialog, a
// refusal because of permit history, or Yes to the group question with the clicked row not
// ticked), the clicked DIA's flag is written back to 0. Only the ticked 1002 keeps 1.
TEST_F(Desclassificacao, ATickTheGridPostedAtOnceIsWrittenBackWhenNothingIsRecorded) {
    const auto flag = [this](int id) {
        return um("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = " + QString::number(id));
    };
    abreGta(1);
    escolha = std::nullopt;
    marcaDia(1001, 1, true);
    EXPECT_EQ(flag(1001), "0");

    sql("INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA_GTA VALUES (5, 1, 'NE', 'M1')");
    marcaDia(1001, 1, true);  // refused: the permit has history
    EXPECT_EQ(flag(1001), "0");
    sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA_GTA");

    // group question answered Yes, the clicked row not ticked
    varios = true;
    escolha = QStringList{"M1"};
    marcaTransferir(1002);
    dialogs.answers = {ui::mrYes};
    marcaDia(1001, 1, true);
    EXPECT_EQ(flag(1001), "0");
    EXPECT_EQ(flag(1002), "1");
    EXPECT_EQ(doDia(), QStringList({"1002:M1:NE"}));
}

}  // namespace
