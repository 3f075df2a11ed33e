/*
 * Holds the type-independent half of a variable: its descriptive fields, index checks, JSON form
 * and access by index values. Calls such as Get, Set and ResetIndex turn their index values into
 * one linear index and pass it to the matching Linear call, so refused values are stopped and
 * traced here. Type, size, enum and default questions go to the item object, with a neutral answer
 * when there is none. A variable without an index has the single linear index 0. The JSON helpers
 * at the end check incoming elements against the array size and the enum.
 */
#include "VARSMANAGER_ClassVars.h"

#include <QMetaMethod>

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

static char const VarsPath[] = "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars";

// Indexed by T_TYPE from BOOL to STRUCT, so the order must follow the enum. The same texts are
// written to JSON and searched when reading it back, so changing one makes stored descriptions
// load as INVALID.
static char const *const ClassTypeTexts[] = {"BOOL",       "UNSIGNED",   "SIGNED",        "FLOAT", "STRING",
                                             "BOOL_ARRAY", "BYTE_ARRAY", "VARIANT_ARRAY", "STRUCT"};

// The hooks of a variable made without any.
static CLASS_VARS::_VARS_INIT_DESC const &NoHooks()
{
    // One shared empty descriptor, built at first use. Both constructors fall back on its address,
    // so Hooks starts non-null. A descriptor given by the caller is likewise taken by address and
    // must outlive its use by the variable.
    static CLASS_VARS::_VARS_INIT_DESC const None;
    return None;
}

// Once per process: each registration normalises its name under Qt's lock.
static void RegisterTypes()
{
    // The initialiser of a local static runs once even when several threads create variables
    // together. The pointer type is registered under two spellings because Qt finds types by the
    // text of their name.
    static bool const Registered = [] {
        qRegisterMetaType<T_VAR_EVT_SRC>("T_VAR_EVT_SRC");
        qRegisterMetaType<CLASS_VARS *>("CLASS_VARS*");
        qRegisterMetaType<CLASS_VARS *>("CLASS_VARS*const");
        return true;
    }();
    Q_UNUSED(Registered)
}

CLASS_VARS::CLASS_VARS(unsigned int VarIDArg, unsigned int CommIDArg, QString const &VarTypeArg,
                       QString const &GroupArg, QString const &SubGroupArg, QString const &NameArg,
                       unsigned int FlagsArg, CLASS_VARS_INDEX const *IndexArg, CLASS_ABSTRACT_VARSMEM_INFO *MemInfoArg,
                       QString const &CmdStrArg, QString const &RespStrArg, unsigned int RevisionArg,
                       unsigned int VersionArg, QString const &ExportCategoryArg, _VARS_INIT_DESC const *Desc,
                       T_TYPE const &ClassTypeArg, QObject *Parent)
    : QObject(Parent), VarID(VarIDArg), CommID(CommIDArg), VarType(VarTypeArg), Group(GroupArg), SubGroup(SubGroupArg),
      Name(NameArg), MemInfo(MemInfoArg), CmdStr(CmdStrArg), RespStr(RespStrArg), Revision(RevisionArg),
      Version(VersionArg), ExportCategory(ExportCategoryArg), Flags(FlagsArg), ClassType(ClassTypeArg), Index(IndexArg),
      Hooks(Desc != nullptr ? Desc : &NoHooks())
{
    RegisterTypes();
}

CLASS_VARS::CLASS_VARS(QObject *Parent) : QObject(Parent), Hooks(&NoHooks())
{
    RegisterTypes();
}

// A trace line waiting to be made may read the variable.
CLASS_VARS::~CLASS_VARS()
{
    QvTracesMakePending();
}

bool CLASS_VARS::NewValueWatched() const
{
    // The signal is resolved to its meta-method once and kept, so later calls only ask whether
    // something is connected.
    static QMetaMethod const Signal = QMetaMethod::fromSignal(&CLASS_VARS::SIGNAL_NewValueEvent);
    return isSignalConnected(Signal);
}

void CLASS_VARS::TraceError(char const *SourcePath, char const *Function, int Line, QString const &Message) const
{
    QvTracesLevelError(QString::fromLatin1(SourcePath) + " " + QString::fromLatin1(Function) + "() Line " +
                           QString::number(Line) + " " + Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

void CLASS_VARS::TraceIndexError(char const *SourcePath, char const *Function, int Line) const
{
    TraceError(SourcePath, Function, Line, "Index error for " + Name);
}

void CLASS_VARS::TraceLinearIndexError(char const *SourcePath, char const *Function, int Line, int LinearIndex) const
{
    // Max is the item count, one above the highest index: Max=8 goes with the indexes 0 to 7.
    TraceError(SourcePath, Function, Line,
               "Linear index " + QString::number(LinearIndex) + " (Max=" + QString::number(GetItemCount()) +
                   ") refused for " + Name);
}

bool CLASS_VARS::ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *) const
{
    // Nothing is read here: the result is whatever Mismatch() returns, and the QVariant is left
    // untouched, as in ReadQvbIntegers.
    return Bytes.Mismatch();
}

void CLASS_VARS::TrimQvbBits(CLASS_VARS_QVB_READER const &, QBitArray &) const {}

bool CLASS_VARS::ReadQvbIntegers(CLASS_VARS_QVB_READER &Bytes, QVariant *) const
{
    return Bytes.Mismatch();
}

void CLASS_VARS::AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                                    QList<int> *LeftOut)
{
    // One text block per thread, kept from one value to the next.
    static thread_local QByteArray Text;
    // Reserving before resize(0) lets the emptied text keep its memory; clear() would give it back
    // and the next value would allocate again.
    Text.reserve(256);
    Text.resize(0);
    CLASS_VARS_JSON_WRITER Json(&Text, -1);
    WriteJson(Json, LinearGetValue(Sources, LinearIndex, QString()), VARS_JSON_PROTOCOL);
    Out.Append(Text);
    // LeftOut is dereferenced only if the writer skipped something, and must then not be null.
    if (!Json.GetLeftOut().isEmpty())
        LeftOut->append(Json.GetLeftOut());
}

QString CLASS_VARS::ValueForLog(QVariant const &Value, QList<int> *Unknown) const
{
    return VarsForms_ValueForLog(GetEnum(), Value, Unknown);
}

CLASS_VARS_ENUM const *CLASS_VARS::GetEnum() const
{
    // The item object may be null. This getter and the similar ones below then answer null, 0 or
    // false instead of failing.
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr ? Item->GetEnum() : nullptr;
}

int CLASS_VARS::GetType() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr ? Item->GetType() : 0;
}

unsigned short CLASS_VARS::GetItemSize() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr ? Item->GetItemSize() : 0;
}

unsigned int CLASS_VARS::GetItemTotalSize() const
{
    // Both factors are made unsigned before the product. 40000 bytes times 60000 items gives
    // 2400000000, which fits unsigned int but would overflow int; a product beyond 4294967295
    // wraps.
    return static_cast<unsigned int>(GetItemSize()) * static_cast<unsigned int>(GetItemCount());
}

int CLASS_VARS::GetMaxLinearIndex() const
{
    // Without an index the only position is 0; an index with 8 items gives 7.
    return Index != nullptr ? GetItemCount() - 1 : 0;
}

bool CLASS_VARS::HasADefaultValue() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr && Item->HasDefaultValue();
}

bool CLASS_VARS::HasMultipleDefaultValues() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr && Item->HasMultipleDefaultValues();
}

bool CLASS_VARS::HasOneDefaultValue() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr && Item->HasOneDefault();
}

bool CLASS_VARS::HasACustomDefaultValue() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr && Item->HasCustomDefaultValue();
}

bool CLASS_VARS::HasCache() const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr && Item->HasCache();
}

bool CLASS_VARS::HasCacheKey(QString const &Key) const
{
    CLASS_VARS_ITEM const *Item = GetVarsItemObj();
    return Item != nullptr && Item->GetCacheKeyList().contains(Key);
}

bool CLASS_VARS::VerifyVarIndex(QList<int> const &Values, int *LinearIndex) const
{
    *LinearIndex = 0;
    // Without an index, only an empty list of values is valid and means position 0. Refusals are
    // not traced in this branch; the callers below do that with their own name.
    if (Index == nullptr)
        return Values.isEmpty();
    return Index->VerifyVarIndex(Values, LinearIndex);
}

int CLASS_VARS::GetLinearIndex(T_VARS_INDEX_VALUES const &Values, bool *Ok) const
{
    if (Index != nullptr)
        return Index->GetLinearIndex(Values, Ok);
    // Same rule as VerifyVarIndex, but a refusal is traced here and gives -1 with *Ok false. Ok is
    // written without a null check.
    if (Values.empty())
    {
        *Ok = true;
        return 0;
    }
    TraceIndexError(VarsPath, "GetLinearIndex", __LINE__);
    *Ok = false;
    return -1;
}

void CLASS_VARS::GetIndexInList(int LinearIndex, QList<int> &List) const
{
    // Cleared first, so a variable without an index yields an empty list and not the caller's old
    // content.
    List.clear();
    if (Index != nullptr)
        Index->GetIndexInList(LinearIndex, List);
}

void CLASS_VARS::GetIndexInList(int LinearIndex, std::vector<int> &List) const
{
    List.clear();
    if (Index != nullptr)
        Index->GetIndexInList(LinearIndex, List);
}

QList<int> CLASS_VARS::GetDimInList(CLASS_VARS_DIM const *Dim) const
{
    QList<int> Result;
    bool Found = false;
    // The dimension must be one of this variable's own, compared by address: an equal but separate
    // object is not accepted.
    if (Index != nullptr && Dim != nullptr)
        for (unsigned int k = 0; k < Index->GetNumberOfDimensions(); ++k)
            if (Index->GetDim(k) == Dim)
            {
                Found = true;
                break;
            }
    if (Found)
    {
        CLASS_VARS_ENUM const *Enum = Dim->GetEnum();
        if (Enum != nullptr && Enum->GetValues() != nullptr)
        {
            QList<int> const Keys = Enum->GetValues()->keys();
            // For a dimension with an enum, the bounds are positions in the key list, not enum
            // values: with keys 10, 20, 30 and bounds 1 to 2, the result is 20, 30. Positions
            // outside the list are skipped. The 64-bit type keeps the count from overflowing with
            // distant bounds, and in the branch without an enum it lets the counter step past the
            // largest int so that the loop ends.
            qint64 const First = Dim->GetMinValue();
            qint64 const Count = static_cast<qint64>(Dim->GetMaxValue()) - First + 1;
            for (qint64 Position = First; Position < First + Count && Position < Keys.size(); ++Position)
                if (Position >= 0)
                    Result.append(Keys.at(static_cast<int>(Position)));
        }
        else
            for (qint64 Value = Dim->GetMinValue(); Value <= Dim->GetMaxValue(); ++Value)
                Result.append(static_cast<int>(Value));
    }
    // The trace depends on the list being empty, so it also appears when a known dimension yields
    // no value.
    if (Result.isEmpty())
        TraceError(VarsPath, "GetDimInList", __LINE__,
                   (Dim != nullptr ? Dim->GetName() : QString()) + " is not associated with " + Name);
    return Result;
}

QList<int> CLASS_VARS::GetEnumInList(CLASS_VARS_ENUM const *Enum) const
{
    // Only the very enum object of the item is accepted, by address; another one with the same
    // values is traced and gives an empty list.
    if (Enum != nullptr && Enum == GetEnum() && Enum->GetValues() != nullptr)
        return Enum->GetValues()->keys();
    TraceError(VarsPath, "GetEnumInList", __LINE__,
               (Enum != nullptr ? Enum->GetName() : QString()) + " is not associated with " + Name);
    return QList<int>();
}

bool CLASS_VARS::IndexIntToExt(int *LinearIndex) const
{
    // Without a conversion function, internal and external numbering are the same: the index stays
    // as it is and the call succeeds. IndexExtToInt follows the same rule.
    if (Index == nullptr || Index->GetIntToExternFct() == nullptr)
        return true;
    return Index->GetIntToExternFct()(this, LinearIndex);
}

bool CLASS_VARS::IndexExtToInt(int *LinearIndex) const
{
    if (Index == nullptr || Index->GetExtToInternFct() == nullptr)
        return true;
    return Index->GetExtToInternFct()(this, LinearIndex);
}

QString CLASS_VARS::GetTypeText(T_TYPE Type)
{
    // The range test protects the array access, as Type may hold INVALID or a number cast from
    // elsewhere.
    if (Type >= BOOL && Type <= STRUCT)
        return QString::fromLatin1(ClassTypeTexts[Type]);
    return QStringLiteral("INVALID");
}

CLASS_VARS::T_TYPE CLASS_VARS::GetTypeFromJson(QJsonObject const &Json)
{
    // A missing key and an unknown text both give INVALID, so a caller cannot tell them apart from
    // the result.
    if (!Json.contains("ClassVarType"))
        return INVALID;
    QString const Text = Json.value("ClassVarType").toString();
    for (int i = BOOL; i <= STRUCT; ++i)
        if (Text == QLatin1String(ClassTypeTexts[i]))
            return static_cast<T_TYPE>(i);
    return INVALID;
}

static unsigned int JsonToUnsigned(QJsonValue const &Value)
{
    // Read as double because an ID may exceed the int range. The limits are tested before the
    // cast, which is undefined for values that do not fit: 3.9 gives 3, -1 gives 0 and 5000000000
    // gives 4294967295. A value that is not a number counts as 0.
    double const Number = Value.toDouble(0.0);
    if (!std::isfinite(Number) || Number <= 0)
        return 0;
    double const T = std::trunc(Number);
    if (T >= 4294967295.0)
        return 4294967295u;
    return static_cast<unsigned int>(T);
}

QJsonObject CLASS_VARS::ToJson()
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    QJsonObject Json;
    Json.insert("Name", Name);
    Json.insert("Type", VarType);
    Json.insert("Group", Group);
    Json.insert("SubGroup", SubGroup);
    // Unsigned numbers are stored as double, which holds each 32-bit value exactly; a cast to int
    // would turn large ones negative.
    Json.insert("ID", static_cast<double>(VarID));
    Json.insert("COMM_ID", static_cast<double>(CommID));
    Json.insert("Rev", static_cast<double>(Revision));
    Json.insert("Ver", static_cast<double>(Version));
    Json.insert("Flag", static_cast<double>(Flags));
    Json.insert("Cmd", CmdStr);
    Json.insert("Resp", RespStr);
    Json.insert("ExportCat", ExportCategory);
    if (MemInfo != nullptr)
        Json.insert("MemObj", MemInfo->ToJson());
    // Only the name of the index is stored, so FromJson needs a table to find the object again.
    if (Index != nullptr)
        Json.insert("IndexName", Index->GetName());
    Json.insert("ClassVarType", GetTypeText(ClassType));
    return Json;
}

bool CLASS_VARS::FromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable)
{
    // The presence of the keys is checked before a member is written, so a false from here leaves
    // the variable unchanged. A false from the index lookup further down comes after the other
    // fields have been replaced.
    for (char const *Key : {"Name", "Type", "Group", "SubGroup", "ID", "COMM_ID", "Rev", "Ver", "Flag", "Cmd", "Resp",
                            "ExportCat", "ClassVarType"})
        if (!Json.contains(QLatin1String(Key)))
            return false;
    Name = Json.value("Name").toString();
    VarType = Json.value("Type").toString();
    Group = Json.value("Group").toString();
    SubGroup = Json.value("SubGroup").toString();
    VarID = JsonToUnsigned(Json.value("ID"));
    CommID = JsonToUnsigned(Json.value("COMM_ID"));
    Revision = JsonToUnsigned(Json.value("Rev"));
    Version = JsonToUnsigned(Json.value("Ver"));
    Flags = JsonToUnsigned(Json.value("Flag"));
    CmdStr = Json.value("Cmd").toString();
    RespStr = Json.value("Resp").toString();
    ExportCategory = Json.value("ExportCat").toString();
    // Only presence was checked above: an unknown type text still loads, with INVALID as its type.
    ClassType = GetTypeFromJson(Json);
    // Persistence data is not rebuilt from MemObj, so a loaded variable has none. Index is reset
    // as well, so that an old one cannot survive a description without IndexName.
    MemInfo = nullptr;
    Index = nullptr;
    if (!Json.contains("IndexName"))
        return true;
    if (IndexTable == nullptr)
        return false;
    // An unknown name leaves Index null and makes the load fail, because the variable would
    // otherwise pass for one with a single position.
    Index = IndexTable->value(Json.value("IndexName").toString(), nullptr);
    return Index != nullptr;
}

QVariant CLASS_VARS::GetDefaultValue(T_VARS_INDEX_VALUES const &Values) const
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "GetDefaultValue", __LINE__);
        // A refused index is answered with 255 here and in MultiCacheGet but with false in Get;
        // the trace is what distinguishes it from a stored value.
        return QVariant(255);
    }
    return LinearGetDefaultValue(Linear);
}

QVariant CLASS_VARS::MultiCacheGet(QStringList const &Sources, QString const &CacheKey,
                                   T_VARS_INDEX_VALUES const &Values)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "MultiCacheGet", __LINE__);
        return QVariant(255);
    }
    return LinearGet(Sources, Linear, CacheKey);
}

QVariant CLASS_VARS::Get(QStringList const &Sources, T_VARS_INDEX_VALUES const &Values)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "Get", __LINE__);
        return QVariant(false);
    }
    // Same path as MultiCacheGet, with an empty cache key. Set relates to MultiCacheSet in the
    // same way.
    return LinearGet(Sources, Linear, QString());
}

void CLASS_VARS::MultiCacheSet(QStringList const &Sources, QVariant const &Value, QString const &CacheKey,
                               T_VARS_INDEX_VALUES const &Values)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "MultiCacheSet", __LINE__);
        // A refused index is traced and nothing is written; the caller gets no result to test.
        return;
    }
    LinearSet(Sources, Value, Linear, CacheKey);
}

void CLASS_VARS::Set(QStringList const &Sources, QVariant const &Value, T_VARS_INDEX_VALUES const &Values)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "Set", __LINE__);
        return;
    }
    LinearSet(Sources, Value, Linear, QString());
}

void CLASS_VARS::ResetVar(QStringList const &Sources)
{
    // A variable without an index is reset at position 0 whether or not it differs from its
    // default.
    if (Index == nullptr)
    {
        LinearResetIndex(Sources, 0);
        return;
    }
    // Only positions that differ from their default are reset. The list is obtained once before
    // the loop, so the resets do not change which positions are visited.
    for (int Linear : GetAllLinearIndexDifferentsFromDefault(QString()))
        LinearResetIndex(Sources, Linear);
}

void CLASS_VARS::ResetIndex(QStringList const &Sources, T_VARS_INDEX_VALUES const &Values)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "ResetIndex", __LINE__);
        return;
    }
    LinearResetIndex(Sources, Linear);
}

void CLASS_VARS::InitIndex(T_VARS_INDEX_VALUES const &Values)
{
    int Linear = 0;
    if (!VerifyVarIndex(Values, &Linear))
    {
        TraceIndexError(VarsPath, "InitIndex", __LINE__);
        return;
    }
    LinearInitIndex(Linear);
}

void CLASS_VARS::InitVar()
{
    // Both a default value and an init function are required; if either is missing, no position is
    // touched.
    if (!HasADefaultValue() || !HasInitFct())
        return;
    int const Count = GetItemCount();
    for (int i = 0; i < Count; ++i)
        LinearInitIndex(i);
}

void CLASS_VARS::LinearGetAll(T_VAR_EVT_SRC const &Sources, Bool DefaultFilter, QString const &CacheKey)
{
    // A local copy keeps the sources stable during the call, even if the caller's list changes
    // meanwhile.
    QStringList const Copy = Sources;
    // A custom default value switches the filter off, whatever the caller asked for.
    InternalGetAll(Copy, DefaultFilter && !HasACustomDefaultValue(), CacheKey);
}

bool CLASS_VARS::JsonArrayElements(QJsonValue const &Value, int MinCount, QJsonArray &Elements) const
{
    if (!Value.isArray())
        return false;
    // Elements is filled before the size is judged, so after a refusal it may hold the refused
    // array; it stays untouched when Value is no array. With an array count of 8 and MinCount 1,
    // sizes 1 to 8 pass while 0 and 9 are refused.
    Elements = Value.toArray();
    return Elements.size() >= MinCount && Elements.size() <= GetItemArrayCount();
}

bool CLASS_VARS::GivesEveryElement(QJsonValue const &) const
{
    return true;
}

bool CLASS_VARS::IsWholeJsonArray(QJsonValue const &Value) const
{
    // A value that is no array counts as whole, while an array must have exactly the full size: 3
    // elements out of 8 can pass JsonArrayElements and still be partial here.
    return !Value.isArray() || Value.toArray().size() == GetItemArrayCount();
}

bool CLASS_VARS::JsonEnumValue(QJsonValue const &Element, int &Number) const
{
    CLASS_VARS_ENUM const *Enum = GetEnum();
    if (Enum == nullptr || !Element.isString())
        return false;
    QString const Text = Element.toString();
    Number = Enum->GetDigitalValue(Text);
    // The number is translated back and compared with the text, so a lookup result that does not
    // stand for this exact text is refused; it must also be among the enum's values. Number has
    // already been overwritten by then, so it is meaningful only when the result is true.
    return Enum->GetLiteralValue(Number) == Text && Enum->GetValues()->contains(Number);
}
