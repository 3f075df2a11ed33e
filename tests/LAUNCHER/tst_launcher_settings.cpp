// settings.ini as the launcher writes it and reads it back, and the save
// check of a configuration against its version.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "QT_UTILS/UTILS_Durability.h"

#include <cerrno>
#include <sys/stat.h>

using namespace LauncherTest;

namespace
{
// Entries that writerAndReader() looks for in settings.ini with each of its rows, whatever the
// configuration. A configuration has three input cards and five outputs, so IN_4 and OUT_6 have no
// source in it and are written as zeros. The text before the first "=" is the key with its group,
// the rest is the value.
QStringList const AlwaysWritten = {"IN_4/CARD_TYPE=0",         "IN_4/CARD_FEBE_TYPE_0=0", "OUT_6/CARD_TYPE=0",
                                   "OUT_6/CARD_FEBE_TYPE_0=0", "FDP/CARD_TYPE=6",         "FAV/CARD_TYPE=7",
                                   "AUDIO/CARD_TYPE=8",        "SUPPLY/CARD_TYPE=9",      "SUPPLY/CARD_FEBE_TYPE_1=0",
                                   "QVJ_INT_PORT=10506",       "QVJ_EXT_PORT=10606",      "QVP_INT_PORT=10500",
                                   "QV_TK880_1_PORT=10691",    "QV_TK880_2_PORT=10692",   "QV_TK880_3_PORT=10693"};
}

// Checks settings.ini in both directions. A configuration is a list of 16 numbers: version, device
// type, six inputs (two to a card, IN_1 to IN_3), five outputs, the MOC row, then the counts of
// PROC and FRAME units. writerAndReader() takes such a list through a file into a second launcher,
// readerKeysAndGroups() starts from file text, and saveCheck() judges a list with no launcher at
// all. A launcher picks up its sessions when it is constructed, so a test has to put the file in
// place before that.
class TestLauncherSettings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so what it sets up is there for the launchers
    // started below.
    void initTestCase() { MakeVersionResources(); }

    // readBack differs from config where the file can't hold the difference: -1 in a slot that the
    // chassis has is written as code 0, and code 0 reads as Empty, row 8 for an input and row 6
    // for an output. With chassis type 0, IN_3 and OUT_5 are not read, so -1 stays there.
    void writerAndReader_data()
    {
        QTest::addColumn<QList<int>>("config");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QList<int>>("readBack");
        // Row 0 of the device types has the code 7 in the file. IN_2 goes out as 0 and comes back
        // as 8, 8, and OUT_2 to OUT_4 come back as 6, while entries 6, 7 and 12 keep their -1 on
        // this chassis.
        QTest::newRow("MV alpha") << QList<int>{0, 0, 0, 0, -1, -1, -1, -1, 0, -1, -1, -1, -1, 0, 1, 1}
                                  << QStringList{"DEVICE_TYPE=7",    "DEVICE_CHASSIS_TYPE=0",
                                                 "IN_1/CARD_TYPE=2", "IN_1/CARD_FEBE_TYPE_0=3",
                                                 "IN_2/CARD_TYPE=0", "OUT_2/CARD_TYPE=0"}
                                  << QList<int>{0, 0, 0, 0, 8, 8, -1, -1, 0, 6, 6, 6, -1, 0, 1, 1};
        // Chassis type 1 has OUT_5 as well, so both trailing outputs turn from -1 into 6.
        QTest::newRow("MV3") << QList<int>{1, 3, 0, 0, 0, 2, 1, 1, 0, 0, 0, -1, -1, 0, 2, 2}
                             << QStringList{"DEVICE_TYPE=3", "DEVICE_CHASSIS_TYPE=1", "VERSION=3_0_255",
                                            "IN_3/CARD_FEBE_TYPE_0=2", "OUT_4/CARD_TYPE=0"}
                             << QList<int>{1, 3, 0, 0, 0, 2, 1, 1, 0, 0, 0, 6, 6, 0, 2, 2};
        // The two plugs of one card are stored apart: row 6 becomes 21 under FEBE 0 and row 7
        // becomes 19 under FEBE 1.
        QTest::newRow("Vento+ IN_3 on six inputs")
            << QList<int>{0, 6, 0, 0, 0, 2, 6, 7, 0, 0, 0, 0, 0, 0, 3, 2}
            << QStringList{"DEVICE_TYPE=6", "DEVICE_CHASSIS_TYPE=1", "IN_3/CARD_TYPE=2", "IN_3/CARD_FEBE_TYPE_0=21",
                           "IN_3/CARD_FEBE_TYPE_1=19"}
            << QList<int>{0, 6, 0, 0, 0, 2, 6, 7, 0, 0, 0, 0, 0, 0, 3, 2};
        QTest::newRow("IN_1 DP then Empty")
            << QList<int>{0, 6, 1, 8, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2}
            << QStringList{"IN_1/CARD_TYPE=2", "IN_1/CARD_FEBE_TYPE_0=2", "IN_1/CARD_FEBE_TYPE_1=0"}
            << QList<int>{0, 6, 1, 8, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2};
        // The first plug decides for the whole card. With Empty there, the card type and both plug
        // codes are written as 0, so the DP in the second plug is lost and 8, 1 comes back as 8,
        // 8. The row before this one, 1, 8, survives because its first plug is in use.
        QTest::newRow("IN_1 Empty then DP")
            << QList<int>{0, 6, 8, 1, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2}
            << QStringList{"IN_1/CARD_TYPE=0", "IN_1/CARD_FEBE_TYPE_0=0", "IN_1/CARD_FEBE_TYPE_1=0"}
            << QList<int>{0, 6, 8, 8, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2};
        QTest::newRow("Vento IN_3 on four inputs")
            << QList<int>{0, 5, 0, 0, 1, 2, -1, -1, 0, 0, 0, 0, -1, 0, 2, 1}
            << QStringList{"DEVICE_TYPE=5", "DEVICE_CHASSIS_TYPE=0", "IN_3/CARD_TYPE=0", "IN_3/CARD_FEBE_TYPE_0=0",
                           "OUT_5/CARD_TYPE=0"}
            << QList<int>{0, 5, 0, 0, 1, 2, -1, -1, 0, 0, 0, 0, -1, 0, 2, 1};
        QTest::newRow("OUT_1 Empty, OUT_3 SDVOE")
            << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 6, 0, 5, 0, 0, 0, 3, 2}
            << QStringList{"OUT_1/CARD_TYPE=0", "OUT_1/CARD_FEBE_TYPE_0=0", "OUT_3/CARD_TYPE=4",
                           "OUT_3/CARD_FEBE_TYPE_0=18", "OUT_3/CARD_FEBE_TYPE_1=0"}
            << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 6, 0, 5, 0, 0, 0, 3, 2};
        QTest::newRow("MOC DP") << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 1, 3, 2}
                                << QStringList{"MOC/CARD_TYPE=1", "MOC/CARD_FEBE_TYPE_0=16", "MOC/CARD_FEBE_TYPE_1=10"}
                                << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 1, 3, 2};
        // A unit count is spread over groups: 2 gives PROC_1 and PROC_2 the card type 3, and 1
        // gives FRAME_1 the type 5. Groups above the count are still written, with type 0, and the
        // reader doesn't count those.
        QTest::newRow("MOC HDMI, units 2 and 1")
            << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 2, 1}
            << QStringList{"MOC/CARD_FEBE_TYPE_0=9",   "PROC_1/CARD_TYPE=3",  "PROC_2/CARD_TYPE=3",
                           "PROC_3/CARD_TYPE=0",       "FRAME_1/CARD_TYPE=5", "FRAME_2/CARD_TYPE=0",
                           "PROC_2/CARD_FEBE_TYPE_0=0"}
            << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 2, 1};
    }

    void writerAndReader()
    {
        QFETCH(QList<int>, config);
        QFETCH(QStringList, written);
        QFETCH(QList<int>, readBack);
        Environment Env;
        QString const Folder = Env.Root() + "S1";
        {
            // This launcher lives in an inner scope so that it is gone before the second one
            // starts, which then has only the file to go by.
            Launcher L;
            L.New();
            L.Form()->SetConfig(config);
            Settle();
            // The form has to hold the configuration unchanged first. Otherwise the file would be
            // compared with values that were never set.
            QCOMPARE(L.Form()->GetConfig(), config);
            QDir().mkpath(Folder);
            // The writer puts settings.ini into the session's Folder, so the folder is made and
            // set before the call.
            L.Session(0)->Folder = Folder;
            QVERIFY(L.BackEnd->CreateSessionSettingsFile(0));
            QMap<QString, QString> const File = ReadSettings(Folder + "/settings.ini");
            for (QString const &Entry : written + AlwaysWritten)
            {
                QString const Key = Entry.section('=', 0, 0);
                QVERIFY2(File.contains(Key), qPrintable(Key));
                QCOMPARE(File.value(Key), Entry.section('=', 1));
            }
            QVERIFY(!File.contains("PROC_4/CARD_TYPE"));
            QCOMPARE(File.value("NAME"), QString("Session 1"));
            QCOMPARE(File.value("PORT"), QString("3000"));
            QCOMPARE(L.Session(0)->ChassisType, File.value("DEVICE_CHASSIS_TYPE").toInt());
        }
        Launcher Loaded;
        QCOMPARE(Loaded.Count(), 1);
        QCOMPARE(Loaded.Session(0)->Config, readBack);
        QCOMPARE(Loaded.Session(0)->Folder, Folder);
        QCOMPARE(Loaded.Session(0)->QvpIntPort, 10500);
        // A loaded session starts as unmodified and stopped, even where readBack differs from the
        // list that was written.
        QVERIFY(!Loaded.Session(0)->Modified);
        QVERIFY(Loaded.Session(0)->Stopped);
    }

    // settings.ini is stored with its name by the durability rule: a sync
    // that fails is a file not written, never a written one.
    void storedWithItsName_data()
    {
        // The value that the sync hook returns: 0 for success, otherwise an errno code.
        QTest::addColumn<int>("error");
        QTest::newRow("stored") << 0;
        QTest::newRow("a sync fails") << EIO;
    }
    void storedWithItsName()
    {
        QFETCH(int, error);
        Environment Env;
        QString const Folder = Env.Root() + "S1";
        Launcher L;
        L.New();
        Settle();
        QDir().mkpath(Folder);
        L.Session(0)->Folder = Folder;
        // The syncs of the session's folder and what it holds (the sync call
        // runs on whichever thread syncs).
        QMutex Lock;
        QStringList Synced;
        // The links under /proc/self/fd point to resolved paths. Without the canonical form, a
        // symbolic link in the root's path would make the prefix test fail and leave Synced empty.
        QString const Real = QFileInfo(Folder).canonicalFilePath();
        // The hook gets only a descriptor, so the path is looked up through /proc. Syncs outside
        // the session's folder succeed and are not recorded, which limits the error to the files
        // under test.
        UTILS_SetSyncCallForTests([&Lock, &Synced, Real, error](int Fd, bool) {
            QString const Path = QFileInfo(QString("/proc/self/fd/%1").arg(Fd)).symLinkTarget();
            if (!Path.startsWith(Real))
                return 0;
            struct stat Status = {};
            ::fstat(Fd, &Status);
            QMutexLocker const Locker(&Lock);
            Synced << (S_ISDIR(Status.st_mode) ? "folder" : "file");
            return error;
        });
        bool const Written = L.BackEnd->CreateSessionSettingsFile(0);
        // The hook holds references to Lock and Synced, and a failing QCOMPARE returns from the
        // function at once, so it is removed before the first comparison.
        UTILS_SetSyncCallForTests(nullptr);
        QCOMPARE(Written, error == 0);
        QMutexLocker const Locker(&Lock);
        // The contents are synced before the folder that holds the name. When the file's sync
        // fails, the writer stops there and the folder is not synced.
        QCOMPARE(Synced, error == 0 ? QStringList({"file", "folder"}) : QStringList({"file"}));
    }

    // The rows are raw file text. A slot whose group is missing reads as -1, not as Empty, and the
    // unit counts come from the PROC and FRAME groups present, 0 if there are none.
    void readerKeysAndGroups_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("config");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("tilePort");
        // A PROC_4 group kept from elsewhere counts one more unit.
        QTest::newRow("PROC_4") << QByteArray(
                                       "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3001\n"
                                       "[PROC_1]\nCARD_TYPE=3\n[PROC_4]\nCARD_TYPE=3\n[FRAME_1]\nCARD_TYPE=5\n")
                                << QList<int>{0, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 1} << 3001
                                << "3001";
        // Missing keys: DEVICE_TYPE gives the last row, the chassis follows it;
        // a port the form does not offer is shown as the file has it (Save
        // refuses it, naming the range).
        QTest::newRow("missing keys") << QByteArray("[General]\nVERSION=3_0_255\nPORT=80\n[MOC]\nCARD_FEBE_TYPE_0=0\n")
                                      << QList<int>{1, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 0, 0} << 80
                                      << "80";
        // Chassis type 0 makes the reader pass over the codes given for IN_3 and OUT_5. The MOC
        // code 16 reads as row 1, and without a PORT key the port is 3000.
        QTest::newRow("MOC 16, MV3 on four inputs")
            << QByteArray("[General]\nVERSION=2_5_14\nDEVICE_TYPE=3\nDEVICE_CHASSIS_TYPE=0\n"
                          "[IN_3]\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n[OUT_5]\nCARD_FEBE_TYPE_0=7\n"
                          "[MOC]\nCARD_FEBE_TYPE_0=16\n")
            << QList<int>{2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 0, 0} << 3000 << "3000";
    }

    void readerKeysAndGroups()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, config);
        QFETCH(int, port);
        QFETCH(QString, tilePort);
        Environment Env;
        // A row's text ends inside some other group, so NAME needs a second [General] header to
        // land in the right one.
        MakeSession("S1", file + "\n[General]\nNAME=A name of twenty ch\n");
        Launcher L;
        QCOMPARE(L.Count(), 1);
        QCOMPARE(L.Session(0)->Config, config);
        QCOMPARE(L.Session(0)->Port, port);
        QCOMPARE(L.Tile(0)->GetSessionPort(), tilePort);
        QCOMPARE(L.Session(0)->QvjExtPort, 10606);
    }

    // The tile shows the name as the file has it, 20 characters here, while the session keeps the
    // 17 that fit the field, A to Q.
    void namesLongerThanTheField()
    {
        Environment Env;
        MakeSession("S1", "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nNAME=ABCDEFGHIJKLMNOPQRST\n");
        Launcher L;
        QCOMPARE(L.Tile(0)->GetSessionName(), QString("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(L.Session(0)->Name, QString("ABCDEFGHIJKLMNOPQ"));
    }

    // An empty text means that the configuration passes. In the bit strings, the character at
    // position n stands for row n of the slot's list, so "111101111" leaves out input row 4.
    void saveCheck_data()
    {
        QTest::addColumn<QList<int>>("config");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("chassis");
        QTest::addColumn<QString>("text");
        QString const All9 = "111111111";
        QString const All7 = "1111111";
        QString const Fiber = "Hdmi Fiber is not supported in this version, please check your input and output slots.";
        QString const Sdvoe = "SDVoE is not supported in this version, please check your input and output slots.";
        QString const IpSdi = "IP_SDI is not supported in this version, please check your input slots.";
        QString const Empty = "Your configuration is wrong! Please verify your empty input slots";
        QString const Filler =
            "Your configuration is wrong! Please verify that you don't have FILLER card in the 1st or 2nd input slot";
        // Fills up a configuration to 16 entries: 2 + 6 inputs + 5 outputs + 3.
        auto Cfg = [](QList<int> Inputs, QList<int> Outputs) {
            return QList<int>{0, 6} + Inputs + Outputs + QList<int>{0, 3, 2};
        };
        QTest::newRow("passes") << Cfg({0, 0, 0, 2, 1, 1}, {0, 0, 0, 0, 0}) << All9 << All7 << 1 << "";
        QTest::newRow("filler slot 2") << Cfg({0, 7, 0, 0, 0, 0}, {0, 0, 0, 0, 0}) << All9 << All7 << 1 << Filler;
        QTest::newRow("filler slot 3 passes") << Cfg({0, 0, 7, 7, 0, 0}, {0, 0, 0, 0, 0}) << All9 << All7 << 1 << "";
        QTest::newRow("slots 3 empty, 4 hdmi")
            << Cfg({0, 0, 8, 0, 0, 0}, {0, 0, 0, 0, 0}) << All9 << All7 << 1 << Empty;
        QTest::newRow("both empty passes") << Cfg({0, 0, 8, 8, 0, 0}, {0, 0, 0, 0, 0}) << All9 << All7 << 1 << "";
        // Both rules are broken here, and the one about empty slots is reported first.
        QTest::newRow("empty before filler") << Cfg({8, 7, 0, 0, 0, 0}, {0, 0, 0, 0, 0}) << All9 << All7 << 1 << Empty;
        QTest::newRow("ip_sdi slot 5 on 5U")
            << Cfg({0, 0, 0, 0, 6, 0}, {0, 0, 0, 0, 0}) << "111111011" << All7 << 1 << IpSdi;
        // The same list as in the row before, but chassis type 0 leaves out the fifth input, so
        // its unsupported card doesn't matter.
        QTest::newRow("ip_sdi slot 5 on 4U")
            << Cfg({0, 0, 0, 0, 6, 0}, {0, 0, 0, 0, 0}) << "111111011" << All7 << 0 << "";
        QTest::newRow("fiber input") << Cfg({4, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}) << "111101111" << All7 << 1 << Fiber;
        QTest::newRow("sdvoe output slot 5")
            << Cfg({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 5}) << All9 << "1111101" << 1 << Sdvoe;
        QTest::newRow("fiber output") << Cfg({0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}) << All9 << "1111011" << 1 << Fiber;
        // Row 6 is the empty output, and a cleared bit for it gives no message.
        QTest::newRow("no output rule for index 6")
            << Cfg({0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0}) << All9 << "1111110" << 1 << "";
        QTest::newRow("absent bits count as supported") << Cfg({6, 6, 0, 0, 0, 0}, {5, 0, 0, 0, 0}) << ""
                                                        << "" << 1 << "";
    }

    void saveCheck()
    {
        QFETCH(QList<int>, config);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, chassis);
        QFETCH(QString, text);
        auto Bits = [](QString const &Text) {
            QBitArray Array(Text.size());
            for (int i = 0; i < Text.size(); ++i)
                Array.setBit(i, Text.at(i) == '1');
            return Array;
        };
        QCOMPARE(CLASS_MAIN_BACKEND::CheckConfiguration(config, Bits(input), Bits(output), chassis), text);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it.
DRX_TEST(TestLauncherSettings)
#include "tst_launcher_settings.moc"
