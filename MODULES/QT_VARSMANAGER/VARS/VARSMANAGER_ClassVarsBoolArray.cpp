/*
 * Implements the variable that holds a bit array per linear index. The typed getters and setters
 * are thin wrappers that pass their own name and line to the shared indexed or linear path, while
 * the hooks near the end connect that path to the item store, which also knows the array length. A
 * second group of methods converts values to and from JSON, text and binary forms, and there an
 * enumeration naming the bits, or the UseBitField flag, decides the form. The static helpers at
 * the end work on bit arrays alone and need no variable.
 */
#include "VARSMANAGER_ClassVarsBoolArray.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBoolArray.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonArray>
#include <QJsonValue>

// Has to follow the includes of the template's implementation and of the item class, because every
// member body is generated here. It is the counterpart of the extern declaration in the header.
template class CLASS_VARS_TYPED<CLASS_VARS_BOOL_ARRAY, QBitArray, CLASS_VARS_ITEM_BOOL_ARRAY>;

// The path is a literal without an extension, so moving or renaming the source means changing it
// here too.
char const *CLASS_VARS_BOOL_ARRAY::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray";
}

// Expands to the bare names of constructor parameters, so both constructors that use it must keep
// exactly these names. It also fixes the type tag BOOL_ARRAY for both.
#define VARS_BITS_BASE_ARGS                                                                                   \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, BOOL_ARRAY, Parent

CLASS_VARS_BOOL_ARRAY::CLASS_VARS_BOOL_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, bool DefaultBit, bool HasCache, CLASS_VARS_INDEX const *Index,
    CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr, unsigned int Revision,
    unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check,
    T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, unsigned int ArraySize,
    bool BitField, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_BITS_BASE_ARGS), UseBitField(BitField)
{
    SetCallbacks(Get, Set, Init, Check);
    // Built in the body because GetItemCount() belongs to the base, which has to be constructed
    // first. Until the store is adopted, GetItemArrayCount() answers 0.
    AdoptStore(new CLASS_VARS_ITEM_BOOL_ARRAY(HasCache, DefaultBit, GetItemCount(), static_cast<int>(ArraySize), Enum,
                                              Info, DefaultFct));
}

CLASS_VARS_BOOL_ARRAY::CLASS_VARS_BOOL_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, QList<QBitArray> const *Defaults, bool HasCache,
    CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
    unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init,
    T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
    unsigned int ArraySize, bool BitField, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_BITS_BASE_ARGS), UseBitField(BitField)
{
    SetCallbacks(Get, Set, Init, Check);
    // The length still comes from ArraySize; it is not derived here from the arrays in Defaults.
    AdoptStore(new CLASS_VARS_ITEM_BOOL_ARRAY(HasCache, Defaults, GetItemCount(), static_cast<int>(ArraySize), Enum,
                                              Info, DefaultFct));
}

CLASS_VARS_BOOL_ARRAY::CLASS_VARS_BOOL_ARRAY(QJsonObject const &Json,
                                             QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                             QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    // The flag is read only after the store could be built. On failure, or if the key is missing,
    // it stays false, and ToJson() writes it under the same key.
    if (BuildStoreFromJson(Json, IndexTable, EnumTable))
        UseBitField = Json.value("UseBitField").toBool(false);
}

CLASS_VARS_BOOL_ARRAY::~CLASS_VARS_BOOL_ARRAY() = default;

QBitArray CLASS_VARS_BOOL_ARRAY::GetBoolArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    // The final true is what sets this apart from GetBoolArrayValue(), apart from the reported
    // name. __LINE__ is expanded here so that it denotes this wrapper and not a line in the shared
    // code.
    return IndexedGet(Sources, QString(), Index, "GetBoolArray", __LINE__, true);
}

QBitArray CLASS_VARS_BOOL_ARRAY::GetBoolArrayValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, QString(), Index, "GetBoolArrayValue", __LINE__, false);
}

QBitArray CLASS_VARS_BOOL_ARRAY::MultiCacheGetBoolArray(QStringList const &Sources, QString const &CacheKey,
                                                        T_VARS_INDEX_VALUES const &Index)
{
    // Follows the same route as GetBoolArray(), but with the cache key chosen by the caller.
    return IndexedGet(Sources, CacheKey, Index, "MultiCacheGetBoolArray", __LINE__, true);
}

void CLASS_VARS_BOOL_ARRAY::LinearGetBoolArray(QStringList const &Sources, int LinearIndex, QBitArray &Out,
                                               QString const &CacheKey)
{
    // Out is replaced as a whole, so its earlier length and content do not matter.
    Out = InternalGet(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_BOOL_ARRAY::LinearGetBoolArrayValue(QStringList const &Sources, int LinearIndex, QBitArray &Out,
                                                    QString const &CacheKey)
{
    Out = InternalGetValue(Sources, LinearIndex, CacheKey);
}

QBitArray CLASS_VARS_BOOL_ARRAY::LinearGetBoolArrayValue(QStringList const &Sources, int LinearIndex,
                                                         QString const &CacheKey)
{
    return InternalGetValue(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_BOOL_ARRAY::SetBoolArray(QStringList const &Sources, QBitArray const &Value,
                                         T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, QString(), Index, "SetBoolArray", __LINE__);
}

void CLASS_VARS_BOOL_ARRAY::MultiCacheSetBoolArray(QStringList const &Sources, QBitArray const &Value,
                                                   QString const &CacheKey, T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSetBoolArray", __LINE__);
}

void CLASS_VARS_BOOL_ARRAY::LinearSetBoolArray(QStringList const &Sources, QBitArray const &Value, int LinearIndex,
                                               QString const &CacheKey)
{
    InternalSet(Sources, Value, LinearIndex, CacheKey);
}

QBitArray CLASS_VARS_BOOL_ARRAY::GetBoolArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return IndexedDefault(Index, "GetBoolArrayDefaultValue", __LINE__);
}

QBitArray const &CLASS_VARS_BOOL_ARRAY::LinearGetBoolArrayDefaultValue(int LinearIndex) const
{
    // The result is a reference, so the case without a store needs an object that outlives the
    // call. A reference into the store is good only as long as the store is, and callers that want
    // to change bits must copy first.
    static QBitArray const Empty;
    if (Store == nullptr)
        return Empty;
    // The index is translated in a local copy because IndexIntToExt() changes its argument. An
    // index it refuses falls back to the default of index 0.
    int Translated = LinearIndex;
    if (!IndexIntToExt(&Translated))
        Translated = 0;
    return Store->GetDefaultValue(Translated);
}

int CLASS_VARS_BOOL_ARRAY::GetItemArrayCount() const
{
    return Store != nullptr ? Store->GetItemArrayCount() : 0;
}

// Only the length can be wrong, since any pattern of bits is valid. The three size checks differ
// in the operation name and wording they pass on for the message.
bool CLASS_VARS_BOOL_ARRAY::PreCheck(QBitArray const &Value) const
{
    return SizeCheck(Value.size(), "InternalSet", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_BOOL_ARRAY::CacheWriteCheck(QBitArray const &Value) const
{
    return SizeCheck(Value.size(), "CacheWriteVarValue", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_BOOL_ARRAY::VerifyVarValue(QBitArray const &Value) const
{
    return SizeCheck(Value.size(), "VerifyVarValue", __LINE__, "Wrong array size for ");
}

bool CLASS_VARS_BOOL_ARRAY::CheckValue(QVariant const &Value) const
{
    // A QVariant that holds no bit array converts to an empty one, so a wrong type reaches the
    // size check as length 0.
    return VerifyVarValue(Value.toBitArray());
}

// With an enumeration a name left out means a false bit, so even an empty list is complete.
// Without one, GetValueFromJson() fills missing elements from the default, so the shape of the
// array has to be tested.
bool CLASS_VARS_BOOL_ARRAY::GivesEveryElement(QJsonValue const &Value) const
{
    // The names of the set bits are the whole value however many.
    return GetEnum() != nullptr || IsWholeJsonArray(Value);
}

// Builds the bits in a local array and answers an invalid QVariant as soon as one element cannot
// be read, so a caller gets a full value or none.
QVariant CLASS_VARS_BOOL_ARRAY::GetValueFromJson(QJsonValue const &Value, int LinearIndex) const
{
    QJsonArray Array;
    if (!JsonArrayElements(Value, 0, Array))
        return QVariant();
    int const Count = GetItemArrayCount();
    QBitArray Bits;
    if (GetEnum() != nullptr)
    {
        // The literals of the set bits.
        Bits = QBitArray(Count, false);
        // A literal that cannot be resolved refuses the whole value, while one whose number lies
        // outside the array is skipped. With 4 bits, literals for 0 and 2 give 1010, element 0
        // first.
        for (QJsonValue const &Element : Array)
        {
            int Bit = 0;
            if (!JsonEnumValue(Element, Bit))
                return QVariant();
            if (Bit >= 0 && Bit < Count)
                Bits.setBit(Bit);
        }
    }
    else
    {
        // Starting from the default of this index lets a short array change just its leading
        // elements. With the default 1111, the input [false, 0] gives 0011, element 0 first.
        std::vector<int> Dims;
        GetIndexInList(LinearIndex, Dims);
        Bits = GetBoolArrayDefaultValue(Dims);
        for (int i = 0; i < Array.size(); ++i)
        {
            QJsonValue const Element = Array.at(i);
            bool Bit;
            if (Element.isBool())
                Bit = Element.toBool();
            else
            {
                // toInt(-1) answers -1 for strings, null and fractions such as 0.5, so these fail
                // the test below along with numbers other than 0 and 1.
                int const Number = Element.toInt(-1);
                if (Number != 0 && Number != 1)
                    return QVariant();
                Bit = Number == 1;
            }
            // Elements beyond the array's length are dropped, but they have already passed the
            // type test, so a bad surplus element still refuses the value.
            if (i < Bits.size())
                Bits.setBit(i, Bit);
        }
    }
    // Catches a default whose length does not fit the variable, since the loop above keeps
    // whatever length it started with.
    if (!VerifyVarValue(Bits))
        return QVariant();
    return QVariant(Bits);
}

// The list form, or with an enumeration the bit-field form.
bool CLASS_VARS_BOOL_ARRAY::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    // The list form is tried first. The bit field form hands the enumeration to the reader, so it
    // is open only to variables that have one.
    if (Text.List(QMetaType::QBitArray, Value))
        return true;
    return GetEnum() != nullptr && Text.Bitfield(*GetEnum(), Value);
}

// Element i is bit i modulo 32 of a bit field.
void CLASS_VARS_BOOL_ARRAY::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    QBitArray const Bits = Value.toBitArray();
    // The writer's wish for a list takes precedence over the variable's own flag.
    if (Text.BitsAsList() || !UseBitField)
        return Text.Bits(Bits);
    // Bits 0, 2 and 3 give 1 + 4 + 8 = 13. The unsigned 1u keeps the shift by 31 well defined.
    quint32 Number = 0;
    for (int I = 0; I < Bits.size(); ++I)
        if (Bits.testBit(I))
            Number |= 1u << (I % 32);
    Text.Unsigned(Number);
}

// With an enumeration, the names of the set bits alone.
void CLASS_VARS_BOOL_ARRAY::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM) const
{
    QBitArray const Bits = Value.toBitArray();
    CLASS_VARS_ENUM const *Enum = GetEnum();
    Json.BeginArray();
    for (int Bit = 0; Bit < Bits.size(); ++Bit)
    {
        // Without names the position carries the meaning, so false elements must be written too.
        // Bits 0 and 2 of three give [true,false,true], but just two names with an enumeration.
        if (Enum == nullptr)
            Json.Bool(Bits.testBit(Bit));
        else if (Bits.testBit(Bit))
            Json.Name(*Enum, Bit);
    }
    Json.EndArray();
}

void CLASS_VARS_BOOL_ARRAY::AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                                               QList<int> *)
{
    QBitArray const Bits = InternalGetValue(Sources, LinearIndex, QString());
    CLASS_VARS_ENUM const *Enum = GetEnum();
    Out.Append('[');
    // Tracks whether an element has been written, because with an enumeration leading false bits
    // are skipped. Testing for bit 0 instead would put a comma right after the bracket if bit 1
    // were the first one set.
    bool First = true;
    for (int Bit = 0; Bit < Bits.size(); ++Bit)
    {
        bool const Set = Bits.testBit(Bit);
        if (Enum != nullptr && !Set)
            continue;
        if (!First)
            Out.Append(',');
        First = false;
        // The literal is appended unchanged, so it must already be complete JSON text. The numbers
        // 4 and 5 are the lengths of the words without their terminator.
        if (Enum != nullptr)
            Out.Append(Enum->GetJsonLiteral(Bit));
        else if (Set)
            Out.Append("true", 4);
        else
            Out.Append("false", 5);
    }
    Out.Append(']');
}

bool CLASS_VARS_BOOL_ARRAY::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    Bytes.Bits(Value.toBitArray(), GetItemSize());
    return true;
}

void CLASS_VARS_BOOL_ARRAY::TrimQvbBits(CLASS_VARS_QVB_READER const &Bytes, QBitArray &Bits) const
{
    // Applies just to values carried as a bit field. A variable of 10 elements that was read as 32
    // bits keeps bits 0 to 9; a shorter array is left as it is.
    if (!Bytes.BitsAsList() && UseBitField && GetItemArrayCount() < Bits.size())
        Bits.truncate(GetItemArrayCount());
}

// With an enumeration, the bits of the names given (names it lacks skipped);
// without, one bit per element.
QVariant CLASS_VARS_BOOL_ARRAY::PresetFileValue(QJsonValue const &Json) const
{
    QJsonArray const Array = Json.toArray();
    CLASS_VARS_ENUM const *Enum = GetEnum();
    if (Enum == nullptr)
    {
        // The length follows the file and not the variable, and no size check is made here.
        // toBool() answers false for anything but a JSON bool, so the number 1 gives false,
        // whereas GetValueFromJson() takes it as true.
        QBitArray Bits(Array.size());
        for (int Bit = 0; Bit < Array.size(); ++Bit)
            Bits.setBit(Bit, Array.at(Bit).toBool());
        return QVariant(Bits);
    }
    QBitArray Bits = Enum->GetAllFalseBitArray();
    for (QJsonValue const &Element : Array)
    {
        // Out-of-range results are skipped, because setBit() requires an index inside the array.
        int const Bit = Enum->GetDigitalValue(VarsForms_ElementText(Element));
        if (Bit >= 0 && Bit < Bits.size())
            Bits.setBit(Bit);
    }
    return QVariant(Bits);
}

// Over the live default: the bits copied in order, or with enumerations each
// moved to the position of its name.
QVariant CLASS_VARS_BOOL_ARRAY::TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                                                     QStringList const &Sources, int *, bool *)
{
    // The cast below is valid only for a variable of the same type, so this test has to come
    // first.
    if (Stored->GetItemType() != GetItemType())
        return QVariant();
    auto *StoredBits = static_cast<CLASS_VARS_BOOL_ARRAY *>(Stored);
    // A copy, so that the default held in the store stays unchanged. Bits that nothing below
    // assigns keep the live default.
    QBitArray Copy = LinearGetBoolArrayDefaultValue(LiveIndex);
    QBitArray const Source = StoredBits->LinearGetBoolArrayValue(Sources, StoredIndex, QString());
    CLASS_VARS_ENUM const *StoredEnum = Stored->GetEnum();
    if (GetEnum() == nullptr)
    {
        int const Count =
            TranslatedElementCount(GetItemArrayCount(), Stored->GetItemArrayCount(), Source.size(), Copy.size());
        // The loop tests both lengths again besides Count, as testBit() and setBit() do no range
        // handling of their own.
        for (int i = 0; i < Count && i < Copy.size() && i < Source.size(); ++i)
            Copy.setBit(i, Source.testBit(i));
    }
    else
        for (int Value : StoredBits->GetEnumInList(StoredEnum))
        {
            // Value is the position in the stored array and Bit the one in the live array. A name
            // at 5 in the stored enumeration and at 2 in the live one copies source bit 5 to bit
            // 2.
            int const Bit = TranslateEnumValue(StoredEnum, GetEnum(), Value);
            if (Bit >= 0 && Bit < Copy.size() && Value >= 0 && Value < Source.size())
                Copy.setBit(Bit, Source.testBit(Value));
        }
    return QVariant(Copy);
}

QJsonObject CLASS_VARS_BOOL_ARRAY::ToJson()
{
    // Taken before the base builds its part and held until the return, so the flag is added under
    // the same lock.
    CLASS_VARS_LOCKER Locker(&Mutex);
    QJsonObject Json = CLASS_VARS_TYPED::ToJson();
    Json.insert("UseBitField", UseBitField);
    return Json;
}

void CLASS_VARS_BOOL_ARRAY::StoreRead(int LinearIndex, QString const &CacheKey, QBitArray const *Fallback,
                                      QBitArray &Out) const
{
    // Requires a store: unlike StoreDefault(), neither this nor StoreWrite() tests the pointer.
    Store->GetCacheValue(LinearIndex, Out, CacheKey, Fallback);
}

void CLASS_VARS_BOOL_ARRAY::StoreWrite(int LinearIndex, QBitArray const &Value, QString const &CacheKey)
{
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

QBitArray CLASS_VARS_BOOL_ARRAY::StoreDefault(int LinearIndex) const
{
    return Store != nullptr ? Store->GetDefaultValue(LinearIndex) : QBitArray();
}

// Writes 8 hex digits per 32 bits with the highest word first, so the text reads as one large
// number. For 33 bits with bits 0 and 32 set, the result is 0000000100000001. An empty array gives
// empty text.
QByteArray CLASS_VARS_BOOL_ARRAY::BitArrayToBitfieldArray(QBitArray const &Bits)
{
    QByteArray Text;
    // Rounds up, so 33 bits take (33 + 31) / 32 = 2 words.
    int const Words = (Bits.size() + 31) / 32;
    for (int Word = Words - 1; Word >= 0; --Word)
    {
        quint32 Value = 0;
        for (int k = 0; k < 32; ++k)
        {
            int const Bit = Word * 32 + k;
            // The last word may reach past the end of the array; those positions stay 0.
            if (Bit < Bits.size() && Bits.testBit(Bit))
                Value |= (1u << k);
        }
        // The padding matters for reading back, since the reverse function cuts the text into
        // groups of exactly 8 digits.
        Text.append(QByteArray::number(Value, 16).rightJustified(8, '0'));
    }
    return Text;
}

// Works from the end of the text, where the lowest word stands. Count sets the length of the
// result: positions the text does not cover stay false, and digits beyond it are ignored.
QBitArray CLASS_VARS_BOOL_ARRAY::BitfieldArrayToBitArray(QByteArray const &Text, int Count)
{
    QBitArray Bits(Count > 0 ? Count : 0, false);
    int const Groups = Text.size() / 8;
    // The extra round handles a shorter group at the front. With 12 digits, round 0 reads digits 4
    // to 11 and round 1 the first 4, as bits 32 and up. If the length is a multiple of 8, End is 0
    // in that round and the loop stops.
    for (int n = 0; n <= Groups; ++n)
    {
        int const End = Text.size() - n * 8;
        if (End <= 0 || n * 32 >= Bits.size())
            break;
        int const Start = End - 8 > 0 ? End - 8 : 0;
        bool Ok = false;
        // A group that is not valid hex leaves its 32 bits false, and the other groups are still
        // read.
        quint32 const Value = Text.mid(Start, End - Start).toUInt(&Ok, 16);
        for (int k = 0; k < 32; ++k)
        {
            int const Bit = n * 32 + k;
            if (Bit >= Bits.size())
                break;
            if (Ok && (Value & (1u << k)))
                Bits.setBit(Bit);
        }
    }
    return Bits;
}

QByteArray CLASS_VARS_BOOL_ARRAY::BitArrayToByteArray(QBitArray const &Bits)
{
    QByteArray Bytes(Bits.size(), '\0');
    for (int i = 0; i < Bits.size(); ++i)
        Bytes[i] = Bits.testBit(i) ? '\x01' : '\0';
    return Bytes;
}

QBitArray CLASS_VARS_BOOL_ARRAY::ByteArrayToBitArray(QByteArray const &Bytes)
{
    QBitArray Bits(Bytes.size(), false);
    // Only the byte value 1 counts as true; 2 or the character '1' gives false.
    for (int i = 0; i < Bytes.size(); ++i)
        Bits.setBit(i, Bytes.at(i) == '\x01');
    return Bits;
}

QBitArray CLASS_VARS_BOOL_ARRAY::BoolListToBitArray(QList<bool> const &List)
{
    QBitArray Bits(List.size(), false);
    for (int i = 0; i < List.size(); ++i)
        Bits.setBit(i, List.at(i));
    return Bits;
}

// An empty array passes this test and also the one for all true, so callers that need at least one
// bit must check the size themselves.
bool CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(QBitArray const &Bits)
{
    return Bits == QBitArray(Bits.size(), false);
}

bool CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToTrue(QBitArray const &Bits)
{
    return Bits == QBitArray(Bits.size(), true);
}
