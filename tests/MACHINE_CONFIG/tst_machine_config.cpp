/*
 * Checks how settings.ini becomes ports, card types and device identity. A test builds an
 * McSession with the file's content, then runs the parser, the settings check or the full device
 * initialisation, and compares returned values, messages, traces or catalogue variables. The
 * session has to exist first and outlive the call, because the code under test reads the file from
 * its directory. Parsing takes defaults for what the file does not give, whereas CheckSettingsFile
 * reports a faulty file in words.
 */
#include "drxtest.h"

#include "drxtraces.h"
#include "mc_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassDeviceInit.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassIniFileParser.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_Init.h"


namespace
{
// toInt turns a boolean into 1 or 0, so flags and numbers are compared alike. The empty default
// index suits variables that hold a single value.
int Get(CLASS_VARS *Var, std::vector<int> const &Index = {})
{
    return Var->Get(VAR_EVT_SRC_INTERNAL, Index).toInt();
}
}

// Settings file, identity, power supplies and design identifiers, on the
// real catalogue.
class TestMachineConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { McFixture_Catalogue(); }
    void init() { McFixture_Reset(); }

    void ports_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QList<int>>("ports");
        // The order is that of the list MACHINE_CONFIG_Init returns: PORT, QVJ_INT_PORT,
        // QVJ_EXT_PORT, QVP_INT_PORT, then the three QV_TK880 ports.
        QList<int> const Defaults{3000, 10506, 10606, 10500, 10691, 10692, 10693};
        // A null QByteArray stands for a session without settings.ini, while the empty but
        // non-null one in the next row gives a file with no content.
        QTest::newRow("no file") << QByteArray() << Defaults;
        QTest::newRow("empty file") << QByteArray("") << Defaults;
        QTest::newRow("all keys") << QByteArray("NAME=demo\nPORT=3100\nQVJ_INT_PORT=1\nQVJ_EXT_PORT=2\n"
                                                "QVP_INT_PORT=3\nQV_TK880_1_PORT=4\nQV_TK880_2_PORT=5\n"
                                                "QV_TK880_3_PORT=6\n")
                                  << QList<int>{3100, 1, 2, 3, 4, 5, 6};
        // A key that is present wins over the default even if its value cannot be read: PORT
        // becomes 0, not 3000.
        QTest::newRow("not a number") << QByteArray("PORT=abc\n")
                                      << QList<int>{0, 10506, 10606, 10500, 10691, 10692, 10693};
        QTest::newRow("lower case key") << QByteArray("port=1234\n") << Defaults;
    }
    void ports()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QList<int>, ports);
        McSession Session(settings);
        QCoreApplication *App = QCoreApplication::instance();
        QList<int> const Result = MACHINE_CONFIG_Init(*App, Session.Dir.path());
        // Comes before the comparison because a failing QCOMPARE returns from the function at once
        // and would leave the configuration in place.
        MACHINE_CONFIG_Del();
        QCOMPARE(Result, ports);
    }

    // What is wrong with a file's ports, said for people; a missing file or
    // key is not wrong (its default is taken, and traced).
    void portCheck_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // An empty text means that nothing is wrong. The @ stands for the path of settings.ini,
        // which is known only once the session exists.
        QTest::addColumn<QString>("fault");
        QTest::newRow("no file") << QByteArray() << QString();
        QTest::newRow("empty file") << QByteArray("") << QString();
        // 65535 is the highest port allowed, and the ports not given take defaults that differ
        // from these three.
        QTest::newRow("good ports") << QByteArray("PORT=3100\nQVJ_INT_PORT=1\nQVP_INT_PORT=65535\n") << QString();
        // The carriage return belongs to the line end and does not count as a blank after the
        // value.
        QTest::newRow("line ends cr lf") << QByteArray("PORT=3100\r\nQVP_INT_PORT=3101\r\n") << QString();
        // Lines starting with ; or # are skipped. Otherwise the first would be reported for its
        // blanks and ;PORT=2 might count as a second PORT.
        QTest::newRow("comments and blank lines")
            << QByteArray("; PORT = 1\n\n  \n;PORT=2\n# x = 1\nPORT=3100\n") << QString();
        // Keys are compared together with their group: IN_1/CARD_TYPE and IN_2/CARD_TYPE are
        // different keys.
        QTest::newRow("a key in two groups") << QByteArray("[IN_1]\nCARD_TYPE=2\n[IN_2]\nCARD_TYPE=2\n") << QString();
        // The quotes enclose the blanks, so QSettings keeps them and nothing is lost by trimming.
        QTest::newRow("a quoted value with blanks") << QByteArray("NAME=\" a b \"\n") << QString();
        // QSettings keeps the last of a key given twice and trims values.
        QTest::newRow("a key twice") << QByteArray("PORT=3100\nQVP_INT_PORT=3101\nPORT=3102\n")
                                     << "@: PORT is given twice (PORT=3100 on line 1, PORT=3102 on line 3)";
        // QSettings treats keys before the first group and keys in [General] as the same ones.
        // Equal values do not excuse the repetition.
        QTest::newRow("a key twice, once in General")
            << QByteArray("PORT=3100\n[General]\nPORT=3100\n")
            << "@: PORT is given twice (PORT=3100 on line 1, PORT=3100 on line 3)";
        // A group may be opened again later, and its keys still count as the same. Line numbers
        // run over the whole file, group lines included.
        QTest::newRow("a card key twice")
            << QByteArray("[OUT_1]\nCARD_TYPE=4\n[IN_1]\nCARD_TYPE=2\n[OUT_1]\nCARD_TYPE=9\n")
            << "@: OUT_1/CARD_TYPE is given twice (OUT_1/CARD_TYPE=4 on line 2, OUT_1/CARD_TYPE=9 on line 6)";
        // A key of the configuration archives is never shown.
        QTest::newRow("a secret twice")
            << QByteArray("[CONFIG_ARCHIVE]\nARCHIVE_KEY=00ff\nARCHIVE_KEY=11ee\n")
            << "@: CONFIG_ARCHIVE/ARCHIVE_KEY is given twice (CONFIG_ARCHIVE/ARCHIVE_KEY=(hidden) on line 2, "
               "CONFIG_ARCHIVE/ARCHIVE_KEY=(hidden) on line 3)";
        // The message quotes the line, so the key appears without its group, but the value stays
        // hidden here too.
        QTest::newRow("a secret with a blank")
            << QByteArray("[CONFIG_ARCHIVE]\nARCHIVE_KEY=00ff \n")
            << "@: \"ARCHIVE_KEY=(hidden)\" has a blank around its key or value (line 2)";
        QTest::newRow("a blank before a value")
            << QByteArray("PORT=3100\nQVJ_INT_PORT= 1\n")
            << "@: \"QVJ_INT_PORT= 1\" has a blank around its key or value (line 2)";
        QTest::newRow("a blank after a value")
            << QByteArray("NAME=stage \n") << "@: \"NAME=stage \" has a blank around its key or value (line 1)";
        // The tab is kept in the quoted text, the line end is not.
        QTest::newRow("a tab after a value")
            << QByteArray("PORT=3100\t\r\n") << "@: \"PORT=3100\t\" has a blank around its key or value (line 1)";
        QTest::newRow("blanks around the sign")
            << QByteArray("PORT = 3100\n") << "@: \"PORT = 3100\" has a blank around its key or value (line 1)";
        QTest::newRow("a blank before a key")
            << QByteArray(" PORT=3100\n") << "@: \" PORT=3100\" has a blank around its key or value (line 1)";
        // The parser would take 0 for such a value, as the ports test shows, so this check is what
        // tells the user.
        QTest::newRow("not a number") << QByteArray("QVP_INT_PORT=abc\n")
                                      << "@: QVP_INT_PORT=abc is not a port (a number from 1 to 65535)";
        QTest::newRow("too large") << QByteArray("PORT=91183\n")
                                   << "@: PORT=91183 is not a port (a number from 1 to 65535)";
        QTest::newRow("negative") << QByteArray("QVJ_INT_PORT=-39888\n")
                                  << "@: QVJ_INT_PORT=-39888 is not a port (a number from 1 to 65535)";
        QTest::newRow("zero") << QByteArray("QV_TK880_3_PORT=0\n")
                              << "@: QV_TK880_3_PORT=0 is not a port (a number from 1 to 65535)";
        // QSettings reads an unquoted comma as a list of values. The message still shows the text
        // as written in the file.
        QTest::newRow("a list") << QByteArray("QVJ_EXT_PORT=1,2\n")
                                << "@: QVJ_EXT_PORT=1,2 is not a port (a number from 1 to 65535)";
        QTest::newRow("hexadecimal") << QByteArray("PORT=0x10\n")
                                     << "@: PORT=0x10 is not a port (a number from 1 to 65535)";
        // Defaults take part in the comparison: the file gives PORT alone, and it meets the
        // default 10500 of QVP_INT_PORT.
        QTest::newRow("twice") << QByteArray("PORT=10500\n")
                               << "@: PORT and QVP_INT_PORT are both 10500 (each port must differ)";
        QTest::newRow("twice given") << QByteArray("QVJ_INT_PORT=7\nQVJ_EXT_PORT=7\n")
                                     << "@: QVJ_INT_PORT and QVJ_EXT_PORT are both 7 (each port must differ)";
        // The two names come in the fixed order of the ports, not in file order, so the port left
        // at its default is named first.
        QTest::newRow("a controller port on the QVP port")
            << QByteArray("QV_TK880_1_PORT=10500\n")
            << "@: QVP_INT_PORT and QV_TK880_1_PORT are both 10500 (each port must differ)";
        QTest::newRow("a controller port on the web server's")
            << QByteArray("QV_TK880_3_PORT=3000\n")
            << "@: PORT and QV_TK880_3_PORT are both 3000 (each port must differ)";
        QTest::newRow("two controller ports alike")
            << QByteArray("QV_TK880_1_PORT=4000\nQV_TK880_2_PORT=4000\n")
            << "@: QV_TK880_1_PORT and QV_TK880_2_PORT are both 4000 (each port must differ)";
        QTest::newRow("controller ports apart")
            << QByteArray("QV_TK880_1_PORT=4000\nQV_TK880_2_PORT=4001\n") << QString();
        // The group's bracket is never closed, so the file as a whole is refused. This message has
        // no colon after the path and names no line.
        QTest::newRow("not a settings file")
            << QByteArray("PORT=3100\n[OUT_1\n") << "@ is not a settings file that can be read";
    }
    void portCheck()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, fault);
        McSession Session(settings);
        QString const File = Session.Dir.filePath("settings.ini");
        // replace changes the string it is called on, so it works on a copy of the fetched text.
        // An empty text stays empty.
        QCOMPARE(CLASS_INI_FILE_PARSER::CheckSettingsFile(File), QString(fault).replace("@", File));
    }

    // A port the file does not give is the default, said in the info trace.
    void missingPortsAreTraced()
    {
        McSession Session("PORT=3100\n");
        // InfoTraces runs the lambda and returns the information lines traced meanwhile, so the
        // parser is built and used inside it.
        QStringList const Lines = DrxTest::InfoTraces([] {
            CLASS_INI_FILE_PARSER Parser(QString(), nullptr);
            Parser.ParseFile();
        });
        // Seven ports less the one given leaves six lines.
        QVERIFY2(Lines.filter(" not given: ").size() == 6 && !Lines.filter("QVP_INT_PORT not given: 10500").isEmpty(),
                 qPrintable(Lines.join('\n')));
    }

    // A session without settings.ini: one information line, with the
    // file's path and the defaults taken, and no error.
    void missingFileIsTracedOnce()
    {
        McSession Session(QByteArray{});
        QStringList Info;
        // One parse is watched for both kinds of trace: the inner call collects the information
        // lines, the outer one the errors. Info is declared outside the lambda so that it is still
        // there for the checks below.
        QStringList const Errors = DrxTest::ErrorTraces([&] {
            Info = DrxTest::InfoTraces([] {
                CLASS_INI_FILE_PARSER Parser(QString(), nullptr);
                Parser.ParseFile();
            });
        });
        QCOMPARE(Errors, QStringList());
        // A single line also means that the separate "not given" lines are left out when there is
        // no file.
        QCOMPARE(Info.size(), 1);
        // Compares the end of the line, leaving open what the trace puts before the path.
        QVERIFY2(Info.first().endsWith(Session.Dir.filePath("settings.ini") +
                                       " not found: the defaults are taken (PORT=3000, QVJ_INT_PORT=10506, "
                                       "QVJ_EXT_PORT=10606, QVP_INT_PORT=10500, QV_TK880_1_PORT=10691, "
                                       "QV_TK880_2_PORT=10692, QV_TK880_3_PORT=10693, no cards)"),
                 qPrintable(Info.first()));
    }

    void versionAndModel()
    {
        McSession Session("DEVICE_TYPE=5\nDEVICE_CHASSIS_TYPE=7\nVERSION=3_1_78\n");
        CLASS_INI_FILE_PARSER Parser(QString(), nullptr);
        Parser.ParseFile();
        QCOMPARE(Get(xDEV_Desc), 5);
        QCOMPARE(Get(xDEVICE_CHASSIS_TYPE_Desc), 0); // 7 is refused by the variable
        // The file separates the version's parts with underscores, the variable with dots.
        QCOMPARE(xVER_UPDATER_Desc->Get(VAR_EVT_SRC_INTERNAL, {}).toString(), QString("3.1.78"));
    }

    void cardGroupsStopAtMismatch()
    {
        // IN_2 carries type 4, which the tests below use for an output card, whereas an input card
        // has type 2. That mismatch ends the reading of card groups, so IN_3 is not taken although
        // its own type is right.
        McSession Session("[AUDIO]\nCARD_TYPE=8\n[FAV]\nCARD_TYPE=7\n[FRAME_1]\nCARD_TYPE=5\n"
                          "[IN_1]\nCARD_FEBE_TYPE_0=3\n[IN_2]\nCARD_TYPE=4\n[IN_3]\nCARD_TYPE=2\n"
                          "[PROC_5]\nCARD_TYPE=3\n[SUPPLY]\nCARD_TYPE=9\n");
        CLASS_INI_FILE_PARSER Parser(QString(), nullptr);
        Parser.ParseFile();
        QCOMPARE(Get(xCARD_TYPE_Desc, {19}), 8);
        QCOMPARE(Get(xCARD_TYPE_Desc, {18}), 7);
        QCOMPARE(Get(xCARD_TYPE_Desc, {15}), 5);
        // A group without CARD_TYPE is no mismatch: the type stays 0 and the board type on the
        // next line is still stored.
        QCOMPARE(Get(xCARD_TYPE_Desc, {1}), 0);
        QCOMPARE(Get(xCARD_FEBE_TYPE_Desc, {1, 0}), 3);
        QCOMPARE(Get(xCARD_TYPE_Desc, {2}), 0);
        QCOMPARE(Get(xCARD_TYPE_Desc, {3}), 0);
        // SUPPLY comes after IN_2, so it is not taken either.
        QCOMPARE(Get(xCARD_TYPE_Desc, {20}), 0);
    }

    void febeZeroKeepsValue()
    {
        McSession Session("[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_1=0\n");
        // Set before parsing, so that a 0 from the file would be seen to overwrite it. The index
        // is card 9, the one of [OUT_1], and position 1.
        xCARD_FEBE_TYPE_Desc->Set(VAR_EVT_SRC_FACTORY, 7, {9, 1});
        CLASS_INI_FILE_PARSER Parser(QString(), nullptr);
        Parser.ParseFile();
        QCOMPARE(Get(xCARD_TYPE_Desc, {9}), 4);
        QCOMPARE(Get(xCARD_FEBE_TYPE_Desc, {9, 1}), 7);
    }

    void identityAndVersions()
    {
        McSession Session("DEVICE_CHASSIS_TYPE=0\n[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=1\n"
                          "[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_1=7\n[PROC_1]\nCARD_TYPE=3\n"
                          "[FRAME_1]\nCARD_TYPE=5\n[FDP]\nCARD_TYPE=6\n[FAV]\nCARD_TYPE=7\n");
        CLASS_MACHINE_CONFIG_DEVICE_INIT Device(QString(), nullptr);
        // Init has to run before the checks, as it reads the session's file and fills the
        // variables compared below.
        Device.Init();
        QCOMPARE(Get(xDEV_IS_SIMULATED_Desc), 1);
        QCOMPARE(Get(xREADY_Desc), 1);
        QCOMPARE(Get(xTEMP_EXTERNAL_SENSOR_Desc), 2500);
        // 4U: units 0 and 2 only.
        QCOMPARE(Get(xPSU_UNIT_STATUS_Desc, {0}), 1);
        // Unit 1 is the one that depends on the chassis: type 0 leaves it out, type 1 has it, as
        // the last test shows.
        QCOMPARE(Get(xPSU_UNIT_STATUS_Desc, {1}), 0);
        QCOMPARE(Get(xPSU_UNIT_AVAILABLE_Desc, {1}), 0);
        QCOMPARE(Get(xPSU_UNIT_INFO_TYPE_Desc, {2}), 1);
        // Input card with an HDMI board and a test board.
        QCOMPARE(Get(xVER_MICRO_DESIGN_ID_Desc, {1, 0}), 5);
        // The FPGA design comes from the HDMI board at position 0. The test board at position 1 is
        // reported as available but adds no FPGA, so entry {1, 1} stays 0.
        QCOMPARE(Get(xVER_FPGA_DESIGN_ID_Desc, {1, 0}), 3);
        QCOMPARE(Get(xVER_FPGA_AVAILABLE_Desc, {1, 0}), 1);
        QCOMPARE(Get(xCARD_FEBE_AVAILABLE_Desc, {1, 1}), 1);
        QCOMPARE(Get(xVER_FPGA_AVAILABLE_Desc, {1, 1}), 0);
        // Output card with a board at position 1 only: no FPGA design.
        QCOMPARE(Get(xCARD_FEBE_AVAILABLE_Desc, {9, 1}), 1);
        QCOMPARE(Get(xVER_MICRO_DESIGN_ID_Desc, {9, 0}), 7);
        QCOMPARE(Get(xVER_FPGA_AVAILABLE_Desc, {9, 0}), 0);
        // Card 5 is [PROC_1]: both of its FPGA entries have the same design, 18.
        QCOMPARE(Get(xVER_FPGA_DESIGN_ID_Desc, {5, 0}), 18);
        QCOMPARE(Get(xVER_FPGA_DESIGN_ID_Desc, {5, 1}), 18);
        QCOMPARE(Get(xVER_MICRO_DESIGN_ID_Desc, {5, 1}), 6);
        QCOMPARE(Get(xVER_MICRO_DESIGN_ID_Desc, {15, 0}), 8);
        QCOMPARE(Get(xVER_MICRO_DESIGN_ID_Desc, {15, 1}), 9);
        QCOMPARE(Get(xVER_FPGA_DESIGN_ID_Desc, {15, 0}), 24);
        // Card 17 is [FDP], whose two FPGA entries differ, 27 first and then 26, so their order
        // matters.
        QCOMPARE(Get(xVER_FPGA_DESIGN_ID_Desc, {17, 0}), 27);
        QCOMPARE(Get(xVER_FPGA_DESIGN_ID_Desc, {17, 1}), 26);
        QCOMPARE(Get(xVER_MICRO_DESIGN_ID_Desc, {17, 0}), 4);
        // A FAV card gets the card flags but no design.
        QCOMPARE(Get(xCARD_AVAILABLE_Desc, {18}), 1);
        QCOMPARE(Get(xVER_MICRO_AVAILABLE_Desc, {18, 0}), 0);
        // [IN_2] is not in the file, so card 2 must not be flagged as available.
        QCOMPARE(Get(xCARD_AVAILABLE_Desc, {2}), 0);
    }

    void fiveUnitChassisHasThreeSupplies()
    {
        McSession Session("DEVICE_CHASSIS_TYPE=1\n");
        CLASS_MACHINE_CONFIG_DEVICE_INIT Device(QString(), nullptr);
        Device.Init();
        // Together with the test above, where unit 1 reads 0 for chassis type 0, this ties the
        // middle supply to the chassis type.
        QCOMPARE(Get(xPSU_UNIT_STATUS_Desc, {1}), 1);
        QCOMPARE(Get(xPSU_UNIT_DC_OK_Desc, {1}), 1);
    }
};

DRX_TEST(TestMachineConfig)
#include "tst_machine_config.moc"
