/*
 * Builds a WHERE clause from criteria rows and applies it to a query. The dialog keeps its rows in
 * a cached query with no table behind it. Filtro collects the target's field names and kinds and
 * its parameter values, then shows the dialog modally. On OK it turns the rows into statement
 * lines and named binds with MontaCriterio and tries them through TestaCriterio on a copy that
 * returns no row; only then does it rewrite and reopen the target. Field names must be among the
 * target's fields and operators among the fixed table, while values travel only as parameters; a
 * failing reopen restores the previous statement and parameters before the error goes on.
 */
#include "tracedlots/framework/C_FiltroGlobal2.h"

#include "platform/core/format.h"
#include "platform/data/field.h"
#include "platform/ui/button.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_ctrl_grid.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_Form5.h"
#include "tracedlots/framework/siLang.h"

#include <QDate>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QRegularExpression>
#include <map>

namespace {

// What follows the last WHERE marker is replaced by the criteria; the lines from the last ORDER BY
// marker on are kept after them.
const QString MarcaWhere = "/* Clausula WHERE */";
const QString MarcaOrder = "/* Clausula ORDER BY */";

struct Operador {
    const char* sql;
    const char* antes;   // "%" put in front of a text value
    const char* depois;  // "%" appended
};

// The keys are what the operator combo shows and what a row stores; std::map keeps them sorted, so
// Operadores lists them alphabetically.
const std::map<QString, Operador>& operadores() {
    // clang-format off
    static const std::map<QString, Operador> table = {
        {"CONTENDO", {"LIKE", "%", "%"}}, {"DENTRO", {"IN", "", ""}},
        {"DIFERENTE", {"<>", "", ""}},    {"ENTRE", {"BETWEEN", "", ""}},
        {"FINALIZADO", {"LIKE", "%", ""}}, {"IGUAL", {"=", "", ""}},
        {"INICIADO", {"LIKE", "", "%"}},  {"MAIOR", {">", "", ""}},
        {"MAIOR IGUAL", {">=", "", ""}},  {"MENOR", {"<", "", ""}},
        {"MENOR IGUAL", {"<=", "", ""}},  {"NULO", {"IS NULL", "", ""}},
    };
    // clang-format on
    return table;
}

// The last line holding the marker; 0 (the first line too) counts as none.
int ultimaLinha(const QStringList& lines, const QString& marker) {
    for (int i = int(lines.size()) - 1; i > 0; --i)
        if (lines[i].contains(marker)) return i;
    return 0;
}

QString aspas(const QString& name) {
    // Quotes an identifier and doubles any inner quote: ab"c becomes "ab""c".
    return '"' + QString(name).replace('"', "\"\"") + '"';
}

// A typed value by the kind of its field; nullopt for a date that is no date,
// a Null for a number the database would refuse.
std::optional<core::Variant> valor(const QString& text, TipoCampo kind, bool& invalido) {
    switch (kind) {
    // Text passes unchanged; a date must read as day/month/four-digit year, with one or two digits
    // for day and month; a number is read with the C locale, so "1,5" fails while "1.5" reads.
    case TipoCampo::Texto: return core::Variant(text);
    case TipoCampo::Data: {
        const QDate d = QDate::fromString(text, "d/M/yyyy");
        if (!d.isValid()) return std::nullopt;
        return core::Variant::dateTime(core::encodeDate(d.year(), d.month(), d.day()));
    }
    case TipoCampo::Numero: {
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        // The flag makes TestaCriterio refuse the whole criterion before any query runs.
        if (!ok) invalido = true;
        return core::Variant(v);
    }
    }
    return std::nullopt;
}

}  // namespace

CriterioMontado MontaCriterio(const QStringList& linhas, const std::vector<CriterioLinha>& rows,
                              const std::map<QString, TipoCampo>& campos) {
    CriterioMontado out;
    out.Linhas = linhas;
    // The ORDER BY part is cut first, then whatever follows the last WHERE marker in what remains;
    // a statement with neither keeps all its lines.
    if (const int o = ultimaLinha(out.Linhas, MarcaOrder)) out.Linhas = out.Linhas.mid(0, o);
    if (const int w = ultimaLinha(out.Linhas, MarcaWhere)) out.Linhas = out.Linhas.mid(0, w);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CriterioLinha& row = rows[r];
        const QString n = QString::number(r + 1);
        // The marker and a bare WHERE line go in only when there is a row; PrimeiraLinha is the
        // index of the first criterion line, where TestaCriterio puts its opening parenthesis.
        if (r == 0) {
            out.Linhas << MarcaWhere << "WHERE ";
            out.PrimeiraLinha = int(out.Linhas.size());
        }
        // The first row has no connector; OU gives OR, anything else AND.
        const QString conector = r == 0 ? QString() : row.Conector.trimmed() == "OU" ? "OR" : "AND";
        // Only the query's own field names and the fixed operators reach the text.
        const QString campo = row.Campo.trimmed();
        // Matched upper-cased against the keys Filtro built from the query's own fields.
        const auto kind = campos.find(campo.toUpper());
        const auto op = operadores().find(row.Operador.trimmed());
        // An unknown field or operator marks the result invalid but still adds a line for the row.
        if (kind == campos.end() || op == operadores().end()) {
            out.Invalido = true;
            out.Linhas << conector + "  " + aspas(campo) + " = NULL";
            continue;
        }
        // Trims the value, wraps text and date values with the operator's % signs, records the
        // bind and returns its placeholder; e.g. CONTENDO with ab on a text field binds %ab%,
        // INICIADO binds ab%.
        auto typed = [&](QString text, const QString& name) {
            text = text.trimmed();
            if (kind->second == TipoCampo::Texto || kind->second == TipoCampo::Data)
                text = op->second.antes + text + op->second.depois;
            const auto v = valor(text, kind->second, out.Invalido);
            // A date that is no date flags DataInvalida and binds Null.
            if (!v) out.DataInvalida = true;
            out.Binds.push_back({name, v ? *v : core::Variant::Null()});
            return ":" + name;
        };
        QString part;
        const QString operador = row.Operador.trimmed();
        // NULO binds nothing: the line ends in IS NULL with an empty part.
        if (operador == "NULO") {
        } else if (operador == "ENTRE") {
            // For row 2 this gives :CRITERIO2 AND :CRITERIO2_2, from VALOR1 and VALOR2.
            part = typed(row.Valor1, "CRITERIO" + n);
            part += " AND " + typed(row.Valor2, "CRITERIO" + n + "_2");
        } else if (operador == "DENTRO") {
            // Splits on commas, strips one pair of surrounding single quotes from each item and
            // binds each apart: in row 1, 'a', b gives (:CRITERIO1_1, :CRITERIO1_2) bound to a and
            // b.
            QStringList items = row.Valor1.split(',');
            if (row.Valor1.trimmed().isEmpty()) items.clear();
            QStringList holders;
            for (int k = 0; k < items.size(); ++k) {
                QString item = items[k].trimmed();
                if (item.size() >= 2 && item.startsWith('\'') && item.endsWith('\'')) item = item.mid(1, item.size() - 2);
                holders << typed(item, "CRITERIO" + n + "_" + QString::number(k + 1));
            }
            if (holders.isEmpty()) out.Invalido = true;
            part = "(" + holders.join(", ") + ")";
        } else {
            part = typed(row.Valor1, "CRITERIO" + n);
        }
        // E.g. a second row with OU, field nome and IGUAL gives OR  "nome" = :CRITERIO2.
        out.Linhas << conector + "  " + aspas(campo) + " " + op->second.sql + " " + part;
    }
    return out;
}

void PreparaCriterio(data::Query& q, data::UpdateSql& upd) {
    q.SetDatabaseName("Data_Base");
    // From dual with where 1 = 0 no row comes back; the statement only gives the five text columns
    // their widths, and added rows live in the cache.
    q.SQL = {"select  rpad(' ',2) conector, ", "rpad(' ',30) campo,", "rpad(' ',15) operador,",
             "rpad(' ',40) valor1,", "rpad(' ',40) valor2", "from dual", "where 1 = 0"};
    q.DeclareField("CONECTOR", data::FieldType::String, 2);
    q.DeclareField("CAMPO", data::FieldType::String, 30);
    q.DeclareField("OPERADOR", data::FieldType::String, 15);
    q.DeclareField("VALOR1", data::FieldType::String, 40);
    q.DeclareField("VALOR2", data::FieldType::String, 40);
    // The update statements are comments only: no table stands behind these rows.
    upd.ModifySQL = {"/* inserido para permitir alterar */"};
    upd.InsertSQL = {"/* inserido para permitir inserir */"};
    upd.DeleteSQL = {"/* inserido para permitir excluir */"};
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
}

const QStringList& TF_FiltroGlobal2::Operadores() {
    static const QStringList names = [] {
        QStringList out;
        for (const auto& [name, op] : operadores()) out << name;
        return out;
    }();
    return names;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : TF_Global_Form5(owner) {
    setObjectName("F_FiltroGlobal2");
    SetCaption("Filtro");
    FixedBorder = true;
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(560, 330);

    B_OK = new ui::SpeedButton("B_OK", "&OK", ToolBar1);
    B_Cancela = new ui::SpeedButton("B_Cancela", "&Cancela", ToolBar1);
    for (ui::SpeedButton* b : {B_OK, B_Cancela}) {
        EstiloBotao(b);
        ToolBar1->Add(b);
    }
    B_OK->OnClick = [this] { B_OK1Click(); };
    B_Cancela->OnClick = [this] { B_Cancela1Click(); };

    Label_Criterio = new QLabel("Critério de Seleção", this);
    QFont bold = Label_Criterio->font();
    bold.setBold(true);
    Label_Criterio->setFont(bold);
    Label_Criterio->setGeometry(8, 48, 200, 16);
    const std::pair<const char*, int> titles[] = {{"Campo", 52}, {"Operador", 232}, {"Valor", 352}};
    for (const auto& [text, x] : titles) (new QLabel(text, this))->setGeometry(x, 68, 100, 16);

    PreparaCriterio(Q_Criterio, Upd_Criterio);
    Q_Criterio.Name = "Q_Criterio";
    // Each new criteria row gets its defaults through Q_CriterioAfterInsert.
    Q_Criterio.AfterInsert = [this](data::Query& q) { Q_CriterioAfterInsert(q); };
    DS_Criterio.SetDataSet(&Q_Criterio);
    QryTeste.Name = "QryTeste";
    QryTeste.SetDatabaseName("Data_Base");

    DBNavigator1 = new ui::DBNavigator("DBNavigator1", this);
    // Only insert and delete are shown, and deleting asks nothing.
    DBNavigator1->SetVisibleButtons({ui::NavigateButton::Insert, ui::NavigateButton::Delete});
    DBNavigator1->ConfirmDelete = false;
    DBNavigator1->SetDataSource(&DS_Criterio);
    DBNavigator1->setGeometry(490, 44, 60, 24);

    DBCtrlGrid1 = new ui::DBCtrlGrid("DBCtrlGrid1", this, 8);
    DBCtrlGrid1->setGeometry(8, 86, 544, DBCtrlGrid1->height());
    DBCtrlGrid1->SetDataSource(&DS_Criterio);
    QWidget* panel = DBCtrlGrid1->Panel();
    DBComboBox3 = new ui::DBComboBox("DBComboBox3", panel);
    DBComboBox3->SetItems({"E", "OU"});
    DBComboBox3->setGeometry(2, 3, 42, 22);
    DBComboBox1 = new ui::DBComboBox("DBComboBox1", panel);
    DBComboBox1->setGeometry(46, 3, 180, 22);
    DBComboBox2 = new ui::DBComboBox("DBComboBox2", panel);
    // The operator combo offers exactly the table's keys; the field combo gets its items in
    // Filtro, from the target query.
    DBComboBox2->SetItems(Operadores(), true);
    DBComboBox2->setGeometry(228, 3, 116, 22);
    // A change of operator clears the values it does not use.
    DBComboBox2->OnClick = [this] { DBComboBox2Change(); };
    DBEdit1 = new ui::DBEdit("DBEdit1", panel);
    DBEdit1->setGeometry(346, 3, 96, 22);
    DBEdit2 = new ui::DBEdit("DBEdit2", panel);
    DBEdit2->setGeometry(444, 3, 96, 22);
    const std::pair<ui::DBComboBox*, const char*> combos[] = {
        {DBComboBox3, "CONECTOR"}, {DBComboBox1, "CAMPO"}, {DBComboBox2, "OPERADOR"}};
    for (const auto& [c, f] : combos) {
        c->SetDataSource(&DS_Criterio);
        c->SetDataField(f);
    }
    DBEdit1->SetDataSource(&DS_Criterio);
    DBEdit1->SetDataField("VALOR1");
    DBEdit2->SetDataSource(&DS_Criterio);
    DBEdit2->SetDataField("VALOR2");
    // Clicks and focus on the value edits are watched, to make them read-only by the current
    // operator.
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
}

bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == DBEdit1 && t == QEvent::MouseButtonPress) DBEdit1Click();
    // The second value also reacts to a double click and to focus, so tabbing into it checks the
    // operator too; every event still goes on to the base filter.
    if (watched == DBEdit2 && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::FocusIn))
        DBEdit2Click();
    return TF_Global_Form5::eventFilter(watched, event);
}

void TF_FiltroGlobal2::B_OK1Click() {
    SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click() {
    SetModalResult(ui::mrCancel);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(data::Query& DataSet) {
    DataSet.FieldByName("CONECTOR").SetAsString("E");
    DataSet.FieldByName("OPERADOR").SetAsString("IGUAL");
    // The first field goes in only while the field combo shows no current item.
    if (DBComboBox1->currentIndex() < 0) DataSet.FieldByName("CAMPO").SetAsString(CampoDefault);
}

namespace {
void editavel(ui::DBEdit* edit, bool on) {
    // Both the widget and its data link change, and the cursor shows which applies.
    edit->setReadOnly(!on);
    edit->Link.ReadOnly = !on;
    edit->setCursor(on ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}
}  // namespace

void TF_FiltroGlobal2::DBEdit1Click() {
    // The first value is editable for every operator but NULO; the second only for ENTRE.
    editavel(DBEdit1, Q_Criterio.FieldByName("OPERADOR").AsString().trimmed() != "NULO");
}

void TF_FiltroGlobal2::DBEdit2Click() {
    editavel(DBEdit2, Q_Criterio.FieldByName("OPERADOR").AsString().trimmed() == "ENTRE");
}

void TF_FiltroGlobal2::DBComboBox2Change() {
    const QString op = DBComboBox2->currentText();
    // The row goes into edit first, so the clears can write; ENTRE to IGUAL clears VALOR2 and
    // keeps VALOR1, and any operator to NULO clears both.
    if (Q_Criterio.State() == data::DataSetState::Browse) Q_Criterio.Edit();
    if (op == "NULO") Q_Criterio.FieldByName("VALOR1").Clear();
    if (op != "ENTRE") Q_Criterio.FieldByName("VALOR2").Clear();
}

std::vector<CriterioLinha> TF_FiltroGlobal2::linhas() {
    std::vector<CriterioLinha> out;
    // Reads every row in order into plain structs, then puts the cursor back on the first row for
    // the grid.
    Q_Criterio.First();
    while (!Q_Criterio.Eof()) {
        auto text = [this](const char* f) { return Q_Criterio.FieldByName(f).AsString(); };
        out.push_back({text("CONECTOR"), text("CAMPO"), text("OPERADOR"), text("VALOR1"), text("VALOR2")});
        Q_Criterio.Next();
    }
    Q_Criterio.First();
    return out;
}

void TF_FiltroGlobal2::bind(data::Query& q, const CriterioMontado& montado) {
    // The target's saved parameter values go first, only onto parameters the statement still
    // names; then each criterion binds by its placeholder name.
    for (const auto& [name, value] : ParametersValues)
        if (data::Param* p = q.FindParam(name)) p->SetValue(value);
    for (const auto& b : montado.Binds) {
        data::Param& p = q.ParamByName(b.name);
        // Null clears the parameter; otherwise the variant's type picks date-time, float or
        // string.
        if (b.value.isNull()) p.Clear();
        else if (b.value.type() == core::VarType::DateTime) p.SetAsDateTime(b.value.toDateTime());
        else if (b.value.type() == core::VarType::Double) p.SetAsFloat(b.value.toDouble());
        else p.SetAsString(b.value.toString());
    }
}

// The criteria in parentheses, so "AND 1 = 0" holds over every connector: no row comes back.
bool TF_FiltroGlobal2::TestaCriterio(const CriterioMontado& montado) {
    if (montado.Invalido) return false;
    QStringList test = montado.Linhas;
    // With no rows the test just appends WHERE 1 = 0; otherwise the criterion lines sit between an
    // opening parenthesis and a closing one followed by AND 1 = 0.
    if (montado.PrimeiraLinha < 0) {
        test << "WHERE 1 = 0";
    } else {
        test.insert(montado.PrimeiraLinha, "(");
        test << ")" << "AND 1 = 0";
    }
    QryTeste.Close();
    QryTeste.SQL = test;
    bool ok = false;
    // Any std::exception while binding or opening counts as a refusal; the test query is closed
    // either way.
    try {
        bind(QryTeste, montado);
        QryTeste.Open();
        ok = QryTeste.Active();
    } catch (const std::exception&) {
    }
    QryTeste.Close();
    return ok;
}

void TF_FiltroGlobal2::Filtro(data::Query& MTable) {
    QStringList nomes;
    std::map<QString, TipoCampo> campos;
    // String fields are text, DateTime fields dates, and any other type a number.
    for (int i = 0; i < MTable.FieldCount(); ++i) {
        const data::Field& f = MTable.Fields(i);
        nomes << f.FieldName();
        campos[f.FieldName().toUpper()] = f.DataType() == data::FieldType::String     ? TipoCampo::Texto
                                          : f.DataType() == data::FieldType::DateTime ? TipoCampo::Data
                                                                                      : TipoCampo::Numero;
    }
    DBComboBox1->SetItems(nomes);
    // New rows default to the first field, or to nothing when the query has no field.
    CampoDefault = nomes.isEmpty() ? QString() : nomes.first();
    ParametersValues.clear();
    // Saved so the rewritten statement can be bound with the same values again.
    for (int i = 0; i < MTable.Parameters().Count(); ++i)
        ParametersValues.emplace_back(MTable.Parameters()[i].Name(), MTable.Parameters()[i].Value());
    const QStringList original = MTable.SQL.lines();
    // Clears the saved values on every way out, a throw included.
    struct Limpa {
        TF_FiltroGlobal2* f;
        ~Limpa() { f->ParametersValues.clear(); }
    } limpa{this};

    // Opened only when closed, so rows already there stay; the cursor starts at the first one.
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    Q_Criterio.First();
    // OK stays false on a cancel and on each refusal below.
    OK = false;
    if (ShowModal() != ui::mrOk) return;

    const CriterioMontado montado = MontaCriterio(original, linhas(), campos);
    // Both refusals show a message and leave the target query as it was.
    if (montado.DataInvalida) {
        MessageDlg("Data Inválida!\n\rFormato válido : DD/MM/AAAA", ui::MsgIcon::Error, ui::MsgButtons::Ok);
        return;
    }
    if (!TestaCriterio(montado)) {
        MessageDlg("Erro no Critério de Seleção!", ui::MsgIcon::Error, ui::MsgButtons::Ok);
        return;
    }
    QStringList tail;
    // The original's ORDER BY tail, marker included, goes back after the criteria, so the order
    // survives a filter.
    if (const int o = ultimaLinha(original, MarcaOrder)) tail = original.mid(o);
    const auto before = ParametersValues;
    MTable.Close();
    MTable.SQL = montado.Linhas + tail;
    try {
        bind(MTable, montado);
        MTable.Open();
    } catch (...) {
        // The list goes back to what it showed before, and the error on to the caller.
        MTable.Close();
        // The original text and parameter values come back; a failure to reopen is swallowed, and
        // the first error is rethrown.
        MTable.SQL = original;
        for (const auto& [name, value] : before)
            if (data::Param* p = MTable.FindParam(name)) p->SetValue(value);
        try {
            MTable.Open();
        } catch (...) {
        }
        throw;
    }
    // Set only once the rewritten statement has opened.
    OK = true;
}
