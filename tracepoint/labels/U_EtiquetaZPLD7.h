#pragma once

// The ZPL label engine: a layout row holds a data query and one ZPL template
// per printer resolution; every row of the query becomes one label, its
// "<<COLUMN>>" placeholders filled with the row's values.

#include "platform/core/variant.h"
#include "platform/data/field_type.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QProgressBar;
namespace data { class Query; }

// One label parameter: a name of the data query, its value and the type it is bound with.
struct TParametrosEtiqueta {
    QString nome;
    core::Variant valor;
    data::FieldType tipoDados = data::FieldType::Unknown;
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// The label parameters; the list owns its records.
class TParametrosEtiquetaList {
public:
    std::int32_t Add(std::unique_ptr<TParametrosEtiqueta> Value);
    PParametrosEtiqueta Get(std::int32_t Index) const;
    PParametrosEtiqueta Items(std::int32_t Index) const { return Get(Index); }
    // The first record of that name, without regard to case; nullptr when none.
    PParametrosEtiqueta GetParam(const QString& ParamName) const;
    PParametrosEtiqueta Params(const QString& ParamName) const { return GetParam(ParamName); }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

    // Prints one label per row of the layout's data query (or of `sql` when
    // given) to the port; true, or raises.
    bool ImprimeEtiquetas(const QString& porta, const QString& sql, QProgressBar* gauge, double idLayout);

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> items_;
};

// The labels of a layout with the values of the caller's query parameters.
bool ImprimeEtiquetasDaQuery(data::Query& query, const QString& porta, const QString& sql, double idLayout);

// One label to the port; a blank label sends nothing.
void EnviaImpressora(const QString& etiqueta, const QString& porta);

// Hexadecimal digits of UTF-16LE code units ("4F00C100") to text ("OÁ").
QString HexParaUnicode(const QByteArray& hex);

// --- the parts of the engine that need no database ---

// A column of the data query's row: its name as the database returns it and its value as text.
struct TColunaEtiqueta {
    QString nome;
    QString texto;
};

// The label of one row: the columns in select-list order, each filling its
// "<<NAME>>" and then its "<<UNICODE NAME>>" placeholders. A placeholder is
// recognised in the column name's exact case; once it is, every occurrence
// is replaced without regard to case.
QString PreencheEtiqueta(const QString& modelo, const std::vector<TColunaEtiqueta>& colunas);

// The station's printer resolution code: "1" when the station has no row.
QString CodigoResolucao(const std::optional<core::Variant>& valorDaEstacao);

// What a layout row offers the engine.
struct TLayoutEtiquetaZPL {
    QString sql;
    QString zpl203;  // LAYOUT_ETIQUETA
    QString zpl300;  // LAYOUT_ETIQUETA_300dpi
    QString zpl600;  // LAYOUT_ETIQUETA_600dpi
};

// The template of the resolution code, as stored. Raises when the template
// is blank, and when the code is none of "1", "2", "3".
QString EscolheModelo(const QString& codigo, const TLayoutEtiquetaZPL& layout, const QString& idLayoutTexto,
                      const QString& estacao);

// The layout id as messages write it: the shortest decimal text (17 gives "17").
QString TextoIdLayout(double idLayout);
