/*
 * Turns parsed QVJ JSON objects into an operator, a path and a value, and builds the JSON objects
 * sent back. Both readers split the path through SplitRequestPath and stop at the first rule
 * broken, adding one entry to the caller's error list. That list can then go to the error form of
 * FormatQvjAnswer, which gives each entry its code and message. No state is kept between calls
 * beyond the two constant label tables.
 */
#include "VARSMANAGER_ClassQvjProtocol.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QJsonArray>

static char const *const SOURCE_PATH = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjProtocol";

// Read both ways: by key to write an answer, by a scan of the values to recognise a request's
// "op". As a namespace-scope object it must not be used from another file's static initialiser,
// since the order between them is not fixed.
const QMap<CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR, QString> QVJ_OP_KEYWORDS_Labels{
    {CLASS_QVJ_PROTOCOL::QVJ_OP_GET, QStringLiteral("get")},
    {CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH, QStringLiteral("fetch")},
    {CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE, QStringLiteral("replace")},
};

// QVJ_ERROR_PARSE has no entry, so a lookup of it gives a null QString.
const QMap<CLASS_QVJ_PROTOCOL::ENUM_QVJ_ERROR, QString> QVJ_ERROR_CODE_Labels{
    {CLASS_QVJ_PROTOCOL::QVJ_ERROR_E10, QStringLiteral("E10")},
    {CLASS_QVJ_PROTOCOL::QVJ_ERROR_E11, QStringLiteral("E11")},
    {CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, QStringLiteral("E12")},
    {CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, QStringLiteral("E13")},
};

QString CLASS_QVJ_PROTOCOL::GetOpStringValue(ENUM_QVJ_OPERATOR Op)
{
    return QVJ_OP_KEYWORDS_Labels.value(Op);
}

bool CLASS_QVJ_PROTOCOL::SplitRequestPath(QString const &Text, QStringList &Path, T_ERROR_LIST &Errors)
{
    // Empty parts are dropped, so "/a//b/" gives "a", "b", while "///" gives no element and is
    // refused as E12. Path is overwritten even then.
    Path = Text.split('/', Qt::SkipEmptyParts);
    if (!Path.isEmpty())
        return true;
    Errors.insert(QVJ_ERROR_E12, QStringLiteral("Path is empty"));
    return false;
}

// The out parameters are filled as the checks pass, so after false Op, Path or Value may already
// be changed. Only the first failure is reported: with both "op" and "path" absent, only "op" is
// named.
bool CLASS_QVJ_PROTOCOL::GetOpPathAndValue(QJsonObject const &Request, ENUM_QVJ_OPERATOR &Op, QStringList &Path,
                                           QJsonValue &Value, T_ERROR_LIST &Errors)
{
    QJsonValue const OpValue = Request.value(QLatin1String("op"));
    QJsonValue const PathValue = Request.value(QLatin1String("path"));
    if (OpValue.isUndefined())
    {
        Errors.insert(QVJ_ERROR_E10, QStringLiteral("\"op\" keyword is mandatory"));
        return false;
    }
    if (PathValue.isUndefined())
    {
        Errors.insert(QVJ_ERROR_E10, QStringLiteral("\"path\" keyword is mandatory"));
        return false;
    }
    // An "op" that is not a JSON string becomes an empty text here, matches no label and ends as
    // E11 rather than E10.
    QString const OpText = OpValue.toString();
    bool Found = false;
    for (auto It = QVJ_OP_KEYWORDS_Labels.cbegin(); It != QVJ_OP_KEYWORDS_Labels.cend(); ++It)
    {
        if (It.value() == OpText)
        {
            Op = It.key();
            Found = true;
            break;
        }
    }
    if (!Found)
    {
        Errors.insert(QVJ_ERROR_E11, QStringLiteral("Unknown operation \"") + OpText + QStringLiteral("\""));
        return false;
    }
    if (!SplitRequestPath(PathValue.toString(), Path, Errors))
        return false;
    Value = Request.value(QLatin1String("value"));
    // Undefined means the key is absent. A JSON null counts as a value: it is refused for get and
    // fetch, and accepted for replace.
    if ((Op == QVJ_OP_GET || Op == QVJ_OP_FETCH) && !Value.isUndefined())
    {
        Errors.insert(QVJ_ERROR_E10, QStringLiteral("\"value\" keyword is defined"));
        return false;
    }
    if (Op == QVJ_OP_REPLACE && Value.isUndefined())
    {
        Errors.insert(QVJ_ERROR_E10, QStringLiteral("\"value\" keyword missing"));
        return false;
    }
    return true;
}

// Reads a message without looking at "op". Value is written only on success, but Path is already
// filled when a missing "value" makes the call fail.
bool CLASS_QVJ_PROTOCOL::GetPathAndValue(QJsonObject const &Message, QStringList &Path, QJsonValue &Value,
                                         T_ERROR_LIST &Errors)
{
    QJsonValue const PathValue = Message.value(QLatin1String("path"));
    QJsonValue const NewValue = Message.value(QLatin1String("value"));
    if (PathValue.isUndefined())
    {
        Errors.insert(QVJ_ERROR_E10, QStringLiteral("\"path\" keyword is mandatory"));
        return false;
    }
    if (!SplitRequestPath(PathValue.toString(), Path, Errors))
        return false;
    if (NewValue.isUndefined())
    {
        Errors.insert(QVJ_ERROR_E10, QStringLiteral("\"value\" keyword is mandatory"));
        return false;
    }
    Value = NewValue;
    return true;
}

QString CLASS_QVJ_PROTOCOL::PathText(QStringList const &Path)
{
    // Not an exact inverse of SplitRequestPath: a request for "/a//b/" is answered with "a/b".
    return Path.join('/');
}

QJsonObject CLASS_QVJ_PROTOCOL::FormatQvjAnswer(ENUM_QVJ_OPERATOR const &Op, QStringList const &Path,
                                                QVariant const &Value)
{
    QVariantHash Hash;
    Hash.insert(QStringLiteral("op"), GetOpStringValue(Op));
    Hash.insert(QStringLiteral("path"), PathText(Path));
    // An invalid QVariant leaves the key out, so the answer then holds only "op" and "path".
    if (Value.isValid())
        Hash.insert(QStringLiteral("value"), Value);
    return QJsonObject::fromVariantHash(Hash);
}

QJsonObject CLASS_QVJ_PROTOCOL::FormatQvjAnswer(QStringList const &Path, QJsonValue const &Value)
{
    QJsonObject Object;
    Object.insert(QStringLiteral("path"), PathText(Path));
    // Inserting an undefined QJsonValue removes the key in Qt, so such an answer carries the path
    // alone.
    Object.insert(QStringLiteral("value"), Value);
    return Object;
}

QJsonObject CLASS_QVJ_PROTOCOL::FormatQvjAnswer(T_ERROR_LIST const &Errors)
{
    if (Errors.isEmpty())
    {
        QvTracesLevelError(QString(SOURCE_PATH) + " FormatQvjAnswer() Line " + QString::number(__LINE__) +
                           " QVJ error answer is requested, but no error is detected!");
        // The empty object has no "error" key, so ItsAnErrorFrame says false for it.
        return QJsonObject();
    }
    QJsonArray Array;
    // One entry a message, so a code with two messages appears twice. The order is that of the
    // hash, not that of detection.
    for (auto It = Errors.cbegin(); It != Errors.cend(); ++It)
    {
        QJsonObject Entry;
        Entry.insert(QStringLiteral("code"), QVJ_ERROR_CODE_Labels.value(It.key()));
        Entry.insert(QStringLiteral("message"), It.value());
        Array.append(Entry);
    }
    QJsonObject Object;
    Object.insert(QStringLiteral("error"), Array);
    return Object;
}

bool CLASS_QVJ_PROTOCOL::ItsAnErrorFrame(QJsonObject const &Object)
{
    // Only the key's presence counts, whatever its value.
    return Object.contains(QLatin1String("error"));
}

#include "moc_VARSMANAGER_ClassQvjProtocol.cpp"
