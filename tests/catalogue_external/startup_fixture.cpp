#include "startup_fixture.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/external/VARSMANAGER_StartUp.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"

#include <QCoreApplication>

namespace
{
bool s_Ran = false;
QStringList s_Calls;
int s_ExtAtPrefRecall = -1;
QList<CLASS_VARS *> s_SaveOff;
QList<CLASS_VARS *> s_Prefs;
int s_DieseSize = -1;
QString s_DieseSources;
CLASS_VARS *s_DieseRequest = nullptr;
QString s_Compat;
CLASS_VARSMEMFAT_INFO_FILE s_PrefMem(VAR_MEM_FILE_LEVEL_2);
}

void StartUpFixture::Run()
{
    if (s_Ran)
        return;
    s_Ran = true;
    VARSMANAGER_STARTUP_SERVICES &S = VARSMANAGER_StartUp_Services();
    S.VarPrefExt_Init = [] {
        s_Calls << QStringLiteral("VarPrefExt_Init");
        for (int i = 0; i < 12; ++i)
        {
            QString const Name = QStringLiteral("xPREF_%1").arg(i);
            auto *Var = new CLASS_VARS_BOOL(20000 + i, 20000 + i, QStringLiteral("VAR_TYPE_EXTERNAL"),
                                            QStringLiteral("PREF"), QString(), Name, 0x18F, false, true, nullptr,
                                            i == 0 ? &s_PrefMem : nullptr, Name, Name, 1, 1,
                                            QStringLiteral("NONE"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                            &VAR_EXT_VarsFctDesc, QStringLiteral("BOOL"));
            s_Prefs.append(Var);
            VAR_EXT_Pref_Desc_List.append(Var);
        }
    };
    S.VarInt_Init = [] { s_Calls << QStringLiteral("VarInt_Init:%1").arg(VAR_EXT_Desc_List.size()); };
    S.VarPub_Init = [] { s_Calls << QStringLiteral("VarPub_Init"); };
    S.VarSpec_Init = [] { s_Calls << QStringLiteral("VarSpec_Init"); };
    S.CreateMemFat = [] { s_Calls << QStringLiteral("CreateMemFat"); };
    S.CreatePrefBank = [] { s_Calls << QStringLiteral("CreatePrefBank"); };
    S.CreateMainBank = [](QString const &Version, std::function<void(QString const &, bool)> Done) {
        s_Calls << QStringLiteral("CreateMainBank:") + Version;
        // The bank reports its recall end while switching to save mode.
        VARSMANAGER_StartUp_Services().SwitchToSaveMode = [Done] {
            s_Calls << QStringLiteral("SwitchToSaveMode");
            Done(QStringLiteral("0.0.0"), true);
        };
    };
    S.AddVar = [](QString const &Bank, CLASS_VARS *Var) {
        if (Bank == QLatin1String("FILE_PREF_BANK") || s_Calls.last() != QLatin1String("AddVar:FILE_BANK"))
            s_Calls << QStringLiteral("AddVar:") + Bank;
        Q_UNUSED(Var);
    };
    S.LoadBank = [](QString const &Bank) { s_Calls << QStringLiteral("LoadBank:") + Bank; };
    S.RecallBank = [](QString const &Bank) {
        s_Calls << QStringLiteral("RecallBank:") + Bank;
        if (Bank == QLatin1String("FILE_PREF_BANK"))
            s_ExtAtPrefRecall = VAR_EXT_Desc_List.size();
        else // the stored start-up screen mode: 1, so the level-6 saving goes off
            xSTARTUP_MEM_SCREEN_MODE_Desc->LinearSetVarSigned(QStringList{QStringLiteral("MEM")}, 1, 0);
    };
    S.SetVarSaveState = [](CLASS_VARS *Var, bool Save) {
        if (!Save)
            s_SaveOff.append(Var);
    };
    S.UpdaterVersionGet = [] { return QStringLiteral("3.4.5"); };
    S.CheckCompatBetweenVersion = [](QString const &Version) {
        s_Calls << QStringLiteral("CheckCompat:") + Version;
        s_Compat = Version;
    };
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

QStringList const &StartUpFixture::Calls() { return s_Calls; }
int StartUpFixture::ExternalCountAtPrefRecall() { return s_ExtAtPrefRecall; }
QList<CLASS_VARS *> const &StartUpFixture::SaveOff() { return s_SaveOff; }
QList<CLASS_VARS *> const &StartUpFixture::Preferences() { return s_Prefs; }
int StartUpFixture::DieseListSize() { return s_DieseSize; }
QString StartUpFixture::DieseSources() { return s_DieseSources; }
CLASS_VARS *StartUpFixture::DieseRequest() { return s_DieseRequest; }
QString StartUpFixture::CompatVersion() { return s_Compat; }
