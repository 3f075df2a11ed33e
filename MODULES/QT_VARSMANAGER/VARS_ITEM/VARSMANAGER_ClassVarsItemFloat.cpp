/*
 * Sets up float items for the scalar base, which does the actual building. The in-code
 * constructors first store limits, neutral value and starting default, then call BuildInCode()
 * with the form of default they were given. The JSON constructor leaves all of this to
 * BuildFromJson().
 */
#include "VARSMANAGER_ClassVarsItemFloat.h"

static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemFloat";
static char const StoreClass[] = "CLASS_VARS_ITEM_FLOAT";
static char const ListSizeMessage[] = "Size incoherence between arrayCount and defaultValue";

static std::function<float(float const &, int)> Wrap(CLASS_VARS_ITEM_FLOAT::T_DEFAULT_FCT Fct)
{
    if (Fct == nullptr)
        return {};
    // Adapts the by-value float parameter of the function pointer to the const reference that the
    // base expects.
    return [Fct](float const &Given, int Index) { return Fct(Given, Index); };
}

CLASS_VARS_ITEM_FLOAT::CLASS_VARS_ITEM_FLOAT(float MinArg, float MaxArg, bool HasCache, float Default, int ItemCount,
                                             CLASS_VARS_ENUM const *EnumArg, QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<float>(StorePath, StoreClass, 4, ItemCount, HasCache, true, Fct != nullptr, FLOAT, EnumArg,
                                    Info)
{
    Numeric = true;
    Min = MinArg;
    Max = MaxArg;
    Neutral = MinArg;
    SingleDefault = Default;
    // Has to come last: it works on the default assigned above and finishes with Complete().
    BuildInCode(FORM_SINGLE, nullptr, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_FLOAT::CLASS_VARS_ITEM_FLOAT(float MinArg, float MaxArg, bool HasCache, QList<float> const *Defaults,
                                             int ItemCount, CLASS_VARS_ENUM const *EnumArg, QString const &Info,
                                             T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<float>(StorePath, StoreClass, 4, ItemCount, HasCache, Defaults != nullptr, Fct != nullptr,
                                    FLOAT, EnumArg, Info)
{
    Numeric = true;
    Min = MinArg;
    Max = MaxArg;
    Neutral = MinArg;
    // Remains the default when Defaults is null, because BuildInCode() then takes no list.
    SingleDefault = MinArg;
    BuildInCode(FORM_LIST, Defaults, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_FLOAT::CLASS_VARS_ITEM_FLOAT(float MinArg, float MaxArg, bool HasCache, int ItemCount,
                                             CLASS_VARS_ENUM const *EnumArg, QString const &Info, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_SCALAR<float>(StorePath, StoreClass, 4, ItemCount, HasCache, false, Fct != nullptr, FLOAT,
                                    EnumArg, Info)
{
    Numeric = true;
    Min = MinArg;
    Max = MaxArg;
    Neutral = MinArg;
    SingleDefault = MinArg;
    // Follows the same path as FORM_SINGLE in BuildInCode(); the difference lies in the false
    // default flag passed to the base and in starting from the minimum.
    BuildInCode(FORM_NONE, nullptr, Wrap(Fct), ListSizeMessage);
}

CLASS_VARS_ITEM_FLOAT::CLASS_VARS_ITEM_FLOAT(QJsonObject const &Json,
                                             QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_SCALAR<float>(StorePath, StoreClass)
{
    // The true marks the item as numeric, which makes Min and Max mandatory in the JSON.
    BuildFromJson(Json, Enums, FLOAT, true);
}

CLASS_VARS_ITEM_FLOAT::~CLASS_VARS_ITEM_FLOAT() = default;
