/*
 * Binds the report search to the data module's connection and reruns the search when a status box
 * changes.
 */
#include "tracepoint/frame/C_PesquisaGlobal7Report.h"

#include "tracepoint/frame/U_Global_Library.h"

#include <QScopeGuard>

TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* owner)
    : TF_PesquisaGlobalReportBase(owner, QStringLiteral("F_PesquisaGlobal7Report")) {
    query.Name = QStringLiteral("query");
    query.SetConnection(&Global_Library->DBXConnection);
}

void TF_PesquisaGlobal7Report::SituacaoAlterada() {
    vAtualizandoCheck = true;
    // The guard clears the flag on every exit, a thrown exception included, so a later search can
    // confirm a lone row again.
    const auto limpa = qScopeGuard([this] { vAtualizandoCheck = false; });
    B_LocalizaClick();
}
