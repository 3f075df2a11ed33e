#include "drxtest.h"

#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsKeyTable.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"

#include <QHash>

#include <memory>
#include <vector>

// The key table against a QHash filled with the same keys in the same order.
class TestVarsKeyTable : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<CLASS_VARS_BOOL>> Owned;

    CLASS_VARS *Var()
    {
        Owned.emplace_back(new CLASS_VARS_BOOL(1, 1, "T", "G", "S", "xVAR", 0, false, false, nullptr, nullptr, "", "",
                                               0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL"));
        return Owned.back().get();
    }

private slots:
    void sameAnswersAsAHash_data()
    {
        QTest::addColumn<int>("reserved");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("absent");
        QStringList Many;
        for (int I = 0; I < 5000; ++I)
            Many << "xKEY_" + QString::number(I * 7919 % 4001);
        QTest::newRow("few") << 0 << QStringList{"SYrdy", "#", "!", "?", "SYrdy", "LVval"}
                             << QStringList{"SYrd", "SYrdyy", "", "lvval"};
        QTest::newRow("grown, repeated keys") << 0 << Many << QStringList{"xKEY_4001", "xKEY_"};
        QTest::newRow("reserved") << Many.size() << Many << QStringList{"xKEY_-1"};
        QTest::newRow("too small a reserve") << 3 << Many << QStringList{"xKEY"};
        QTest::newRow("empty, accented and non-Latin-1 keys")
            << 2 << QStringList{"", QString::fromUtf8("\xc3\xa9t\xc3\xa9"), QString::fromUtf8("\xe2\x82\xac")}
            << QStringList{QString::fromUtf8("\xc3\xa9"), "ete"};
    }

    void sameAnswersAsAHash()
    {
        QFETCH(int, reserved);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, absent);
        CLASS_VARS_KEY_TABLE Table;
        Table.Reserve(reserved);
        QHash<QString, CLASS_VARS *> Reference;
        for (QString const &Key : keys)
        {
            CLASS_VARS *V = Var();
            Table.Insert(Key, V);
            Reference.insert(Key, V);
        }
        QCOMPARE(Table.size(), Reference.size());
        for (auto It = Reference.cbegin(); It != Reference.cend(); ++It)
        {
            QCOMPARE(Table.value(It.key()), It.value());
            QVERIFY(Table.contains(It.key()));
            QByteArray const Latin1 = It.key().toLatin1();
            if (QString::fromLatin1(Latin1) == It.key())
                QCOMPARE(Table.value(QLatin1String(Latin1)), It.value());
        }
        for (QString const &Key : absent)
        {
            QVERIFY(!Table.contains(Key));
            CLASS_VARS *Fallback = Var();
            QCOMPARE(Table.value(Key, Fallback), Fallback);
            QVERIFY(Table.value(QLatin1String(Key.toLatin1())) == nullptr);
        }
    }

    void emptyVariablesAndClear()
    {
        CLASS_VARS_KEY_TABLE Table;
        QVERIFY(Table.value(QString("a")) == nullptr);
        QVERIFY(Table.value(QLatin1String("a")) == nullptr);
        Table.Insert("a", nullptr);
        QCOMPARE(Table.size(), 0);
        CLASS_VARS *A = Var();
        Table.Insert("a", A);
        QCOMPARE(Table.value(QLatin1String("a")), A);
        Table.Clear();
        QCOMPARE(Table.size(), 0);
        QVERIFY(!Table.contains("a"));
        Table.Insert("a", A);
        QCOMPARE(Table.value(QString("a")), A);
    }
};

DRX_TEST(TestVarsKeyTable)
#include "tst_vars_key_table.moc"
