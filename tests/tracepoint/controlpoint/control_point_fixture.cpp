#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QDateTime>

ControlPointFixture::ControlPointFixture(const QStringList& arquivos, Ambiente ambiente)
    : lib(arquivos), ambiente_(ambiente) {
    if (ambiente_.tmpdir) {
        anteriorTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", lib.dir.path().toUtf8());
    }
    if (ambiente_.estacao) {
        setStationEnvironment({[] { return QStringLiteral("ESTACAO1"); }, [] { return QStringLiteral("PC01"); }});
        // the clock runs mid-morning: the lots are stored at midnight of the day
        core::setClock([] { return core::toTDateTime(QDateTime(QDate(2024, 3, 15), QTime(8, 30))); });
        lib.runSql("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-03-15 08:30:00')");
    }
    anteriorTratador = ui::SetExceptionHandler([this](const std::exception& e) { falhas << core::exceptionText(e); });
}

ControlPointFixture::~ControlPointFixture() {
    tela.reset();
    ui::SetExceptionHandler(anteriorTratador);
    if (Global_Library) FinalizaBiblioteca();
    if (ambiente_.estacao) {
        core::resetClock();
        resetStationEnvironment();
    }
    if (ambiente_.tmpdir) qputenv("TMPDIR", anteriorTmp);
}

std::unique_ptr<ControlPointFixture::Tela> ControlPointFixture::novaTela() const {
    auto t = std::make_unique<Tela>(LibraryApplication());
    t->Show();
    return t;
}

ControlPointFixture::Tela& ControlPointFixture::mostra() {
    tela = novaTela();
    return *tela;
}

ControlPointFixture::Tela& ControlPointFixture::abre() {
    mostra();
    semFalhas();
    return *tela;
}

QWidget* ControlPointFixture::alvo() const { return tela->ActiveControl() ? tela->ActiveControl() : tela.get(); }
