/*
 * Supplies what is specific to a boolean variable on top of CLASS_VARS_TYPED: construction, the
 * type check, the conversions between a value and its text, JSON and binary forms, and typed
 * access to the store. The two catalogue constructors pass their identity to the base, then set
 * the callbacks, then hand over a store sized by the index; the third builds everything from JSON.
 * Reading a form and accepting its value are separate steps, so a reader may deliver a value that
 * CheckValue refuses.
 */
#include "VARSMANAGER_ClassVarsBool.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBool.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonValue>

// An explicit instantiation needs the template's member definitions in view, so it has to stay
// below the includes.
template class CLASS_VARS_TYPED<CLASS_VARS_BOOL, bool, CLASS_VARS_ITEM_BOOL>;

char const *CLASS_VARS_BOOL::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool";
}

// These names must resolve to constructor parameters. Rename a parameter such as VarID and the
// macro still compiles, but picks up the inherited member before it is initialised.
#define VARS_BOOL_BASE_ARGS                                                                                   \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, BOOL, Parent

CLASS_VARS_BOOL::CLASS_VARS_BOOL(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                                 QString const &SubGroup, QString const &Name, unsigned int Flags, bool Default,
                                 bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                                 QString const &CmdStr, QString const &RespStr, unsigned int Revision,
                                 unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init,
                                 T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, QString const &Info,
                                 QObject *Parent)
    : CLASS_VARS_TYPED(VARS_BOOL_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    // GetItemCount() is usable here because the base has already stored Index: 1 without an index,
    // else the number of positions. The single Default serves them all.
    AdoptStore(new CLASS_VARS_ITEM_BOOL(HasCache, Default, GetItemCount(), Info, DefaultFct));
}

CLASS_VARS_BOOL::CLASS_VARS_BOOL(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                                 QString const &SubGroup, QString const &Name, unsigned int Flags,
                                 QList<bool> const *Defaults, bool HasCache, CLASS_VARS_INDEX const *Index,
                                 CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                                 unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get,
                                 T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct,
                                 _VARS_INIT_DESC const *Desc, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_BOOL_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    AdoptStore(new CLASS_VARS_ITEM_BOOL(HasCache, Defaults, GetItemCount(), Info, DefaultFct));
}

CLASS_VARS_BOOL::CLASS_VARS_BOOL(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                 QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    BuildStoreFromJson(Json, IndexTable, nullptr);
}

CLASS_VARS_BOOL::~CLASS_VARS_BOOL() = default;

bool CLASS_VARS_BOOL::CheckValue(QVariant const &Value) const
{
    // The type must match exactly; an integer 1 is refused although QVariant could convert it.
    return Value.type() == QVariant::Bool;
}

QVariant CLASS_VARS_BOOL::GetValueFromJson(QJsonValue const &Value, int) const
{
    // 0, 1 and null give an invalid QVariant, not false, so a wrong type stays distinguishable
    // from a real false.
    return Value.isBool() ? QVariant(Value.toBool()) : QVariant();
}

// 0 and 1; another number stays one, which the check refuses.
bool CLASS_VARS_BOOL::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    if (!Text.Unsigned(Value))
        return false;
    // "1" becomes true; "2" stays an unsigned number and the function still returns true, leaving
    // the refusal to CheckValue.
    if (Value->toUInt() <= 1)
        *Value = QVariant(Value->toUInt() == 1);
    return true;
}

void CLASS_VARS_BOOL::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    Text.Unsigned(Value.toBool() ? 1 : 0);
}

void CLASS_VARS_BOOL::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM) const
{
    Json.Bool(Value.toBool());
}

void CLASS_VARS_BOOL::AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                                         QList<int> *)
{
    // The lengths count the characters without the terminator and must change together with the
    // literals.
    if (InternalGetValue(Sources, LinearIndex, QString()))
        Out.Append("true", 4);
    else
        Out.Append("false", 5);
}

bool CLASS_VARS_BOOL::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    return Bytes.Number(GetType(), Value);
}

// Passes the same GetType() as WriteQvbValue, so both directions agree on the number kind.
bool CLASS_VARS_BOOL::ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const
{
    return Bytes.Number(GetType(), Value);
}

QVariant CLASS_VARS_BOOL::PresetFileValue(QJsonValue const &Json) const
{
    // Unlike GetValueFromJson, a non-boolean gives a valid false here: the number 1 reads as
    // false.
    return QVariant(Json.isBool() && Json.toBool());
}

QVariant CLASS_VARS_BOOL::TranslateStoredValue(CLASS_VARS *Stored, int, int StoredIndex, QStringList const &Sources,
                                               int *, bool *)
{
    // A boolean needs no translation, so the stored value is returned as read. The two output
    // arguments are left untouched; the caller must set them beforehand.
    return Stored->LinearGetValue(Sources, StoredIndex, QString());
}


Q_ALWAYS_INLINE void CLASS_VARS_BOOL::StoreRead(int LinearIndex, QString const &CacheKey, bool const *Fallback,
                                                bool &Out) const
{
    // Requires a store; only StoreDefault copes without one.
    Out = Store->GetCacheValue(LinearIndex, CacheKey, Fallback);
}

void CLASS_VARS_BOOL::StoreWrite(int LinearIndex, bool Value, QString const &CacheKey)
{
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

bool CLASS_VARS_BOOL::StoreDefault(int LinearIndex) const
{
    // Without a store the answer is false, the same as for a stored default of false.
    return Store != nullptr ? Store->GetDefaultValue(LinearIndex) : false;
}
