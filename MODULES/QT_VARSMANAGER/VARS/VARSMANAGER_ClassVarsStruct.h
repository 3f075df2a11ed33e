#ifndef VARSMANAGER_CLASSVARSSTRUCT_H
#define VARSMANAGER_CLASSVARSSTRUCT_H

#include "VARSMANAGER_ClassVarsTyped.h"

class CLASS_VARS_ITEM_VARIANT_ARRAY;

// A variable holding a record per linear index: an ordered list of fields,
// each described by a name, a minimum, a maximum, a size and a default.
class CLASS_VARS_STRUCT : public CLASS_VARS_TYPED<CLASS_VARS_STRUCT, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>
{
    Q_OBJECT
public:
    typedef QList<QVariant> T_LIST;
    typedef T_LIST (*T_GET)(CLASS_VARS_STRUCT *, QStringList *, int);
    typedef void (*T_SET)(CLASS_VARS_STRUCT *, QStringList *, T_LIST const &, T_LIST const &, int);
    typedef void (*T_INIT)(CLASS_VARS_STRUCT *, T_LIST const &, int);
    typedef bool (*T_CHECK)(CLASS_VARS_STRUCT *, QStringList *, T_LIST const &, int, void *);
    typedef T_LIST (*T_DEFAULT)(T_LIST const &, int);

    CLASS_VARS_STRUCT(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, T_LIST const &Min,
                      T_LIST const &Max, T_LIST const &Default, T_LIST const &SizeList, QStringList const &NameList,
                      bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                      QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                      QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                      T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                      unsigned int FieldCount, QString const &Info, QObject *Parent = nullptr);
    CLASS_VARS_STRUCT(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                      QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_STRUCT() override;

    QVariant GetStruct(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    QVariant GetStructValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T_LIST MultiCacheGetStruct(QStringList const &Sources, QString const &CacheKey, T_VARS_INDEX_VALUES const &Index);
    void SetStruct(QStringList const &Sources, T_LIST const &Value, T_VARS_INDEX_VALUES const &Index);
    void MultiCacheSetStruct(QStringList const &Sources, T_LIST const &Value, QString const &CacheKey,
                             T_VARS_INDEX_VALUES const &Index);
    T_LIST LinearGetStruct(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    T_LIST LinearGetStructValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    void LinearSetStruct(QStringList const &Sources, T_LIST const &Value, int LinearIndex,
                         QString const &CacheKey = QString());
    T_LIST GetStructDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    T_LIST const &LinearGetStructDefaultValue(int LinearIndex) const;
    bool CallStructUserFunction(QStringList *Sources, T_LIST const &Value, int LinearIndex, void *UserData)
    {
        return CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }

    QString GetItemNameByIndex(int Field) const;
    QStringList const &GetItemNameList() const { return NameList; }
    int GetBaseItemType(int Field) const;
    QVariant GetMinValueForIndex(int Field) const;
    QVariant GetMaxValueForIndex(int Field) const;
    T_LIST const &GetStructMinValue() const;
    T_LIST const &GetStructMaxValue() const;

    bool VerifyVarValue(T_LIST const &Value) const;
    bool VerifyVarValue(QVariant const &Value, QVariant const &Min, QVariant const &Max, QVariant const &Size,
                        QVariant const &Default) const;
    bool VerifyVarValueFromJson(QJsonValue const &Element, QVariant &Out, QVariant const &Min, QVariant const &Max,
                                QVariant const &Size, QVariant const &Default) const;
    int GetItemArrayCount() const override;
    QJsonObject ToJson() override;
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    QVariant GetMaxValue() const override { return GetMaxValueForIndex(0); }
    QVariant GetMinValue() const override { return GetMinValueForIndex(0); }

    // Members by the types of the default's; no QVB nor preset form, never
    // translated from a bank.
    bool ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const override;
    void WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const override;
    void WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM Form) const override;
    bool WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &Value) const override;
    QVariant PresetFileValue(QJsonValue const &Json) const override;
    bool WritePresetFileValue(CLASS_VARS_JSON_WRITER &Json, int LinearIndex) override;
    bool SetFromPresetFile(QJsonValue const &Json, int LinearIndex) override;
    QVariant TranslateStoredValue(CLASS_VARS *Stored, int LiveIndex, int StoredIndex, QStringList const &Sources,
                                  int *LeftOut, bool *Managed) override;

    static char const *SourcePath();
    static T_TYPE ClassTypeOf() { return STRUCT; }
    static T_LIST FromVariant(QVariant const &Value) { return Value.toList(); }
    static QVariant ToVariant(T_LIST const &Value) { return QVariant(Value); }
    T_LIST UserValue(QVariant const &Value) const { return Value.toList(); }
    T_LIST RefusedReadValue(int LinearIndex) const;
    T_LIST RefusedIndexValue() const { return T_LIST(); }
    T_LIST TranslationRefusedDefault() const { return GetStructMinValue(); }
    bool PreCheck(T_LIST const &Value) const;
    bool CacheWriteCheck(T_LIST const &Value) const;
    void StoreRead(int LinearIndex, QString const &CacheKey, T_LIST const *Fallback, T_LIST &Out) const;
    void StoreWrite(int LinearIndex, T_LIST const &Value, QString const &CacheKey);
    T_LIST StoreDefault(int LinearIndex) const;

private:
    QStringList NameList;
    T_LIST SizeList;
};

extern template class CLASS_VARS_TYPED<CLASS_VARS_STRUCT, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>;

#endif
