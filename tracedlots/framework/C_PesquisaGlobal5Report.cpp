/*
 * The report variant of the shared search dialog on "Data_Base"; its query keeps cached updates
 * and uses UPD_Query as its update object.
 */
#include "tracedlots/framework/C_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : TF_PesquisaGlobalReportBase(owner, QStringLiteral("F_PesquisaGlobal5Report")) {
    query.Name = QStringLiteral("Query");
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    query.CachedUpdates = true;
    query.UpdateObject = &UPD_Query;
}
