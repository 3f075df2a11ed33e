/*
 * Builds a bool store from one default, a list of defaults, no default or a JSON object, and
 * leaves the storage to CLASS_VARS_ITEM_SCALAR<bool>. The in-code constructors differ in the form
 * they pass to BuildInCode and in the has-default flag they give the base.
 */
#include "VARSMANAGER_ClassVarsItemBool.h"

static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBool";
static char const StoreClass[] = "CLASS_VARS_ITEM_BOOL";
static char const ListSizeMessage[] = "Size incoherence between arrayCount and defaultValue";

static std::function<bool(bool const &, int)> Wrap(CLASS_VARS_ITEM_BOOL::T_DEFAULT_FCT Fct)
{
    // An empty std::function stands for "no function". Wrapping the null pointer in the lambda
    // would give a function that tests as present and crashes when called.
    if (Fct == nullptr)
        return {};
    return [Fct](bool const &Given, int Index) { return Fct(Given, Index); };
}

CLASS_VARS_ITEM_BOOL::CLASS_VARS_ITEM_BOOL(bool HasCache, bool Default, int ItemCount, QString const &Info,
                                           T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<bool>(StorePath, StoreClass, 1, ItemCount, HasCache, true, Fct != nullptr, BOOL, nullptr,
                                   Info)
{
    // Must be set before BuildInCode, which gets no list here and can find the default only in
    // this member.
    SingleDefault = Default;
    BuildInCode(FORM_SINGLE, nullptr, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_BOOL::CLASS_VARS_ITEM_BOOL(bool HasCache, QList<bool> const *Defaults, int ItemCount,
                                           QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<bool>(StorePath, StoreClass, 1, ItemCount, HasCache, Defaults != nullptr, Fct != nullptr,
                                   BOOL, nullptr, Info)
{
    // A null list is passed on as it is; the base has then already been told that there is no
    // default.
    BuildInCode(FORM_LIST, Defaults, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_BOOL::CLASS_VARS_ITEM_BOOL(bool HasCache, int ItemCount, QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<bool>(StorePath, StoreClass, 1, ItemCount, HasCache, false, Fct != nullptr, BOOL, nullptr,
                                   Info)
{
    BuildInCode(FORM_NONE, nullptr, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_BOOL::CLASS_VARS_ITEM_BOOL(QJsonObject const &Json,
                                           QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_SCALAR<bool>(StorePath, StoreClass)
{
    BuildFromJson(Json, Enums, BOOL, false);
}

CLASS_VARS_ITEM_BOOL::~CLASS_VARS_ITEM_BOOL() = default;
