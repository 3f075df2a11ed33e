/*
 * Builds a linked set of enumeration, dimensions, indexes and variables for a bank to be loaded
 * into and recalled from. The parts refer to one another by raw pointer, so the object owns them
 * all and must outlive whatever uses them. The constructor fills the variable list, drawing a
 * persistence description for each entry from Mem(); the harness then derives a bank folder from
 * each variable, registers the variables, and passes the two lookup tables to the load.
 */
#ifndef FUZZ_BANK_VARS_H
#define FUZZ_BANK_VARS_H

// The persistent variables that the bank harness reads a file back into: one
// of each value type the bank stores, with an index and an enumeration; the
// bank seeds of the corpus are their files and the descriptions' files.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"

#include <memory>
#include <vector>

// Members are built in declaration order and destroyed in reverse, so each one must stay below
// those whose address it takes: Names, then Enum, then EnumDim, then Index2.
struct FUZZ_BANK_VARS
{
    // Value 2 has no name, so a number between the lowest and highest entries can still be unknown
    // to the enumeration.
    QMap<int, QString> const Names{{0, "OFF"}, {1, "ON"}, {3, "AUTO"}};
    CLASS_VARS_ENUM Enum{"ENUM_FUZZ_MODE", &Names, &Names, nullptr, 0};
    CLASS_VARS_DIM Dim{"DIM_FUZZ_4", 0, 3, nullptr, 0};
    CLASS_VARS_DIM EnumDim{"DIM_FUZZ_MODE", 0, 3, &Enum, 0};
    CLASS_VARS_INDEX Index{"IDX_FUZZ_4", {&Dim}, 0};
    CLASS_VARS_INDEX Index2{"IDX_FUZZ_4xMODE", {&Dim, &EnumDim}, 0};
    // The keys repeat the names given to the objects above; a renamed index needs its key changed
    // too.
    QHash<QString, CLASS_VARS_INDEX const *> const Indexes{{"IDX_FUZZ_4", &Index}, {"IDX_FUZZ_4xMODE", &Index2}};
    QHash<QString, CLASS_VARS_ENUM const *> const Enums{{"ENUM_FUZZ_MODE", &Enum}};
    // The variables' persistence descriptions, which the variables do not own.
    std::vector<std::unique_ptr<CLASS_VARSMEMFAT_INFO_FILE>> MemInfos;
    // Declared last so that the variables go first, while their indexes, enumeration and
    // descriptions still exist.
    std::vector<std::unique_ptr<CLASS_VARS>> Vars;

    // Each call makes a separate description. The vector may move its unique_ptrs as it grows, but
    // the objects stay put, so pointers handed out earlier remain valid.
    CLASS_VARSMEMFAT_INFO_FILE *Mem()
    {
        MemInfos.emplace_back(new CLASS_VARSMEMFAT_INFO_FILE(VAR_MEM_FILE_LEVEL_1));
        return MemInfos.back().get();
    }

    // Order matters: the harness puts these eight folders before three description folders and
    // picks one by checksum modulo 11 when an input names none. A checksum of 20 gives 9, the DIM
    // folder; adding or moving a variable changes that choice.
    FUZZ_BANK_VARS()
    {
        // 4000000000 exceeds the signed 32-bit maximum of 2147483647, so this range needs the
        // unsigned type.
        Vars.emplace_back(new CLASS_VARS_UNSIGNED<unsigned int>(
            1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "vGain", 0, 0u, 4000000000u, 0u, true, &Index, Mem(), "C", "R", 0, 0,
            "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DWORD"));
        // The range -10 to 10 is wider than the enumeration's 0, 1 and 3, so an in-range value may
        // have no name.
        Vars.emplace_back(new CLASS_VARS_SIGNED<int>(2, 2, "VAR_TYPE_EXTERNAL", "G", "S", "vMode", 0, -10, 10, 0, true,
                                                     &Index2, Mem(), "C", "R", 0, 0, "", nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, &Enum, "SDWORD"));
        Vars.emplace_back(new CLASS_VARS_STRING(3, 3, "VAR_TYPE_EXTERNAL", "G", "S", "vName", 0, QString("def"), true,
                                                nullptr, Mem(), "C", "R", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 64, "STRING"));
        Vars.emplace_back(new CLASS_VARS_BOOL(4, 4, "VAR_TYPE_EXTERNAL", "G", "S", "vOn", 0, false, true, &Index, Mem(),
                                              "C", "R", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              "BOOL"));
        Vars.emplace_back(new CLASS_VARS_FLOAT(5, 5, "VAR_TYPE_EXTERNAL", "G", "S", "vLevel", 0, 0.0f, 1.0f, 0.0f, true,
                                               &Index, Mem(), "C", "R", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, "FLOAT"));
        Vars.emplace_back(new CLASS_VARS_BOOL_ARRAY(6, 6, "VAR_TYPE_EXTERNAL", "G", "S", "vFlags", 0, false, true,
                                                    nullptr, Mem(), "C", "R", 0, 0, "", nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, &Enum, 4, false, "TAB_BOOL"));
        Vars.emplace_back(new CLASS_VARS_BYTE_ARRAY(7, 7, "VAR_TYPE_EXTERNAL", "G", "S", "vBytes", 0, 0, 255, 0, true,
                                                    nullptr, Mem(), "C", "R", 0, 0, "", nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, 8, "TAB_BYTE"));
        // The unsigned literals make each QVariant hold a UInt, matching the element type passed
        // below; QVariant(0) would hold an int.
        Vars.emplace_back(new CLASS_VARS_VARIANT_ARRAY(8, 8, "VAR_TYPE_EXTERNAL", "G", "S", "vList", 0, QVariant(0u),
                                                       QVariant(100u), QVariant(0u), true, &Index, Mem(), "C", "R", 0,
                                                       0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, 3, 0, QMetaType::UInt, "TAB_DWORD"));
    }
};

#endif
