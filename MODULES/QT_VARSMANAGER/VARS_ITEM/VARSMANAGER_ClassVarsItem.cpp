/*
 * Keeps the descriptive fields shared by the value stores, converts them to and from JSON, and
 * offers the number conversions used when reading. FromJson fills the fields but leaves Valid
 * alone: a derived store sets it once its own data has been accepted, and until then ToJson
 * returns an empty object. MetaType comes from the Info text through SetType, independently of
 * ItemType.
 */
#include "VARSMANAGER_ClassVarsItem.h"

#include "QT_UTILS/UTILS_Json.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>

#include <cmath>

// Indexed by T_TYPE from BOOL to VARIANT_ARRAY, so the order must follow the enum. GetTypeFromJson
// searches the same texts, which makes them part of the stored form.
static char const *const TypeTexts[] = {"BOOL",   "UNSIGNED",   "SIGNED",     "FLOAT",
                                        "STRING", "BOOL_ARRAY", "BYTE_ARRAY", "VARIANT_ARRAY"};

CLASS_VARS_ITEM::CLASS_VARS_ITEM(unsigned short Size, int Count, bool HasCacheArg, bool HasDefaultArg,
                                 bool HasCustomDefaultArg, T_TYPE const &Type, CLASS_VARS_ENUM const *EnumArg,
                                 QString const &InfoArg)
    : ItemSize(Size), ItemCount(Count), CacheFlag(HasCacheArg), DefaultFlag(HasDefaultArg),
      CustomDefaultFlag(HasCustomDefaultArg), Info(InfoArg), ItemType(Type), Enum(EnumArg)
{
    SetType(InfoArg);
}

CLASS_VARS_ITEM::CLASS_VARS_ITEM() = default;

CLASS_VARS_ITEM::~CLASS_VARS_ITEM() = default;

int CLASS_VARS_ITEM::MetaTypeFromText(QString const &Text)
{
    // Read once per variable built: the length is compared before the text.
    static struct
    {
        QLatin1String Text;
        int Type;
    } const Table[] = {
        {QLatin1String("BOOL"), QMetaType::Bool},           {QLatin1String("BYTE"), QMetaType::UChar},
        {QLatin1String("SBYTE"), QMetaType::SChar},         {QLatin1String("WORD"), QMetaType::UShort},
        {QLatin1String("SWORD"), QMetaType::Short},         {QLatin1String("DWORD"), QMetaType::UInt},
        {QLatin1String("SDWORD"), QMetaType::Int},          {QLatin1String("QWORD"), QMetaType::ULongLong},
        {QLatin1String("SQWORD"), QMetaType::LongLong},     {QLatin1String("FLOAT"), QMetaType::Float},
        {QLatin1String("STRING"), QMetaType::QString},      {QLatin1String("QVARIANT"), QMetaType::QVariant},
        {QLatin1String("TAB_BOOL"), QMetaType::QBitArray},  {QLatin1String("MAP_ENUM"), QMetaType::QBitArray},
        {QLatin1String("TAB_BYTE"), QMetaType::QByteArray},
    };
    for (auto const &Entry : Table)
        if (Text.size() == Entry.Text.size() && Text == Entry.Text)
            return Entry.Type;
    // This test must come after the table: TAB_BOOL and TAB_BYTE have types of their own there,
    // and any other TAB_ text, such as TAB_WORD, becomes a variant list.
    if (Text.startsWith(QLatin1String("TAB_")))
        return QMetaType::QVariantList;
    return QMetaType::UnknownType;
}

void CLASS_VARS_ITEM::SetType(QString const &Text)
{
    MetaType = MetaTypeFromText(Text);
}

QString CLASS_VARS_ITEM::GetTypeText(T_TYPE Type)
{
    // INVALID lies one past the last text, so the range test also keeps it from indexing the
    // table.
    if (Type >= BOOL && Type <= VARIANT_ARRAY)
        return QString::fromLatin1(TypeTexts[Type]);
    return QStringLiteral("INVALID");
}

CLASS_VARS_ITEM::T_TYPE CLASS_VARS_ITEM::GetTypeFromJson(QJsonObject const &Json)
{
    if (!Json.contains("Type"))
        return INVALID;
    QString const Text = Json.value("Type").toString();
    for (int i = BOOL; i <= VARIANT_ARRAY; ++i)
        if (Text == QLatin1String(TypeTexts[i]))
            return static_cast<T_TYPE>(i);
    return INVALID;
}

QJsonObject CLASS_VARS_ITEM::ToJson() const
{
    QJsonObject Json;
    if (!Valid)
        return Json;
    Json.insert("Type", GetTypeText(ItemType));
    if (Enum != nullptr)
        Json.insert("EnumName", Enum->GetName());
    Json.insert("Size", static_cast<double>(ItemSize));
    Json.insert("Count", static_cast<double>(ItemCount));
    Json.insert("HasCache", CacheFlag);
    Json.insert("HasDefault", DefaultFlag);
    Json.insert("Info", Info);
    return Json;
}

double CLASS_VARS_ITEM::JsonTruncated(QJsonValue const &Value)
{
    double const Number = Value.toDouble(0.0);
    return std::isfinite(Number) ? std::trunc(Number) : 0.0;
}

int CLASS_VARS_ITEM::TruncatedInt32(double Value)
{
    if (!std::isfinite(Value))
        return 0;
    double const Truncated = std::trunc(Value);
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. So 3e9 gives 2147483647, and -2.9 gives -2.
    if (Truncated >= 2147483647.0)
        return 2147483647;
    // The minimum is written as a difference because 2147483648 does not fit an int literal.
    if (Truncated <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(Truncated);
}

int CLASS_VARS_ITEM::JsonInt32(QJsonValue const &Value)
{
    return UTILS_JsonTruncatedInt32(Value);
}

qint64 CLASS_VARS_ITEM::JsonInt64(QJsonValue const &Value)
{
    return UTILS_JsonTruncatedInt64(Value);
}

qint64 CLASS_VARS_ITEM::JsonInt64OrZero(QJsonValue const &Value)
{
    double const Truncated = JsonTruncated(Value);
    // The bound lies just inside the 64-bit limit of about 9.22e18, so the cast below is always
    // defined.
    if (Truncated >= 9.2e18 || Truncated <= -9.2e18)
        return 0;
    return static_cast<qint64>(Truncated);
}

bool CLASS_VARS_ITEM::FromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    // All required keys are checked before a field is written. A failure on the enumeration
    // further down comes after the fields are filled, so a caller must drop the item when this
    // returns false.
    for (char const *Key : {"Size", "Count", "HasCache", "HasDefault", "Type", "Info"})
        if (!Json.contains(QLatin1String(Key)))
            return false;
    // Only the low 16 bits are kept: a stored 65537 reads as 1.
    ItemSize = static_cast<unsigned short>(JsonInt64(Json.value("Size")) & 0xFFFF);
    ItemCount = JsonInt32(Json.value("Count"));
    CacheFlag = Json.value("HasCache").toBool(false);
    DefaultFlag = Json.value("HasDefault").toBool(false);
    ItemType = GetTypeFromJson(Json);
    Info = Json.value("Info").toString();
    SetType(Info);
    // An enumeration is optional, but once named it must be found. This is stricter than
    // CLASS_VARS_DIM, which accepts an unknown name and goes on without enumeration.
    if (!Json.contains("EnumName"))
        return true;
    if (Enums == nullptr)
        return false;
    CLASS_VARS_ENUM const *Found = Enums->value(Json.value("EnumName").toString(), nullptr);
    if (Found == nullptr)
        return false;
    Enum = Found;
    return true;
}
