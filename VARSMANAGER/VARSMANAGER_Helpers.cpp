/*
 * Classifies the source tag of an access, tests variable flags, and builds the index and value
 * texts for log lines. The tag tests go through VarsHelpers_GetSrcKind, which first looks in a
 * small per-thread cache and on a miss searches a table sorted by length. The flag tests go
 * through Bit. Two atomic switches hold the state of the internal and public communication, both
 * off at start.
 */
#include "VARSMANAGER_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QBitArray>

#include <atomic>
#include <cstring>
#include <vector>

QList<CLASS_VARS *> VAR_SPECIAL_Desc_List;
QList<CLASS_VARS *> VarsMemWaitPresetList;

// Atomic, so the switches can be read and changed from different threads without a lock.
static std::atomic<bool> InternalDebugComm{false};
static std::atomic<bool> PublicComm{false};

void VarsHelpers_EnableInternComm(bool Enable)
{
    InternalDebugComm.store(Enable);
}

void VarsHelpers_EnablePublicComm(bool Enable)
{
    PublicComm.store(Enable);
}

bool VarsHelpers_InternalDebugCommIsEnable()
{
    return InternalDebugComm.load();
}

bool VarsHelpers_PublicCommIsEnable()
{
    return PublicComm.load();
}

namespace
{
struct T_SRC_TAG
{
    // The array reference gives the length at compile time: u"MEM" has four units with its
    // terminator, so Size is 3.
    template <int N>
    constexpr T_SRC_TAG(char16_t const (&Tag)[N], T_VARS_SRC_KIND TagKind) : Text(Tag), Size(N - 1), Kind(TagKind)
    {
    }
    char16_t const *Text;
    int Size;
    T_VARS_SRC_KIND Kind;
};

// A new tag goes among those of its own length; the static_assert below rejects any other place.
constexpr T_SRC_TAG SrcTags[] = {
    {u"MEM", VARS_SRC_MEM},
    {u"FAV", VARS_SRC_FAV},
    {u"TPP", VARS_SRC_TPP},
    {u"IMX", VARS_SRC_IMX},
    {u"INIT", VARS_SRC_INIT},
    {u"MTVW", VARS_SRC_MTVW},
    {u"DEBUG", VARS_SRC_DEBUG},
    {u"EXTERN", VARS_SRC_EXTERN},
    {u"IGNORE", VARS_SRC_IGNORE},
    {u"FACTORY", VARS_SRC_FACTORY},
    {u"INTERNAL", VARS_SRC_INTERNAL},
    {u"COM INTERN", VARS_SRC_COM_INTERN},
    {u"DIESE INTERN", VARS_SRC_DIESE_INTERN},
    {u"DIESE EXTERN", VARS_SRC_DIESE_EXTERN},
};
int const SrcTagCount = int(sizeof(SrcTags) / sizeof(SrcTags[0]));
// The last tag is the longest because the table is sorted; here that is 12, for "DIESE EXTERN".
int const LongestSrcTag = SrcTags[SrcTagCount - 1].Size;

// The tags are listed by length: for each length, where its tags start (one
// more entry gives the end of the last).
struct T_SRC_TAG_STARTS
{
    // Lengths 0 to 12 need 13 starts, plus one end, hence the + 2.
    int At[LongestSrcTag + 2] = {};
};

// The four tags of length 3 come first, so At[3] is 0 and At[4] is 4. A length without tags gets
// an empty range: At[9] and At[10] are both 11.
constexpr T_SRC_TAG_STARTS SrcTagStarts()
{
    T_SRC_TAG_STARTS Starts;
    int Tag = 0;
    for (int Size = 0; Size <= LongestSrcTag + 1; ++Size)
    {
        while (Tag < SrcTagCount && SrcTags[Tag].Size < Size)
            ++Tag;
        Starts.At[Size] = Tag;
    }
    return Starts;
}

constexpr bool SrcTagsByLength()
{
    for (int Tag = 1; Tag < SrcTagCount; ++Tag)
        if (SrcTags[Tag].Size < SrcTags[Tag - 1].Size)
            return false;
    return true;
}
static_assert(SrcTagsByLength(), "source tags must be listed by length");
constexpr T_SRC_TAG_STARTS SrcTagStart = SrcTagStarts();
}

namespace
{
T_VARS_SRC_KIND LookUpSrcKind(QString const &First)
{
    int const Size = First.size();
    // This test also keeps At[Size + 1] below within the array.
    if (Size > LongestSrcTag)
        return VARS_SRC_OTHER;
    // Only the tags of that length whose first character matches are compared.
    QChar const *const Text = First.constData();
    // The match is exact and case-sensitive. An empty text never enters the loop, as At[0] and
    // At[1] are both 0.
    for (int Tag = SrcTagStart.At[Size]; Tag < SrcTagStart.At[Size + 1]; ++Tag)
        if (Text[0].unicode() == SrcTags[Tag].Text[0] &&
            memcmp(Text, SrcTags[Tag].Text, size_t(Size) * sizeof(char16_t)) == 0)
            return SrcTags[Tag].Kind;
    return VARS_SRC_OTHER;
}

// The tags a thread classified last. Nearly every call passes one of a few
// shared strings (the source constants, a client's tag), recognised by their
// data alone: the copy kept here holds that data, so a string that shares it
// is that very text.
struct T_SRC_KIND_CACHE
{
    static constexpr int Size = 4;
    QString Tag[Size];
    T_VARS_SRC_KIND Kind[Size] = {};
    // The entry to overwrite next, in turn: the fifth distinct string replaces the first.
    int Next = 0;
};
}

T_VARS_SRC_KIND VarsHelpers_GetSrcKind(QStringList const &Sources)
{
    if (Sources.isEmpty())
        return VARS_SRC_OTHER;
    QString const &First = Sources.first();
    // Empty texts bypass the cache, whose unfilled entries are null strings themselves.
    if (First.isEmpty())
        return LookUpSrcKind(First);
    // One cache per thread, so no lock is needed.
    thread_local T_SRC_KIND_CACHE Cache;
    for (int Entry = 0; Entry < T_SRC_KIND_CACHE::Size; ++Entry)
        if (First.isSharedWith(Cache.Tag[Entry]))
            return Cache.Kind[Entry];
    T_VARS_SRC_KIND const Kind = LookUpSrcKind(First);
    // Keeping a copy also keeps the buffer alive, so its address cannot be reused for another text
    // while the entry stands.
    Cache.Tag[Cache.Next] = First;
    Cache.Kind[Cache.Next] = Kind;
    Cache.Next = (Cache.Next + 1) % T_SRC_KIND_CACHE::Size;
    return Kind;
}

bool VarsHelpers_IsInternalComSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_COM_INTERN;
}

bool VarsHelpers_IsExternSrc(QStringList const &Sources)
{
    // Covers EXTERN, FAV and TPP, whereas VarsHelpers_IsWebAppSrc accepts EXTERN alone.
    return VarsHelpers_IsExternKind(VarsHelpers_GetSrcKind(Sources));
}

bool VarsHelpers_IsFavSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_FAV;
}

bool VarsHelpers_IsMTVWSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_MTVW;
}

bool VarsHelpers_IsWebAppSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_EXTERN;
}

bool VarsHelpers_IsInternalDieseSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_DIESE_INTERN;
}

bool VarsHelpers_IsExternalDieseSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_DIESE_EXTERN;
}

bool VarsHelpers_IsMemSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_MEM;
}

bool VarsHelpers_IsInitSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_INIT;
}

bool VarsHelpers_IsIgnoreSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_IGNORE;
}

bool VarsHelpers_IsFactorySrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_FACTORY;
}

bool VarsHelpers_IsDebugSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_DEBUG;
}

bool VarsHelpers_IsInternalSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_INTERNAL;
}

bool VarsHelpers_IsImxSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_IMX;
}

static bool Bit(CLASS_VARS const *Var, unsigned int Mask)
{
    // For a mask of several bits, one set bit is enough.
    return (Var->GetFlags() & Mask) != 0;
}

bool VarsHelpers_HasToBeLogOnInfo(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_LOG_INFO);
}

bool VarsHelpers_HasToBeLogOnError(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_LOG_ERROR);
}

bool VarsHelpers_IsMemorised(CLASS_VARS const *Var)
{
    return Var->GetMemInfo() != nullptr;
}

void VarsHelpers_RequestSave(CLASS_VARS *Var, T_VARS_SRC_KIND Kind)
{
    // A recall from memory is left out, or each value just loaded would ask to be saved again.
    if (VarsHelpers_IsMemorised(Var) && Kind != VARS_SRC_MEM)
        emit Var->SIGNAL_SaveVarRequest(Var);
}

bool VarsHelpers_IsProtected(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_PROTECTED);
}

bool VarsHelpers_IsMoc(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_MOC);
}

bool VarsHelpers_IsUpdateMtvw(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_UPDATE_MTVW);
}

bool VarsHelpers_IsUpdateLcd(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_UPDATE_LCD);
}

bool VarsHelpers_IsUpdateCuedeck(CLASS_VARS const *Var)
{
    return Bit(Var, VAR_FLAG_UPDATE_CUEDECK);
}

// Joins one position per dimension with commas. Positions 2 and 5 give "2,5", and a dimension with
// an enum shows its literal in place of the number. Without an index object the text is "0".
QString VarsHelpers_GetIndexForLog(CLASS_VARS_INDEX const *Index, int LinearIndex)
{
    if (Index == nullptr)
        return QStringLiteral("0");
    // Written for every logged change: the position list is kept per thread.
    thread_local std::vector<int> Values;
    // Empties what this thread's previous call left, while keeping the allocated memory.
    Values.clear();
    Index->GetIndexInList(LinearIndex, Values);
    QString Text;
    // Only a reservation; longer texts still fit.
    Text.reserve(int(Values.size()) * 12);
    for (size_t i = 0; i < Values.size(); ++i)
    {
        if (i > 0)
            Text += QLatin1Char(',');
        CLASS_VARS_ENUM const *Enum = Index->GetDim(static_cast<unsigned int>(i))->GetEnum();
        Text += Enum != nullptr ? Enum->GetLiteralValue(Values[i]) : QString::number(Values[i]);
    }
    return Text;
}

QString VarsHelpers_GetValueForLog(CLASS_VARS const *Var, QVariant const &Value)
{
    QList<int> Unknown;
    QString const Text = Var->ValueForLog(Value, &Unknown);
    // Each type that could not be written is traced as an error, but the text is returned all the
    // same.
    for (int Type : Unknown)
    {
        // QMetaType::typeName can return null for an unregistered type, so the name falls back to
        // an empty text below.
        char const *Name = Type != 0 ? QMetaType::typeName(Type) : nullptr;
        QvTracesLevelError(QString("VARSMANAGER/VARSMANAGER_Helpers VarsHelpers_GetValueForLog() Line ") +
                               QString::number(__LINE__) + " Unknown type " +
                               QString::fromLatin1(Name != nullptr ? Name : ""),
                           TRACES_MESSAGE_TYPE_MESSAGE);
    }
    return Text;
}

QString VarsHelpers_EscapeForLog(QString const &Text)
{
    // Most lines have nothing to escape: they are returned as they are.
    QChar const *const End = Text.constData() + Text.size();
    QChar const *At = Text.constData();
    while (At != End && *At != QLatin1Char('\r') && *At != QLatin1Char('\n') && *At != QChar(0))
        ++At;
    if (At == End)
        return Text;
    QString Out;
    Out.reserve(Text.size());
    // A backslash already in the text is copied unchanged, so the result is meant for reading and
    // cannot be reliably turned back.
    for (QChar const C : Text)
    {
        if (C == QLatin1Char('\r'))
            Out += QLatin1String("\\r");
        else if (C == QLatin1Char('\n'))
            Out += QLatin1String("\\n");
        else if (C == QChar(0))
            Out += QLatin1String("\\0");
        else
            Out += C;
    }
    return Out;
}

QVariant VarsHelpers_GetOr(CLASS_VARS *Var, QStringList const &Sources, T_VARS_INDEX_VALUES const &Index,
                           QVariant const &Fallback)
{
    // Fallback stands in only for a null Var; otherwise the result of Get is returned as it is.
    return Var != nullptr ? Var->Get(Sources, Index) : Fallback;
}

void VarsHelpers_SetIfAny(CLASS_VARS *Var, QStringList const &Sources, QVariant const &Value,
                          T_VARS_INDEX_VALUES const &Index)
{
    // A write to a null Var is dropped without a trace, and the caller is not told.
    if (Var != nullptr)
        Var->Set(Sources, Value, Index);
}
