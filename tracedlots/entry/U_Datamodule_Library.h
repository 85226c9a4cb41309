#pragma once

#include "platform/core/ini_file.h"
#include "platform/data/database.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The interface language of the library's screens: 1 Portuguese, 2 Spanish,
// 3 English. The translation tables of the screens follow it.
class TsiLangDispatcher {
public:
    int ActiveLanguage() const { return active_; }
    // Tells every follower, in the order they were added.
    void SetActiveLanguage(int language);
    int LanguageCount() const { return 3; }

    using Follower = std::function<void(int language)>;
    int addFollower(Follower follower);  // an id for removeFollower
    void removeFollower(int id);

    // A parameter's text as a language: 1 when empty, not a whole number or not one of the three.
    static int languageOf(const QString& text);

private:
    int active_ = 1;
    int nextId_ = 0;
    std::vector<std::pair<int, Follower>> followers_;
};

// The grid components' translated texts, when the plant put the file there.
class TcxLocalizer {
public:
    bool LoadFromFile(const QString& path);  // false when there is no such file
    int Language = -1;                       // index of the chosen language, from 0
    bool Active = false;
    const core::IniFile& texts() const { return texts_; }

private:
    core::IniFile texts_;
};

// The data module: the database "Data_Base" on which every query of the library
// runs (the host's handle once DBSync attached it), the language dispatcher and
// the grid localizer. One instance, `DataModule_Library`, from load to LibExit.
class TDataModule_Library : public QObject {
public:
    explicit TDataModule_Library(QObject* owner);
    ~TDataModule_Library() override;

    data::Database Database1{"Data_Base"};
    TsiLangDispatcher siLangDispatcher_Main;
    TcxLocalizer cxLocalizer;

    // Runs only on a session of Database1's own (no handle attached yet).
    void Database1AfterConnect();
    void DataModuleCreate();
    void SetEmpresa(double empresa);
};

extern TDataModule_Library* DataModule_Library;

// The driver settings of the form, with the server and user names of this
// station ([Database] ServerName and UserName of the station settings).
QStringList DesignParams();
