/*
 * Small stateless helpers: one masks the plug modes a plug type offers, one copies variables
 * pairwise at a linear index, one tells whether the start-up synchronisation is over.
 */
#include "PRECONFIG_Common.h"

#include "catalogue/CATALOGUE_Enums.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

QBitArray PRECONFIG_PlugModeValidity(int PlugType)
{
    QBitArray Valid = ENUM_OUTPUT_PLUG_MODE_Desc->GetAllTrueBitArray();
    // The size test guards clearBit, which needs an index inside the array; a shorter enum is
    // returned unchanged.
    if (PlugType != PRECONFIG_PLUG_DISPLAY_PORT && PRECONFIG_PLUG_MODE_DPBOX < Valid.size())
        Valid.clearBit(PRECONFIG_PLUG_MODE_DPBOX);
    return Valid;
}

void PRECONFIG_CopyValues(QStringList const &Sources,
                          std::initializer_list<std::pair<CLASS_VARS *, CLASS_VARS *>> Pairs, int Index)
{
    for (std::pair<CLASS_VARS *, CLASS_VARS *> const &Pair : Pairs)
        Pair.first->LinearSet(Sources, Pair.second->LinearGet(Sources, Index), Index);
}

bool PRECONFIG_SynchroFinished()
{
    return SynchroFinishedObj == nullptr || SynchroFinishedObj->SyncroIsFinished();
}
