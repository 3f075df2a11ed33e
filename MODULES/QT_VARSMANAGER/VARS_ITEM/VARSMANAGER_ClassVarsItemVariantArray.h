/*
 * Holds, for each linear index of a variable, a whole list of QVariant instead of a single value.
 * Storage of defaults and cached values comes from the typed base class: reads of a default go
 * through DefaultAt() and writes through WriteCache(), while this class adds the limit lists, the
 * element count and the element types. An item is built either from explicit arguments or from a
 * JSON object, and ToJson() gives the JSON form back.
 */
#ifndef VARSMANAGER_CLASSVARSITEMVARIANTARRAY_H
#define VARSMANAGER_CLASSVARSITEMVARIANTARRAY_H

#include "VARSMANAGER_ClassVarsItemTyped.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

// A forward declaration is enough for the two helpers at the end; code that calls them has to
// include QJsonArray itself.
class QJsonArray;

// Value store of the variant-array and struct variables: a list of
// ItemArrayCount QVariant elements per linear index, with per-element limits
// kept for the variable.
class CLASS_VARS_ITEM_VARIANT_ARRAY : public CLASS_VARS_ITEM_TYPED<QList<QVariant>>
{
public:
    // A plain function pointer, so a lambda converts to it only when it captures nothing.
    typedef QList<QVariant> (*T_DEFAULT_FCT)(QList<QVariant> const &GivenDefault, int LinearIndex);

    CLASS_VARS_ITEM_VARIANT_ARRAY(QList<QVariant> const &Min, QList<QVariant> const &Max, bool HasCache,
                                  QList<QVariant> const &Default, int ItemCount, int ItemArrayCount,
                                  CLASS_VARS_ENUM const *Enum, QMetaType::Type BaseItemType, QString const &Info,
                                  T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_VARIANT_ARRAY(QList<QVariant> const &Min, QList<QVariant> const &Max, bool HasCache,
                                  QList<QList<QVariant>> const *Defaults, int ItemCount, int ItemArrayCount,
                                  CLASS_VARS_ENUM const *Enum, QMetaType::Type BaseItemType, QString const &Info,
                                  T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_VARIANT_ARRAY(QList<QVariant> const &Min, QList<QVariant> const &Max, bool HasCache, int ItemCount,
                                  int ItemArrayCount, CLASS_VARS_ENUM const *Enum, QMetaType::Type BaseItemType,
                                  QString const &Info, T_DEFAULT_FCT Fct = nullptr);
    CLASS_VARS_ITEM_VARIANT_ARRAY(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    ~CLASS_VARS_ITEM_VARIANT_ARRAY() override;

    // Returns a reference, so an empty list needs a member to refer to rather than a temporary.
    // With TabMin {0, 5} the result is 0; the limit 5 is reached through GetTabMin().
    QVariant const &GetMin() const { return TabMin.isEmpty() ? NullValue : TabMin.first(); }
    QVariant const &GetMax() const { return TabMax.isEmpty() ? NullValue : TabMax.first(); }
    QList<QVariant> const &GetTabMin() const { return TabMin; }
    QList<QVariant> const &GetTabMax() const { return TabMax; }
    QList<QVariant> const &GetDefaultValue(unsigned int LinearIndex) const { return DefaultAt(int(LinearIndex)); }
    int GetItemArrayCount() const { return ItemArrayCount; }
    QMetaType::Type GetBaseItemType() const { return static_cast<QMetaType::Type>(BaseItemType); }
    QMetaType::Type GetSubtype() const { return static_cast<QMetaType::Type>(Subtype); }
    void SetSubtype(QString const &TypeText);

    void GetCacheValue(unsigned int LinearIndex, QList<QVariant> &Out, QString const &CacheKey,
                       QList<QVariant> const *Fallback = nullptr) const;
    void SetCacheValue(int LinearIndex, QList<QVariant> const &Value, QString const &CacheKey)
    {
        WriteCache(LinearIndex, Value, CacheKey);
    }

    QJsonObject ToJson() const override;

private:
    bool Begin(QList<QVariant> const &Min, QList<QVariant> const &Max);

    // What GetMin() and GetMax() refer to when there are no limits, valid as long as the item
    // lives. Being const, it also removes the implicit copy assignment of the class.
    QVariant const NullValue;
    QList<QVariant> TabMin;
    QList<QVariant> TabMax;
    int ItemArrayCount = 0;
    int BaseItemType = 0;
    int Subtype = 0;
};

// Typed element form: one {"ItemType", "Value"} object per element.
QJsonArray VariantArrayHlp_ListToTypedJson(QList<QVariant> const &List);
QList<QVariant> VariantArrayHlp_TypedJsonToList(QJsonArray const &Array);

#endif
