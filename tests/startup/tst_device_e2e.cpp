#include "drxtest.h"
#include "drxtool.h"
#include "drxdevice.h"


// The real draxim on a temporary session, driven over QVP: ready state,
// device label, a persistent write recalled after a restart, and the exit
// codes of the shutdown and reboot requests.
class TestDeviceEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void answersRecallsAndExits()
    {
        if (!QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        {
            DrxTest::Device First;
            QVERIFY(First.Start(Session));
            QVERIFY(First.WaitReady());
            QCOMPARE(First.Ask("DVlab", "DVlab"), QByteArray("DVlab\"CASTREL\""));
            QCOMPARE(First.Ask("\"STAGE LEFT\"DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            // Shutdown: exit code 0, with the change already on disk.
            QCOMPARE(First.Shutdown(2), 0);
        }
        {
            DrxTest::Device Second;
            QVERIFY(Second.Start(Session));
            QVERIFY(Second.WaitReady());
            QCOMPARE(Second.Ask("DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            // Reboot: exit code 1, which the launcher reads as "start again".
            QCOMPARE(Second.Shutdown(1), 1);
        }
    }

    void launcherDefaultSessionStarts()
    {
        if (!QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        Session.SetSetting("OUT_6/CARD_TYPE", "4");
        QVERIFY(DrxTest::ReadFile(Session.FilePath("settings.ini")).contains("[OUT_6]\nCARD_TYPE=4\n"));
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        QVERIFY(DrxTest::WaitFor([&]() { return Session.InfoTrace().contains("[MAIN][M]MAIN INIT ENDED"); }));
        QCOMPARE(Device.Shutdown(2), 0);
    }
};

DRX_TEST(TestDeviceEndToEnd)
#include "tst_device_e2e.moc"
