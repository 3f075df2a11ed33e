/*
 * Declares the variable type that keeps one text per linear index under a maximum length. It
 * derives from a typed base that takes this class as a template argument, so the base can reach
 * the public non-virtual hooks at the end of the class without virtual calls. Callers use the
 * accessors by index values, by cache key or by linear number, and the overrides carry the text
 * through the file and protocol forms. Both sides work on the item store that the constructors
 * create.
 */
#ifndef VARSMANAGER_CLASSVARSSTRING_H
#define VARSMANAGER_CLASSVARSSTRING_H

#include "VARSMANAGER_ClassVarsTyped.h"

// Naming the type is enough here, as it serves only as a template argument; the source file
// includes its full definition.
class CLASS_VARS_ITEM_STRING;

// A variable holding one text of bounded length (UTF-16 code units) per linear index.
class CLASS_VARS_STRING : public CLASS_VARS_TYPED<CLASS_VARS_STRING, QString, CLASS_VARS_ITEM_STRING>
{
    Q_OBJECT
public:
    // These callbacks are plain function pointers, so a lambda that captures something cannot be
    // passed.
    typedef QString (*T_GET)(CLASS_VARS_STRING *, QStringList *, int);
    // Has no parameter for the old value. The constructors wrap it to fit the base's set callback,
    // which has one, and a null pointer becomes an empty callback.
    typedef void (*T_SET)(CLASS_VARS_STRING *, QStringList *, QString const &, int);
    typedef void (*T_INIT)(CLASS_VARS_STRING *, QString const &, int);
    typedef bool (*T_CHECK)(CLASS_VARS_STRING *, QStringList *, QString const &, int, void *);
    // Gets no pointer to the variable, unlike the other callbacks. It is passed on to the item
    // store and not to the base.
    typedef QString (*T_DEFAULT)(QString const &, int);

    // MaxLength is an unsigned short, so with its usual 16 bits the limit cannot exceed 65535 code
    // units.
    CLASS_VARS_STRING(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, QString const &Default,
                      bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                      QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                      QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                      T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, unsigned short MaxLength, QString const &Info,
                      QObject *Parent = nullptr);
    // Defaults is a pointer to a list and goes to the item store as it is.
    CLASS_VARS_STRING(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, QList<QString> const *Defaults,
                      bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                      QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                      QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                      T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, unsigned short MaxLength, QString const &Info,
                      QObject *Parent = nullptr);
    // Only an index table is needed, since a text has no enumeration.
    CLASS_VARS_STRING(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                      QObject *Parent = nullptr);
    ~CLASS_VARS_STRING() override;

    QString GetString(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    // Goes through the same base call as GetString with the last flag false instead of true.
    QString GetStringValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    QString MultiCacheGetString(QStringList const &Sources, QString const &CacheKey, T_VARS_INDEX_VALUES const &Index);
    void SetString(QStringList const &Sources, QString const &Value, T_VARS_INDEX_VALUES const &Index);
    void MultiCacheSetString(QStringList const &Sources, QString const &Value, QString const &CacheKey,
                             T_VARS_INDEX_VALUES const &Index);
    QString GetStringDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    QString LinearGetString(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    // Hands the value over through Out, whereas LinearGetString returns it. An omitted cache key
    // is the empty one.
    void LinearGetStringValue(QStringList const &Sources, int LinearIndex, QString &Out,
                              QString const &CacheKey = QString());
    void LinearSetString(QStringList const &Sources, QString const &Value, int LinearIndex,
                         QString const &CacheKey = QString());
    void LinearGetStringDefaultValue(int LinearIndex, QString &Out) const;
    bool CallStringUserFunction(QStringList *Sources, QString const &Value, int LinearIndex, void *UserData)
    {
        return CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }

    // An override also changes what CheckValue and GetValueFromJson accept, because both call it.
    virtual bool VerifyVarValue(QString const &Value) const;
    // A text counts as one element, however long it is.
    int GetItemArrayCount() const override { return 1; }
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    // These two bounds say nothing about the length of the text, which VerifyVarValue compares
    // with the store's item size. CLASS_VARS_STRUCT reports the same pair for its text fields.
    QVariant GetMaxValue() const override { return QVariant(1114111); }
    QVariant GetMinValue() const override { return QVariant(0); }

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    void AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                            QList<int> *LeftOut) override;
    // Passes on the writer's own result, so a false from the writer reaches the caller.
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    // A text holding CR, LF or NUL is refused (traced).
    bool SetFromPresetFile(QJsonValue const &Json, int LinearIndex) override;
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    // False for a text holding CR, LF or NUL: no value holds them.
    static bool IsCleanText(QString const &Text);

    static char const *SourcePath();
    // Static, like SourcePath, so that it can be asked without an object.
    static T_TYPE ClassTypeOf() { return STRING; }
    // toString also converts other types, such as a number; CheckValue is the stricter test, as it
    // accepts a QString only.
    static QString FromVariant(QVariant const &Value) { return Value.toString(); }
    static QVariant ToVariant(QString const &Value) { return QVariant(Value); }
    // Stops at the first zero byte of the value, which FromVariant does not.
    QString UserValue(QVariant const &Value) const;
    QString RefusedReadValue(int) const { return QString(""); }
    QString RefusedIndexValue() const { return QString(""); }
    QString TranslationRefusedDefault() const { return QString(""); }
    // A text has no number of elements to compare, so this check and the next let everything
    // through. CLASS_VARS_STRUCT compares its field count at these two points.
    bool PreCheck(QString const &) const { return true; }
    bool CacheWriteCheck(QString const &) const { return true; }
    // Fallback is handed to the item store unchanged, and the value comes back through Out.
    void StoreRead(int LinearIndex, QString const &CacheKey, QString const *Fallback, QString &Out) const;
    void StoreWrite(int LinearIndex, QString const &Value, QString const &CacheKey);
    QString StoreDefault(int LinearIndex) const;
};

// Keeps sources that include this header from instantiating the base again; the one instantiation
// is in the matching source file.
extern template class CLASS_VARS_TYPED<CLASS_VARS_STRING, QString, CLASS_VARS_ITEM_STRING>;

#endif
