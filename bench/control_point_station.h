#pragma once

// The control-point screen open on a substitute database of its own, set up
// as its tests set it up (the library fixture, the station's environment and
// clock, the screen's probe), for the benchmarks that drive the screen.

#include "tests/support/library_fixture.h"
#include "tests/tracepoint/controlpoint/control_point_probe.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/ui/guard.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>

namespace bench {

using Tela = TF_PontoControleRastreabilidade1;

struct ControlPointStation {
    testsupport::LibraryFixture lib;
    std::unique_ptr<Tela> tela;
    QStringList falhas;
    ui::ExceptionHandler anterior;

    // `antesDaTela` runs once connected, before the screen opens (station settings, parameters).
    explicit ControlPointStation(const QStringList& fixtures,
                                 const std::function<void(testsupport::LibraryFixture&)>& antesDaTela = {})
        : lib(fixtures) {
        qputenv("TMPDIR", lib.dir.path().toUtf8());
        setStationEnvironment({[] { return QStringLiteral("ESTACAO1"); }, [] { return QStringLiteral("PC01"); }});
        core::setClock([] { return core::toTDateTime(QDateTime(QDate(2024, 3, 15), QTime(8, 30))); });
        lib.runSql("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-03-15 08:30:00')");
        anterior = ui::SetExceptionHandler([this](const std::exception& e) { falhas << core::exceptionText(e); });
        lib.connect("1");
        if (antesDaTela) antesDaTela(lib);
        tela = std::make_unique<Tela>(LibraryApplication());
        tela->Show();
    }
    ~ControlPointStation() {
        tela.reset();
        ui::SetExceptionHandler(anterior);
        if (Global_Library) FinalizaBiblioteca();
        core::resetClock();
        resetStationEnvironment();
    }
    ControlPointStation(const ControlPointStation&) = delete;
    ControlPointStation& operator=(const ControlPointStation&) = delete;
};

}  // namespace bench
