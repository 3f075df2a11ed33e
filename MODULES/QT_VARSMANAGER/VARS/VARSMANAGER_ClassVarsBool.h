/*
 * Describes a variable whose value at each linear index is a single bool. The shared template base
 * takes this class as a parameter, so it can reach the hooks at the end of the class directly,
 * without virtual calls. Accessors for indexed, linear and cached use come from macros, and the
 * overrides turn a value into its file, JSON and binary forms by way of QVariant. Since both bool
 * values are valid, the check hooks accept everything and the refusal hooks answer false.
 */
#ifndef VARSMANAGER_CLASSVARSBOOL_H
#define VARSMANAGER_CLASSVARSBOOL_H

#include "VARSMANAGER_ClassVarsTyped.h"

class CLASS_VARS_ITEM_BOOL;

// A variable holding one bool per linear index.
class CLASS_VARS_BOOL : public CLASS_VARS_TYPED<CLASS_VARS_BOOL, bool, CLASS_VARS_ITEM_BOOL>
{
    Q_OBJECT
public:
    // Plain function pointers cannot capture state, so the variable itself comes in as the first
    // argument. T_DEFAULT is the exception and works from a bool and an index alone.
    typedef bool (*T_GET)(CLASS_VARS_BOOL *, QStringList *, int);
    typedef void (*T_SET)(CLASS_VARS_BOOL *, QStringList *, bool, bool, int);
    typedef void (*T_INIT)(CLASS_VARS_BOOL *, bool, int);
    typedef bool (*T_CHECK)(CLASS_VARS_BOOL *, QStringList *, bool, int, void *);
    typedef bool (*T_DEFAULT)(bool, int);

    // A pointer to a list of some other element type converts to bool and would silently select
    // this overload, so list defaults have to be passed as a QList<bool> pointer.
    CLASS_VARS_BOOL(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                    QString const &SubGroup, QString const &Name, unsigned int Flags, bool Default, bool HasCache,
                    CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
                    QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory,
                    T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                    _VARS_INIT_DESC const *Desc, QString const &Info, QObject *Parent = nullptr);
    CLASS_VARS_BOOL(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                    QString const &SubGroup, QString const &Name, unsigned int Flags, QList<bool> const *Defaults,
                    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                    QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                    QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                    T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, QString const &Info, QObject *Parent = nullptr);
    // Takes no enumeration table, unlike the bit and byte array variables.
    CLASS_VARS_BOOL(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                    QObject *Parent = nullptr);
    ~CLASS_VARS_BOOL() override;

    VARS_TYPED_INDEXED_ACCESSORS(Bool, bool)
    VARS_TYPED_MULTICACHE_ACCESSORS(Bool, bool)
    VARS_TYPED_LINEAR_ACCESSORS(Bool, bool)
    VARS_TYPED_USER_FUNCTION(CallBoolUserFunction, bool)

    int GetItemArrayCount() const override { return 1; }
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    QVariant GetMaxValue() const override { return QVariant(true); }
    QVariant GetMinValue() const override { return QVariant(false); }
    bool GetBoolMaxValue() const { return true; }
    bool GetBoolMinValue() const { return false; }
    // The argument has no name because neither value of a bool can be refused.
    bool VerifyVarValue(bool) const { return true; }

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    void AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                            QList<int> *LeftOut) override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    bool ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    // Parts of the shared pipeline that are the type's own.
    static char const *SourcePath();
    static T_TYPE ClassTypeOf() { return BOOL; }
    // An invalid QVariant reads as false here, the same as a real false, so a caller that cares
    // has to test validity first.
    static bool FromVariant(QVariant const &Value) { return Value.toBool(); }
    static QVariant ToVariant(bool Value) { return QVariant(Value); }
    bool UserValue(QVariant const &Value) const { return Value.toBool(); }
    // False is also an ordinary value, so the result alone does not tell a refused read from a
    // stored false.
    bool RefusedReadValue(int) const { return false; }
    bool RefusedIndexValue() const { return false; }
    bool TranslationRefusedDefault() const { return false; }
    // The array variables check the length at these two points; a single bool has no length to get
    // wrong.
    bool PreCheck(bool) const { return true; }
    bool CacheWriteCheck(bool) const { return true; }
    void StoreRead(int LinearIndex, QString const &CacheKey, bool const *Fallback, bool &Out) const;
    void StoreWrite(int LinearIndex, bool Value, QString const &CacheKey);
    bool StoreDefault(int LinearIndex) const;
};

// Keeps each including file from instantiating the template again. Exactly one source file has to
// hold the matching explicit instantiation, or linking fails.
extern template class CLASS_VARS_TYPED<CLASS_VARS_BOOL, bool, CLASS_VARS_ITEM_BOOL>;

#endif
