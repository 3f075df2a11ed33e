#include "catalogue/external/VARSMANAGER_StartUp.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"

QList<CLASS_VARS *> VarsMemWaitPresetList;

namespace
{
QString const kPrefBank = QStringLiteral("FILE_PREF_BANK");
QString const kMainBank = QStringLiteral("FILE_BANK");
QString StoredVersion;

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

VARSMANAGER_STARTUP_SERVICES &VARSMANAGER_StartUp_Services()
{
    static VARSMANAGER_STARTUP_SERVICES Services;
    return Services;
}

QString VARSMANAGER_StoredVersionFromRecall(QString const &OldUpdaterVersion, bool SavedDimWereUsed)
{
    if (OldUpdaterVersion == QLatin1String("0.0.0"))
        return SavedDimWereUsed ? QStringLiteral("1.2") : QStringLiteral("1.1");
    return OldUpdaterVersion;
}

QString VARSMANAGER_StoredVersion()
{
    return StoredVersion;
}

void VARSMANAGER_StartUp_Init(QCoreApplication &)
{
    VARSMANAGER_STARTUP_SERVICES const &S = VARSMANAGER_StartUp_Services();
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
    Call(S.VarPrefExt_Init);
    InitAll(&VAR_EXT_Pref_Desc_List);
    Call(S.CreateMemFat);
    Call(S.CreatePrefBank);
    for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
        if (VarsHelpers_IsMemorised(Var))
            Call(S.AddVar, kPrefBank, Var);
    Call(S.LoadBank, kPrefBank);
    Call(S.RecallBank, kPrefBank);
    VarExt_Init();
    Call(S.VarInt_Init);
    Call(S.VarPub_Init);
    Call(S.VarSpec_Init);
}

void VARSMANAGER_Init(QCoreApplication &)
{
    VARSMANAGER_STARTUP_SERVICES const &S = VARSMANAGER_StartUp_Services();
    InitAll(&VAR_EXT_Desc_List);
    InitAll(S.InternalList);
    InitAll(S.PublicList);
    InitAll(S.SpecialList);

    QString const Version = S.UpdaterVersionGet ? S.UpdaterVersionGet() : QString();
    Call(S.CreateMainBank, Version, std::function<void(QString const &, bool)>([](QString const &Old, bool Dims) {
             StoredVersion = VARSMANAGER_StoredVersionFromRecall(Old, Dims);
         }));

    VarsMemWaitPresetList.clear();
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
    {
        if (!VarsHelpers_IsMemorised(Var))
            continue;
        auto const *Info = dynamic_cast<CLASS_VARSMEMFAT_INFO_FILE const *>(Var->GetMemInfo());
        if (Info != nullptr && Info->GetMemLevel() == VAR_MEM_FILE_LEVEL_6)
            VarsMemWaitPresetList.append(Var);
        Call(S.AddVar, kMainBank, Var);
    }
    if (S.SpecialList != nullptr)
        for (CLASS_VARS *Var : *S.SpecialList)
            Call(S.AddVar, kMainBank, Var);

    Call(S.LoadBank, kMainBank);
    Call(S.RecallBank, kMainBank);
    Call(S.SwitchToSaveMode);

    int const ScreenMode = xSTARTUP_MEM_SCREEN_MODE_Desc->InternalGetValue(
        QStringList{QStringLiteral("INTERNAL")}, 0, QString());
    if (ScreenMode != 2)
        for (CLASS_VARS *Var : VarsMemWaitPresetList)
            Call(S.SetVarSaveState, Var, false);

    Call(S.CheckCompatBetweenVersion, StoredVersion);

    VAR_EXT_Desc_List.append(VAR_EXT_Pref_Desc_List);
    Call(S.CreateDieseManager, static_cast<CLASS_VARS *>(xDIESE_Desc), QList<CLASS_VARS *>(VAR_EXT_Desc_List),
         QStringList{QStringLiteral("DIESE EXTERN")});
}
