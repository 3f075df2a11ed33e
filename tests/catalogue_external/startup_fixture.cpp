#include "startup_fixture.h"

#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
bool s_Ran = false;
QTemporaryDir *s_Session = nullptr;
QStringList s_Calls;
QList<CLASS_VARS *> s_Prefs;
int s_DieseSize = -1;
QString s_DieseSources;
CLASS_VARS *s_DieseRequest = nullptr;
CLASS_VARSMEMFAT_INFO_FILE s_PrefMem(VAR_MEM_FILE_LEVEL_2);

void Stop()
{
    if (VarsMemFatObj != nullptr)
        VarsMemFatObj->FlushAndStopBanks();
    QDir::setCurrent(QDir::tempPath());
    delete s_Session;
    s_Session = nullptr;
}
} // namespace

void StartUpFixture::Run()
{
    if (s_Ran)
        return;
    s_Ran = true;
    s_Session = new QTemporaryDir();
    QDir::setCurrent(s_Session->path());
    std::atexit(Stop);

    VARSMANAGER_STARTUP_SERVICES &S = VARSMANAGER_StartUp_Services();
    S.VarPrefExt_Init = [] {
        s_Calls << QStringLiteral("VarPrefExt_Init:%1").arg(VAR_EXT_Desc_List.size());
        for (int i = 0; i < 12; ++i)
        {
            QString const Name = QStringLiteral("xPREF_%1").arg(i);
            auto *Var = new CLASS_VARS_BOOL(
                20000 + i, 20000 + i, QStringLiteral("VAR_TYPE_EXTERNAL"), QStringLiteral("PREF"), QString(), Name,
                VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN |
                    VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8,
                false, true, nullptr, i == 0 ? &s_PrefMem : nullptr, Name, Name, 1, 1, QStringLiteral("NONE"), nullptr,
                nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, QStringLiteral("BOOL"));
            s_Prefs.append(Var);
            VAR_EXT_Pref_Desc_List.append(Var);
        }
    };
    S.VarInt_Init = [] { s_Calls << QStringLiteral("VarInt_Init:%1").arg(VAR_EXT_Desc_List.size()); };
    S.VarPub_Init = [] { s_Calls << QStringLiteral("VarPub_Init"); };
    S.VarSpec_Init = [] { s_Calls << QStringLiteral("VarSpec_Init"); };
    S.UpdaterVersionGet = [] {
        s_Calls << QStringLiteral("UpdaterVersionGet");
        return QStringLiteral("3.4.5");
    };
    S.CheckCompatBetweenVersion = [](QString const &Version) { s_Calls << QStringLiteral("CheckCompat:") + Version; };
    S.CreateDieseManager = [](CLASS_VARS *Request, QList<CLASS_VARS *> const &List, QStringList const &Sources) {
        s_Calls << QStringLiteral("CreateDieseManager");
        s_DieseRequest = Request;
        s_DieseSize = List.size();
        s_DieseSources = Sources.join(QLatin1Char(','));
    };

    int Argc = 1;
    char Arg0[] = "catalogue_external";
    char *Argv[] = {Arg0, nullptr};
    QCoreApplication *App = QCoreApplication::instance();
    if (App == nullptr)
        App = new QCoreApplication(Argc, Argv);
    VARSMANAGER_StartUp_Init(*App);
    s_Calls << QStringLiteral("StartUpDone:%1").arg(VAR_EXT_Desc_List.size());
    VARSMANAGER_Init(*App);
}

QString StartUpFixture::SessionPath()
{
    return s_Session ? s_Session->path() : QString();
}
QStringList const &StartUpFixture::Calls()
{
    return s_Calls;
}
QList<CLASS_VARS *> const &StartUpFixture::Preferences()
{
    return s_Prefs;
}
int StartUpFixture::DieseListSize()
{
    return s_DieseSize;
}
QString StartUpFixture::DieseSources()
{
    return s_DieseSources;
}
CLASS_VARS *StartUpFixture::DieseRequest()
{
    return s_DieseRequest;
}
