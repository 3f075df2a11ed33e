/*
 * Declares the byte-array item: construction from code or JSON, access to limits and defaults, and
 * cached reads and writes by linear index and key. The typed base does the cache and default
 * handling, while this class adds the array length and the two limit arrays. Limits are given as
 * one byte each and spread over ItemArrayCount bytes.
 */
#ifndef VARSMANAGER_CLASSVARSITEMBYTEARRAY_H
#define VARSMANAGER_CLASSVARSITEMBYTEARRAY_H

#include "VARSMANAGER_ClassVarsItemTyped.h"

#include <QByteArray>

// Value store of a byte-array variable: a QByteArray of ItemArrayCount bytes per
// linear index, with per-byte limits kept for the variable.
class CLASS_VARS_ITEM_BYTE_ARRAY : public CLASS_VARS_ITEM_TYPED<QByteArray>
{
public:
    // The function receives the default that would otherwise apply and returns the one to use for
    // that index.
    typedef QByteArray (*T_DEFAULT_FCT)(QByteArray const &GivenDefault, int LinearIndex);

    CLASS_VARS_ITEM_BYTE_ARRAY(unsigned char Min, unsigned char Max, bool HasCache, unsigned char Default,
                               int ItemCount, int ItemArrayCount, CLASS_VARS_ENUM const *Enum, QString const &Info,
                               T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BYTE_ARRAY(unsigned char Min, unsigned char Max, bool HasCache, QList<QByteArray> const *Defaults,
                               int ItemCount, int ItemArrayCount, CLASS_VARS_ENUM const *Enum, QString const &Info,
                               T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BYTE_ARRAY(unsigned char Min, unsigned char Max, bool HasCache, int ItemCount, int ItemArrayCount,
                               CLASS_VARS_ENUM const *Enum, QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_BYTE_ARRAY(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_BYTE_ARRAY() override;

    // The first byte represents them all; with an empty limit array the answer is 0.
    unsigned char GetMin() const { return TabMin.isEmpty() ? 0 : static_cast<unsigned char>(TabMin.at(0)); }
    unsigned char GetMax() const { return TabMax.isEmpty() ? 0 : static_cast<unsigned char>(TabMax.at(0)); }
    QByteArray const &GetTabMin() const { return TabMin; }
    QByteArray const &GetTabMax() const { return TabMax; }
    // Returns a reference, not a copy, so callers should copy the array if they need it beyond the
    // item's lifetime.
    QByteArray const &GetDefaultValue(int LinearIndex) const { return DefaultAt(LinearIndex); }
    int GetItemArrayCount() const { return ItemArrayCount; }

    // Meant for filling empty arrays, since it appends; a Count of 0 or less changes nothing.
    void CreateMinMaxDefaultData(unsigned char Min, unsigned char Max, unsigned char Default, int Count);
    void CreateMinMaxDefaultData(unsigned char Min, unsigned char Max, QByteArray const &Default, int Count);

    void GetCacheValue(int LinearIndex, QByteArray &Out, QString const &CacheKey,
                       QByteArray const *Fallback = nullptr) const;
    void SetCacheValue(int LinearIndex, QByteArray const &Value, QString const &CacheKey)
    {
        // Neither the limits nor the array length are compared with Value in this method.
        WriteCache(LinearIndex, Value, CacheKey);
    }

    QJsonObject ToJson() const override;

private:
    void FillLimits(unsigned char Min, unsigned char Max);

    QByteArray TabMin;
    QByteArray TabMax;
    // Stays 0 when the JSON constructor gives up before it has accepted a length.
    int ItemArrayCount = 0;
};

#endif
