/*
 * Holds one text of bounded length per linear index and converts it to and from the QVP, QVB, JSON
 * and preset file forms. The accessors by index values, by cache key and by linear number all
 * forward to the typed base, while StoreRead, StoreWrite and StoreDefault make the direct calls on
 * the item store. The length limit is the store's item size, tested in VerifyVarValue for QVariant
 * and JSON input. Preset files pass a further test that keeps line breaks and NUL out.
 */
#include "VARSMANAGER_ClassVarsString.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemString.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonValue>

// Matches the extern template declaration in the header, so sources that include the header use
// this one instantiation instead of generating their own.
template class CLASS_VARS_TYPED<CLASS_VARS_STRING, QString, CLASS_VARS_ITEM_STRING>;

char const *CLASS_VARS_STRING::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString";
}

// Expands to parameter names of the constructors, so renaming one of those parameters in a
// constructor means changing the macro as well.
#define VARS_STRING_BASE_ARGS                                                                                 \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, STRING, Parent

// The set callback of the constructors takes no old value.
static CLASS_VARS_STRING::T_SET_FCT WithOldValue(CLASS_VARS_STRING::T_SET Set)
{
    // A null pointer wrapped in the lambda would pass for a real callback and fail only when
    // called, so no callback must stay an empty one.
    if (!Set)
        return {};
    // Set is captured by value because the parameter is gone once this function returns. The
    // unnamed text is the old value, dropped here.
    return [Set](CLASS_VARS_STRING *Var, QStringList *Sources, QString const &New, QString const &, int Index) {
        Set(Var, Sources, New, Index);
    };
}

CLASS_VARS_STRING::CLASS_VARS_STRING(unsigned int VarID, unsigned int CommID, QString const &VarType,
                                     QString const &Group, QString const &SubGroup, QString const &Name,
                                     unsigned int Flags, QString const &Default, bool HasCache,
                                     CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                                     QString const &CmdStr, QString const &RespStr, unsigned int Revision,
                                     unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set,
                                     T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
                                     unsigned short MaxLength, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_STRING_BASE_ARGS)
{
    SetCallbacks(Get, WithOldValue(Set), Init, Check);
    // GetItemCount is asked of the base, which by now has been constructed with Index.
    AdoptStore(new CLASS_VARS_ITEM_STRING(MaxLength, HasCache, Default, GetItemCount(), Info, DefaultFct));
}

CLASS_VARS_STRING::CLASS_VARS_STRING(unsigned int VarID, unsigned int CommID, QString const &VarType,
                                     QString const &Group, QString const &SubGroup, QString const &Name,
                                     unsigned int Flags, QList<QString> const *Defaults, bool HasCache,
                                     CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                                     QString const &CmdStr, QString const &RespStr, unsigned int Revision,
                                     unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set,
                                     T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
                                     unsigned short MaxLength, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_STRING_BASE_ARGS)
{
    SetCallbacks(Get, WithOldValue(Set), Init, Check);
    // Same as above, with a list of defaults in place of the single text.
    AdoptStore(new CLASS_VARS_ITEM_STRING(MaxLength, HasCache, Defaults, GetItemCount(), Info, DefaultFct));
}

CLASS_VARS_STRING::CLASS_VARS_STRING(QJsonObject const &Json,
                                     QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable, QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    // The null stands where a struct passes its enumeration table; a text has no named values to
    // look up.
    BuildStoreFromJson(Json, IndexTable, nullptr);
}

CLASS_VARS_STRING::~CLASS_VARS_STRING() = default;

QString CLASS_VARS_STRING::GetString(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    // GetStringValue makes the same call with false as the last argument.
    return IndexedGet(Sources, QString(), Index, "GetString", __LINE__, true);
}

QString CLASS_VARS_STRING::GetStringValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, QString(), Index, "GetStringValue", __LINE__, false);
}

QString CLASS_VARS_STRING::MultiCacheGetString(QStringList const &Sources, QString const &CacheKey,
                                               T_VARS_INDEX_VALUES const &Index)
{
    // The caller's key takes the place of the empty one that GetString passes; the rest of the
    // call is alike.
    return IndexedGet(Sources, CacheKey, Index, "MultiCacheGetString", __LINE__, true);
}

void CLASS_VARS_STRING::SetString(QStringList const &Sources, QString const &Value, T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, QString(), Index, "SetString", __LINE__);
}

void CLASS_VARS_STRING::MultiCacheSetString(QStringList const &Sources, QString const &Value, QString const &CacheKey,
                                            T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSetString", __LINE__);
}

QString CLASS_VARS_STRING::GetStringDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return IndexedDefault(Index, "GetStringDefaultValue", __LINE__);
}

QString CLASS_VARS_STRING::LinearGetString(QStringList const &Sources, int LinearIndex, QString const &CacheKey)
{
    return InternalGet(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_STRING::LinearGetStringValue(QStringList const &Sources, int LinearIndex, QString &Out,
                                             QString const &CacheKey)
{
    Out = InternalGetValue(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_STRING::LinearSetString(QStringList const &Sources, QString const &Value, int LinearIndex,
                                        QString const &CacheKey)
{
    InternalSet(Sources, Value, LinearIndex, CacheKey);
}

void CLASS_VARS_STRING::LinearGetStringDefaultValue(int LinearIndex, QString &Out) const
{
    Out.clear();
    Out = LinearGetTypedDefaultValue(LinearIndex);
}

bool CLASS_VARS_STRING::VerifyVarValue(QString const &Value) const
{
    // Without a store the limit is 0 and only the empty text passes.
    int const Max = Store != nullptr ? Store->GetItemSize() : 0;
    // size() counts UTF-16 code units. With a limit of 4, "abcd" passes and "abcde" is refused,
    // and a character stored as a surrogate pair uses up two of the four.
    if (Value.size() <= Max)
        return true;
    TraceError(SourcePath(), "VerifyVarValue", __LINE__,
               "Wrong string size for " + Name + " must be " + QString::number(Max) + " characters");
    return false;
}

bool CLASS_VARS_STRING::CheckValue(QVariant const &Value) const
{
    // The type is tested first because toString would also turn a number such as 12 into a text.
    return Value.type() == QVariant::String && VerifyVarValue(Value.toString());
}

QVariant CLASS_VARS_STRING::GetValueFromJson(QJsonValue const &Value, int) const
{
    // A value of another JSON type is refused without a trace; a text that is too long is traced
    // by VerifyVarValue. Both give an invalid QVariant.
    if (!Value.isString() || !VerifyVarValue(Value.toString()))
        return QVariant();
    return QVariant(Value.toString());
}

bool CLASS_VARS_STRING::IsCleanText(QString const &Text)
{
    // An empty text passes, since the loop finds nothing to refuse.
    for (QChar const C : Text)
        if (C == QLatin1Char('\r') || C == QLatin1Char('\n') || C.unicode() == 0)
            return false;
    return true;
}

bool CLASS_VARS_STRING::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    return Text.String(Value);
}

void CLASS_VARS_STRING::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    Text.String(Value.toString());
}

void CLASS_VARS_STRING::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM) const
{
    // The form argument is ignored, so the text is written alike for each form.
    Json.String(Value.toString());
}

void CLASS_VARS_STRING::AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                                           QList<int> *)
{
    // Reads with the empty cache key and leaves the list argument untouched.
    Out.String(InternalGetValue(Sources, LinearIndex, QString()));
}

bool CLASS_VARS_STRING::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const
{
    return Bytes.String(Value.toString());
}

QVariant CLASS_VARS_STRING::PresetFileValue(QJsonValue const &Json) const
{
    // JSON that is no text becomes an empty one. For the number 5, SetFromPresetFile therefore
    // gets an empty text, finds it clean and writes it.
    return QVariant(Json.isString() ? Json.toString() : QString());
}

bool CLASS_VARS_STRING::SetFromPresetFile(QJsonValue const &Json, int LinearIndex)
{
    QString const Text = PresetFileValue(Json).toString();
    // Text from a file never brings control characters into a value.
    if (!IsCleanText(Text))
        TraceError(SourcePath(), "SetFromPresetFile", __LINE__, "Wrong value for " + Name);
    else
        InternalSet(VAR_EVT_SRC_INTERNAL, Text, LinearIndex, QString());
    // True is returned for a refused text as well: the trace is the only sign of it, and the value
    // stays as it was.
    return true;
}

QVariant CLASS_VARS_STRING::TranslateStoredValue(CLASS_VARS *Stored, int, int StoredIndex, QStringList const &Sources,
                                                 int *, bool *)
{
    // A text means the same at any index, so the stored one is read at StoredIndex and handed on
    // as it is. The two output pointers are not written.
    return Stored->LinearGetValue(Sources, StoredIndex, QString());
}


QString CLASS_VARS_STRING::UserValue(QVariant const &Value) const
{
    // For a QVariant holding a QString, toByteArray gives UTF-8, which is why the result is
    // decoded as UTF-8 below.
    QByteArray const Bytes = Value.toByteArray();
    int const Zero = Bytes.indexOf('\0');
    // The text ends at the first zero byte, or at the end of the bytes if there is none: for 'a',
    // 'b', 0, 'c' the index is 2 and the result is "ab".
    return QString::fromUtf8(Bytes.constData(), Zero < 0 ? Bytes.size() : Zero);
}

void CLASS_VARS_STRING::StoreRead(int LinearIndex, QString const &CacheKey, QString const *Fallback, QString &Out) const
{
    // Store must be set here and in StoreWrite; only StoreDefault copes with a null one.
    Store->GetCacheValue(LinearIndex, Out, CacheKey, Fallback);
}

void CLASS_VARS_STRING::StoreWrite(int LinearIndex, QString const &Value, QString const &CacheKey)
{
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

QString CLASS_VARS_STRING::StoreDefault(int LinearIndex) const
{
    // Stays a null text when there is no store.
    QString Out;
    if (Store != nullptr)
        Store->GetDefaultValue(LinearIndex, Out);
    return Out;
}
