/*
 * Gives the shared search dialog its name and binds its query to the "Data_Base" database.
 */
#include "tracedlots/framework/C_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TF_PesquisaGlobalBase(owner, QStringLiteral("F_PesquisaGlobal5")) {
    query.Name = QStringLiteral("Query");
    query.SetDatabaseName(QStringLiteral("Data_Base"));
}
