/*
 * Implements SearchFixture. The constructor syncs the host session, runs search_rows.sql and
 * routes every exception that reaches the UI handler into errors as text. The destructor removes
 * that handler. The static helpers act like a user: they press a key on the focused control, tick
 * a grid row or read a grid column. lastSelect reads the statement log newest first to find what a
 * search ran.
 */
#include "tests/tracedlots/framework/search_fixture.h"

#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/data/statement_log.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"
#include "support/temp_dir.h"

#include <QTest>

SearchFixture::SearchFixture() {
    host.sync();
    hostdb::runScript(host.engine(), testsupport::sourcePath("tests/tracedlots/framework/fixtures/search_rows.sql"));
    // The handler captures this, so it must be cleared in the destructor before the fixture's
    // errors list goes away.
    ui::SetExceptionHandler([this](const std::exception& e) { errors << core::exceptionText(e); });
}

SearchFixture::~SearchFixture() { ui::SetExceptionHandler({}); }

void SearchFixture::key(ui::Form& form, Qt::Key k) {
    QWidget* target = form.ActiveControl();
    // When no control has the focus, the key goes to the form itself, so a key press is never
    // dropped.
    QTest::keyClick(target ? target : &form, k);
}

void SearchFixture::tick(ui::DBGrid& grid, int row, bool on) {
    // on chooses Qt::Checked or Qt::Unchecked, so one helper both ticks and clears column 0 of the
    // row.
    grid.model()->setData(grid.model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QString SearchFixture::lastSelect(const QString& start) {
    const auto texts = data::StatementLog::instance().texts();
    // The log is walked from its end, so the newest matching statement wins. With none matching,
    // an empty string is returned.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        if (it->startsWith(start)) return *it;
    return {};
}

QStringList SearchFixture::column(const ui::DBGrid& grid, int index) {
    QStringList texts;
    // One text per grid row, from row 0 to RowCount() - 1; an empty grid gives an empty list.
    for (int row = 0; row < grid.RowCount(); ++row) texts << grid.Columns(index).Text(row);
    return texts;
}
