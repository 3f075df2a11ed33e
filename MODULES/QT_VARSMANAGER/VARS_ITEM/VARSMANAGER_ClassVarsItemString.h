/*
 * Gives the string store its public face: four constructors and thin accessors over the typed
 * base. A read goes through ReadValue, which looks for a stored entry and then for the index's
 * default; a write goes through WriteCache, which keeps only values that differ from that default.
 */
#ifndef VARSMANAGER_CLASSVARSITEMSTRING_H
#define VARSMANAGER_CLASSVARSITEMSTRING_H

#include "VARSMANAGER_ClassVarsItemScalar.h"

// Value store of a string variable. The item size is the maximum number of
// characters, kept for the variable, which rejects longer values.
class CLASS_VARS_ITEM_STRING : public CLASS_VARS_ITEM_SCALAR<QString>
{
public:
    typedef QString (*T_DEFAULT_FCT)(QString const &GivenDefault, int LinearIndex);

    CLASS_VARS_ITEM_STRING(unsigned short MaxChars, bool HasCache, QString const &Default, int ItemCount,
                           QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_STRING(unsigned short MaxChars, bool HasCache, QList<QString> const *Defaults, int ItemCount,
                           QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_STRING(unsigned short MaxChars, bool HasCache, int ItemCount, QString const &Info,
                           T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_STRING(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_STRING() override;

    void GetDefaultValue(int LinearIndex, QString &Out) const { Out = DefaultAt(LinearIndex); }
    void GetCacheValue(int LinearIndex, QString &Out, QString const &CacheKey, QString const *Fallback = nullptr) const
    {
        // Fallback serves only when the cache key has no instance. An index without an entry gives
        // its default, and an invalid store gives Neutral.
        Out = ReadValue(LinearIndex, CacheKey, Fallback);
    }
    void SetCacheValue(int LinearIndex, QString const &Value, QString const &CacheKey)
    {
        // Writing the default removes the entry, so the index then counts as unchanged.
        WriteCache(LinearIndex, Value, CacheKey);
    }
};

#endif
