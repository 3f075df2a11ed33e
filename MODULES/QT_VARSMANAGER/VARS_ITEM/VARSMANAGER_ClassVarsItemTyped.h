#ifndef VARSMANAGER_CLASSVARSITEMTYPED_H
#define VARSMANAGER_CLASSVARSITEMTYPED_H

// Cache-instance rules shared by every value store, for one value type T.
// Instances are sparse: an index has an entry only while its value differs
// from the index's default. Instantiated in the .cpp for the store types only.

#include "VARSMANAGER_ClassVarsItem.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

#include <functional>

template <typename T> class CLASS_VARS_ITEM_TYPED : public CLASS_VARS_ITEM
{
public:
    typedef std::function<T(T const &, int)> DEFAULT_FCT;

    ~CLASS_VARS_ITEM_TYPED() override;

    QStringList GetCacheKeyList() const override;
    bool HasMultipleDefaultValues() const override { return TabDefault != nullptr || UniformTab; }
    bool HasOneDefault() const override { return TabDefault == nullptr; }
    void AddCacheInstance(QString const &CacheKey) override;
    void RemoveCacheInstance(QString const &CacheKey) override;
    // Stored indexes in the text order of their decimal form (10 before 2).
    QList<int> GetAllLinearIndexDifferentsFromDefault(QString const &CacheKey) const override;
    // Per-index defaults from Fct on a built store, by the same rule as at
    // construction, marked custom. False, with nothing changed, when Fct is
    // empty, the store is invalid or it already has per-index defaults.
    bool ApplyCustomDefaultFunction(DEFAULT_FCT const &Fct);
    // The same for a function that does not look at the index: it runs once
    // and every index has its value, kept once instead of once per index.
    bool ApplyCustomUniformDefaultFunction(DEFAULT_FCT const &Fct);
    // Empties the live instance at once and hands over its entries (a bulk
    // reset); an invalid store or one without a live instance gives none.
    QHash<int, T> TakeLiveEntries()
    {
        QHash<int, T> Entries;
        if (Valid && Live != nullptr)
            Entries.swap(*Live);
        return Entries;
    }

protected:
    CLASS_VARS_ITEM_TYPED(char const *SourcePath, char const *ClassName, unsigned short ItemSize, int ItemCount,
                          bool HasCache, bool HasDefault, bool HasCustomDefault, T_TYPE ItemType,
                          CLASS_VARS_ENUM const *Enum, QString const &Info);
    CLASS_VARS_ITEM_TYPED(char const *SourcePath, char const *ClassName);

    // Default of a linear index: the per-index entry when the store is valid and
    // has per-index defaults, else the single default.
    T const &DefaultAt(int LinearIndex) const
    {
        if (Valid && TabDefault != nullptr)
            return LinearIndex >= 0 && LinearIndex < TabDefault->size() ? TabDefault->at(LinearIndex) : Nothing();
        if (Valid && UniformTab && (LinearIndex < 0 || LinearIndex >= ItemCount))
            return Nothing();
        return SingleDefault;
    }
    // Steps of a read once the store is known valid: missing instance (traced
    // when the store has instances) gives the fallback or Neutral. Inline: it
    // is the end of every read.
    void ReadCache(int LinearIndex, QString const &CacheKey, T const *Fallback, T &Out) const
    {
        QHash<int, T> const *Instance = FindInstance(CacheKey);
        if (Instance == nullptr)
        {
            ReadMissingInstance(CacheKey, Fallback, Out);
            return;
        }
        auto const It = Instance->constFind(LinearIndex);
        Out = It != Instance->constEnd() ? It.value() : DefaultAt(LinearIndex);
    }
    void ReadMissingInstance(QString const &CacheKey, T const *Fallback, T &Out) const;
    static T const &Nothing();
    void WriteCache(int LinearIndex, T const &Value, QString const &CacheKey);

    // Per-index defaults of the single-default and no-default forms:
    // f(SingleDefault, i) for every index, then SingleDefault = f(SingleDefault, 0).
    void ApplyDefaultFunction(DEFAULT_FCT const &Fct);
    // Whether a custom default function can be applied: Fct set, the store
    // valid and without per-index defaults yet.
    bool TakesCustomDefault(DEFAULT_FCT const &Fct) const;
    // Per-index defaults from a list; false (with the given trace) when its
    // size differs from the item count.
    bool TakeDefaultList(QList<T> const &List, DEFAULT_FCT const &Fct, char const *SizeMessage);
    // The same for an array store: false also when an entry's size differs
    // from ArrayCount (a template: only array types have a size).
    template <typename ARRAY = T>
    bool TakeDefaultArrays(QList<ARRAY> const &List, DEFAULT_FCT const &Fct, int ArrayCount)
    {
        if (List.size() != ItemCount)
        {
            Trace(ClassName, __LINE__, QStringLiteral("Size incoherence between arrayCount and defaultValue"));
            return false;
        }
        for (ARRAY const &Entry : List)
            if (Entry.size() != ArrayCount)
                return false;
        return TakeDefaultList(List, Fct, "");
    }
    bool CheckCount();
    // CheckCount for an array store, whose elements must be more than none too.
    bool CheckArrayCount(int ArrayCount)
    {
        if (ArrayCount > 0)
            return CheckCount();
        Trace(ClassName, __LINE__, QStringLiteral("Can't allocate a object of 0 item"));
        return false;
    }
    void CreateLiveInstance();
    // The store made: its live values when it caches, and valid.
    void Complete()
    {
        if (CacheFlag)
            CreateLiveInstance();
        Valid = true;
    }

    void Trace(char const *Function, int Line, QString const &Message) const;

    QHash<int, T> const *LiveInstance() const { return Live; }
    // The live values ("Values", "ValuesCount") and the defaults ("TabDefault",
    // else "SingleDefault" when there is one) of the JSON form, each value
    // written by WriteValue and each default by WriteDefault.
    template <typename VALUE, typename DEFAULT>
    void InsertStoredJson(QJsonObject &Json, VALUE WriteValue, DEFAULT WriteDefault) const;
    // The instance of a cache key; the live one (empty key), read on every get
    // and set, without a look-up.
    QHash<int, T> *FindInstance(QString const &CacheKey) const
    {
        return CacheKey.isEmpty() ? Live : Instances.value(CacheKey, nullptr);
    }
    // Every change of the instances goes through these two.
    void InsertInstance(QString const &CacheKey, QHash<int, T> *Instance)
    {
        if (CacheKey.isEmpty())
            Live = Instance;
        else
            Instances.insert(CacheKey, Instance);
    }
    QHash<int, T> *TakeInstance(QString const &CacheKey)
    {
        if (!CacheKey.isEmpty())
            return Instances.take(CacheKey);
        QHash<int, T> *Instance = Live;
        Live = nullptr;
        return Instance;
    }
    // Whether the store keeps any instance (a store without one refuses caches).
    bool HasInstances() const { return Live != nullptr || !Instances.isEmpty(); }

    char const *SourcePath;
    char const *ClassName;
    T SingleDefault{};
    T Neutral{};
    // The instances of the non-empty cache keys; the live one (empty key) is
    // Live, which nearly every store has alone: no table is made for it.
    QHash<QString, QHash<int, T> *> Instances;
    QHash<int, T> *Live = nullptr;
    QVector<T> *TabDefault = nullptr;
    // Per-index defaults that are all SingleDefault, without a TabDefault.
    bool UniformTab = false;
};

// A "Values" key of a JSON form: the decimal form of an index in 0..Count-1.
bool VarsItemHlp_ParseIndexKey(QString const &Key, int Count, int *LinearIndex);
// Integer keys in the text order of their decimal form.
void VarsItemHlp_SortByDecimalText(QList<int> &Keys);
// A non-negative key as one integer that sorts in the text order of its decimal form.
quint64 VarsItemHlp_DecimalTextKey(int Key);

template <typename T>
template <typename VALUE, typename DEFAULT>
void CLASS_VARS_ITEM_TYPED<T>::InsertStoredJson(QJsonObject &Json, VALUE WriteValue, DEFAULT WriteDefault) const
{
    if (Live != nullptr)
    {
        QJsonObject Values;
        // Keys in text order append at the end of the object's sorted storage.
        QList<int> Keys = Live->keys();
        VarsItemHlp_SortByDecimalText(Keys);
        for (int Key : Keys)
            Values.insert(QString::number(Key), QJsonValue(WriteValue(Live->value(Key))));
        Json.insert("Values", Values);
        Json.insert("ValuesCount", Live->size());
    }
    if (TabDefault != nullptr)
    {
        QJsonArray Tab;
        for (T const &Entry : *TabDefault)
            Tab.append(QJsonValue(WriteDefault(Entry)));
        Json.insert("TabDefault", Tab);
    }
    else if (UniformTab)
    {
        QJsonValue const Entry(WriteDefault(SingleDefault));
        QJsonArray Tab;
        for (int i = 0; i < ItemCount; ++i)
            Tab.append(Entry);
        Json.insert("TabDefault", Tab);
    }
    else if (this->DefaultFlag)
        Json.insert("SingleDefault", QJsonValue(WriteDefault(SingleDefault)));
}

#define VARS_ITEM_TRACE(Function, Message) this->Trace(Function, __LINE__, Message)

#endif
