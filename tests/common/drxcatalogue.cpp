/*
 * Fills the process-wide variable tables in two passes: the parts asked for are made first, in a
 * fixed order, then the variables in the lists concerned are initialised. Two static records
 * remember what has been built, so calls with overlapping parts add just the difference.
 */
#include "drxcatalogue.h"

#include "app/APP_ClassMyCoreApp.h"
#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

namespace
{
void InitAll(QList<CLASS_VARS *> const *List)
{
    if (List == nullptr)
        return;
    for (CLASS_VARS *Var : *List)
        Var->InitVar();
}

void Call(std::function<void()> const &Init)
{
    // Calling an empty std::function would throw, so an unset service counts as nothing to do.
    if (Init)
        Init();
}
} // namespace

void DrxCatalogue::Build(Parts What)
{
    static bool FoundationsBuilt = false;
    static Parts Built = 0;
    // Both parts need the external variables: Special alone (32) becomes 34, which makes External
    // first.
    if ((What & (Callbacks | Special)) != 0)
        What |= External;
    Parts const Adding = What & ~Built;
    if (!FoundationsBuilt)
    {
        FoundationsBuilt = true;
        APP_RegisterValueTypes();
        VarEnum_Init();
        VarDim_Init();
        VarIdx_Init();
    }
    if (Adding == 0)
        return;
    Built |= Adding;

    VARSMANAGER_STARTUP_SERVICES const &S = VARSMANAGER_StartUp_Services();
    if (Adding & Preferences)
    {
        Call(S.VarPrefExt_Init);
        InitAll(&VAR_EXT_Pref_Desc_List);
    }
    if (Adding & External)
        VarExt_Init();
    // Callbacks attach before any init callback runs, as at start-up.
    if (Adding & Callbacks)
        VarExt_AttachCallbacks(VAR_EXT_Desc_List);
    if (Adding & Internal)
        Call(S.VarInt_Init);
    if (Adding & Public)
        Call(S.VarPub_Init);
    if (Adding & Special)
        Call(S.VarSpec_Init);

    // When Callbacks comes in a later call than External, the external list goes through InitVar
    // again, this time with its callbacks attached.
    if (Adding & (External | Callbacks))
        InitAll(&VAR_EXT_Desc_List);
    if (Adding & Internal)
        InitAll(S.InternalList);
    if (Adding & Public)
        InitAll(S.PublicList);
    if (Adding & Special)
        InitAll(S.SpecialList);
}
