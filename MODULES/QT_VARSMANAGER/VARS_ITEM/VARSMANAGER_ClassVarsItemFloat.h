/*
 * Gives the scalar base a float interface with limits, defaults and cached access. Construction
 * takes one default, a list of defaults, none at all, or a JSON object. Reads go through
 * ReadValue() and writes through WriteCache(), both addressed by linear index and cache key.
 */
#ifndef VARSMANAGER_CLASSVARSITEMFLOAT_H
#define VARSMANAGER_CLASSVARSITEMFLOAT_H

#include "VARSMANAGER_ClassVarsItemScalar.h"

// Value store of a float variable; the limits are kept for the variable,
// which applies them. The minimum is the answer when there is no value.
class CLASS_VARS_ITEM_FLOAT : public CLASS_VARS_ITEM_SCALAR<float>
{
public:
    // Called with the default given in code and the linear index.
    typedef float (*T_DEFAULT_FCT)(float GivenDefault, int LinearIndex);

    CLASS_VARS_ITEM_FLOAT(float Min, float Max, bool HasCache, float Default, int ItemCount,
                          CLASS_VARS_ENUM const *Enum, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_FLOAT(float Min, float Max, bool HasCache, QList<float> const *Defaults, int ItemCount,
                          CLASS_VARS_ENUM const *Enum, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_FLOAT(float Min, float Max, bool HasCache, int ItemCount, CLASS_VARS_ENUM const *Enum,
                          QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_FLOAT(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_FLOAT() override;

    float GetMin() const { return Min; }
    float GetMax() const { return Max; }
    float GetDefaultValue(int LinearIndex) const { return DefaultAt(LinearIndex); }
    float GetCacheValue(int LinearIndex, QString const &CacheKey, float const *Fallback = nullptr) const
    {
        return ReadValue(LinearIndex, CacheKey, Fallback);
    }
    void SetCacheValue(int LinearIndex, float Value, QString const &CacheKey)
    {
        // No clamping takes place here: with Max 10, a Value of 12 is passed on as 12.
        WriteCache(LinearIndex, Value, CacheKey);
    }
};

#endif
