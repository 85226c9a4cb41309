#include "common/RotinasBanco.h"

#include "platform/core/exception.h"
#include "platform/data/query.h"

#include <QRegularExpression>

namespace rotinas {

void requireIdentifier(const QString& name) {
    static const QRegularExpression re(R"(^[A-Za-z_][A-Za-z0-9_$#]*(\.[A-Za-z_][A-Za-z0-9_$#]*)*$)");
    if (!re.match(name).hasMatch()) throw core::Exception("Nome inválido na instrução: " + name);
}

QString upperAsciiOnly(QString s) {
    for (QChar& c : s)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

core::Variant GetEmpresaAtual(data::Query& q) {
    q.SQL = {"select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual"};
    q.Open();
    return core::Variant(static_cast<int>(q.FieldByName("EMPRESA").AsInteger()));
}

double ProximoValorSequence(data::Query& q, const QString& sequence) {
    const QString name = sequence.trimmed();
    try {
        requireIdentifier(name);
        q.SQL = {"SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL"};
        q.Open();
        return q.FieldByName("SEQUENCIAL").AsFloat();
    } catch (const std::exception&) {
        // whatever the cause, the caller is told the sequence is missing
        throw core::Exception("Sequence " + name + " não existe!");
    }
}

core::TDateTime DataServidor(data::Query& q) {
    q.SQL = {"SELECT SYSDATE \"Data\" FROM DUAL"};
    // an expression column: its kind is declared, as a persistent field would be
    q.DeclareField("Data", data::FieldType::TimeStamp);
    q.Open();
    return q.FieldByName("Data").AsDateTime();
}

namespace {

// A query given the statement it already holds binds it again, prepared as it is.
void UsaInstrucao(data::Query& q, std::initializer_list<QString> linhas) {
    if (q.SQL.lines() != QStringList(linhas)) q.SQL = linhas;
}

}  // namespace

void LimpaClausulaIn(data::Query& q, int chave) {
    UsaInstrucao(q, {"DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    q.ParamByName("Chave").SetAsInteger(chave);
    q.ExecSQL();
}

void InsereClausulaIn(data::Query& q, int chave, const core::Variant& valor) {
    using core::VarType;
    QString coluna;
    // clang-format off
    switch (valor.type()) {
    // the mapping rules give small whole numbers an 8-bit signed kind; it is a number like the rest
    case VarType::Int8: case VarType::Int16: case VarType::Int32: case VarType::Single:
    case VarType::Double: case VarType::Currency: case VarType::UInt8:
        coluna = "NUMERO ) ";
        break;
    case VarType::DateTime:
        coluna = "DATA )";
        break;
    case VarType::String: case VarType::UString:
        coluna = "CARACTER ) ";
        break;
    default:
        throw core::Exception("Tipo de dado inválido!");
    }
    // clang-format on
    UsaInstrucao(q, {"INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , ", coluna, "VALUES ( :CHAVE , :DADOS )"});
    q.ParamByName("CHAVE").SetAsInteger(chave);
    // bound in its own kind: a text in the workstation's formats could be misread by the session's
    q.ParamByName("DADOS").SetValue(valor);
    q.ExecSQL();
}

}  // namespace rotinas
