/*
 * Builds the library's data module and its two helpers. The constructor installs the host database
 * substitute, gives Database1 the driver settings from DesignParams, hooks the after-connect step
 * and then loads the grid localizer. Database1AfterConnect sets the session's role, the server's
 * NLS parameters and the company read from the DEFAULT COMPANY parameter. SetEmpresa sets the
 * company again through a query bound to "Data_Base". The language dispatcher stores the active
 * language and calls its followers when it changes.
 */
#include "tracedlots/entry/U_Datamodule_Library.h"

#include "hostdb/hostdb.h"
#include "platform/core/format.h"
#include "platform/core/station.h"
#include "platform/data/query.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QFileInfo>
#include <algorithm>

TDataModule_Library* DataModule_Library = nullptr;

// The language is stored before any follower is called, so a follower that reads ActiveLanguage
// already sees the new value.
void TsiLangDispatcher::SetActiveLanguage(int language) {
    active_ = language;
    // a copy: a follower may remove itself
    const auto followers = followers_;
    for (const auto& f : followers) f.second(language);
}

int TsiLangDispatcher::addFollower(Follower follower) {
    // Ids start at 1 and grow by one for each follower, and a removed id is never handed out
    // again, so removing with an old id finds nothing.
    followers_.emplace_back(++nextId_, std::move(follower));
    return nextId_;
}

void TsiLangDispatcher::removeFollower(int id) {
    followers_.erase(std::remove_if(followers_.begin(), followers_.end(), [id](const auto& f) { return f.first == id; }),
                     followers_.end());
}

int TsiLangDispatcher::languageOf(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Example: " 2 " trims to 2 and gives 2, while "4", "0", "abc" or an empty text give 1.
    return ok && n >= 1 && n <= 3 ? n : 1;
}

bool TcxLocalizer::LoadFromFile(const QString& path) {
    // A missing file returns before texts_ is touched, so the texts loaded earlier stay.
    if (!QFileInfo::exists(path)) return false;
    texts_ = core::IniFile(path);
    return texts_.load();
}

QStringList DesignParams() {
    const core::IniFile& ini = core::StationSettings::current().ini();
    // the login password is no part of the library; a session of its own logs in without one
    // clang-format off
    return {"NET PROTOCOL=TNS",         "OPEN MODE=READ/WRITE",
            "SCHEMA CACHE SIZE=8",      "LANGDRIVER=BLLT1PT0",
            "SQLQRYMODE=SERVER",        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
            "SCHEMA CACHE TIME=-1",     "MAX ROWS=-1",
            "BATCH COUNT=200",          "ENABLE SCHEMA CACHE=FALSE",
            "SCHEMA CACHE DIR=",        "ENABLE BCD=FALSE",
            "ENABLE INTEGERS=FALSE",    "LIST SYNONYMS=NONE",
            "ROWSET SIZE=20",           "BLOBS TO CACHE=6144",
            "BLOB SIZE=8192",           "DEFAULT COMPANY=1",
            "SERVER NAME=" + ini.value("Database", "ServerName"),
            "USER NAME=" + ini.value("Database", "UserName")};
    // clang-format on
}

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName("DataModule_Library");
    // On this platform the host's database is the substitute, whose routines
    // live in this process.
    hostdb::install();
    Database1.Params = DesignParams();
    Database1.AfterConnect = [this](data::Database&) { Database1AfterConnect(); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // The global is cleared only when it points at this instance, so destroying any other instance
    // leaves the live one registered.
    if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::Database1AfterConnect() {
    data::Query q(Database1);
    q.SQL = {"SET ROLE ZELTA_USER IDENTIFIED BY " + core::StationSettings::current().checkedRolePassword()};
    q.ExecSQL();
    q.SQL = {"BEGIN ZELTA.SET_NLS_PARAMETERS; END;"};
    q.ExecSQL();
    q.SQL = {"BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;"};
    // DesignParams sets this to "1". A value that does not read as a number falls back to 1.
    const auto empresa = core::tryStrToFloat(Database1.Params.Values("DEFAULT COMPANY"));
    q.ParamByName("empresa").SetAsFloat(empresa.value_or(1));
    q.ExecSQL();
}

void TDataModule_Library::DataModuleCreate() {
    if (!cxLocalizer.LoadFromFile(PastaExecutavel() + "/traducaodevexpress.ini")) return;
    // Reached only when the file loaded. Language is an index from 0, so 1 picks the file's second
    // language.
    cxLocalizer.Language = 1;
    cxLocalizer.Active = true;
}

void TDataModule_Library::SetEmpresa(double empresa) {
    data::Query q;
    // Bound by name, so the query runs on whatever connection carries "Data_Base" at that moment,
    // which is the host's handle once DBSync has attached it.
    q.SetDatabaseName("Data_Base");
    q.SQL = {"BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;"};
    q.ParamByName("empresa").SetAsFloat(empresa);
    q.ExecSQL();
}
