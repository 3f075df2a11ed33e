/*
 * Fits the integer variable template to unsigned values by supplying the accessors, the trace path
 * and the type tag. Reads, writes and range limits come from the base classes, which call back
 * into this class as their VAR argument. The second constructor casts its int default to T and
 * otherwise passes everything on unchanged; with unsigned int, a default of -1 would become
 * 4294967295.
 */
#ifndef VARSMANAGER_CLASSVARSUNSIGNED_H
#define VARSMANAGER_CLASSVARSUNSIGNED_H

#include "VARSMANAGER_ClassVarsInteger.h"

template <typename T> class CLASS_VARS_ITEM_UNSIGNED;

// A variable holding one unsigned 32-bit integer per linear index, within an
// inclusive range, optionally named by an enumeration. Only
// CLASS_VARS_UNSIGNED<unsigned int> exists (instantiated in VARSMANAGER_ClassVarsInteger.cpp).
template <typename T>
class CLASS_VARS_UNSIGNED : public CLASS_VARS_INTEGER<CLASS_VARS_UNSIGNED<T>, T, CLASS_VARS_ITEM_UNSIGNED<T>>
{
    // The base depends on T, so its callback types have to be written as typename BASE::T_GET and
    // the like, and its methods are reached through this->.
    typedef CLASS_VARS_INTEGER<CLASS_VARS_UNSIGNED<T>, T, CLASS_VARS_ITEM_UNSIGNED<T>> BASE;

public:
    using BASE::BASE;

    // The same with the default given as a plain integer literal (0 would
    // otherwise also match the list form's null pointer).
    CLASS_VARS_UNSIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                        QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max, int Default,
                        bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                        QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                        QString const &ExportCategory, typename BASE::T_GET GetFct, typename BASE::T_SET SetFct,
                        typename BASE::T_INIT InitFct, typename BASE::T_CHECK CheckFct,
                        typename BASE::T_DEFAULT DefaultFct, CLASS_VARS::_VARS_INIT_DESC const *Desc,
                        CLASS_VARS_ENUM const *Enum, QString const &Info, QObject *Parent = nullptr)
        : BASE(VarID, CommID, VarType, Group, SubGroup, Name, Flags, Min, Max, static_cast<T>(Default), HasCache, Index,
               MemInfo, CmdStr, RespStr, Revision, Version, ExportCategory, GetFct, SetFct, InitFct, CheckFct,
               DefaultFct, Desc, Enum, Info, Parent)
    {
    }

    VARS_TYPED_INDEXED_ACCESSORS(VarUnsigned, T)
    VARS_TYPED_LINEAR_ACCESSORS(VarUnsigned, T)
    VARS_TYPED_USER_FUNCTION(CallUnsignedUserFunction, T)
    T GetVarUnsignedMinValue() const { return this->IntegerMin(); }
    T GetVarUnsignedMaxValue() const { return this->IntegerMax(); }

    static char const *SourcePath() { return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned"; }
    // JsonPrecheck compares this tag with the type found in the JSON, so a variable of another
    // type is not built as an unsigned one.
    static CLASS_VARS::T_TYPE ClassTypeOf() { return CLASS_VARS::UNSIGNED; }
};

// These declarations keep each including file from instantiating the templates itself. They name
// the whole chain of bases for unsigned int; another T would need its own set, with matching
// definitions in a .cpp file.
extern template class CLASS_VARS_TYPED<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int,
                                       CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;
extern template class CLASS_VARS_INTEGER<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int,
                                         CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;
extern template class CLASS_VARS_UNSIGNED<unsigned int>;

#endif
