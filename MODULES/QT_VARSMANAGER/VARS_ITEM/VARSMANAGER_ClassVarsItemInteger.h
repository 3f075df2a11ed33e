#ifndef VARSMANAGER_CLASSVARSITEMINTEGER_H
#define VARSMANAGER_CLASSVARSITEMINTEGER_H

#include "VARSMANAGER_ClassVarsItemScalar.h"

// Value store of a 32-bit integer variable; the limits are kept for the
// variable, which applies them. The minimum is the answer when there is no value.
// ITEM names its store (StorePath, StoreClass) and its item type (Kind).
// Instantiated in the .cpp for the signed and unsigned stores only.
template <typename ITEM, typename T> class CLASS_VARS_ITEM_INTEGER : public CLASS_VARS_ITEM_SCALAR<T>
{
public:
    typedef T (*T_DEFAULT_FCT)(T GivenDefault, int LinearIndex);

    CLASS_VARS_ITEM_INTEGER(T Min, T Max, bool HasCache, T Default, int ItemCount, CLASS_VARS_ENUM const *Enum,
                            QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_INTEGER(T Min, T Max, bool HasCache, QList<T> const *Defaults, int ItemCount,
                            CLASS_VARS_ENUM const *Enum, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_INTEGER(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_INTEGER() override;

    T GetMin() const { return this->Min; }
    T GetMax() const { return this->Max; }
    T GetDefaultValue(int LinearIndex) const { return this->DefaultAt(LinearIndex); }
    T GetCacheValue(int LinearIndex, QString const &CacheKey, T const *Fallback = nullptr) const
    {
        return this->ReadValue(LinearIndex, CacheKey, Fallback);
    }
    void SetCacheValue(int LinearIndex, T Value, QString const &CacheKey)
    {
        this->WriteCache(LinearIndex, Value, CacheKey);
    }
};

#endif
