#include "TREEMODEL_ClassVarsTreeItemNodeDim.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"

#include <QJsonObject>

static char const NodeDimPath[] = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim";

static void TraceNodeDimError(char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(NodeDimPath) + " " + QString::fromLatin1(Function) + "() Line " +
                       QString::number(Line) + " " + Message);
}

CLASS_VARS_TREE_ITEM_NODE_DIM::CLASS_VARS_TREE_ITEM_NODE_DIM(QString const &Name, CLASS_VARS_DIM const *DimArg,
                                                             CLASS_VARS_TREE_ITEM *Parent)
    : CLASS_VARS_TREE_ITEM_NODE(Name, NODE_DIM, Parent), Dim(DimArg)
{
}

CLASS_VARS_TREE_ITEM_NODE_DIM::~CLASS_VARS_TREE_ITEM_NODE_DIM() = default;

QString CLASS_VARS_TREE_ITEM_NODE_DIM::Label(int Value) const
{
    CLASS_VARS_ENUM const *Enum = Dim->GetEnum();
    return Enum != nullptr ? Enum->GetLiteralValue(Value) : QString::number(Value);
}

bool CLASS_VARS_TREE_ITEM_NODE_DIM::HoldsOwnPair(T_DIM_LIST const &DimList) const
{
    for (auto const &Pair : DimList)
    {
        if (Pair.first == Dim->GetName())
            return true;
    }
    return false;
}

CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS const &CLASS_VARS_TREE_ITEM_NODE_DIM::AnswerValues() const
{
    return MadeOnce(ValueOrder, ValueOrderMade, [this] {
        T_ANSWER_MEMBERS Members;
        QStringList Keys;
        for (qint64 Value = Dim->GetMinValue(); Value <= Dim->GetMaxValue(); ++Value)
        {
            Members.emplace_back(nullptr, int(Value));
            Keys.append(Label(int(Value)));
        }
        SortAnswerMembers(Members, Keys);
        return Members;
    });
}

CLASS_VARS_TREE_ITEM *CLASS_VARS_TREE_ITEM_NODE_DIM::GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList,
                                                                    bool *Element, T_ERROR_LIST &Errors)
{
    if (Path.isEmpty())
        return this;
    QString const IndexElement = Path.takeFirst();
    QString const Refused = Quoted(GetName()) + ": " + IndexElement;
    int Value = -1;
    if (Dim->GetEnum() != nullptr)
    {
        Value = Dim->GetEnum()->GetDigitalValue(IndexElement);
        if (!Dim->IsInRange(Value))
        {
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Refused);
            return nullptr;
        }
    }
    else
    {
        bool Ok = false;
        Value = IndexElement.toInt(&Ok, 10);
        if (!Ok)
        {
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Refused);
            return nullptr;
        }
        if (!Dim->IsInRange(Value))
        {
            // Answered like a name outside an enumeration: the client is told.
            TraceNodeDimError("GetTreeItemObj", __LINE__,
                              "Wrong dimension value : " + IndexElement + " for item " + Quoted(GetName()));
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Refused);
            return nullptr;
        }
    }
    DimList->append(qMakePair(Dim->GetName(), Value));
    if (Path.isEmpty())
    {
        *Element = true;
        return this;
    }
    QString const Next = Path.takeFirst();
    CLASS_VARS_TREE_ITEM *Child = FindChild(Next);
    if (Child == nullptr)
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + Next);
        return nullptr;
    }
    return Child->GetTreeItemObj(Path, DimList, Element, Errors);
}

QJsonValue CLASS_VARS_TREE_ITEM_NODE_DIM::ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList,
                                                 QString const &ClientKey) const
{
    QJsonObject Result;
    QString const &DimName = Dim->GetName();
    if (!Element)
    {
        // The whole collection.
        for (int Value = Dim->GetMinValue(); Value <= Dim->GetMaxValue(); ++Value)
        {
            QPair<QString, int> const Pair(DimName, Value);
            bool const Appended = !DimList.contains(Pair);
            if (Appended)
                DimList.append(Pair);
            QJsonObject const Childs = ChildsToJson(Op, false, DimList, ClientKey);
            if (!Childs.isEmpty())
                Result.insert(Label(Value), Childs);
            if (Appended)
                DimList.removeLast();
            if (Value == Dim->GetMaxValue())
                break;
        }
    }
    else if (HoldsOwnPair(DimList))
    {
        // The element that the request path selected.
        QJsonObject const Childs = ChildsToJson(Op, true, DimList, ClientKey);
        Result.insert(Label(DimList.last().second), Childs);
    }
    else
    {
        // A collection below a selected element.
        bool const Enumerated = Dim->GetEnum() != nullptr;
        for (int Value = Dim->GetMinValue(); Value <= Dim->GetMaxValue(); ++Value)
        {
            DimList.append(qMakePair(DimName, Value));
            QJsonObject const Childs = ChildsToJson(Op, true, DimList, ClientKey);
            if (Enumerated || !Childs.isEmpty())
                Result.insert(Label(Value), Childs);
            DimList.removeLast();
            if (Value == Dim->GetMaxValue())
                break;
        }
    }
    return Result.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(Result);
}

void CLASS_VARS_TREE_ITEM_NODE_DIM::AddingParentNameToList(QStringList &Path, T_DIM_LIST &DimList) const
{
    if (!DimList.isEmpty())
    {
        for (auto const &Pair : DimList)
        {
            if (Pair.first != Dim->GetName())
                continue;
            int const Value = Pair.second;
            if (!Dim->IsInRange(Value))
            {
                TraceNodeDimError("AddingParentNameToList", __LINE__,
                                  "Wrong dimension value : " + QString::number(Value) + " for item " +
                                      Quoted(GetName()));
                return;
            }
            if (Dim->GetEnum() != nullptr)
            {
                QString const Name = Dim->GetEnum()->GetLiteralValue(Value);
                if (Name.isEmpty())
                {
                    TraceNodeDimError("AddingParentNameToList", __LINE__,
                                      "Failed to retrive value " + Quoted(QString::number(Value)) + "in enum " +
                                          Quoted(GetName()));
                    return;
                }
                Path.prepend(Name);
            }
            else
            {
                Path.prepend(QString::number(Value));
            }
            DimList.removeLast();
            break;
        }
    }
    Path.prepend(GetName());
    if (GetParent() != nullptr)
        GetParent()->AddingParentNameToList(Path, DimList);
}

bool CLASS_VARS_TREE_ITEM_NODE_DIM::ReplaceElement(QList<T_EVT_INFO> &Events, QJsonObject const &Object,
                                                   T_DIM_LIST const &DimList, T_ERROR_LIST &Errors, bool Element,
                                                   bool *Named)
{
    for (auto It = Object.constBegin(); It != Object.constEnd(); ++It)
    {
        CLASS_VARS_TREE_ITEM *Child = FindChild(It.key());
        if (Child == nullptr)
            continue;
        *Named = true;
        if (!Child->ExtractReplaceEvents(Events, It.value(), DimList, Errors, Element))
            return false;
    }
    return true;
}

bool CLASS_VARS_TREE_ITEM_NODE_DIM::ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value,
                                                         T_DIM_LIST DimList, T_ERROR_LIST &Errors, bool Element)
{
    QJsonObject const Object = Value.toObject();
    if (Object.isEmpty())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, Quoted(GetName()) + ": no child");
        return false;
    }
    if (Element && HoldsOwnPair(DimList))
    {
        // The path selected one element: the value holds that element's children.
        bool Named = false;
        if (!ReplaceElement(Events, Object, DimList, Errors, Element, &Named))
            return false;
        if (!Named)
        {
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + Label(DimList.last().second));
            return false;
        }
        return true;
    }
    for (QString const &Key : Object.keys())
    {
        int Index = -1;
        if (Dim->GetEnum() != nullptr)
        {
            Index = Dim->GetEnum()->GetDigitalValue(Key);
            if (!Dim->IsInRange(Index))
            {
                Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + Key);
                return false;
            }
        }
        else
        {
            bool Ok = false;
            Index = Key.toInt(&Ok, 10);
            if (!Ok)
            {
                TraceNodeDimError("ExtractReplaceEvents", __LINE__,
                                  "Not able to convert the value: " + Key + QLatin1Char('"'));
                Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": can't convert dimension value");
                return false;
            }
            if (!Dim->IsInRange(Index))
            {
                TraceNodeDimError("ExtractReplaceEvents", __LINE__,
                                  "Wrong dimension value : " + Key + " for item " + Quoted(GetName()));
                Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": wrong dimension value");
                return false;
            }
        }
        DimList.append(qMakePair(Dim->GetName(), Index));
        bool Named = false;
        if (!ReplaceElement(Events, Object.value(Key).toObject(), DimList, Errors, Element, &Named))
            return false;
        DimList.removeLast();
        if (!Named)
        {
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + Key);
            return false;
        }
    }
    return true;
}
