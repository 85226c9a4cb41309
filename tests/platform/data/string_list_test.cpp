/*
 * Checks data::StringList as name=value lines: SetText splits on LF or CRLF, a line without "="
 * still counts, names are found whatever their case, and SetValue edits a line in place or, given
 * an empty value, deletes it.
 */
#include "platform/data/string_list.h"

#include <gtest/gtest.h>

TEST(StringList, NameValueLinesAsConnectionParametersUseThem) {
    data::StringList p;
    p.SetText("SERVER NAME=host.db\r\nDEFAULT COMPANY=1\nPASSWORD=a=b\nnot a pair\nLANGUAGE=2\nlanguage=3\n");
    EXPECT_EQ(p.Count(), 6);
    EXPECT_EQ(p.Values("server name"), "host.db");
    EXPECT_EQ(p.Values("PASSWORD"), "a=b");  // everything after the first "="
    EXPECT_EQ(p.Values("LANGUAGE"), "2");    // the first line of a name
    EXPECT_EQ(p.Values("MISSING"), "");

    p.SetValue("default company", "7");
    EXPECT_EQ(p.Values("DEFAULT COMPANY"), "7");
    EXPECT_EQ(p.Count(), 6);
    p.SetValue("DEFAULT COMPANY", "");  // an empty value removes it
    EXPECT_EQ(p.IndexOfName("DEFAULT COMPANY"), -1);
    EXPECT_EQ(p.Count(), 5);

    // version() is compared with its earlier value rather than a fixed number, so only its growth
    // is required.
    const auto before = p.version();
    p.Add("X=1");
    EXPECT_GT(p.version(), before);
}
