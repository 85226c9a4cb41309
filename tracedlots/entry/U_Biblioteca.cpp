#include "tracedlots/entry/U_Biblioteca.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/engine.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/entry/U_Erro.h"
#include "tracedlots/framework/C_PesquisaGlobal.h"
#include "tracedlots/framework/C_PesquisaGlobal2.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/framework/C_PesquisaGlobal5Report.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QWidget>

QWidget* LibraryApplication() { return ui::Application("tracedlots"); }

namespace {

// Qt's own dialogs (file, print) in the language of the library's screens.
void UsaTraducoesQt(int idioma) {
    ui::UseQtTranslations(idioma == 2 ? "es" : idioma == 3 ? "en" : "pt_BR");
}

}  // namespace

void InicializaBiblioteca() {
    F_PesquisaGlobal = new TF_PesquisaGlobal(LibraryApplication());
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(LibraryApplication());
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(LibraryApplication());
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(LibraryApplication());
    F_Erro = new TF_Erro(LibraryApplication());
    DataModule_Library = new TDataModule_Library(LibraryApplication());
    core::formatSettings().shortDateFormat = "dd/mm/yyyy";
    // the boxes' buttons in the library's language, as their captions
    ui::SetButtonTexts(MsgButtonText);
    UsaTraducoesQt(1);
}

void GaranteBibliotecaIniciada() {
    if (!DataModule_Library) InicializaBiblioteca();
}

void FinalizaBiblioteca() {
    ui::SetExceptionHandler({});
    ui::SetButtonTexts({});
    delete F_PesquisaGlobal;
    F_PesquisaGlobal = nullptr;
    delete F_PesquisaGlobal2;
    F_PesquisaGlobal2 = nullptr;
    delete F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
    delete F_PesquisaGlobal5Report;
    F_PesquisaGlobal5Report = nullptr;
    delete F_Erro;
    F_Erro = nullptr;
    // screens still open are closed and freed before the database they use goes
    ui::CloseApplicationWindows();
    delete DataModule_Library;  // releases the host's handle, never closes it
    DataModule_Library = nullptr;
    ui::FreeApplication();
    ui::DropQtTranslations();
}

void SincronizaBanco(void* handle) {
    if (!handle) throw core::Exception("DBSync: o host não passou a conexão do banco de dados.");
    ui::SetExceptionHandler([](const std::exception& e) {
        if (F_Erro) F_Erro->Translate(e);
    });
    auto* host = static_cast<data::Engine*>(handle);
    data::Database& db = DataModule_Library->Database1;
    // attaching is not a connect: the session keeps what the host prepared
    db.SetHandle(host);  // closes the datasets and releases an earlier handle first
    const QString linhas = LeParametrosSessao();
    db.SetHandle(nullptr);
    db.Params.SetText(linhas);
    db.SetHandle(host);
    const int idioma = TsiLangDispatcher::languageOf(db.Params.Values("LANGUAGE"));
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(idioma);
    UsaTraducoesQt(idioma);
}
