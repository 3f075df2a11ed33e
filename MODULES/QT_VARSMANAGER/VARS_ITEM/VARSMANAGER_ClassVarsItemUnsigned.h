/*
 * Supplies what the unsigned store adds to the shared integer base: its source path, its class
 * name and its type tag. The base takes the class itself as template argument, so it can reach
 * these constants without a virtual call, and its constructors are inherited as they are.
 */
#ifndef VARSMANAGER_CLASSVARSITEMUNSIGNED_H
#define VARSMANAGER_CLASSVARSITEMUNSIGNED_H

#include "VARSMANAGER_ClassVarsItemInteger.h"

// Value store of a unsigned 32-bit integer variable. Only
// CLASS_VARS_ITEM_UNSIGNED<unsigned int> exists (instantiated in VARSMANAGER_ClassVarsItemInteger.cpp).
template <typename T> class CLASS_VARS_ITEM_UNSIGNED : public CLASS_VARS_ITEM_INTEGER<CLASS_VARS_ITEM_UNSIGNED<T>, T>
{
public:
    using CLASS_VARS_ITEM_INTEGER<CLASS_VARS_ITEM_UNSIGNED<T>, T>::CLASS_VARS_ITEM_INTEGER;

    static constexpr char const *StorePath = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned";
    static constexpr char const *StoreClass = "CLASS_VARS_ITEM_UNSIGNED";
    static constexpr CLASS_VARS_ITEM::T_TYPE Kind = CLASS_VARS_ITEM::UNSIGNED;
};

extern template class CLASS_VARS_ITEM_INTEGER<CLASS_VARS_ITEM_UNSIGNED<unsigned int>, unsigned int>;
extern template class CLASS_VARS_ITEM_UNSIGNED<unsigned int>;

#endif
