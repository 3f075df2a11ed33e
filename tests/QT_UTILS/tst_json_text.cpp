// JSON text written straight into a buffer, against Qt's own writer: values
// of every kind, numbers of every magnitude, indented members at each depth.

#include "drxtest.h"
#include "drxvalues.h"

#include "QT_UTILS/UTILS_JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <limits>
#include <random>

// Checks the writers in two stages. The appending functions are compared with Qt's JSON writer and
// QByteArray::number; the block writer is then compared with those functions, so its test shows
// agreement, not correct text by itself.
class TestJsonText : public QObject
{
    Q_OBJECT
    // One item of blockAsAppended's table, appended to Text, or written
    // through Block when given.
    static void Write(QByteArray &Text, CLASS_UTILS_JSON_BLOCK *Block, QVariant const &Item)
    {
        // The variant's type picks the operation, so the tables must use exact types: a qint64 is
        // written as a decimal, while a plain int falls to the default branch and removes bytes.
        switch (int(Item.type()))
        {
        case QMetaType::QString:
            return Block != nullptr ? Block->String(Item.toString()) : UTILS_JsonAppendString(Text, Item.toString());
        case QMetaType::Double:
            return Block != nullptr ? Block->Number(Item.toDouble()) : UTILS_JsonAppendNumber(Text, Item.toDouble());
        case QMetaType::LongLong:
            return Block != nullptr ? Block->Decimal(Item.toLongLong()) : UTILS_AppendDecimal(Text, Item.toLongLong());
        case QMetaType::QByteArray:
            // QByteArray::append returns a reference; the cast to void gives both arms of the
            // conditional the same type.
            return Block != nullptr ? Block->Append(Item.toByteArray()) : void(Text.append(Item.toByteArray()));
        default:
            // Truncate() takes the size to keep, chop() the number of bytes to drop. With 6 bytes
            // held and an item of 1, the block is cut to 5. Size() counts what the array held
            // before the block too, so a prefix survives.
            return Block != nullptr ? Block->Truncate(Block->Size() - Item.toInt()) : Text.chop(Item.toInt());
        }
    }
private slots:
    // Values as Qt's writer gives them.
    void valuesAsQtWritesThem_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        // Includes the neighbours 2^53 - 1 and 2^53, where doubles stop holding each whole number
        // exactly, values too large for a qint64, and the smallest positive double. The 17 digits
        // in the row name keep neighbouring doubles apart.
        for (double Number : {0.0, -0.0, 1.0, -1.0, 42.0, 1e6, 1e15, 9007199254740991.0, 9007199254740992.0, 1e16,
                              4611686018427387904.0, 1.8446744073709552e19, 1e300, 0.1, -2.5, 1e-7, 123.456,
                              3.4028234663852886e38, 5e-324})
            QTest::newRow(qPrintable("number " + QString::number(Number, 'g', 17))) << QJsonValue(Number);
        // Written as a subtraction because 2147483648 does not fit an int, so its negation would
        // have a wider type.
        QTest::newRow("int") << QJsonValue(-2147483647 - 1);
        QTest::newRow("qint64") << QJsonValue(qint64(1) << 62);
        // Covers characters with short escapes, other control characters, UTF-8 sequences of two,
        // three and four bytes, a lone surrogate and a null string. The rows are named by hash
        // since the texts are partly unprintable.
        for (QString const &Text :
             {QString("abc"), QString("\"\\/"), QString("\b\f\n\r\t\x01\x1f"), QString(QChar(0x7f)),
              QString::fromUtf8("\xc3\xa9\xe2\x80\xa8\xf0\x9f\x8e\xac"), QString(QChar(0xd800)), QString()})
            QTest::newRow(qPrintable("text " + QString::number(qHash(Text)))) << QJsonValue(Text);
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2.5, "x", QJsonArray{true}, QJsonObject{{"k", 1}}});
        // The keys are given out of order; QJsonObject keeps them sorted, so "a" is expected
        // first.
        QTest::newRow("object") << QJsonValue(QJsonObject{{"b", 1}, {"a", QJsonArray{}}});
    }
    void valuesAsQtWritesThem()
    {
        QFETCH(QJsonValue, value);
        // A QJsonDocument holds only an array or object at its top, so the value is wrapped in an
        // array and the two brackets are cut off: "[2.5]" becomes "2.5".
        QByteArray Expected = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        Expected = Expected.mid(1, Expected.size() - 2);
        QByteArray Written;
        UTILS_JsonAppendValue(Written, value);
        QCOMPARE(Written, Expected);
    }

    // Numbers of every magnitude, and the floats variables hold, as Qt's
    // writer gives them.
    void numbersAsQtWritesThem()
    {
        // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
        std::mt19937_64 Random(65);
        for (int Round = 0; Round < 20000; ++Round)
        {
            quint64 const Bits = Random();
            double Number = 0;
            switch (Round % 4)
            {
            case 0:
                // Any bit pattern can occur, so this reaches all exponents as well as infinities
                // and NaN, which Qt writes as null.
                std::memcpy(&Number, &Bits, sizeof(Number));
                break;
            case 1:
            {
                float Single = 0;
                quint32 const Low = quint32(Bits);
                std::memcpy(&Single, &Low, sizeof(Single));
                // Widening a float gives a double whose shortest text is often long: 0.1f becomes
                // 0.10000000149011612.
                Number = Single;
                break;
            }
            case 2:
                // Divides by a power of two from 2^0 to 2^59 to spread the magnitudes, then rounds
                // to float precision.
                Number = float(double(qint64(Bits)) / double(1ULL << (Bits % 60)));
                break;
            default:
                // Gives -1000 to 1000 in steps of 0.001; a remainder of 1000001 gives 0.001. The
                // cast to qint64 comes before the subtraction, which would otherwise wrap around
                // in unsigned arithmetic.
                Number = double(qint64(Bits % 2000001) - 1000000) / 1000.0;
                break;
            }
            QByteArray Expected = QJsonDocument(QJsonArray{Number}).toJson(QJsonDocument::Compact);
            Expected = Expected.mid(1, Expected.size() - 2);
            QByteArray Written;
            UTILS_JsonAppendNumber(Written, Number);
            QVERIFY2(Written == Expected, qPrintable(QString::number(Number, 'g', 17) + " " + Written));
        }
    }

    // Decimals of every magnitude and both ends, as QByteArray::number gives them.
    void decimalsAsNumberGivesThem()
    {
        std::mt19937_64 Random(94);
        // The fixed values sit where the number of digits changes and at both ends of the range.
        // The minimum matters most: its positive counterpart does not fit a qint64, so a writer
        // cannot simply negate it.
        QList<qint64> Numbers{0,
                              9,
                              10,
                              99,
                              100,
                              -1,
                              -9,
                              -10,
                              std::numeric_limits<qint64>::max(),
                              std::numeric_limits<qint64>::min(),
                              4294967295LL,
                              -2147483648LL};
        for (int Round = 0; Round < 20000; ++Round)
            Numbers << qint64(Random() >> (Random() % 64)) * (Round % 2 == 0 ? 1 : -1);
        for (qint64 Number : Numbers)
        {
            QByteArray Written;
            UTILS_AppendDecimal(Written, Number);
            QCOMPARE(Written, QByteArray::number(Number));
        }
    }

    // The block writer gives the text the appending functions give, whatever
    // room it starts with: growing before any member, ending exactly at the
    // block's end, after what the array held, with text taken back; the
    // array's other copies keep what they held.
    void blockAsAppended_data()
    {
        // A text, number (double), decimal (qint64) or bytes is written; an
        // int takes back that many bytes.
        QTest::addColumn<QVariantList>("items");
        QTest::newRow("texts") << QVariantList{
            QString("abc"),         QString(),
            QString("a\"b\\c/"),    QString("\b\f\n\r\t\x01\x1f"),
            QString(QChar(0x7f)),   QString::fromUtf8("\xc3\xa9\xe2\x80\xa8\xf0\x9f\x8e\xac"),
            QString(QChar(0xd800)), QString(40, 'x')};
        QTest::newRow("numbers") << QVariantList{0.0,
                                                 -0.0,
                                                 0.1,
                                                 -2.5,
                                                 1e300,
                                                 qInf(),
                                                 -qInf(),
                                                 qQNaN(),
                                                 5e-324,
                                                 9007199254740991.0,
                                                 9007199254740992.0,
                                                 1.8446744073709552e19,
                                                 double(3.4028234663852886e38f)};
        QTest::newRow("decimals") << QVariantList{qint64(0),
                                                  qint64(-1),
                                                  qint64(99),
                                                  qint64(100),
                                                  std::numeric_limits<qint64>::max(),
                                                  std::numeric_limits<qint64>::min()};
        QVariantList Bytes;
        // Sizes 0 to 40 add up to 820 bytes, so the growth loop below meets item boundaries at
        // many different offsets. The letter changes with the size, which makes a misplaced piece
        // visible.
        for (int Size = 0; Size <= 40; ++Size)
            Bytes << QByteArray(Size, char('a' + Size % 26));
        QTest::newRow("bytes of each size") << Bytes;
        // The length runs 5, 6, 5, 0, 2, 8, 2, 5, 2, 2. It falls to nothing once, and the final
        // text is just the two quotes although 8 bytes were needed on the way.
        QTest::newRow("taken back") << QVariantList{QByteArray("{\"a\":"),
                                                    QByteArray("{"),
                                                    1,
                                                    5,
                                                    QByteArray("\"\""),
                                                    QByteArray(",\"b\":{"),
                                                    6,
                                                    QString("x"),
                                                    3,
                                                    0};
    }
    void blockAsAppended()
    {
        QFETCH(QVariantList, items);
        QByteArray Expected;
        // Longest length reached on the way, which exceeds the final one when bytes are taken
        // back: 8 against 2 in the "taken back" row.
        int Peak = 0;
        for (QVariant const &Item : items)
        {
            Write(Expected, nullptr, Item);
            Peak = qMax(Peak, Expected.size());
        }
        for (QByteArray const &Prefix : {QByteArray(), QByteArray("held")})
            for (int Reserve = 0; Reserve <= Expected.size() + 1; ++Reserve)
                for (bool Shared : {false, true})
                {
                    QByteArray Out = Prefix;
                    // Shares its data with Out through Qt's implicit sharing, so a block writing
                    // into the buffer without detaching would change this copy as well.
                    QByteArray const Copy = Shared ? Out : QByteArray();
                    {
                        // The extra scope ends the block before Out is compared, since the array
                        // is only complete once the block is finished.
                        CLASS_UTILS_JSON_BLOCK Block(Out, Reserve);
                        for (QVariant const &Item : items)
                            Write(Expected, &Block, Item);
                        QCOMPARE(Block.Size(), Prefix.size() + Expected.size());
                        // Shared rounds finish through Done() and then the destructor, the others
                        // through the destructor alone; both ways must leave the same text.
                        if (Shared)
                            Block.Done();
                    }
                    QCOMPARE(Out, Prefix + Expected);
                    if (Shared)
                        QCOMPARE(Copy, Prefix);
                }
        // A block just as large as the text at its longest: filled to its
        // end, never moved.
        QByteArray Out("held");
        // Reserving comes before the pointer and capacity are noted, because it may itself move
        // the data.
        Out.reserve(Out.size() + Peak);
        char const *const Data = Out.constData();
        int const Capacity = Out.capacity();
        {
            CLASS_UTILS_JSON_BLOCK Block(Out, Peak);
            for (QVariant const &Item : items)
                Write(Expected, &Block, Item);
        }
        QCOMPARE(Out, "held" + Expected);
        // Equal capacity and an unchanged address together show that the block neither reallocated
        // the array while filling it nor shrank it at the end.
        QCOMPARE(Out.capacity(), Capacity);
        QVERIFY(Out.constData() == Data);
    }

    // A value as the member of an object at each depth, and groups laid out
    // as Qt lays them out (an empty one, one with items left out).
    void indentedAsQtWritesThem()
    {
        QList<QJsonValue> const Values{QJsonValue(1.5), QJsonValue("t\u00e9"), QJsonValue(QJsonArray{}),
                                       QJsonValue(QJsonArray{1, QJsonArray{true}, QJsonObject{{"k", "v"}}}),
                                       QJsonValue(QJsonObject{{"b", QJsonArray{}}, {"a", 2}})};
        for (QJsonValue const &Value : Values)
            for (int Depth = 1; Depth <= 3; ++Depth)
            {
                QByteArray Written;
                UTILS_JsonAppendIndentedValue(Written, Value, Depth);
                QCOMPARE(Written, DrxTest::QtIndentedMember(QJsonObject{{"m", Value}}, "m", Depth));
            }
        QByteArray Group;
        UTILS_JsonAppendGroup(Group, '[', ']', 3, 1, [](QByteArray &Out, int Item, int) {
            // Returning false leaves the item out, and its separator with it: items 0 and 2 end up
            // joined by a single comma.
            if (Item == 1)
                return false;
            UTILS_JsonAppendNumber(Out, Item);
            return true;
        });
        // At depth 1 the items stand two levels in, at 8 spaces, and the closing bracket one level
        // in, at 4.
        QCOMPARE(Group, QByteArray("[\n        0,\n        2\n    ]"));
        Group.clear();
        // Both items are declined, so the group must look like an empty one: no comma, no blank
        // line, and at depth 0 no indent before the closing brace.
        UTILS_JsonAppendGroup(Group, '{', '}', 2, 0, [](QByteArray &, int, int) { return false; });
        QCOMPARE(Group, QByteArray("{\n}"));
    }
};
DRX_TEST(TestJsonText)

#include "tst_json_text.moc"
