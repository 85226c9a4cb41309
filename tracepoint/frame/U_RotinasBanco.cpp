/*
 * Gives the shared routines their station name and their connection: each database routine builds
 * a data::Query on the library's DBXConnection and either hands it to a rotinas routine or fills
 * its SQL and opens it itself. The station's names come from a pair of replaceable functions kept
 * in one function-local static, so tests swap them with setStationEnvironment and restore them
 * with resetStationEnvironment. The remaining routines work on text and widgets only.
 */
#include "tracepoint/frame/U_RotinasBanco.h"

#include "common/RotinasBanco.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/station.h"
#include "platform/data/query.h"
#include "tracepoint/frame/U_Global_Library.h"

#include <QVariant>
#include <QWidget>
#include <vector>

namespace {

StationEnvironment defaultEnvironment() { return {core::clientName, core::computerName}; }

StationEnvironment& environment() {
    // Built on first use; setStationEnvironment and resetStationEnvironment overwrite this same
    // object, so every later name lookup sees the replacement.
    static StationEnvironment e = defaultEnvironment();
    return e;
}

// The NetBIOS name has at most 15 characters.
QString computerName() { return environment().computerName().left(15); }

QString stationName(bool refuseOddCharacters) {
    QString v = environment().clientName();
    const QString trimmed = v.trimmed();
    // Falls back to the computer name when the client name is blank, is "Console", or has fewer
    // than four characters once trimmed: " PC1 " trims to three and falls back. A name that is
    // kept is used untrimmed.
    bool fallBack = trimmed.isEmpty() || trimmed == "Console" || trimmed.size() < 4;
    if (refuseOddCharacters && (v.contains('?') || v.contains(QChar(0x00FF)))) fallBack = true;
    if (fallBack) v = computerName();
    return rotinas::upperAsciiOnly(v);
}

data::Connection& connection() { return Global_Library->DBXConnection; }

}  // namespace

void setStationEnvironment(StationEnvironment e) { environment() = std::move(e); }
void resetStationEnvironment() { environment() = defaultEnvironment(); }

QString GetNomeEstacao() { return stationName(false); }
QString GetNomeEstacaoTerminal() { return stationName(true); }

core::Variant BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                              const core::Variant& valorChave, const QString& condicao) {
    rotinas::requireIdentifier(tabela);
    rotinas::requireIdentifier(campo);
    rotinas::requireIdentifier(campoChave);
    data::Query q(connection());
    // The three names were checked as identifiers above; only the key value travels as a bind
    // parameter, while the optional condition is appended as given, in parentheses.
    q.SQL = {"SELECT " + campo + " FROM " + tabela + " WHERE " + campoChave + " = :1"};
    if (!condicao.isEmpty()) q.SQL.Add("AND (" + condicao + ")");
    q.ParamByName("1").SetValue(valorChave);
    q.Open();
    // Only the first row is read, and its first column comes back as text, unlike BuscaConfig,
    // which returns the field's own value.
    if (q.IsEmpty()) return core::Variant::Null();
    return core::Variant(q.Fields(0).AsString());
}

core::Variant BuscaConfig(const QString& campo) {
    rotinas::requireIdentifier(campo);
    data::Query q(connection());
    q.SQL = {"SELECT " + campo + " FROM ZELTA.CONFIG_ZELTA"};
    q.Open();
    if (q.IsEmpty()) return core::Variant::Null();
    return q.FieldByName(campo).Value();
}

core::Variant GetEmpresaAtual() {
    data::Query q(connection());
    return rotinas::GetEmpresaAtual(q);
}

double ProximoValorSequence(const QString& sequence) {
    data::Query q(connection());
    return rotinas::ProximoValorSequence(q, sequence);
}

core::TDateTime DataServidor() {
    data::Query q(connection());
    return rotinas::DataServidor(q);
}

void LimpaClausulaIn(int chave) {
    data::Query q(connection());
    rotinas::LimpaClausulaIn(q, chave);
}

void InsereClausulaIn(int chave, const core::Variant& valor) {
    data::Query q(connection());
    rotinas::InsereClausulaIn(q, chave, valor);
}

bool ContemNaoNumerico(const QString& texto) {
    // Any character outside '0'..'9' counts, so "-5" and "1.5" are non-numeric; an empty text
    // gives false.
    for (QChar c : texto)
        if (c < '0' || c > '9') return true;
    return false;
}

void MarcaUtilizacaoLayout(double idLayoutExp) {
    data::Query q(connection());
    q.SQL = {" begin ", "   zelta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); ", " end; "};
    q.ParamByName("ID_LAYOUT_EXP").SetAsFloat(idLayoutExp);
    q.ExecSQL();
}

void MarcaUtilizacaoLayoutAposImpressao(double idLayoutExp) noexcept {
    QString falha;
    try {
        MarcaUtilizacaoLayout(idLayoutExp);
        // The return inside the try means the notification is written only after a failure, with
        // the exception's text or a fixed text for a non-standard throw.
        return;
    } catch (const std::exception& e) {
        falha = core::exceptionText(e);
    } catch (...) {
        falha = QStringLiteral("Erro desconhecido");
    }
    AnotaNotificacao("Falha ao registrar a data de utilização do Layout Etiqueta (" + core::floatToStr(idLayoutExp) +
                     "): " + falha);
}

void OrdenaBotoesToolBar(QWidget* toolBar) {
    std::vector<QWidget*> controls;
    for (QObject* child : toolBar->children())
        if (auto* w = qobject_cast<QWidget*>(child)) controls.push_back(w);
    const int n = static_cast<int>(controls.size());
    int x = 0;
    for (int t = 0; t < n; ++t) {
        for (QWidget* w : controls) {
            // Each tag 0..n-1 takes the first direct child carrying it; a hidden match still ends
            // the search but adds no width. With tags 0, 1, 2 of widths 30, 40, 50 and tag 1
            // hidden, tag 0 goes to x 0 and tag 2 to x 30; controls with any other tag stay where
            // they are.
            if (w->property("Tag").toInt() != t) continue;
            if (!w->isHidden()) {
                w->move(x, w->y());
                x += w->width();
            }
            break;
        }
    }
}
