/*
 * Declares the common base of the signed and unsigned integer variables, between the generic typed
 * variable and the two concrete classes. It fixes the callback signatures, overrides the
 * conversions for each protocol and JSON form, and adds small typed functions for converting,
 * storing and answering refused accesses. Signedness is derived from T at compile time, and the
 * range comes from the store, so neither is kept a second time here.
 */
#ifndef VARSMANAGER_CLASSVARSINTEGER_H
#define VARSMANAGER_CLASSVARSINTEGER_H

#include "VARSMANAGER_ClassVarsTyped.h"

#include <limits>

// A variable holding one 32-bit integer of type T per linear index, within an
// inclusive range, optionally named by an enumeration: the part the signed and
// unsigned variables share. VAR supplies SourcePath() and ClassTypeOf(), ITEM
// is its store. Instantiated in the .cpp for those two only.
template <typename VAR, typename T, typename ITEM> class CLASS_VARS_INTEGER : public CLASS_VARS_TYPED<VAR, T, ITEM>
{
public:
    // The callbacks receive the concrete class VAR rather than this template, so they can use its
    // full interface without a cast. Get, set, init and check may be null; the constructors then
    // leave the base class's pointers as they are.
    typedef T (*T_GET)(VAR *, QStringList *, int);
    typedef void (*T_SET)(VAR *, QStringList *, T, T, int);
    typedef void (*T_INIT)(VAR *, T, int);
    typedef bool (*T_CHECK)(VAR *, QStringList *, T, int, void *);
    // Given to the store rather than kept by the variable, unlike the four above.
    typedef T (*T_DEFAULT)(T, int);
    typedef CLASS_VARS::_VARS_INIT_DESC _VARS_INIT_DESC;

    // Check IsValid after construction: it reflects whether the store accepted the range, defaults
    // and enumeration.
    CLASS_VARS_INTEGER(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                       QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max, T Default,
                       bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                       QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                       QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                       T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                       QString const &Info, QObject *Parent = nullptr);
    // Differs from the constructor above only in taking a list of defaults instead of a single one
    // for all items.
    CLASS_VARS_INTEGER(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                       QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max,
                       QList<T> const *Defaults, bool HasCache, CLASS_VARS_INDEX const *Index,
                       CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                       unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                       T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                       _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
                       QObject *Parent = nullptr);
    // The tables let the JSON form refer to indexes and enumerations; the index table is used in
    // the precheck and the enumeration table by the store.
    CLASS_VARS_INTEGER(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                       QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_INTEGER() override;

    // Traces an error on refusal, so it is not a silent test.
    bool VerifyVarValue(T Value) const;
    // Each linear index holds a single number, not an array.
    int GetItemArrayCount() const override { return 1; }
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    // Gives 0, like GetMinValue, while there is no store.
    QVariant GetMaxValue() const override { return QVariant(IntegerMax()); }
    QVariant GetMinValue() const override { return QVariant(IntegerMin()); }

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    void AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                            QList<int> *LeftOut) override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    bool ReadQvbNumber(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const override;
    // Unlike GetValueFromJson, it gives a valid value for any input, with a fallback where the
    // input does not fit.
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    // Only the stored index matters for a scalar; LiveIndex, LeftOut and Managed are not used.
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    // No success flag is passed on, so a value that does not convert silently becomes 0. Use
    // CheckValue where a failure must be noticed.
    static T FromVariant(QVariant const &Value) { return ToNumber(Value, nullptr); }
    static QVariant ToVariant(T Value) { return QVariant(Value); }
    T UserValue(QVariant const &Value) const { return ToNumber(Value, nullptr); }
    // A refused read or index answers with the largest T: 2147483647 for signed, 4294967295 for
    // unsigned.
    T RefusedReadValue(int) const { return std::numeric_limits<T>::max(); }
    T RefusedIndexValue() const { return std::numeric_limits<T>::max(); }
    // The lower limit of the variable's range rather than of T: with [5:10] it is 5.
    T TranslationRefusedDefault() const { return IntegerMin(); }
    // Accepts any number, as does CacheWriteCheck; the range test is VerifyVarValue's.
    bool PreCheck(T) const { return true; }
    bool CacheWriteCheck(T) const { return true; }
    // Returns the value through Out; Fallback is passed on to the store's cache lookup.
    void StoreRead(int LinearIndex, QString const &CacheKey, T const *Fallback, T &Out) const;
    void StoreWrite(int LinearIndex, T Value, QString const &CacheKey);
    T StoreDefault(int LinearIndex) const;

protected:
    T IntegerMin() const;
    T IntegerMax() const;
    // Where it is tested with a plain if, both branches must compile for both types, which the
    // integer conversions allow.
    static constexpr bool IsSigned = std::numeric_limits<T>::is_signed;
    // Ok may be null when the caller does not need to know about a failed conversion; Qt then just
    // returns 0.
    static T ToNumber(QVariant const &Value, bool *Ok)
    {
        if constexpr (std::numeric_limits<T>::is_signed)
            return Value.toInt(Ok);
        else
            return Value.toUInt(Ok);
    }

private:
    // Shared by the two long constructors, so that both treat null callbacks alike.
    void Setup(T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check);
};

#endif
