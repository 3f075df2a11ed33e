#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>

namespace
{
// The trace files of one worker folder, by name (a run's files, then its
// switch files .001, ...).
QStringList TraceFiles(QString const &Folder)
{
    return QDir(Folder).entryList({"*.log*"}, QDir::Files, QDir::Name);
}

// The three header lines of a worker named Name, as its files carry them:
// composed in the main thread, before the trace thread starts.
bool IsHeader(QStringList const &Lines, QString const &Name)
{
    static QString const Time = QStringLiteral("\\[\\d{13}\\]\\[MAIN\\]");
    QRegularExpression const Patterns[] = {
        QRegularExpression("^" + Time + "\\[M\\]" + QRegularExpression::escape(Name) + " PROGRAM START$"),
        QRegularExpression("^" + Time + "\\[M\\]Version [0-9][0-9.]*$"),
        QRegularExpression("^" + Time + "\\[T\\]\\d{13}$")};
    if (Lines.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!Patterns[i].match(Lines.at(i)).hasMatch())
            return false;
    return true;
}
}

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
            // QVP text is read as UTF-8 and written as Latin-1, a character
            // Latin-1 cannot hold as "?"; QVJ reads the value whole.
            QCOMPARE(First.Ask("\"Caf\xc3\xa9 5 \xe2\x82\xac\"DVlab", "DVlab"), QByteArray("DVlab\"Caf\xe9 5 ?\""));
            QCOMPARE(QJsonDocument::fromJson(First.Qvj(R"({"op":"get","path":"DeviceObject/system/@props/label"})"))
                         .object()
                         .value("value")
                         .toString(),
                     QString::fromUtf8("Caf\xc3\xa9 5 \xe2\x82\xac"));
            // What a client read in Latin-1 and sends back as it read it is
            // taken unchanged: text that is not valid UTF-8 is Latin-1.
            QByteArray const Read = First.Ask("\"Caf\xc3\xa9 No\xc3\xabl\"DVlab", "DVlab");
            QCOMPARE(Read, QByteArray("DVlab\"Caf\xe9 No\xebl\""));
            QCOMPARE(First.Ask(Read.mid(5) + "DVlab", "DVlab"), Read);
            QCOMPARE(QJsonDocument::fromJson(First.Qvj(R"({"op":"get","path":"DeviceObject/system/@props/label"})"))
                         .object()
                         .value("value")
                         .toString(),
                     QString::fromUtf8("Caf\xc3\xa9 No\xc3\xabl"));
            QCOMPARE(First.Ask("\"STAGE LEFT\"DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            // A list of numbers written over QVJ (JSON integers) is taken and read back.
            QByteArray const Ip = "DeviceObject/system/network/ipv6/control/@props/ip";
            QByteArray const Written =
                First.Qvj(R"({"op":"replace","path":")" + Ip + R"(","value":[8193,3512,0,0,0,0,0,1]})");
            QVERIFY2(!Written.contains("error"), Written.constData());
            QCOMPARE(QJsonDocument::fromJson(First.Qvj(R"({"op":"get","path":")" + Ip + R"("})"))
                         .object()
                         .value("value")
                         .toArray(),
                     (QJsonArray{8193, 3512, 0, 0, 0, 0, 0, 1}));
            // Shutdown: exit code 0, with the change already on disk; a
            // requested stop is no error.
            QCOMPARE(First.Shutdown(2), 0);
            QVERIFY(Session.InfoTrace().contains("[V]xSHUTDOWN_REQUEST;0;EXTERN;SHUTDOWN\n"));
            QVERIFY2(!Session.ErrorTrace().contains("SHUTDOWN"), qPrintable(Session.ErrorTrace()));
        }
        {
            DrxTest::Device Second;
            QVERIFY(Second.Start(Session));
            QVERIFY(Second.WaitReady());
            QCOMPARE(Second.Ask("DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            // Reboot: exit code 1, which the launcher reads as "start again".
            QCOMPARE(Second.Shutdown(1), 1);
            QVERIFY(Session.InfoTrace().contains("[V]xSHUTDOWN_REQUEST;0;EXTERN;REBOOT\n"));
            QVERIFY2(!Session.ErrorTrace().contains("SHUTDOWN"), qPrintable(Session.ErrorTrace()));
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

    // Every trace file the device writes holds the header of its worker, the
    // same three lines in each: the program's files from their first line,
    // its files after a switch (after the lines queued at the switch), and
    // the frame processors' files from their first line.
    void traceFilesCarryTheirHeaders()
    {
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        // The frame processors' variables are written by clients in debug mode only.
        QCOMPARE(Device.Ask("1SYint", "SYint"), QByteArray("SYint1"));
        QCOMPARE(Device.Ask("0,\"info 1\"nTimi", "nTimi"), QByteArray("nTimi0,\"info 1\""));
        QCOMPARE(Device.Ask("1,\"info 2\"nTimi", "nTimi"), QByteArray("nTimi1,\"info 2\""));
        QCOMPARE(Device.Ask("0,\"error 1\"nTtim", "nTtim"), QByteArray("nTtim0,\"error 1\""));
        QCOMPARE(Device.Ask("1,\"error 2\"nTtim", "nTtim"), QByteArray("nTtim1,\"error 2\""));
        QCOMPARE(Device.Ask("0SYint", "SYint"), QByteArray("SYint0"));

        // A refused write adds one error line, a user marking one info line:
        // enough of both until the program's worker has switched to new
        // files and written into both.
        QString const Program = Session.FilePath("QV_TRACES/draxim");
        auto Switched = [&] { return TraceFiles(Program).filter(QRegularExpression("\\.log\\.001$")).size() == 2; };
        auto LineCount = [&] { return Session.ErrorTrace().count('\n') + Session.InfoTrace().count('\n'); };
        for (int Round = 0; Round < 40 && !Switched(); ++Round)
        {
            int const Before = LineCount();
            QByteArray Batch;
            for (int i = 0; i < 250; ++i)
                Batch += "0,\"x\"nTimi\n0TEumk\n1TEumk\n";
            Device.Send(Batch.chopped(1));
            QVERIFY(DrxTest::WaitFor([&] { return Switched() || LineCount() >= Before + 500; }));
        }
        QVERIFY(Switched());
        QCOMPARE(TraceFiles(Program).size(), 4);
        // Lines formatted before the switch and still queued precede the
        // header in the new files; it comes before the first line formatted
        // after the switch: one of each kind.
        Device.Send("0,\"x\"nTtim\n0TEumk\n1TEumk");
        QVERIFY(DrxTest::WaitFor([&] {
            QStringList const Files = TraceFiles(Program).filter(QRegularExpression("\\.log\\.001$"));
            QByteArray const Error = DrxTest::ReadFile(Program + "/" + Files.filter("_ERROR_").value(0));
            QByteArray const Info = DrxTest::ReadFile(Program + "/" + Files.filter("_INFO_").value(0));
            return Error.contains("nTRACE_IMX_ERROR by EXTERN") && Info.contains(" PROGRAM START\n");
        }));

        QStringList const Folders = {"draxim", "IMX_FRAME_1", "IMX_FRAME_2"};
        for (QString const &Name : Folders)
        {
            QString const Folder = Session.FilePath("QV_TRACES/" + Name);
            QStringList const Files = TraceFiles(Folder);
            QCOMPARE(Files.size(), Name == "draxim" ? 4 : 2);
            QStringList Header;
            for (QString const &File : Files)
            {
                QStringList const Lines = QString::fromUtf8(DrxTest::ReadFile(Folder + "/" + File)).split('\n');
                if (!File.contains(".log."))
                {
                    // A run's files begin with the header.
                    QVERIFY2(IsHeader(Lines.mid(0, 3), Name), qPrintable(File + ":\n" + Lines.mid(0, 3).join('\n')));
                    if (Header.isEmpty())
                        Header = Lines.mid(0, 3);
                }
                else
                {
                    int const Start = Lines.indexOf(Header.value(0));
                    QVERIFY2(Start >= 0, qPrintable(File));
                    QCOMPARE(Lines.mid(Start, 3), Header);
                    QCOMPARE(Lines.count(Header.value(0)), 1);
                }
                // Every file of a worker holds the same header, time fields included.
                QCOMPARE(Lines.mid(Lines.indexOf(Header.value(0)), 3), Header);
            }
        }
        QCOMPARE(Device.Shutdown(2), 0);
    }

    // A clock's thumbnail is drawn once its pictures are no longer held
    // back, and reads back as a picture. Without cards no input has a
    // thumbnail to draw during the start.
    void clockThumbnailDrawn()
    {
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        QCOMPARE(Device.Ask("1SNgin", "SNgin"), QByteArray("SNgin1"));
        QCOMPARE(Device.Ask("0SNgin", "SNgin"), QByteArray("SNgin0"));
        // A picture is linked once it is written.
        QString const Link = Session.FilePath("QV_APPS/webapp-bundle/dist/storage/tmp_ram/TimerThumbnails/TIMER_1.png");
        QString Target;
        QVERIFY(DrxTest::WaitFor([&] {
            Target = QFileInfo(Link).symLinkTarget();
            return QFileInfo(Target).fileName().startsWith("TIMER_1_");
        }));
        QImage const Picture(Target);
        QCOMPARE(Picture.size(), QSize(256, 128));
        QCOMPARE(Device.Shutdown(2), 0);
    }
};

DRX_TEST(TestDeviceEndToEnd)
#include "tst_device_e2e.moc"
