/*
 * Turns a layout row and a data query into ZPL labels written to a printer port. ImprimeEtiquetas
 * reads the station's resolution code and the layout, picks the template with EscolheModelo, binds
 * the data query's parameters from the list by name, then for each data row fills the template
 * with PreencheEtiqueta and writes it with EnviaImpressora. PreencheEtiqueta works through
 * PreencheCampo, one pass per placeholder, and HexParaUnicode for the UNICODE form. Once the data
 * query is reached, the layout's date of use is recorded and the progress bar hidden whether
 * printing succeeds or raises.
 */
#include "tracepoint/labels/U_EtiquetaZPLD7.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/print/printer_port.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QProgressBar>
#include <vector>

// --- the parameter list ---

std::int32_t TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
    items_.push_back(std::move(Value));
    // The index of the new record; Get uses at(), so a bad index raises std::out_of_range.
    return Count() - 1;
}

PParametrosEtiqueta TParametrosEtiquetaList::Get(std::int32_t Index) const { return items_.at(Index).get(); }

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& ParamName) const {
    const QString wanted = ParamName.toUpper();
    for (const auto& item : items_)
        if (item->nome.toUpper() == wanted) return item.get();
    return nullptr;
}

// --- what needs no database ---

QString TextoIdLayout(double idLayout) { return core::floatToStr(idLayout); }

QString CodigoResolucao(const std::optional<core::Variant>& valorDaEstacao) {
    // Only a missing row defaults to "1"; a row gives its value's text, whatever it holds.
    if (!valorDaEstacao) return "1";
    return valorDaEstacao->toString();
}

QString EscolheModelo(const QString& codigo, const TLayoutEtiquetaZPL& layout, const QString& idLayoutTexto,
                      const QString& estacao) {
    const auto exige = [&](const QString& modelo, const char* dpi) {
        if (modelo.trimmed().isEmpty())
            throw core::Exception(QString("O campo Código ZPL %1 do Layout Etiqueta (").arg(dpi) + idLayoutTexto +
                                  ") está vazio. Por favor verifique.");
        return modelo;
    };
    // Codes are compared exactly, so " 1" or "01" counts as unknown; the chosen template is
    // returned untrimmed.
    if (codigo == "1") return exige(layout.zpl203, "203 dpi");
    if (codigo == "2") return exige(layout.zpl300, "300 dpi");
    if (codigo == "3") return exige(layout.zpl600, "600 dpi");
    // An unknown code would give an empty template: no label, and the caller
    // told it printed. The station's setting is wrong; say so.
    throw core::Exception("Resolução da Impressora Zebra (" + codigo + ") da Estação " + estacao +
                          " não prevista: informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi). Por favor verifique.");
}

QString HexParaUnicode(const QByteArray& hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // An odd trailing digit is dropped, and so is an odd trailing byte: "4F00C1" gives three bytes
    // and the text "O".
    const qsizetype n = hex.size() / 2;
    // bytes after the first pair that is not hexadecimal stay zero
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = digit(hex[2 * i]);
        const int lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    QString text(n / 2, QChar(0));
    for (qsizetype k = 0; k < n / 2; ++k) {
        const auto low = static_cast<unsigned char>(bytes[2 * k]);
        const auto high = static_cast<unsigned char>(bytes[2 * k + 1]);
        // The first byte of each pair is the low half of the UTF-16 unit, the second the high
        // half.
        text[k] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

namespace {

// Replaces every occurrence of `campo` without regard to case, left to right,
// if it occurs at least once in its exact case; `valor` is asked for only then.
// A placeholder begins with "<<" and no other character folds to '<': a search
// for that one character finds the candidates, where a search without regard
// to case would fold every character of the label for every column.
template <typename Valor>
void PreencheCampo(QString& etiqueta, const QString& campo, Valor valor) {
    // Only "<<X>>" in its own case opens the replacement; once it does, "<<x>>" is replaced too,
    // but a label holding only "<<x>>" is left as it was.
    if (!etiqueta.contains(campo, Qt::CaseSensitive)) return;
    const QStringView texto(etiqueta);
    std::vector<qsizetype> achados;
    for (qsizetype em = texto.indexOf(u'<'); em >= 0 && em + campo.size() <= texto.size();
         em = texto.indexOf(u'<', em)) {
        // A '<' not followed by a second '<', or a slice that does not match, moves the search one
        // character on; a match skips past the whole placeholder, so occurrences never overlap.
        if (texto[em + 1] != u'<' || texto.sliced(em, campo.size()).compare(campo, Qt::CaseInsensitive) != 0) {
            ++em;
            continue;
        }
        achados.push_back(em);
        em += campo.size();
    }
    // The value is computed once and reused for every occurrence, and the label is rebuilt from
    // the unchanged slices between the matches.
    const QString por = valor();
    QString feita;
    feita.reserve(etiqueta.size() + qsizetype(achados.size()) * (por.size() - campo.size()));
    qsizetype de = 0;
    for (const qsizetype em : achados) {
        feita += texto.sliced(de, em - de);
        feita += por;
        de = em + campo.size();
    }
    feita += texto.sliced(de);
    etiqueta = std::move(feita);
}

}  // namespace

QString PreencheEtiqueta(const QString& modelo, const std::vector<TColunaEtiqueta>& colunas) {
    QString etiqueta = modelo;
    for (const auto& coluna : colunas) {
        PreencheCampo(etiqueta, "<<" + coluna.nome + ">>", [&] { return coluna.texto; });
        PreencheCampo(etiqueta, "<<UNICODE " + coluna.nome + ">>",
                      [&] { return HexParaUnicode(core::toAnsi(coluna.texto)); });
    }
    return etiqueta;
}

// --- the port ---

void EnviaImpressora(const QString& etiqueta, const QString& porta) {
    // A blank label opens no port at all.
    if (etiqueta.trimmed().isEmpty()) return;
    try {
        print::PrinterPort port(porta, print::Output::ZplLabel, print::PrnName::Device);
        port.writeLine(etiqueta);
        port.close();
    } catch (const std::exception&) {
        throw core::Exception("Problemas ao abrir conexão com a porta " + porta + " da impressora !");
    }
}

// --- the engine ---

namespace {

std::optional<core::Variant> ResolucaoDaEstacao(data::Connection& conexao, const QString& estacao) {
    data::Query q(conexao);
    q.SQL = {" select B.RESOLUCAO_IMPRESSORA_ZEBRA ",
             "   from zelta_pcp.parametro_balanca b ",
             "  where b.codigo_empresa = ZELTA.PKG_ZELTA.Get_Empresa ",
             "    and b.estacao = :estacao "};
    q.ParamByName("estacao").SetAsString(estacao);
    q.Open();
    // No row gives nullopt, which CodigoResolucao turns into "1".
    if (q.IsEmpty()) return std::nullopt;
    return q.Fields(0).Value();
}

TLayoutEtiquetaZPL LeLayout(data::Connection& conexao, double idLayout, const QString& id) {
    data::Query q(conexao);
    q.SQL = {"SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi ",
             "  FROM ZELTA_VEN.LAYOUT_EXP L ",
             " WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP ",
             "   AND L.NOVO_LAYOUT = 1 "};
    q.ParamByName("ID_LAYOUT_EXP").SetAsFloat(idLayout);
    q.Open();
    // Layouts whose NOVO_LAYOUT is not 1 are treated as missing; the four fields follow the member
    // order of TLayoutEtiquetaZPL.
    if (q.IsEmpty()) throw core::Exception("Layout Etiqueta (" + id + ") não localizado. Por favor verifique.");
    return {q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()};
}

}  // namespace

bool TParametrosEtiquetaList::ImprimeEtiquetas(const QString& porta, const QString& sql, QProgressBar* gauge,
                                               double idLayout) {
    const QString id = TextoIdLayout(idLayout);
    data::Connection& conexao = Global_Library->DBXConnection;

    const QString estacao = GetNomeEstacao();
    const QString codigo = CodigoResolucao(ResolucaoDaEstacao(conexao, estacao));
    const TLayoutEtiquetaZPL layout = LeLayout(conexao, idLayout, id);
    if (layout.sql.trimmed().isEmpty())
        throw core::Exception("O campo Comando SQL do Layout Etiqueta (" + id + ") está vazio. Por favor verifique.");
    // Everything up to here can raise before any label is sent, and then the date of use is not
    // recorded.
    const QString modelo = EscolheModelo(codigo, layout, id, estacao);
    // An empty `sql` means the layout's own query; the layout's query must be non-blank even when
    // `sql` replaces it.
    const QString sqlDados = sql.isEmpty() ? layout.sql : sql;

    // From here the layout's date of use is recorded whatever happens.
    const auto passoFinal = [&] {
        // MarcaUtilizacaoLayoutAposImpressao catches its own failures, so the rethrow below
        // carries the printing error, not a logging one.
        MarcaUtilizacaoLayoutAposImpressao(idLayout);
        if (gauge) gauge->setVisible(false);
    };
    try {
        data::Query Q_Dados(conexao);
        Q_Dados.SQL.SetText(sqlDados);
        for (int i = 0; i < Q_Dados.ParamCount(); ++i) {
            data::Param& parametro = Q_Dados.Parameters()[i];
            const PParametrosEtiqueta registro = GetParam(parametro.Name());
            // Each parameter of the data query needs a record of the same name, without regard to
            // case; records the query does not use are ignored.
            if (!registro)
                throw core::Exception("Parâmetro (" + parametro.Name() + ") informado no SQL do Layout de Etiqueta (" +
                                      id + ") não previsto na Rotina de Impressão");
            parametro.SetDataType(registro->tipoDados);
            parametro.SetValue(registro->valor);
        }
        Q_Dados.Open();
        if (gauge) {
            gauge->setVisible(true);
            gauge->setMaximum(1);
            gauge->setValue(0);
        }
        // Sized once; each row overwrites every entry in select-list order, which is the order
        // PreencheEtiqueta fills placeholders in.
        std::vector<TColunaEtiqueta> colunas(Q_Dados.FieldCount());
        while (!Q_Dados.Eof()) {
            for (int i = 0; i < Q_Dados.FieldCount(); ++i) {
                const data::Field& campo = Q_Dados.Fields(i);
                colunas[i] = {campo.FieldName(), campo.AsString()};
            }
            EnviaImpressora(PreencheEtiqueta(modelo, colunas), porta);
            Q_Dados.Next();
            if (gauge) gauge->setValue(gauge->value() + 1);
        }
    } catch (...) {
        passoFinal();
        throw;
    }
    passoFinal();
    return true;
}

bool ImprimeEtiquetasDaQuery(data::Query& query, const QString& porta, const QString& sql, double idLayout) {
    TParametrosEtiquetaList lista;
    for (int i = 0; i < query.ParamCount(); ++i) {
        const data::Param& parametro = query.Parameters()[i];
        auto registro = std::make_unique<TParametrosEtiqueta>();
        registro->nome = parametro.Name();
        registro->tipoDados = parametro.DataType();
        // An empty parameter value is bound as null; this list prints without a progress bar.
        registro->valor = parametro.Value().isEmpty() ? core::Variant::Null() : parametro.Value();
        lista.Add(std::move(registro));
    }
    return lista.ImprimeEtiquetas(porta, sql, nullptr, idLayout);
}
