#pragma once

// The grids of the GRF screens: a table over a query's rows, with an optional
// check-box column on SELECIONADO (1 ticked, 0 not) that edits and posts the
// row at once. The grid's current row and the query's follow each other.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

class QTableView;
namespace data {
class DataSource;
class Query;
}  // namespace data

class GradeSelecao : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Coluna {
        QString titulo;
        QString campo;
        bool marca = false;  // the check box of SELECIONADO
    };

    // Shows the rows of the source's query in `grade`.
    GradeSelecao(data::DataSource& fonte, std::vector<Coluna> colunas, QTableView* grade);
    ~GradeSelecao() override;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

private:
    void recarrega();
    void acompanhaConsulta();

    data::DataSource& fonte_;
    std::vector<Coluna> colunas_;
    QTableView* grade_;
    std::vector<QStringList> linhas_;
    int assinatura_ = 0;
    bool lendo_ = false;
};
