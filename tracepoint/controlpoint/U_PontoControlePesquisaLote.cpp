#include "tracepoint/controlpoint/U_PontoControlePesquisaLote.h"

#include "tracepoint/frame/U_Global_Library.h"

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/tool_bar.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

struct Coluna {
    const char* titulo;
    const char* campo;
};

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
constexpr int numeroColunas = int(sizeof colunas / sizeof colunas[0]);

}  // namespace

// The rows of the search as the grid shows them, read once per open; the
// grid's current row and the query's current row follow each other.
class TF_PontoControlePesquisaLote::Linhas : public QAbstractTableModel {
public:
    Linhas(data::Query& q, QObject* pai) : QAbstractTableModel(pai), q_(q) {}

    void Recarrega() {
        beginResetModel();
        linhas_.clear();
        if (q_.Active()) {
            const int atual = q_.RecNo();
            lendo_ = true;
            q_.First();
            while (!q_.Eof()) {
                QStringList linha;
                for (const Coluna& c : colunas) {
                    const data::Field* f = q_.FindField(c.campo);
                    linha << (f ? f->AsString() : QString());
                }
                linhas_.push_back(linha);
                q_.Next();
            }
            if (atual > 0) q_.SetRecNo(atual);
            lendo_ = false;
        }
        endResetModel();
    }

    bool lendo() const { return lendo_; }

    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : int(linhas_.size());
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : numeroColunas; }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || papel != Qt::DisplayRole) return {};
        return linhas_[size_t(i.row())][i.column()];
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao >= numeroColunas) return {};
        return QString::fromUtf8(colunas[secao].titulo);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    data::Query& q_;
    std::vector<QStringList> linhas_;
    bool lendo_ = false;
};

TF_PontoControlePesquisaLote::TF_PontoControlePesquisaLote(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_PontoControlePesquisaLote"));
    SetCaption(QStringLiteral("Pesquisa Lote"));
    resize(927, 563);

    // the captions name F11 and F12, yet only Enter and Esc work here
    B_Sair->setText(QStringLiteral("<F11> &Cancela"));
    const int alargamento = 101 - B_Sair->width();
    B_Sair->resize(101, B_Sair->height());
    for (QWidget* w : {static_cast<QWidget*>(Template_Separator1), static_cast<QWidget*>(Panel_Separator_1)})
        w->move(w->x() + alargamento, w->y());
    B_Sair->OnClick = [this] { B_SairClick(); };

    B_Ok = new ui::SpeedButton(QStringLiteral("B_Ok"), QStringLiteral("<F12> &Ok"), ToolBar1);
    B_Ok->setFont(B_Sair->font());
    B_Ok->setPalette(B_Sair->palette());
    B_Ok->setGeometry(Panel_Separator_1->x() + Panel_Separator_1->width(), 0, 90, B_Sair->height());
    B_Ok->OnClick = [this] { B_OkClick(); };

    Q_PesquisaLote.Name = QStringLiteral("Q_PesquisaLote");
    Q_PesquisaLote.SetConnection(&Global_Library->DBXConnection);
    ds_PesquisaLote.SetDataSet(&Q_PesquisaLote);

    gridLotes = new ui::DBGrid(QStringLiteral("gridLotes"), this);
    gridLotes->setGeometry(0, Panel_ToolBar->height(), width(), height() - Panel_ToolBar->height());
    gridLotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLotes->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont negrito = gridLotes->horizontalHeader()->font();
    negrito.setBold(true);
    gridLotes->horizontalHeader()->setFont(negrito);
    gridLotes->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    linhas_ = new Linhas(Q_PesquisaLote, this);
    gridLotes->setModel(linhas_);

    connect(gridLotes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) {
                if (linhas_->lendo() || !atual.isValid() || !Q_PesquisaLote.Active()) return;
                if (Q_PesquisaLote.RecNo() != atual.row() + 1) Q_PesquisaLote.SetRecNo(atual.row() + 1);
            });
    connect(gridLotes, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { gridLotesDblClick(); });

    assinatura_ = ds_PesquisaLote.subscribe([this](data::DataEvent evento, data::Field*) {
        if (linhas_->lendo()) return;
        if (evento == data::DataEvent::DataSetChange) linhas_->Recarrega();
        if (evento != data::DataEvent::DataSetChange && evento != data::DataEvent::Scroll) return;
        const int linha = Q_PesquisaLote.Active() ? Q_PesquisaLote.RecNo() - 1 : -1;
        if (linha >= 0 && linha < linhas_->rowCount()) {
            const int coluna = gridLotes->currentIndex().isValid() ? gridLotes->currentIndex().column() : 0;
            gridLotes->setCurrentIndex(linhas_->index(linha, coluna));
        }
    });

    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
}

TF_PontoControlePesquisaLote::~TF_PontoControlePesquisaLote() {
    ds_PesquisaLote.unsubscribe(assinatura_);
}

void TF_PontoControlePesquisaLote::FormKeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == ui::VK_RETURN && ui::IsEnabled(B_Ok)) {
        B_Ok->Click();
        Key = 0;
    } else if (Key == ui::VK_ESCAPE && ui::IsEnabled(B_Sair)) {
        B_Sair->Click();
        Key = 0;
    }
}

// Without a row there is no lot to take: the search ends as cancelled.
void TF_PontoControlePesquisaLote::B_OkClick() {
    SetModalResult(Q_PesquisaLote.Active() && !Q_PesquisaLote.IsEmpty() ? ui::mrOk : ui::mrCancel);
}

void TF_PontoControlePesquisaLote::B_SairClick() {
    TCF_Single_Form7::B_SairClick();
    SetModalResult(ui::mrCancel);
}

void TF_PontoControlePesquisaLote::gridLotesDblClick() {
    B_Ok->Click();
}
