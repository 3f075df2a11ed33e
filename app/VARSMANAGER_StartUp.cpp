/*
 * Builds the variable catalogue and brings back its stored values in two stages. The rows of
 * VARSMANAGER_StartUpSteps create the kinds of variables in dependency order and recall the
 * preference bank on the way. VARSMANAGER_Init has to follow them, since it adds the main bank to
 * the VarsMemFatObj that RecallPreferences created and reads descriptions through PrefBank. It
 * initialises the variables, recalls the main bank, and passes the StoredVersion set by the end of
 * that recall to the compatibility service. Both stages reach replaceable work through one
 * services table.
 */
#include "VARSMANAGER_StartUp.h"

#include "APP_StartSteps.h"

#include "DEVICE_SERIALIZER/SERIALIZER_Helpers_Compat.h"
#include "EDID/EDID_SpecialVars.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Forms.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_ClassDieseManager.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace
{
QString const kPrefBank = QStringLiteral("FILE_PREF_BANK");
QString const kMainBank = QStringLiteral("FILE_BANK");
QString const kDimFolder = QStringLiteral("QV_USER_INTERNAL/SaveDimensionsFileBank");
QString const kMainFolder = QStringLiteral("QV_USER_INTERNAL/SaveVarFileBank");
CLASS_VARS_BANK_FILE *PrefBank = nullptr;
CLASS_VARS_BANK_FILE *MainBank = nullptr;
QString StoredVersion;

// An empty service is skipped here, because calling an empty std::function throws
// std::bad_function_call.
template <typename F, typename... A> void Call(F const &Fct, A &&...Args)
{
    if (Fct)
        Fct(std::forward<A>(Args)...);
}

void InitAll(QList<CLASS_VARS *> const *List)
{
    if (List == nullptr)
        return;
    for (CLASS_VARS *Var : *List)
        Var->InitVar();
}
} // namespace

// The services built so far; tests replace them, later subsystems fill the rest.
static VARSMANAGER_STARTUP_SERVICES DefaultServices()
{
    VARSMANAGER_STARTUP_SERVICES S;
    S.VarPrefExt_Init = VarPrefExt_Init;
    S.VarInt_Init = VarInt_Init;
    S.VarPub_Init = VarPub_Init;
    S.VarSpec_Init = VarSpec_Init;
    S.RecallVarsCallback = SERIALIZER_Helpers_RecallVarsCallback;
    S.CheckCompatBetweenVersion = SERIALIZER_Helpers_CheckCompatBetweenVersion;
    // The table holds the addresses of the lists, not copies: it is built at the first use of the
    // services, and VARSMANAGER_Init must see what the lists hold when it walks them.
    S.InternalList = &VAR_INTERNAL_Desc_List;
    S.PublicList = &VAR_PUBLIC_Desc_List;
    S.SpecialList = &VAR_SPECIAL_Desc_List;
    S.CreateDieseManager = [](CLASS_VARS *Request, QList<CLASS_VARS *> const &List, QStringList const &Sources) {
        auto *RequestVar = dynamic_cast<CLASS_VARS_SIGNED<int> *>(Request);
        // A request of another type casts to null and creates nothing; a manager that already
        // exists is kept, so a second call leaves its list and sources unused.
        if (RequestVar != nullptr && VarsExtDieseManager == nullptr)
            VarsExtDieseManager = new CLASS_DIESE_MANAGER(RequestVar, List, Sources);
    };
    return S;
}

VARSMANAGER_STARTUP_SERVICES &VARSMANAGER_StartUp_Services()
{
    static VARSMANAGER_STARTUP_SERVICES Services = DefaultServices();
    return Services;
}

QString VARSMANAGER_StoredVersionFromRecall(QString const &OldUpdaterVersion, bool SavedDimWereUsed)
{
    // "0.0.0" with saved dimensions gives "1.2", without them "1.1". Any other text, an empty one
    // included, comes back unchanged.
    if (OldUpdaterVersion == QLatin1String("0.0.0"))
        return SavedDimWereUsed ? QStringLiteral("1.2") : QStringLiteral("1.1");
    return OldUpdaterVersion;
}

QString VARSMANAGER_StoredVersion()
{
    return StoredVersion;
}

namespace
{
// Preference bank: the preference variables' stored values, recalled before
// the external catalogue is built.
void RecallPreferences()
{
    // VARSMANAGER_Init adds the main bank and its variables to this same object, so this row has
    // to run before it, and only once.
    VarsMemFatObj = new CLASS_VARS_MEM_FAT();
    PrefBank = new CLASS_VARS_BANK_FILE(QStringList{QStringLiteral("MEM")}, kPrefBank,
                                        QStringLiteral("QV_USER_INTERNAL/SavePrefVarFileBank"), kDimFolder, true,
                                        QString(), nullptr, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
    PrefBank->SetDescriptionForms(Catalogue_DescriptionForms());
    VarsMemFatObj->AddBank(PrefBank);
    for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
        if (VarsHelpers_IsMemorised(Var))
            VarsMemFatObj->AddVar(Var);
    // The variables are added before the load and the recall, and the rows for enumerations and
    // indexes come before this one because their tables are passed here.
    VarsMemFatObj->LoadBank(kPrefBank, &IDX_HashTable, &ENUM_HashTable);
    VarsMemFatObj->RecallBank(kPrefBank);
}

// A row's work: the service Member as it stands when the row runs.
std::function<int()> Service(std::function<void()> VARSMANAGER_STARTUP_SERVICES::*Member)
{
    // The lambda captures the member pointer, not the function, so a service replaced after the
    // table was built is still the one called.
    return APP_GoOn([Member] { Call(VARSMANAGER_StartUp_Services().*Member); });
}
} // namespace

std::vector<T_START_STEP> VARSMANAGER_StartUpSteps()
{
    // In each row the first list names what it needs and the second what it provides. "preference
    // bank" provides "preferences", which "external variables" needs, so the external catalogue is
    // not built before the preferences are recalled.
    return {
        {"enumerations", {"value types"}, {"enumerations"}, APP_GoOn(VarEnum_Init)},
        {"dimensions", {"enumerations"}, {"dimensions"}, APP_GoOn(VarDim_Init)},
        {"indexes", {"dimensions"}, {"indexes"}, APP_GoOn(VarIdx_Init)},
        {"preference variables", {"indexes"}, {"preference variables"}, APP_GoOn([] {
             Call(VARSMANAGER_StartUp_Services().VarPrefExt_Init);
             // The preferences get their InitVar here, ahead of the recall in the next row; the
             // other kinds wait for VARSMANAGER_Init.
             InitAll(&VAR_EXT_Pref_Desc_List);
         })},
        {"preference bank",
         {"preference variables", "session lock", "settings"},
         {"bank store", "preferences"},
         APP_GoOn(RecallPreferences)},
        {"external variables", {"preferences"}, {"external variables"}, APP_GoOn(VarExt_Init)},
        // Callbacks attach before any init callback runs (VARSMANAGER_Init) and
        // before the main bank is recalled.
        {"external callbacks", {"external variables"}, {"external callbacks"}, APP_GoOn([] {
             VarExt_AttachCallbacks(VAR_EXT_Desc_List);
         })},
        {"internal variables",
         {"external callbacks"},
         {"internal variables"},
         Service(&VARSMANAGER_STARTUP_SERVICES::VarInt_Init)},
        {"public variables",
         {"internal variables"},
         {"public variables"},
         Service(&VARSMANAGER_STARTUP_SERVICES::VarPub_Init)},
        {"special variables",
         {"public variables"},
         {"special variables"},
         Service(&VARSMANAGER_STARTUP_SERVICES::VarSpec_Init)},
    };
}

void VARSMANAGER_StartUp_Init(QCoreApplication &)
{
    // The rows run in list order and their needs are not checked here: the caller must already
    // have set up the value types, the session lock and the settings.
    for (T_START_STEP const &Step : VARSMANAGER_StartUpSteps())
        Step.Run();
}

void VARSMANAGER_Init(QCoreApplication &)
{
    VARSMANAGER_STARTUP_SERVICES const &S = VARSMANAGER_StartUp_Services();
    // InitVar runs over all four lists before the main bank is loaded, so no initialisation
    // follows a recalled value. The preferences are not in these lists yet.
    InitAll(&VAR_EXT_Desc_List);
    InitAll(S.InternalList);
    InitAll(S.PublicList);
    InitAll(S.SpecialList);

    QString const Version = S.UpdaterVersionGet ? S.UpdaterVersionGet() : QString();
    CLASS_VARS_BANK_FILE::T_RECALL_CALLBACK Recall;
    if (S.RecallVarsCallback)
        Recall = S.RecallVarsCallback;
    MainBank = new CLASS_VARS_BANK_FILE(QStringList{QStringLiteral("MEM")}, kMainBank, kMainFolder, kDimFolder, true,
                                        Version, Recall, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
    MainBank->SetDescriptionForms(Catalogue_DescriptionForms());
    VarsMemFatObj->AddBank(MainBank);
    // Both banks keep their descriptions in one folder, unchanged until the
    // banks write them after the recall: it is read once.
    MainBank->ReadDescriptionsFrom(PrefBank);
    // Connected before RecallBank, whose end the signal reports. The direct connection runs the
    // lambda inside the emission, without waiting for an event loop, so StoredVersion is ready for
    // the compatibility call further down.
    QObject::connect(
        MainBank, &CLASS_VARS_BANK_FILE::SIGNAL_RecallDone, MainBank,
        [](QString const &Old, bool Dims) { StoredVersion = VARSMANAGER_StoredVersionFromRecall(Old, Dims); },
        Qt::DirectConnection);

    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
    {
        if (!VarsHelpers_IsMemorised(Var))
            continue;
        auto const *Info = dynamic_cast<CLASS_VARSMEMFAT_INFO_FILE const *>(Var->GetMemInfo());
        // Memory information of another class casts to null: the variable is then not collected
        // for the screen mode choice below, but it is still added to the banks.
        if (Info != nullptr && Info->GetMemLevel() == VAR_MEM_FILE_LEVEL_6)
            VarsMemWaitPresetList.append(Var);
        VarsMemFatObj->AddVar(Var);
    }
    if (S.SpecialList != nullptr)
        for (CLASS_VARS *Var : *S.SpecialList)
            VarsMemFatObj->AddVar(Var);

    // Loading and recalling wait until the last AddVar, and save mode is entered only once the
    // recall has returned.
    VarsMemFatObj->LoadBank(kMainBank, &IDX_HashTable, &ENUM_HashTable);
    VarsMemFatObj->RecallBank(kMainBank);
    VarsMemFatObj->SwitchToSaveMode();

    int const ScreenMode =
        xSTARTUP_MEM_SCREEN_MODE_Desc->InternalGetValue(QStringList{QStringLiteral("INTERNAL")}, 0, QString());
    // Mode 2 leaves the collected level 6 variables as they are; any other value, such as 0 or 1,
    // turns their saving off. They were added before the recall, so this affects only what comes
    // after it.
    if (ScreenMode != 2)
        for (CLASS_VARS *Var : VarsMemWaitPresetList)
            VarsMemFatObj->SetVarSaveState(Var, false);

    Call(S.CheckCompatBetweenVersion, StoredVersion);

    // The preferences join the external list only now. Any earlier, the loops above would run
    // InitVar on them again after their recall and add them to VarsMemFatObj a second time. The
    // DIESE manager gets the joined list.
    VAR_EXT_Desc_List.append(VAR_EXT_Pref_Desc_List);
    Call(S.CreateDieseManager, static_cast<CLASS_VARS *>(xDIESE_Desc), QList<CLASS_VARS *>(VAR_EXT_Desc_List),
         QStringList{QStringLiteral("DIESE EXTERN")});
}
