/*
 * Builds the string store from code in three forms (one default, a list of defaults, no default)
 * or from JSON. The forms differ in the HasDefault flag given to the base and in the form passed
 * to BuildInCode, which ends each code constructor. The maximum length travels as the item size,
 * and no enumeration is ever passed by the code constructors.
 */
#include "VARSMANAGER_ClassVarsItemString.h"

static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemString";
static char const StoreClass[] = "CLASS_VARS_ITEM_STRING";
static char const ListSizeMessage[] = "Default values count is different than item count for item ";

static std::function<QString(QString const &, int)> Wrap(CLASS_VARS_ITEM_STRING::T_DEFAULT_FCT Fct)
{
    // Keeps "no function" testable: the stores check the std::function itself before they call it.
    if (Fct == nullptr)
        return {};
    return [Fct](QString const &Given, int Index) { return Fct(Given, Index); };
}

CLASS_VARS_ITEM_STRING::CLASS_VARS_ITEM_STRING(unsigned short MaxChars, bool HasCache, QString const &Default,
                                               int ItemCount, QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<QString>(StorePath, StoreClass, MaxChars, ItemCount, HasCache, true, Fct != nullptr,
                                      STRING, nullptr, Info)
{
    // Set before BuildInCode, because a default function receives this value as its first
    // argument.
    SingleDefault = Default;
    BuildInCode(FORM_SINGLE, nullptr, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_STRING::CLASS_VARS_ITEM_STRING(unsigned short MaxChars, bool HasCache, QList<QString> const *Defaults,
                                               int ItemCount, QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<QString>(StorePath, StoreClass, MaxChars, ItemCount, HasCache, Defaults != nullptr,
                                      Fct != nullptr, STRING, nullptr, Info)
{
    BuildInCode(FORM_LIST, Defaults, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_STRING::CLASS_VARS_ITEM_STRING(unsigned short MaxChars, bool HasCache, int ItemCount,
                                               QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<QString>(StorePath, StoreClass, MaxChars, ItemCount, HasCache, false, Fct != nullptr,
                                      STRING, nullptr, Info)
{
    // HasDefault is false in this form, so without a function the JSON form has neither
    // "SingleDefault" nor "TabDefault". A function starts from a default-constructed string.
    BuildInCode(FORM_NONE, nullptr, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_STRING::CLASS_VARS_ITEM_STRING(QJsonObject const &Json,
                                               QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_SCALAR<QString>(StorePath, StoreClass)
{
    // False because strings have no "Min" and "Max" bounds.
    BuildFromJson(Json, Enums, STRING, false);
}

CLASS_VARS_ITEM_STRING::~CLASS_VARS_ITEM_STRING() = default;
