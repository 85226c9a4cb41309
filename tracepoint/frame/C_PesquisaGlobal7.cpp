/*
 * Binds the shared single-choice search to the data module's connection; F_PesquisaGlobal7 starts
 * null.
 */
#include "tracepoint/frame/C_PesquisaGlobal7.h"

#include "tracepoint/frame/U_Global_Library.h"

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* owner)
    : TF_PesquisaGlobalBase(owner, QStringLiteral("F_PesquisaGlobal7")) {
    query.Name = QStringLiteral("query");
    query.SetConnection(&Global_Library->DBXConnection);
}
