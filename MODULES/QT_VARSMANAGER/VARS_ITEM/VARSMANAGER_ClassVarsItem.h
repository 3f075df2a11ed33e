#ifndef VARSMANAGER_CLASSVARSITEM_H
#define VARSMANAGER_CLASSVARSITEM_H

// Base of the value stores: one value per linear index in named cache
// instances (the live instance is ""), only values that differ from their
// index's default being held. A store is passive: no lock, no signal, no hook.

#include <QHash>
#include <QString>
#include <QStringList>

class CLASS_VARS_ENUM;
class QJsonObject;
class QJsonValue;

class CLASS_VARS_ITEM
{
public:
    enum T_TYPE
    {
        BOOL = 0,
        UNSIGNED = 1,
        SIGNED = 2,
        FLOAT = 3,
        STRING = 4,
        BOOL_ARRAY = 5,
        BYTE_ARRAY = 6,
        VARIANT_ARRAY = 7,
        INVALID = 8,
    };

    CLASS_VARS_ITEM(unsigned short ItemSize, int ItemCount, bool HasCache, bool HasDefault, bool HasCustomDefault,
                    T_TYPE const &ItemType, CLASS_VARS_ENUM const *Enum, QString const &Info);
    CLASS_VARS_ITEM();
    virtual ~CLASS_VARS_ITEM();

    CLASS_VARS_ITEM(CLASS_VARS_ITEM const &) = delete;
    CLASS_VARS_ITEM &operator=(CLASS_VARS_ITEM const &) = delete;

    virtual QStringList GetCacheKeyList() const = 0;
    virtual bool HasMultipleDefaultValues() const = 0;
    // Whether every position has the single default (per-index defaults that
    // are all that one included).
    virtual bool HasOneDefault() const = 0;
    virtual QJsonObject ToJson() const;
    virtual void AddCacheInstance(QString const &CacheKey) = 0;
    virtual void RemoveCacheInstance(QString const &CacheKey) = 0;
    virtual QList<int> GetAllLinearIndexDifferentsFromDefault(QString const &CacheKey) const = 0;

    bool IsValid() const { return Valid; }
    T_TYPE GetItemType() const { return ItemType; }
    int GetType() const { return MetaType; }
    QString const &GetItemInfo() const { return Info; }
    unsigned short GetItemSize() const { return ItemSize; }
    int GetItemCount() const { return ItemCount; }
    bool HasCache() const { return CacheFlag; }
    bool HasDefaultValue() const { return DefaultFlag; }
    bool HasCustomDefaultValue() const { return CustomDefaultFlag; }
    CLASS_VARS_ENUM const *GetEnum() const { return Enum; }

    void SetType(QString const &Info);
    bool FromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
    static T_TYPE GetTypeFromJson(QJsonObject const &Json);
    static QString GetTypeText(T_TYPE Type);
    // Metatype number of a catalogue type text ("BOOL", "DWORD", "TAB_BYTE", ...).
    static int MetaTypeFromText(QString const &Info);

    // A number of a stored form truncated toward zero; anything but a finite
    // number reads as 0.
    static double JsonTruncated(QJsonValue const &Value);
    // The same as an integer: saturated at the range of 32 or 64 bits, or
    // for 64 bits 0 beyond +-9.2e18.
    static int JsonInt32(QJsonValue const &Value);
    static qint64 JsonInt64(QJsonValue const &Value);
    static qint64 JsonInt64OrZero(QJsonValue const &Value);
    // A double truncated toward zero and saturated at the range of 32 bits
    // (0 for what is no finite number).
    static int TruncatedInt32(double Value);

protected:
    unsigned short ItemSize = 0;
    int ItemCount = 0;
    bool CacheFlag = false;
    bool DefaultFlag = false;
    bool CustomDefaultFlag = false;
    QString Info;
    T_TYPE ItemType = INVALID;
    int MetaType = 0;
    bool Valid = false;
    CLASS_VARS_ENUM const *Enum = nullptr;
};

#endif
