/*
 * Checks how an enumeration maps integer values to literals, labels and abbreviations, whichever
 * way it is built: from pointers to maps, from references to maps, or from a JSON object. Each
 * test builds an enumeration from small local data, asks its validity and then queries it by
 * value, by literal or as JSON. The JSON tests feed what ToJson writes back into the JSON
 * constructor, so the written form has to be one that the reader accepts and writes again
 * unchanged.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QBitArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

// QFETCH is a macro, so the comma in QMap<int, QString> would split the type into two macro
// arguments. The alias gives it a name without a comma.
typedef QMap<int, QString> T_LITERALS;

class TestVarsEnum : public QObject
{
    Q_OBJECT
private slots:
    void pointerFormQueries()
    {
        QMap<int, QString> Values{{0, "A"}, {5, "B"}, {10, "C"}};
        // In this form null stands for "no labels" and "no abbreviations", and the enumeration is
        // still valid. GetValues below hands back the address of this very map, so the map has to
        // outlive Enum.
        CLASS_VARS_ENUM Enum("ENUM_T", &Values, nullptr, nullptr, 3);
        QVERIFY(Enum.IsValid());
        QCOMPARE(Enum.GetMin(), 0);
        QCOMPARE(Enum.GetMax(), 10);
        QCOMPARE(Enum.GetCount(), 3);
        QCOMPARE(Enum.GetAllFalseBitArray(), QBitArray(3, false));
        QCOMPARE(Enum.GetAllTrueBitArray(), QBitArray(3, true));
        QBitArray Expected(3);
        Expected.setBit(0);
        Expected.setBit(2);
        // The list holds positions, not values. Positions 0 and 2 set their bits, while 5 is
        // dropped although it is a value of the enumeration, because there are just three
        // positions, and -1 is dropped too.
        QCOMPARE(Enum.EnumListToBitArray({0, 2, 5, -1}), Expected);
        QCOMPARE(Enum.GetDigitalValue("B"), 5);
        // Literals are matched with case, so "b" misses "B" and gets -1, the same answer as for a
        // literal that does not exist.
        QCOMPARE(Enum.GetDigitalValue("b"), -1);
        QCOMPARE(Enum.GetDigitalValue("Z"), -1);
        QCOMPARE(Enum.GetLiteralValue(5), QString("B"));
        QVERIFY(Enum.GetLiteralValue(4).isEmpty());
        QVERIFY(Enum.GetLabel(0).isEmpty());
        QVERIFY(Enum.GetAbbrevLabel(0).isEmpty());
        QCOMPARE(Enum.GetValues(), &Values);
        QVERIFY(Enum.GetLabels() != nullptr);
        QJsonObject Json = Enum.ToJson();
        // Without labels the key is still written, with an empty array, whereas the abbreviation
        // key is left out altogether. Readers must cope with both forms.
        QCOMPARE(Json.value("Labels").toArray().size(), 0);
        QVERIFY(Json.contains("Labels"));
        QVERIFY(!Json.contains("AbbrevLabel"));
        // Values are written as texts in ascending order, and "Values Name" runs parallel to them:
        // entry 1 is "5" here and "B" there.
        QCOMPARE(Json.value("Values").toArray(), QJsonArray({"0", "5", "10"}));
        QCOMPARE(Json.value("Values Name").toArray(), QJsonArray({"A", "B", "C"}));
        QCOMPARE(Json.value("VerVar").toDouble(), 3.0);
    }

    // The JSON string of each value's literal is the text JSON writes for
    // GetLiteralValue: close values and spread ones, values the enumeration
    // lacks (""), literals needing escapes, the ends of the int range.
    void jsonLiteralsAsLiteralTexts_data()
    {
        QTest::addColumn<T_LITERALS>("values");
        QTest::newRow("close") << T_LITERALS{{-2, "M2"}, {0, "A"}, {1, "B"}, {3, "D"}};
        // The lowest int is spelled as a subtraction because 2147483648 does not fit an int, so
        // negating it directly would give a wider type.
        QTest::newRow("spread") << T_LITERALS{{-2147483647 - 1, "LOW"}, {7, "S"}, {2147483647, "HIGH"}};
        QTest::newRow("escapes") << T_LITERALS{
            {0, "a\"b"}, {1, "back\\"}, {2, "\n\x01"}, {3, QString::fromUtf8("\xc3\xa9")}, {4, ""}};
    }
    void jsonLiteralsAsLiteralTexts()
    {
        QFETCH(T_LITERALS, values);
        CLASS_VARS_ENUM Enum("ENUM_T", &values, nullptr, nullptr, 0);
        QVERIFY(Enum.IsValid());
        // Probes every value and both its neighbours. For the "close" row the keys -2, 0, 1 and 3
        // also bring in the inner gaps -1 and 2 and the outer misses -3 and 4. Repeated probes do
        // no harm.
        QList<int> Probes = values.keys();
        for (int Key : values.keys())
        {
            // Stepping past either end of the int range would be signed overflow, which is
            // undefined, so the end values get one neighbour each.
            if (Key > std::numeric_limits<int>::min())
                Probes << Key - 1;
            if (Key < std::numeric_limits<int>::max())
                Probes << Key + 1;
        }
        Probes << 0 << 5 << -1000 << 1000000;
        for (int Value : Probes)
        {
            // The text is produced by wrapping the literal in an array and cutting off the
            // brackets: ["A"] is five bytes, and mid(1, 3) leaves "A" with its quotes.
            QByteArray Expected = QJsonDocument(QJsonArray{Enum.GetLiteralValue(Value)}).toJson(QJsonDocument::Compact);
            Expected = Expected.mid(1, Expected.size() - 2);
            QCOMPARE(Enum.GetJsonLiteral(Value), Expected);
        }
    }

    // When two values share a literal, the lookup by literal answers the larger one: "X" belongs
    // to 1 and 4 and gives 4. The map sorts its keys, so insertion order cannot matter.
    void sharedLiteralGivesLargerValue()
    {
        QMap<int, QString> Values{{1, "X"}, {4, "X"}, {2, "Y"}};
        CLASS_VARS_ENUM Enum("ENUM_T", &Values, nullptr, nullptr, 0);
        QCOMPARE(Enum.GetDigitalValue("X"), 4);
    }

    void invalidConstructions()
    {
        QMap<int, QString> Empty;
        QMap<int, QString> Values{{0, "A"}, {1, "B"}};
        QMap<int, QString> Labels{{0, "a"}};
        QVERIFY(!CLASS_VARS_ENUM("E", &Empty, nullptr, nullptr, 0).IsValid());
        // Labels that are given must cover the values: one label for two values makes the
        // enumeration invalid.
        QVERIFY(!CLASS_VARS_ENUM("E", &Values, &Labels, nullptr, 0).IsValid());
        QVERIFY(!CLASS_VARS_ENUM("E", Empty, Empty, Empty, 0).IsValid());
        QVERIFY(!CLASS_VARS_ENUM("E", Values, Labels, Empty, 0).IsValid());
        // Empty maps are not the same as null pointers. Full values with empty labels and
        // abbreviations are refused here, while the pointer form with null for both is valid.
        QVERIFY(!CLASS_VARS_ENUM("E", Values, Empty, Empty, 0).IsValid());
        CLASS_VARS_ENUM Bad("E", &Empty, nullptr, nullptr, 0);
        // An invalid enumeration writes an empty object, which callers can tell from any valid
        // form.
        QVERIFY(Bad.ToJson().isEmpty());
    }

    void referenceFormCopies()
    {
        QMap<int, QString> Values{{0, "A"}, {1, "B"}};
        QMap<int, QString> Labels{{0, "la"}, {1, "lb"}};
        // Abbreviations may be partial, unlike labels: value 0 has none and the enumeration is
        // still valid.
        QMap<int, QString> Abbrev{{1, "b"}};
        CLASS_VARS_ENUM Enum("E", Values, Labels, Abbrev, 1);
        // The caller's map is emptied before the first query, so the JSON checks below hold just
        // because this form keeps values of its own.
        Values.clear();
        QVERIFY(Enum.IsValid());
        QCOMPARE(Enum.GetLabel(1), QString("lb"));
        QCOMPARE(Enum.GetAbbrevLabel(1), QString("b"));
        QVERIFY(Enum.GetAbbrevLabel(0).isEmpty());
        QJsonObject Json = Enum.ToJson();
        // The missing abbreviation of value 0 is written as "" so that the array stays parallel to
        // "Values".
        QCOMPARE(Json.value("AbbrevLabel").toArray(), QJsonArray({"", "b"}));
        CLASS_VARS_ENUM Back(Json);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.ToJson(), Json);
        QCOMPARE(Back.GetAbbrevLabel(1), QString("b"));
        QCOMPARE(Back.GetLabel(0), QString("la"));
    }

    // Every row gives a JSON text, whether it must be accepted, and the number of distinct values
    // expected. Count is 0 in the refused rows and is not compared there.
    void jsonForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("count");
        QTest::newRow("no values name") << R"({"Name":"E","Values":["1"]})" << false << 0;
        QTest::newRow("empty name") << R"({"Name":"","Values":["1"],"Values Name":["a"]})" << false << 0;
        QTest::newRow("empty values") << R"({"Name":"E","Values":[],"Values Name":[]})" << false << 0;
        QTest::newRow("names length") << R"({"Name":"E","Values":["1"],"Values Name":["a","b"]})" << false << 0;
        QTest::newRow("labels length") << R"({"Name":"E","Values":["1","2"],"Values Name":["a","b"],"Labels":["x"]})"
                                       << false << 0;
        QTest::newRow("abbrev length")
            << R"({"Name":"E","Values":["1","2"],"Values Name":["a","b"],"AbbrevLabel":["x"]})" << false << 0;
        QTest::newRow("bad value") << R"({"Name":"E","Values":["1","x"],"Values Name":["a","b"]})" << false << 0;
        // Numbers are accepted as values, but they must be whole: 1.5 refuses the form instead of
        // being cut to 1.
        QTest::newRow("fractional value") << R"({"Name":"E","Values":[1.5],"Values Name":["a"]})" << false << 0;
        QTest::newRow("numbers") << R"({"Name":"E","Values":[2,3],"Values Name":["a","b"]})" << true << 2;
        QTest::newRow("texts") << R"({"Name":"E","Values":["2","3"],"Values Name":["a","b"]})" << true << 2;
        // An empty label or abbreviation array counts as absent, not as a length mismatch of 0
        // against 2.
        QTest::newRow("empty label arrays")
            << R"({"Name":"E","Values":["2","3"],"Values Name":["a","b"],"Labels":[],"AbbrevLabel":[]})" << true << 2;
        // A repeated value does not refuse the form. Both entries land on the value 2, so two
        // entries leave a count of 1.
        QTest::newRow("duplicate value") << R"({"Name":"E","Values":["2","2"],"Values Name":["a","b"]})" << true << 1;
    }
    void jsonForms()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QFETCH(int, count);
        CLASS_VARS_ENUM Enum(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(Enum.IsValid(), valid);
        if (!valid)
        {
            QVERIFY(Enum.ToJson().isEmpty());
            return;
        }
        QCOMPARE(Enum.GetCount(), count);
        QJsonObject Out = Enum.ToJson();
        // Values come out as texts even when they were read as numbers, so one reading and writing
        // brings both input forms to the same shape.
        QVERIFY(Out.value("Values").toArray().first().isString());
        QVERIFY(!Out.contains("AbbrevLabel"));
        QCOMPARE(Out.value("Labels").toArray().size(), 0);
        QCOMPARE(CLASS_VARS_ENUM(Out).ToJson(), Out);
    }

    void numbersAndTextsBuildTheSame()
    {
        CLASS_VARS_ENUM A(QJsonDocument::fromJson(R"({"Name":"E","Values":[2,3],"Values Name":["a","b"]})").object());
        CLASS_VARS_ENUM B(
            QJsonDocument::fromJson(R"({"Name":"E","Values":["2","3"],"Values Name":["a","b"]})").object());
        QCOMPARE(A.ToJson(), B.ToJson());
        QCOMPARE(A.GetDigitalValue("b"), 3);
        // With a repeated value the later entry wins: 2 is first named "a" and then "b".
        CLASS_VARS_ENUM C(
            QJsonDocument::fromJson(R"({"Name":"E","Values":["2","2"],"Values Name":["a","b"]})").object());
        QCOMPARE(C.GetLiteralValue(2), QString("b"));
    }

    // An empty abbreviation in the JSON means that the value has none. Writing puts the "" back in
    // its place, so the array keeps one entry per value.
    void abbreviationEmptyEntryNotStored()
    {
        CLASS_VARS_ENUM Enum(
            QJsonDocument::fromJson(
                R"({"Name":"E","VerVar":7,"Values":["0","1"],"Values Name":["a","b"],"AbbrevLabel":["A",""]})")
                .object());
        QVERIFY(Enum.IsValid());
        QCOMPARE(Enum.GetAbbrevLabel(0), QString("A"));
        QVERIFY(Enum.GetAbbrevLabel(1).isEmpty());
        QCOMPARE(Enum.GetVerVarRevision(), 7u);
        QCOMPARE(Enum.ToJson().value("AbbrevLabel").toArray(), QJsonArray({"A", ""}));
    }
};
// The moc include that follows is needed because the Q_OBJECT class is defined in a source file.
// Without it the class's meta-object code would be missing at link time.
DRX_TEST(TestVarsEnum)

#include "tst_enum.moc"
