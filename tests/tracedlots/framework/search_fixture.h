#pragma once

// The library as the host drives it, with the rows of fixtures/search_rows.sql,
// a user answering for the modal dialogs, and the errors that reached the
// library's handler collected instead of shown.

#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ui {
class DBGrid;
class Form;
}  // namespace ui

struct SearchFixture : ::testing::Test {
    SearchFixture();
    ~SearchFixture() override;

    // A key as the user presses it, on the control that has the focus.
    static void key(ui::Form& form, Qt::Key k);
    // Ticks or clears a row's box as a click on it does.
    static void tick(ui::DBGrid& grid, int row, bool on);
    // The last statement run that read rows from `start`.
    static QString lastSelect(const QString& start);
    // The texts of the column of a grid, row by row.
    static QStringList column(const ui::DBGrid& grid, int index);

    testsupport::HostSession host;
    ui::ScriptedDialogs dialogs;
    QStringList errors;
};
