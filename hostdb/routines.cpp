/*
 * Implements the host's functions and procedures over SQLite. Each function is a scalar callback
 * that gets its Session from the registration's user data and queries through that connection's
 * statement cache. It returns through guarded, which turns the Variant into an SQLite result and
 * any std::exception into the statement's error. Procedures take the call's arguments as Variants,
 * read by position with missing ones as Null, and then update tables or write the integration log.
 * The lookups search the static tables in functions() and procedures() by trimmed, upper-case
 * name.
 */
#include "hostdb/routines.h"

#include "hostdb/integration_log.h"
#include "hostdb/secrets.h"
#include "hostdb/session_state.h"
#include "hostdb/sqlite_util.h"
#include "platform/data/sqlite/function_time.h"
#include "platform/data/sqlite/statement.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace hostdb {

using data::sqlite::Session;
using core::Variant;

namespace {

// The cast is right only when the function was registered with the connection's Session as its
// user data.
Session& sessionOf(sqlite3_context* ctx) { return *static_cast<Session*>(sqlite3_user_data(ctx)); }
// a routine runs once per row of its caller's query: its statements are prepared once per connection
sql::StatementCache& keptOf(sqlite3_context* ctx) {
    return keptStatements(sessionOf(ctx));
}

// The checks run in order: null or empty first, then integer before the wider numeric test, so 3
// stays an int64 and 2.5 becomes a double; everything else goes out as UTF-8 text.
void resultVariant(sqlite3_context* ctx, const Variant& v) {
    if (v.isNullOrEmpty()) {
        sqlite3_result_null(ctx);
    } else if (v.isInteger()) {
        sqlite3_result_int64(ctx, v.toInt64());
    } else if (v.isNumeric()) {
        sqlite3_result_double(ctx, v.toDouble());
    } else {
        // Oracle's empty text is NULL
        const QByteArray text = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is destroyed
        // when this branch ends.
        if (text.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
}

// Runs a function body; a failure becomes the statement's error.
template <typename Body>
void guarded(sqlite3_context* ctx, Body body) {
    const data::sqlite::functionTime::Scope counted;
    try {
        resultVariant(ctx, body());
    } catch (const std::exception& e) {
        // A length of -1 makes SQLite read the message up to its terminating NUL.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The first column of every row, as text, joined; Null when there is none.
Variant joined(sql::StatementCache& kept, const QString& query, std::initializer_list<sqlite3_value*> args,
               const QString& sep) {
    // Arguments bind to ?1, ?2 in the order given. Null or empty first columns are skipped and the
    // rest keep the query's order: rows A, NULL, B joined with ", " give "A, B". All-null rows
    // give Null, and so does no row.
    sql::Statement s(kept, query);
    int i = 1;
    for (auto* a : args) s.bindValue(i++, a);
    QStringList parts;
    for (const auto& row : s.rows())
        if (!row.front().isNullOrEmpty()) parts << row.front().toString();
    return parts.isEmpty() ? Variant::Null() : Variant(parts.join(sep));
}

// Only the first column of the first row counts; any further rows are ignored, and no row gives
// Null.
Variant first(sql::StatementCache& kept, const QString& query, std::initializer_list<sqlite3_value*> args) {
    sql::Statement s(kept, query);
    int i = 1;
    for (auto* a : args) s.bindValue(i++, a);
    const auto rows = s.rows();
    return rows.empty() ? Variant::Null() : rows.front().front();
}

// The lot's corral rows joined to the receipt items they hold.
const char* kLotItems =
    " FROM ZELTA_PEC__LOTE_ABATE_CURRAL LC"
    " JOIN ZELTA_PEC__ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO ";

// ---- ZELTA.PKG_ZELTA and ZELTA ----

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    // Answers from the session state rather than from a table.
    guarded(ctx, [&] { return company(sessionOf(ctx)); });
}

// The column name is spliced into the query text, so only the fixed names passed below reach it;
// the user is matched upper-cased, as fecharGta stores it and permissaoEmpresa compares it.
Variant userRight(sqlite3_context* ctx, const char* column) {
    return sql::scalar(keptOf(ctx), QString("SELECT %1 FROM SUBST__USUARIO WHERE USUARIO = ?1").arg(column),
                       {sessionOf(ctx).user.toUpper()});
}
void getNoInsert(sqlite3_context* ctx, int, sqlite3_value**) { guarded(ctx, [&] { return userRight(ctx, "NO_INSERT"); }); }
void getNoUpdate(sqlite3_context* ctx, int, sqlite3_value**) { guarded(ctx, [&] { return userRight(ctx, "NO_UPDATE"); }); }
void getNoDelete(sqlite3_context* ctx, int, sqlite3_value**) { guarded(ctx, [&] { return userRight(ctx, "NO_DELETE"); }); }

// Allowed unless a row denies it: with no row, or a row whose PERMITIDO is not 0, the result is 1;
// only a PERMITIDO = 0 row for this user and company gives 0.
void permissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        sql::Statement s(
            keptOf(ctx),
            "SELECT 1 FROM SUBST__PERMISSAO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2 AND PERMITIDO = 0");
        s.bind(1, sessionOf(ctx).user.toUpper()).bindValue(2, argv[0]);
        return Variant(s.rows().empty() ? 1 : 0);
    });
}

// Null or empty input gives Null. Otherwise SUBST__MENSAGEM_ERRO is scanned in ROWID order, and
// the first row whose non-empty TRECHO occurs in the message supplies the replacement. Empty
// pieces are skipped because every message contains them. Without a match, the text comes back
// minus a leading ORA code: "ORA-12345: Falha" becomes "Falha".
void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&]() -> Variant {
        const Variant text = data::sqlite::variantOf(argv[0]);
        if (text.isNullOrEmpty()) return Variant::Null();
        const QString message = text.toString();
        sql::Statement s(keptOf(ctx), "SELECT TRECHO, MENSAGEM FROM SUBST__MENSAGEM_ERRO ORDER BY ROWID");
        for (const auto& row : s.rows()) {
            const QString piece = row[0].toString();
            if (!piece.isEmpty() && message.contains(piece)) return row[1];
        }
        // Static, so the pattern is compiled once; it matches only at the start, and the space
        // after the colon is optional.
        static const QRegularExpression oracleCode("^ORA-\\d{5}: ?");
        QString stripped = message;
        stripped.remove(oracleCode);
        return Variant(stripped);
    });
}

// ---- ZELTA_PEC.PKG_LOTE_ABATE and friends ----

void currais(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Each corral of the lot appears once, with null corrals left out, sorted and joined with a
    // comma and a space.
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      "SELECT DISTINCT CURRAL FROM ZELTA_PEC__LOTE_ABATE_CURRAL WHERE ID_LOTE_ABATE = ?1 "
                      "AND CURRAL IS NOT NULL ORDER BY CURRAL",
                      {argv[0]}, ", ");
    });
}

// Names from ZELTA_VEN__ENTIDADE for the receipts whose items sit in the lot's corrals; DISTINCT
// lists a name shared by several items only once.
void nomePecuaristaLote(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      QString("SELECT DISTINCT E.NOME %1"
                              " JOIN ZELTA_PEC__RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO"
                              " JOIN ZELTA_VEN__ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO"
                              " WHERE LC.ID_LOTE_ABATE = ?1 ORDER BY E.NOME")
                          .arg(kLotItems),
                      {argv[0]}, ", ");
    });
}

// Looks up a single order, so first is enough; an unknown order gives Null.
void nomePecuarista(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return first(keptOf(ctx),
                     "SELECT E.NOME FROM ZELTA_PEC__ORDEM_COMPRA_GADO O"
                     " JOIN ZELTA_VEN__ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"
                     " WHERE O.ID_ORDEM_COMPRA_GADO = ?1",
                     {argv[0]});
    });
}

// Follows the same joins as the name list but ends at the PROPRIEDADE_RURAL descriptions of those
// receipts.
void propriedadeRuralLote(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      QString("SELECT DISTINCT P.DESCRICAO %1"
                              " JOIN ZELTA_PEC__RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO"
                              " JOIN ZELTA_PEC__PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL"
                              " WHERE LC.ID_LOTE_ABATE = ?1 ORDER BY P.DESCRICAO")
                          .arg(kLotItems),
                      {argv[0]}, ", ");
    });
}

void propriedadeRural(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return first(keptOf(ctx),
                     "SELECT P.DESCRICAO FROM ZELTA_PEC__ORDEM_COMPRA_GADO O"
                     " JOIN ZELTA_PEC__PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
                     " WHERE O.ID_ORDEM_COMPRA_GADO = ?1",
                     {argv[0]});
    });
}

// (order, unused, lot): the species in the lot's corrals, or of the order's items without a lot
void especieGado(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A non-null third argument selects the lot query and is bound as ?1; otherwise the first
    // argument, the order, drives the query over its items. The second argument is never read.
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[2]) != SQLITE_NULL)
            return joined(keptOf(ctx),
                          QString("SELECT DISTINCT EG.DESCRICAO %1"
                                  " JOIN ZELTA_PEC__ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO"
                                  " WHERE LC.ID_LOTE_ABATE = ?1 ORDER BY EG.DESCRICAO")
                              .arg(kLotItems),
                          {argv[2]}, ", ");
        return joined(keptOf(ctx),
                      "SELECT DISTINCT EG.DESCRICAO FROM ZELTA_PEC__ITEM_ORDEM_COMPRA_GADO IO"
                      " JOIN ZELTA_PEC__ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO"
                      " WHERE IO.ID_ORDEM_COMPRA_GADO = ?1 ORDER BY EG.DESCRICAO",
                      {argv[0]}, ", ");
    });
}

// Only the third argument is bound, and the first two are ignored; a lot without a
// SUBST__PROCEDENCIA row gives Null.
void retornaProximaProcedencia(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return first(keptOf(ctx), "SELECT ID_DESTINO_ABATE FROM SUBST__PROCEDENCIA WHERE ID_LOTE_ABATE = ?1",
                     {argv[2]});
    });
}

// DISTINCT keeps each MOTIVO_DESCLASSIFICACAO once for the ID_DIA given.
void concatenaAnomaliasDia(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      "SELECT DISTINCT MOTIVO_DESCLASSIFICACAO FROM ZELTA_PEC__HISTORICO_ANOMALIA_DIA"
                      " WHERE ID_DIA = ?1 ORDER BY MOTIVO_DESCLASSIFICACAO",
                      {argv[0]}, ", ");
    });
}

// There is no DISTINCT and the separator is a bare comma, so a number stored twice appears twice,
// as in "101,101,205".
void concatenaNotaProdutor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      "SELECT NUMERO_NOTA_FISCAL_PRODUTOR FROM ZELTA_PEC__NOTA_FISCAL_PRODUTOR"
                      " WHERE ID_ORDEM_COMPRA_GADO = ?1 ORDER BY NUMERO_NOTA_FISCAL_PRODUTOR",
                      {argv[0]}, ",");
    });
}

// The receipt's lots, found through its items' corrals; each sequence appears once and null
// sequences are left out.
void concatenaSequenciaLote(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      QString("SELECT DISTINCT LA.SEQUENCIA %1"
                              " JOIN ZELTA_PEC__LOTE_ABATE LA ON LA.ID_LOTE_ABATE = LC.ID_LOTE_ABATE"
                              " WHERE IR.ID_RECEBIMENTO_GADO = ?1 AND LA.SEQUENCIA IS NOT NULL ORDER BY LA.SEQUENCIA")
                          .arg(kLotItems),
                      {argv[0]}, ", ");
    });
}

// A code with no matching SIGLA row keeps just the code, because ' - ' || NULL is NULL and IFNULL
// turns that into ''; ORDER BY 1 sorts on the combined text.
void concatenaMotivosDesclas(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        return joined(keptOf(ctx),
                      "SELECT DISTINCT H.MOTIVO_DESCLASSIFICACAO || IFNULL(' - ' || M.DESCRICAO, '')"
                      " FROM ZELTA_PEC__HISTORICO_ANOMALIA_DIA H"
                      " LEFT JOIN ZELTA_PEC__MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = H.MOTIVO_DESCLASSIFICACAO"
                      " WHERE H.ID_DIA = ?1 AND H.MOTIVO_DESCLASSIFICACAO IS NOT NULL ORDER BY 1",
                      {argv[0]}, ", ");
    });
}

// (receipt, lot): the receipt's species, only those in the lot's corrals when a lot is given
void especieGadoRecebimento(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // With a lot, only the receipt's items placed in that lot's corrals count; a null lot lists
    // every species among the receipt's items.
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
            return joined(keptOf(ctx),
                          QString("SELECT DISTINCT EG.DESCRICAO %1"
                                  " JOIN ZELTA_PEC__ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO"
                                  " WHERE IR.ID_RECEBIMENTO_GADO = ?1 AND LC.ID_LOTE_ABATE = ?2 ORDER BY EG.DESCRICAO")
                              .arg(kLotItems),
                          {argv[0], argv[1]}, ", ");
        return joined(keptOf(ctx),
                      "SELECT DISTINCT EG.DESCRICAO FROM ZELTA_PEC__ITEM_RECEBIMENTO_GADO IR"
                      " JOIN ZELTA_PEC__ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO"
                      " WHERE IR.ID_RECEBIMENTO_GADO = ?1 ORDER BY EG.DESCRICAO",
                      {argv[0]}, ", ");
    });
}

// The substitute's own: the hash to store in SUBST.USUARIO.SENHA.
void senhaHash(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Null or empty input gives Null rather than a hash of nothing; this uses the one-argument
    // passwordHash.
    guarded(ctx, [&]() -> Variant {
        const Variant pw = data::sqlite::variantOf(argv[0]);
        if (pw.isNullOrEmpty()) return Variant::Null();
        return Variant(passwordHash(pw.toString()));
    });
}

// ---- procedures ----

Variant arg(const std::vector<Variant>& args, size_t i) { return i < args.size() ? args[i] : Variant::Null(); }

// Values bind to ?1, ?2 and so on in order, through the same per-connection cache the functions
// use.
void run(Session& session, const QString& query, const std::vector<Variant>& values) {
    sql::Statement s(keptStatements(session), query);
    for (size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(i) + 1, values[i]);
    s.run();
}

void setNlsParameters(Session&, std::vector<Variant>&) {
    // the session's formats are fixed by SUBST.CONFIG
}

// A call without arguments passes Null to setCompany.
void setEmpresa(Session& session, std::vector<Variant>& args) { setCompany(session, arg(args, 0)); }

// Stamps the ZELTA_VEN__LAYOUT_EXP row with sysdate(session), the same text time that fills the
// log's DATA_GRAVACAO.
void setarDataUtilizacao(Session& session, std::vector<Variant>& args) {
    run(session, "UPDATE ZELTA_VEN__LAYOUT_EXP SET DATA_UTILIZACAO = ?1 WHERE ID_LAYOUT_EXP = ?2",
        {Variant(sysdate(session)), arg(args, 0)});
}

// Arguments map by position onto the eight parameter names listed in procedures(), and any not
// given become Null; DATA_GRAVACAO never comes from the caller.
void inserirLogEcotrace(Session& session, std::vector<Variant>& args) {
    IntegrationLogRow row;
    row.idIntegracaoRecurso = arg(args, 0);
    row.dataHora = arg(args, 1);
    row.identificador = arg(args, 2);
    row.chave = arg(args, 3);
    row.situacao = arg(args, 4);
    row.jsonEnvio = arg(args, 5);
    row.jsonRetorno = arg(args, 6);
    row.mensagemRetorno = arg(args, 7);
    row.dataGravacao = sysdate(session);
    writeIntegrationLog(session, row);
}

void nothing(Session&, std::vector<Variant>&) {
    // the inconsistencies are the fixture's; the caller's block deletes them itself
}

// Records the closing time and the upper-cased session user; reabrirGta below clears both again.
void fecharGta(Session& session, std::vector<Variant>& args) {
    run(session,
        "UPDATE ZELTA_PEC__GTA SET FECHADO = 1, DATA_FECHAMENTO = ?1, USUARIO_FECHAMENTO = ?2 WHERE ID_GTA = ?3",
        {Variant(sysdate(session)), Variant(session.user.toUpper()), arg(args, 0)});
}

void reabrirGta(Session& session, std::vector<Variant>& args) {
    run(session,
        "UPDATE ZELTA_PEC__GTA SET FECHADO = 0, DATA_FECHAMENTO = NULL, USUARIO_FECHAMENTO = NULL WHERE ID_GTA = ?1",
        {arg(args, 0)});
}

}  // namespace

// Built on first use and never changed, so the pointers findFunction returns stay valid. The names
// are upper case because lookups compare upper-cased text, and each count matches the arguments
// its body reads.
const std::vector<Function>& functions() {
    static const std::vector<Function> list = {
        {"ZELTA.PKG_ZELTA.GET_EMPRESA", 0, getEmpresa},
        {"ZELTA.PKG_ZELTA.GET_NO_INSERT", 0, getNoInsert},
        {"ZELTA.PKG_ZELTA.GET_NO_UPDATE", 0, getNoUpdate},
        {"ZELTA.PKG_ZELTA.GET_NO_DELETE", 0, getNoDelete},
        {"ZELTA.PKG_ERRO.MENSAGEM_ERRO", 1, mensagemErro},
        {"ZELTA.PERMISSAO_EMPRESA", 1, permissaoEmpresa},
        {"ZELTA_PEC.PKG_LOTE_ABATE.CURRAIS", 1, currais},
        {"ZELTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE", 1, nomePecuaristaLote},
        {"ZELTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA", 1, nomePecuarista},
        {"ZELTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE", 1, propriedadeRuralLote},
        {"ZELTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL", 1, propriedadeRural},
        {"ZELTA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO", 3, especieGado},
        {"ZELTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA", 3, retornaProximaProcedencia},
        {"ZELTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.CONCATENA_ANOMALIAS_DIA", 1, concatenaAnomaliasDia},
        {"ZELTA_PEC.PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR", 1, concatenaNotaProdutor},
        {"ZELTA_PEC.PKG_GTA.CONCATENA_SEQUENCIA_LOTE", 1, concatenaSequenciaLote},
        {"ZELTA_PEC.PKG_GTA.CONCATENA_MOTIVOS_DESCLAS", 1, concatenaMotivosDesclas},
        {"ZELTA_PEC.PKG_ITEM_RECEBIMENTO_GADO.ESPECIE_GADO_RECEBIMENTO", 2, especieGadoRecebimento},
        {"SUBST.SENHA_HASH", 1, senhaHash},
    };
    return list;
}

// The listed parameter names give each argument's position in the vector a procedure receives; an
// empty list marks a procedure that reads none.
const std::vector<Procedure>& procedures() {
    static const std::vector<Procedure> list = {
        {"ZELTA.SET_NLS_PARAMETERS", {}, setNlsParameters},
        {"ZELTA.PKG_ZELTA.SET_EMPRESA", {"EMPRESA"}, setEmpresa},
        {"ZELTA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO", {"ID_LAYOUT_EXP"}, setarDataUtilizacao},
        {"ZELTA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG_ECOTRACE",
         {"ID_INTEGRACAO_RECURSO", "DATAHORA", "IDENTIFICADOR", "CHAVE", "SITUACAO", "JSON_ENVIO", "JSON_RETORNO",
          "MENSAGEM_RETORNO"},
         inserirLogEcotrace},
        {"ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", {}, nothing},
        {"ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", {}, nothing},
        {"ZELTA_PEC.PKG_GTA.FECHAR_GTA", {"ID_GTA"}, fecharGta},
        {"ZELTA_PEC.PKG_GTA.REABRIR_GTA", {"ID_GTA"}, reabrirGta},
    };
    return list;
}

// A linear search over the static table after trimming and upper-casing, so "
// zelta.pkg_zelta.get_empresa " finds the first entry; an unknown name gives nullptr.
const Function* findFunction(const QString& qualifiedName) {
    const QString name = qualifiedName.trimmed().toUpper();
    for (const auto& f : functions())
        if (f.name == name) return &f;
    return nullptr;
}

// Matches names the same way findFunction does, but over the procedures table.
const Procedure* findProcedure(const QString& qualifiedName) {
    const QString name = qualifiedName.trimmed().toUpper();
    for (const auto& p : procedures())
        if (p.name == name) return &p;
    return nullptr;
}

// Upper-cases the name and turns each dot into two underscores, so "zelta.pkg_zelta.get_empresa"
// becomes "ZELTA__PKG_ZELTA__GET_EMPRESA". This is the same form as the SUBST__CONFIG table for
// SUBST.CONFIG; unlike the lookups, it does not trim.
QString registeredName(const QString& qualifiedName) { return qualifiedName.toUpper().replace(".", "__"); }

}  // namespace hostdb
