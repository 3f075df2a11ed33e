// Start values of capability, import-limit and filter variables.

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QBitArray>

#include <initializer_list>

namespace
{
// Works on its own copy, so the caller's default stays as it was, and adds bits without clearing
// any. With a default of size 3 and the list 0, 1, 2, 3, bits 0 to 2 are set, bit 3 is skipped and
// the size remains 3. An empty array comes back empty.
QBitArray WithBits(QBitArray Value, std::initializer_list<int> Bits)
{
    // QBitArray does not grow on setBit and needs an index inside its size, so positions beyond
    // the end are dropped.
    for (int Bit : Bits)
        if (Bit < Value.size())
            Value.setBit(Bit);
    return Value;
}

// Thousands of positions take the same all-set array: they share one copy.
QBitArray AllSet(QBitArray const &Default)
{
    // One array per thread needs no lock. Just the last size is kept: requests for sizes 8, 8, 16,
    // 8 build three arrays.
    thread_local QBitArray Last;
    // A default-constructed QBitArray also has size 0, so the size alone cannot tell that nothing
    // has been built yet.
    thread_local bool Made = false;
    // Only the size of the default matters here; its bits are ignored.
    if (!Made || Last.size() != Default.size())
    {
        Last = QBitArray(Default.size(), true);
        Made = true;
    }
    // QBitArray is implicitly shared, so this copy is cheap, and a caller that changes its copy
    // detaches from Last.
    return Last;
}

// The listed bits are merged into the start value before the write, so the cache receives the
// final array in one step.
void StoreBits(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex, std::initializer_list<int> Bits)
{
    Var->CacheWriteVarValue(WithBits(Value, Bits), LinearIndex, QString());
}

void StoreLimit(CLASS_VARS_UNSIGNED<unsigned int> *Var, unsigned int Value, int LinearIndex)
{
    Var->CacheWriteVarValue(Value, LinearIndex, QString());
}
}

// Dynamic-range support: bit n is ENUM_DYNAMIC_RANGE_MODE value n.
QBitArray VAR_EXT_DEF_IN_PLUG_HDR_CFG_SUPPORT(QBitArray const &Default, int)
{
    return WithBits(Default, {0, 1, 2, 3});
}

QBitArray VAR_EXT_DEF_OUT_HDR_CFG_SUPPORT(QBitArray const &Default, int)
{
    // Bits of the default outside the list keep their state.
    return WithBits(Default, {0, 1, 2, 3});
}

QBitArray VAR_EXT_DEF_STILL_SLOT_HDR_CFG_SUPPORT(QBitArray const &Default, int)
{
    return WithBits(Default, {0, 1});
}

QBitArray VAR_EXT_DEF_INT_PROC_HDR_CFG_SUPPORT(QBitArray const &Default, int)
{
    // Bit 0 is not added, but it stays set if the default has it. The order of the list has no
    // effect.
    return WithBits(Default, {3, 2, 1});
}

// Modules a factory reset may filter (ENUM_DEVICE_MODULE values).
QBitArray VAR_EXT_DEF_FACTORY_RESET_FILTER_VALIDITY(QBitArray const &Default, int)
{
    // The gaps, such as 2, 4 and 8, are left as the default has them.
    return WithBits(Default, {0, 1, 3, 5, 6, 7, 9, 11, 13, 14, 15, 17});
}

#define VAR_EXT_DEFINE_ALL_SET(FN)              \
    QBitArray FN(QBitArray const &Default, int) \
    {                                           \
        return AllSet(Default);                 \
    }

VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_PEMEM_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_PEMEM_FILTER_LAYER)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_PEMEM_BANK_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_PEMEM_BANK_FILTER_LAYER)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_MASTERMEM_FILTER_SCREEN)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_MASTERMEM_FILTER_LAYER)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_MASTERMEM_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_LAYERMEM_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_LAYERMEM_BANK_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_MTVW_BANK_FILTER_CATEGORY_SAVED)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_MTVW_BANK_SAVE_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_PEMEM_SHADOW_BANK_FILTER_CATEGORY)
VAR_EXT_DEFINE_ALL_SET(VAR_EXT_DEF_PEMEM_SHADOW_BANK_FILTER_LAYER)

// Accepted import file types (ENUM_FILE_LIBRARY_FILE_TYPE values).
void VAR_EXT_INIT_STILL_IMPORT_FILE_TYPE(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex)
{
    StoreBits(Var, Value, LinearIndex, {3, 0, 1, 2, 4, 5});
}

void VAR_EXT_INIT_LUT_CONV_IMPORT_FILE_TYPE(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex)
{
    StoreBits(Var, Value, LinearIndex, {6});
}

void VAR_EXT_INIT_LUT_CORR_IMPORT_FILE_TYPE(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex)
{
    StoreBits(Var, Value, LinearIndex, {6});
}

void VAR_EXT_INIT_LUT_KEYER_IMPORT_FILE_TYPE(CLASS_VARS_BOOL_ARRAY *Var, QBitArray const &Value, int LinearIndex)
{
    StoreBits(Var, Value, LinearIndex, {7});
}

// The unnamed unsigned parameter is the incoming value; it is ignored and the constant is stored
// instead.
#define VAR_EXT_DEFINE_LIMIT(FN, VALUE)                                            \
    void FN(CLASS_VARS_UNSIGNED<unsigned int> *Var, unsigned int, int LinearIndex) \
    {                                                                              \
        StoreLimit(Var, VALUE, LinearIndex);                                       \
    }

// 39321600 is 4 × 9830400, the value given to the pixel-size limit below; editing just one of them
// changes that ratio.
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_STILL_IMPORT_MAX_FILE_SIZE, 39321600u)
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_STILL_IMPORT_MAX_HEIGHT, 8192u)
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_STILL_IMPORT_MAX_WIDTH, 16384u)
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_STILL_IMPORT_MAX_PIXEL_SIZE, 9830400u)
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_LUT_CONV_IMPORT_MAX_FILE_SIZE, 2097152u)
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_LUT_CORR_IMPORT_MAX_FILE_SIZE, 2097152u)
VAR_EXT_DEFINE_LIMIT(VAR_EXT_INIT_LUT_KEYER_IMPORT_MAX_FILE_SIZE, 2097152u)
