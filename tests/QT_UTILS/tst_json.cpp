#include "drxtest.h"

#include "QT_UTILS/UTILS_Json.h"

#include <QJsonDocument>

// The parser for outside JSON gives Qt's own result and error, repeated keys
// included (the last member wins), without keeping what a repeat replaces.
class TestJson : public QObject
{
    Q_OBJECT
private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<int>("Repeats");
        QTest::newRow("smallest leak") << QByteArray("{\"\":[\"\"],\"\":2}") << 1;
        QTest::newRow("scalar repeat") << QByteArray("{\"a\":1,\"a\":2}") << 1;
        QTest::newRow("array last") << QByteArray("{\"a\":2,\"a\":[1]}") << 1;
        QTest::newRow("three times") << QByteArray("{\"a\":[1],\"b\":0,\"a\":{\"x\":1},\"a\":3}") << 1;
        QTest::newRow("escaped same key") << QByteArray("{\"\\u0061\":[1],\"a\":5}") << 1;
        QTest::newRow("unknown escape") << QByteArray("[{\"\\x\":[1],\"x\":{\"y\":[],\"y\":3}}]") << 2;
        QTest::newRow("surrogate pair") << QByteArray("{\"\\ud83d\\ude00\":[1],\"\xf0\x9f\x98\x80\":2}") << 1;
        QTest::newRow("distinct keys") << QByteArray("{\"a\":[1],\"b\":2,\"A\":3,\"a \":4}") << 0;
        QTest::newRow("key text in a value") << QByteArray("{\"a\":\"\\\"a\\\":1\",\"b\":[\"a\",\"a\"]}") << 0;
        QTest::newRow("unterminated") << QByteArray("{\"a\":[1],\"a\":2 x") << 1;
        QTest::newRow("missing member") << QByteArray("{\"a\":[1],\"a\":2,}") << 1;
        QTest::newRow("garbage after") << QByteArray("{\"a\":[1],\"a\":2}   x") << 1;
        QTest::newRow("bad value before repeat") << QByteArray("{\"a\":[1 2],\"a\":3}") << 1;
        QTest::newRow("no json") << QByteArray("not json") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void sameAsQt()
    {
        QFETCH(QByteArray, Text);
        QFETCH(int, Repeats);
        QCOMPARE(UTILS_JsonRepeatedKeyObjects(Text), Repeats);
        QJsonParseError Ours;
        QJsonParseError Theirs;
        QJsonDocument const Got = UTILS_JsonParse(Text, &Ours);
        QJsonDocument const Expected = QJsonDocument::fromJson(Text, &Theirs);
        QCOMPARE(Ours.error, Theirs.error);
        QCOMPARE(Ours.offset, Theirs.offset);
        QCOMPARE(Got.toJson(QJsonDocument::Compact), Expected.toJson(QJsonDocument::Compact));
        QCOMPARE(Got.isNull(), Expected.isNull());
    }
};

DRX_TEST(TestJson)
#include "tst_json.moc"
