/*
 * Implements variables whose every index holds a fixed-length list of elements of one base type,
 * with limits for each element. The public accessors only choose hooks and cache key and then
 * enter the shared typed paths, which call back here for length checks, element checks and store
 * access. Lists from JSON, preset files or a stored variable are brought to the element type or
 * translated through the enumeration first. The store knows the length, limits and base type, so
 * without one the length is 0 and only an empty list fits.
 */
#include "VARSMANAGER_ClassVarsVariantArray.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemVariantArray.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

// The template's bodies are visible only where the Impl header is included; this line generates
// them for the list type so that other files can link to them.
template class CLASS_VARS_TYPED<CLASS_VARS_VARIANT_ARRAY, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>;

char const *CLASS_VARS_VARIANT_ARRAY::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray";
}

// The macro picks up the constructor parameters by name, so both constructors that use it must
// keep exactly these names.
#define VARS_LIST_BASE_ARGS                                                                                   \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, VARIANT_ARRAY, Parent

// A JSON number as an element of the list's type. Qt reads an integral
// number as a qlonglong, which the element check refuses for 32-bit lists,
// and a fraction as a double; both become the list's type, a fraction cut
// toward zero as the integer variables do. A number outside the type stays a
// double so that the range check refuses it with its trace.
static QVariant JsonListElement(QJsonValue const &Json, int Base)
{
    // Texts stay texts. A JSON boolean or null becomes a type that VerifyVarValue does not know,
    // and is refused there.
    if (!Json.isDouble())
        return Json.toVariant();
    double const X = Json.toDouble();
    // The open bounds admit exactly what still fits after the cut: 2147483647.9 becomes
    // 2147483647, while 2147483648 stays a double. Testing before the cast is needed because
    // converting a double that does not fit an int is undefined.
    if (Base == QMetaType::Int && X > -2147483649.0 && X < 2147483648.0)
        return QVariant(static_cast<int>(X));
    // The same for unsigned: -0.5 becomes 0 and 4294967295.5 becomes 4294967295, but -1 stays a
    // double.
    if (Base == QMetaType::UInt && X > -1.0 && X < 4294967296.0)
        return QVariant(static_cast<unsigned int>(X));
    return QVariant(X);
}

static QList<QVariant> Repeat(QVariant const &Value, unsigned int Count)
{
    QList<QVariant> List;
    // The second limit is the largest int, which keeps the list's size within what an int can
    // count. A count of 0 gives an empty list.
    for (unsigned int i = 0; i < Count && i < 0x7FFFFFFFu; ++i)
        List.append(Value);
    return List;
}

CLASS_VARS_VARIANT_ARRAY::CLASS_VARS_VARIANT_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, QVariant const &Min, QVariant const &Max, QVariant const &Default,
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
    QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get,
    T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
    CLASS_VARS_ENUM const *Enum, unsigned int ItemArrayCount, unsigned short Chars, QMetaType::Type BaseItemType,
    QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_LIST_BASE_ARGS), CharCount(Chars)
{
    SetCallbacks(Get, Set, Init, Check);
    // One scalar limit or default serves all elements: a minimum of 0 with 3 elements becomes [0,
    // 0, 0]. The store is built in the body because GetItemCount() needs the finished base class.
    // The default callback goes to the store and not to SetCallbacks.
    AdoptStore(new CLASS_VARS_ITEM_VARIANT_ARRAY(
        Repeat(Min, ItemArrayCount), Repeat(Max, ItemArrayCount), HasCache, Repeat(Default, ItemArrayCount),
        GetItemCount(), static_cast<int>(ItemArrayCount), Enum, BaseItemType, Info, DefaultFct));
}

CLASS_VARS_VARIANT_ARRAY::CLASS_VARS_VARIANT_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, QVariant const &Min, QVariant const &Max, QList<T_LIST> const *Defaults,
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
    QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get,
    T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
    CLASS_VARS_ENUM const *Enum, unsigned int ItemArrayCount, unsigned short Chars, QMetaType::Type BaseItemType,
    QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_LIST_BASE_ARGS), CharCount(Chars)
{
    SetCallbacks(Get, Set, Init, Check);
    // The defaults arrive here as ready lists and are passed on as given; only the two limits are
    // repeated for each element.
    AdoptStore(new CLASS_VARS_ITEM_VARIANT_ARRAY(Repeat(Min, ItemArrayCount), Repeat(Max, ItemArrayCount), HasCache,
                                                 Defaults, GetItemCount(), static_cast<int>(ItemArrayCount), Enum,
                                                 BaseItemType, Info, DefaultFct));
}

CLASS_VARS_VARIANT_ARRAY::CLASS_VARS_VARIANT_ARRAY(QJsonObject const &Json,
                                                   QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                                   QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable,
                                                   QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    // The character count is taken only if the store could be built. The mask keeps the low 16
    // bits, so 65537 would be read as 1, and a value that is not an integer number counts as 0.
    if (BuildStoreFromJson(Json, IndexTable, EnumTable) && Json.contains("ItemCharCount"))
        CharCount = static_cast<unsigned short>(Json.value("ItemCharCount").toInt(0) & 0xFFFF);
}

CLASS_VARS_VARIANT_ARRAY::~CLASS_VARS_VARIANT_ARRAY() = default;

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::GetVariantArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    // The last argument asks for the hooks, so BeforeGet can refuse this read and AfterGet is told
    // of it.
    return IndexedGet(Sources, QString(), Index, "GetVariantArray", __LINE__, true);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::GetVariantArrayValue(QStringList const &Sources,
                                                               T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, QString(), Index, "GetVariantArrayValue", __LINE__, false);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::MultiCacheGetVariantArray(QStringList const &Sources, QString const &CacheKey,
                                                                    T_VARS_INDEX_VALUES const &Index)
{
    // A read from a named cache runs without the get hooks, like GetVariantArrayValue.
    return IndexedGet(Sources, CacheKey, Index, "MultiCacheGetVariantArray", __LINE__, false);
}

void CLASS_VARS_VARIANT_ARRAY::SetVariantArray(QStringList const &Sources, T_LIST const &Value,
                                               T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, QString(), Index, "SetVariantArray", __LINE__);
}

void CLASS_VARS_VARIANT_ARRAY::MultiCacheSetVariantArray(QStringList const &Sources, T_LIST const &Value,
                                                         QString const &CacheKey, T_VARS_INDEX_VALUES const &Index)
{
    // Unlike the matching read, a write to a named cache takes the full way through InternalSet,
    // with hooks, checks and the signal.
    IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSetVariantArray", __LINE__);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::LinearGetArray(QStringList const &Sources, int LinearIndex,
                                                         QString const &CacheKey)
{
    return InternalGet(Sources, LinearIndex, CacheKey);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::LinearGetArrayValue(QStringList const &Sources, int LinearIndex,
                                                              QString const &CacheKey)
{
    return InternalGetValue(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_VARIANT_ARRAY::LinearSetArray(QStringList const &Sources, T_LIST const &Value, int LinearIndex,
                                              QString const &CacheKey)
{
    InternalSet(Sources, Value, LinearIndex, CacheKey);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::GetVariantArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return IndexedDefault(Index, "GetVariantArrayDefaultValue", __LINE__);
}

// Gives a reference where GetVariantArrayDefaultValue gives a copy; a caller that wants to alter
// the list has to copy it first, as TranslateStoredValue does.
QList<QVariant> const &CLASS_VARS_VARIANT_ARRAY::LinearGetArrayDefaultValue(int LinearIndex) const
{
    return LinearDefaultRef(LinearIndex);
}

QMetaType::Type CLASS_VARS_VARIANT_ARRAY::GetBaseItemType() const
{
    return Store != nullptr ? Store->GetBaseItemType() : QMetaType::UnknownType;
}

QMetaType::Type CLASS_VARS_VARIANT_ARRAY::GetSubtype() const
{
    return Store != nullptr ? Store->GetSubtype() : QMetaType::UnknownType;
}

int CLASS_VARS_VARIANT_ARRAY::GetItemArrayCount() const
{
    // The 0 makes SizeCheck accept only an empty list while there is no store.
    return Store != nullptr ? Store->GetItemArrayCount() : 0;
}

QVariant CLASS_VARS_VARIANT_ARRAY::GetMaxValue() const
{
    return Store != nullptr ? Store->GetMax() : QVariant();
}

QVariant CLASS_VARS_VARIANT_ARRAY::GetMinValue() const
{
    return Store != nullptr ? Store->GetMin() : QVariant();
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::RefusedReadValue(int LinearIndex) const
{
    // An index outside the range falls back to the default of index 0: with 10 items, index 12
    // gives the default of item 0, while a read refused by a hook at index 3 gives that of item 3.
    return StoreDefault(LinearIndex >= 0 && LinearIndex < GetItemCount() ? LinearIndex : 0);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::TranslationRefusedDefault() const
{
    // When the index translation is refused, the list of minimum values stands in for a default.
    return Store != nullptr ? Store->GetTabMin() : T_LIST();
}

// InternalSet asks this before any hook, so a list of the wrong length is traced and dropped
// without BeforeSet or AfterNotChange hearing of it.
bool CLASS_VARS_VARIANT_ARRAY::PreCheck(T_LIST const &Value) const
{
    return SizeCheck(Value.size(), "InternalSet", __LINE__, "Wrong Array size for ");
}

// Repeats the length test for values written straight to the cache, which do not pass through
// PreCheck.
bool CLASS_VARS_VARIANT_ARRAY::CacheWriteCheck(T_LIST const &Value) const
{
    return SizeCheck(Value.size(), "CacheWriteVarValue", __LINE__, "Wrong Array size for ");
}

// Accepts a list only if its length is right and every element fits. Each element is judged by its
// own type, which must belong to the same family as the base type: int, unsigned and double may
// stand in for one another, 64-bit integers form a second family, and texts match only texts. The
// first element that fails is traced and ends the check.
bool CLASS_VARS_VARIANT_ARRAY::VerifyVarValue(T_LIST const &Value) const
{
    if (!SizeCheck(Value.size(), "VerifyVarValue", __LINE__, "Wrong list size for "))
        return false;
    // Without a store the expected length is 0, so only an empty list gets this far, and there are
    // no limits to compare with.
    if (Store == nullptr)
        return Value.isEmpty();
    int const Base = GetBaseItemType();
    T_LIST const &Min = Store->GetTabMin();
    T_LIST const &Max = Store->GetTabMax();
    for (int i = 0; i < Value.size(); ++i)
    {
        QVariant const &Element = Value.at(i);
        int const Type = static_cast<int>(Element.type());
        if (Type == QMetaType::Int || Type == QMetaType::UInt || Type == QMetaType::Double)
        {
            // A double holds every 32-bit integer exactly, so signed, unsigned and fractional
            // elements can share one comparison without sign trouble.
            double const X = Element.toDouble();
            // value(i) gives an invalid QVariant past the end of the list, which reads as 0, so a
            // limit list that is too short cannot cause an access out of range.
            double const Lo = Min.value(i).toDouble();
            double const Hi = Max.value(i).toDouble();
            bool const BaseOk = Base == QMetaType::Int || Base == QMetaType::UInt || Base == QMetaType::Double;
            // NaN fails the range like any value outside it.
            if (!BaseOk || !(X >= Lo && X <= Hi))
            {
                TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                           "Wrong value for " + Name + " : " + QString::number(X, 'g', 6) + " the range is [" +
                               QString::number(Lo, 'g', 6) + ":" + QString::number(Hi, 'g', 6) + "]");
                return false;
            }
        }
        else if (Type == QMetaType::LongLong || Type == QMetaType::ULongLong)
        {
            qlonglong const X = Element.toLongLong();
            qlonglong const Lo = Min.value(i).toLongLong();
            qlonglong const Hi = Max.value(i).toLongLong();
            bool const BaseOk = Base == QMetaType::LongLong || Base == QMetaType::ULongLong;
            if (!BaseOk || X < Lo || X > Hi)
            {
                TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                           "Wrong value for " + Name + " : " + QString::number(X) + " the range is [" +
                               QString::number(Lo) + ":" + QString::number(Hi) + "]");
                return false;
            }
        }
        else if (Type == QMetaType::QString)
        {
            // CharCount is the longest length allowed: with 8, a text of 8 characters passes and
            // one of 9 is refused. A text in a list of numbers ends up in the same trace.
            if (Base != QMetaType::QString || Element.toString().size() > CharCount)
            {
                TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                           "Wrong string size for " + Name + " must be " + QString::number(CharCount) + " characters");
                return false;
            }
        }
        else
        {
            // An invalid element has no type name, so the trace shows an empty one instead of
            // passing a null pointer on.
            char const *TypeName = Element.isValid() ? QMetaType::typeName(Type) : nullptr;
            TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                       "Unknown type " + QString::fromLatin1(TypeName != nullptr ? TypeName : ""));
            return false;
        }
    }
    return true;
}

bool CLASS_VARS_VARIANT_ARRAY::CheckValue(QVariant const &Value) const
{
    // A value that is no list converts to an empty one, which the length check refuses as long as
    // items have elements.
    return VerifyVarValue(Value.toList());
}

bool CLASS_VARS_VARIANT_ARRAY::GivesEveryElement(QJsonValue const &Value) const
{
    return IsWholeJsonArray(Value);
}

// Builds a full list from the JSON elements laid over the item's default: with a default of [1, 2,
// 3], an accepted array [7] gives [7, 2, 3]. An invalid QVariant means refusal, and one bad
// element refuses the whole value.
QVariant CLASS_VARS_VARIANT_ARRAY::GetValueFromJson(QJsonValue const &Value, int LinearIndex) const
{
    QJsonArray Array;
    if (!JsonArrayElements(Value, 1, Array))
        return QVariant();
    std::vector<int> Dims;
    // The default is asked for by dimension values, so the linear index is first taken apart into
    // them.
    GetIndexInList(LinearIndex, Dims);
    T_LIST List = GetVariantArrayDefaultValue(Dims);
    bool const Named = GetEnum() != nullptr;
    for (int i = 0; i < Array.size() && i < List.size(); ++i)
    {
        int Number = 0;
        // With an enumeration every element has to resolve to one of its values; the first that
        // does not ends the conversion.
        if (Named && !JsonEnumValue(Array.at(i), Number))
            return QVariant();
        // An enumerated element is stored as an int even in an unsigned list, which VerifyVarValue
        // accepts because both belong to the same family.
        List[i] = Named ? QVariant(Number) : JsonListElement(Array.at(i), GetBaseItemType());
    }
    // The finished list is verified as a whole, so default elements that were kept are checked
    // against the limits as well.
    return VerifyVarValue(List) ? QVariant(List) : QVariant();
}

QJsonObject CLASS_VARS_VARIANT_ARRAY::ToJson()
{
    // The typed ToJson takes the lock again; holding it here keeps the store's part and the
    // character count in one locked step.
    CLASS_VARS_LOCKER Locker(&Mutex);
    QJsonObject Json = CLASS_VARS_TYPED::ToJson();
    // The JSON constructor reads the count back under this same key.
    Json.insert("ItemCharCount", static_cast<int>(CharCount));
    return Json;
}

// A list of numbers of the element type, or of quoted texts.
bool CLASS_VARS_VARIANT_ARRAY::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    QMetaType::Type const Base = GetBaseItemType();
    // Only texts need their own reader; for the other base types the reader is told which element
    // type to produce.
    return Base == QMetaType::QString ? Text.StringList(Value) : Text.List(Base, Value);
}

// A value that is no list is written as a list of that one value.
void CLASS_VARS_VARIANT_ARRAY::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    Text.List(Value.type() == QVariant::List ? Value.toList() : QList<QVariant>{Value});
}

// The protocol gives int and unsigned elements as numbers or names and text
// elements as strings, and leaves out elements of any other type; a preset
// file gives every element by name with an enumeration, else as the JSON
// library converts it.
void CLASS_VARS_VARIANT_ARRAY::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value,
                                         T_VARS_JSON_FORM Form) const
{
    CLASS_VARS_ENUM const *Enum = GetEnum();
    int const Base = GetBaseItemType();
    Json.BeginArray();
    for (QVariant const &Element : Value.toList())
    {
        if (Form == VARS_JSON_PRESET_FILE)
        {
            // Going through a double serves integer and fractional elements alike: 2.9 is looked
            // up as 2 and -2.9 as -2.
            if (Enum != nullptr)
                Json.Name(*Enum, static_cast<int>(std::trunc(Element.toDouble())));
            else
                Json.Converted(Element);
        }
        else if (Base == QMetaType::Int || Base == QMetaType::UInt)
        {
            // The element is read according to the base type, so an unsigned value is taken as
            // unsigned first and only then turned into an int for the name.
            if (Enum != nullptr)
                Json.Name(*Enum, Base == QMetaType::Int ? Element.toInt() : int(Element.toUInt()));
            else
                Json.Number(Element.toDouble());
        }
        else if (Base == QMetaType::QString)
            Json.String(Element.toString());
        else
            Json.LeftOut(Base);
    }
    Json.EndArray();
}

bool CLASS_VARS_VARIANT_ARRAY::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    // The declared element count goes along separately, because the list made from Value may have
    // another length, down to empty for a value that is no list.
    return Bytes.List(GetBaseItemType(), Value.toList(), GetItemArrayCount());
}

bool CLASS_VARS_VARIANT_ARRAY::ReadQvbIntegers(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const
{
    return Bytes.Integers(GetBaseItemType(), Value);
}

bool CLASS_VARS_VARIANT_ARRAY::WritePresetFileValue(CLASS_VARS_JSON_WRITER &Json, int LinearIndex)
{
    // Unlike the template's version this reads through InternalGetValue, so writing a preset file
    // does not run the get hooks for lists.
    WriteJson(Json, QVariant(InternalGetValue(VAR_EVT_SRC_INTERNAL, LinearIndex, QString())), VARS_JSON_PRESET_FILE);
    return true;
}

// With an enumeration, each element's value by name; else the JSON library's list.
QVariant CLASS_VARS_VARIANT_ARRAY::PresetFileValue(QJsonValue const &Json) const
{
    CLASS_VARS_ENUM const *Enum = GetEnum();
    if (Enum == nullptr)
        return QVariant(Json.toArray().toVariantList());
    QList<QVariant> List;
    // JSON that is no array gives an empty list here. SetFromPresetFile passes the result to
    // InternalSet, whose PreCheck refuses a list of the wrong length.
    for (QJsonValue const &Element : Json.toArray())
        List << Enum->GetDigitalValue(VarsForms_ElementText(Element));
    return QVariant(List);
}

// Over the live default: the elements copied in order (each of the live
// element's type again: numbers read back from JSON are 64-bit), or with
// enumerations the live value of each number's name. Elements of another
// type are not translated.
QVariant CLASS_VARS_VARIANT_ARRAY::TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                                                        QStringList const &Sources, int *LeftOut, bool *)
{
    // Equal item types are also what makes the static_cast below valid; without this test a
    // variable of another class could be read as a list.
    if (Stored->GetItemType() != GetItemType())
        return QVariant();
    // Starting from a copy of the live default means that elements not replaced below keep their
    // default. The stored list is then read without hooks.
    QList<QVariant> Copy = LinearGetArrayDefaultValue(LiveIndex);
    QList<QVariant> const Source =
        static_cast<CLASS_VARS_VARIANT_ARRAY *>(Stored)->LinearGetArrayValue(Sources, StoredIndex, QString());
    int const Count =
        TranslatedElementCount(GetItemArrayCount(), Stored->GetItemArrayCount(), Source.size(), Copy.size());
    // The two size tests keep every access within both lists, whatever count was worked out above.
    for (int i = 0; i < Count && i < Copy.size() && i < Source.size(); ++i)
    {
        if (GetEnum() == nullptr)
        {
            QVariant Element = Source.at(i);
            int const LiveType = Copy.at(i).userType();
            // A stored 64-bit 5 becomes an int 5 when the live default's element is an int. If the
            // live element is invalid or the types cannot be converted, the stored element is
            // taken as it is.
            if (Copy.at(i).isValid() && Element.userType() != LiveType && Element.canConvert(LiveType))
                Element.convert(LiveType);
            Copy[i] = Element;
            continue;
        }
        int const ElementType = static_cast<int>(Source.at(i).type());
        if (ElementType != QMetaType::Int && ElementType != QMetaType::UInt && ElementType != QMetaType::Double)
        {
            // A stored element that is not one of these number types is counted and leaves the
            // live default in place. LeftOut must therefore point to a counter whenever the live
            // variable has an enumeration.
            ++*LeftOut;
            continue;
        }
        int const Translated = TranslateEnumValue(Stored->GetEnum(), GetEnum(), Source.at(i).toInt());
        // A result of -1 leaves the live default in this position, and LeftOut is not raised here
        // for it.
        if (Translated != -1)
            Copy[i] = QVariant(Translated);
    }
    return QVariant(Copy);
}

void CLASS_VARS_VARIANT_ARRAY::StoreRead(int LinearIndex, QString const &CacheKey, T_LIST const *Fallback,
                                         T_LIST &Out) const
{
    // Store must not be null here; ReadStore and CacheReadVarValue test for it before they call
    // this method.
    Store->GetCacheValue(static_cast<unsigned int>(LinearIndex), Out, CacheKey, Fallback);
}

void CLASS_VARS_VARIANT_ARRAY::StoreWrite(int LinearIndex, T_LIST const &Value, QString const &CacheKey)
{
    // The same condition holds for writing: CacheWriteVarValue and ResetVar reach this only with a
    // store present.
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::StoreDefault(int LinearIndex) const
{
    // Tests for the store itself, since the default and refused-read paths call it without looking
    // first; without a store the default is an empty list.
    return Store != nullptr ? Store->GetDefaultValue(static_cast<unsigned int>(LinearIndex)) : T_LIST();
}
