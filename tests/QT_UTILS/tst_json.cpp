#include "drxtest.h"

#include "QT_UTILS/UTILS_Json.h"

#include <QJsonDocument>

// The parser for outside JSON gives Qt's own result and error, repeated keys
// included (the last member wins), without keeping what a repeat replaces.
template <int N> QByteArray Bytes(char const (&Text)[N])
{
    return QByteArray(Text, N - 1);
}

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
        QTest::newRow("raw NUL, same length") << QByteArray("{\"a\0b\":[1],\"a\0c\":2}", 19) << 1;
        QTest::newRow("raw NUL after UTF-8") << QByteArray("{\"a\xc3\xa9\0b\":[1],\"a\xc3\xa9\0c\":2}", 23) << 1;
        QTest::newRow("raw NUL, other length") << QByteArray("{\"a\0b\":[1],\"a\":2,\"a\0bc\":3}", 26) << 0;
        QTest::newRow("raw NUL with an escape") << QByteArray("{\"a\0b\\n\":[1],\"a\0c\\n\":2}", 23) << 0;
        // Qt compares unescaped keys with a NUL byte by length and up to the NUL.
        QTest::newRow("raw nul same") << Bytes("{\"a\0x\":[1],\"a\0y\":2}") << 1;
        QTest::newRow("raw nul nested") << Bytes("{\"k\0\0x\":{\"b\":1},\"k\0\0y\":{\"c\":2}}") << 1;
        QTest::newRow("raw nul utf-8") << Bytes("{\"\xc3\xa9\0x\":[1],\"\xc3\xa9\0y\":2}") << 1;
        QTest::newRow("raw nul longer") << Bytes("{\"a\0x\":[1],\"a\0yz\":2}") << 0;
        QTest::newRow("raw nul and prefix") << Bytes("{\"a\0x\":[1],\"a\":2}") << 0;
        QTest::newRow("escaped nul") << QByteArray("{\"a\\u0000x\":[1],\"a\\u0000y\":2}") << 0;
        // C strings of the same byte length, not of the same number of characters.
        QTest::newRow("raw nul, utf-8 after") << Bytes("{\"a\0\xc3\xa9\":[1],\"a\0xy\":2}") << 1;
        QTest::newRow("raw nul, fewer bytes") << Bytes("{\"a\0\xc3\xa9\":[1],\"a\0x\":2}") << 0;
        // An escaped key is compared in full with an unescaped one, NUL bytes included.
        QTest::newRow("raw nul, escaped twin") << Bytes("{\"a\0b\":{\"x\":1},\"a\0\\u0062\":2}") << 1;
        QTest::newRow("raw nul, escaped other") << Bytes("{\"a\0b\":{\"x\":1},\"a\\u0000c\":2}") << 0;
        QTest::newRow("raw and escaped nul") << Bytes("{\"\0\":[1],\"\\u0000\":2}") << 1;
        // A lone surrogate reads as U+FFFD against an unescaped key, as itself against an escaped one.
        QTest::newRow("lone surrogate, raw U+FFFD") << Bytes("{\"\\ud800\":[1],\"\xef\xbf\xbd\":2}") << 1;
        QTest::newRow("lone surrogate, escaped U+FFFD") << Bytes("{\"\\ud800\":[1],\"\\ufffd\":2}") << 0;
        QTest::newRow("lone surrogates") << Bytes("{\"\\ud800\":[1],\"\\udc00\":2,\"\\ud800\":3}") << 1;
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

    // Qt's comparisons of keys are not one equality: a key it takes for the
    // same as two others that differ from each other to it. The whole chain
    // is one group and its last member is kept, so that Qt drops no member
    // (it kept the memory of each one it dropped).
    void chainsOfKeysKeepTheirLast_data()
    {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<QByteArray>("Expected");
        QTest::newRow("C strings and a full compare")
            << Bytes("{\"a\0b\":[1],\"a\0c\":[2],\"a\\u0000b\":3}") << QByteArray("{\"a\\u0000b\":3}");
        QTest::newRow("lone surrogates through U+FFFD")
            << Bytes("{\"\\ud800\":[1],\"\xef\xbf\xbd\":{\"x\":2},\"\\udc00\":4}") << QByteArray("{\"\\udc00\":4}");
        QTest::newRow("archive metadata") << Bytes("{\"General\":{\"D\0\0x\":{\"a\":1},\"D\0\0\\x\":{\"b\":2}}}")
                                          << QByteArray("{\"General\":{\"D\\u0000\\u0000x\":{\"b\":2}}}");
    }
    void chainsOfKeysKeepTheirLast()
    {
        QFETCH(QByteArray, Text);
        QFETCH(QByteArray, Expected);
        QJsonParseError Error;
        QJsonDocument const Got = UTILS_JsonParse(Text, &Error);
        QCOMPARE(Error.error, QJsonParseError::NoError);
        QCOMPARE(Got.toJson(QJsonDocument::Compact), Expected);
    }

    // Stored numbers: truncated toward zero, held at the nearest bound, 0 for
    // what is not a number; revisions keep the low 32 bits.
    void truncatedNumbers_data()
    {
        QTest::addColumn<QJsonValue>("Value");
        QTest::addColumn<qint64>("Wide");
        QTest::addColumn<int>("Narrow");
        QTest::addColumn<uint>("Low");
        QTest::newRow("2.9") << QJsonValue(2.9) << qint64(2) << 2 << 2u;
        QTest::newRow("-2.9") << QJsonValue(-2.9) << qint64(-2) << -2 << 0xFFFFFFFEu;
        QTest::newRow("2^32 + 1") << QJsonValue(4294967297.0) << qint64(4294967297LL) << 2147483647 << 1u;
        QTest::newRow("-2^31 - 1") << QJsonValue(-2147483649.0) << qint64(-2147483649LL) << (-2147483647 - 1)
                                   << 0x7FFFFFFFu;
        QTest::newRow("1e30") << QJsonValue(1e30) << qint64(0x7FFFFFFFFFFFFFFFLL) << 2147483647 << 0xFFFFFFFFu;
        QTest::newRow("-1e30") << QJsonValue(-1e30) << qint64(-0x7FFFFFFFFFFFFFFFLL - 1) << (-2147483647 - 1) << 0u;
        QTest::newRow("text") << QJsonValue("7") << qint64(0) << 0 << 0u;
        QTest::newRow("null") << QJsonValue() << qint64(0) << 0 << 0u;
    }
    void truncatedNumbers()
    {
        QFETCH(QJsonValue, Value);
        QTEST(UTILS_JsonTruncatedInt64(Value), "Wide");
        QTEST(UTILS_JsonTruncatedInt32(Value), "Narrow");
        QTEST(UTILS_JsonLow32(Value), "Low");
    }
};

DRX_TEST(TestJson)
#include "tst_json.moc"
