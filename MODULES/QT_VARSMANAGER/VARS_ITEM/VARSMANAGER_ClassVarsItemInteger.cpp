/*
 * Holds the shared constructors of the signed and unsigned 32-bit items and instantiates them.
 * Each in-code constructor stores limits and a starting default and then lets BuildInCode()
 * finish; the JSON one relies on BuildFromJson(). What differs between the two items comes from
 * ITEM's static members.
 */
#include "VARSMANAGER_ClassVarsItemInteger.h"

#include "VARSMANAGER_ClassVarsItemSigned.h"
#include "VARSMANAGER_ClassVarsItemUnsigned.h"

static char const ListSizeMessage[] = "Size incoherence between arrayCount and defaultValue";

template <typename T> static std::function<T(T const &, int)> Wrap(T (*Fct)(T, int))
{
    // Gives an empty std::function for null, so that the base can tell that no default function
    // was supplied.
    if (Fct == nullptr)
        return {};
    return [Fct](T const &Given, int Index) { return Fct(Given, Index); };
}

template <typename ITEM, typename T>
CLASS_VARS_ITEM_INTEGER<ITEM, T>::CLASS_VARS_ITEM_INTEGER(T MinArg, T MaxArg, bool HasCache, T Default, int ItemCount,
                                                          CLASS_VARS_ENUM const *EnumArg, QString const &Info,
                                                          T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<T>(ITEM::StorePath, ITEM::StoreClass, 4, ItemCount, HasCache, true, Fct != nullptr,
                                ITEM::Kind, EnumArg, Info)
{
    // The this-> is required: the base depends on T, so its members are not found by plain name
    // lookup.
    this->Numeric = true;
    this->Min = MinArg;
    this->Max = MaxArg;
    this->Neutral = MinArg;
    this->SingleDefault = Default;
    this->BuildInCode(CLASS_VARS_ITEM_SCALAR<T>::FORM_SINGLE, nullptr, Wrap<T>(Fct), ListSizeMessage);
}

template <typename ITEM, typename T>
CLASS_VARS_ITEM_INTEGER<ITEM, T>::CLASS_VARS_ITEM_INTEGER(T MinArg, T MaxArg, bool HasCache, QList<T> const *Defaults,
                                                          int ItemCount, CLASS_VARS_ENUM const *EnumArg,
                                                          QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<T>(ITEM::StorePath, ITEM::StoreClass, 4, ItemCount, HasCache, Defaults != nullptr,
                                Fct != nullptr, ITEM::Kind, EnumArg, Info)
{
    this->Numeric = true;
    this->Min = MinArg;
    this->Max = MaxArg;
    this->Neutral = MinArg;
    // Starting value that stays in place when Defaults is null.
    this->SingleDefault = MinArg;
    this->BuildInCode(CLASS_VARS_ITEM_SCALAR<T>::FORM_LIST, Defaults, Wrap<T>(Fct), ListSizeMessage);
}

template <typename ITEM, typename T>
CLASS_VARS_ITEM_INTEGER<ITEM, T>::CLASS_VARS_ITEM_INTEGER(QJsonObject const &Json,
                                                          QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_SCALAR<T>(ITEM::StorePath, ITEM::StoreClass)
{
    // As a numeric item, it is refused when the JSON lacks Min or Max.
    this->BuildFromJson(Json, Enums, ITEM::Kind, true);
}

template <typename ITEM, typename T> CLASS_VARS_ITEM_INTEGER<ITEM, T>::~CLASS_VARS_ITEM_INTEGER() = default;

// The constructor bodies are in this .cpp, so other sources can link only against the types
// instantiated here. Another integer type needs its own pair of lines, placed after the
// definitions.
template class CLASS_VARS_ITEM_INTEGER<CLASS_VARS_ITEM_SIGNED<int>, int>;
template class CLASS_VARS_ITEM_SIGNED<int>;
template class CLASS_VARS_ITEM_INTEGER<CLASS_VARS_ITEM_UNSIGNED<unsigned int>, unsigned int>;
template class CLASS_VARS_ITEM_UNSIGNED<unsigned int>;
