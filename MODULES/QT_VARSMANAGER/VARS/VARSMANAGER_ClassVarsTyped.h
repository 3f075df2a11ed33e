#ifndef VARSMANAGER_CLASSVARSTYPED_H
#define VARSMANAGER_CLASSVARSTYPED_H

// The set and get pipeline shared by the typed variables, for value type T,
// value store STORE and typed class VAR. Member definitions are instantiated
// in the typed classes' .cpp files only.

#include "VARSMANAGER_ClassVars.h"

#include <optional>

// Largest variable whose values may all be read (or walked) in one call.
constexpr int VARS_READ_ALL_LIMIT = 4000000;

template <typename VAR, typename T, typename STORE> class CLASS_VARS_TYPED : public CLASS_VARS
{
public:
    typedef std::function<T(VAR *, QStringList *, int)> T_GET_FCT;
    typedef std::function<void(VAR *, QStringList *, T const &, T const &, int)> T_SET_FCT;
    typedef std::function<void(VAR *, T const &, int)> T_INIT_FCT;
    typedef std::function<bool(VAR *, QStringList *, T const &, int, void *)> T_CHECK_FCT;

    ~CLASS_VARS_TYPED() override;

    // Write pipeline: index check, write-allowed hook, value check, force hook,
    // comparison, set callback or store, read-back, changed hook, signal.
    // The get and set callbacks receive a copy of Sources (made only for
    // them), which they may change for the hooks and the signal that follow.
    void InternalSet(QStringList const &Sources, T const &Value, int LinearIndex, QString const &CacheKey);
    // Read with the read-allowed and value-read hooks.
    T InternalGet(QStringList const &Sources, int LinearIndex, QString const &CacheKey);
    // Read without any hook.
    T InternalGetValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey);
    void InternalGetAll(QStringList Sources, bool OnlyNonDefault, QString const &CacheKey) override;

    // The get callback's value, else the store's (fallback for a missing instance); no lock.
    T ReadVarValue(QStringList *Sources, int LinearIndex, QString const &CacheKey, T const *Fallback = nullptr);
    // Store write under the mutex: no index check, no hook, no signal.
    void CacheWriteVarValue(T const &Value, int LinearIndex, QString const &CacheKey);
    // Store read without lock, hooks or get callback.
    T CacheReadVarValue(int LinearIndex, QString const &CacheKey) const;
    // The same two reads with the value written to an out-parameter.
    void ReadVarValue(QStringList *Sources, int LinearIndex, QString const &CacheKey, T &Out,
                      T const *Fallback = nullptr)
    {
        Out = ReadVarValue(Sources, LinearIndex, CacheKey, Fallback);
    }
    void CacheReadVarValue(int LinearIndex, T &Out, QString const &CacheKey) const
    {
        Out = CacheReadVarValue(LinearIndex, CacheKey);
    }
    // Default of a linear index after the internal-to-external translation.
    T LinearGetTypedDefaultValue(int LinearIndex) const;
    // Whether reads or writes go through a get or set callback, not the store alone.
    bool HasValueCallbacks() const { return GetFct || SetFct; }
    bool ReadsFromStore() const override { return !GetFct; }

    QVariant LinearGet(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString()) override;
    QVariant LinearGetValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString()) override;
    void LinearSet(QStringList const &Sources, QVariant const &Value, int LinearIndex,
                   QString const &CacheKey = QString()) override;
    QVariant LinearGetDefaultValue(int LinearIndex) const override;
    void LinearResetIndex(QStringList const &Sources, int LinearIndex) override;
    // Every stored entry back to its default in one pass under one lock: the
    // same writes, hooks and signals as one reset per entry, in the same order.
    void ResetVar(QStringList const &Sources) override;
    void LinearInitIndex(int LinearIndex) override;
    QList<int> GetAllLinearIndexDifferentsFromDefault(QString const &CacheKey) override;
    bool CallUserFunction(QStringList *Sources, QVariant Value, int LinearIndex, void *UserData) override;
    bool CallTypedUserFunction(QStringList *Sources, T const &Value, int LinearIndex, void *UserData);
    void AddCacheInstance(QString const &CacheKey) override;
    void RemoveCacheInstance(QString const &CacheKey) override;
    bool HasInitFct() const override { return static_cast<bool>(InitFct); }
    CLASS_VARS_ITEM const *GetVarsItemObj() const override;
    QJsonObject ToJson() override;
    // The preset file's member read with the read hooks, and written back.
    bool WritePresetFileValue(CLASS_VARS_JSON_WRITER &Json, int LinearIndex) override;
    bool SetFromPresetFile(QJsonValue const &Json, int LinearIndex) override;

    STORE const *GetStore() const { return Store; }

    // Callbacks of a built variable, replaced under the variable's mutex;
    // an empty function removes the callback.
    void SetGetFunction(T_GET_FCT Fct);
    void SetSetFunction(T_SET_FCT Fct);
    void SetInitFunction(T_INIT_FCT Fct);
    // Per-index defaults from Fct on the store, marked custom; false, with
    // nothing changed, when there is no valid store or it already has
    // per-index defaults.
    bool ApplyDefaultFunction(std::function<T(T const &, int)> const &Fct);
    // The same for a function that does not look at the index (run once).
    bool ApplyUniformDefaultFunction(std::function<T(T const &, int)> const &Fct);

protected:
    using CLASS_VARS::CLASS_VARS;

    // Forms by multi-dimensional index; a refused index is traced under Function.
    T IndexedGet(QStringList const &Sources, QString const &CacheKey, T_VARS_INDEX_VALUES const &Index,
                 char const *Function, int Line, bool WithHooks);
    void IndexedSet(QStringList const &Sources, T const &Value, QString const &CacheKey,
                    T_VARS_INDEX_VALUES const &Index, char const *Function, int Line);
    T IndexedDefault(T_VARS_INDEX_VALUES const &Index, char const *Function, int Line) const;
    // Rebuilds a store from "ItemObj" after the common JSON checks.
    bool JsonPrecheck(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable);
    // The JSON constructors' body: the common checks, then the store from
    // "ItemObj" and the store's own arguments; false when the checks refuse.
    template <typename... ARGS>
    bool BuildStoreFromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                            ARGS... StoreArgs);
    // The stored default of a linear index by reference: an empty value
    // without a store, the store's lower limit when the index does not
    // translate (a template so that stores without a lower limit need none).
    template <typename S = STORE> T const &LinearDefaultRef(int LinearIndex) const
    {
        static T const Empty;
        S const *Held = Store;
        if (Held == nullptr)
            return Empty;
        int Translated = LinearIndex;
        if (!IndexIntToExt(&Translated))
            return Held->GetTabMin();
        return Held->GetDefaultValue(Translated);
    }
    // Takes the store a code constructor built; the variable is valid as the store is.
    void AdoptStore(STORE *Built);
    // Installs the constructors' callbacks; a null one leaves the current in place.
    template <typename GET, typename SET, typename INIT, typename CHECK>
    void SetCallbacks(GET Get, SET Set, INIT Init, CHECK Check)
    {
        if (Get)
            GetFct = Get;
        if (Set)
            SetFct = Set;
        if (Init)
            InitFct = Init;
        if (Check)
            CheckFct = Check;
    }
    // True when a value of Size elements fits the variable's array count, else
    // traced under Function as Word followed by the name and both sizes.
    bool SizeCheck(int Size, char const *Function, int Line, char const *Word) const;

    STORE *Store = nullptr;
    T_GET_FCT GetFct;
    T_SET_FCT SetFct;
    T_INIT_FCT InitFct;
    T_CHECK_FCT CheckFct;

private:
    // The sources of one get or set: the caller's list, copied on the first
    // use by a callback; from then on the hooks see the callback's copy.
    class T_CALL_SOURCES
    {
    public:
        explicit T_CALL_SOURCES(QStringList const &Sources) : Given(&Sources) {}
        QStringList const &List() const { return Copy ? *Copy : *Given; }
        QStringList *Mutable()
        {
            if (!Copy)
                Copy.emplace(*Given);
            return &*Copy;
        }

    private:
        QStringList const *Given;
        std::optional<QStringList> Copy;
    };

    VAR *Self() { return static_cast<VAR *>(this); }
    VAR const *Self() const { return static_cast<VAR const *>(this); }
    // The stored value, or Fallback (else T()) without a store.
    Q_ALWAYS_INLINE T ReadStore(int LinearIndex, QString const &CacheKey, T const *Fallback);
    T ReadCurrent(QStringList *Sources, int LinearIndex, QString const &CacheKey, T const *Fallback);
    // Inlined: it is the core of every read.
    Q_ALWAYS_INLINE T ReadCurrent(T_CALL_SOURCES &Sources, int LinearIndex, QString const &CacheKey, T const *Fallback);
};

// The named accessors of a typed variable with a value type T passed by
// value, NAME being the name's type word ("Bool" gives GetBool, SetBool,
// LinearGetBool, ...). A refused index is traced under the accessor's name.
// By multi-dimensional index: Get, GetValue (no hooks), Set, GetDefaultValue.
#define VARS_TYPED_INDEXED_ACCESSORS(NAME, T)                                                     \
    T Get##NAME(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)                     \
    {                                                                                             \
        return this->IndexedGet(Sources, QString(), Index, "Get" #NAME, __LINE__, true);          \
    }                                                                                             \
    T Get##NAME##Value(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)              \
    {                                                                                             \
        return this->IndexedGet(Sources, QString(), Index, "Get" #NAME "Value", __LINE__, false); \
    }                                                                                             \
    void Set##NAME(QStringList const &Sources, T Value, T_VARS_INDEX_VALUES const &Index)         \
    {                                                                                             \
        this->IndexedSet(Sources, Value, QString(), Index, "Set" #NAME, __LINE__);                \
    }                                                                                             \
    T Get##NAME##DefaultValue(T_VARS_INDEX_VALUES const &Index) const                             \
    {                                                                                             \
        return this->IndexedDefault(Index, "Get" #NAME "DefaultValue", __LINE__);                 \
    }
// The get and set of one cache instance by multi-dimensional index.
#define VARS_TYPED_MULTICACHE_ACCESSORS(NAME, T)                                                                 \
    T MultiCacheGet##NAME(QStringList const &Sources, QString const &CacheKey, T_VARS_INDEX_VALUES const &Index) \
    {                                                                                                            \
        return this->IndexedGet(Sources, CacheKey, Index, "MultiCacheGet" #NAME, __LINE__, true);                \
    }                                                                                                            \
    void MultiCacheSet##NAME(QStringList const &Sources, T Value, QString const &CacheKey,                       \
                             T_VARS_INDEX_VALUES const &Index)                                                   \
    {                                                                                                            \
        this->IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSet" #NAME, __LINE__);                      \
    }
// By linear index: LinearGet, LinearGetValue (no hooks), LinearSet, LinearGetDefaultValue.
#define VARS_TYPED_LINEAR_ACCESSORS(NAME, T)                                                                        \
    T LinearGet##NAME(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString())             \
    {                                                                                                               \
        return this->InternalGet(Sources, LinearIndex, CacheKey);                                                   \
    }                                                                                                               \
    T LinearGet##NAME##Value(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString())      \
    {                                                                                                               \
        return this->InternalGetValue(Sources, LinearIndex, CacheKey);                                              \
    }                                                                                                               \
    void LinearSet##NAME(QStringList const &Sources, T Value, int LinearIndex, QString const &CacheKey = QString()) \
    {                                                                                                               \
        this->InternalSet(Sources, Value, LinearIndex, CacheKey);                                                   \
    }                                                                                                               \
    T LinearGet##NAME##DefaultValue(int LinearIndex) const                                                          \
    {                                                                                                               \
        return this->LinearGetTypedDefaultValue(LinearIndex);                                                       \
    }
// The user function called with a typed value.
#define VARS_TYPED_USER_FUNCTION(FUNCTION, T)                                      \
    bool FUNCTION(QStringList *Sources, T Value, int LinearIndex, void *UserData)  \
    {                                                                              \
        return this->CallTypedUserFunction(Sources, Value, LinearIndex, UserData); \
    }

#endif
