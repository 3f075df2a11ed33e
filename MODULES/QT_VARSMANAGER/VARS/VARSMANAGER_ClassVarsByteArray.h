/*
 * Declares a variable kind whose value at one linear index is a whole QByteArray rather than a
 * single number. The class passes itself to CLASS_VARS_TYPED as a template argument, so the shared
 * base can work with its static type and conversion functions and its store functions without
 * knowing the value type. Limits exist in two shapes, as single bytes and as arrays, and the
 * overrides turn values to and from JSON, preset text and binary. Accessors address an element
 * either by a set of index values or by one flat linear index.
 */
#ifndef VARSMANAGER_CLASSVARSBYTEARRAY_H
#define VARSMANAGER_CLASSVARSBYTEARRAY_H

#include "VARSMANAGER_ClassVarsTyped.h"

#include <QByteArray>

// The item type is needed here just as a template argument, so a forward declaration is enough. A
// source that calls the item's members must include its full definition.
class CLASS_VARS_ITEM_BYTE_ARRAY;

// A variable holding a byte array of fixed length per linear index, each byte
// within one range.
class CLASS_VARS_BYTE_ARRAY : public CLASS_VARS_TYPED<CLASS_VARS_BYTE_ARRAY, QByteArray, CLASS_VARS_ITEM_BYTE_ARRAY>
{
    Q_OBJECT
public:
    // Callbacks are plain function pointers, so a lambda that captures something cannot be passed.
    // State has to be reached through the variable given as the first argument.
    typedef QByteArray (*T_GET)(CLASS_VARS_BYTE_ARRAY *, QStringList *, int);
    // Two values of the same type stand side by side, so the compiler cannot notice a callback
    // that has swapped them.
    typedef void (*T_SET)(CLASS_VARS_BYTE_ARRAY *, QStringList *, QByteArray const &, QByteArray const &, int);
    typedef void (*T_INIT)(CLASS_VARS_BYTE_ARRAY *, QByteArray const &, int);
    // The trailing void * carries no type, so the caller and the callback must agree on what it
    // points to.
    typedef bool (*T_CHECK)(CLASS_VARS_BYTE_ARRAY *, QStringList *, QByteArray const &, int, void *);
    // Unlike the other callbacks, this one is not given the variable, so it has just the byte
    // array and the index to work from.
    typedef QByteArray (*T_DEFAULT)(QByteArray const &, int);

    // Min, Max and Default are single bytes, so a larger integer given as a limit is narrowed at
    // the call: 256 arrives as 0. The integer form below narrows its default the same way, so -1
    // becomes 255.
    CLASS_VARS_BYTE_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                          QString const &SubGroup, QString const &Name, unsigned int Flags, unsigned char Min,
                          unsigned char Max, unsigned char Default, bool HasCache, CLASS_VARS_INDEX const *Index,
                          CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                          unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                          T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                          _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, unsigned int ArrayCount,
                          QString const &Info, QObject *Parent = nullptr);
    // The same with the default byte given as a plain integer literal (0 would
    // otherwise also match the list form's null pointer).
    CLASS_VARS_BYTE_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                          QString const &SubGroup, QString const &Name, unsigned int Flags, unsigned char Min,
                          unsigned char Max, int Default, bool HasCache, CLASS_VARS_INDEX const *Index,
                          CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                          unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                          T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                          _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, unsigned int ArrayCount,
                          QString const &Info, QObject *Parent = nullptr)
        : CLASS_VARS_BYTE_ARRAY(VarID, CommID, VarType, Group, SubGroup, Name, Flags, Min, Max,
                                static_cast<unsigned char>(Default), HasCache, Index, MemInfo, CmdStr, RespStr,
                                Revision, Version, ExportCategory, GetFct, SetFct, InitFct, CheckFct, DefaultFct, Desc,
                                Enum, ArrayCount, Info, Parent)
    {
    }
    // A plain nullptr for Defaults selects this form, because nullptr converts to a pointer but
    // not to a number.
    CLASS_VARS_BYTE_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                          QString const &SubGroup, QString const &Name, unsigned int Flags, unsigned char Min,
                          unsigned char Max, QList<QByteArray> const *Defaults, bool HasCache,
                          CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
                          QString const &RespStr, unsigned int Revision, unsigned int Version,
                          QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                          T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                          unsigned int ArrayCount, QString const &Info, QObject *Parent = nullptr);
    // Has no parameters for callbacks, unlike the forms above. Index and enumeration objects come
    // from tables keyed by text and are pointers to const, so they cannot be changed through them.
    CLASS_VARS_BYTE_ARRAY(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                          QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_BYTE_ARRAY() override;

    // Takes a set of index values and returns its own QByteArray. The Linear functions further
    // down take one flat number instead.
    QByteArray GetByteArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    QByteArray GetByteArrayValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    // The cache key is a required argument here, while the Linear functions give it a default.
    QByteArray MultiCacheGetByteArray(QStringList const &Sources, QString const &CacheKey,
                                      T_VARS_INDEX_VALUES const &Index);
    void SetByteArray(QStringList const &Sources, QByteArray const &Value, T_VARS_INDEX_VALUES const &Index);
    void MultiCacheSetByteArray(QStringList const &Sources, QByteArray const &Value, QString const &CacheKey,
                                T_VARS_INDEX_VALUES const &Index);
    // No status is returned: the value arrives in Out, which the caller must provide.
    void LinearGetByteArray(QStringList const &Sources, int LinearIndex, QByteArray &Out,
                            QString const &CacheKey = QString());
    void LinearGetByteArrayValue(QStringList const &Sources, int LinearIndex, QByteArray &Out,
                                 QString const &CacheKey = QString());
    void LinearSetByteArray(QStringList const &Sources, QByteArray const &Value, int LinearIndex,
                            QString const &CacheKey = QString());
    QByteArray GetByteArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    // Returns a reference, not a copy as GetByteArrayDefaultValue does. Copy the result if it has
    // to outlive this variable or a change to its defaults.
    QByteArray const &LinearGetByteArrayDefaultValue(int LinearIndex) const;
    // Passes its arguments on unchanged and returns the result as it comes. Sources is a pointer
    // to a list that is not const, so the caller's own list can be altered by the call.
    bool CallByteArrayUserFunction(QStringList *Sources, QByteArray const &Value, int LinearIndex, void *UserData)
    {
        return CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }

    unsigned char GetByteMinValue() const;
    unsigned char GetByteMaxValue() const;
    // The array form of the limits, returned by reference, so it must not be kept longer than the
    // variable. The two functions above give the byte form.
    QByteArray const &GetByteArrayMinValue() const;
    QByteArray const &GetByteArrayMaxValue() const;
    bool VerifyVarValue(QByteArray const &Value) const;
    int GetItemArrayCount() const override;
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    bool GivesEveryElement(QJsonValue const &Value) const override;
    // The limit leaves as an int, so a byte limit of 200 becomes the variant 200 and not a byte
    // array of length one.
    QVariant GetMaxValue() const override { return QVariant(int(GetByteMaxValue())); }
    QVariant GetMinValue() const override { return QVariant(int(GetByteMinValue())); }

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    // Not const, unlike the conversions above, so it cannot be called through a const variable.
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    static char const *SourcePath();
    // Static, so the type tag can be asked for without an object.
    static T_TYPE ClassTypeOf() { return BYTE_ARRAY; }
    // QVariant converts numbers to text here: an int 12 gives the two characters "12", not one
    // byte of value 12. Numbers meant as raw bytes must be put into a QByteArray beforehand.
    static QByteArray FromVariant(QVariant const &Value) { return Value.toByteArray(); }
    static QVariant ToVariant(QByteArray const &Value) { return QVariant(Value); }
    QByteArray UserValue(QVariant const &Value) const { return Value.toByteArray(); }
    // Takes the index, so the answer may differ from element to element, whereas the float kind
    // returns a constant.
    QByteArray RefusedReadValue(int LinearIndex) const;
    // The result has length zero, so a caller has to look at the size before it reads a byte.
    QByteArray RefusedIndexValue() const { return QByteArray(); }
    // Returned by value, so the copy stays valid whatever happens to the limits later.
    QByteArray TranslationRefusedDefault() const { return GetByteArrayMinValue(); }
    bool PreCheck(QByteArray const &Value) const;
    bool CacheWriteCheck(QByteArray const &Value) const;
    // Can be const because the value leaves through Out; StoreWrite is the one that is not const.
    void StoreRead(int LinearIndex, QString const &CacheKey, QByteArray const *Fallback, QByteArray &Out) const;
    void StoreWrite(int LinearIndex, QByteArray const &Value, QString const &CacheKey);
    QByteArray StoreDefault(int LinearIndex) const;
};

// Keeps including sources from instantiating the template's non-inline members again. One source
// has to hold the matching explicit instantiation, or linking fails with undefined symbols.
extern template class CLASS_VARS_TYPED<CLASS_VARS_BYTE_ARRAY, QByteArray, CLASS_VARS_ITEM_BYTE_ARRAY>;

#endif
