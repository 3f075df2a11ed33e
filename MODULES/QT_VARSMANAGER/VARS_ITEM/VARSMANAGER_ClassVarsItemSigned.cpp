/*
 * Builds the signed integer store in three ways: one default for every index, a list with one
 * default per index, or a JSON object. The two code constructors fill the bounds, Neutral and
 * SingleDefault first and call BuildInCode last, since it finishes the store from those fields.
 * The JSON constructor leaves the whole work to BuildFromJson.
 */
#include "VARSMANAGER_ClassVarsItemSigned.h"

static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned";
static char const StoreClass[] = "CLASS_VARS_ITEM_SIGNED";
static char const ListSizeMessage[] = "Size incoherence between arrayCount and defaultValue";

template <typename T> static std::function<T(T const &, int)> Wrap(T (*Fct)(T, int))
{
    // A null pointer must become an empty std::function: a lambda around it would test as set, and
    // the store would then call through null.
    if (Fct == nullptr)
        return {};
    return [Fct](T const &Given, int Index) { return Fct(Given, Index); };
}

template <typename T>
CLASS_VARS_ITEM_SIGNED<T>::CLASS_VARS_ITEM_SIGNED(T MinArg, T MaxArg, bool HasCache, T Default, int ItemCount,
                                                CLASS_VARS_ENUM const *EnumArg, QString const &Info,
                                                T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<T>(StorePath, StoreClass, 4, ItemCount, HasCache, true, Fct != nullptr,
                                CLASS_VARS_ITEM::SIGNED, EnumArg, Info)
{
    this->Numeric = true;
    this->Min = MinArg;
    this->Max = MaxArg;
    // ReadValue gives Neutral on an invalid store, so even a refused count reads as the minimum:
    // with bounds 5 to 10, 5 and not 0.
    this->Neutral = MinArg;
    this->SingleDefault = Default;
    this->BuildInCode(CLASS_VARS_ITEM_SCALAR<T>::FORM_SINGLE, nullptr, Wrap<T>(Fct), ListSizeMessage);
}

template <typename T>
CLASS_VARS_ITEM_SIGNED<T>::CLASS_VARS_ITEM_SIGNED(T MinArg, T MaxArg, bool HasCache, QList<T> const *Defaults,
                                                int ItemCount, CLASS_VARS_ENUM const *EnumArg, QString const &Info,
                                                T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<T>(StorePath, StoreClass, 4, ItemCount, HasCache, Defaults != nullptr, Fct != nullptr,
                                CLASS_VARS_ITEM::SIGNED, EnumArg, Info)
{
    this->Numeric = true;
    this->Min = MinArg;
    this->Max = MaxArg;
    this->Neutral = MinArg;
    // The list form is given no single default, so SingleDefault starts at the minimum.
    this->SingleDefault = MinArg;
    this->BuildInCode(CLASS_VARS_ITEM_SCALAR<T>::FORM_LIST, Defaults, Wrap<T>(Fct), ListSizeMessage);
}

template <typename T>
CLASS_VARS_ITEM_SIGNED<T>::CLASS_VARS_ITEM_SIGNED(QJsonObject const &Json,
                                                QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_SCALAR<T>(StorePath, StoreClass)
{
    this->BuildFromJson(Json, Enums, CLASS_VARS_ITEM::SIGNED, true);
}

template <typename T> CLASS_VARS_ITEM_SIGNED<T>::~CLASS_VARS_ITEM_SIGNED() = default;

template class CLASS_VARS_ITEM_SIGNED<int>;
