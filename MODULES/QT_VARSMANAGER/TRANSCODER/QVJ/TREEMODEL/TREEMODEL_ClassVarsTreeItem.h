#ifndef TREEMODEL_CLASSVARSTREEITEM_H
#define TREEMODEL_CLASSVARSTREEITEM_H

// Base of the items of a variable tree: a named item with owned children and a
// non-owned parent. Paths of names walk down the tree (two elements for a
// dimension node: its name and one index element), collecting one
// (dimension name, dimension value) pair per index element met.

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjProtocol.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class CLASS_VARS;
class CLASS_VARS_TREE_PLAN;

class CLASS_VARS_TREE_ITEM
{
public:
    enum T_TYPE
    {
        ROOT = 0,
        NODE = 1,
        NODE_DIM = 2,
        LEAF = 3,
    };

    typedef QList<QPair<QString, int>> T_DIM_LIST;
    typedef CLASS_QVJ_PROTOCOL::T_ERROR_LIST T_ERROR_LIST;
    typedef CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR T_OPERATOR;
    typedef CLASS_VARS_TRANSCODER::T_EVT_INFO T_EVT_INFO;

    // A member of an answer's object: a child item, or one value of a
    // dimension node's collection. Members of one key follow each other, the
    // one an object keeps first: once one is written, the next member to look
    // at is GroupEnd.
    struct T_ANSWER_MEMBER
    {
        // The key written as JSON, with its colon.
        QByteArray KeyText;
        CLASS_VARS_TREE_ITEM const *Child;
        int DimValue;
        int GroupEnd;
        // The variable of a leaf child (else null), and whether Child is a
        // leaf: read without going to the item.
        CLASS_VARS *LeafVar = nullptr;
        bool Leaf = false;
        // KeyText's bytes, held here when they fit, so that a writer reads
        // them from the member itself.
        int KeySize = 0;
        char KeyInline[32];

        T_ANSWER_MEMBER(CLASS_VARS_TREE_ITEM const *ChildArg, int DimValueArg)
            : Child(ChildArg), DimValue(DimValueArg), GroupEnd(0)
        {
        }
        // Sets KeyText to the JSON string Key and its colon.
        void SetKey(QString const &Key);
        char const *KeyBytes() const { return KeySize <= int(sizeof(KeyInline)) ? KeyInline : KeyText.constData(); }
    };
    typedef std::vector<T_ANSWER_MEMBER> T_ANSWER_MEMBERS;

    CLASS_VARS_TREE_ITEM(QString const &Name, T_TYPE Type, CLASS_VARS_TREE_ITEM *Parent);
    virtual ~CLASS_VARS_TREE_ITEM();

    CLASS_VARS_TREE_ITEM(CLASS_VARS_TREE_ITEM const &) = delete;
    CLASS_VARS_TREE_ITEM &operator=(CLASS_VARS_TREE_ITEM const &) = delete;

    // The event of a get or fetch answer of this item, its value not set.
    T_EVT_INFO AnswerEvent(T_OPERATOR Op) const;
    // Appends exactly one event holding the prepared {"path", "value"} answer.
    virtual void GetFetchResponse(QList<T_EVT_INFO> &Events, T_DIM_LIST DimList, bool Element, T_OPERATOR Op,
                                  QString const &ClientKey);
    // The item that the rest of Path selects below this one, or null. Consumes
    // the path from the front, appends pairs to DimList, may set *Element.
    virtual CLASS_VARS_TREE_ITEM *GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                                 T_ERROR_LIST &Errors) = 0;
    // The JSON form of the item and everything below it; undefined when empty.
    virtual QJsonValue ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList, QString const &ClientKey) const = 0;
    // Puts at the front of Path the elements selecting this item from the root,
    // consuming the pairs of DimList from its end.
    virtual void AddingParentNameToList(QStringList &Path, T_DIM_LIST &DimList) const;
    // Turns Value into one write event per leaf value; false at the first error.
    virtual bool ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value, T_DIM_LIST DimList,
                                      T_ERROR_LIST &Errors, bool Element) = 0;

    QString const &GetName() const { return Name; }
    QList<CLASS_VARS_TREE_ITEM *> const &GetChilds() const { return Childs; }
    T_TYPE GetItemType() const { return ItemType; }
    CLASS_VARS_TREE_ITEM *GetParent() const { return Parent; }
    void AppendChild(CLASS_VARS_TREE_ITEM *Child)
    {
        Childs.append(Child);
        AnswerOrderMade.store(false, std::memory_order_relaxed);
        ChangeTree();
    }
    // Room for that many children, when their number is known beforehand.
    void ReserveChilds(int Count) { Childs.reserve(Count); }
    // The children in the order answers write them (by key; for one key, the
    // last one appended first). Made on first use, once the tree is built.
    T_ANSWER_MEMBERS const &AnswerChildren() const;
    // Members sorted by Keys (one per member) in that order, with their key
    // texts and group ends set.
    static void SortAnswerMembers(T_ANSWER_MEMBERS &Members, QStringList const &Keys);
    // Counts the changes of the tree holding this item (a child appended
    // anywhere in it): what is made once from a tree is made again after one.
    unsigned int TreeGeneration() const;

protected:
    // First child of that name, in append order; null when none.
    CLASS_VARS_TREE_ITEM *FindChild(QString const &ChildName) const;
    // Members of the children's forms, keyed by child name.
    QJsonObject ChildsToJson(T_OPERATOR Op, bool Element, T_DIM_LIST const &DimList, QString const &ClientKey) const;
    static QString Quoted(QString const &Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }
    // Sets Order once, by Make, whichever thread asks first.
    template <typename MAKE>
    static T_ANSWER_MEMBERS const &MadeOnce(T_ANSWER_MEMBERS &Order, std::atomic<bool> &Made, MAKE const &Make);
    static void LockOrders();
    static void UnlockOrders();

private:
    friend class CLASS_VARS_TREE_PLAN;
    CLASS_VARS_TREE_ITEM const *TreeRoot() const;
    void ChangeTree();

    QList<CLASS_VARS_TREE_ITEM *> Childs;
    QString Name;
    T_TYPE ItemType;
    CLASS_VARS_TREE_ITEM *Parent;
    mutable T_ANSWER_MEMBERS AnswerOrder;
    mutable std::atomic<bool> AnswerOrderMade{false};
    // The plan of this item's whole get and the tree's generation it was
    // made for; kept under the orders' lock.
    mutable std::shared_ptr<CLASS_VARS_TREE_PLAN const> Plan;
    mutable unsigned int PlanGeneration = 0;
    mutable bool PlanMade = false;
    // At the tree's root: its changes.
    std::atomic<unsigned int> Changes{0};
};

template <typename MAKE>
CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS const &CLASS_VARS_TREE_ITEM::MadeOnce(T_ANSWER_MEMBERS &Order,
                                                                             std::atomic<bool> &Made, MAKE const &Make)
{
    if (!Made.load(std::memory_order_acquire))
    {
        LockOrders();
        if (!Made.load(std::memory_order_relaxed))
        {
            Order = Make();
            Made.store(true, std::memory_order_release);
        }
        UnlockOrders();
    }
    return Order;
}

#endif
