#ifndef VARSMANAGER_CLASSVARSSIGNED_H
#define VARSMANAGER_CLASSVARSSIGNED_H

#include "VARSMANAGER_ClassVarsInteger.h"

template <typename T> class CLASS_VARS_ITEM_SIGNED;

// A variable holding one signed 32-bit integer per linear index, within an
// inclusive range, optionally named by an enumeration. Only
// CLASS_VARS_SIGNED<int> exists (instantiated in VARSMANAGER_ClassVarsInteger.cpp).
template <typename T>
class CLASS_VARS_SIGNED : public CLASS_VARS_INTEGER<CLASS_VARS_SIGNED<T>, T, CLASS_VARS_ITEM_SIGNED<T>>
{
    typedef CLASS_VARS_INTEGER<CLASS_VARS_SIGNED<T>, T, CLASS_VARS_ITEM_SIGNED<T>> BASE;

public:
    using BASE::BASE;

    void SetVarSigned(QStringList const &Sources, T Value, T_VARS_INDEX_VALUES const &Index)
    {
        this->IndexedSet(Sources, Value, QString(), Index, "SetVarSigned", __LINE__);
    }
    T GetVarSigned(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
    {
        return this->IndexedGet(Sources, QString(), Index, "GetVarSigned", __LINE__, true);
    }
    T GetVarSignedValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
    {
        return this->IndexedGet(Sources, QString(), Index, "GetVarSignedValue", __LINE__, false);
    }
    T GetVarSignedDefaultValue(T_VARS_INDEX_VALUES const &Index) const
    {
        return this->IndexedDefault(Index, "GetVarSignedDefaultValue", __LINE__);
    }
    void LinearSetVarSigned(QStringList const &Sources, T Value, int LinearIndex, QString const &CacheKey = QString())
    {
        this->InternalSet(Sources, Value, LinearIndex, CacheKey);
    }
    T LinearGetVarSigned(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString())
    {
        return this->InternalGet(Sources, LinearIndex, CacheKey);
    }
    T LinearGetVarSignedValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString())
    {
        return this->InternalGetValue(Sources, LinearIndex, CacheKey);
    }
    T LinearGetVarSignedDefaultValue(int LinearIndex) const { return this->LinearGetTypedDefaultValue(LinearIndex); }
    bool CallSignedUserFunction(QStringList *Sources, T Value, int LinearIndex, void *UserData)
    {
        return this->CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }
    T GetVarSignedMinValue() const { return this->IntegerMin(); }
    T GetVarSignedMaxValue() const { return this->IntegerMax(); }

    static char const *SourcePath() { return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned"; }
    static CLASS_VARS::T_TYPE ClassTypeOf() { return CLASS_VARS::SIGNED; }
};

extern template class CLASS_VARS_TYPED<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
extern template class CLASS_VARS_INTEGER<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
extern template class CLASS_VARS_SIGNED<int>;

#endif
