#ifndef VARSMANAGER_CLASSVARSVARIANTARRAY_H
#define VARSMANAGER_CLASSVARSVARIANTARRAY_H

#include "VARSMANAGER_ClassVarsTyped.h"

#include <QMetaType>

class CLASS_VARS_ITEM_VARIANT_ARRAY;

// A variable holding a fixed-length list of elements of one base item type per
// linear index, each element position with its own limits.
class CLASS_VARS_VARIANT_ARRAY
    : public CLASS_VARS_TYPED<CLASS_VARS_VARIANT_ARRAY, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>
{
    Q_OBJECT
public:
    typedef QList<QVariant> T_LIST;
    typedef T_LIST (*T_GET)(CLASS_VARS_VARIANT_ARRAY *, QStringList *, int);
    typedef void (*T_SET)(CLASS_VARS_VARIANT_ARRAY *, QStringList *, T_LIST const &, T_LIST const &, int);
    typedef void (*T_INIT)(CLASS_VARS_VARIANT_ARRAY *, T_LIST const &, int);
    typedef bool (*T_CHECK)(CLASS_VARS_VARIANT_ARRAY *, QStringList *, T_LIST const &, int, void *);
    typedef T_LIST (*T_DEFAULT)(T_LIST const &, int);

    CLASS_VARS_VARIANT_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                             QString const &SubGroup, QString const &Name, unsigned int Flags, QVariant const &Min,
                             QVariant const &Max, QVariant const &Default, bool HasCache, CLASS_VARS_INDEX const *Index,
                             CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                             unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                             T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                             _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, unsigned int ItemArrayCount,
                             unsigned short CharCount, QMetaType::Type BaseItemType, QString const &Info,
                             QObject *Parent = nullptr);
    CLASS_VARS_VARIANT_ARRAY(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                             QString const &SubGroup, QString const &Name, unsigned int Flags, QVariant const &Min,
                             QVariant const &Max, QList<T_LIST> const *Defaults, bool HasCache,
                             CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
                             QString const &RespStr, unsigned int Revision, unsigned int Version,
                             QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct,
                             T_CHECK CheckFct, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
                             CLASS_VARS_ENUM const *Enum, unsigned int ItemArrayCount, unsigned short CharCount,
                             QMetaType::Type BaseItemType, QString const &Info, QObject *Parent = nullptr);
    CLASS_VARS_VARIANT_ARRAY(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                             QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_VARIANT_ARRAY() override;

    T_LIST GetVariantArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T_LIST GetVariantArrayValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T_LIST MultiCacheGetVariantArray(QStringList const &Sources, QString const &CacheKey,
                                     T_VARS_INDEX_VALUES const &Index);
    void SetVariantArray(QStringList const &Sources, T_LIST const &Value, T_VARS_INDEX_VALUES const &Index);
    void MultiCacheSetVariantArray(QStringList const &Sources, T_LIST const &Value, QString const &CacheKey,
                                   T_VARS_INDEX_VALUES const &Index);
    T_LIST LinearGetArray(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    T_LIST LinearGetArrayValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    void LinearSetArray(QStringList const &Sources, T_LIST const &Value, int LinearIndex,
                        QString const &CacheKey = QString());
    T_LIST GetVariantArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    T_LIST const &LinearGetArrayDefaultValue(int LinearIndex) const;
    bool CallArrayUserFunction(QStringList *Sources, T_LIST const &Value, int LinearIndex, void *UserData)
    {
        return CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }

    QMetaType::Type GetBaseItemType() const;
    QMetaType::Type GetSubtype() const;
    unsigned short GetItemCharCount() const { return CharCount; }
    bool VerifyVarValue(T_LIST const &Value) const;
    int GetItemArrayCount() const override;
    QJsonObject ToJson() override;
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    bool GivesEveryElement(QJsonValue const &Value) const override;
    QVariant GetMaxValue() const override;
    QVariant GetMinValue() const override;

    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    bool ReadQvbIntegers(CLASS_VARS_QVB_READER &Bytes, QVariant *Value) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    // The preset file reads the stored list, without the read hooks.
    bool WritePresetFileValue(CLASS_VARS_JSON_WRITER &Json, int LinearIndex) override;
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    static char const *SourcePath();
    static T_TYPE ClassTypeOf() { return VARIANT_ARRAY; }
    static T_LIST FromVariant(QVariant const &Value) { return Value.toList(); }
    static QVariant ToVariant(T_LIST const &Value) { return QVariant(Value); }
    T_LIST UserValue(QVariant const &Value) const { return Value.toList(); }
    T_LIST RefusedReadValue(int LinearIndex) const;
    T_LIST RefusedIndexValue() const { return T_LIST(); }
    T_LIST TranslationRefusedDefault() const;
    bool PreCheck(T_LIST const &Value) const;
    bool CacheWriteCheck(T_LIST const &Value) const;
    void StoreRead(int LinearIndex, QString const &CacheKey, T_LIST const *Fallback, T_LIST &Out) const;
    void StoreWrite(int LinearIndex, T_LIST const &Value, QString const &CacheKey);
    T_LIST StoreDefault(int LinearIndex) const;

private:
    unsigned short CharCount = 0;
};

extern template class CLASS_VARS_TYPED<CLASS_VARS_VARIANT_ARRAY, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>;

#endif
