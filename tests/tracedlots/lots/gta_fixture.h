#pragma once

// The traced-lots list and its permit editor on the rows of
// fixtures/permit_editor.sql: the list's rows opened as its search will, and
// the editor shown through the scripted dialogs.

#include "platform/core/variant.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct GtaFixture : ::testing::Test {
    GtaFixture();
    ~GtaFixture() override;

    core::TDateTime hoje() const;
    // The list on that company and day, on the permit's row (0: the receipt's row without one).
    void abre(double empresa, core::TDateTime dia, long long idGta, long long recebimento = 0);
    // The editor shown on the list's current row; `passo` runs while it is on the screen.
    void mostra(const std::function<void()>& passo);
    // The editor on a new permit of the receipt, with the list's insert defaults.
    void novo(long long recebimento, long long ordem, const std::function<void()>& passo);
    // The database's own text of a column of one row.
    QString valor(const QString& sql, const core::Variant& id);
    int conta(const QString& sql, const core::Variant& id = core::Variant::Null());
    // A message's texts, in order.
    QStringList mensagens() const;
    // A widget of the editor by name.
    template <class T> T* w(const QString& nome) const { return tela->findChild<T*>(nome); }

    testsupport::HostSession host;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<TF_LotesRastreadosD7> lista;
    TF_LotesRastreadosD7Detalhe* tela = nullptr;
    QStringList erros;  // what reached the library's exception handler
    int buscas = 0;     // clicks of the list's search
};
