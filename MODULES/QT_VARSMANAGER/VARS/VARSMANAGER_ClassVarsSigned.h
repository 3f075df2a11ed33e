#ifndef VARSMANAGER_CLASSVARSSIGNED_H
#define VARSMANAGER_CLASSVARSSIGNED_H

#include "VARSMANAGER_ClassVarsTyped.h"

template <typename T> class CLASS_VARS_ITEM_SIGNED;

// A variable holding one signed 32-bit integer per linear index, within an
// inclusive range, optionally named by an enumeration. Only
// CLASS_VARS_SIGNED<int> exists (instantiated in the .cpp).
template <typename T>
class CLASS_VARS_SIGNED : public CLASS_VARS_TYPED<CLASS_VARS_SIGNED<T>, T, CLASS_VARS_ITEM_SIGNED<T>>
{
public:
    typedef T (*T_GET)(CLASS_VARS_SIGNED *, QStringList *, int);
    typedef void (*T_SET)(CLASS_VARS_SIGNED *, QStringList *, T, T, int);
    typedef void (*T_INIT)(CLASS_VARS_SIGNED *, T, int);
    typedef bool (*T_CHECK)(CLASS_VARS_SIGNED *, QStringList *, T, int, void *);
    typedef T (*T_DEFAULT)(T, int);
    typedef CLASS_VARS::_VARS_INIT_DESC _VARS_INIT_DESC;

    CLASS_VARS_SIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max, T Default,
                      bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                      QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                      QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                      T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                      QString const &Info, QObject *Parent = nullptr);
    CLASS_VARS_SIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max,
                      QList<T> const *Defaults, bool HasCache, CLASS_VARS_INDEX const *Index,
                      CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                      unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                      T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                      _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
                      QObject *Parent = nullptr);
    CLASS_VARS_SIGNED(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                      QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_SIGNED() override;

    void SetVarSigned(QStringList const &Sources, T Value, T_VARS_INDEX_VALUES const &Index);
    T GetVarSigned(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T GetVarSignedValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T GetVarSignedDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    void LinearSetVarSigned(QStringList const &Sources, T Value, int LinearIndex, QString const &CacheKey = QString());
    T LinearGetVarSigned(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    T LinearGetVarSignedValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    T LinearGetVarSignedDefaultValue(int LinearIndex) const { return this->LinearGetTypedDefaultValue(LinearIndex); }
    bool CallSignedUserFunction(QStringList *Sources, T Value, int LinearIndex, void *UserData)
    {
        return this->CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }

    T GetVarSignedMinValue() const;
    T GetVarSignedMaxValue() const;
    bool VerifyVarValue(T Value) const;
    int GetItemArrayCount() const override { return 1; }
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    QVariant GetMaxValue() const override { return QVariant(GetVarSignedMaxValue()); }
    QVariant GetMinValue() const override { return QVariant(GetVarSignedMinValue()); }

    static char const *SourcePath();
    static CLASS_VARS::T_TYPE ClassTypeOf() { return CLASS_VARS::SIGNED; }
    static T FromVariant(QVariant const &Value) { return Value.toInt(); }
    static QVariant ToVariant(T Value) { return QVariant(Value); }
    T UserValue(QVariant const &Value) const { return Value.toInt(); }
    T RefusedReadValue(int) const { return 2147483647; }
    T RefusedIndexValue() const { return 2147483647; }
    T TranslationRefusedDefault() const { return GetVarSignedMinValue(); }
    bool PreCheck(T) const { return true; }
    bool CacheWriteCheck(T) const { return true; }
    void StoreRead(int LinearIndex, QString const &CacheKey, T const *Fallback, T &Out) const;
    void StoreWrite(int LinearIndex, T Value, QString const &CacheKey);
    T StoreDefault(int LinearIndex) const;

private:
    void Setup(T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check);
};

extern template class CLASS_VARS_SIGNED<int>;

extern template class CLASS_VARS_TYPED<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;

#endif
