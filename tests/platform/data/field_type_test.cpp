/*
 * Checks how declared column types, sample values and stored values become field kinds under the
 * two MappingRules, Connection and Database. The first three tests call fieldDefFor,
 * fieldDefForValue, toFieldValue and toFieldKind directly with tables of cases. The last test
 * builds a database from kinds.sql and reads one statement through a Query on a Connection and
 * through a Query that finds a Database by name. It expects each column and value in the kind that
 * its side's rules give.
 */
#include "platform/core/format.h"
#include "platform/data/field_type.h"
#include "platform/data/query.h"
#include "tests/platform/data/data_fixture.h"

#include <gtest/gtest.h>

using data::FieldType;
using data::MappingRules;

namespace {

// One declared type, with the kind each rule must give it and the size expected under Connection
// rules; the size is 0 where the kind carries no length.
struct KindCase {
    const char* declared;
    FieldType connection;  // tracepoint's mapping rules
    FieldType database;    // tracedlots: every NUMBER a float
    int size;
};

// Under Connection rules the rows form precision bands: 1–2 digits give SByte, 3–4 Int16, 5–8
// Int32, 9–18 BCD and 19 FmtBCD. A scale up to 4 stays BCD, while NUMBER(18,5), NUMBER(20,2) and a
// bare NUMBER fall to Float. The 'number ( 5 )' row shows that case and inner spaces do not
// matter, and an empty declaration gives Unknown.
const KindCase kindCases[] = {
    {"NUMBER(1)", FieldType::SByte, FieldType::Float, 0},
    {"NUMBER(2)", FieldType::SByte, FieldType::Float, 0},
    {"NUMBER(3)", FieldType::Int16, FieldType::Float, 0},
    {"NUMBER(4,0)", FieldType::Int16, FieldType::Float, 0},
    {"NUMBER(5)", FieldType::Int32, FieldType::Float, 0},
    {"NUMBER(8)", FieldType::Int32, FieldType::Float, 0},
    {"NUMBER(9)", FieldType::BCD, FieldType::Float, 0},
    {"NUMBER(18)", FieldType::BCD, FieldType::Float, 0},
    {"NUMBER(19)", FieldType::FmtBCD, FieldType::Float, 0},
    {"NUMBER(10,2)", FieldType::BCD, FieldType::Float, 0},
    {"NUMBER(18,4)", FieldType::BCD, FieldType::Float, 0},
    {"NUMBER(18,5)", FieldType::Float, FieldType::Float, 0},
    {"NUMBER(20,2)", FieldType::Float, FieldType::Float, 0},
    {"NUMBER", FieldType::Float, FieldType::Float, 0},
    {"number ( 5 )", FieldType::Int32, FieldType::Float, 0},
    {"FLOAT", FieldType::Float, FieldType::Float, 0},
    {"DATE", FieldType::TimeStamp, FieldType::DateTime, 0},
    {"VARCHAR2(40)", FieldType::String, FieldType::String, 40},
    {"VARCHAR2(40 CHAR)", FieldType::String, FieldType::String, 40},
    {"CHAR(1)", FieldType::String, FieldType::String, 1},
    {"CHAR", FieldType::String, FieldType::String, 1},
    {"NVARCHAR2(10)", FieldType::WideString, FieldType::WideString, 10},
    {"CLOB", FieldType::Memo, FieldType::Memo, 0},
    {"BLOB", FieldType::Blob, FieldType::Blob, 0},
    {"", FieldType::Unknown, FieldType::Unknown, 0},
};

}  // namespace

TEST(FieldKinds, DeclaredTypeMapsByEachDriversRules) {
    for (const auto& c : kindCases) {
        const auto conn = data::fieldDefFor(c.declared, MappingRules::Connection);
        const auto db = data::fieldDefFor(c.declared, MappingRules::Database);
        // Kinds are compared through fieldTypeName so that a mismatch is reported by name.
        EXPECT_EQ(data::fieldTypeName(conn.type), data::fieldTypeName(c.connection)) << c.declared;
        EXPECT_EQ(data::fieldTypeName(db.type), data::fieldTypeName(c.database)) << c.declared;
        // Only the Connection size is checked: a CHAR with no length counts as 1, and the CHAR
        // qualifier in VARCHAR2(40 CHAR) leaves the size at 40.
        EXPECT_EQ(conn.size, c.size) << c.declared;
    }
}

// A column with no declared type takes its kind from a sample value. A 64-bit integer gives Int64
// under Connection but Float under Database, and a Null sample falls back to String under both.
TEST(FieldKinds, ExpressionColumnsTakeTheKindOfTheirFirstValue) {
    struct Case { core::Variant sample; FieldType connection; FieldType database; };
    const Case cases[] = {
        {core::Variant(std::int64_t(3)), FieldType::Int64, FieldType::Float},
        {core::Variant(2.5), FieldType::Float, FieldType::Float},
        {core::Variant("x"), FieldType::String, FieldType::String},
        {core::Variant::Null(), FieldType::String, FieldType::String},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(data::fieldDefForValue(c.sample, MappingRules::Connection).type, c.connection) << c.sample.toString().toStdString();
        EXPECT_EQ(data::fieldDefForValue(c.sample, MappingRules::Database).type, c.database) << c.sample.toString().toStdString();
    }
}

// A value read from storage is converted into the variant kind of the field it fills. The expected
// text shows the format: a comma as decimal separator, and day/month/year dates with the time left
// off at midnight.
TEST(FieldKinds, StoredValuesArriveInTheFieldsKind) {
    struct Case { core::Variant stored; FieldType type; core::VarType kind; const char* text; };
    // Text that is no real date, such as 30 February, year 0 or month 13, stays a UString with its
    // text unchanged, while spaces around a valid date are dropped first. A String field turns an
    // integer into its text, and Null stays Null with empty text.
    const Case cases[] = {
        {core::Variant(std::int64_t(12)), FieldType::SByte, core::VarType::Int8, "12"},
        {core::Variant(std::int64_t(12345)), FieldType::Int32, core::VarType::Int32, "12345"},
        {core::Variant(1234.5), FieldType::BCD, core::VarType::Currency, "1234,5"},
        {core::Variant(std::int64_t(7)), FieldType::Float, core::VarType::Double, "7"},
        {core::Variant("2024-03-05 10:20:30"), FieldType::TimeStamp, core::VarType::DateTime, "05/03/2024 10:20:30"},
        {core::Variant("2024-03-05 00:00:00"), FieldType::DateTime, core::VarType::DateTime, "05/03/2024"},
        {core::Variant("2024-03-05"), FieldType::DateTime, core::VarType::DateTime, "05/03/2024"},
        {core::Variant("2024-02-30 00:00:00"), FieldType::DateTime, core::VarType::UString, "2024-02-30 00:00:00"},  // kept as it came
        {core::Variant("0000-01-01 00:00:00"), FieldType::DateTime, core::VarType::UString, "0000-01-01 00:00:00"},
        {core::Variant("2024-13-01"), FieldType::Date, core::VarType::UString, "2024-13-01"},
        {core::Variant(" 2024-03-05 08:00:00 "), FieldType::DateTime, core::VarType::DateTime, "05/03/2024 08:00:00"},
        {core::Variant(std::int64_t(100)), FieldType::BCD, core::VarType::Currency, "100"},
        {core::Variant(std::int64_t(-3)), FieldType::Int16, core::VarType::Int16, "-3"},
        {core::Variant("12"), FieldType::Int32, core::VarType::Int32, "12"},
        {core::Variant("abc"), FieldType::String, core::VarType::String, "abc"},
        {core::Variant(std::int64_t(42)), FieldType::String, core::VarType::String, "42"},
        {core::Variant::Null(), FieldType::Int32, core::VarType::Null, ""},
    };
    for (const auto& c : cases) {
        // toFieldValue returns the converted value, while toFieldKind rewrites a variant the
        // caller holds; both must agree case by case.
        const core::Variant v = data::toFieldValue(c.stored, c.type);
        EXPECT_EQ(v.type(), c.kind) << c.text;
        EXPECT_EQ(v.toString(), QString(c.text));
        // the conversion in place, as rows are fetched, comes to the same value
        core::Variant inPlace = c.stored;
        data::toFieldKind(inPlace, c.type);
        EXPECT_EQ(inPlace.type(), c.kind) << c.text;
        EXPECT_EQ(inPlace.toString(), QString(c.text));
    }
}

// The same SELECT is read through a Query on an open Connection and a Query bound to a Database by
// name. Each column, expression columns included, must take the kind of the rules of the side that
// read it.
TEST(FieldKinds, ATableReadThroughBothKindsOfConnection) {
    testsupport::TempDir dir;
    const QString path = datatest::makeDatabase(dir, {"kinds.sql"});

    data::Connection conn;
    datatest::openOn(conn, path);
    data::Query q(conn);
    // EXPR and TXT have no declared type, so their kinds come from their first values; AGORA is a
    // text literal that becomes a date only through the declaration below.
    q.SQL = {"SELECT T.*, T.N2 + 1 EXPR, 'x' TXT, '2024-01-01 08:00:00' AGORA FROM TIPOS T"};
    // Declared before Open, so the field is made as TimeStamp rather than the String its text
    // value would give.
    q.DeclareField("AGORA", FieldType::TimeStamp);
    q.Open();

    data::Database db("Kinds_Base");
    db.Params.SetValue("SERVER NAME", path);
    data::Query r;
    // The name is given in lower case while the Database was made as Kinds_Base, so this lookup
    // does not depend on case.
    r.SetDatabaseName("kinds_base");
    r.SQL = q.SQL;
    r.DeclareField("AGORA", FieldType::DateTime);
    r.Open();

    struct Case { const char* field; FieldType conn; FieldType db; };
    // clang-format off
    const Case cases[] = {
        {"N2", FieldType::SByte, FieldType::Float},     {"N4", FieldType::Int16, FieldType::Float},
        {"N5", FieldType::Int32, FieldType::Float},     {"N8", FieldType::Int32, FieldType::Float},
        {"N9", FieldType::BCD, FieldType::Float},       {"N18", FieldType::BCD, FieldType::Float},
        {"N20", FieldType::FmtBCD, FieldType::Float},   {"N10_2", FieldType::BCD, FieldType::Float},
        {"N18_4", FieldType::BCD, FieldType::Float},    {"N18_5", FieldType::Float, FieldType::Float},
        {"N20_2", FieldType::Float, FieldType::Float},  {"N", FieldType::Float, FieldType::Float},
        {"D", FieldType::TimeStamp, FieldType::DateTime}, {"V", FieldType::String, FieldType::String},
        {"C", FieldType::String, FieldType::String},    {"NV", FieldType::WideString, FieldType::WideString},
        {"CL", FieldType::Memo, FieldType::Memo},       {"BL", FieldType::Blob, FieldType::Blob},
        {"EXPR", FieldType::Int64, FieldType::Float},   {"TXT", FieldType::String, FieldType::String},
        {"AGORA", FieldType::TimeStamp, FieldType::DateTime},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(data::fieldTypeName(q.FieldByName(c.field).DataType()), data::fieldTypeName(c.conn)) << c.field;
        EXPECT_EQ(data::fieldTypeName(r.FieldByName(c.field).DataType()), data::fieldTypeName(c.db)) << c.field;
    }
    // Field lookup by name ignores case as well, and the size 40 comes from V's declared length.
    EXPECT_EQ(q.FieldByName("v").Size(), 40);
    EXPECT_EQ(q.FieldByName("n2").Value().type(), core::VarType::Int8);
    // N10_2 maps to BCD, so its value is a Currency shown with a comma.
    EXPECT_EQ(q.FieldByName("N10_2").AsString(), "1234,5");
    EXPECT_EQ(q.FieldByName("D").AsDateTime(), core::encodeDateTime(2024, 3, 5, 10, 20, 30));
    EXPECT_EQ(q.FieldByName("AGORA").Value().type(), core::VarType::DateTime);
    // On the Database side even the 2-digit column arrives as a Double.
    EXPECT_EQ(r.FieldByName("N2").Value().type(), core::VarType::Double);
    EXPECT_TRUE(q.FieldByName("BL").IsNull());
}
