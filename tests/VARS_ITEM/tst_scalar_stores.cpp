#include "drxtest.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBool.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemFloat.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemString.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

static bool OddIndex(bool, int Index)
{
    return Index % 2 == 1;
}
static int PlusIndex(int Given, int Index)
{
    return Given + Index;
}
static QString AppendIndex(QString const &Given, int Index)
{
    return Given + QString::number(Index);
}
static QJsonObject Parse(char const *Text)
{
    return QJsonDocument::fromJson(QByteArray(Text)).object();
}

class TestScalarStores : public QObject
{
    Q_OBJECT
private slots:
    void typeTexts_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<int>("metatype");
        QTest::newRow("BOOL") << "BOOL" << 1;
        QTest::newRow("BYTE") << "BYTE" << 37;
        QTest::newRow("SBYTE") << "SBYTE" << 40;
        QTest::newRow("WORD") << "WORD" << 36;
        QTest::newRow("SWORD") << "SWORD" << 33;
        QTest::newRow("DWORD") << "DWORD" << 3;
        QTest::newRow("SDWORD") << "SDWORD" << 2;
        QTest::newRow("QWORD") << "QWORD" << 5;
        QTest::newRow("SQWORD") << "SQWORD" << 4;
        QTest::newRow("FLOAT") << "FLOAT" << 38;
        QTest::newRow("STRING") << "STRING" << 10;
        QTest::newRow("QVARIANT") << "QVARIANT" << 41;
        QTest::newRow("TAB_BOOL") << "TAB_BOOL" << 13;
        QTest::newRow("MAP_ENUM") << "MAP_ENUM" << 13;
        QTest::newRow("TAB_BYTE") << "TAB_BYTE" << 12;
        QTest::newRow("TAB_WORD") << "TAB_WORD" << 9;
        QTest::newRow("lower case") << "tab_bool" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void typeTexts()
    {
        QFETCH(QString, info);
        CLASS_VARS_ITEM_BOOL Store(true, false, 1, info);
        QTEST(Store.GetType(), "metatype");
    }

    void itemTypeFromJson()
    {
        QCOMPARE(CLASS_VARS_ITEM::GetTypeFromJson(Parse(R"({"Type":"SIGNED"})")), CLASS_VARS_ITEM::SIGNED);
        QCOMPARE(CLASS_VARS_ITEM::GetTypeFromJson(Parse(R"({"Type":"signed"})")), CLASS_VARS_ITEM::INVALID);
        QCOMPARE(CLASS_VARS_ITEM::GetTypeFromJson(Parse(R"({})")), CLASS_VARS_ITEM::INVALID);
        QCOMPARE(CLASS_VARS_ITEM::GetTypeText(CLASS_VARS_ITEM::INVALID), QString("INVALID"));
    }

    // Stored indexes come in the text order of their decimal form, every
    // int included: the order of JSON forms and of a bulk reset's changes.
    void keysInDecimalTextOrder()
    {
        QList<int> Keys = {2, 10, 0, 1, 100, 9, 2147483647, 1000000000, 21, 19, 3, 4294, 429496729, 99999, 200};
        QStringList Texts;
        for (int Key : Keys)
            Texts << QString::number(Key);
        Texts.sort();
        VarsItemHlp_SortByDecimalText(Keys);
        QStringList Sorted;
        for (int Key : Keys)
            Sorted << QString::number(Key);
        QCOMPARE(Sorted, Texts);
    }

    void boolStore()
    {
        CLASS_VARS_ITEM_BOOL Store(true, true, 4, "BOOL");
        QVERIFY(Store.IsValid());
        for (int i = 0; i < 4; ++i)
            QVERIFY(Store.GetCacheValue(i, ""));
        Store.SetCacheValue(2, false, "");
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault(""), QList<int>{2});
        QCOMPARE(Store.ToJson().value("Values").toObject().value("2"), QJsonValue(false));
        Store.SetCacheValue(2, true, "");
        QVERIFY(Store.GetAllLinearIndexDifferentsFromDefault("").isEmpty());
        QCOMPARE(Store.ToJson().value("ValuesCount").toInt(), 0);

        bool const Fallback = true;
        QVERIFY(Store.GetCacheValue(0, "X", &Fallback));
        QVERIFY(!CLASS_VARS_ITEM_BOOL(true, false, 4, "BOOL").GetCacheValue(0, "X"));
    }

    void defaultFunctions()
    {
        CLASS_VARS_ITEM_BOOL Bools(true, false, 4, "BOOL", OddIndex);
        QVERIFY(Bools.HasMultipleDefaultValues());
        QVERIFY(Bools.HasCustomDefaultValue());
        QCOMPARE(Bools.GetDefaultValue(1), true);
        QCOMPARE(Bools.GetDefaultValue(2), false);
        QCOMPARE(Bools.ToJson().value("TabDefault").toArray(), QJsonArray({false, true, false, true}));

        CLASS_VARS_ITEM_SIGNED<int> Ints(0, 100, true, 10, 3, nullptr, "SDWORD", PlusIndex);
        QCOMPARE(Ints.GetDefaultValue(0), 10);
        QCOMPARE(Ints.GetDefaultValue(2), 12);
        QVERIFY(!Ints.ToJson().contains("SingleDefault"));

        CLASS_VARS_ITEM_STRING Texts(20, true, QString("ab"), 3, "STRING", AppendIndex);
        QString Out;
        Texts.GetDefaultValue(2, Out);
        QCOMPARE(Out, QString("ab2"));
        Texts.GetCacheValue(0, Out, "");
        QCOMPARE(Out, QString("ab0"));
    }

    void constructionErrors()
    {
        QList<bool> Three{true, false, true};
        CLASS_VARS_ITEM_BOOL Short(true, &Three, 4, "BOOL");
        QVERIFY(!Short.IsValid());
        QVERIFY(!Short.GetCacheValue(0, ""));
        QVERIFY(Short.ToJson().isEmpty());
        QVERIFY(Short.GetAllLinearIndexDifferentsFromDefault("").isEmpty());

        CLASS_VARS_ITEM_SIGNED<int> Zero(0, 10, true, 5, 0, nullptr, "SDWORD");
        QVERIFY(!Zero.IsValid());
        QList<int> Ints{1, 2, 3};
        QVERIFY(!CLASS_VARS_ITEM_SIGNED<int>(0, 10, true, &Ints, 2, nullptr, "SDWORD").IsValid());
        QList<QString> Two{"a", "b"};
        QVERIFY(!CLASS_VARS_ITEM_STRING(8, true, &Two, 3, "STRING").IsValid());
    }

    void storeWithoutCache()
    {
        CLASS_VARS_ITEM_SIGNED<int> Store(-5, 5, false, 3, 2, nullptr, "SDWORD");
        QVERIFY(Store.IsValid());
        Store.SetCacheValue(0, 4, "");
        QCOMPARE(Store.GetCacheValue(0, ""), -5);
        int const Fallback = 1;
        QCOMPARE(Store.GetCacheValue(0, "", &Fallback), 1);
        QVERIFY(Store.GetCacheKeyList().isEmpty());
        Store.AddCacheInstance("A");
        QVERIFY(Store.GetCacheKeyList().isEmpty());
        QVERIFY(!Store.ToJson().contains("Values"));
    }

    void namedInstances()
    {
        CLASS_VARS_ITEM_SIGNED<int> Store(0, 100, true, 7, 3, nullptr, "SDWORD");
        Store.SetCacheValue(1, 9, "");
        Store.AddCacheInstance("A");
        QCOMPARE(Store.GetCacheValue(1, "A"), 7);
        Store.SetCacheValue(1, 50, "A");
        QCOMPARE(Store.GetCacheValue(1, "A"), 50);
        QCOMPARE(Store.GetCacheValue(1, ""), 9);
        Store.AddCacheInstance("A");
        QCOMPARE(Store.GetCacheValue(1, "A"), 50);
        QCOMPARE(Store.GetCacheKeyList().size(), 2);
        Store.RemoveCacheInstance("B");
        Store.RemoveCacheInstance("A");
        QCOMPARE(Store.GetCacheKeyList(), QStringList{""});
        Store.RemoveCacheInstance("");
        QCOMPARE(Store.GetCacheValue(1, ""), 0);
        QVERIFY(!Store.ToJson().contains("Values"));
    }

    // The live instance and the named ones go and come apart.
    void liveInstanceRemovedBeforeANamedOne()
    {
        CLASS_VARS_ITEM_SIGNED<int> Store(0, 100, true, 7, 3, nullptr, "SDWORD");
        Store.AddCacheInstance("A");
        Store.SetCacheValue(2, 40, "A");
        Store.RemoveCacheInstance("");
        QCOMPARE(Store.GetCacheKeyList(), QStringList{"A"});
        QCOMPARE(Store.GetCacheValue(2, "A"), 40);
        int const Fallback = 3;
        QCOMPARE(Store.GetCacheValue(2, "", &Fallback), 3);
        // A store that still has an instance takes new ones, the live one too.
        Store.AddCacheInstance("");
        Store.SetCacheValue(2, 11, "");
        QCOMPARE(Store.GetCacheValue(2, ""), 11);
        QCOMPARE(Store.GetCacheValue(2, "A"), 40);
        QStringList Keys = Store.GetCacheKeyList();
        Keys.sort();
        QCOMPARE(Keys, QStringList({"", "A"}));
        Store.RemoveCacheInstance("A");
        Store.RemoveCacheInstance("");
        QVERIFY(Store.GetCacheKeyList().isEmpty());
        Store.AddCacheInstance("B");
        QVERIFY(Store.GetCacheKeyList().isEmpty());
    }

    void decimalTextOrder()
    {
        CLASS_VARS_ITEM_SIGNED<int> Store(0, 100, true, 0, 200, nullptr, "SDWORD");
        for (int Index : {2, 10, 100, 1, 19})
            Store.SetCacheValue(Index, 5, "");
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault(""), (QList<int>{1, 10, 100, 19, 2}));
    }

    void floatStore()
    {
        CLASS_VARS_ITEM_FLOAT NoList(-10, 10, true, static_cast<QList<float> const *>(nullptr), 2, nullptr, "FLOAT");
        QVERIFY(!NoList.HasDefaultValue());
        QCOMPARE(NoList.GetDefaultValue(0), -10.0f);
        QVERIFY(!NoList.ToJson().contains("TabDefault"));
        QVERIFY(!NoList.ToJson().contains("SingleDefault"));

        CLASS_VARS_ITEM_FLOAT Nan(0, 10, true, std::nanf(""), 2, nullptr, "FLOAT");
        Nan.SetCacheValue(0, std::nanf(""), "");
        QCOMPARE(Nan.GetAllLinearIndexDifferentsFromDefault("").size(), 1);

        CLASS_VARS_ITEM_FLOAT Zero(-1, 1, true, 0.0f, 2, nullptr, "FLOAT");
        Zero.SetCacheValue(0, 0.1f, "");
        QCOMPARE(Zero.GetCacheValue(0, ""), 0.1f);
        Zero.SetCacheValue(0, -0.0f, "");
        QVERIFY(Zero.GetAllLinearIndexDifferentsFromDefault("").isEmpty());

        CLASS_VARS_ITEM_FLOAT Invalid(0, 1, true, 0.5f, 0, nullptr, "FLOAT");
        float const Fallback = 0.75f;
        QCOMPARE(Invalid.GetCacheValue(0, "", &Fallback), 0.0f);
    }

    void enumeratedValues()
    {
        QMap<int, QString> Names{{0, "LOW"}, {2, "HIGH"}};
        CLASS_VARS_ENUM Enum("ENUM_LEVEL", &Names, nullptr, nullptr, 0);
        QHash<QString, CLASS_VARS_ENUM const *> Table{{"ENUM_LEVEL", &Enum}};

        CLASS_VARS_ITEM_FLOAT Floats(0, 10, true, 0.0f, 3, &Enum, "FLOAT");
        Floats.SetCacheValue(0, 2.7f, "");
        Floats.SetCacheValue(1, 5.5f, "");
        QJsonObject Json = Floats.ToJson();
        QCOMPARE(Json.value("EnumName").toString(), QString("ENUM_LEVEL"));
        QCOMPARE(Json.value("Values").toObject().value("0").toString(), QString("HIGH"));
        QCOMPARE(Json.value("Values").toObject().value("1").toDouble(), 5.5);
        CLASS_VARS_ITEM_FLOAT FloatsBack(Json, &Table);
        QVERIFY(FloatsBack.IsValid());
        QCOMPARE(FloatsBack.GetCacheValue(0, ""), 2.0f);
        QCOMPARE(FloatsBack.GetCacheValue(1, ""), 5.5f);

        CLASS_VARS_ITEM_UNSIGNED<unsigned int> Ints(0, 9, true, 0u, 3, &Enum, "DWORD");
        Ints.SetCacheValue(1, 2, "");
        Ints.SetCacheValue(2, 7, "");
        Json = Ints.ToJson();
        QCOMPARE(Json.value("Values").toObject().value("1").toString(), QString("HIGH"));
        QCOMPARE(Json.value("Values").toObject().value("2").toDouble(), 7.0);
        CLASS_VARS_ITEM_UNSIGNED<unsigned int> IntsBack(Json, &Table);
        QVERIFY(IntsBack.IsValid());
        QCOMPARE(IntsBack.GetCacheValue(1, ""), 2u);
        QCOMPARE(IntsBack.GetCacheValue(2, ""), 7u);

        // A text that is no name is left out: the index reads its default again.
        QJsonObject Values = Json.value("Values").toObject();
        Values.insert("2", "high");
        Json.insert("Values", Values);
        CLASS_VARS_ITEM_UNSIGNED<unsigned int> Lowered(Json, &Table);
        QVERIFY(Lowered.IsValid());
        QCOMPARE(Lowered.GetCacheValue(2, ""), 0u);

        // An enumeration the table lacks, or no table, makes the form unreadable.
        QVERIFY(!CLASS_VARS_ITEM_UNSIGNED<unsigned int>(Json, nullptr).IsValid());
        QHash<QString, CLASS_VARS_ENUM const *> Other;
        QVERIFY(!CLASS_VARS_ITEM_UNSIGNED<unsigned int>(Json, &Other).IsValid());
    }

    void unsignedExtremes()
    {
        CLASS_VARS_ITEM_UNSIGNED<unsigned int> Store(0, 4294967295u, true, 0u, 2, nullptr, "DWORD");
        Store.SetCacheValue(0, 4294967295u, "");
        QJsonObject Json = Store.ToJson();
        QCOMPARE(Json.value("Values").toObject().value("0").toDouble(), 4294967295.0);
        QCOMPARE(Json.value("Max").toDouble(), 4294967295.0);
        QCOMPARE(CLASS_VARS_ITEM_UNSIGNED<unsigned int>(Json, nullptr).GetCacheValue(0, ""), 4294967295u);
        QJsonObject Values{{"0", -1}};
        Json.insert("Values", Values);
        QCOMPARE(CLASS_VARS_ITEM_UNSIGNED<unsigned int>(Json, nullptr).GetCacheValue(0, ""), 4294967295u);
    }

    void signedListForm()
    {
        QList<int> Defaults{5, 6};
        CLASS_VARS_ITEM_SIGNED<int> Store(-10, 10, true, &Defaults, 2, nullptr, "SDWORD");
        QCOMPARE(Store.GetDefaultValue(1), 6);
        QJsonObject Json = Store.ToJson();
        QCOMPARE(Json.value("TabDefault").toArray(), QJsonArray({5, 6}));
        QVERIFY(!Json.contains("SingleDefault"));
        CLASS_VARS_ITEM_SIGNED<int> Back(Json, nullptr);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.GetDefaultValue(1), 6);

        CLASS_VARS_ITEM_SIGNED<int> NoList(-10, 10, true, static_cast<QList<int> const *>(nullptr), 2, nullptr,
                                           "SDWORD");
        QVERIFY(!NoList.HasDefaultValue());
        QCOMPARE(NoList.GetDefaultValue(1), -10);
    }

    void stringStore()
    {
        CLASS_VARS_ITEM_STRING Store(8, true, QString("abc"), 2, "STRING");
        Store.SetCacheValue(0, QString(20, 'x'), "");
        QString Out;
        Store.GetCacheValue(0, Out, "");
        QCOMPARE(Out.size(), 20);
        Store.SetCacheValue(1, "ABC", "");
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault("").size(), 2);
        QString const Fallback = "fb";
        Store.GetCacheValue(0, Out, "none", &Fallback);
        QCOMPARE(Out, QString("fb"));

        CLASS_VARS_ITEM_STRING Empty(8, true, QString(""), 2, "STRING");
        Empty.SetCacheValue(0, QString(), "");
        Empty.SetCacheValue(1, QString(""), "");
        QVERIFY(Empty.GetAllLinearIndexDifferentsFromDefault("").isEmpty());

        CLASS_VARS_ITEM_STRING Back(Store.ToJson(), nullptr);
        QVERIFY(Back.IsValid());
        Back.GetCacheValue(1, Out, "");
        QCOMPARE(Out, QString("ABC"));
        QCOMPARE(Back.GetItemSize(), quint16(8));
    }

    void jsonForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("entries");
        QString const Base = R"("Type":"SIGNED","Size":4,"Count":4,"HasCache":true,"Info":"SDWORD","Min":0,"Max":9)";
        auto Form = [&](QString const &Rest) { return "{" + Base + "," + Rest + "}"; };
        QTest::newRow("values") << Form(R"("HasDefault":true,"SingleDefault":1,"Values":{"0":3,"3":4},"ValuesCount":2)")
                                << true << 2;
        QTest::newRow("no values") << Form(R"("HasDefault":true,"SingleDefault":1)") << true << -1;
        QTest::newRow("count differs")
            << Form(R"("HasDefault":true,"SingleDefault":1,"Values":{"0":3,"3":4},"ValuesCount":3)") << false << 0;
        QTest::newRow("count too big")
            << Form(R"("HasDefault":true,"SingleDefault":1,"Values":{"0":3,"1":3,"2":3,"3":3,"4":3},"ValuesCount":5)")
            << false << 0;
        QTest::newRow("key out of range")
            << Form(R"("HasDefault":true,"SingleDefault":1,"Values":{"4":3},"ValuesCount":1)") << false << 0;
        QTest::newRow("key not decimal")
            << Form(R"("HasDefault":true,"SingleDefault":1,"Values":{"x":3},"ValuesCount":1)") << false << 0;
        QTest::newRow("key negative") << Form(
                                             R"("HasDefault":true,"SingleDefault":1,"Values":{"-1":3},"ValuesCount":1)")
                                      << false << 0;
        QTest::newRow("key padded") << Form(R"("HasDefault":true,"SingleDefault":1,"Values":{"01":3},"ValuesCount":1)")
                                    << false << 0;
        QTest::newRow("default missing") << Form(R"("HasDefault":true)") << false << 0;
        QTest::newRow("no default") << Form(R"("HasDefault":false,"Values":{},"ValuesCount":0)") << true << 0;
        QTest::newRow("tab default short") << Form(R"("HasDefault":true,"TabDefault":[1,2,3])") << false << 0;
        QTest::newRow("tab default") << Form(R"("HasDefault":true,"TabDefault":[1,2,3,4])") << true << -1;
        QTest::newRow("no min")
            << R"({"Type":"SIGNED","Size":4,"Count":4,"HasCache":true,"HasDefault":false,"Info":"SDWORD","Max":9})"
            << false << 0;
        QTest::newRow("wrong type")
            << R"({"Type":"UNSIGNED","Size":4,"Count":4,"HasCache":true,"HasDefault":false,"Info":"SDWORD","Min":0,"Max":9})"
            << false << 0;
        QTest::newRow("no info")
            << R"({"Type":"SIGNED","Size":4,"Count":4,"HasCache":true,"HasDefault":false,"Min":0,"Max":9})" << false
            << 0;
    }
    void jsonForms()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QFETCH(int, entries);
        CLASS_VARS_ITEM_SIGNED<int> Store(QJsonDocument::fromJson(json.toUtf8()).object(), nullptr);
        QCOMPARE(Store.IsValid(), valid);
        if (!valid)
        {
            QVERIFY(Store.ToJson().isEmpty());
            return;
        }
        if (entries < 0)
            QVERIFY(Store.GetCacheKeyList().isEmpty());
        else
            QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault("").size(), entries);
        CLASS_VARS_ITEM_SIGNED<int> Again(Store.ToJson(), nullptr);
        QCOMPARE(Again.ToJson(), Store.ToJson());
    }

    void boolJsonRoundTrip()
    {
        CLASS_VARS_ITEM_BOOL Store(Parse(R"({"Type":"BOOL","Size":1,"Count":4,"HasCache":false,"HasDefault":true,
            "Info":"BOOL","SingleDefault":false,"Values":{"0":true,"3":true},"ValuesCount":2})"),
                                   nullptr);
        QVERIFY(Store.IsValid());
        QVERIFY(Store.GetCacheValue(3, ""));
        QVERIFY(!Store.GetCacheValue(2, ""));
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault(""), (QList<int>{0, 3}));
    }
};
DRX_TEST(TestScalarStores)

#include "tst_scalar_stores.moc"
