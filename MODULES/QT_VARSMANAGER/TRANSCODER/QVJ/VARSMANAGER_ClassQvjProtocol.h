/*
 * Declares the checks and answer builders for QVJ messages, with the operators and error kinds
 * they share. Callers pass one T_ERROR_LIST through the reading calls, then hand it to the
 * matching FormatQvjAnswer overload when it is not empty.
 */
#ifndef VARSMANAGER_CLASSQVJPROTOCOL_H
#define VARSMANAGER_CLASSQVJPROTOCOL_H

// QVJ message grammar: request validation, operations, error kinds and the
// builders of the three answer forms. Static operations only.

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QMultiHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_QVJ_PROTOCOL : public QObject
{
    Q_OBJECT
public:
    enum ENUM_QVJ_OPERATOR
    {
        QVJ_OP_GET = 0,
        QVJ_OP_FETCH = 1,
        QVJ_OP_REPLACE = 2,
    };

    enum ENUM_QVJ_ERROR
    {
        QVJ_ERROR_PARSE = 1,
        QVJ_ERROR_E10 = 2,
        QVJ_ERROR_E11 = 3,
        QVJ_ERROR_E12 = 4,
        QVJ_ERROR_E13 = 5,
    };

    // A multi-hash, so several messages can stand under one kind. Insertion adds to what the
    // caller's list already holds.
    typedef QMultiHash<ENUM_QVJ_ERROR, QString> T_ERROR_LIST;

    static QString GetOpStringValue(ENUM_QVJ_OPERATOR Op);
    static bool GetOpPathAndValue(QJsonObject const &Request, ENUM_QVJ_OPERATOR &Op, QStringList &Path,
                                  QJsonValue &Value, T_ERROR_LIST &Errors);
    // For messages whose operation is not read here; both "path" and "value" must be present.
    static bool GetPathAndValue(QJsonObject const &Message, QStringList &Path, QJsonValue &Value, T_ERROR_LIST &Errors);
    // The elements of a request's path text; false (and E12) when it has none.
    static bool SplitRequestPath(QString const &Text, QStringList &Path, T_ERROR_LIST &Errors);
    static QJsonObject FormatQvjAnswer(ENUM_QVJ_OPERATOR const &Op, QStringList const &Path, QVariant const &Value);
    // Unlike the overload above, writes no "op".
    static QJsonObject FormatQvjAnswer(QStringList const &Path, QJsonValue const &Value);
    static QJsonObject FormatQvjAnswer(T_ERROR_LIST const &Errors);
    static bool ItsAnErrorFrame(QJsonObject const &Object);
    static QString PathText(QStringList const &Path);

private:
    CLASS_QVJ_PROTOCOL() = delete;
};

// Defined in the source file; a new operator needs its entry there, or GetOpPathAndValue answers
// E11 for its keyword.
extern const QMap<CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR, QString> QVJ_OP_KEYWORDS_Labels;
extern const QMap<CLASS_QVJ_PROTOCOL::ENUM_QVJ_ERROR, QString> QVJ_ERROR_CODE_Labels;

#endif
