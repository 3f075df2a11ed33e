#ifndef VARSMANAGER_CLASSQVJTRANSCODERDEVICE_H
#define VARSMANAGER_CLASSQVJTRANSCODERDEVICE_H

#include "VARSMANAGER_ClassQvjTranscoder.h"

// Device side of the JSON protocol: requests of clients become protocol
// events on the variables of the tree; variable values become change messages.
class CLASS_QVJ_TRANSCODER_DEVICE : public CLASS_QVJ_TRANSCODER
{
public:
    CLASS_QVJ_TRANSCODER_DEVICE(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode);
    ~CLASS_QVJ_TRANSCODER_DEVICE() override;

    void Encode(T_EVT_INFO const &Event, QByteArray &Out) override;
    bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) override;
    bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) override;
    void DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Request, T_ERROR_LIST &Errors,
                          QString const &Key) override;

    // Most answer openings kept for the variables' values, and most
    // selections kept for the paths of plain frames.
    static int const ANSWER_OPENINGS_LIMIT = 4096;
    static int const SELECTIONS_LIMIT = 4096;

protected:
    // {"op":"get"|"fetch","path":"..."} with a path of printable ASCII and
    // no escapes, exactly so.
    bool DecodePlainFrame(char const *Frame, int Size, QList<T_EVT_INFO> &Events, T_ERROR_LIST &Errors,
                          QString const &Key) override;

private:
    // The item a path selects below the root, or null (Errors says why).
    struct T_SELECTION
    {
        CLASS_VARS_TREE_ITEM *Item = nullptr;
        T_DIM_LIST DimList;
        bool Element = false;
    };
    T_SELECTION Select(QStringList &Path, T_ERROR_LIST &Errors) const;
    // A request whose operation, path and value were read.
    void DecodeRequest(QList<T_EVT_INFO> &Events, CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op,
                       T_SELECTION const &Selection, QJsonValue const &Value, T_ERROR_LIST &Errors, QString const &Key);

    // The leaf of a variable's value and its answer's opening up to the
    // value ({"path":"...","value":), by variable and linear index; made on
    // first use and forgotten when a tree is added. Encode runs in the
    // variables' threads.
    struct T_ANSWER_OPENING
    {
        QString VarName;
        CLASS_VARS_TREE_ITEM_LEAF *Leaf;
        QByteArray Text;
    };
    bool AnswerOpening(CLASS_VARS *Var, int LinearIndex, T_ANSWER_OPENING &Opening, T_ERROR_LIST &Errors);
    void TreeAdded() override;

    QMutex OpeningsLock;
    QHash<QPair<CLASS_VARS const *, int>, T_ANSWER_OPENING> Openings;
    // The selections of the plain frames' paths, by the path's text;
    // forgotten when a tree is added.
    QMutex SelectionsLock;
    QHash<QByteArray, T_SELECTION> Selections;
};

#endif
