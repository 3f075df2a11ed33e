#ifndef VARSMANAGER_CLASSVARSUNSIGNED_H
#define VARSMANAGER_CLASSVARSUNSIGNED_H

#include "VARSMANAGER_ClassVarsTyped.h"

template <typename T> class CLASS_VARS_ITEM_UNSIGNED;

// A variable holding one unsigned 32-bit integer per linear index, within an
// inclusive range, optionally named by an enumeration. Only
// CLASS_VARS_UNSIGNED<unsigned int> exists (instantiated in the .cpp).
template <typename T>
class CLASS_VARS_UNSIGNED : public CLASS_VARS_TYPED<CLASS_VARS_UNSIGNED<T>, T, CLASS_VARS_ITEM_UNSIGNED<T>>
{
public:
    typedef T (*T_GET)(CLASS_VARS_UNSIGNED *, QStringList *, int);
    typedef void (*T_SET)(CLASS_VARS_UNSIGNED *, QStringList *, T, T, int);
    typedef void (*T_INIT)(CLASS_VARS_UNSIGNED *, T, int);
    typedef bool (*T_CHECK)(CLASS_VARS_UNSIGNED *, QStringList *, T, int, void *);
    typedef T (*T_DEFAULT)(T, int);
    typedef CLASS_VARS::_VARS_INIT_DESC _VARS_INIT_DESC;

    CLASS_VARS_UNSIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max, T Default,
                      bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                      QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                      QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                      T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                      QString const &Info, QObject *Parent = nullptr);
    CLASS_VARS_UNSIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                      QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max,
                      QList<T> const *Defaults, bool HasCache, CLASS_VARS_INDEX const *Index,
                      CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
                      unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET GetFct,
                      T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct, T_DEFAULT DefaultFct,
                      _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
                      QObject *Parent = nullptr);
    // The same with the default given as a plain integer literal (0 would
    // otherwise also match the list form's null pointer).
    CLASS_VARS_UNSIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group,
                        QString const &SubGroup, QString const &Name, unsigned int Flags, T Min, T Max, int Default,
                        bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                        QString const &CmdStr, QString const &RespStr, unsigned int Revision, unsigned int Version,
                        QString const &ExportCategory, T_GET GetFct, T_SET SetFct, T_INIT InitFct, T_CHECK CheckFct,
                        T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum,
                        QString const &Info, QObject *Parent = nullptr)
        : CLASS_VARS_UNSIGNED(VarID, CommID, VarType, Group, SubGroup, Name, Flags, Min, Max, static_cast<T>(Default),
                              HasCache, Index, MemInfo, CmdStr, RespStr, Revision, Version, ExportCategory, GetFct,
                              SetFct, InitFct, CheckFct, DefaultFct, Desc, Enum, Info, Parent)
    {
    }
    CLASS_VARS_UNSIGNED(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                      QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent = nullptr);
    ~CLASS_VARS_UNSIGNED() override;

    void SetVarUnsigned(QStringList const &Sources, T Value, T_VARS_INDEX_VALUES const &Index);
    T GetVarUnsigned(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T GetVarUnsignedValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index);
    T GetVarUnsignedDefaultValue(T_VARS_INDEX_VALUES const &Index) const;
    void LinearSetVarUnsigned(QStringList const &Sources, T Value, int LinearIndex, QString const &CacheKey = QString());
    T LinearGetVarUnsigned(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    T LinearGetVarUnsignedValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey = QString());
    T LinearGetVarUnsignedDefaultValue(int LinearIndex) const { return this->LinearGetTypedDefaultValue(LinearIndex); }
    bool CallUnsignedUserFunction(QStringList *Sources, T Value, int LinearIndex, void *UserData)
    {
        return this->CallTypedUserFunction(Sources, Value, LinearIndex, UserData);
    }

    T GetVarUnsignedMinValue() const;
    T GetVarUnsignedMaxValue() const;
    bool VerifyVarValue(T Value) const;
    int GetItemArrayCount() const override { return 1; }
    bool CheckValue(QVariant const &Value) const override;
    QVariant GetValueFromJson(QJsonValue const &Value, int LinearIndex) const override;
    QVariant GetMaxValue() const override { return QVariant(GetVarUnsignedMaxValue()); }
    QVariant GetMinValue() const override { return QVariant(GetVarUnsignedMinValue()); }

    static char const *SourcePath();
    static CLASS_VARS::T_TYPE ClassTypeOf() { return CLASS_VARS::UNSIGNED; }
    static T FromVariant(QVariant const &Value) { return Value.toUInt(); }
    static QVariant ToVariant(T Value) { return QVariant(Value); }
    T UserValue(QVariant const &Value) const { return Value.toUInt(); }
    T RefusedReadValue(int) const { return 4294967295u; }
    T RefusedIndexValue() const { return 4294967295u; }
    T TranslationRefusedDefault() const { return GetVarUnsignedMinValue(); }
    bool PreCheck(T) const { return true; }
    bool CacheWriteCheck(T) const { return true; }
    void StoreRead(int LinearIndex, QString const &CacheKey, T const *Fallback, T &Out) const;
    void StoreWrite(int LinearIndex, T Value, QString const &CacheKey);
    T StoreDefault(int LinearIndex) const;

private:
    void Setup(T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check);
};

extern template class CLASS_VARS_UNSIGNED<unsigned int>;

extern template class CLASS_VARS_TYPED<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int, CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;

#endif
