#include "TREEMODEL_ClassVarsTreeItem.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "TREEMODEL_ClassVarsTreeAnswer.h"
#include "TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "TREEMODEL_ClassVarsTreePlan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <algorithm>
#include <cstring>

CLASS_VARS_TREE_ITEM::CLASS_VARS_TREE_ITEM(QString const &NameArg, T_TYPE Type, CLASS_VARS_TREE_ITEM *ParentArg)
    : Name(NameArg), ItemType(Type), Parent(ParentArg)
{
}

CLASS_VARS_TREE_ITEM::~CLASS_VARS_TREE_ITEM()
{
    for (CLASS_VARS_TREE_ITEM *Child : Childs)
        delete Child;
}

CLASS_VARS_TREE_ITEM const *CLASS_VARS_TREE_ITEM::TreeRoot() const
{
    CLASS_VARS_TREE_ITEM const *Top = this;
    while (Top->Parent != nullptr)
        Top = Top->Parent;
    return Top;
}

unsigned int CLASS_VARS_TREE_ITEM::TreeGeneration() const
{
    return TreeRoot()->Changes.load(std::memory_order_acquire);
}

void CLASS_VARS_TREE_ITEM::ChangeTree()
{
    const_cast<CLASS_VARS_TREE_ITEM *>(TreeRoot())->Changes.fetch_add(1, std::memory_order_acq_rel);
}

CLASS_VARS_TREE_ITEM *CLASS_VARS_TREE_ITEM::FindChild(QString const &ChildName) const
{
    for (CLASS_VARS_TREE_ITEM *Child : Childs)
    {
        if (Child->GetName() == ChildName)
            return Child;
    }
    return nullptr;
}

QJsonObject CLASS_VARS_TREE_ITEM::ChildsToJson(T_OPERATOR Op, bool Element, T_DIM_LIST const &DimList,
                                               QString const &ClientKey) const
{
    QJsonObject Object;
    for (CLASS_VARS_TREE_ITEM *Child : Childs)
    {
        QJsonValue const Form = Child->ToJson(Op, Element, DimList, ClientKey);
        if (!Form.isUndefined())
            Object.insert(Child->GetName(), Form);
    }
    return Object;
}

CLASS_VARS_TREE_ITEM::T_EVT_INFO CLASS_VARS_TREE_ITEM::AnswerEvent(T_OPERATOR Op) const
{
    T_EVT_INFO Event;
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH)
        Event.EvtType = CLASS_VARS_TRANSCODER::FETCH;
    else if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_GET && ItemType == NODE_DIM)
        Event.EvtType = CLASS_VARS_TRANSCODER::READ_ALL;
    else
        Event.EvtType = CLASS_VARS_TRANSCODER::READ_IDX;
    Event.VarDesc = nullptr;
    Event.LinearIndex = -1;
    return Event;
}

void CLASS_VARS_TREE_ITEM::GetFetchResponse(QList<T_EVT_INFO> &Events, T_DIM_LIST DimList, bool Element, T_OPERATOR Op,
                                            QString const &ClientKey)
{
    T_EVT_INFO Event = AnswerEvent(Op);
    QJsonValue const Form = ToJson(Op, Element, DimList, ClientKey);
    QStringList Path;
    AddingParentNameToList(Path, DimList);
    QJsonObject const Answer =
        CLASS_QVJ_PROTOCOL::FormatQvjAnswer(Path, Form.isUndefined() ? QJsonValue(QString("")) : Form);
    Event.Value = QVariant(QJsonDocument(Answer).toJson(QJsonDocument::Compact));
    Events.append(Event);
}

void CLASS_VARS_TREE_ITEM::AddingParentNameToList(QStringList &Path, T_DIM_LIST &DimList) const
{
    if (!Name.isEmpty())
        Path.prepend(Name);
    if (Parent != nullptr)
        Parent->AddingParentNameToList(Path, DimList);
}

void CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER::SetKey(QString const &Key)
{
    KeyText.clear();
    UTILS_JsonAppendString(KeyText, Key);
    KeyText.append(':');
    KeySize = KeyText.size();
    if (KeySize <= int(sizeof(KeyInline)))
        std::memcpy(KeyInline, KeyText.constData(), size_t(KeySize));
}

void CLASS_VARS_TREE_ITEM::SortAnswerMembers(T_ANSWER_MEMBERS &Members, QStringList const &Keys)
{
    std::vector<int> Order(Members.size());
    for (size_t Position = 0; Position < Order.size(); ++Position)
        Order[Position] = int(Position);
    // The last one of a key that has a form is the one an object keeps.
    std::sort(Order.begin(), Order.end(), [&Keys](int A, int B) {
        int const Compared = QString::compare(Keys.at(A), Keys.at(B), Qt::CaseSensitive);
        return Compared != 0 ? Compared < 0 : A > B;
    });
    T_ANSWER_MEMBERS Sorted;
    Sorted.reserve(Members.size());
    for (int Position : Order)
    {
        Sorted.push_back(Members.at(size_t(Position)));
        Sorted.back().SetKey(Keys.at(Position));
    }
    for (int Position = int(Sorted.size()) - 1; Position >= 0; --Position)
    {
        bool const SameAsNext = Position + 1 < int(Sorted.size()) &&
                                Keys.at(Order.at(size_t(Position))) == Keys.at(Order.at(size_t(Position) + 1));
        Sorted[size_t(Position)].GroupEnd = SameAsNext ? Sorted.at(size_t(Position) + 1).GroupEnd : Position + 1;
    }
    Members.swap(Sorted);
}

namespace
{
QBasicMutex OrdersLock;
}

void CLASS_VARS_TREE_ITEM::LockOrders()
{
    OrdersLock.lock();
}

void CLASS_VARS_TREE_ITEM::UnlockOrders()
{
    OrdersLock.unlock();
}

CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS const &CLASS_VARS_TREE_ITEM::AnswerChildren() const
{
    return MadeOnce(AnswerOrder, AnswerOrderMade, [this] {
        T_ANSWER_MEMBERS Members;
        Members.reserve(size_t(Childs.size()));
        QStringList Keys;
        for (CLASS_VARS_TREE_ITEM const *Child : Childs)
        {
            Members.emplace_back(Child, 0);
            if (Child->GetItemType() == LEAF)
            {
                Members.back().Leaf = true;
                Members.back().LeafVar = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Child)->GetVarObj();
            }
            Keys.append(Child->GetName());
        }
        SortAnswerMembers(Members, Keys);
        return Members;
    });
}
