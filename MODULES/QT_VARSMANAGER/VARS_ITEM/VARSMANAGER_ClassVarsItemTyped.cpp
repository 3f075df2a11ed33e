/*
 * Carries the sparse cache and the per-index defaults that the value stores share: a cache key
 * leads to a table holding only the indexes whose value differs from the default. Writes compare
 * with DefaultAt and drop equal values, and reads fall back on it, so the defaults must be in
 * place before values are stored. The store owns its instances; the one of the empty key is kept
 * apart in Live. A store without any instance ignores writes and refuses new keys. The helpers
 * check the index keys of the JSON form and sort them as text.
 */
#include "VARSMANAGER_ClassVarsItemTyped.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QBitArray>
#include <QByteArray>
#include <QVariant>

#include <algorithm>
#include <vector>

bool VarsItemHlp_ParseIndexKey(QString const &Key, int Count, int *LinearIndex)
{
    // No int needs more than ten digits (2147483647), so longer keys are refused before any
    // conversion.
    if (Key.isEmpty() || Key.size() > 10)
        return false;
    for (QChar const C : Key)
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return false;
    bool Ok = false;
    int const Value = Key.toInt(&Ok, 10);
    // Comparing with the text written back refuses leading zeros: "07" converts to 7, whose text
    // is "7". Two different keys can thus never name one index. LinearIndex is left untouched on
    // failure.
    if (!Ok || Value < 0 || Value >= Count || QString::number(Value) != Key)
        return false;
    *LinearIndex = Value;
    return true;
}

// The digits left-aligned on ten places, then the length (a prefix comes
// first); every int has ten digits at most.
quint64 VarsItemHlp_DecimalTextKey(int Value)
{
    // Needs 64 bits: 9 scaled to ten places is 9000000000, beyond 32 bits.
    quint64 Scaled = static_cast<unsigned int>(Value);
    quint64 Digits = 1;
    for (quint64 Rest = Scaled; Rest >= 10; Rest /= 10)
        ++Digits;
    // 2 becomes 2000000000 and 10 becomes 1000000000, so 10 sorts before 2.
    for (quint64 i = Digits; i < 10; ++i)
        Scaled *= 10;
    // The length settles ties: 1 and 10 both scale to 1000000000, and lengths 1 and 2 put 1 first.
    // Four bits hold any length up to 10.
    return Scaled << 4 | Digits;
}

void VarsItemHlp_SortByDecimalText(QList<int> &Keys)
{
    // Each key's text form computed once, not at each comparison.
    std::vector<std::pair<quint64, int>> Sorted;
    Sorted.reserve(size_t(Keys.size()));
    for (int Key : Keys)
        Sorted.emplace_back(VarsItemHlp_DecimalTextKey(Key), Key);
    std::sort(Sorted.begin(), Sorted.end());
    for (int i = 0; i < Keys.size(); ++i)
        Keys[i] = Sorted[size_t(i)].second;
}

template <typename T>
CLASS_VARS_ITEM_TYPED<T>::CLASS_VARS_ITEM_TYPED(char const *Path, char const *Name, unsigned short Size, int Count,
                                                bool HasCacheArg, bool HasDefaultArg, bool HasCustomDefaultArg,
                                                T_TYPE Type, CLASS_VARS_ENUM const *EnumArg, QString const &InfoArg)
    : CLASS_VARS_ITEM(Size, Count, HasCacheArg, HasDefaultArg, HasCustomDefaultArg, Type, EnumArg, InfoArg),
      SourcePath(Path), ClassName(Name)
{
}

template <typename T>
CLASS_VARS_ITEM_TYPED<T>::CLASS_VARS_ITEM_TYPED(char const *Path, char const *Name) : SourcePath(Path), ClassName(Name)
{
}

template <typename T> CLASS_VARS_ITEM_TYPED<T>::~CLASS_VARS_ITEM_TYPED()
{
    // The store owns every instance. Live is not in the table and needs its own delete; pointers
    // never set are null, which delete accepts.
    qDeleteAll(Instances);
    delete Live;
    delete TabDefault;
}

template <typename T> void CLASS_VARS_ITEM_TYPED<T>::Trace(char const *Function, int Line, QString const &Message) const
{
    QvTracesLevelError(QString::fromLatin1(SourcePath) + " " + QString::fromLatin1(Function) + "() Line " +
                           QString::number(Line) + " " + Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

template <typename T> bool CLASS_VARS_ITEM_TYPED<T>::CheckCount()
{
    if (ItemCount <= 0)
    {
        VARS_ITEM_TRACE(ClassName, QStringLiteral("Can't allocate a object of 0 item"));
        return false;
    }
    return true;
}

template <typename T> void CLASS_VARS_ITEM_TYPED<T>::CreateLiveInstance()
{
    // An existing live instance is kept, as InsertInstance would overwrite the pointer without
    // freeing the old table.
    if (Live == nullptr)
        InsertInstance(QString(), new QHash<int, T>());
}

template <typename T> T const &CLASS_VARS_ITEM_TYPED<T>::Nothing()
{
    // Static, so that DefaultAt can return a reference for an index out of range.
    static T const Value{};
    return Value;
}

template <typename T>
void CLASS_VARS_ITEM_TYPED<T>::ReadMissingInstance(QString const &CacheKey, T const *Fallback, T &Out) const
{
    // Silent for a store that keeps no instance: every read of it ends here and gives the fallback
    // or Neutral, not the index's default.
    if (HasInstances())
        VARS_ITEM_TRACE("GetCacheValue", "Failed to get cache for :" + CacheKey);
    Out = Fallback != nullptr ? *Fallback : Neutral;
}

template <typename T>
void CLASS_VARS_ITEM_TYPED<T>::WriteCache(int LinearIndex, T const &Value, QString const &CacheKey)
{
    if (!Valid || !HasInstances())
        return;
    QHash<int, T> *Instance = FindInstance(CacheKey);
    if (Instance == nullptr)
    {
        VARS_ITEM_TRACE("SetCacheValue", "Failed to set cache for :" + CacheKey);
        return;
    }
    // Keeps the instance sparse. With a default of 5, writing 7 adds an entry and writing 5
    // afterwards removes it.
    if (Value == DefaultAt(LinearIndex))
        Instance->remove(LinearIndex);
    else
        Instance->insert(LinearIndex, Value);
}

namespace
{
// Equal values; those that already share their data are told at once.
template <typename T> bool SameDefault(T const &A, T const &B)
{
    return A == B;
}
bool SameDefault(QString const &A, QString const &B)
{
    return A.isSharedWith(B) || A == B;
}
bool SameDefault(QBitArray const &A, QBitArray const &B)
{
    // data_ptr() is not const, hence the casts; the pointers are only compared.
    return const_cast<QBitArray &>(A).data_ptr() == const_cast<QBitArray &>(B).data_ptr() || A == B;
}
}

template <typename T> void CLASS_VARS_ITEM_TYPED<T>::ApplyDefaultFunction(DEFAULT_FCT const &Fct)
{
    if (!Fct)
        return;
    // TabDefault must still be null here, since an earlier table would not be freed.
    TabDefault = new QVector<T>();
    TabDefault->reserve(ItemCount);
    for (int i = 0; i < ItemCount; ++i)
    {
        T Value = Fct(SingleDefault, i);
        // Equal neighbours share one value (strings and bit arrays keep one
        // block instead of one per item).
        if (i > 0 && SameDefault(Value, TabDefault->constLast()))
            TabDefault->append(T(TabDefault->constLast()));
        else
            TabDefault->append(std::move(Value));
    }
    // Must follow the loop, where each call takes the original default. For a default of 10 and a
    // function giving twice the default plus the index, three items get 20, 21 and 22, and
    // SingleDefault becomes 20; updated first, it would make the table start at 40.
    SingleDefault = Fct(SingleDefault, 0);
}

template <typename T> bool CLASS_VARS_ITEM_TYPED<T>::TakesCustomDefault(DEFAULT_FCT const &Fct) const
{
    // Refusing a second function keeps a default from being transformed twice.
    return Fct && IsValid() && TabDefault == nullptr && !UniformTab;
}

template <typename T> bool CLASS_VARS_ITEM_TYPED<T>::ApplyCustomDefaultFunction(DEFAULT_FCT const &Fct)
{
    if (!TakesCustomDefault(Fct))
        return false;
    ApplyDefaultFunction(Fct);
    CustomDefaultFlag = true;
    return true;
}

template <typename T> bool CLASS_VARS_ITEM_TYPED<T>::ApplyCustomUniformDefaultFunction(DEFAULT_FCT const &Fct)
{
    if (!TakesCustomDefault(Fct))
        return false;
    SingleDefault = Fct(SingleDefault, 0);
    // With this flag DefaultAt checks the index against ItemCount itself, as there is no table
    // whose size could bound it.
    UniformTab = true;
    CustomDefaultFlag = true;
    return true;
}

template <typename T>
bool CLASS_VARS_ITEM_TYPED<T>::TakeDefaultList(QList<T> const &List, DEFAULT_FCT const &Fct, char const *SizeMessage)
{
    if (List.size() != ItemCount)
    {
        VARS_ITEM_TRACE(ClassName, QString::fromLatin1(SizeMessage));
        return false;
    }
    TabDefault = new QVector<T>();
    TabDefault->reserve(ItemCount);
    // The function receives the list's own entry, not SingleDefault: {3, 4} with a function adding
    // the index gives 3 and 5.
    for (int i = 0; i < ItemCount; ++i)
        TabDefault->append(Fct ? Fct(List.at(i), i) : List.at(i));
    return true;
}

template <typename T> QStringList CLASS_VARS_ITEM_TYPED<T>::GetCacheKeyList() const
{
    QStringList Keys = Instances.keys();
    // The live instance has the empty key and is not in the table, so it is added by hand, always
    // in front.
    if (Live != nullptr)
        Keys.prepend(QString());
    return Keys;
}

template <typename T> void CLASS_VARS_ITEM_TYPED<T>::AddCacheInstance(QString const &CacheKey)
{
    if (!Valid)
        return;
    if (!HasInstances())
    {
        VARS_ITEM_TRACE("AddCacheInstance", QStringLiteral("Cache is forbidden for this variable"));
        return;
    }
    // A duplicate key is refused because inserting over it would lose the pointer to the old
    // table.
    if (FindInstance(CacheKey) != nullptr)
    {
        VARS_ITEM_TRACE("AddCacheInstance", "Cache already exist for cache key : " + CacheKey);
        return;
    }
    InsertInstance(CacheKey, new QHash<int, T>());
}

template <typename T> void CLASS_VARS_ITEM_TYPED<T>::RemoveCacheInstance(QString const &CacheKey)
{
    if (!Valid)
        return;
    if (!HasInstances())
    {
        VARS_ITEM_TRACE("RemoveCacheInstance", QStringLiteral("Cache is forbidden for this variable"));
        return;
    }
    // TakeInstance unlinks the table and hands over its ownership, hence the delete below. The
    // live instance can go too, and once no instance is left AddCacheInstance refuses every key.
    QHash<int, T> *Instance = TakeInstance(CacheKey);
    if (Instance == nullptr)
    {
        VARS_ITEM_TRACE("RemoveCacheInstance", "Failed to removed inexistant cache for cache key : " + CacheKey);
        return;
    }
    delete Instance;
}

template <typename T>
QList<int> CLASS_VARS_ITEM_TYPED<T>::GetAllLinearIndexDifferentsFromDefault(QString const &CacheKey) const
{
    QList<int> Keys;
    if (!Valid)
        return Keys;
    QHash<int, T> const *Instance = FindInstance(CacheKey);
    // An unknown key gives an empty list without a trace.
    if (Instance == nullptr)
        return Keys;
    Keys = Instance->keys();
    // QHash has no fixed order; sorting makes the result repeatable.
    VarsItemHlp_SortByDecimalText(Keys);
    return Keys;
}

// The member bodies are in this .cpp, so a store for a new value type needs its own line here to
// link.
template class CLASS_VARS_ITEM_TYPED<bool>;
template class CLASS_VARS_ITEM_TYPED<float>;
template class CLASS_VARS_ITEM_TYPED<int>;
template class CLASS_VARS_ITEM_TYPED<unsigned int>;
template class CLASS_VARS_ITEM_TYPED<QString>;
template class CLASS_VARS_ITEM_TYPED<QByteArray>;
template class CLASS_VARS_ITEM_TYPED<QBitArray>;
template class CLASS_VARS_ITEM_TYPED<QList<QVariant>>;
