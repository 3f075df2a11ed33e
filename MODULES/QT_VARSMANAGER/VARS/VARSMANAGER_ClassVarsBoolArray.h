/*
 * Describes a variable whose value at each linear index is a whole QBitArray. Callers address it
 * by index values or by linear index, and a read or write moves the complete array, not a single
 * bit. Lengths and defaults live in the item store; the one field added here chooses the bit field
 * form. The public accessors lead into the shared template base, and the hooks after the static
 * helpers supply what depends on the type, such as size checks and the answers to refused reads.
 * The overrides convert values for files, JSON and binary data.
 */
#ifndef VARSMANAGER_CLASSVARSBOOLARRAY_H
#define VARSMANAGER_CLASSVARSBOOLARRAY_H

#include "VARSMANAGER_ClassVarsTyped.h"

#include <QBitArray>

class CLASS_VARS_ITEM_BOOL_ARRAY;

// A variable holding a bit array of fixed length per linear index.
class CLASS_VARS_BOOL_ARRAY : public CLASS_VARS_TYPED<CLASS_VARS_BOOL_ARRAY, QBitArray, CLASS_VARS_ITEM_BOOL_ARRAY>
{
    Q_OBJECT
public:
    // Arrays are handed to callbacks by const reference, so a callback that wants to keep or
    // change one has to copy it.
    typedef QBitArray (*T_GET)(CLASS_VARS_BOOL_ARRAY *, QStringList *, int);
    typedef void (*T_SET)(CLASS_VARS_BOOL_ARRAY *, QStringList *, QBitArray const &, QBitArray const &, int);
    typedef void (*T_INIT)(CLASS_VARS_BOOL_ARRAY *, QBitArray const &, int);
    typedef bool (*T_CHECK)(CLASS_VARS_BOOL_ARRAY *, QStringList *, QBitArray const &, int, void *);
    typedef QBitArray (*T_DEFAULT)(QBitArray const &, int);

    // DefaultBit is a single bool, not an array; ArraySize gives the number of bits per index.
    CLASS_VARS_BOOL_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                          QString const &SubGroup, QString const &Name, unsigned int Flags, bool DefaultBit,
                          bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                          QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                          QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                          T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                          unsigned int ArraySize, bool UseBitField, QString const &Info, QObject *Parent = nullptr);
    // Each entry of Defaults is a complete bit array.
    CLASS_VARS_BOOL_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                          QString const &SubGroup, QString const &Name, unsigned int Flags,
                          QList<QBitArray> const *Defaults, bool HasCache, CLASS_VARS_INDEX const *Index,
                          CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                          unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                          T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                          _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, unsigned int ArraySize,
                          bool UseBitField, QString const &Info, QObject *Parent = nullptr);
    // UseBitField is no parameter here because it is read from the JSON object itself.
    CLASS_VARS_BOOL_ARRAY(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                          QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    // Defined in the source file, where the store's class is a complete type.
    ~CLASS_VARS_BOOL_ARRAY() override;

    // This and GetBoolArrayValue() differ in a flag passed to the shared read; the linear getters
    // make the same split by calling InternalGet() or InternalGetValue().
    QBitArray GetBoolArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    QBitArray GetBoolArrayValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    QBitArray MultiCacheGetBoolArray(QStringList const &Sources, QString const &CacheKey,
                                     T_VARS_INDEX_VALUES const &Index);
    void LinearGetBoolArray(QStringList const &Sources, int LinearIndex, QBitArray &Out,
                            QString const &CacheKey = QString());
    void LinearGetBoolArrayValue(QStringList const &Sources, int LinearIndex, QBitArray &Out,
                                 QString const &CacheKey = QString());
    // The third argument selects the overload: a QBitArray variable receives the value, while a
    // QString is taken as the cache key and the value is returned.
    QBitArray LinearGetBoolArrayValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    void SetBoolArray(QStringList const &Sources, QBitArray const &Value, T_VARS_INDEX_VALUES const &Index);
    void MultiCacheSetBoolArray(QStringList const &Sources, QBitArray const &Value, QString const &CacheKey,
                                T_VARS_INDEX_VALUES const &Index);
    void LinearSetBoolArray(QStringList const &Sources, QBitArray const &Value, int LinearIndex,
                            QString const &CacheKey = QString());
    QBitArray GetBoolArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    // Gives a reference, in contrast to the indexed form above, so copy the result if it must
    // outlive the store.
    QBitArray const &LinearGetBoolArrayDefaultValue(int LinearIndex) const;
    bool CallBoolArrayUserFunction(QStringList *Sources, QBitArray const &Value, int LinearIndex, void *UserData)
    {
        return CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }
    // The same flag steers WriteQvpValue() and TrimQvbBits().
    bool TransmitAsBitField() const { return UseBitField; }
    bool GetBoolMaxValue() const { return true; }
    bool GetBoolMinValue() const { return false; }

    bool VerifyVarValue(QBitArray const &Value) const;
    int GetItemArrayCount() const override;
    QJsonObject ToJson() override;
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    bool GivesEveryElement(QJsonValue const &Value) const override;
    // The limits describe one element and not the array, so the QVariant holds a bool, and
    // toBitArray() on it would give an empty array.
    QVariant GetMaxValue() const override { return QVariant(true); }
    QVariant GetMinValue() const override { return QVariant(false); }

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    void AppendProtocolJson(CLASS_UTILS_JSON_BLOCK &Out, QStringList const &Sources, int LinearIndex,
                            QList<int> *LeftOut) override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    // A bit field keeps no more bits than it has.
    void TrimQvbBits(CLASS_VARS_QVB_READER const &Bytes, QBitArray &Bits) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    // The text is padded to whole groups of 32 bits, so the length is lost: 10 bits become 8
    // digits. Reading back therefore needs the original Count.
    static QByteArray BitArrayToBitfieldArray(QBitArray const &Bits);
    static QBitArray BitfieldArrayToBitArray(QByteArray const &Text, int Count);
    // One byte per bit, so this pair keeps the length without a separate count.
    static QByteArray BitArrayToByteArray(QBitArray const &Bits);
    static QBitArray ByteArrayToBitArray(QByteArray const &Bytes);
    static QBitArray BoolListToBitArray(QList<bool> const &List);
    static bool BitArrayIsAllSetToFalse(QBitArray const &Bits);
    static bool BitArrayIsAllSetToTrue(QBitArray const &Bits);

    static char const *SourcePath();
    static T_TYPE ClassTypeOf() { return BOOL_ARRAY; }
    // A QVariant of another type gives an empty array, which the size checks then get to see.
    static QBitArray FromVariant(QVariant const &Value) { return Value.toBitArray(); }
    static QVariant ToVariant(QBitArray const &Value) { return QVariant(Value); }
    QBitArray UserValue(QVariant const &Value) const { return Value.toBitArray(); }
    // A refused read answers the index's default (index 0's beyond the range).
    QBitArray RefusedReadValue(int LinearIndex) const
    {
        // The range test keeps the store from being asked for an index it does not have. With 4
        // items, index 2 answers its own default, while 7 and -1 answer that of index 0.
        return StoreDefault(LinearIndex >= 0 && LinearIndex < GetItemCount() ? LinearIndex : 0);
    }
    // The result has length 0 and not the item's length, so test the size before reading bits from
    // it.
    QBitArray RefusedIndexValue() const { return QBitArray(); }
    QBitArray TranslationRefusedDefault() const { return StoreDefault(0); }
    // The two checks pass on different operation names, so a message can tell a refused set from a
    // refused cache write.
    bool PreCheck(QBitArray const &Value) const;
    bool CacheWriteCheck(QBitArray const &Value) const;
    // Needs an existing store, as does StoreWrite(); StoreDefault() copes without one and answers
    // an empty array.
    void StoreRead(int LinearIndex, QString const &CacheKey, QBitArray const *Fallback, QBitArray &Out) const;
    void StoreWrite(int LinearIndex, QBitArray const &Value, QString const &CacheKey);
    QBitArray StoreDefault(int LinearIndex) const;

private:
    // The initializer matters for the JSON constructor, which leaves the field alone if the store
    // cannot be built.
    bool UseBitField = false;
};

// The one instantiation is in the class's source file, so a new template member needs its body
// visible there.
extern template class CLASS_VARS_TYPED<CLASS_VARS_BOOL_ARRAY, QBitArray, CLASS_VARS_ITEM_BOOL_ARRAY>;

#endif
