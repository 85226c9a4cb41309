#pragma once

// The set-up every control point test shares: the library on its substitute
// database, the station, a fixed clock, the event guard's failures collected
// and the dialogs scripted.

#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/library_fixture.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

class ControlPointFixture : public ::testing::Test {
protected:
    using Tela = TF_PontoControleRastreabilidade1;

    struct Ambiente {
        // station ESTACAO1 on PC01, the clock and the database on 2024-03-15 08:30
        bool estacao = true;
        // temporary files go into the test's folder
        bool tmpdir = true;
    };

    explicit ControlPointFixture(const QStringList& arquivos) : ControlPointFixture(arquivos, Ambiente{}) {}
    ControlPointFixture(const QStringList& arquivos, Ambiente ambiente);
    ~ControlPointFixture() override;

    void sql(const QString& texto) const { lib.runSql(texto); }
    void conecta() { lib.connect("1"); }

    // A new screen shown as the export shows it when not modal.
    std::unique_ptr<Tela> novaTela() const;
    // The fixture's screen, shown.
    Tela& mostra();
    // The same, failing the test if the show raised anything.
    Tela& abre();
    void semFalhas() const { EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString(); }

    // Where a key goes: the field that has the focus, else the form.
    QWidget* alvo() const;

    testsupport::LibraryFixture lib;
    ui::ScriptedDialogs dialogos;
    QStringList falhas;
    std::unique_ptr<Tela> tela;

private:
    Ambiente ambiente_;
    QByteArray anteriorTmp;
    ui::ExceptionHandler anteriorTratador;
};
