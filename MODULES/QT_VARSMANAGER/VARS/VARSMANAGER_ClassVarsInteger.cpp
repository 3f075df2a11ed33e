/*
 * Implements the variables that hold one 32-bit integer per linear index, once for signed and
 * unsigned. The constructors create the store, which holds the range, the defaults, the cache and
 * the enumeration, and take the variable's validity from it. Values coming from JSON, QVP or QVB
 * are turned into a QVariant, and outgoing ones are written through the writer of each form, by
 * name where an enumeration exists. Live JSON input is refused when it does not fit, whereas
 * preset file input falls back to a fixed value. The explicit instantiations at the end produce
 * the code for the two supported types.
 */
#include "VARSMANAGER_ClassVarsInteger.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned.h"
#include "VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"
#include "VARSMANAGER_ClassVarsUnsigned.h"

#include <QJsonValue>

#include <cmath>

// Expands to the parameter names of the two long constructors, so both must keep these exact
// names, and VAR must be in scope.
#define VARS_INT_BASE_ARGS                                                                                    \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, VAR::ClassTypeOf(), Parent

// A null callback leaves the base class's pointer untouched instead of overwriting it with null.
template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::Setup(T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check)
{
    if (Get)
        this->GetFct = Get;
    if (Set)
        this->SetFct = Set;
    if (Init)
        this->InitFct = Init;
    if (Check)
        this->CheckFct = Check;
}

// One Default serves all items; the other long constructor takes a list.
template <typename VAR, typename T, typename ITEM>
CLASS_VARS_INTEGER<VAR, T, ITEM>::CLASS_VARS_INTEGER(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, T Min, T Max, T Default, bool HasCache, CLASS_VARS_INDEX const *Index,
    CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr, unsigned int Revision,
    unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check,
    T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
    QObject *Parent)
    : CLASS_VARS_TYPED<VAR, T, ITEM>(VARS_INT_BASE_ARGS)
{
    Setup(Get, Set, Init, Check);
    // The store is sized by GetItemCount, which is available here because the base class has
    // already been built with the index.
    this->Store = new ITEM(Min, Max, HasCache, Default, this->GetItemCount(), Enum, Info, DefaultFct);
    this->Valid = this->Store->IsValid();
}

template <typename VAR, typename T, typename ITEM>
CLASS_VARS_INTEGER<VAR, T, ITEM>::CLASS_VARS_INTEGER(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, T Min, T Max, QList<T> const *Defaults, bool HasCache,
    CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
    unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init,
    T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
    QObject *Parent)
    : CLASS_VARS_TYPED<VAR, T, ITEM>(VARS_INT_BASE_ARGS)
{
    Setup(Get, Set, Init, Check);
    this->Store = new ITEM(Min, Max, HasCache, Defaults, this->GetItemCount(), Enum, Info, DefaultFct);
    this->Valid = this->Store->IsValid();
}

// Restores a variable from its JSON form, with no callbacks given. If the precheck fails, the
// constructor returns before a store is made.
template <typename VAR, typename T, typename ITEM>
CLASS_VARS_INTEGER<VAR, T, ITEM>::CLASS_VARS_INTEGER(QJsonObject const &Json,
                                                     QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                                     QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable,
                                                     QObject *Parent)
    : CLASS_VARS_TYPED<VAR, T, ITEM>(Parent)
{
    if (!this->JsonPrecheck(Json, IndexTable))
        return;
    this->Store = new ITEM(Json.value("ItemObj").toObject(), EnumTable);
    this->Valid = this->Store->IsValid();
}

template <typename VAR, typename T, typename ITEM> CLASS_VARS_INTEGER<VAR, T, ITEM>::~CLASS_VARS_INTEGER() = default;

// Without a store, both limits are 0, so an incompletely built variable can still be asked for its
// range.
template <typename VAR, typename T, typename ITEM> T CLASS_VARS_INTEGER<VAR, T, ITEM>::IntegerMin() const
{
    return this->Store != nullptr ? this->Store->GetMin() : T(0);
}

template <typename VAR, typename T, typename ITEM> T CLASS_VARS_INTEGER<VAR, T, ITEM>::IntegerMax() const
{
    return this->Store != nullptr ? this->Store->GetMax() : T(0);
}

// Both ends belong to the range: with [0:10], 10 passes and 11 is refused with a trace.
template <typename VAR, typename T, typename ITEM> bool CLASS_VARS_INTEGER<VAR, T, ITEM>::VerifyVarValue(T Value) const
{
    T const Min = IntegerMin();
    T const Max = IntegerMax();
    if (Value >= Min && Value <= Max)
        return true;
    this->TraceError(VAR::SourcePath(), "VerifyVarValue", __LINE__,
                     "Wrong value for " + this->Name + " : " + QString::number(Value) + " the range is [" +
                         QString::number(Min) + ":" + QString::number(Max) + "]");
    return false;
}

template <typename VAR, typename T, typename ITEM>
bool CLASS_VARS_INTEGER<VAR, T, ITEM>::CheckValue(QVariant const &Value) const
{
    bool Ok = false;
    T const Number = ToNumber(Value, &Ok);
    // A value that does not convert, such as the text abc, is refused without a trace; only a
    // number out of range is traced.
    return Ok && VerifyVarValue(Number);
}

// Strict reading: an invalid QVariant stands for any input that does not fit, and the caller must
// test for it.
template <typename VAR, typename T, typename ITEM>
QVariant CLASS_VARS_INTEGER<VAR, T, ITEM>::GetValueFromJson(QJsonValue const &Value, int) const
{
    CLASS_VARS_ENUM const *Enum = this->GetEnum();
    if (Enum != nullptr)
    {
        if (!Value.isString())
            return QVariant();
        QString const Text = Value.toString();
        int const Number = Enum->GetDigitalValue(Text);
        // GetDigitalValue returns a number even for an unknown name, so the name is looked up
        // again from the number and the number must be a listed value.
        if (Enum->GetLiteralValue(Number) != Text || !Enum->GetValues()->contains(Number))
            return QVariant();
        if (!VerifyVarValue(static_cast<T>(Number)))
            return QVariant();
        return QVariant(Number);
    }
    if (!Value.isDouble())
        return QVariant();
    // The fraction is dropped toward zero before the range test: 3.9 becomes 3, and -0.5 is
    // accepted as 0 even for an unsigned variable.
    double const Number = std::trunc(Value.toDouble());
    // Tested while still a double, because converting a double outside T's range to an integer is
    // undefined. For unsigned, 4294967295 passes and 4294967296 does not. The negated form also
    // refuses a NaN.
    if (!(Number >= double(std::numeric_limits<T>::min()) && Number <= double(std::numeric_limits<T>::max())))
        return QVariant();
    T const Result = static_cast<T>(Number);
    return VerifyVarValue(Result) ? QVariant(Result) : QVariant();
}

// The reader is not told the variable's range, so a true result means only that a number of the
// right signedness was read.
template <typename VAR, typename T, typename ITEM>
bool CLASS_VARS_INTEGER<VAR, T, ITEM>::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    return IsSigned ? Text.Signed(Value) : Text.Unsigned(Value);
}

template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    if (IsSigned)
        Text.Signed(Value.toInt());
    else
        Text.Unsigned(Value.toUInt());
}

// An enumerated value by its name.
template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value,
                                                 T_VARS_JSON_FORM) const
{
    CLASS_VARS_ENUM const *Enum = this->GetEnum();
    // Enumerations are keyed by int, so an unsigned 4294967295 is looked up as -1. The form is
    // ignored because both JSON forms write an integer alike.
    if (Enum != nullptr)
        Json.Name(*Enum, IsSigned ? Value.toInt() : int(Value.toUInt()));
    else if (IsSigned)
        Json.Signed(Value.toInt());
    else
        Json.Unsigned(Value.toUInt());
}

// Makes the same choice between name and number as WriteJson, but reads the value as a T and
// appends text directly, with no QVariant in between. A scalar has no elements to leave out, so
// the list stays untouched.
template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources,
                                                          int LinearIndex, QList<int> *)
{
    T const Number = this->InternalGetValue(Sources, LinearIndex, QString());
    CLASS_VARS_ENUM const *Enum = this->GetEnum();
    if (Enum != nullptr)
        Out.Append(Enum->GetJsonLiteral(int(Number)));
    else
        Out.Decimal(qint64(Number));
}

// The metatype from GetType selects the wire type, so writing here and reading in ReadQvbNumber
// use the same width.
template <typename VAR, typename T, typename ITEM>
bool CLASS_VARS_INTEGER<VAR, T, ITEM>::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    return Bytes.Number(this->GetType(), Value);
}

template <typename VAR, typename T, typename ITEM>
bool CLASS_VARS_INTEGER<VAR, T, ITEM>::ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const
{
    return Bytes.Number(this->GetType(), Value);
}

// By name with an enumeration (-1 for any other member). Without: an unsigned
// value is the low 32 bits of the number truncated toward zero, a signed one
// a whole number of its range; anything else 0.
template <typename VAR, typename T, typename ITEM>
QVariant CLASS_VARS_INTEGER<VAR, T, ITEM>::PresetFileValue(QJsonValue const &Json) const
{
    CLASS_VARS_ENUM const *Enum = this->GetEnum();
    // For an unsigned variable the -1 becomes 4294967295 through the cast. The variable's own
    // range is not tested anywhere in this method.
    if (Enum != nullptr)
        return QVariant(static_cast<T>(Json.isString() ? Enum->GetDigitalValue(Json.toString()) : -1));
    if (!Json.isDouble())
        return QVariant(T(0));
    double const Number = Json.toDouble();
    if (IsSigned)
    {
        // A fraction gives 0 here, so 3.5 is read as 0, while GetValueFromJson would make it 3. A
        // NaN differs from itself and is caught by the first comparison, an infinity by the
        // limits.
        if (Number != std::trunc(Number) || Number < -2147483648.0 || Number > 2147483647.0)
            return QVariant(T(0));
        return QVariant(static_cast<T>(Number));
    }
    // The remainder of an infinity is a NaN, which must not reach the integer cast below.
    if (!std::isfinite(Number))
        return QVariant(T(0));
    // fmod keeps the sign of its first argument, so a negative remainder is shifted up by 2^32: -1
    // gives 4294967295, and 4294967298 gives 2. Low then lies within the unsigned range and the
    // cast is defined.
    double Low = std::fmod(std::trunc(Number), 4294967296.0);
    if (Low < 0)
        Low += 4294967296.0;
    return QVariant(static_cast<T>(static_cast<unsigned int>(Low)));
}

// With enumerations, the live value of the stored value's name; a name the
// live enumeration lacks leaves the live value alone.
template <typename VAR, typename T, typename ITEM>
QVariant CLASS_VARS_INTEGER<VAR, T, ITEM>::TranslateStoredValue(CLASS_VARS *Stored, int, int StoredIndex,
                                                                QStringList const &Sources, int *, bool *)
{
    QVariant const Value = Stored->LinearGetValue(Sources, StoredIndex, QString());
    if (this->GetEnum() == nullptr)
        return Value;
    int const Translated =
        TranslateEnumValue(Stored->GetEnum(), this->GetEnum(), IsSigned ? Value.toInt() : int(Value.toUInt()));
    // The invalid QVariant tells the caller to write nothing.
    if (Translated == -1)
        return QVariant();
    return QVariant(Translated);
}


// Needs an existing store, as does StoreWrite; only StoreDefault and the two limits cope without
// one.
template <typename VAR, typename T, typename ITEM>
Q_ALWAYS_INLINE void CLASS_VARS_INTEGER<VAR, T, ITEM>::StoreRead(int LinearIndex, QString const &CacheKey,
                                                                 T const *Fallback, T &Out) const
{
    Out = this->Store->GetCacheValue(LinearIndex, CacheKey, Fallback);
}

// Hands the value to the store as it is; the range is not compared at this point.
template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::StoreWrite(int LinearIndex, T Value, QString const &CacheKey)
{
    this->Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

template <typename VAR, typename T, typename ITEM>
T CLASS_VARS_INTEGER<VAR, T, ITEM>::StoreDefault(int LinearIndex) const
{
    return this->Store != nullptr ? this->Store->GetDefaultValue(LinearIndex) : T(0);
}

// The member bodies are in this .cpp, so other sources can link only against what is instantiated
// here. Another integer type would need its own three lines: typed base, integer class and final
// class.
template class CLASS_VARS_TYPED<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
template class CLASS_VARS_INTEGER<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
template class CLASS_VARS_SIGNED<int>;
template class CLASS_VARS_TYPED<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int,
                                CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;
template class CLASS_VARS_INTEGER<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int,
                                  CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;
template class CLASS_VARS_UNSIGNED<unsigned int>;
