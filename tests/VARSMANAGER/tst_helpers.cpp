/*
 * Checks the free VarsHelpers functions: which source lists each source test accepts, what the
 * flag tests read from a variable, and how indexes and texts are written for the log. The source
 * checks are table-driven and run every helper on every row, so a source accepted by one helper
 * too many fails just like one that is missed. The communication switches belong to no object, so
 * the test that turns one on also turns it off again.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Flags.h"

class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    // Each row names a source list and the full set of helpers that must accept it. The names are
    // joined in the order in which sourceTests() asks, so "extern,fav" matches and "fav,extern"
    // would not.
    void sourceTests_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("accepted");
        QTest::newRow("fav") << QStringList{"FAV"} << "extern,fav";
        // The first entry decides; the "3" behind it has no influence.
        QTest::newRow("tpp") << QStringList{"TPP", "3"} << "extern";
        QTest::newRow("extern") << QStringList{"EXTERN", "3"} << "extern,webapp";
        // The comparison is case-sensitive: "extern" is accepted by no helper.
        QTest::newRow("lower") << QStringList{"extern"} << "";
        QTest::newRow("com") << QStringList{"COM INTERN"} << "com";
        QTest::newRow("mtvw") << QStringList{"MTVW"} << "mtvw";
        QTest::newRow("diese in") << QStringList{"DIESE INTERN"} << "diesein";
        QTest::newRow("diese ex") << QStringList{"DIESE EXTERN"} << "dieseex";
        QTest::newRow("mem") << QStringList{"MEM"} << "mem";
        QTest::newRow("init") << QStringList{"INIT"} << "init";
        QTest::newRow("ignore") << QStringList{"IGNORE"} << "ignore";
        QTest::newRow("factory") << QStringList{"FACTORY"} << "factory";
        QTest::newRow("debug") << QStringList{"DEBUG"} << "debug";
        QTest::newRow("internal") << QStringList{"INTERNAL"} << "internal";
        QTest::newRow("imx") << VAR_EVT_SRC_IMX << "imx";
        // A reset is a source of its own that none of these helpers claims.
        QTest::newRow("reset") << VAR_EVT_SRC_RESET << "";
    }
    void sourceTests()
    {
        // Adding a helper here means extending the expected text of each row it accepts, at the
        // matching position.
        QFETCH(QStringList, sources);
        QStringList Accepted;
        if (VarsHelpers_IsExternSrc(sources))
            Accepted << "extern";
        if (VarsHelpers_IsFavSrc(sources))
            Accepted << "fav";
        if (VarsHelpers_IsWebAppSrc(sources))
            Accepted << "webapp";
        if (VarsHelpers_IsInternalComSrc(sources))
            Accepted << "com";
        if (VarsHelpers_IsMTVWSrc(sources))
            Accepted << "mtvw";
        if (VarsHelpers_IsInternalDieseSrc(sources))
            Accepted << "diesein";
        if (VarsHelpers_IsExternalDieseSrc(sources))
            Accepted << "dieseex";
        if (VarsHelpers_IsMemSrc(sources))
            Accepted << "mem";
        if (VarsHelpers_IsInitSrc(sources))
            Accepted << "init";
        if (VarsHelpers_IsIgnoreSrc(sources))
            Accepted << "ignore";
        if (VarsHelpers_IsFactorySrc(sources))
            Accepted << "factory";
        if (VarsHelpers_IsDebugSrc(sources))
            Accepted << "debug";
        if (VarsHelpers_IsInternalSrc(sources))
            Accepted << "internal";
        if (VarsHelpers_IsImxSrc(sources))
            Accepted << "imx";
        QTEST(Accepted.join(","), "accepted");
    }

    // The variable gets every flag tested here except VAR_FLAG_MOC, so IsMoc supplies the negative
    // case.
    void flagsAndSwitches()
    {
        CLASS_VARSMEMFAT_INFO_FILE Mem(VAR_MEM_FILE_LEVEL_1);
        CLASS_VARS_SIGNED<int> Var(1, 1, "T", "G", "S", "V",
                                   VAR_FLAG_PROTECTED | VAR_FLAG_LOG_INFO | VAR_FLAG_LOG_ERROR | VAR_FLAG_UPDATE_LCD |
                                       VAR_FLAG_UPDATE_MTVW | VAR_FLAG_UPDATE_CUEDECK,
                                   0, 1, 0, true, nullptr, &Mem, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, "SDWORD");
        QVERIFY(VarsHelpers_HasToBeLogOnInfo(&Var));
        QVERIFY(VarsHelpers_HasToBeLogOnError(&Var));
        QVERIFY(VarsHelpers_IsProtected(&Var));
        QVERIFY(VarsHelpers_IsUpdateLcd(&Var));
        QVERIFY(VarsHelpers_IsUpdateMtvw(&Var));
        QVERIFY(VarsHelpers_IsUpdateCuedeck(&Var));
        QVERIFY(!VarsHelpers_IsMoc(&Var));
        // No flag is involved: the variable was built with memory file information, and that makes
        // it memorised.
        QVERIFY(VarsHelpers_IsMemorised(&Var));
        // Expects the switch to be off at the start, so a test that leaves it on would break this
        // one.
        QVERIFY(!VarsHelpers_InternalDebugCommIsEnable());
        VarsHelpers_EnableInternComm(true);
        QVERIFY(VarsHelpers_InternalDebugCommIsEnable());
        VarsHelpers_EnableInternComm(false);
        QVERIFY(!VarsHelpers_PublicCommIsEnable());
    }

    // Index texts split a linear index into its dimensions, the last one varying fastest, and use
    // the enum name where a dimension has an enum.
    void logTexts()
    {
        QMap<int, QString> Names{{0, "A"}, {2, "C"}, {7, "SEVEN"}};
        CLASS_VARS_ENUM Enum("ENUM_T", &Names, nullptr, nullptr, 0);
        // Bounds are inclusive: 3 positions here and 4 in Second, so linear = first * 4 + second.
        CLASS_VARS_DIM First("D1", 0, 2, &Enum, 0);
        CLASS_VARS_DIM Second("D2", 0, 3, nullptr, 0);
        CLASS_VARS_INDEX Index("I", {&First, &Second}, 0);
        CLASS_VARS_INDEX Empty("E", {}, 0);
        // Without an index description the linear number is printed as it is.
        QCOMPARE(VarsHelpers_GetIndexForLog(nullptr, 0), QString("0"));
        // 9 = 2 * 4 + 1, thus positions 2 and 1. Position 2 is named C, and Second has no enum, so
        // its number is printed.
        QCOMPARE(VarsHelpers_GetIndexForLog(&Index, 9), QString("C,1"));
        // 5 = 1 * 4 + 1, and the enum has no name for 1. The part stays empty but the comma
        // remains, which keeps the dimensions countable.
        QCOMPARE(VarsHelpers_GetIndexForLog(&Index, 5), QString(",1"));
        QCOMPARE(VarsHelpers_GetIndexForLog(&Empty, 0), QString());

        // The texts of values: tests/VARS_FORMS.
        QCOMPARE(VarsHelpers_EscapeForLog("a\r\nb"), QString("a\\r\\nb"));
        QCOMPARE(VarsHelpers_EscapeForLog("x;0;INTERNAL;1"), QString("x;0;INTERNAL;1"));
        // The zero character is added through QChar, because a C string literal would end at it.
        QCOMPARE(VarsHelpers_EscapeForLog(QString("x") + QChar(0) + "y\n"), QString("x\\0y\\n"));
        QCOMPARE(VarsHelpers_EscapeForLog(QString()), QString());
    }
};
DRX_TEST(TestHelpers)

#include "tst_helpers.moc"
