#include "tracedlots/lots/U_DesclassificacaoGTA.h"

#include "platform/core/exception.h"
#include "platform/data/custom_connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tracedlots/framework/C_DetailGrid5.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <cmath>
#include <vector>

namespace lotesrastreados {

namespace {

const char* const kRecusaSequencia = "OPERAÇÃO NÃO PERMITIDA! Antes de Desclassificar o Lote/DIA é necessário "
                                     "informar a Sequência do Lote. Por favor verifique!";
const char* const kRecusaGTA = "OPERAÇÃO NÃO PERMITIDA! GTA desclassificada! Por favor verifique!";
const char* const kRecusaDIA = "OPERAÇÃO NÃO PERMITIDA! Existem DIA´s desclassificados para esta Guia de Trânsito. "
                               "Por favor verifique!";
const char* const kSemMotivo = "É Necessário selecionar um motivo!";

bool ehUm(const core::Variant& v) { return !v.isNullOrEmpty() && v.toDouble() == 1; }
bool emEdicao(const data::Query& q) {
    return q.State() == data::DataSetState::Edit || q.State() == data::DataSetState::Insert;
}
void editando(data::Query& q) {
    if (!emEdicao(q)) q.Edit();
}
core::Variant valor(const data::Query& q, const char* campo) { return q.FieldByName(campo).Value(); }

// The codes chosen under a scratch key, in the order the database gives them.
QStringList codigosDaClausula(int chave) {
    DbQuery q;
    q.SQL = {"SELECT CARACTER FROM ZELTA.CLAUSULA_IN WHERE CHAVE = :CHAVE AND CARACTER IS NOT NULL"};
    q.ParamByName("CHAVE").SetAsInteger(chave);
    q.Open();
    QStringList codigos;
    for (q.First(); !q.Eof(); q.Next()) codigos << q.Fields(0).AsString();
    return codigos;
}

bool existe(const data::StringList& sql, const char* parametro, const core::Variant& id) {
    DbQuery q;
    q.SQL = sql;
    q.ParamByName(parametro).SetValue(id);
    q.Open();
    return !q.IsEmpty();
}

// Starts a transaction unless one is open, commits what is still open after
// `passos`, and on any failure rolls back and raises again.
template <class Passos>
void naTransacao(data::CustomConnection& db, Passos&& passos) {
    if (!db.InTransaction()) db.StartTransaction();
    try {
        passos();
        if (db.InTransaction()) db.Commit();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        throw;
    }
}

// Values of some columns of the current row, to give back after a failure.
struct Colunas {
    std::vector<const char*> nomes;
    std::vector<core::Variant> valores;

    Colunas(const data::Query& q, std::vector<const char*> campos) : nomes(std::move(campos)) {
        for (const char* c : nomes) valores.push_back(valor(q, c));
    }
    // The row is left in edit with these values, whatever state the failure left it in.
    void repoe(data::Query& q) const noexcept {
        try {
            editando(q);
            for (std::size_t i = 0; i < nomes.size(); ++i) q.FieldByName(nomes[i]).SetValue(valores[i]);
        } catch (...) {  // the action's own failure is the one the user must see
        }
    }
};

// Step 6 of both lot actions: pending edits saved first on their own; then the
// row's new state posted, whose rules may ask or refuse before the write lock
// is taken; then the history and the row written and committed together. A
// failure gives the row its lot columns back, so no later save writes a state
// the history does not hold.
void gravaLote(const TelaDesclassificacao& tela, const std::function<void()>& historico,
               const std::function<void()>& novoEstado) {
    data::Query& gta = *tela.gta;
    tela.grava();
    const Colunas antes(gta, {"DESCLASSIFICADO", "DATA_DESCLASSIFICACAO", "USUARIO_DESCLASSIFICACAO",
                              "MOTIVO_DESCLASSIFICACAO", "JUSTIFICATIVA"});
    try {
        editando(gta);
        novoEstado();
        gta.Post();
        naTransacao(BancoDe(gta), [&] {
            historico();
            tela.grava();  // its commit takes the history rows with the permit row
        });
    } catch (const TRegistroRelido&) {  // the row is as stored now: nothing to give back
        throw;
    } catch (...) {
        antes.repoe(gta);
        throw;
    }
}

// Writes the current DIA row together with its history. The row is posted
// first, so its rules' questions come before the write lock; then the
// statements and the row's write commit as one. A failure leaves the row as
// the database holds it.
void gravaDIA(const TelaDesclassificacao& tela, const std::function<void()>& historico,
              const std::function<void()>& novoEstado) {
    data::Query& dia = *tela.dia;
    const core::Variant id = valor(dia, "ID_DIA");
    try {
        editando(dia);
        novoEstado();
        const auto aposPost = PostaAntesDaTransacao(dia);
        naTransacao(BancoDe(dia), [&] {
            historico();
            dia.ApplyUpdates();
        });
        dia.CommitUpdates();
        if (aposPost) aposPost(dia);
    } catch (const data::RowChangedError&) {
        if (tela.diaAlterado) tela.diaAlterado();
        throw TRegistroRelido();
    } catch (...) {
        try {
            if (emEdicao(dia)) {
                dia.Cancel();
            } else {  // written into the cache, then rolled back: read the rows again
                dia.Close();
                dia.Open();
                dia.Locate("ID_DIA", id);
            }
        } catch (...) {  // the write's failure is the one to report
        }
        throw;
    }
}

void requalificaDIA(const TelaDesclassificacao& tela) {
    data::Query& dia = *tela.dia;
    if (tela.codigoNaoEditavel) tela.codigoNaoEditavel();
    const core::Variant id = valor(dia, "ID_DIA");
    gravaDIA(tela, [&] { ApagaAnomaliaDIA(id); },
             [&] {
                 for (const char* c : {"CODIGO", "DESCRICAO", "MOTIVO_DESCLASSIFICACAO", "MOTIVOS_DESCLAS"})
                     dia.FieldByName(c).Clear();
                 // the flag follows the history that was just deleted
                 dia.FieldByName("DESCLASSIFICADO").SetAsInteger(0);
             });
}

void desclassificaDIA(const TelaDesclassificacao& tela, const QString& motivos) {
    data::Query& dia = *tela.dia;
    const core::Variant recebimento = valor(*tela.gta, "ID_RECEBIMENTO_GADO");
    const core::Variant id = valor(dia, "ID_DIA");
    gravaDIA(tela, [&] { InsereAnomaliaDIA(recebimento, id); },
             [&] {
                 dia.FieldByName("DESCLASSIFICADO").SetAsInteger(1);
                 dia.FieldByName("MOTIVOS_DESCLAS").SetAsString(motivos);
             });
}

// Steps 1 to 3 shared by both lot actions.
bool preparaAcaoLote(const TelaDesclassificacao& tela) {
    if (emEdicao(*tela.dia)) tela.dia->Post();
    if (!VerificaSequenciaLote(tela) || !VerificaDIADesclassificado(tela)) return false;
    LimpaClausulaIn(kClausulaMotivosLote);
    return true;
}

bool pergunta(const QString& texto, ui::MsgIcon icone) {
    return MessageDlg(texto, icone, ui::MsgButtons::YesNo) == ui::mrYes;
}

// The server's routine, which commits by itself.
void chamaRotinaFechamento(data::Query& gta, const QString& chamada) {
    data::Query bloco;
    bloco.SetConnection(&BancoDe(gta));
    bloco.SQL = {" begin ", chamada, "  commit ;", " end;"};
    bloco.ParamByName("id_gta").SetValue(valor(gta, "ID_GTA"));
    bloco.ExecSQL();
}

// What the closing routine stored is what the row has read, so the next save of
// the row does not take the routine's own write for another user's.
void leFechamentoGravado(data::Query& gta) {
    data::Query lidos;
    lidos.SetConnection(&BancoDe(gta));
    lidos.SQL = {"SELECT FECHADO, DATA_FECHAMENTO, USUARIO_FECHAMENTO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID_GTA"};
    lidos.ParamByName("ID_GTA").SetValue(valor(gta, "ID_GTA"));
    lidos.Open();
    if (lidos.IsEmpty()) return;
    for (const char* c : {"FECHADO", "DATA_FECHAMENTO", "USUARIO_FECHAMENTO"})
        gta.SetReadValue(c, lidos.FieldByName(c).Value());
}

}  // namespace

QString TextoId(const core::Variant& id) {
    if (id.isInteger()) return QString::number(id.toInt64());
    if (id.isNumeric()) {
        const double v = id.toDouble();
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) <= 9007199254740992.0)
            return QString::number(static_cast<long long>(v));
    }
    throw core::Exception("Identificador inválido: " + id.toString());
}

data::StringList SqlMotivos() {
    return {"SELECT H.MOTIVO_DESCLASSIFICACAO, M.DESCRICAO, H.RESULTADO_CLASSIFICACAO",
            "  FROM ZELTA_PEC.HISTORICO_ANOMALIA_GTA H",
            "  LEFT JOIN ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = H.MOTIVO_DESCLASSIFICACAO",
            " WHERE H.ID_GTA = :id_gta",
            "UNION ALL",
            "SELECT G.MOTIVO_DESCLASSIFICACAO, M.DESCRICAO, 'NE' RESULTADO_CLASSIFICACAO",
            "  FROM ZELTA_PEC.GTA G",
            "  LEFT JOIN ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = G.MOTIVO_DESCLASSIFICACAO",
            " WHERE G.ID_GTA = :id_gta",
            "   AND G.MOTIVO_DESCLASSIFICACAO IS NOT NULL",
            "   AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.HISTORICO_ANOMALIA_GTA H2 WHERE H2.ID_GTA = G.ID_GTA)",
            " ORDER BY 1"};
}

QString SqlMotivosLote(const core::Variant& idGta) {
    return "SELECT m.sigla \"Motivo\", m.descricao \"Descrição\" FROM zelta_pec.motivo_desclassificacao m"
           " WHERE m.visib_curral = 1"
           " and nvl(m.ativo,1) = 1"
           " and not exists (select 1 from zelta_pec.historico_anomalia_gta h"
           "                  where h.motivo_desclassificacao = m.sigla and h.id_gta = " +
           TextoId(idGta) + ")";
}

QString SqlMotivosDIA(const core::Variant& idDia) {
    return "SELECT m.sigla \"Motivo\", m.descricao \"Descrição\" FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO m"
           " WHERE m.visib_curral = 1"
           " and nvl(m.ativo,1) = 1"
           " and not exists (select 1 from ZELTA_PEC.HISTORICO_ANOMALIA_DIA h"
           "                  where h.motivo_desclassificacao = m.sigla and h.id_dia = " +
           TextoId(idDia) + ")";
}

core::Variant ResultadoMotivo(const core::Variant& idRecebimentoGado, const QString& motivo) {
    DbQuery q;
    q.SQL = {"SELECT DM.RESULTADO_CLASSIFICACAO",
             "  FROM ZELTA_PEC.RECEBIMENTO_GADO RG, ZELTA_PEC.ORDEM_COMPRA_GADO O, ZELTA_PEC.DESTINO_ABATE_MOTIVO DM",
             " WHERE RG.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO",
             "   AND O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO",
             "   AND DM.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE",
             "   AND DM.MOTIVO_DESCLASSIFICACAO = :MOTIVO",
             "   AND DM.DESCLASSIFICA = 1"};
    q.ParamByName("ID_RECEBIMENTO_GADO").SetValue(idRecebimentoGado);
    q.ParamByName("MOTIVO").SetAsString(motivo);
    q.Open();
    return q.IsEmpty() ? core::Variant(QStringLiteral("EX")) : q.Fields(0).Value();
}

namespace {

// Whose history a statement writes: a permit or a DIA, with its slaughter records.
struct Dono {
    const char* tabela;     // its history table
    const char* chave;      // that table's id column
    const char* coluna;     // the id column there, also the id's parameter
    const char* sequencia;  // of the history table's ids
    QString abates;         // its slaughter records' ids (ID_REGISTRO_ABATE)
};

const Dono& donoGTA() {
    static const Dono d{"ZELTA_PEC.HISTORICO_ANOMALIA_GTA", "ID_HISTORICO_ANOMALIA_GTA", "ID_GTA", "ZELTA_PEC.SQ_HISTORICO_ANOMALIA_GTA",
                        SqlRastreabilidade().Text()};
    return d;
}

const Dono& donoDIA() {
    static const Dono d{"ZELTA_PEC.HISTORICO_ANOMALIA_DIA", "ID_HISTORICO_ANOMALIA_DIA", "ID_DIA", "ZELTA_PEC.SQ_HISTORICO_ANOMALIA_DIA",
                        "SELECT R.ID_REGISTRO_ABATE FROM ZELTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = :ID_DIA"};
    return d;
}

// The ids a statement of `dono` names: the owner's, the receipt's (the permit's slaughter records).
void ligaIds(data::Query& q, const Dono& dono, const core::Variant& id, const core::Variant& idRecebimentoGado) {
    if (data::Param* p = q.FindParam(dono.coluna)) p->SetValue(id);
    if (data::Param* p = q.FindParam("ID_RECEBIMENTO_GADO")) p->SetValue(idRecebimentoGado);
}

// Per motive under the scratch key: the owner's row unless it has that motive,
// and a 'CUR' row on each of its slaughter records that lacks it, both with the
// motive's result at the destination.
void insereAnomalia(const Dono& dono, int chave, const core::Variant& idRecebimentoGado, const core::Variant& id) {
    const QString coluna = dono.coluna;
    for (const QString& motivo : codigosDaClausula(chave)) {
        const core::Variant resultado = ResultadoMotivo(idRecebimentoGado, motivo);
        DbQuery proprio;
        proprio.SQL = {
            "INSERT INTO " + QString(dono.tabela),
            "       (" + QString(dono.chave) + ", " + coluna +
                ", RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO)",
            "SELECT " + QString(dono.sequencia) + ".NEXTVAL, :" + coluna + ", :RESULTADO, :MOTIVO FROM DUAL",
            " WHERE NOT EXISTS (SELECT 1 FROM " + QString(dono.tabela) + " H",
            "                    WHERE H." + coluna + " = :" + coluna + " AND H.MOTIVO_DESCLASSIFICACAO = :MOTIVO)"};
        DbQuery abates;
        abates.SQL = {"INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA",
                      "       (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO,",
                      "        MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)",
                      "SELECT ZELTA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, A.ID_REGISTRO_ABATE, :RESULTADO, :MOTIVO, 'CUR'",
                      "  FROM (" + dono.abates + ") A",
                      " WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.HISTORICO_ANOMALIA HA",
                      "                    WHERE HA.ID_REGISTRO_ABATE = A.ID_REGISTRO_ABATE",
                      "                      AND HA.MOTIVO_DESCLASSIFICACAO = :MOTIVO)"};
        for (data::Query* q : {static_cast<data::Query*>(&proprio), static_cast<data::Query*>(&abates)}) {
            ligaIds(*q, dono, id, idRecebimentoGado);
            q->ParamByName("RESULTADO").SetValue(resultado);
            q->ParamByName("MOTIVO").SetAsString(motivo);
            q->ExecSQL();
        }
    }
}

// The slaughter records' rows of the owner's motives, whatever their control
// point, then the owner's rows.
void apagaAnomalia(const Dono& dono, const core::Variant& idRecebimentoGado, const core::Variant& id) {
    const QString coluna = dono.coluna;
    DbQuery abates;
    abates.SQL = {"DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA",
                  " WHERE ID_REGISTRO_ABATE IN (" + dono.abates + ")",
                  "   AND MOTIVO_DESCLASSIFICACAO IN (SELECT H.MOTIVO_DESCLASSIFICACAO FROM " + QString(dono.tabela) +
                      " H WHERE H." + coluna + " = :" + coluna + ")"};
    DbQuery proprio;
    proprio.SQL = {"DELETE FROM " + QString(dono.tabela) + " WHERE " + coluna + " = :" + coluna};
    for (data::Query* q : {static_cast<data::Query*>(&abates), static_cast<data::Query*>(&proprio)}) {
        ligaIds(*q, dono, id, idRecebimentoGado);
        q->ExecSQL();
    }
}

}  // namespace

void InsereAnomaliaLote(const core::Variant& idRecebimentoGado, const core::Variant& idGta) {
    insereAnomalia(donoGTA(), kClausulaMotivosLote, idRecebimentoGado, idGta);
}

void ApagaAnomaliaLote(const core::Variant& idRecebimentoGado, const core::Variant& idGta) {
    apagaAnomalia(donoGTA(), idRecebimentoGado, idGta);
}

void InsereAnomaliaDIA(const core::Variant& idRecebimentoGado, const core::Variant& idDia) {
    insereAnomalia(donoDIA(), kClausulaMotivosDIA, idRecebimentoGado, idDia);
}

void ApagaAnomaliaDIA(const core::Variant& idDia) { apagaAnomalia(donoDIA(), {}, idDia); }

bool DIATemAnomalia(const core::Variant& idDia) {
    return existe({"select 1 from zelta_pec.historico_anomalia_dia h where h.id_dia = :ID_DIA"}, "ID_DIA", idDia);
}

bool GTATemAnomalia(const core::Variant& idGta) {
    return existe({"select 1 from zelta_pec.historico_anomalia_gta h where h.id_gta = :ID_GTA"}, "ID_GTA", idGta);
}

bool DIAsDaGTATemAnomalia(const core::Variant& idGta) {
    return existe({"select 1 from zelta_pec.historico_anomalia_dia h, zelta_pec.dia d",
                   " where d.id_dia = h.id_dia and d.id_gta = :ID_GTA"},
                  "ID_GTA", idGta);
}

bool VerificaSequenciaLote(const TelaDesclassificacao& tela) {
    if (!ehUm(tela.gtaPorLote) || !tela.gta->FieldByName("ID_LOTE_ABATE").IsNull()) return true;
    MessageDlg(QString::fromUtf8(kRecusaSequencia), ui::MsgIcon::Error, ui::MsgButtons::Ok);
    if (tela.focaSeqLote) tela.focaSeqLote();
    return false;
}

bool VerificaGTADesclassificada(const TelaDesclassificacao& tela) {
    if (!GTATemAnomalia(valor(*tela.gta, "ID_GTA"))) return true;
    MessageDlg(QString::fromUtf8(kRecusaGTA), ui::MsgIcon::Error, ui::MsgButtons::Ok);
    return false;
}

bool VerificaDIADesclassificado(const TelaDesclassificacao& tela) {
    if (!DIAsDaGTATemAnomalia(valor(*tela.gta, "ID_GTA"))) return true;
    MessageDlg(QString::fromUtf8(kRecusaDIA), ui::MsgIcon::Error, ui::MsgButtons::Ok);
    return false;
}

FimAcao DesclassificaLote(const TelaDesclassificacao& tela) {
    if (!preparaAcaoLote(tela)) return FimAcao::Recusada;
    data::Query& gta = *tela.gta;
    const QString texto = tela.temAbates() ? QString::fromUtf8("Deseja realmente Desclassificar todas as Carcaças "
                                                               "pesadas deste lote?")
                                           : QString::fromUtf8("Deseja realmente Desclassificar o lote?");
    if (!pergunta(texto, ui::MsgIcon::Warning)) return FimAcao::Desistiu;
    const auto motivos = tela.escolheMotivos(SqlMotivosLote(valor(gta, "ID_GTA")));
    if (!motivos) return FimAcao::Desistiu;
    for (const QString& m : *motivos) InsereClausulaIn(kClausulaMotivosLote, m);
    if (motivos->isEmpty()) {
        MessageDlg(QString::fromUtf8(kSemMotivo), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        return FimAcao::Desistiu;
    }
    gravaLote(tela, [&] { InsereAnomaliaLote(valor(gta, "ID_RECEBIMENTO_GADO"), valor(gta, "ID_GTA")); },
              [&] {
                  gta.FieldByName("DESCLASSIFICADO").SetAsInteger(1);
                  gta.FieldByName("DATA_DESCLASSIFICACAO").SetAsDateTime(DataServidor());
                  gta.FieldByName("USUARIO_DESCLASSIFICACAO").SetAsString(UsuarioBanco());
              });
    return FimAcao::Feita;
}

FimAcao ClassificaLote(const TelaDesclassificacao& tela) {
    if (!preparaAcaoLote(tela)) return FimAcao::Recusada;
    data::Query& gta = *tela.gta;
    if (!pergunta(QString::fromUtf8("Deseja realmente cancelar a desclassificação que foi feita no lote?"),
                  ui::MsgIcon::Warning))
        return FimAcao::Desistiu;
    gravaLote(tela, [&] { ApagaAnomaliaLote(valor(gta, "ID_RECEBIMENTO_GADO"), valor(gta, "ID_GTA")); },
              [&] {
                  for (const char* c : {"MOTIVO_DESCLASSIFICACAO", "JUSTIFICATIVA", "DATA_DESCLASSIFICACAO",
                                        "USUARIO_DESCLASSIFICACAO"})
                      gta.FieldByName(c).Clear();
                  gta.FieldByName("DESCLASSIFICADO").SetAsInteger(0);
              });
    return FimAcao::Feita;
}

void DesclassificadoDIAMudou(const TelaDesclassificacao& tela, const core::Variant& anterior, bool colunaEmEdicao) {
    data::Query& dia = *tela.dia;
    if (!VerificaSequenciaLote(tela) || !VerificaGTADesclassificada(tela)) {
        editando(dia);
        dia.FieldByName("DESCLASSIFICADO").SetValue(anterior);
        dia.Post();  // a grid that posts its ticks at once has written the new value already
        return;
    }
    editando(dia);
    if (ehUm(valor(dia, "DESCLASSIFICADO")) && colunaEmEdicao)
        EscolheMotivosDIA(tela);
    else
        requalificaDIA(tela);
}

void EscolheMotivosDIA(const TelaDesclassificacao& tela) {
    data::Query& dia = *tela.dia;
    QString texto = dia.FieldByName("MOTIVOS_DESCLAS").AsString();
    LimpaClausulaIn(kClausulaMotivosDIA);
    const core::Variant id = valor(dia, "ID_DIA");
    if (tela.codigoSomenteLeitura && tela.codigoSomenteLeitura()) return;

    const auto motivos = tela.escolheMotivos(SqlMotivosDIA(id));
    if (!motivos || motivos->isEmpty()) {
        // a tick without a motive would disqualify the DIA with no history to say why
        if (motivos) MessageDlg(QString::fromUtf8(kSemMotivo), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        editando(dia);
        dia.FieldByName("DESCLASSIFICADO").SetAsInteger(0);
        requalificaDIA(tela);
        return;
    }
    for (const QString& m : *motivos) {
        texto = texto.isEmpty() ? m : texto + ", " + m;
        InsereClausulaIn(kClausulaMotivosDIA, m);
    }

    // No to the group question: the clicked DIA alone, never flagged without its motives
    if (!(tela.variosDIAMarcados && tela.variosDIAMarcados()) ||
        !pergunta("Deseja Inserir os motivos (" + texto + "), para todos registros selecionados?",
                  ui::MsgIcon::Question)) {
        if (!valor(dia, "ID_DIA").equals(id)) dia.Locate("ID_DIA", id);
        desclassificaDIA(tela, texto);
        return;
    }
    // the walk writes the clicked row only when it is ticked itself; left out, it
    // keeps no flag without a motive (a grid posts its tick at once)
    if (emEdicao(dia)) dia.Cancel();
    if (!ehUm(valor(dia, "TRANSFERIR")) && ehUm(valor(dia, "DESCLASSIFICADO")) && !DIATemAnomalia(id)) {
        dia.Edit();
        dia.FieldByName("DESCLASSIFICADO").SetAsInteger(0);
        dia.Post();
    }
    for (dia.First(); !dia.Eof(); dia.Next())
        if (ehUm(valor(dia, "TRANSFERIR"))) desclassificaDIA(tela, texto);
    dia.Locate("ID_DIA", id);
}

bool FechaGTA(const TelaDesclassificacao& tela) {
    data::Query& gta = *tela.gta;
    if (emEdicao(gta)) {
        if (tela.focaNumeroGTA) tela.focaNumeroGTA();
        tela.grava();
    }
    if (!pergunta("Deseja Fechar a GTA?", ui::MsgIcon::Question)) return false;
    // the list's rules decide before the server closes: a row they refuse leaves the permit open
    const Colunas antes(gta, {"FECHADO", "DATA_FECHAMENTO", "USUARIO_FECHAMENTO"});
    try {
        editando(gta);
        gta.FieldByName("FECHADO").SetAsInteger(1);
        gta.FieldByName("DATA_FECHAMENTO").SetAsDateTime(DataServidor());
        gta.FieldByName("USUARIO_FECHAMENTO").SetAsString(UsuarioBanco());
        gta.Post();
        chamaRotinaFechamento(gta, "  zelta_pec.pkg_gta.fechar_gta(:id_gta); ");
    } catch (...) {
        antes.repoe(gta);
        throw;
    }
    leFechamentoGravado(gta);
    gta.Edit();
    return true;
}

bool ReabreGTA(const TelaDesclassificacao& tela) {
    data::Query& gta = *tela.gta;
    if (!pergunta("Deseja Reabrir a GTA?", ui::MsgIcon::Question)) return false;
    chamaRotinaFechamento(gta, "  zelta_pec.pkg_gta.reabrir_gta(:id_gta); ");
    // The permit is open from here on. A row that the list's rules now refuse
    // (its totals changed after the close) keeps its message and stays in
    // edit, open, so the user can correct it and save.
    editando(gta);
    gta.FieldByName("FECHADO").SetAsInteger(0);
    gta.FieldByName("DATA_FECHAMENTO").Clear();
    gta.FieldByName("USUARIO_FECHAMENTO").Clear();
    bool recusado = false;
    try {
        gta.Post();
    } catch (const core::Abort&) {  // refused by a rule, which told the user why
        recusado = true;
    }
    // read after the post: its rules see the reopening as the change it is
    leFechamentoGravado(gta);
    if (!recusado) gta.Edit();
    return true;
}

}  // namespace lotesrastreados
