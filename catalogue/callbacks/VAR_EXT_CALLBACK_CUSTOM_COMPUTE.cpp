// Custom-format parameters: a client's change marks the last check as stale.

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
// ENUM_FORMAT_CHECK_STATUS "MODIFIED".
constexpr int CheckStatusModified = 3;

// Stores the value first and then looks at the source list: an internal change ends there, while
// one accepted by VarsHelpers_IsExternSrc also writes the check status at the same linear index.
// Being a template, it serves the signed, unsigned and bool callbacks below; VAR needs a
// CacheWriteVarValue that takes T.
template <typename VAR, typename T> void StoreAndMark(VAR *Var, QStringList *Sources, T const &Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
    // This test keeps values written by the program itself from marking the check as stale.
    if (!VarsHelpers_IsExternSrc(*Sources))
        return;
    // The descriptor is a global that may be null; the value then stays stored and no status is
    // written.
    if (CLASS_VARS_SIGNED<int> *const Status = xCUSTOM_COMP_CHECK_STATUS_Desc)
        Status->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, CheckStatusModified, LinearIndex);
}
}

// The unnamed int is ignored, so the callback makes no comparison of its own: a client value equal
// to the cached one still marks the status if the callback is run.
#define VAR_EXT_DEFINE_CUSTOM_SIGNED(FN)                                                      \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int, int LinearIndex) \
    {                                                                                         \
        StoreAndMark(Var, Sources, New, LinearIndex);                                         \
    }
// A separate macro because both the variable class and the value type differ in the signature.
#define VAR_EXT_DEFINE_CUSTOM_BOOL(FN)                                                   \
    void FN(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool, int LinearIndex) \
    {                                                                                    \
        StoreAndMark(Var, Sources, New, LinearIndex);                                    \
    }

VAR_EXT_DEFINE_CUSTOM_BOOL(VAR_EXT_SET_CUSTOM_COMP_CVT_REDUCED_BLK)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_HSYNC)
VAR_EXT_DEFINE_CUSTOM_BOOL(VAR_EXT_SET_CUSTOM_COMP_FULL_HSYNC_POL)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_HBACKPORCH)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_HFRONTPORCH)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_CVT_HUTIL)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_VSYNC)
VAR_EXT_DEFINE_CUSTOM_BOOL(VAR_EXT_SET_CUSTOM_COMP_FULL_VSYNC_POL)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_VBACKPORCH)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_VFRONTPORCH)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_FULL_CVT_VUTIL)
VAR_EXT_DEFINE_CUSTOM_SIGNED(VAR_EXT_SET_CUSTOM_COMP_GENE_MODE)

void VAR_EXT_SET_CUSTOM_COMP_FULL_CVT_RATE(CLASS_VARS_UNSIGNED<unsigned int> *Var, QStringList *Sources,
                                           unsigned int New, unsigned int, int LinearIndex)
{
    // Written out in full because it is the one unsigned parameter here.
    StoreAndMark(Var, Sources, New, LinearIndex);
}
