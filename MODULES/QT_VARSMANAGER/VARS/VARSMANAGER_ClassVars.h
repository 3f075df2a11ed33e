#ifndef VARSMANAGER_CLASSVARS_H
#define VARSMANAGER_CLASSVARS_H

// Base of every device variable: identity and catalogue description, optional
// index and persistence description, the recursive mutex, the seven hooks of
// its kind, the change and save-request signals and the index arithmetic.
// The hooks are shared by every variable of a kind: the set given to the
// constructor is not copied and must outlive the variable.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsLock.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <functional>
#include <vector>

class CLASS_ABSTRACT_VARSMEM_INFO;
class CLASS_UTILS_JSON_BLOCK;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;
class CLASS_VARS_ITEM;
class CLASS_VARS_JSON_WRITER;
class CLASS_VARS_QVB_READER;
class CLASS_VARS_QVB_WRITER;
class CLASS_VARS_QVP_READER;
class CLASS_VARS_QVP_WRITER;
class QBitArray;
class QJsonArray;
class QJsonObject;
class QJsonValue;
enum T_VARS_JSON_FORM : int;

typedef int SDWord;
typedef bool Bool;

class CLASS_VARS : public QObject
{
    Q_OBJECT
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
        STRUCT = 8,
        INVALID = 9,
    };

    // The seven hooks of a variable kind; an empty one is skipped.
    struct _VARS_INIT_DESC
    {
        std::function<bool(CLASS_VARS *, QStringList const &)> ForceChange;
        std::function<bool(CLASS_VARS *, QStringList const &)> BeforeGet;
        std::function<void(CLASS_VARS *, QStringList const &, QVariant const &, int)> AfterGet;
        std::function<void(CLASS_VARS *, QStringList const &, QList<QVariant> const &)> AfterGetAll;
        std::function<bool(CLASS_VARS *, QStringList const &)> BeforeSet;
        std::function<void(CLASS_VARS *, QStringList const &, QVariant const &, int)> AfterChange;
        std::function<void(CLASS_VARS *, QStringList const &, QVariant const &, int)> AfterNotChange;
    };

    CLASS_VARS(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
               QString const &SubGroup, QString const &Name, unsigned int Flags, CLASS_VARS_INDEX const *Index,
               CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
               unsigned int Revision, unsigned int Version, QString const &ExportCategory, _VARS_INIT_DESC const *Desc,
               T_TYPE const &ClassType, QObject *Parent = nullptr);
    // Bare variable for the JSON constructors: no hooks, no callbacks.
    explicit CLASS_VARS(QObject *Parent = nullptr);
    ~CLASS_VARS() override;

    unsigned int GetVarID() const { return VarID; }
    unsigned int GetCommID() const { return CommID; }
    QString const &GetVarType() const { return VarType; }
    QString const &GetVarGroup() const { return Group; }
    QString const &GetVarSubGroup() const { return SubGroup; }
    QString const &GetVarName() const { return Name; }
    CLASS_ABSTRACT_VARSMEM_INFO *GetMemInfo() const { return MemInfo; }
    QString const &GetCmdStr() const { return CmdStr; }
    QString const &GetRespStr() const { return RespStr; }
    unsigned int GetVarRevision() const { return Revision; }
    unsigned int GetVerVar() const { return Version; }
    QString const &GetExportCategory() const { return ExportCategory; }
    unsigned int GetFlags() const { return Flags; }
    // Whether the variable's hooks are the kind's Desc.
    bool HasHooks(_VARS_INIT_DESC const *Desc) const { return Hooks == Desc; }
    T_TYPE GetItemType() const { return ClassType; }
    CLASS_VARS_INDEX const *GetIndex() const { return Index; }

    CLASS_VARS_ENUM const *GetEnum() const;
    int GetType() const;
    unsigned short GetItemSize() const;
    int GetItemCount() const { return Index != nullptr ? Index->GetNumberOfItems() : 1; }
    unsigned int GetItemTotalSize() const;
    int GetMaxLinearIndex() const;
    bool HasADefaultValue() const;
    bool HasMultipleDefaultValues() const;
    // Whether every position has the same default.
    bool HasOneDefaultValue() const;
    bool HasACustomDefaultValue() const;
    bool HasCache() const;
    bool HasCacheKey(QString const &Key) const;

    // An index is a braced list ({Output, k}) or a std::vector<int>, read in place.
    bool VerifyVarIndex(T_VARS_INDEX_VALUES const &Values, int *LinearIndex) const
    {
        if (Index == nullptr)
        {
            *LinearIndex = 0;
            return Values.empty();
        }
        return Index->VerifyVarIndex(Values, LinearIndex);
    }
    bool VerifyVarIndex(QList<int> const &Index, int *LinearIndex) const;
    bool VerifyLinearIndex(int LinearIndex) const
    {
        if (Index == nullptr)
            return LinearIndex == 0;
        return LinearIndex >= 0 && LinearIndex < Index->GetNumberOfItems();
    }
    int GetLinearIndex(T_VARS_INDEX_VALUES const &Index, bool *Ok) const;
    void GetIndexInList(int LinearIndex, QList<int> &List) const;
    void GetIndexInList(int LinearIndex, std::vector<int> &List) const;
    QList<int> GetDimInList(CLASS_VARS_DIM const *Dim) const;
    QList<int> GetEnumInList(CLASS_VARS_ENUM const *Enum) const;
    bool IndexIntToExt(int *LinearIndex) const;
    bool IndexExtToInt(int *LinearIndex) const;

    bool FromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable);
    static T_TYPE GetTypeFromJson(QJsonObject const &Json);
    static QString GetTypeText(T_TYPE Type);

    virtual bool IsValid() const { return Valid; }
    virtual int GetItemArrayCount() const = 0;
    virtual QJsonObject ToJson();
    virtual bool CheckValue(QVariant const &Value) const = 0;
    virtual QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const = 0;
    // Whether Value, the JSON form of a whole value, gives each element its
    // own (a list shorter than the array would put the others back to their
    // defaults): true unless an array's elements are named by their place.
    virtual bool GivesEveryElement(QJsonValue const &Value) const;
    virtual QVariant GetMaxValue() const = 0;
    virtual QVariant GetMinValue() const = 0;
    virtual QVariant GetDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    virtual QVariant MultiCacheGet(QStringList const &Sources, QString const &CacheKey,
                                   T_VARS_INDEX_VALUES const &Index);
    virtual QVariant Get(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    virtual void MultiCacheSet(QStringList const &Sources, QVariant const &Value, QString const &CacheKey,
                               T_VARS_INDEX_VALUES const &Index);
    virtual void Set(QStringList const &Sources, QVariant const &Value, T_VARS_INDEX_VALUES const &Index);
    virtual void ResetVar(QStringList const &Sources);
    virtual void ResetIndex(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    virtual void LinearResetIndex(QStringList const &Sources, int LinearIndex) = 0;
    virtual void InitVar();
    void InitIndex(T_VARS_INDEX_VALUES const &Index);
    virtual QVariant LinearGetDefaultValue(int LinearIndex) const = 0;
    virtual QVariant LinearGetValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey) = 0;
    // Also invokable by name (queued by the protocol bindings), with or
    // without the cache key.
    Q_INVOKABLE virtual QVariant LinearGet(T_VAR_EVT_SRC const &srcEvt, SDWord linearIndex,
                                           QString const &cacheKey = QString()) = 0;
    Q_INVOKABLE virtual void LinearGetAll(T_VAR_EVT_SRC const &srcEvt, Bool defaultFilter,
                                          QString const &cacheKey = QString());
    Q_INVOKABLE virtual void LinearSet(T_VAR_EVT_SRC const &srcEvt, QVariant const &newVal, SDWord linearIndex,
                                       QString const &cacheKey = QString()) = 0;
    virtual void LinearInitIndex(int LinearIndex) = 0;
    virtual QList<int> GetAllLinearIndexDifferentsFromDefault(QString const &CacheKey) = 0;
    virtual bool CallUserFunction(QStringList *Sources, QVariant Value, int LinearIndex, void *UserData) = 0;
    virtual void AddCacheInstance(QString const &CacheKey) = 0;
    virtual void RemoveCacheInstance(QString const &CacheKey) = 0;
    virtual bool HasInitFct() const = 0;
    virtual CLASS_VARS_ITEM const *GetVarsItemObj() const = 0;
    virtual void InternalGetAll(QStringList Sources, bool OnlyNonDefault, QString const &CacheKey) = 0;

    // The forms of a value, each class its own (VARSMANAGER_ClassVarsForms.h).
    // QVP: the value text of a command (what the protocol's readers read, for
    // the caller's check) and of an answer.
    virtual bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const = 0;
    virtual void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const = 0;
    // JSON: the form of a value (GetValueFromJson reads the protocol's back).
    virtual void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const = 0;
    // The compact protocol form of the value at LinearIndex as LinearGetValue
    // reads it, written into Out; the metatypes of the elements it leaves out
    // are appended to *LeftOut. By default through WriteJson; the scalar
    // classes write their own type's value without a QVariant.
    virtual void AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                                    QList<int> *LeftOut);
    // A run of reads by one thread under one taking of the lock: the lock
    // taken only when free (or held by this thread) and the values read from
    // the store alone, else false; ReleaseReads gives it back.
    // *Busy, when given, tells a lock held by another thread from reads
    // through a callback.
    bool TryHoldForReads(bool *Busy = nullptr) const
    {
        bool const Taken = Mutex.try_lock();
        if (Busy != nullptr)
            *Busy = !Taken;
        if (!Taken)
            return false;
        if (ReadsFromStore())
            return true;
        Mutex.unlock();
        return false;
    }
    void ReleaseReads() const { Mutex.unlock(); }
    // Whether a read takes its value from the store, without a callback.
    virtual bool ReadsFromStore() const { return false; }
    // QVB: the value of a write; false with the reason in Bytes. Received:
    // a number kind, the bits of a bit list, the elements of an integer list
    // (by default the kind does not fit, the bits stay as received).
    virtual bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const = 0;
    virtual bool ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const;
    virtual void TrimQvbBits(CLASS_VARS_QVB_READER const &Bytes, QBitArray &Bits) const;
    virtual bool ReadQvbIntegers(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const;
    // Preset files: the member at LinearIndex, read as the file's writer reads
    // it; a member's value; the member written at LinearIndex through the
    // ordinary write path (a value the variable refuses it refuses with its
    // own trace). The two false, and the invalid value, for a kind that has no
    // preset form.
    virtual bool WritePresetFileValue(CLASS_VARS_JSON_WRITER &Json, int LinearIndex) = 0;
    virtual QVariant PresetFileValue(QJsonValue const &Json) const = 0;
    virtual bool SetFromPresetFile(QJsonValue const &Json, int LinearIndex) = 0;
    // Banks: the value to write at LiveIndex for what Stored (of the same
    // identifier, rebuilt from its stored form, with an enumeration when this
    // one has one) holds at StoredIndex; invalid when there is nothing to
    // write. *LeftOut counts the elements it could not translate; *Managed is
    // false for a kind that is never translated.
    virtual QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                                          QStringList const &Sources, int *LeftOut, bool *Managed) = 0;
    // Change-log lines: the text of a value (by its own type, VarsForms_ValueForLog).
    QString ValueForLog(QVariant const &Value, QList<int> *Unknown) const;

signals:
    void SIGNAL_SaveVarRequest(CLASS_VARS *varDesc);
    void SIGNAL_NewValueEvent(CLASS_VARS *const varDesc, T_VAR_EVT_SRC srcEvt, SDWord linearIndex, QVariant newValue);

public:
    // Whether SIGNAL_NewValueEvent has a receiver: its arguments are only
    // copied for one.
    bool NewValueWatched() const;

protected:
    void TraceError(char const *SourcePath, char const *Function, int Line, QString const &Message) const;
    void TraceIndexError(char const *SourcePath, char const *Function, int Line) const;
    void TraceLinearIndexError(char const *SourcePath, char const *Function, int Line, int LinearIndex) const;
    // The elements of Value, the JSON form of an array variable's value:
    // false unless it is an array of MinCount to GetItemArrayCount() elements.
    bool JsonArrayElements(QJsonValue const &Value, int MinCount, QJsonArray &Elements) const;
    // True unless Value is a list of another length than the array.
    bool IsWholeJsonArray(QJsonValue const &Value) const;
    // The value of the variable's enumeration that Element names: false unless
    // Element is a string and one of its literals.
    bool JsonEnumValue(QJsonValue const &Element, int &Number) const;

    unsigned int VarID = 0;
    unsigned int CommID = 0;
    QString VarType;
    QString Group;
    QString SubGroup;
    QString Name;
    CLASS_ABSTRACT_VARSMEM_INFO *MemInfo = nullptr;
    QString CmdStr;
    QString RespStr;
    unsigned int Revision = 0;
    unsigned int Version = 0;
    QString ExportCategory;
    unsigned int Flags = 0;
    T_TYPE ClassType = INVALID;
    bool Valid = false;
    CLASS_VARS_INDEX const *Index = nullptr;
    mutable CLASS_VARS_LOCK Mutex;
    _VARS_INIT_DESC const *Hooks;
};

Q_DECLARE_METATYPE(CLASS_VARS *)

#endif
