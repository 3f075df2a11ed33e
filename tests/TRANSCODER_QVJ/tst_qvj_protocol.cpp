/*
 * Checks how the protocol class turns a JSON request into operator, path and value, and how it
 * turns errors and results into JSON answers. Everything goes through static functions of that
 * class, so no tree or variable is needed and the tests share no state. The helpers keep the texts
 * short: one makes JSON from single-quoted text, one parses it, one writes an object back for
 * comparison. The validation rows pass through both directions, as each list of errors is
 * formatted and compared as the bytes of the answer.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>

typedef CLASS_QVJ_PROTOCOL P;

// JSON text written with single quotes for readability.
static QByteArray J(char const *Text)
{
    // Each single quote is replaced, also one after a backslash: \\'op\\' in the source becomes
    // \"op\" in the JSON, an escaped quote inside a string. A text given here can therefore hold
    // no apostrophe.
    return QByteArray(Text).replace('\'', '"');
}

static QJsonObject Obj(QByteArray const &Json)
{
    // Text that does not parse gives an empty object, so a typing error in a row behaves like the
    // request {} and shows up as a missing keyword.
    return QJsonDocument::fromJson(Json).object();
}

static QByteArray Compact(QJsonObject const &O)
{
    // QJsonObject keeps its keys sorted, so the bytes do not depend on the order of insertion:
    // "code" comes before "message", and "op" before "path" before "value".
    return QJsonDocument(O).toJson(QJsonDocument::Compact);
}

class TestQvjProtocol : public QObject
{
    Q_OBJECT
private slots:
    // The last column is the path list after the call, for refused requests too. "untouched" is
    // the value it had before, so it marks requests refused before the path was written.
    void validation_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("answer"); // error answer, or empty when valid
        QTest::addColumn<QStringList>("path");

        QTest::newRow("nothing") << QByteArray("{}") << false
                                 << (J("{'error':[{'code':'E10','message':'\\'op\\' keyword is mandatory'}]}"))
                                 << QStringList{"untouched"};
        QTest::newRow("no path") << (J("{'op':'get'}")) << false
                                 << (J("{'error':[{'code':'E10','message':'\\'path\\' keyword is mandatory'}]}"))
                                 << QStringList{"untouched"};
        // A number or null under "op" counts as present: the answer is E11 with an empty name, not
        // the E10 of a missing keyword.
        QTest::newRow("op number") << (J("{'op':3,'path':'a'}")) << false
                                   << (J("{'error':[{'code':'E11','message':'Unknown operation \\'\\''}]}"))
                                   << QStringList{"untouched"};
        QTest::newRow("op null") << (J("{'op':null,'path':'a'}")) << false
                                 << (J("{'error':[{'code':'E11','message':'Unknown operation \\'\\''}]}"))
                                 << QStringList{"untouched"};
        QTest::newRow("op capitals") << (J("{'op':'GET','path':'a'}")) << false
                                     << (J("{'error':[{'code':'E11','message':'Unknown operation \\'GET\\''}]}"))
                                     << QStringList{"untouched"};
        QTest::newRow("op set") << (J("{'op':'set','path':'a'}")) << false
                                << (J("{'error':[{'code':'E11','message':'Unknown operation \\'set\\''}]}"))
                                << QStringList{"untouched"};
        // Here the list ends up empty rather than "untouched": the path is split and stored first,
        // and refused afterwards for having no parts.
        for (char const *Empty : {"", "/", "///"})
            QTest::newRow(qPrintable(QString("empty path '%1'").arg(Empty)))
                << (J("{'op':'get','path':'")) + Empty + J("'}") << false
                << (J("{'error':[{'code':'E12','message':'Path is empty'}]}")) << QStringList{};
        // The presence of the key decides, not its value: an explicit null is refused for a get,
        // and the same null is accepted for a replace below.
        QTest::newRow("get with null value")
            << (J("{'op':'get','path':'a','value':null}")) << false
            << (J("{'error':[{'code':'E10','message':'\\'value\\' keyword is defined'}]}")) << QStringList{"a"};
        QTest::newRow("fetch with value")
            << (J("{'op':'fetch','path':'a','value':1}")) << false
            << (J("{'error':[{'code':'E10','message':'\\'value\\' keyword is defined'}]}")) << QStringList{"a"};
        QTest::newRow("replace without value")
            << (J("{'op':'replace','path':'a'}")) << false
            << (J("{'error':[{'code':'E10','message':'\\'value\\' keyword missing'}]}")) << QStringList{"a"};
        QTest::newRow("replace null") << (J("{'op':'replace','path':'a','value':null}")) << true << QByteArray()
                                      << QStringList{"a"};
        QTest::newRow("slashes ignored") << (J("{'op':'get','path':'/DeviceObject//system/'}")) << true << QByteArray()
                                         << QStringList{"DeviceObject", "system"};
    }
    void validation()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, ok);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, path);
        // Op, Path and Value are outputs. Path starts with a marker that no request contains, so
        // that a write to it can be told from none.
        P::ENUM_QVJ_OPERATOR Op = P::QVJ_OP_FETCH;
        QStringList Path{"untouched"};
        QJsonValue Value(QJsonValue::Undefined);
        P::T_ERROR_LIST Errors;
        QCOMPARE(P::GetOpPathAndValue(Obj(request), Op, Path, Value, Errors), ok);
        QCOMPARE(Path, path);
        if (ok)
            QVERIFY(Errors.isEmpty());
        else
            QCOMPARE(Compact(P::FormatQvjAnswer(Errors)), answer);
    }

    // A change message has no "op", only a path and a value, and both are mandatory.
    void changeMessageValidation()
    {
        QStringList Path;
        QJsonValue Value(42);
        P::T_ERROR_LIST Errors;
        QVERIFY(!P::GetPathAndValue(Obj(J("{'path':'a/b'}")), Path, Value, Errors));
        QCOMPARE(Path, (QStringList{"a", "b"}));
        // A missing value leaves the caller's 42 in place, although the path has already been
        // stored.
        QCOMPARE(Value.toInt(), 42);
        QCOMPARE(Errors.values(P::QVJ_ERROR_E10), QStringList{"\"value\" keyword is mandatory"});
        // The list is emptied between calls so that each comparison, which covers all E10
        // messages, sees those of its own call alone.
        Errors.clear();
        QVERIFY(!P::GetPathAndValue(Obj(J("{'value':1}")), Path, Value, Errors));
        QCOMPARE(Errors.values(P::QVJ_ERROR_E10), QStringList{"\"path\" keyword is mandatory"});
        Errors.clear();
        QVERIFY(P::GetPathAndValue(Obj(J("{'path':'x','value':'v'}")), Path, Value, Errors));
        QCOMPARE(Value.toString(), QString("v"));
    }

    // The error list holds several messages under one code. Inserting first, path, second must
    // give E10:second directly followed by E10:first; where E12:path stands relative to that pair
    // is left open.
    void errorAnswerGroupsKindsNewestFirst()
    {
        P::T_ERROR_LIST Errors;
        Errors.insert(P::QVJ_ERROR_E10, "first");
        Errors.insert(P::QVJ_ERROR_E12, "path");
        Errors.insert(P::QVJ_ERROR_E10, "second");
        QJsonArray const Array = P::FormatQvjAnswer(Errors).value("error").toArray();
        QCOMPARE(Array.size(), 3);
        QStringList Messages;
        for (QJsonValue const &V : Array)
            Messages << V.toObject().value("code").toString() + ":" + V.toObject().value("message").toString();
        int const First = Messages.indexOf("E10:second");
        // Without this check an index of -1 would make the next line look at message 0.
        QVERIFY(First >= 0);
        QCOMPARE(Messages.value(First + 1), QString("E10:first"));
        QVERIFY(Messages.contains("E12:path"));

        // A parse error has no code of its own: the key "code" stays in the answer with an empty
        // text.
        P::T_ERROR_LIST Parse;
        Parse.insert(P::QVJ_ERROR_PARSE, "Failed to parse JsonDocument : x");
        QCOMPARE(Compact(P::FormatQvjAnswer(Parse)),
                 (J("{'error':[{'code':'','message':'Failed to parse JsonDocument : x'}]}")));
        QVERIFY(P::FormatQvjAnswer(P::T_ERROR_LIST()).isEmpty());
    }

    void answers()
    {
        QCOMPARE(Compact(P::FormatQvjAnswer(P::QVJ_OP_REPLACE, QStringList{"a", "b"}, QVariant(5))),
                 (J("{'op':'replace','path':'a/b','value':5}")));
        // An invalid QVariant leaves the "value" key out altogether, and an empty path is still
        // written, as an empty text.
        QCOMPARE(Compact(P::FormatQvjAnswer(P::QVJ_OP_GET, QStringList{}, QVariant())), (J("{'op':'get','path':''}")));
        QCOMPARE(Compact(P::FormatQvjAnswer(QStringList{"DeviceObject", "x"}, QJsonValue(true))),
                 (J("{'path':'DeviceObject/x','value':true}")));
        // A number outside the enumeration gives an empty text.
        QCOMPARE(P::GetOpStringValue(P::ENUM_QVJ_OPERATOR(7)), QString());
        // The key alone makes an error frame, even with an empty array.
        QVERIFY(P::ItsAnErrorFrame(Obj(J("{'error':[]}"))));
        QVERIFY(!P::ItsAnErrorFrame(Obj(J("{'path':'a'}"))));
    }
};
DRX_TEST(TestQvjProtocol)

#include "tst_qvj_protocol.moc"
