/*
 * Mirrors a data source's query as a read-only Qt table whose rows are copied as text, so painting
 * the view reads linhas_ and never moves the query. Two paths keep them in step: the view's
 * current-row signal moves the query's record, and the source's events rebuild the copy or move
 * the view's current index. The flag lendo_ is set while recarrega walks the query and while
 * acompanhaConsulta moves the view, so the echo of those moves is ignored instead of bouncing
 * back. Ticking a check box writes 1 or 0 to the field through an edit and post.
 */
#include "tracepoint/labels/GradeSelecao.h"

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/guard.h"

#include <QItemSelectionModel>
#include <QTableView>

GradeSelecao::GradeSelecao(data::DataSource& fonte, std::vector<Coluna> colunas, QTableView* grade)
    : QAbstractTableModel(grade), fonte_(fonte), colunas_(std::move(colunas)), grade_(grade) {
    grade_->setModel(this);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection model exists only after setModel, so this connection must follow it.
    connect(grade_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) {
                data::Query* q = fonte_.DataSet();
                if (lendo_ || !atual.isValid() || !q || !q->Active()) return;
                // Query records are numbered from 1, grid rows from 0.
                if (q->RecNo() != atual.row() + 1) ui::Guard([&] { q->SetRecNo(atual.row() + 1); });
            });
    assinatura_ = fonte_.subscribe([this](data::DataEvent evento, data::Field*) {
        if (lendo_) return;
        if (evento == data::DataEvent::DataSetChange || evento == data::DataEvent::RecordChange) recarrega();
        // A rebuild comes first; then every event except field and state changes realigns the
        // grid's current row with the query's record.
        if (evento != data::DataEvent::FieldChange && evento != data::DataEvent::StateChange) acompanhaConsulta();
    });
    recarrega();
}

GradeSelecao::~GradeSelecao() {
    // Without this the source would keep calling into a destroyed model.
    fonte_.unsubscribe(assinatura_);
}

// Reads every row once; only in browse state, since a move would post an edit.
void GradeSelecao::recarrega() {
    data::Query* q = fonte_.DataSet();
    beginResetModel();
    linhas_.clear();
    if (q && q->Active() && q->State() == data::DataSetState::Browse && !q->IsEmpty()) {
        const int atual = q->RecNo();
        const bool noFim = q->Eof();
        lendo_ = true;
        q->First();
        while (!q->Eof()) {
            QStringList linha;
            for (const Coluna& c : colunas_) {
                const data::Field* f = q->FindField(c.campo);
                linha << (f ? f->AsString() : QString());
            }
            linhas_.push_back(linha);
            q->Next();
        }
        // The saved record number puts the query back where it was after the copy loop, and a
        // query that was at end of data is moved on once more with Next.
        if (atual > 0) q->SetRecNo(atual);
        if (noFim) q->Next();
        lendo_ = false;
    }
    endResetModel();
}

void GradeSelecao::acompanhaConsulta() {
    data::Query* q = fonte_.DataSet();
    const int linha = q && q->Active() ? q->RecNo() - 1 : -1;
    // An inactive query or a record beyond the copied rows leaves the grid untouched; the current
    // column is kept, or 0 when there is none.
    if (linha < 0 || linha >= rowCount()) return;
    const int coluna = grade_->currentIndex().isValid() ? grade_->currentIndex().column() : 0;
    lendo_ = true;
    grade_->setCurrentIndex(index(linha, coluna));
    lendo_ = false;
}

int GradeSelecao::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(linhas_.size());
}

int GradeSelecao::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(colunas_.size());
}

QVariant GradeSelecao::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    const QString& texto = linhas_[size_t(indice.row())][indice.column()];
    if (colunas_[size_t(indice.column())].marca) {
        // A blank text or one that trims to "0" is unticked; any other text, "1" included, is
        // ticked. Check columns show no text.
        if (papel == Qt::CheckStateRole) return texto.trimmed() == "0" || texto.isEmpty() ? Qt::Unchecked : Qt::Checked;
        return {};
    }
    return papel == Qt::DisplayRole ? QVariant(texto) : QVariant();
}

bool GradeSelecao::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    data::Query* q = fonte_.DataSet();
    if (!indice.isValid() || papel != Qt::CheckStateRole || !colunas_[size_t(indice.column())].marca || !q) return false;
    // The view sends Qt::Checked as its integer; the field of the row's record, moved to first,
    // gets 1 or 0.
    const bool marcado = valor.toInt() == Qt::Checked;
    return ui::Guard([&] {
        q->SetRecNo(indice.row() + 1);
        q->Edit();
        q->FieldByName(colunas_[size_t(indice.column())].campo).SetAsInteger(marcado ? 1 : 0);
        q->Post();
    });
}

QVariant GradeSelecao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao >= columnCount()) return {};
    return colunas_[size_t(secao)].titulo;
}

Qt::ItemFlags GradeSelecao::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (colunas_[size_t(indice.column())].marca) f |= Qt::ItemIsUserCheckable;
    return f;
}
