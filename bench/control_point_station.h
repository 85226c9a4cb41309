#pragma once

// The control-point screen open on a substitute database of its own, set up
// as its tests set it up (the library fixture, the station's environment and
// clock, the screen's probe), or on a copy of a plant at the station and the
// moment named, for the benchmarks that drive the screen.

#include "support/library_fixture.h"
#include "support/control_point_probe.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/ui/guard.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>

namespace bench {

using Tela = TF_PontoControleRastreabilidade1;

struct ControlPointStation {
    using AntesDaTela = std::function<void(testsupport::LibraryFixture&)>;

    // The station's name, its computer's, the company connected and the moment
    // both clocks, the workstation's and the server's, stand at.
    struct Abertura {
        QString estacao;
        QString computador;
        QString empresa;
        QDateTime agora;
    };

    testsupport::LibraryFixture lib;
    std::unique_ptr<Tela> tela;
    QStringList falhas;
    ui::ExceptionHandler anterior;

    // `antesDaTela` runs once connected, before the screen opens (station settings, parameters).
    explicit ControlPointStation(const QStringList& fixtures, const AntesDaTela& antesDaTela = {}) : lib(fixtures) {
        abre({"ESTACAO1", "PC01", "1", QDateTime(QDate(2024, 3, 15), QTime(8, 30))}, antesDaTela);
    }
    // On a database made before (a copy of a plant).
    ControlPointStation(const QString& banco, const Abertura& abertura, const AntesDaTela& antesDaTela = {})
        : lib(banco, testsupport::LibraryFixture::existing) {
        abre(abertura, antesDaTela);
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

private:
    void abre(const Abertura& a, const AntesDaTela& antesDaTela) {
        qputenv("TMPDIR", lib.dir.path().toUtf8());
        setStationEnvironment({[a] { return a.estacao; }, [a] { return a.computador; }});
        core::setClock([a] { return core::toTDateTime(a.agora); });
        lib.runSql("DELETE FROM SUBST.CONFIG WHERE NOME = 'SYSDATE_FIXO'");
        lib.runSql("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '" +
                   a.agora.toString("yyyy-MM-dd HH:mm:ss") + "')");
        anterior = ui::SetExceptionHandler([this](const std::exception& e) { falhas << core::exceptionText(e); });
        lib.connect(a.empresa);
        if (antesDaTela) antesDaTela(lib);
        tela = std::make_unique<Tela>(LibraryApplication());
        tela->Show();
    }
};

}  // namespace bench
