#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QImage>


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

    // The GUI library is left out of the start and loaded by the first
    // picture, which is then drawn as before.
    void guiLibraryLoadedByTheFirstPicture()
    {
#if !defined(__x86_64__)
        QSKIP("the GUI library is linked as usual on this processor");
#endif
        DrxTest::Session Session;
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        QString const Maps = QString("/proc/%1/maps").arg(Device.Process.processId());
        auto GuiLoaded = [&Maps] { return DrxTest::ReadFile(Maps).contains("libQt5Gui.so"); };
        QVERIFY(!DrxTest::ReadFile(Maps).isEmpty());
        QVERIFY(!GuiLoaded());

        // The clocks draw once their pictures are no longer held back.
        QCOMPARE(Device.Ask("1SNgin", "SNgin"), QByteArray("SNgin1"));
        QCOMPARE(Device.Ask("0SNgin", "SNgin"), QByteArray("SNgin0"));
        // A picture is linked once it is written.
        QString const Link = Session.FilePath("QV_APPS/webapp-bundle/dist/storage/tmp_ram/TimerThumbnails/TIMER_1.png");
        QString Target;
        QVERIFY(DrxTest::WaitFor([&] {
            Target = QFileInfo(Link).symLinkTarget();
            return QFileInfo(Target).fileName().startsWith("TIMER_1_");
        }));
        QVERIFY(GuiLoaded());
        QImage const Picture(Target);
        QCOMPARE(Picture.size(), QSize(256, 128));
        QCOMPARE(Device.Shutdown(2), 0);
    }
};

DRX_TEST(TestDeviceEndToEnd)
#include "tst_device_e2e.moc"
