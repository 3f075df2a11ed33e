#ifndef PRECONFIG_COMMON_H
#define PRECONFIG_COMMON_H

// Values and helpers the pre-configuration objects share.

#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QStringList>

#include <initializer_list>
#include <utility>

class CLASS_VARS;

// ENUM_OUTPUT_STATUS
enum T_PRECONFIG_OUTPUT_STATUS : int
{
    PRECONFIG_STATUS_DISABLE = 0,
    PRECONFIG_STATUS_AVAILABLE = 1,
    PRECONFIG_STATUS_USED = 2,
    PRECONFIG_STATUS_GROUPED = 3,
    PRECONFIG_STATUS_DUPLICATED = 4,
    PRECONFIG_STATUS_CLONED = 5,
};

// ENUM_OUTPUT_PLUG_MODE
constexpr int PRECONFIG_PLUG_MODE_GROUP = 0;
constexpr int PRECONFIG_PLUG_MODE_DPBOX = 1;
// ENUM_OUTPUT_PLUG_TYPE
constexpr int PRECONFIG_PLUG_DISPLAY_PORT = 0;
// ENUM_DP_BOX_MODE
constexpr int PRECONFIG_DP_BOX_NONE = 0;
constexpr int PRECONFIG_DP_BOX_4X1 = 1;

inline bool PRECONFIG_IsActive(int Status)
{
    return Status == PRECONFIG_STATUS_AVAILABLE || Status == PRECONFIG_STATUS_USED;
}

// Plug modes a plug type (ENUM_OUTPUT_PLUG_TYPE) offers, one bit per
// ENUM_OUTPUT_PLUG_MODE value: GROUP, and DPBOX on a DisplayPort plug only.
QBitArray PRECONFIG_PlugModeValidity(int PlugType);

// Each pair's first variable takes the second's value at the linear index
// Index (a status shown as it runs).
void PRECONFIG_CopyValues(QStringList const &Sources,
                          std::initializer_list<std::pair<CLASS_VARS *, CLASS_VARS *>> Pairs, int Index);

// Whether processing passes may run: the start-up synchronisation has
// finished (a device without synchronisation object has nothing to wait for).
bool PRECONFIG_SynchroFinished();

// The folding of one variable index into linear positions: the index's own
// VerifyVarIndex, with no list to allocate. Linear() is false, *Linear 0 and
// nothing traced, for a null index or a position outside the index.
class PRECONFIG_FOLD
{
public:
    explicit PRECONFIG_FOLD(CLASS_VARS_INDEX const *IndexArg) : Index(IndexArg) {}
    bool Linear(std::initializer_list<int> At, int *Linear) const
    {
        if (Index != nullptr && Index->VerifyVarIndex(T_VARS_INDEX_VALUES(At), Linear))
            return true;
        *Linear = 0;
        return false;
    }

private:
    CLASS_VARS_INDEX const *Index;
};

#endif
