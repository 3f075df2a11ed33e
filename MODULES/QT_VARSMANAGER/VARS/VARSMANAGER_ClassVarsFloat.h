/*
 * Declares a variable kind with one float per linear index and the functions through which the
 * template base CLASS_VARS_TYPED can handle it. Several constructors differ in how limits and
 * default are written: as floats, as a list, as an integer or as hexadecimal text, while another
 * builds the variable from JSON. Small inline functions fix what stands in for a refused value,
 * and the Store functions connect the base to the item object. Range checking is kept apart in
 * VerifyVarValue, on which CheckValue and GetValueFromJson rely.
 */
#ifndef VARSMANAGER_CLASSVARSFLOAT_H
#define VARSMANAGER_CLASSVARSFLOAT_H

#include "VARSMANAGER_ClassVarsTyped.h"

// Enough for a template argument; the complete type is included by the source file.
class CLASS_VARS_ITEM_FLOAT;

// A variable holding one single-precision value per linear index, within an
// inclusive range.
class CLASS_VARS_FLOAT : public CLASS_VARS_TYPED<CLASS_VARS_FLOAT, float, CLASS_VARS_ITEM_FLOAT>
{
    Q_OBJECT
public:
    typedef float (*T_GET)(CLASS_VARS_FLOAT *, QStringList *, int);
    // Two floats follow each other, so a callback that swaps them still compiles.
    typedef void (*T_SET)(CLASS_VARS_FLOAT *, QStringList *, float, float, int);
    typedef void (*T_INIT)(CLASS_VARS_FLOAT *, float, int);
    typedef bool (*T_CHECK)(CLASS_VARS_FLOAT *, QStringList *, float, int, void *);
    typedef float (*T_DEFAULT)(float, int);

// Parent gets its default value here, so the definitions in the source must not repeat it. Both
// macros are undefined after the constructors and do not reach including files.
#define VARS_FLOAT_CTOR_TAIL                                                                                   \
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, \
        QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory,    \
        T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,                    \
        _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info, QObject *Parent = nullptr
#define VARS_FLOAT_CTOR_HEAD                                                                                        \
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup, \
        QString const &Name, unsigned int Flags

    // Write the default as a float, such as 1.5f. The double 1.5 converts equally well to float
    // and to int, so the call would be ambiguous with the integer form below.
    CLASS_VARS_FLOAT(VARS_FLOAT_CTOR_HEAD, float Min, float Max, float Default, VARS_FLOAT_CTOR_TAIL);
    // With float limits, a nullptr default selects this form, as floats do not convert to the
    // QByteArray limits of the pointer form below.
    CLASS_VARS_FLOAT(VARS_FLOAT_CTOR_HEAD, float Min, float Max, QList<float> const *Defaults, VARS_FLOAT_CTOR_TAIL);
    // The same with the default given as a plain integer literal (0 would
    // otherwise also match the list form's null pointer).
    CLASS_VARS_FLOAT(VARS_FLOAT_CTOR_HEAD, float Min, float Max, int Default, VARS_FLOAT_CTOR_TAIL)
        : CLASS_VARS_FLOAT(VarID, CommID, VarType, Group, SubGroup, Name, Flags, Min, Max, static_cast<float>(Default),
                           HasCache, Index, MemInfo, CmdStr, RespStr, Revision, Version, ExportCategory, GetFct, SetFct,
                           InitFct, CheckFct, DefaultFct, Desc, Enum, Info, Parent)
    {
    }
    // Limits and default as hexadecimal texts of big-endian IEEE singles.
    CLASS_VARS_FLOAT(VARS_FLOAT_CTOR_HEAD, QByteArray Min, QByteArray Max, QByteArray Default, VARS_FLOAT_CTOR_TAIL);
    // The text behind Default is copied and decoded during construction, so it stays the caller's
    // and need not live longer. A null pointer means a default of 0.
    CLASS_VARS_FLOAT(VARS_FLOAT_CTOR_HEAD, QByteArray Min, QByteArray Max, QByteArray *Default, VARS_FLOAT_CTOR_TAIL);
#undef VARS_FLOAT_CTOR_TAIL
#undef VARS_FLOAT_CTOR_HEAD
    CLASS_VARS_FLOAT(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                     QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_FLOAT() override;

    // The macros take the name part and the value type, so a search for a complete accessor name
    // may not lead here.
    VARS_TYPED_INDEXED_ACCESSORS(Float, float)
    VARS_TYPED_MULTICACHE_ACCESSORS(Float, float)
    VARS_TYPED_LINEAR_ACCESSORS(Float, float)
    VARS_TYPED_USER_FUNCTION(CallFloatUserFunction, float)

    float GetFloatMinValue() const;
    float GetFloatMaxValue() const;
    // Logs a message when it refuses a value, so it is not a silent test.
    bool VerifyVarValue(float Value) const;
    int GetItemArrayCount() const override
    {
        // One float is one element; the byte array kind has a length to report instead.
        return 1;
    }
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    QVariant GetMaxValue() const override
    {
        // The variant holds a Float, not a Double, which matters to code that switches on the
        // variant's type.
        return QVariant(GetFloatMaxValue());
    }
    QVariant GetMinValue() const override
    {
        return QVariant(GetFloatMinValue());
    }

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    // Not const, because it reads the current value through InternalGetValue. LeftOut is ignored
    // by this kind.
    void AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                            QList<int> *LeftOut) override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    bool ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    static char const *SourcePath();
    static T_TYPE ClassTypeOf()
    {
        // The same tag that the constructors with a full parameter list pass to the base class.
        return FLOAT;
    }
    static float FromVariant(QVariant const &Value)
    {
        // Gives 0 when the variant cannot be converted, with no sign of the failure. CheckValue is
        // the function that reports it.
        return Value.toFloat();
    }
    static QVariant ToVariant(float Value)
    {
        return QVariant(Value);
    }
    float UserValue(QVariant const &Value) const
    {
        return Value.toFloat();
    }
    float RefusedReadValue(int) const
    {
        // May lie outside the limits: with a range of [5:10] a refused read still gives 0, whereas
        // TranslationRefusedDefault gives 5.
        return 0.0f;
    }
    float RefusedIndexValue() const
    {
        return 0.0f;
    }
    float TranslationRefusedDefault() const
    {
        return GetFloatMinValue();
    }
    bool PreCheck(float) const
    {
        // Accepts all floats, NaN included, so passing this says nothing about the range.
        return true;
    }
    bool CacheWriteCheck(float) const
    {
        return true;
    }
    void StoreRead(int LinearIndex, QString const &CacheKey, float const *Fallback, float &Out) const;
    void StoreWrite(int LinearIndex, float Value, QString const &CacheKey);
    // Gives 0 while there is no store.
    float StoreDefault(int LinearIndex) const;
};

// The matching instantiation is in the float source file; without it, users of the template's
// members would not link.
extern template class CLASS_VARS_TYPED<CLASS_VARS_FLOAT, float, CLASS_VARS_ITEM_FLOAT>;

#endif
