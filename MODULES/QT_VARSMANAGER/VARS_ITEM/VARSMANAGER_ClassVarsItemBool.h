/*
 * Gives the scalar store a plain bool interface, with inline methods that forward to DefaultAt,
 * ReadValue and WriteCache of the base template.
 */
#ifndef VARSMANAGER_CLASSVARSITEMBOOL_H
#define VARSMANAGER_CLASSVARSITEMBOOL_H

#include "VARSMANAGER_ClassVarsItemScalar.h"

// Value store of a bool variable.
class CLASS_VARS_ITEM_BOOL : public CLASS_VARS_ITEM_SCALAR<bool>
{
public:
    // Gets the given default and a linear index and returns a default. Wrap adapts it to the
    // const-reference signature that the base expects.
    typedef bool (*T_DEFAULT_FCT)(bool GivenDefault, int LinearIndex);

    // The base is told that a default exists whatever its value, so false counts as a default
    // here, unlike in the overload without one.
    CLASS_VARS_ITEM_BOOL(bool HasCache, bool Default, int ItemCount, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BOOL(bool HasCache, QList<bool> const *Defaults, int ItemCount, QString const &Info,
                         T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BOOL(bool HasCache, int ItemCount, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BOOL(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_BOOL() override;

    bool GetDefaultValue(int LinearIndex) const { return DefaultAt(LinearIndex); }
    bool GetCacheValue(int LinearIndex, QString const &CacheKey, bool const *Fallback = nullptr) const
    {
        return ReadValue(LinearIndex, CacheKey, Fallback);
    }
    void SetCacheValue(int LinearIndex, bool Value, QString const &CacheKey)
    {
        WriteCache(LinearIndex, Value, CacheKey);
    }
};

#endif
