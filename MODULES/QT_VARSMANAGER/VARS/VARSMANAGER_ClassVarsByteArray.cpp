/*
 * Implements the variable that holds a byte array per linear index, with one minimum and maximum
 * for its bytes. Typed accessors pass through the shared indexed or linear path, and small hooks
 * connect that path to the item store. A length check guards writes, while VerifyVarValue() also
 * tests each byte against the range and serves both CheckValue() and the JSON input. Conversions
 * treat bytes as numbers from 0 to 255, or as names if the variable has an enumeration.
 */
#include "VARSMANAGER_ClassVarsByteArray.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemByteArray.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

// Generates the template's members for this type, which is why the implementation header and the
// item class are included above.
template class CLASS_VARS_TYPED<CLASS_VARS_BYTE_ARRAY, QByteArray, CLASS_VARS_ITEM_BYTE_ARRAY>;

// Passed to TraceError() as the origin of a message, so it should follow the file if that is
// moved.
char const *CLASS_VARS_BYTE_ARRAY::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray";
}

// Refers to the constructor parameters by name, so renaming one in either constructor breaks the
// macro.
#define VARS_BYTES_BASE_ARGS                                                                                  \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, BYTE_ARRAY, Parent

CLASS_VARS_BYTE_ARRAY::CLASS_VARS_BYTE_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, unsigned char Min, unsigned char Max, unsigned char Default, bool HasCache,
    CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
    unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init,
    T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
    unsigned int ArrayCount, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_BYTES_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    // GetItemCount() is usable at this point because the base is already constructed. ArrayCount
    // is the number of bytes per index.
    AdoptStore(new CLASS_VARS_ITEM_BYTE_ARRAY(Min, Max, HasCache, Default, GetItemCount(), static_cast<int>(ArrayCount),
                                              Enum, Info, DefaultFct));
}

CLASS_VARS_BYTE_ARRAY::CLASS_VARS_BYTE_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, unsigned char Min, unsigned char Max, QList<QByteArray> const *Defaults,
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
    QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get,
    T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
    CLASS_VARS_ENUM const *Enum, unsigned int ArrayCount, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_BYTES_BASE_ARGS)
{
    SetCallbacks(Get, Set, Init, Check);
    AdoptStore(new CLASS_VARS_ITEM_BYTE_ARRAY(Min, Max, HasCache, Defaults, GetItemCount(),
                                              static_cast<int>(ArrayCount), Enum, Info, DefaultFct));
}

CLASS_VARS_BYTE_ARRAY::CLASS_VARS_BYTE_ARRAY(QJsonObject const &Json,
                                             QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                             QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    // The result is not needed, as this class has no field of its own to fill afterwards.
    BuildStoreFromJson(Json, IndexTable, EnumTable);
}

CLASS_VARS_BYTE_ARRAY::~CLASS_VARS_BYTE_ARRAY() = default;

QByteArray CLASS_VARS_BYTE_ARRAY::GetByteArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    // The last argument separates this read from GetByteArrayValue(), and the name and line
    // identify the wrapper to the shared code.
    return IndexedGet(Sources, QString(), Index, "GetByteArray", __LINE__, true);
}

QByteArray CLASS_VARS_BYTE_ARRAY::GetByteArrayValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, QString(), Index, "GetByteArrayValue", __LINE__, false);
}

QByteArray CLASS_VARS_BYTE_ARRAY::MultiCacheGetByteArray(QStringList const &Sources, QString const &CacheKey,
                                                         T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, CacheKey, Index, "MultiCacheGetByteArray", __LINE__, true);
}

void CLASS_VARS_BYTE_ARRAY::SetByteArray(QStringList const &Sources, QByteArray const &Value,
                                         T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, QString(), Index, "SetByteArray", __LINE__);
}

void CLASS_VARS_BYTE_ARRAY::MultiCacheSetByteArray(QStringList const &Sources, QByteArray const &Value,
                                                   QString const &CacheKey, T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSetByteArray", __LINE__);
}

void CLASS_VARS_BYTE_ARRAY::LinearGetByteArray(QStringList const &Sources, int LinearIndex, QByteArray &Out,
                                               QString const &CacheKey)
{
    // Assigns the whole array, so Out needs no particular size beforehand.
    Out = InternalGet(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_BYTE_ARRAY::LinearGetByteArrayValue(QStringList const &Sources, int LinearIndex, QByteArray &Out,
                                                    QString const &CacheKey)
{
    Out = InternalGetValue(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_BYTE_ARRAY::LinearSetByteArray(QStringList const &Sources, QByteArray const &Value, int LinearIndex,
                                               QString const &CacheKey)
{
    InternalSet(Sources, Value, LinearIndex, CacheKey);
}

QByteArray CLASS_VARS_BYTE_ARRAY::GetByteArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return IndexedDefault(Index, "GetByteArrayDefaultValue", __LINE__);
}

QByteArray const &CLASS_VARS_BYTE_ARRAY::LinearGetByteArrayDefaultValue(int LinearIndex) const
{
    return LinearDefaultRef(LinearIndex);
}

unsigned char CLASS_VARS_BYTE_ARRAY::GetByteMinValue() const
{
    // Without a store both limits are 0, which leaves 0 as the sole byte value inside the range.
    return Store != nullptr ? Store->GetMin() : 0;
}

unsigned char CLASS_VARS_BYTE_ARRAY::GetByteMaxValue() const
{
    return Store != nullptr ? Store->GetMax() : 0;
}

QByteArray const &CLASS_VARS_BYTE_ARRAY::GetByteArrayMinValue() const
{
    // A static object, because the returned reference has to stay valid after the call. The same
    // holds for the maximum.
    static QByteArray const Empty;
    return Store != nullptr ? Store->GetTabMin() : Empty;
}

QByteArray const &CLASS_VARS_BYTE_ARRAY::GetByteArrayMaxValue() const
{
    static QByteArray const Empty;
    return Store != nullptr ? Store->GetTabMax() : Empty;
}

int CLASS_VARS_BYTE_ARRAY::GetItemArrayCount() const
{
    return Store != nullptr ? Store->GetItemArrayCount() : 0;
}

QByteArray CLASS_VARS_BYTE_ARRAY::RefusedReadValue(int LinearIndex) const
{
    // An index outside the range is replaced by 0 before the store is asked: with 3 items, index 3
    // answers the default of index 0.
    return StoreDefault(LinearIndex >= 0 && LinearIndex < GetItemCount() ? LinearIndex : 0);
}

bool CLASS_VARS_BYTE_ARRAY::PreCheck(QByteArray const &Value) const
{
    // Looks at the length alone; the range of the bytes is tested in VerifyVarValue().
    return SizeCheck(Value.size(), "InternalSet", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_BYTE_ARRAY::CacheWriteCheck(QByteArray const &Value) const
{
    return SizeCheck(Value.size(), "CacheWriteVarValue", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_BYTE_ARRAY::VerifyVarValue(QByteArray const &Value) const
{
    // The length is tested first, so a wrong size is reported without looking at the bytes.
    if (!SizeCheck(Value.size(), "VerifyVarValue", __LINE__, "Wrong array size for "))
        return false;
    unsigned char const Min = GetByteMinValue();
    unsigned char const Max = GetByteMaxValue();
    for (char const C : Value)
    {
        // char may be signed, and then the byte 200 would compare as -56 and fall below any
        // minimum. The cast keeps the comparison within 0 to 255.
        unsigned char const Byte = static_cast<unsigned char>(C);
        if (Byte < Min || Byte > Max)
        {
            // The first byte outside the range ends the check, so one message is traced even if
            // several bytes are wrong.
            TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                       "Wrong array value for " + Name + " : " + QString::number(Byte) + " the range is [" +
                           QString::number(Min) + ":" + QString::number(Max) + "]");
            return false;
        }
    }
    return true;
}

bool CLASS_VARS_BYTE_ARRAY::CheckValue(QVariant const &Value) const
{
    return VerifyVarValue(Value.toByteArray());
}

bool CLASS_VARS_BYTE_ARRAY::GivesEveryElement(QJsonValue const &Value) const
{
    // Names do not change this answer, unlike for bit arrays: each name stands for the byte at its
    // position, so a short list leaves bytes open.
    return IsWholeJsonArray(Value);
}

QVariant CLASS_VARS_BYTE_ARRAY::GetValueFromJson(QJsonValue const &Value, int LinearIndex) const
{
    QJsonArray Array;
    if (!JsonArrayElements(Value, 1, Array))
        return QVariant();
    std::vector<int> Dims;
    GetIndexInList(LinearIndex, Dims);
    // Bytes the JSON does not mention keep the default of this index. With the default 1, 2, 3,
    // the input [9] gives 9, 2, 3.
    QByteArray Bytes = GetByteArrayDefaultValue(Dims);
    bool const Named = GetEnum() != nullptr;
    // Stops at the shorter of the two, so surplus elements are neither used nor checked.
    for (int i = 0; i < Array.size() && i < Bytes.size(); ++i)
    {
        // Strings, null and fractions become -1 and fail the range test below. With an enumeration
        // this first number is not tested; JsonEnumValue() decides instead.
        int Number = Array.at(i).toInt(-1);
        if (Named ? !JsonEnumValue(Array.at(i), Number) : (Number < 0 || Number > 255))
            return QVariant();
        Bytes[i] = static_cast<char>(Number & 0xFF);
    }
    // The declared limits are applied to the finished array, so 255 passes the test above but is
    // refused here if the maximum is 100.
    return VerifyVarValue(Bytes) ? QVariant(Bytes) : QVariant();
}

bool CLASS_VARS_BYTE_ARRAY::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    return Text.List(QMetaType::QByteArray, Value);
}

void CLASS_VARS_BYTE_ARRAY::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    Text.Bytes(Value.toByteArray());
}

// Each byte as a number from 0 to 255, or by its name.
void CLASS_VARS_BYTE_ARRAY::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM) const
{
    QByteArray const Bytes = Value.toByteArray();
    CLASS_VARS_ENUM const *Enum = GetEnum();
    Json.BeginArray();
    for (char Byte : Bytes)
    {
        // Going through unsigned char keeps bytes from 128 up positive; otherwise 200 could turn
        // into -56 before the name lookup or the conversion to quint32.
        int const Number = int(static_cast<unsigned char>(Byte));
        if (Enum != nullptr)
            Json.Name(*Enum, Number);
        else
            Json.Unsigned(quint32(Number));
    }
    Json.EndArray();
}

bool CLASS_VARS_BYTE_ARRAY::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    Bytes.Bytes(Value.toByteArray(), GetItemSize());
    return true;
}

// The low 8 bits of each element: a name's value, or the number rounded.
QVariant CLASS_VARS_BYTE_ARRAY::PresetFileValue(QJsonValue const &Json) const
{
    CLASS_VARS_ENUM const *Enum = GetEnum();
    QByteArray Bytes;
    // The result has as many bytes as the file has elements, and neither length nor range is
    // checked here. Anything that is not an array gives an empty value.
    for (QJsonValue const &Element : Json.toArray())
    {
        // llround() rounds halves away from zero, so 2.5 becomes 3. The mask then turns 300 into
        // 44 and -1 into 255. An element that is not a number counts as 0 if there is no
        // enumeration.
        int const Number = Enum != nullptr ? Enum->GetDigitalValue(VarsForms_ElementText(Element))
                                           : static_cast<int>(static_cast<qint64>(std::llround(Element.toDouble())));
        Bytes.append(static_cast<char>(Number & 0xff));
    }
    return QVariant(Bytes);
}

// Over the live default: the bytes copied in order, or with enumerations the
// live value of each byte's name (a name the live one lacks keeps the default).
QVariant CLASS_VARS_BYTE_ARRAY::TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                                                     QStringList const &Sources, int *, bool *)
{
    // Guards the static_cast below, which is valid only if both variables have this type.
    if (Stored->GetItemType() != GetItemType())
        return QVariant();
    // Copied from the store's default, so the changes below stay local and untouched positions
    // keep the live default.
    QByteArray Copy = LinearGetByteArrayDefaultValue(LiveIndex);
    QByteArray Source;
    static_cast<CLASS_VARS_BYTE_ARRAY *>(Stored)->LinearGetByteArrayValue(Sources, StoredIndex, Source, QString());
    int const Count =
        TranslatedElementCount(GetItemArrayCount(), Stored->GetItemArrayCount(), Source.size(), Copy.size());
    // Count is checked against both arrays once more, because either may be shorter than its
    // variable's element count.
    for (int i = 0; i < Count && i < Copy.size() && i < Source.size(); ++i)
    {
        if (GetEnum() == nullptr)
            Copy[i] = Source.at(i);
        else
        {
            // The unsigned cast makes a byte such as 200 look up as 200 and not as a negative
            // number. If the name stands for 3 in the live enumeration, 3 is stored at the same
            // position: the value changes, not the place.
            int const Translated = TranslateEnumValue(Stored->GetEnum(), GetEnum(),
                                                      static_cast<int>(static_cast<unsigned char>(Source.at(i))));
            if (Translated != -1)
                Copy[i] = static_cast<char>(Translated & 0xFF);
        }
    }
    return QVariant(Copy);
}

void CLASS_VARS_BYTE_ARRAY::StoreRead(int LinearIndex, QString const &CacheKey, QByteArray const *Fallback,
                                      QByteArray &Out) const
{
    // Expects a store to exist, and so does StoreWrite(), since neither tests the pointer.
    Store->GetCacheValue(LinearIndex, Out, CacheKey, Fallback);
}

void CLASS_VARS_BYTE_ARRAY::StoreWrite(int LinearIndex, QByteArray const &Value, QString const &CacheKey)
{
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

QByteArray CLASS_VARS_BYTE_ARRAY::StoreDefault(int LinearIndex) const
{
    // Without a store the answer is an empty array, so the refusal paths that end here still
    // return a value.
    return Store != nullptr ? Store->GetDefaultValue(LinearIndex) : QByteArray();
}
