#pragma once

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "tracedlots/framework/C_Global_Form5.h"

#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
namespace ui {
class DBComboBox;
class DBCtrlGrid;
class DBEdit;
class DBNavigator;
class SpeedButton;
}  // namespace ui

// One criteria row as the user left it.
struct CriterioLinha {
    QString Conector, Campo, Operador, Valor1, Valor2;
};

// How a value is bound: as text, as a date at midnight, or as a number.
enum class TipoCampo { Texto, Data, Numero };

struct CriterioMontado {
    QStringList Linhas;                    // the working lines, the criteria appended
    int PrimeiraLinha = -1;                // where the criteria lines begin; -1 without rows
    std::vector<data::Bind> Binds;         // CRITERIO<n>... with their typed values
    bool Invalido = false;                 // a field, operator, number or list the database would refuse
    bool DataInvalida = false;             // a value on a date field that is no dd/mm/yyyy date
};

// The statement without its tail and with the rows' criteria after a new WHERE marker.
// `campos` maps each of the query's field names (upper case) to its kind.
CriterioMontado MontaCriterio(const QStringList& linhas, const std::vector<CriterioLinha>& rows,
                              const std::map<QString, TipoCampo>& campos);

// The five-column empty statement of the criteria rows, held in the cache only.
void PreparaCriterio(data::Query& q, data::UpdateSql& upd);

// The criteria filter of the browse screens: the user lists criteria rows; on OK
// the main query's WHERE part is rewritten from them, checked by the database
// without fetching a row, and the query reopened with every value bound.
class TF_FiltroGlobal2 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);

    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    QLabel* Label_Criterio;
    ui::DBNavigator* DBNavigator1;
    ui::DBCtrlGrid* DBCtrlGrid1;
    ui::DBComboBox* DBComboBox3;
    ui::DBComboBox* DBComboBox1;
    ui::DBComboBox* DBComboBox2;
    ui::DBEdit* DBEdit1;
    ui::DBEdit* DBEdit2;

    data::Query Q_Criterio;
    data::UpdateSql Upd_Criterio;
    data::DataSource DS_Criterio;
    data::Query QryTeste;

    bool OK = false;
    QString CampoDefault;
    std::vector<std::pair<QString, core::Variant>> ParametersValues;

    void Filtro(data::Query& MTable);

    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert(data::Query& DataSet);
    void DBEdit1Click();
    void DBEdit2Click();
    void DBComboBox2Change();

    static const QStringList& Operadores();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TestaCriterio(const CriterioMontado& montado);
    void bind(data::Query& q, const CriterioMontado& montado);
    std::vector<CriterioLinha> linhas();
};
