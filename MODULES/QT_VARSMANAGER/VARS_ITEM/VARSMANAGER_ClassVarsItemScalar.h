#ifndef VARSMANAGER_CLASSVARSITEMSCALAR_H
#define VARSMANAGER_CLASSVARSITEMSCALAR_H

// Construction and JSON form shared by the bool, float, string and integer
// stores. Instantiated in the .cpp for those five value types only.

#include "VARSMANAGER_ClassVarsItemTyped.h"

#include <QList>

class QJsonObject;

template <typename T> class CLASS_VARS_ITEM_SCALAR : public CLASS_VARS_ITEM_TYPED<T>
{
public:
    QJsonObject ToJson() const override;

protected:
    using typename CLASS_VARS_ITEM_TYPED<T>::DEFAULT_FCT;
    enum T_FORM
    {
        FORM_SINGLE,
        FORM_LIST,
        FORM_NONE,
    };

    CLASS_VARS_ITEM_SCALAR(char const *SourcePath, char const *ClassName, unsigned short ItemSize, int ItemCount,
                           bool HasCache, bool HasDefault, bool HasCustomDefault, CLASS_VARS_ITEM::T_TYPE ItemType,
                           CLASS_VARS_ENUM const *Enum, QString const &Info);
    CLASS_VARS_ITEM_SCALAR(char const *SourcePath, char const *ClassName);

    // Code constructors: count check, per-index defaults, live instance, valid.
    void BuildInCode(T_FORM Form, QList<T> const *List, DEFAULT_FCT const &Fct, char const *ListSizeMessage);
    // JSON constructor; Numeric stores carry "Min"/"Max" and may write values
    // by enumeration name.
    void BuildFromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums,
                       CLASS_VARS_ITEM::T_TYPE Type, bool Numeric);
    T ReadValue(int LinearIndex, QString const &CacheKey, T const *Fallback) const
    {
        if (!this->Valid)
            return this->Neutral;
        T Out;
        this->ReadCache(LinearIndex, CacheKey, Fallback, Out);
        return Out;
    }

    bool Numeric = false;
    T Min{};
    T Max{};
};

#endif
