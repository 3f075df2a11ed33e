/*
 * Implements the variable kind that holds one float per linear index. The constructors give the
 * base class the common description, register the callbacks and then hand over a new item object,
 * the store, which keeps limits, defaults and cached values. Range checks read the limits back
 * from that store, and the Store functions at the end read and write values in it. The remaining
 * methods convert a value to or from JSON, preset text and binary, with an enumeration changing
 * just the preset file form.
 */
#include "VARSMANAGER_ClassVarsFloat.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemFloat.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonValue>
#include <QtEndian>

#include <cmath>
#include <cstring>

// Counterpart of the extern template in the header. It needs the template bodies and the complete
// item type, so both includes above have to stay.
template class CLASS_VARS_TYPED<CLASS_VARS_FLOAT, float, CLASS_VARS_ITEM_FLOAT>;

char const *CLASS_VARS_FLOAT::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat";
}

// First four bytes of a hexadecimal text as a big-endian IEEE single; 0 when shorter.
static float HexToFloat(QByteArray const &Text)
{
    // Example: "3F800000" gives the bytes 3F 80 00 00, which is 1.0. The text must have no 0x
    // prefix: fromHex skips the x but counts the 0 as a digit, which shifts the bytes.
    QByteArray const Bytes = QByteArray::fromHex(Text);
    // The conversion below reads four bytes without looking at the size, so a shorter text has to
    // stop here.
    if (Bytes.size() < 4)
        return 0.0f;
    quint32 const Bits = qFromBigEndian<quint32>(reinterpret_cast<uchar const *>(Bytes.constData()));
    float Value;
    // Copies the bit pattern. Converting the number instead would turn 0x3F800000 into
    // 1065353216.0, and reading it through a cast pointer would break the aliasing rules.
    std::memcpy(&Value, &Bits, sizeof(Value));
    return Value;
}

// These parameter lists must match the constructor macros in the header in types and order. They
// leave out the default for Parent, which C++ lets a declaration give once only.
#define VARS_FLOAT_HEAD_DEF                                                                                         \
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup, \
        QString const &Name, unsigned int Flags
#define VARS_FLOAT_TAIL_DEF                                                                                            \
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,         \
        QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get, \
        T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,                      \
        CLASS_VARS_ENUM const *Enum, QString const &Info, QObject *Parent
// Refers to the parameters by name, so renaming one in the two macros above breaks it. HasCache,
// Enum, Info and DefaultFct are absent because they go to the store, not to the base class.
#define VARS_FLOAT_BASE_ARGS                                                                                  \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, FLOAT, Parent

CLASS_VARS_FLOAT::CLASS_VARS_FLOAT(VARS_FLOAT_HEAD_DEF, float Min, float Max, float Default, VARS_FLOAT_TAIL_DEF)
    : CLASS_VARS_TYPED(VARS_FLOAT_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    // GetItemCount() is asked in the body, when the base class has already been constructed with
    // Index. DefaultFct goes to the store and is not among the callbacks set above.
    AdoptStore(new CLASS_VARS_ITEM_FLOAT(Min, Max, HasCache, Default, GetItemCount(), Enum, Info, DefaultFct));
}

CLASS_VARS_FLOAT::CLASS_VARS_FLOAT(VARS_FLOAT_HEAD_DEF, float Min, float Max, QList<float> const *Defaults,
                                   VARS_FLOAT_TAIL_DEF)
    : CLASS_VARS_TYPED(VARS_FLOAT_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    AdoptStore(new CLASS_VARS_ITEM_FLOAT(Min, Max, HasCache, Defaults, GetItemCount(), Enum, Info, DefaultFct));
}

CLASS_VARS_FLOAT::CLASS_VARS_FLOAT(VARS_FLOAT_HEAD_DEF, QByteArray Min, QByteArray Max, QByteArray Default,
                                   VARS_FLOAT_TAIL_DEF)
    : CLASS_VARS_TYPED(VARS_FLOAT_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    // A text of fewer than four bytes becomes 0.0 without any message, for the limits as well as
    // for the default.
    AdoptStore(new CLASS_VARS_ITEM_FLOAT(HexToFloat(Min), HexToFloat(Max), HasCache, HexToFloat(Default),
                                         GetItemCount(), Enum, Info, DefaultFct));
}

CLASS_VARS_FLOAT::CLASS_VARS_FLOAT(VARS_FLOAT_HEAD_DEF, QByteArray Min, QByteArray Max, QByteArray *Default,
                                   VARS_FLOAT_TAIL_DEF)
    : CLASS_VARS_TYPED(VARS_FLOAT_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    // A null Default is replaced by an empty text, which HexToFloat turns into 0.0.
    AdoptStore(new CLASS_VARS_ITEM_FLOAT(HexToFloat(Min), HexToFloat(Max), HasCache,
                                         HexToFloat(Default != nullptr ? *Default : QByteArray()), GetItemCount(), Enum,
                                         Info, DefaultFct));
}

CLASS_VARS_FLOAT::CLASS_VARS_FLOAT(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                   QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    // The base class has received nothing but Parent so far, so the description, limits and
    // defaults have to come from this call.
    BuildStoreFromJson(Json, IndexTable, EnumTable);
}

// Defined here because the item class is a complete type in this source, while the header merely
// forward declares it.
CLASS_VARS_FLOAT::~CLASS_VARS_FLOAT() = default;

float CLASS_VARS_FLOAT::GetFloatMinValue() const
{
    // Without a store both limits are 0, so VerifyVarValue then accepts nothing but 0.
    return Store != nullptr ? Store->GetMin() : 0.0f;
}

float CLASS_VARS_FLOAT::GetFloatMaxValue() const
{
    return Store != nullptr ? Store->GetMax() : 0.0f;
}

bool CLASS_VARS_FLOAT::VerifyVarValue(float Value) const
{
    float const Min = GetFloatMinValue();
    float const Max = GetFloatMaxValue();
    // Both ends belong to the range. NaN fails both comparisons and is refused; the reversed test,
    // Value < Min || Value > Max, would let it through.
    if (Value >= Min && Value <= Max)
        return true;
    // The message shows six significant digits, so a value just above a limit of 100 can be logged
    // as 100.
    TraceError(SourcePath(), "VerifyVarValue", __LINE__,
               "Wrong value for " + Name + " : " + QString::number(Value, 'g', 6) + " the range is [" +
                   QString::number(Min, 'g', 6) + ":" + QString::number(Max, 'g', 6) + "]");
    return false;
}

bool CLASS_VARS_FLOAT::CheckValue(QVariant const &Value) const
{
    bool Ok = false;
    // Text that is not a number converts to 0, which may lie within the range. Ok is what tells
    // the two apart.
    float const Number = Value.toFloat(&Ok);
    return Ok && VerifyVarValue(Number);
}

QVariant CLASS_VARS_FLOAT::GetValueFromJson(QJsonValue const &Value, int) const
{
    // Only a JSON number is taken; the string "1.5" gives an invalid variant, as does a number out
    // of range.
    if (!Value.isDouble())
        return QVariant();
    // Narrowed before the check so that both sides are rounded alike. With a minimum of 0.1f,
    // which is slightly above 0.1, the double 0.1 would be refused, but as a float it equals the
    // limit.
    float const Number = static_cast<float>(Value.toDouble());
    return VerifyVarValue(Number) ? QVariant(Number) : QVariant();
}

bool CLASS_VARS_FLOAT::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    return Text.Float(Value);
}

void CLASS_VARS_FLOAT::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    Text.Float(Value.toFloat());
}

// A preset file names an enumerated value, truncated toward zero; the
// protocol keeps the number.
void CLASS_VARS_FLOAT::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const
{
    float const Number = Value.toFloat();
    CLASS_VARS_ENUM const *Enum = GetEnum();
    // With an enumeration, 2.9 is written as the name of 2 and -0.5 as the name of 0.
    if (Form == VARS_JSON_PRESET_FILE && Enum != nullptr)
        Json.Name(*Enum, static_cast<int>(std::trunc(Number)));
    else
        Json.Float(Number);
}

void CLASS_VARS_FLOAT::AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                                          QList<int> *)
{
    // Reads the current value itself instead of being given one. Widening a float to double is
    // exact, so no rounding is added here.
    Out.Number(double(InternalGetValue(Sources, LinearIndex, QString())));
}

bool CLASS_VARS_FLOAT::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    return Bytes.Number(GetType(), Value);
}

bool CLASS_VARS_FLOAT::ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const
{
    return Bytes.Number(GetType(), Value);
}

// A name's value with an enumeration (-1 for any other member); else the
// number, 0 for anything else.
QVariant CLASS_VARS_FLOAT::PresetFileValue(QJsonValue const &Json) const
{
    CLASS_VARS_ENUM const *Enum = GetEnum();
    // A JSON number also gives -1 here, since an enumerated value is expected by name. The result
    // is not checked against the range, unlike in GetValueFromJson.
    if (Enum != nullptr)
        return QVariant(Json.isString() ? static_cast<float>(Enum->GetDigitalValue(Json.toString())) : -1.0f);
    return QVariant(Json.isDouble() ? static_cast<float>(Json.toDouble()) : 0.0f);
}

QVariant CLASS_VARS_FLOAT::TranslateStoredValue(CLASS_VARS *Stored, int, int StoredIndex, QStringList const &Sources,
                                                int *, bool *)
{
    // The variant keeps the type that the stored variable gives it; nothing is converted to float
    // here. The two output pointers are not written, so the caller must set their targets
    // beforehand.
    return Stored->LinearGetValue(Sources, StoredIndex, QString());
}


void CLASS_VARS_FLOAT::StoreRead(int LinearIndex, QString const &CacheKey, float const *Fallback, float &Out) const
{
    // Relies on a store having been adopted by the constructor.
    Out = Store->GetCacheValue(LinearIndex, CacheKey, Fallback);
}

void CLASS_VARS_FLOAT::StoreWrite(int LinearIndex, float Value, QString const &CacheKey)
{
    // Does not compare the value with the limits; that is the work of VerifyVarValue.
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

float CLASS_VARS_FLOAT::StoreDefault(int LinearIndex) const
{
    return Store != nullptr ? Store->GetDefaultValue(LinearIndex) : 0.0f;
}
