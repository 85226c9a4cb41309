/*
 * A lot-search dialog: a read-only, single-row grid over Q_PesquisaLote on the library's DBX
 * connection, with Cancel and Ok in the toolbar. Enter, Ok and a double-click on the grid all go
 * through B_Ok, which ends with mrOk only when the query is open and holds a row. Esc and Cancel
 * end with mrCancel.
 */
#include "tracepoint/controlpoint/U_PontoControlePesquisaLote.h"

#include "tracepoint/frame/U_Global_Library.h"

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/tool_bar.h"

#include <QFrame>
#include <QHeaderView>

namespace {

struct Coluna {
    const char* titulo;
    const char* campo;
};

// The grid's columns, in this order; the titles are read as UTF-8 for their accents, and the
// rastreado description has an empty title.
const Coluna colunas[] = {
    {"Seq", "SEQUENCIA_LOTE"},
    {"Lote", "NUMERO_LOTE"},
    {"Curral", "CURRAL"},
    {"O.C.", "ID_ORDEM_COMPRA_GADO"},
    {"Pecuarista", "PECUARISTA"},
    {"Cidade", "PROCEDENCIA"},
    {"Quantidade", "QUANTIDADE_CABECAS"},
    {"", "DESCRICAO_RASTREADO"},
    {"Procedência", "SIGLA_DESTINO_REBAIXADA"},
    {"Espécie", "ESPECIE"},
};

}  // namespace

TF_PontoControlePesquisaLote::TF_PontoControlePesquisaLote(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_PontoControlePesquisaLote"));
    SetCaption(QStringLiteral("Pesquisa Lote"));
    resize(927, 563);

    // the captions name F11 and F12, yet only Enter and Esc work here
    B_Sair->setText(QStringLiteral("<F11> &Cancela"));
    // The separators move right by as much as the button widens: a 75-pixel button grows by 26,
    // and each separator shifts 26 to the right.
    const int alargamento = 101 - B_Sair->width();
    B_Sair->resize(101, B_Sair->height());
    for (QWidget* w : {static_cast<QWidget*>(Template_Separator1), static_cast<QWidget*>(Panel_Separator_1)})
        w->move(w->x() + alargamento, w->y());
    B_Sair->OnClick = [this] { B_SairClick(); };

    B_Ok = new ui::SpeedButton(QStringLiteral("B_Ok"), QStringLiteral("<F12> &Ok"), ToolBar1);
    B_Ok->setFont(B_Sair->font());
    B_Ok->setPalette(B_Sair->palette());
    // B_Ok sits right after the second separator's right edge, with the same height and look as
    // B_Sair.
    B_Ok->setGeometry(Panel_Separator_1->x() + Panel_Separator_1->width(), 0, 90, B_Sair->height());
    B_Ok->OnClick = [this] { B_OkClick(); };

    Q_PesquisaLote.Name = QStringLiteral("Q_PesquisaLote");
    Q_PesquisaLote.SetConnection(&Global_Library->DBXConnection);
    ds_PesquisaLote.SetDataSet(&Q_PesquisaLote);

    gridLotes = new ui::DBGrid(QStringLiteral("gridLotes"), this);
    gridLotes->setGeometry(0, Panel_ToolBar->height(), width(), height() - Panel_ToolBar->height());
    gridLotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLotes->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont negrito = gridLotes->horizontalHeader()->font();
    negrito.setBold(true);
    gridLotes->horizontalHeader()->setFont(negrito);
    gridLotes->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (const Coluna& c : colunas) gridLotes->AddColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
    gridLotes->SetReadOnly(true);
    gridLotes->SetDataSource(&ds_PesquisaLote);
    gridLotes->OnDblClick = [this] { gridLotesDblClick(); };

    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
}

void TF_PontoControlePesquisaLote::FormKeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == ui::VK_RETURN && ui::IsEnabled(B_Ok)) {
        B_Ok->Click();
        // A zero key marks the key as handled.
        Key = 0;
    } else if (Key == ui::VK_ESCAPE && ui::IsEnabled(B_Sair)) {
        B_Sair->Click();
        Key = 0;
    }
}

// Without a row there is no lot to take: the search ends as cancelled.
void TF_PontoControlePesquisaLote::B_OkClick() {
    // The check looks only for a row, not at which row is current.
    SetModalResult(Q_PesquisaLote.Active() && !Q_PesquisaLote.IsEmpty() ? ui::mrOk : ui::mrCancel);
}

void TF_PontoControlePesquisaLote::B_SairClick() {
    // The base handler runs first; the result is then forced to mrCancel.
    TCF_Single_Form7::B_SairClick();
    SetModalResult(ui::mrCancel);
}

void TF_PontoControlePesquisaLote::gridLotesDblClick() {
    B_Ok->Click();
}
