#include "tracedlots/entry/U_Biblioteca.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& application() {
    static QPointer<QWidget> app;
    return app;
}
}  // namespace

QWidget* LibraryApplication() {
    if (!application()) {
        // never shown: it owns the library's windows, as the application's window does
        auto* app = new QWidget;
        app->setObjectName("tracedlots");
        application() = app;
    }
    return application();
}

void InicializaBiblioteca() {
    DataModule_Library = new TDataModule_Library(LibraryApplication());
    core::formatSettings().shortDateFormat = "dd/mm/yyyy";
}

void FinalizaBiblioteca() {
    // screens still open are closed and freed before the database they use goes
    QWidget* app = application();
    if (!app) return;
    const auto screens = app->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : screens) {
        w->close();
        delete w;
    }
    delete DataModule_Library;  // releases the host's handle, never closes it
    DataModule_Library = nullptr;
    delete app;
}

void SincronizaBanco(void* handle) {
    if (!handle) throw core::Exception("DBSync: o host não passou a conexão do banco de dados.");
    auto* host = static_cast<data::sqlite::Engine*>(handle);
    data::Database& db = DataModule_Library->Database1;
    // attaching is not a connect: the session keeps what the host prepared
    db.SetHandle(host);  // closes the datasets and releases an earlier handle first
    const QString linhas = LeParametrosSessao();
    db.SetHandle(nullptr);
    db.Params.SetText(linhas);
    db.SetHandle(host);
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(
        TsiLangDispatcher::languageOf(db.Params.Values("LANGUAGE")));
}
