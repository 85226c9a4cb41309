/*
 * An older single-choice search dialog on "Data_Base", built on the word-search base. Open wraps
 * the caller's statement as a subselect followed by the base's WHERE and ORDER BY markers, and
 * opens it before the dialog shows. In the word style it shows the search panel and preselects the
 * column and the comparison; in any other style the panel, its button and its menu item are hidden
 * or disabled. Enter in the grid clicks OK, and a title click reorders through OrdenaPeloMarcador.
 */
#include "tracedlots/framework/C_PesquisaGlobal2.h"

#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TF_PesquisaPalavraBase(owner, QStringLiteral("F_PesquisaGlobal2"), QStringLiteral("DBGrid1"),
                             QStringLiteral("&Pesquisar"),
                             {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"},
                             QStringLiteral("&Localizar")) {
    query.Name = QStringLiteral("Query");
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    KeyPreview = true;
    ScreenCenter = true;

    B_Tabela = addToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    ui::SetVisible(B_Tabela, false);
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    B_Pesquisa = new ui::SpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setGeometry(532, 28, 100, 24);
    searchButton_ = B_Pesquisa;
    ui::events(Panel1).PopupMenu = PopupMenu2;
    DBGrid1->SetReadOnly(true);

    query.AfterOpen = [this](data::Query&) { columnsFollowFields(); };
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    ui::events(DBGrid1).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { DBGrid1KeyDown(key, shift); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn& column) { DBGrid1TitleClick(column.FieldName()); };
}

core::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                       pgStyle Style) {
    query.Close();
    // The markers follow the closing parenthesis, so criteria and order apply to the outer select,
    // whatever the caller's statement holds.
    query.SQL = {"SELECT * FROM (", SQL, ")", data::kClausulaWhere, data::kClausulaOrderBy};
    // The query is closed once Open returns, whether it returns by cancel, by OK or by an
    // exception.
    const auto fecha = qScopeGuard([this] { query.Close(); });
    query.Open();

    const bool palavra = Style == pgWordSearch;
    ui::SetVisible(B_Pesquisa, palavra);
    ui::SetVisible(Panel1, palavra);
    Pesquisar1->SetEnabled(palavra);
    if (palavra) {
        fillColumnList(DefaultField - 1, {});
        // Both defaults count from 1: DefaultField 2 picks the second column, and DefaultOperator
        // 1 picks index 0.
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (ShowModal() != ui::mrOk) return core::Variant::Null();
    // A statement the database refuses has already thrown at query.Open, before the dialog shows.
    return query.Fields(ResultField - 1).Value();
}

// In the single style the word cannot take the focus, and the dialog leaves it where Qt puts it.
void TF_PesquisaGlobal2::FormShow() {
    if (ui::CanFocus(Word_Search)) SetFocus(Word_Search);
}

void TF_PesquisaGlobal2::B_PesquisaClick() { searchWord(); }

void TF_PesquisaGlobal2::DBGrid1KeyDown(int& Key, Qt::KeyboardModifiers) {
    // Only Enter confirms; every other key is left to the grid.
    if (Key == ui::VK_RETURN) B_OK->Click();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString& fieldName) { OrdenaPeloMarcador(query, fieldName); }
