/*
 * Carries the reads, writes, resets and JSON exchange of a typed variable along shared paths,
 * reaching the type's own parts through Self(). Accessors taking dimension values turn them into
 * one linear index and then join InternalGet, InternalGetValue or InternalSet, which lock, check
 * the index and, except for InternalGetValue, run the hooks. A value comes from GetFct when one is
 * set, otherwise from Store; a change goes to SetFct, otherwise to Store. Several methods take
 * Mutex and then call others that take it too, so it must allow repeated locking by one thread.
 * Until AdoptStore has run there is no store, and reads give fallback or empty values.
 */
#ifndef VARSMANAGER_CLASSVARSTYPEDIMPL_H
#define VARSMANAGER_CLASSVARSTYPEDIMPL_H

// Definitions of CLASS_VARS_TYPED, included only by the typed classes' .cpp
// files, each instantiating its own class. VAR supplies the type's own parts:
// SourcePath(), RefusedReadValue(), PreCheck(), VerifyVarValue(), StoreRead(),
// StoreWrite(), StoreDefault(), TranslationRefusedDefault(), FromVariant(),
// UserValue(), ToVariant() and CacheWriteCheck().

#include "VARSMANAGER_ClassVarsTyped.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemTyped.h"

#include <QJsonObject>

#include <algorithm>
#include <utility>
#include <vector>

template <typename VAR, typename T, typename STORE> CLASS_VARS_TYPED<VAR, T, STORE>::~CLASS_VARS_TYPED()
{
    // AdoptStore hands the store over to this object, so it is released here; deleting null is
    // harmless when none was adopted.
    delete Store;
}

template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::ReadStore(int LinearIndex, QString const &CacheKey, T const *Fallback)
{
    // With neither a store nor a fallback the caller gets this value-initialised T: 0 for an
    // integer, an empty list for a QList. A store gets the fallback as a pointer and fills Out
    // through StoreRead.
    T Out{};
    if (Store != nullptr)
        Self()->StoreRead(LinearIndex, CacheKey, Fallback, Out);
    else if (Fallback != nullptr)
        Out = *Fallback;
    return Out;
}

template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::ReadCurrent(QStringList *Sources, int LinearIndex, QString const &CacheKey,
                                               T const *Fallback)
{
    // A get callback takes the place of the store entirely: CacheKey and Fallback then have no
    // effect, and the callback receives only the sources and the linear index.
    return GetFct ? GetFct(Self(), Sources, LinearIndex) : ReadStore(LinearIndex, CacheKey, Fallback);
}

template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::ReadCurrent(T_CALL_SOURCES &Sources, int LinearIndex, QString const &CacheKey,
                                               T const *Fallback)
{
    // The same choice for callers that hold a T_CALL_SOURCES; Mutable() is asked for only when a
    // get callback needs the list.
    return GetFct ? GetFct(Self(), Sources.Mutable(), LinearIndex) : ReadStore(LinearIndex, CacheKey, Fallback);
}

// A write goes through the index check, PreCheck, BeforeSet, VerifyVarValue, the comparison with
// the current value, the write itself and a read-back, in that order. A bad index or a failed
// PreCheck ends it before any hook runs. A refusal by BeforeSet or VerifyVarValue, or an equal
// value, is reported through AfterNotChange with the current value. The lock is held to the end,
// so hooks and directly connected slots run under it.
template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::InternalSet(QStringList const &GivenSources, T const &Value, int LinearIndex,
                                                  QString const &CacheKey)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (!VerifyLinearIndex(LinearIndex))
    {
        TraceLinearIndexError(VAR::SourcePath(), "InternalSet", __LINE__, LinearIndex);
        return;
    }
    if (!Self()->PreCheck(Value))
        return;
    T_CALL_SOURCES Sources(GivenSources);
    bool Refused = Hooks->BeforeSet && !Hooks->BeforeSet(this, Sources.List());
    // The value is verified only if BeforeSet agreed, so a set the hook has turned down does not
    // also leave a range trace.
    if (!Refused && !Self()->VerifyVarValue(Value))
        Refused = true;
    if (Refused)
    {
        if (Hooks->AfterNotChange)
        {
            // The current value is read only when a hook will receive it, because the read may run
            // the get callback.
            T const Current = ReadCurrent(Sources, LinearIndex, CacheKey, nullptr);
            Hooks->AfterNotChange(this, Sources.List(), VAR::ToVariant(Current), LinearIndex);
        }
        return;
    }
    // When ForceChange answers true the comparison is skipped and the current value is not read,
    // so SetFct then receives the new value as the old one too.
    T Old = Value;
    if (!(Hooks->ForceChange && Hooks->ForceChange(this, Sources.List())))
    {
        Old = ReadCurrent(Sources, LinearIndex, CacheKey, nullptr);
        if (Old == Value)
        {
            if (Hooks->AfterNotChange)
                Hooks->AfterNotChange(this, Sources.List(), VAR::ToVariant(Old), LinearIndex);
            return;
        }
    }
    if (SetFct)
        SetFct(Self(), Sources.Mutable(), Value, Old, LinearIndex);
    else
        CacheWriteVarValue(Value, LinearIndex, CacheKey);
    // What is announced is read back rather than taken from Value: if 100 was set and GetFct now
    // returns 90, the hook and the signal both carry 90. Passing &Value as the fallback lets a
    // variable with neither store nor get callback announce the value just given.
    QVariant const ReadBack = VAR::ToVariant(ReadCurrent(Sources, LinearIndex, CacheKey, &Value));
    if (Hooks->AfterChange)
        Hooks->AfterChange(this, Sources.List(), ReadBack, LinearIndex);
    if (NewValueWatched())
        emit SIGNAL_NewValueEvent(this, Sources.List(), LinearIndex, ReadBack);
}

// Reads with hooks. A bad index or a BeforeGet that answers false yields RefusedReadValue(), and
// AfterGet is then not called; otherwise AfterGet sees the same value the caller receives.
template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::InternalGet(QStringList const &GivenSources, int LinearIndex,
                                               QString const &CacheKey)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (!VerifyLinearIndex(LinearIndex))
    {
        TraceLinearIndexError(VAR::SourcePath(), "InternalGet", __LINE__, LinearIndex);
        return Self()->RefusedReadValue(LinearIndex);
    }
    T_CALL_SOURCES Sources(GivenSources);
    if (Hooks->BeforeGet && !Hooks->BeforeGet(this, Sources.List()))
        return Self()->RefusedReadValue(LinearIndex);
    T const Value = ReadCurrent(Sources, LinearIndex, CacheKey, nullptr);
    if (Hooks->AfterGet)
        Hooks->AfterGet(this, Sources.List(), VAR::ToVariant(Value), LinearIndex);
    return Value;
}

// Reads without BeforeGet or AfterGet, for callers that need the value without announcing the
// access. The index check and the get callback still apply.
template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::InternalGetValue(QStringList const &GivenSources, int LinearIndex,
                                                    QString const &CacheKey)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (!VerifyLinearIndex(LinearIndex))
    {
        TraceLinearIndexError(VAR::SourcePath(), "InternalGetValue", __LINE__, LinearIndex);
        return Self()->RefusedReadValue(LinearIndex);
    }
    T_CALL_SOURCES Sources(GivenSources);
    return ReadCurrent(Sources, LinearIndex, CacheKey, nullptr);
}

// Reports values through hooks and returns nothing. Sources is taken by value because the get
// callback receives a pointer to it; the same list serves the whole walk, so a callback's change
// to it is seen by the following calls.
template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::InternalGetAll(QStringList Sources, bool OnlyNonDefault, QString const &CacheKey)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (Hooks->BeforeGet && !Hooks->BeforeGet(this, Sources))
        return;
    int const Count = GetItemCount();
    // Walking every index of a huge variable (the debug-memory windows hold
    // hundreds of millions) would hang the caller or exhaust memory; only its
    // stored entries can be reported.
    if (Count > VARS_READ_ALL_LIMIT && (!OnlyNonDefault || GetFct))
    {
        TraceError(VAR::SourcePath(), "InternalGetAll", __LINE__,
                   "Read of all values refused for " + Name + " : " + QString::number(Count) + " items");
        return;
    }
    if (OnlyNonDefault)
    {
        // Only AfterGet can receive the values that differ from their default, so without it
        // nothing needs to be read.
        if (!Hooks->AfterGet)
            return;
        // Without a get callback only the stored entries can differ from their
        // default: visit those alone, in linear order.
        if (!GetFct && Store != nullptr && Store->GetCacheKeyList().contains(CacheKey))
        {
            QList<int> Stored = Store->GetAllLinearIndexDifferentsFromDefault(CacheKey);
            std::sort(Stored.begin(), Stored.end());
            for (int i : Stored)
            {
                // An entry stored under an index outside the variable's present range is passed
                // over, since it has no item to be reported for.
                if (i < 0 || i >= Count)
                    continue;
                T const Value = ReadCurrent(&Sources, i, CacheKey, nullptr);
                // The value is compared once more, so an entry that turns out equal to its default
                // is not reported.
                if (!(Value == Self()->StoreDefault(i)))
                    Hooks->AfterGet(this, Sources, VAR::ToVariant(Value), i);
            }
            return;
        }
        // With a get callback, or when the store does not list this cache key, the stored entries
        // cannot tell which values differ, so every index is read and compared.
        for (int i = 0; i < Count; ++i)
        {
            T const Value = ReadCurrent(&Sources, i, CacheKey, nullptr);
            if (!(Value == Self()->StoreDefault(i)))
                Hooks->AfterGet(this, Sources, VAR::ToVariant(Value), i);
        }
        return;
    }
    // AfterGetAll takes precedence and gets one list whose position is the linear index: with 3
    // items, positions 0, 1 and 2. Only without it does AfterGet run once per index, and with
    // neither hook nothing is read.
    if (Hooks->AfterGetAll)
    {
        QList<QVariant> Values;
        Values.reserve(Count);
        for (int i = 0; i < Count; ++i)
            Values.append(VAR::ToVariant(ReadCurrent(&Sources, i, CacheKey, nullptr)));
        Hooks->AfterGetAll(this, Sources, Values);
    }
    else if (Hooks->AfterGet)
        for (int i = 0; i < Count; ++i)
            Hooks->AfterGet(this, Sources, VAR::ToVariant(ReadCurrent(&Sources, i, CacheKey, nullptr)), i);
}

// Gives access to the get callback or the store without hooks. Neither the index check nor the
// lock is applied here, so the caller must pass a valid index.
template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::ReadVarValue(QStringList *Sources, int LinearIndex, QString const &CacheKey,
                                                T const *Fallback)
{
    return ReadCurrent(Sources, LinearIndex, CacheKey, Fallback);
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::CacheWriteVarValue(T const &Value, int LinearIndex, QString const &CacheKey)
{
    // InternalSet arrives here with the lock already held, while other callers may come without
    // it, so it is taken again. The write goes straight to the store: no hook, no set callback and
    // no signal.
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (Store == nullptr || !Self()->CacheWriteCheck(Value))
        return;
    Self()->StoreWrite(LinearIndex, Value, CacheKey);
}

// Looks at the store alone, even when a get callback is set, and gives a value-initialised T when
// there is no store.
template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::CacheReadVarValue(int LinearIndex, QString const &CacheKey) const
{
    T Out{};
    if (Store != nullptr)
        Self()->StoreRead(LinearIndex, CacheKey, nullptr, Out);
    return Out;
}

template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::LinearGetTypedDefaultValue(int LinearIndex) const
{
    int Translated = LinearIndex;
    // The default is looked up under the translated index. If the translation is refused there is
    // no index to look up, and the type supplies a substitute.
    if (!IndexIntToExt(&Translated))
        return Self()->TranslationRefusedDefault();
    return Self()->StoreDefault(Translated);
}

template <typename VAR, typename T, typename STORE>
QVariant CLASS_VARS_TYPED<VAR, T, STORE>::LinearGet(QStringList const &Sources, int LinearIndex,
                                                    QString const &CacheKey)
{
    return VAR::ToVariant(InternalGet(Sources, LinearIndex, CacheKey));
}

template <typename VAR, typename T, typename STORE>
QVariant CLASS_VARS_TYPED<VAR, T, STORE>::LinearGetValue(QStringList const &Sources, int LinearIndex,
                                                         QString const &CacheKey)
{
    return VAR::ToVariant(InternalGetValue(Sources, LinearIndex, CacheKey));
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::LinearSet(QStringList const &Sources, QVariant const &Value, int LinearIndex,
                                                QString const &CacheKey)
{
    InternalSet(Sources, VAR::FromVariant(Value), LinearIndex, CacheKey);
}

template <typename VAR, typename T, typename STORE>
QVariant CLASS_VARS_TYPED<VAR, T, STORE>::LinearGetDefaultValue(int LinearIndex) const
{
    return VAR::ToVariant(LinearGetTypedDefaultValue(LinearIndex));
}

// A reset is an ordinary set to the default, so hooks, checks and the signal all apply and it can
// be refused. The default and the write use the same translated index; an index whose translation
// is refused is left alone.
template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::LinearResetIndex(QStringList const &Sources, int LinearIndex)
{
    int Translated = LinearIndex;
    if (!IndexIntToExt(&Translated))
        return;
    InternalSet(Sources, Self()->StoreDefault(Translated), Translated, QString());
}

// The live entries leave the store at once; each is then announced as its
// own reset would (InternalSet with the default), in the order of the
// store's listing. An entry whose reset is refused goes back.
template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::ResetVar(QStringList const &GivenSources)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    // The direct way works only where the linear index needs no translation and no callback stands
    // between the variable and its store. Otherwise emptying the store would not reset what
    // readers see, and the base class does the work.
    bool const Plain =
        Index != nullptr && Index->GetIntToExternFct() == nullptr && Store != nullptr && !GetFct && !SetFct;
    if (!Plain)
    {
        CLASS_VARS::ResetVar(GivenSources);
        return;
    }
    // Taken keeps the old values alive for the whole loop, since each T_ENTRY points into it; it
    // is const so that those pointers stay valid. Because the entries have already left the store,
    // a hook that reads an index further on in the list gets it without its old entry.
    QHash<int, T> const Taken = Store->TakeLiveEntries();
    if (Taken.isEmpty())
        return;
    struct T_ENTRY
    {
        quint64 Order;
        int Linear;
        T const *Old;
        bool operator<(T_ENTRY const &Other) const { return Order < Other.Order; }
    };
    std::vector<T_ENTRY> Entries;
    Entries.reserve(size_t(Taken.size()));
    for (auto It = Taken.constBegin(); It != Taken.constEnd(); ++It)
        Entries.push_back({VarsItemHlp_DecimalTextKey(It.key()), It.key(), &It.value()});
    // The hash gives no dependable order, so the entries are sorted by a key computed once for
    // each of them.
    std::sort(Entries.begin(), Entries.end());
    T_CALL_SOURCES Sources(GivenSources);
    for (T_ENTRY const &Entry : Entries)
    {
        int const Linear = Entry.Linear;
        T const &Old = *Entry.Old;
        // An index that no longer passes the check is traced and skipped; its entry is not put
        // back.
        if (!VerifyLinearIndex(Linear))
        {
            TraceLinearIndexError(VAR::SourcePath(), "ResetVar", __LINE__, Linear);
            continue;
        }
        T const Value = Self()->StoreDefault(Linear);
        // The checks follow InternalSet: a failed PreCheck refuses without a hook, while a refusal
        // by BeforeSet or VerifyVarValue also calls AfterNotChange with the old value.
        bool Refused = !Self()->PreCheck(Value);
        if (!Refused &&
            ((Hooks->BeforeSet && !Hooks->BeforeSet(this, Sources.List())) || !Self()->VerifyVarValue(Value)))
        {
            Refused = true;
            if (Hooks->AfterNotChange)
                Hooks->AfterNotChange(this, Sources.List(), VAR::ToVariant(Old), Linear);
        }
        if (Refused)
        {
            Self()->StoreWrite(Linear, Old, QString());
            continue;
        }
        // An entry equal to its default counts as no change and stays out of the store, unless
        // ForceChange answers true. ForceChange is asked first, so it is called whether or not the
        // values are equal.
        if (!(Hooks->ForceChange && Hooks->ForceChange(this, Sources.List())) && Old == Value)
        {
            if (Hooks->AfterNotChange)
                Hooks->AfterNotChange(this, Sources.List(), VAR::ToVariant(Old), Linear);
            continue;
        }
        // In an ordinary reset a failed CacheWriteCheck would leave the stored value untouched, so
        // here the old one is put back. The change is still announced, with whatever the read-back
        // then finds.
        if (!Self()->CacheWriteCheck(Value))
            Self()->StoreWrite(Linear, Old, QString());
        QVariant const ReadBack = VAR::ToVariant(ReadStore(Linear, QString(), &Value));
        if (Hooks->AfterChange)
            Hooks->AfterChange(this, Sources.List(), ReadBack, Linear);
        if (NewValueWatched())
            emit SIGNAL_NewValueEvent(this, Sources.List(), Linear, ReadBack);
    }
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::LinearInitIndex(int LinearIndex)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    int Translated = LinearIndex;
    // The index is translated in the opposite direction to LinearResetIndex. The init callback
    // receives the default and the translated index, and storing anything is left to it.
    if (!IndexExtToInt(&Translated) || !InitFct)
        return;
    InitFct(Self(), Self()->StoreDefault(Translated), Translated);
}

template <typename VAR, typename T, typename STORE>
QList<int> CLASS_VARS_TYPED<VAR, T, STORE>::GetAllLinearIndexDifferentsFromDefault(QString const &CacheKey)
{
    return Store != nullptr ? Store->GetAllLinearIndexDifferentsFromDefault(CacheKey) : QList<int>();
}

// Converts the QVariant with the type's UserValue() and passes it on. The answer is false when no
// check callback is set, so false does not always mean that a check failed.
template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::CallUserFunction(QStringList *Sources, QVariant Value, int LinearIndex,
                                                       void *UserData)
{
    return CallTypedUserFunction(Sources, Self()->UserValue(Value), LinearIndex, UserData);
}

template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::CallTypedUserFunction(QStringList *Sources, T const &Value, int LinearIndex,
                                                            void *UserData)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    return CheckFct ? CheckFct(Self(), Sources, Value, LinearIndex, UserData) : false;
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::AddCacheInstance(QString const &CacheKey)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (Store != nullptr)
        Store->AddCacheInstance(CacheKey);
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::RemoveCacheInstance(QString const &CacheKey)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    if (Store != nullptr)
        Store->RemoveCacheInstance(CacheKey);
}

// The store stays owned by this object: the caller must not delete it, and the result is null when
// none was adopted.
template <typename VAR, typename T, typename STORE>
CLASS_VARS_ITEM const *CLASS_VARS_TYPED<VAR, T, STORE>::GetVarsItemObj() const
{
    return Store;
}

template <typename VAR, typename T, typename STORE> void CLASS_VARS_TYPED<VAR, T, STORE>::SetGetFunction(T_GET_FCT Fct)
{
    // Taking the lock keeps a callback from being replaced while another thread is inside a read
    // or write that uses it.
    CLASS_VARS_LOCKER Locker(&Mutex);
    GetFct = std::move(Fct);
}

template <typename VAR, typename T, typename STORE> void CLASS_VARS_TYPED<VAR, T, STORE>::SetSetFunction(T_SET_FCT Fct)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    SetFct = std::move(Fct);
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::SetInitFunction(T_INIT_FCT Fct)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    InitFct = std::move(Fct);
}

template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::ApplyDefaultFunction(std::function<T(T const &, int)> const &Fct)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    // False tells either that there is no store or that the store did not apply the function.
    return Store != nullptr && Store->ApplyCustomDefaultFunction(Fct);
}

template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::ApplyUniformDefaultFunction(std::function<T(T const &, int)> const &Fct)
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    return Store != nullptr && Store->ApplyCustomUniformDefaultFunction(Fct);
}

template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::WritePresetFileValue(CLASS_VARS_JSON_WRITER &Json, int LinearIndex)
{
    // InternalGet is used, so the get hooks run, and a refused read writes the RefusedReadValue()
    // result. The qualified VAR:: call picks that class's WriteJson even if a further derived
    // class overrides it.
    Self()->VAR::WriteJson(Json, VAR::ToVariant(InternalGet(VAR_EVT_SRC_INTERNAL, LinearIndex, QString())),
                           VARS_JSON_PRESET_FILE);
    return true;
}

// The value passes through InternalSet with all its checks and hooks. The result true says only
// that it was handed over, not that it was accepted.
template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::SetFromPresetFile(QJsonValue const &Json, int LinearIndex)
{
    InternalSet(VAR_EVT_SRC_INTERNAL, VAR::FromVariant(Self()->VAR::PresetFileValue(Json)), LinearIndex, QString());
    return true;
}

template <typename VAR, typename T, typename STORE> QJsonObject CLASS_VARS_TYPED<VAR, T, STORE>::ToJson()
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    QJsonObject Json = CLASS_VARS::ToJson();
    // JsonPrecheck insists on this same key, so an object written without a store cannot be built
    // again from its JSON.
    if (Store != nullptr)
        Json.insert("ItemObj", Store->ToJson());
    return Json;
}

// Function and Line come from the public accessor, so a trace of a wrong index names the method
// that was called rather than this helper. A wrong index returns RefusedIndexValue() and reaches
// neither hooks nor store.
template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::IndexedGet(QStringList const &Sources, QString const &CacheKey,
                                              T_VARS_INDEX_VALUES const &Values, char const *Function, int Line,
                                              bool WithHooks)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VAR::SourcePath(), Function, Line);
        return Self()->RefusedIndexValue();
    }
    return WithHooks ? InternalGet(Sources, Linear, CacheKey) : InternalGetValue(Sources, Linear, CacheKey);
}

template <typename VAR, typename T, typename STORE>
void CLASS_VARS_TYPED<VAR, T, STORE>::IndexedSet(QStringList const &Sources, T const &Value, QString const &CacheKey,
                                                 T_VARS_INDEX_VALUES const &Values, char const *Function, int Line)
{
    // Linear is filled by VerifyVarIndex and means something only after it has returned true; a
    // refused index drops the write with a trace.
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VAR::SourcePath(), Function, Line);
        return;
    }
    InternalSet(Sources, Value, Linear, CacheKey);
}

template <typename VAR, typename T, typename STORE>
T CLASS_VARS_TYPED<VAR, T, STORE>::IndexedDefault(T_VARS_INDEX_VALUES const &Values, char const *Function,
                                                  int Line) const
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VAR::SourcePath(), Function, Line);
        return Self()->RefusedIndexValue();
    }
    return LinearGetTypedDefaultValue(Linear);
}

template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::JsonPrecheck(QJsonObject const &Json,
                                                   QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable)
{
    // The order matters: FromJson fills the base class only after the type tag and the store's
    // object have been found, so JSON of another type leaves this variable as it was.
    return GetTypeFromJson(Json) == VAR::ClassTypeOf() && Json.contains("ItemObj") && FromJson(Json, IndexTable);
}

template <typename VAR, typename T, typename STORE>
template <typename... ARGS>
bool CLASS_VARS_TYPED<VAR, T, STORE>::BuildStoreFromJson(QJsonObject const &Json,
                                                         QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                                         ARGS... StoreArgs)
{
    if (!JsonPrecheck(Json, IndexTable))
        return false;
    // StoreArgs carries what a particular store needs beyond its JSON, such as the table of
    // enumerations for lists. On a failed precheck no store is adopted.
    AdoptStore(new STORE(Json.value("ItemObj").toObject(), StoreArgs...));
    return true;
}

// Built must not be null, as it is asked for its validity at once. A store held before is not
// released here, so this belongs to construction and is called once.
template <typename VAR, typename T, typename STORE> void CLASS_VARS_TYPED<VAR, T, STORE>::AdoptStore(STORE *Built)
{
    Store = Built;
    Valid = Store->IsValid();
}

template <typename VAR, typename T, typename STORE>
bool CLASS_VARS_TYPED<VAR, T, STORE>::SizeCheck(int Size, char const *Function, int Line, char const *Word) const
{
    // The length must match exactly: a list of 3 for an item of 4 elements is refused with "3
    // instead of 4" at the end of the trace. Word is the start of that message and has to end with
    // a space.
    if (Size == GetItemArrayCount())
        return true;
    TraceError(VAR::SourcePath(), Function, Line,
               QString::fromLatin1(Word) + Name + " : " + QString::number(Size) + " instead of " +
                   QString::number(GetItemArrayCount()));
    return false;
}

#endif
