#include "VAR_EXT_CallbackTable.h"

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBool.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBoolArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemByteArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemFloat.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemString.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemVariantArray.h"


namespace
{
char const *const SourcePath = "catalogue/callbacks/VAR_EXT_CallbackAttach";

template <typename VAR, typename T, typename STORE, typename GET, typename SET, typename INIT, typename DEF,
          typename WRAPSET, typename WRAPDEF>
bool Attach(CLASS_VARS *Base, T_VAR_EXT_CB_ROW const &Row, WRAPSET WrapSet, WRAPDEF WrapDef)
{
    VAR *Var = dynamic_cast<VAR *>(Base);
    if (Var == nullptr)
        return false;
    // Attached at start-up, before any reader: each setter takes the variable's lock.
    if (Row.Get)
        Var->SetGetFunction(reinterpret_cast<GET>(Row.Get));
    if (Row.Set)
        Var->SetSetFunction(WrapSet(reinterpret_cast<SET>(Row.Set)));
    if (Row.Init)
        Var->SetInitFunction(reinterpret_cast<INIT>(Row.Init));
    // A store that already has per-index defaults keeps them. No default
    // function looks at the position (its index parameter is unnamed; the
    // catalogue test checks every one at every position): it runs once.
    if (Row.Def)
        Var->ApplyUniformDefaultFunction(WrapDef(reinterpret_cast<DEF>(Row.Def)));
    return true;
}

// The common case: set and default functions whose signatures the slots take as they are.
template <typename VAR, typename T, typename STORE> bool AttachPlain(CLASS_VARS *Base, T_VAR_EXT_CB_ROW const &Row)
{
    return Attach<VAR, T, STORE, typename VAR::T_GET, typename VAR::T_SET, typename VAR::T_INIT,
                  typename VAR::T_DEFAULT>(
        Base, Row, [](typename VAR::T_SET Fct) { return typename CLASS_VARS_TYPED<VAR, T, STORE>::T_SET_FCT(Fct); },
        [](typename VAR::T_DEFAULT Fct) { return std::function<T(T const &, int)>(Fct); });
}

bool AttachRow(CLASS_VARS *Var, T_VAR_EXT_CB_ROW const &Row)
{
    switch (Row.Class)
    {
    case VAR_EXT_CB_BOOL:
        return AttachPlain<CLASS_VARS_BOOL, bool, CLASS_VARS_ITEM_BOOL>(Var, Row);
    case VAR_EXT_CB_SIGNED:
        return AttachPlain<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>(Var, Row);
    case VAR_EXT_CB_UNSIGNED:
        return AttachPlain<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int, CLASS_VARS_ITEM_UNSIGNED<unsigned int>>(
            Var, Row);
    case VAR_EXT_CB_FLOAT:
        return AttachPlain<CLASS_VARS_FLOAT, float, CLASS_VARS_ITEM_FLOAT>(Var, Row);
    case VAR_EXT_CB_BOOL_ARRAY:
        return AttachPlain<CLASS_VARS_BOOL_ARRAY, QBitArray, CLASS_VARS_ITEM_BOOL_ARRAY>(Var, Row);
    case VAR_EXT_CB_BYTE_ARRAY:
        return AttachPlain<CLASS_VARS_BYTE_ARRAY, QByteArray, CLASS_VARS_ITEM_BYTE_ARRAY>(Var, Row);
    case VAR_EXT_CB_VARIANT_ARRAY:
        return AttachPlain<CLASS_VARS_VARIANT_ARRAY, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>(Var, Row);
    case VAR_EXT_CB_STRING:
        return Attach<CLASS_VARS_STRING, QString, CLASS_VARS_ITEM_STRING, CLASS_VARS_STRING::T_GET,
                      CLASS_VARS_STRING::T_SET, CLASS_VARS_STRING::T_INIT, CLASS_VARS_STRING::T_DEFAULT>(
            Var, Row,
            [](CLASS_VARS_STRING::T_SET Fct) {
                return [Fct](CLASS_VARS_STRING *V, QStringList *Sources, QString const &New, QString const &,
                             int Index) { Fct(V, Sources, New, Index); };
            },
            [](CLASS_VARS_STRING::T_DEFAULT Fct) { return std::function<QString(QString const &, int)>(Fct); });
    }
    return false;
}
}

namespace
{
int AttachRun = 0;
int AttachRuns = 0;

// The variable of Vars named Name, searched from Next on and then from the
// start: the rows follow the catalogue's order, so in the catalogue each one
// is found a few steps after the one before. Next moves past the one found.
CLASS_VARS *NextNamed(QList<CLASS_VARS *> const &Vars, QLatin1String Name, int &Next)
{
    int const Count = Vars.size();
    for (int Step = 0; Step < Count; ++Step)
    {
        int const At = (Next + Step) % Count;
        if (Vars.at(At)->GetVarName() == Name)
        {
            Next = At + 1;
            return Vars.at(At);
        }
    }
    return nullptr;
}
}

int VarExtCb_AttachRun()
{
    return AttachRun;
}

int VarExt_AttachCallbacks(QList<CLASS_VARS *> const &Vars)
{
    AttachRun = ++AttachRuns;
    struct T_END
    {
        ~T_END() { AttachRun = 0; }
    } const End;
    int Count = 0;
    T_VAR_EXT_CB_ROW const *Rows = VarExtCb_Rows(&Count);
    int Attached = 0;
    int Next = 0;
    for (int i = 0; i < Count; ++i)
    {
        T_VAR_EXT_CB_ROW const &Row = Rows[i];
        if (!Row.Get && !Row.Set && !Row.Init && !Row.Def)
            continue;
        QLatin1String const Name(Row.Name);
        CLASS_VARS *Var = NextNamed(Vars, Name, Next);
        if (Var == nullptr)
        {
            QvTracesLevelError(QStringLiteral("%1 VarExt_AttachCallbacks() Line %2 No variable %3")
                                   .arg(QLatin1String(SourcePath))
                                   .arg(__LINE__)
                                   .arg(Name),
                               0);
            continue;
        }
        if (!AttachRow(Var, Row))
        {
            QvTracesLevelError(QStringLiteral("%1 VarExt_AttachCallbacks() Line %2 Wrong class for the callbacks of %3")
                                   .arg(QLatin1String(SourcePath))
                                   .arg(__LINE__)
                                   .arg(Name),
                               0);
            continue;
        }
        ++Attached;
    }
    return Attached;
}
