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

    VARS_TYPED_INDEXED_ACCESSORS(VarSigned, T)
    VARS_TYPED_LINEAR_ACCESSORS(VarSigned, T)
    VARS_TYPED_USER_FUNCTION(CallSignedUserFunction, T)
    T GetVarSignedMinValue() const { return this->IntegerMin(); }
    T GetVarSignedMaxValue() const { return this->IntegerMax(); }

    static char const *SourcePath() { return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned"; }
    static CLASS_VARS::T_TYPE ClassTypeOf() { return CLASS_VARS::SIGNED; }
};

extern template class CLASS_VARS_TYPED<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
extern template class CLASS_VARS_INTEGER<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
extern template class CLASS_VARS_SIGNED<int>;

#endif
