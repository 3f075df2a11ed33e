/*
 * Declares the per-variable store for bit arrays on top of the typed base, which supplies the
 * default lookup and the cache writing. An item is made either from defaults given in code or from
 * its JSON form. Values are then read and written by linear index together with a cache key.
 */
#ifndef VARSMANAGER_CLASSVARSITEMBOOLARRAY_H
#define VARSMANAGER_CLASSVARSITEMBOOLARRAY_H

#include "VARSMANAGER_ClassVarsItemTyped.h"

#include <QBitArray>

// Value store of a bit-array variable: a QBitArray of ItemArrayCount bits per
// linear index; an enumeration, when given, names bit n by its value n.
class CLASS_VARS_ITEM_BOOL_ARRAY : public CLASS_VARS_ITEM_TYPED<QBitArray>
{
public:
    // A plain function pointer, so a lambda that captures state does not convert to it.
    typedef QBitArray (*T_DEFAULT_FCT)(QBitArray const &GivenDefault, int LinearIndex);

    CLASS_VARS_ITEM_BOOL_ARRAY(bool HasCache, bool DefaultBit, int ItemCount, int ItemArrayCount,
                               CLASS_VARS_ENUM const *Enum, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BOOL_ARRAY(bool HasCache, QList<QBitArray> const *Defaults, int ItemCount, int ItemArrayCount,
                               CLASS_VARS_ENUM const *Enum, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BOOL_ARRAY(bool HasCache, int ItemCount, int ItemArrayCount, CLASS_VARS_ENUM const *Enum,
                               QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BOOL_ARRAY(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_BOOL_ARRAY() override;

    QBitArray const &GetDefaultValue(int LinearIndex) const { return DefaultAt(LinearIndex); }
    int GetItemArrayCount() const { return ItemArrayCount; }
    void CreateDefaultData(bool Bit, int Count);

    // The result comes back through Out, so the caller supplies the bit array that is overwritten.
    void GetCacheValue(int LinearIndex, QBitArray &Out, QString const &CacheKey,
                       QBitArray const *Fallback = nullptr) const;
    void SetCacheValue(int LinearIndex, QBitArray const &Value, QString const &CacheKey)
    {
        // The value goes on as given; its length is not compared with ItemArrayCount here.
        WriteCache(LinearIndex, Value, CacheKey);
    }

    QJsonObject ToJson() const override;

private:
    int ItemArrayCount = 0;
};

#endif
