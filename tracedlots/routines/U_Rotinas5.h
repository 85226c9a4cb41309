#pragma once

// The shared routines of tracedlots: lookups, company data, the server's clock,
// sequences, the scratch IN-list table, marked SQL blocks, small text and value
// routines, and running an outside program. Each database routine runs one
// statement on a query of its own on "Data_Base" (the host's connection once
// DBSync attached it), in whatever transaction is open, and starts or ends none
// (but the filling of a whole IN-list, which needs one of its own).

#include "platform/core/variant.h"
#include "platform/data/query.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

// A query of the library's database ("Data_Base"), freed with the scope.
struct DbQuery : data::Query {
    DbQuery() { SetDatabaseName("Data_Base"); }
};

// The host's session parameters: the rows of zelta.zelta_session named "*BDE*...",
// in n_value order, as name=value lines each ended by a line break; the rows
// are deleted.
QString LeParametrosSessao();

// The legal name in upper case (a to z only), "" when there is no such company;
// "<Todas>" for a code of 0 or less, without asking the database.
QString NomeEmpresa(double empresa);
// The current company's logo, or nullptr (no row, no logo, or any failure).
std::unique_ptr<QImage> LogotipoEmpresa();
QString UsuarioBanco();

// Table, column, key column and condition come from the program, never from a
// user's typing; the names are checked as identifiers all the same. The key is
// bound as text (Null as ""); the value comes back in the field's own kind, Null
// when no row matches.
core::Variant BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                              const core::Variant& valorChave, const QString& condicao = {});

// One row's values as text ("" for Null), named after its columns, in their order.
class TParamsRegistro {
public:
    int Count() const { return int(items_.size()); }
    const QString& Name(int i) const { return items_.at(i).first; }
    const QString& Value(int i) const { return items_.at(i).second; }
    // The value of the first column of that name (without regard to case); raises when there is none.
    const QString& ParamByName(const QString& name) const;
    void add(QString name, QString value) { items_.emplace_back(std::move(name), std::move(value)); }

private:
    std::vector<std::pair<QString, QString>> items_;
};
// The first matching row, or nullptr. Tables, columns, key and condition are the
// program's own texts (joins and aliases allowed); the key is bound with its own kind.
std::unique_ptr<TParamsRegistro> BuscaRegistro(const QString& tabelas, const QString& campos, const QString& campoChave,
                                               const core::Variant& valorChave, const QString& condicao = {});

// The database a query runs on (its own connection, or the one its name finds).
data::CustomConnection& BancoDe(data::Query& query);

core::Variant GetEmpresaAtual();
double ProximoValorSequence(const QString& sequence);
core::TDateTime DataServidor();
void LimpaClausulaIn(int chave);
// The column by the value's kind (numbers, dates, texts); "Tipo de dado inválido!" for any other.
void InsereClausulaIn(int chave, const core::Variant& valor);
// The key cleared and the values inserted under it, as the two routines above
// do, in one transaction (the caller's when one is open) and with one insert
// bound again for each value.
void PreencheClausulaIn(int chave, const std::vector<core::Variant>& valores);

// Every occurrence, left to right, letter case counting; replaced text is not scanned again.
QString SubstituiTexto(const QString& texto, const QString& busca, const QString& troca);
// Switches the named blocks of the query's SQL on or off (which closes the query).
void AlternaBlocosSQL(data::Query& query, const QStringList& blocos, bool habilitar);
// Switches the controls inside a container, its nested containers first:
// plain and data edits turn read-only (they stay enabled, so their text can
// still be read and copied); other edits, buttons, check and radio boxes,
// date and spin edits, grids and lookup combos are disabled. Containers,
// labels and the parts of composite controls are left as they are.
void HabilitaControles(QWidget* container, bool habilitar);
// True when the current record holds a change: a value changed in edit, one set in insert.
bool RegistroAlterado(const data::Query* query);

core::Variant IIF(const core::Variant& condicao, const core::Variant& verdadeiro, const core::Variant& falso);
// Whole months from the birth date to the reference date, as the server counts
// them; Null when the server could not tell.
core::Variant MesesEntreDatas(core::TDateTime dataBase, core::TDateTime dataNascimento);

// Folder of the host's executable, where the host keeps the files the library
// looks for beside it ("traducaodevexpress.ini", "Pdf2Txt.exe", "PDFtext.dll").
// A test may point it elsewhere; an empty folder gives back the host's.
QString PastaExecutavel();
void setPastaExecutavel(const QString& folder);

// Runs the program with these arguments (no shell between) in a process group of
// its own, inheriting no open files, and waits until it ends, at most
// `limiteMs` (then the group is killed). Never raises; a program that cannot be
// started returns at once. The program's exit status; none when it could not
// start or was killed.
std::optional<int> ExecutaEAguarda(const QString& programa, const QStringList& argumentos,
                                   int limiteMs = 10 * 60 * 1000);
