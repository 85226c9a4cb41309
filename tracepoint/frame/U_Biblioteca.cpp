#include "tracepoint/frame/U_Biblioteca.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/user_advice.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_translations.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/frame/C_PesquisaGlobal7.h"
#include "tracepoint/frame/C_PesquisaGlobal7Report.h"
#include "common/MostraFormularioPrincipal.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QWidget>

QWidget* LibraryApplication() { return ui::Application("tracepoint"); }

void InicializaBiblioteca() {
    Global_Library = new TGlobal_Library(LibraryApplication());
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(LibraryApplication());
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(LibraryApplication());
    core::formatSettings().shortDateFormat = "dd/mm/yyyy";
    // the screens speak Portuguese, and so do Qt's own dialogs under them
    ui::UseQtTranslations("pt_BR");
}

void GaranteBibliotecaIniciada() {
    if (!Global_Library) InicializaBiblioteca();
}

void FinalizaBiblioteca() {
    delete F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    // screens still open are closed and freed before the database they use goes
    ui::CloseApplicationWindows();
    delete Global_Library;
    Global_Library = nullptr;
    ui::FreeApplication();
    ui::DropQtTranslations();
}

QMap<QString, QString> SeparaTextoConexao(const QByteArray& texto) {
    QMap<QString, QString> valores;
    const QString text = core::fromAnsi(texto);
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        valores.insert(line.left(eq).toUpper(), line.mid(eq + 1));
    }
    return valores;
}

void ConectaBiblioteca(const char* textoConexao) {
    const auto valores = SeparaTextoConexao(QByteArray(textoConexao ? textoConexao : ""));
    data::Connection& c = Global_Library->DBXConnection;
    // a second call reconnects, so the new session is prepared again
    if (c.Connected()) c.Close();
    c.DatabaseName = valores.value("SERVER NAME");
    c.UserName = valores.value("USER NAME");
    c.Password = valores.value("PASSWORD");
    c.Params.SetValue("DEFAULT COMPANY", valores.value("DEFAULT COMPANY"));  // empty removes it
    try {
        c.Open();
    } catch (const core::Exception& e) {
        // the station's operator reads this one: what failed and what can be done, the engine's text after it
        const QString conselho = data::connectAdvice(e.message());
        if (conselho.isEmpty()) throw;
        throw core::Exception(conselho);
    }
}

void DefineEmpresa(double empresa) { Global_Library->SetEmpresa(empresa); }

void MostraPontoControle(std::uintptr_t modal) {
    auto* tela = new TF_PontoControleRastreabilidade1(LibraryApplication());
    F_PontoControleRastreabilidade1 = tela;
    MostraFormularioPrincipal(tela, (modal & 0xFF) != 0, DataServidor, QStringLiteral("Aviso"));
}
