#ifndef DEVICEOBJECT_REFERENCE_ANSWER_H
#define DEVICEOBJECT_REFERENCE_ANSWER_H

// The slice-by-slice tree answer as it was first written (a ToJson per leaf,
// a list of dimension pairs per member), kept here only to check that the
// device's faster producer gives the same bytes.

#include "QT_UTILS/UTILS_ByteSource.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItem.h"

#include <QHash>
#include <QVector>

class CLASS_VARS_TREE_ITEM_NODE_DIM;

class REFERENCE_TREE_ANSWER : public CLASS_UTILS_BYTE_SOURCE
{
public:
    typedef CLASS_VARS_TREE_ITEM::T_DIM_LIST T_DIM_LIST;
    typedef CLASS_VARS_TREE_ITEM::T_OPERATOR T_OPERATOR;

    // Terminator is appended once the answer is complete.
    REFERENCE_TREE_ANSWER(CLASS_VARS_TREE_ITEM const *Item, T_DIM_LIST const &DimList, bool Element, T_OPERATOR Op,
                          QString const &ClientKey, QByteArray const &Terminator);
    ~REFERENCE_TREE_ANSWER() override;

    bool Produce(QByteArray &Out, int MaxBytes) override;

    // Work of one slice (5 ms unless set).
    void SetSliceTime(qint64 Nanoseconds);

    // Compact JSON of a value, as QJsonDocument writes it.
    static void AppendValue(QByteArray &Out, QJsonValue const &Value);
    static void AppendString(QByteArray &Out, QString const &Text);

private:
    // A member of an object being written: a child item, or one value of a
    // dimension node's collection.
    struct T_MEMBER
    {
        // The key written as JSON, with its colon.
        QByteArray KeyText;
        CLASS_VARS_TREE_ITEM const *Child;
        int DimValue;
        // Members of one key follow each other, the one an object keeps
        // first: once one is written, the next member to look at is here.
        int GroupEnd;
    };
    // An object being written.
    struct T_FRAME
    {
        CLASS_VARS_TREE_ITEM const *Owner = nullptr;
        // Children of Owner, or values of the dimension node Owner.
        bool Elements = false;
        QVector<T_MEMBER> Members;
        int Next = 0;
        T_DIM_LIST DimList;
        bool Element = false;
        // For the values of a dimension node: which of its forms.
        int ElementCase = 0;
        // Where the member holding this object starts, to take it back when
        // the object stays empty.
        int Start = 0;
        bool Written = false;
        bool KeptWhenEmpty = false;
        // Where the object around this one goes on once this one is written.
        int GroupEnd = 0;
    };
    enum T_OPENED
    {
        LEFT_OUT,
        WRITTEN,
        OPENED,
    };

    void Step();
    // Writes the form of an item as a member (Key given) or as the answer's
    // value: a leaf's value at once, an object opened on the stack.
    T_OPENED OpenForm(CLASS_VARS_TREE_ITEM const *Form, T_DIM_LIST const &DimList, bool Element, int Start,
                      T_MEMBER const *Member);
    T_FRAME &Push(CLASS_VARS_TREE_ITEM const *Owner, T_DIM_LIST const &DimList, bool Element, int Start);
    void PushChildren(CLASS_VARS_TREE_ITEM const *Owner, T_DIM_LIST const &DimList, bool Element, int Start,
                      bool KeptWhenEmpty, int GroupEnd);
    void PushElements(CLASS_VARS_TREE_ITEM_NODE_DIM const *Node, T_DIM_LIST const &DimList, bool Element, int Start,
                      int GroupEnd);
    void CloseFrame();
    void AppendMemberKey(T_FRAME const &Frame, T_MEMBER const &Member);
    // Members sorted by key; for one key, the last one declared first.
    static void SortMembers(QVector<T_MEMBER> &Members, QStringList const &Keys);
    void MarkWritten();
    QVector<T_MEMBER> const &SortedChildren(CLASS_VARS_TREE_ITEM const *Owner);
    QVector<T_MEMBER> const &SortedValues(CLASS_VARS_TREE_ITEM_NODE_DIM const *Node);

    T_OPERATOR Op;
    QString ClientKey;
    QByteArray Terminator;
    QByteArray Pending;
    QVector<T_FRAME> Stack;
    bool Started = false;
    bool Finished = false;
    CLASS_VARS_TREE_ITEM const *Item;
    T_DIM_LIST RootDimList;
    bool RootElement;
    qint64 SliceNanoseconds;
    QHash<CLASS_VARS_TREE_ITEM const *, QVector<T_MEMBER>> ChildOrder;
    QHash<CLASS_VARS_TREE_ITEM const *, QVector<T_MEMBER>> ValueOrder;
};

#endif
