/*
 * Splits a stored URL into host and port, and fills an authentication object from two queries run
 * in its constructor. The first reads the company's CNPJ; the second reads the API's user,
 * password and URL, which is then split into host and port. A query that finds no row leaves its
 * fields empty.
 */
#include "tracepoint/traceservice/UFMXAutenticacao.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"

THostPorta SeparaHostPorta(const QString& AURL) {
    const qsizetype barras = AURL.indexOf("//");
    const QString resto = barras >= 0 ? AURL.mid(barras + 2) : AURL.mid(1);
    const qsizetype doisPontos = resto.indexOf(':');
    if (doisPontos < 0) return {resto, QString()};
    return {resto.left(doisPontos), resto.mid(doisPontos + 1, 10)};
}

TFMXAutenticacao::TFMXAutenticacao(data::Connection* ASQLConnection, int ACodigoEmpresa, const QString& ANomeAPI,
                                   int AIDAPI)
    : SQLCONNECTION(ASQLConnection) {
    data::Query q(*ASQLConnection);
    q.SQL = {"SELECT CGC FROM ZELTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"};
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(ACodigoEmpresa);
    q.Open();
    if (!q.IsEmpty()) CNPJ = q.FieldByName("CGC").AsString().remove('/').remove('-').remove('.');
    q.Close();

    // The name half of the union returns rows only when AIDAPI is 0. The fields are taken from the
    // first row read.
    q.SQL = {"SELECT USUARIO, SENHA, URL ",
             "  FROM ZELTA_MAT.INTEGRACAO_API ",
             " WHERE Upper(NOME) = :NOME ",
             "   AND :ID_INTEGRACAO_API = 0 ",
             " UNION ALL ",
             "SELECT USUARIO, SENHA, URL ",
             "  FROM ZELTA_MAT.INTEGRACAO_API ",
             " WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API "};
    q.ParamByName("NOME").SetAsString(ANomeAPI);
    q.ParamByName("ID_INTEGRACAO_API").SetAsInteger(AIDAPI);
    q.Open();
    if (!q.IsEmpty()) {
        EMAIL = q.FieldByName("USUARIO").AsString();
        SENHA = q.FieldByName("SENHA").AsString();
        BASEURL = q.FieldByName("URL").AsString();
    }
    q.Close();

    const THostPorta partes = SeparaHostPorta(BASEURL);
    HOST = partes.HOST;
    PORTA = partes.PORTA;
}
