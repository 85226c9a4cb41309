#pragma once

// The test lots open behind a data source, for fixtures whose controls are
// bound to their fields.

#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace uitest {

class BoundControlsFixture : public ::testing::Test {
protected:
    template <class Control>
    Control* bound(Control* c, const char* field) {
        c->SetDataSource(&ds);
        c->SetDataField(field);
        return c;
    }

    testsupport::TempDir dir;
    data::Connection conn;
    data::Query q;
    data::DataSource ds;
};

}  // namespace uitest
