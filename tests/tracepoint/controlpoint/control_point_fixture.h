#pragma once

// The set-up every control point test shares: the library on its substitute
// database, the station, a fixed clock, the event guard's failures collected
// and the dialogs scripted.

#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

#include <QByteArray>
#include <QColor>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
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

    // The screen's state, as the tests set and read it.
    TRegistroAbate& registro() const;
    TOperacao& operacao() const;
    TParametros& parametros() const;
    std::int32_t& estado() const;  // the field state, a TAtalho
    QString mensagem() const;
    QColor corMensagem() const;

    // The lot as the lot choice leaves it: chosen, with its heads and those already slaughtered.
    void escolheLoteComCabecas(double lote, const core::Variant& cabecas, const core::Variant& abatidas) const;

    // Company 1's row of parameters: the columns and the values, each list starting with a comma.
    void parametros(const QString& colunas, const QString& valores) const;

    // The first value a SELECT gives, Null without a row; every row, its values joined by a space.
    core::Variant valor(const QString& select) const;
    QStringList linhas(const QString& select) const;

    testsupport::LibraryFixture lib;
    ui::ScriptedDialogs dialogos;
    QStringList falhas;
    std::unique_ptr<Tela> tela;

private:
    Ambiente ambiente_;
    QByteArray anteriorTmp;
    ui::ExceptionHandler anteriorTratador;
};
