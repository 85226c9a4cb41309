#pragma once

// A small browse and detail pair over the table of fixtures/lots_table.sql, as
// a screen of the library would build them on the two base forms.

#include "platform/core/variant.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/framework/C_DetailGrid5.h"
#include "tracedlots/framework/C_EntryGrid5.h"

#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace ui {
class DBGrid;
}

class TF_LoteDetalhe : public TF_DetailGrid5 {
public:
    TF_LoteDetalhe();
    // bound by the browse screen to its data source
    ui::DBEdit* edtNome;
    ui::DBEdit* edtQuantidade;
    ui::DBGrid* DBGrid1;
    int shows = 0;
    std::vector<bool> commits;  // OnCommit's argument, call by call
};

class TF_Lotes : public TF_EntryGrid5 {
public:
    TF_Lotes();
    TF_LoteDetalhe detalhe;
};

struct LotsFixture : ::testing::Test {
    LotsFixture();
    ~LotsFixture() override;

    // The user's row in the substitute's rights table.
    void rights(const core::Variant& noInsert, const core::Variant& noUpdate, const core::Variant& noDelete);
    // The names in the table, by id.
    QStringList nomes();
    int commitRows();
    // Replaces the text of a line edit by typing, as the user does.
    static void type(QLineEdit* edit, const QString& text);

    testsupport::HostSession host;
    ui::ScriptedDialogs dialogs;
    QStringList errors;  // what reached the library's exception handler
};
