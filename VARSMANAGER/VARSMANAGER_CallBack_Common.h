#ifndef VARSMANAGER_CALLBACK_COMMON_H
#define VARSMANAGER_CALLBACK_COMMON_H

// What the catalogue's hook sets (external, internal, public) share: the
// source tag, the variable's flag bits, their error trace and the access
// rules by kind of source.

#include "VARSMANAGER_Helpers.h"

#include "catalogue/CATALOGUE_Flags.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <initializer_list>

namespace VarsCallBack
{
inline QString Tag(QStringList const &Sources)
{
    return Sources.isEmpty() ? QString() : Sources.first();
}

inline bool Bit(CLASS_VARS const *Var, unsigned int Mask)
{
    return (Var->GetFlags() & Mask) != 0;
}

inline void Trace(char const *Path, char const *Function, int Line, QString const &Text)
{
    QvTracesLevelError(QString(Path) + " " + Function + "() Line " + QString::number(Line) + " " + Text,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

// One kind of source and what lets it through: a flag bit of the variable,
// or one of the two rules below in place of a bit.
struct T_ACCESS
{
    T_VARS_SRC_KIND Kind;
    unsigned int Mask;
};
constexpr unsigned int ACCESS_ALWAYS = 0;
constexpr unsigned int ACCESS_WHILE_DEBUG = ~0u; // while internal debug communication is on

// True when the kind of Sources is listed and its rule lets it through; a
// refusal is traced as "<What> access not allowed on <name> by <tag>".
inline bool Access(char const *Path, char const *Function, int Line, char const *What, CLASS_VARS const *Var,
                   QStringList const &Sources, std::initializer_list<T_ACCESS> Rules)
{
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    bool Allowed = false;
    for (T_ACCESS const &Rule : Rules)
        if (Rule.Kind == Kind)
        {
            Allowed = Rule.Mask == ACCESS_ALWAYS        ? true
                      : Rule.Mask == ACCESS_WHILE_DEBUG ? VarsHelpers_InternalDebugCommIsEnable()
                                                        : Bit(Var, Rule.Mask);
            break;
        }
    if (!Allowed)
        Trace(Path, Function, Line,
              QString::fromLatin1(What) + " access not allowed on " + Var->GetVarName() + " by " + Tag(Sources));
    return Allowed;
}

// A variable that compares (VAR_FLAG_COMPARE) stores an equal value only
// from the start-up or a debug source.
inline bool ForceChange(CLASS_VARS *Var, QStringList const &Sources)
{
    if (!Bit(Var, VAR_FLAG_COMPARE))
        return true;
    T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(Sources);
    return Kind == VARS_SRC_INIT || Kind == VARS_SRC_DEBUG;
}
} // namespace VarsCallBack

#endif
