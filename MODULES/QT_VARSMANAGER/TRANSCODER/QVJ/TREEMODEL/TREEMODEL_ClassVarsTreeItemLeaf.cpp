#include "TREEMODEL_ClassVarsTreeItemLeaf.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"

#include <vector>

static char const LeafPath[] = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf";

static void TraceLeafError(char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(LeafPath) + " " + QString::fromLatin1(Function) + "() Line " +
                       QString::number(Line) + " " + Message);
}

static QStringList const InternalSource{QStringLiteral("INTERNAL")};

CLASS_VARS_TREE_ITEM_LEAF::CLASS_VARS_TREE_ITEM_LEAF(QString const &Name, CLASS_VARS *VarArg,
                                                     CLASS_VARS_TREE_ITEM *Parent)
    : CLASS_VARS_TREE_ITEM(Name, LEAF, Parent), Var(VarArg)
{
}

CLASS_VARS_TREE_ITEM_LEAF::~CLASS_VARS_TREE_ITEM_LEAF() = default;

bool CLASS_VARS_TREE_ITEM_LEAF::FoldIndex(T_DIM_LIST const &DimList, int *LinearIndex) const
{
    if (Var == nullptr)
        return false;
    std::vector<int> Values;
    Values.reserve(size_t(DimList.size()));
    for (auto const &Pair : DimList)
        Values.push_back(Pair.second);
    bool Ok = false;
    *LinearIndex = Var->GetLinearIndex(Values, &Ok);
    return Ok;
}

CLASS_VARS_TREE_ITEM *CLASS_VARS_TREE_ITEM_LEAF::GetTreeItemObj(QStringList &Path, T_DIM_LIST *, bool *,
                                                                T_ERROR_LIST &Errors)
{
    if (Path.isEmpty())
        return this;
    Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()));
    return nullptr;
}

QVariant CLASS_VARS_TREE_ITEM_LEAF::ConvertEnumValueToEnumValueName(QVariant const &Value) const
{
    if (Var == nullptr)
        return Value;
    QVariant Form;
    CLASS_VARS_JSON_WRITER Json(&Form);
    Var->WriteJson(Json, Value, VARS_JSON_PROTOCOL);
    TraceLeftOut(Json.GetLeftOut());
    return Form;
}

void CLASS_VARS_TREE_ITEM_LEAF::TraceLeftOut(QList<int> const &Types) const
{
    for (int Type : Types)
        TraceLeafError("ConvertEnumValueToEnumValueName", __LINE__,
                       QString("VarsVariant type not handled : ") + QMetaType::typeName(Type));
}

bool CLASS_VARS_TREE_ITEM_LEAF::AnswerValue(T_OPERATOR Op, int LinearIndex, QVariant *Raw) const
{
    *Raw = Var->LinearGetValue(InternalSource, LinearIndex, QString());
    switch (Op)
    {
    case CLASS_QVJ_PROTOCOL::QVJ_OP_GET:
    case CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE:
        return true;
    case CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH:
        return Var->HasMultipleDefaultValues() || Var->HasACustomDefaultValue() ||
               *Raw != Var->LinearGetDefaultValue(LinearIndex);
    default:
        TraceLeafError("ToJson", __LINE__,
                       "Invalid operator (we waiting get or fetch operator) for the prop named " + Quoted(GetName()) +
                           " associated to the variable named: " + Var->GetVarName() + QLatin1Char('"'));
        return false;
    }
}

QJsonValue CLASS_VARS_TREE_ITEM_LEAF::ToJson(T_OPERATOR Op, bool, T_DIM_LIST DimList, QString const &) const
{
    int LinearIndex = -1;
    QVariant Raw;
    if (!FoldIndex(DimList, &LinearIndex) || !AnswerValue(Op, LinearIndex, &Raw))
        return QJsonValue(QJsonValue::Undefined);
    return QJsonValue::fromVariant(ConvertEnumValueToEnumValueName(Raw));
}

void CLASS_VARS_TREE_ITEM_LEAF::GetFetchResponse(QList<T_EVT_INFO> &Events, T_DIM_LIST DimList, bool Element,
                                                 T_OPERATOR Op, QString const &ClientKey)
{
    // A get of a variable is answered by its read (Encode); a fetch, or a
    // leaf without a variable, by the prepared answer.
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_GET && Var != nullptr)
        Events.append(AnswerEvent(Op));
    else
        CLASS_VARS_TREE_ITEM::GetFetchResponse(Events, DimList, Element, Op, ClientKey);
    T_EVT_INFO &Event = Events.last();
    Event.VarDesc = Var;
    int LinearIndex = -1;
    if (FoldIndex(DimList, &LinearIndex))
        Event.LinearIndex = LinearIndex;
}

bool CLASS_VARS_TREE_ITEM_LEAF::ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value,
                                                     T_DIM_LIST DimList, T_ERROR_LIST &Errors, bool)
{
    int LinearIndex = -1;
    if (!FoldIndex(DimList, &LinearIndex))
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, Quoted(GetName()) + ": index");
        return false;
    }
    QVariant const Converted = Var->GivesEveryElement(Value) ? Var->GetValueFromJson(Value, LinearIndex) : QVariant();
    if (!Converted.isValid())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, Quoted(GetName()) + ": value");
        return false;
    }
    T_EVT_INFO Event;
    Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
    Event.VarDesc = Var;
    Event.LinearIndex = LinearIndex;
    Event.Value = Converted;
    Events.append(Event);
    return true;
}
