/*
 * Implements building and serialising for items that hold one plain value per linear index.
 * BuildInCode() finishes an item whose constructor has already set limits and default, while
 * BuildFromJson() fills everything from a QJsonObject. ToJson() writes the same keys back. Small
 * overloads and specialisations per value type translate between T, JSON and enumeration numbers,
 * so the template bodies stay free of type cases.
 */
#include "VARSMANAGER_ClassVarsItemScalar.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>


namespace
{
// Has no general body on purpose of the build: a new T needs its own specialisation before the
// template can be used with it.
template <typename T> T FromJsonValue(QJsonValue const &Value);
template <> bool FromJsonValue<bool>(QJsonValue const &Value)
{
    // Only a JSON boolean can give true; the number 1 reads as false.
    return Value.toBool(false);
}
template <> float FromJsonValue<float>(QJsonValue const &Value)
{
    return Value.isDouble() ? static_cast<float>(Value.toDouble()) : 0.0f;
}
template <> QString FromJsonValue<QString>(QJsonValue const &Value)
{
    return Value.toString();
}
template <> int FromJsonValue<int>(QJsonValue const &Value)
{
    return CLASS_VARS_ITEM::JsonInt32(Value);
}
template <> unsigned int FromJsonValue<unsigned int>(QJsonValue const &Value)
{
    // Keeps the low 32 bits, so a 64-bit value of -1 becomes 4294967295 and 4294967296 becomes 0.
    return static_cast<unsigned int>(static_cast<quint64>(CLASS_VARS_ITEM::JsonInt64(Value)) & 0xFFFFFFFFu);
}

QJsonValue ToJsonValue(bool Value)
{
    return QJsonValue(Value);
}
QJsonValue ToJsonValue(float Value)
{
    return QJsonValue(static_cast<double>(Value));
}
QJsonValue ToJsonValue(QString const &Value)
{
    return QJsonValue(Value);
}
QJsonValue ToJsonValue(int Value)
{
    return QJsonValue(static_cast<double>(Value));
}
QJsonValue ToJsonValue(unsigned int Value)
{
    // A double represents each 32-bit integer exactly, so 4294967295 keeps its value.
    return QJsonValue(static_cast<double>(Value));
}

// The integer an enumerated value is named by (truncated toward zero).
int EnumKey(float Value)
{
    return CLASS_VARS_ITEM::TruncatedInt32(static_cast<double>(Value));
}
int EnumKey(int Value)
{
    return Value;
}
int EnumKey(unsigned int Value)
{
    // Values above 2147483647 map to negative keys on the usual two's complement platforms:
    // 4294967295 is looked up as -1. FromEnumValue() reverses this.
    return static_cast<int>(Value);
}
int EnumKey(bool Value)
{
    return Value ? 1 : 0;
}
int EnumKey(QString const &)
{
    // Exists so that ToJson() compiles for QString; the key is requested only for numeric items
    // with an enumeration.
    return 0;
}

template <typename T> T FromEnumValue(int Value)
{
    return static_cast<T>(Value);
}
template <> QString FromEnumValue<QString>(int Value)
{
    // Text items get the decimal digits, so 12 becomes "12".
    return QString::number(Value);
}
template <> unsigned int FromEnumValue<unsigned int>(int Value)
{
    return static_cast<unsigned int>(Value);
}
} // namespace

// True when Text is exactly one of the enumeration's names; its value in *Value.
bool VarsItemHlp_EnumName(CLASS_VARS_ENUM const *Enum, QString const &Text, int *Value)
{
    // The result -1 is ambiguous: it means no match, but may also be a real enumeration value. The
    // second test settles it by checking whether -1 is named Text, and then -1 is returned as the
    // value.
    int const Found = Enum->GetDigitalValue(Text);
    if (Found != -1 ||
        (Enum->GetValues() != nullptr && Enum->GetValues()->contains(-1) && Enum->GetValues()->value(-1) == Text))
    {
        *Value = Found;
        return true;
    }
    return false;
}

template <typename T>
CLASS_VARS_ITEM_SCALAR<T>::CLASS_VARS_ITEM_SCALAR(char const *Path, char const *Name, unsigned short Size, int Count,
                                                  bool HasCacheArg, bool HasDefaultArg, bool HasCustomDefaultArg,
                                                  CLASS_VARS_ITEM::T_TYPE Type, CLASS_VARS_ENUM const *EnumArg,
                                                  QString const &InfoArg)
    : CLASS_VARS_ITEM_TYPED<T>(Path, Name, Size, Count, HasCacheArg, HasDefaultArg, HasCustomDefaultArg, Type, EnumArg,
                               InfoArg)
{
}

template <typename T>
CLASS_VARS_ITEM_SCALAR<T>::CLASS_VARS_ITEM_SCALAR(char const *Path, char const *Name)
    : CLASS_VARS_ITEM_TYPED<T>(Path, Name)
{
}

template <typename T>
void CLASS_VARS_ITEM_SCALAR<T>::BuildInCode(T_FORM Form, QList<T> const *List, DEFAULT_FCT const &Fct,
                                            char const *ListSizeMessage)
{
    // A refused count ends the build before any default is taken and before Complete().
    if (!this->CheckCount())
        return;
    if (Form == FORM_LIST)
    {
        // The null test comes first, so a missing list is never dereferenced; the build then goes
        // on with the single default set by the constructor.
        if (List != nullptr && !this->TakeDefaultList(*List, Fct, ListSizeMessage))
            return;
    }
    else
        this->ApplyDefaultFunction(Fct);
    this->Complete();
}

template <typename T>
void CLASS_VARS_ITEM_SCALAR<T>::BuildFromJson(QJsonObject const &Json,
                                              QHash<QString, CLASS_VARS_ENUM const *> const *Enums,
                                              CLASS_VARS_ITEM::T_TYPE Type, bool IsNumeric)
{
    Numeric = IsNumeric;
    if (CLASS_VARS_ITEM::GetTypeFromJson(Json) != Type)
        return;
    // Missing limits are refused outright, since Min also becomes the neutral value.
    if (Numeric && (!Json.contains("Min") || !Json.contains("Max")))
        return;
    // Must precede the rest, because ItemCount, DefaultFlag and Enum are used from here on.
    if (!this->FromJson(Json, Enums))
        return;
    if (Numeric)
    {
        Min = FromJsonValue<T>(Json.value("Min"));
        Max = FromJsonValue<T>(Json.value("Max"));
        // Set before the defaults are read, as the last default branch falls back to Neutral.
        this->Neutral = Min;
    }
    if (Json.contains("TabDefault"))
    {
        QJsonArray const Tab = Json.value("TabDefault").toArray();
        // A table of 3 defaults for an item of 4 indexes is refused rather than padded.
        if (Tab.size() != this->ItemCount)
            return;
        QVector<T> *Defaults = new QVector<T>();
        Defaults->reserve(Tab.size());
        for (QJsonValue const &Entry : Tab)
            Defaults->append(FromJsonValue<T>(Entry));
        // No return lies between the allocation and this line, so the list needs no cleanup path.
        this->TabDefault = Defaults;
    }
    else if (Json.contains("SingleDefault"))
        this->SingleDefault = FromJsonValue<T>(Json.value("SingleDefault"));
    else if (this->DefaultFlag)
        return;
    else
        this->SingleDefault = this->Neutral;

    if (Json.contains("Values"))
    {
        QJsonObject const Values = Json.value("Values").toObject();
        qint64 const Count = CLASS_VARS_ITEM::JsonInt64(Json.value("ValuesCount"));
        // The stated count must match the entries found and cannot exceed the number of indexes.
        if (Values.size() != Count || Count > this->ItemCount)
            return;
        // Names count only for numeric items; other types store their JSON value directly even
        // when an enumeration is set.
        bool const ByName = Numeric && this->Enum != nullptr;
        QHash<int, T> *Live = new QHash<int, T>();
        for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
        {
            int Index = 0;
            if (!VarsItemHlp_ParseIndexKey(It.key(), this->ItemCount, &Index))
            {
                // Live has not been handed over yet, so one bad index key frees it and abandons
                // the item.
                delete Live;
                return;
            }
            QJsonValue const Value = It.value();
            if (ByName)
            {
                int EnumValue = 0;
                // An unknown name drops just this entry, unlike in the byte-array item, where it
                // refuses the whole item.
                if (Value.isString() && VarsItemHlp_EnumName(this->Enum, Value.toString(), &EnumValue))
                    Live->insert(Index, FromEnumValue<T>(EnumValue));
                else if (Value.isDouble())
                    Live->insert(Index, FromJsonValue<T>(Value));
                // Any other entry is left out: the index reads its default.
            }
            else
                Live->insert(Index, FromJsonValue<T>(Value));
        }
        // Passed on after the loop, once no further failure can occur.
        this->InsertInstance(QString(), Live);
    }
    // Reached only when all checks have passed; ToJson() writes limits, defaults and values only
    // with this flag set.
    this->Valid = true;
}

template <typename T> QJsonObject CLASS_VARS_ITEM_SCALAR<T>::ToJson() const
{
    QJsonObject Json = CLASS_VARS_ITEM::ToJson();
    // An invalid item still yields the base part of the form, without limits or values.
    if (!this->Valid)
        return Json;
    if (Numeric)
    {
        Json.insert("Min", ToJsonValue(Min));
        Json.insert("Max", ToJsonValue(Max));
    }
    bool const ByName = Numeric && this->Enum != nullptr;
    auto const WriteValue = [this, ByName](T const &Stored) {
        QJsonValue Value = ToJsonValue(Stored);
        if (ByName)
        {
            // A value without a name stays a number so that it reads back.
            QString const Name = this->Enum->GetLiteralValue(EnumKey(Stored));
            // With 2 named "RED", a stored 2 is written as "RED"; a 7 without a name is written as
            // 7.
            if (!Name.isEmpty())
                Value = Name;
        }
        return Value;
    };
    // Defaults go out through plain ToJsonValue(), because BuildFromJson() reads them without
    // looking up names.
    this->InsertStoredJson(Json, WriteValue, [](T const &Entry) { return ToJsonValue(Entry); });
    return Json;
}

// The template bodies are in this .cpp, so a further value type must be added here, along with its
// conversion helpers above.
template class CLASS_VARS_ITEM_SCALAR<bool>;
template class CLASS_VARS_ITEM_SCALAR<float>;
template class CLASS_VARS_ITEM_SCALAR<int>;
template class CLASS_VARS_ITEM_SCALAR<unsigned int>;
template class CLASS_VARS_ITEM_SCALAR<QString>;
