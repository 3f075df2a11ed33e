#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

namespace
{
QString const ThumbnailFolder = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/TimerThumbnails/";
QString const MediaFolder = "QV_APPS/webapp-bundle/dist/server/assets/media/snapshots/timers/";

// What the device sends, each line with the time it arrived (ms since the
// wire was made). Marks are positions in the list.
class WIRE
{
public:
    explicit WIRE(DrxTest::Device &D) : Device(D) { Clock.start(); }

    qint64 Now() const { return Clock.elapsed(); }
    int Mark()
    {
        Read(0);
        return Lines.size();
    }
    void Send(QByteArray const &Line)
    {
        Read(0);
        Device.Send(Line);
    }
    // Reads for Ms milliseconds.
    void Read(int Ms)
    {
        QElapsedTimer Timer;
        Timer.start();
        do
        {
            for (QByteArray const &Line : Device.Collect(Ms > 0 ? qMin<qint64>(20, Ms - Timer.elapsed() + 1) : 0))
                Lines.append({Clock.elapsed(), Line});
        } while (Timer.elapsed() < Ms);
    }
    // Position of the first line equal to Line from From on, waiting up to TimeoutMs; -1 if none.
    int Find(QByteArray const &Line, int From, int TimeoutMs = 5000)
    {
        QElapsedTimer Timer;
        Timer.start();
        for (;;)
        {
            for (int i = From; i < Lines.size(); ++i)
                if (Lines.at(i).second == Line)
                    return i;
            if (Timer.elapsed() > TimeoutMs)
                return -1;
            Read(20);
        }
    }
    // Arrival time of that line, -1 if none.
    qint64 At(QByteArray const &Line, int From, int TimeoutMs = 5000)
    {
        int const Position = Find(Line, From, TimeoutMs);
        return Position < 0 ? -1 : Lines.at(Position).first;
    }
    QList<QByteArray> Starting(QByteArray const &Prefix, int From)
    {
        Read(0);
        QList<QByteArray> Result;
        for (int i = From; i < Lines.size(); ++i)
            if (Lines.at(i).second.startsWith(Prefix))
                Result << Lines.at(i).second;
        return Result;
    }

    QList<QPair<qint64, QByteArray>> Lines;

private:
    DrxTest::Device &Device;
    QElapsedTimer Clock;
};

QString Probe(QString const &Path)
{
    QProcess Python;
    Python.start(DRX_PYTHON, {DRX_SOURCE_DIR "/tests/SCREEN/png_probe.py", Path});
    Python.waitForFinished(60000);
    return QString::fromUtf8(Python.readAllStandardOutput()).trimmed();
}

// The box of the pixels in the text colour: the device draws its text
// without a GUI application.
QRect TextBox(QString const &Path, QRgb Colour)
{
    QImage const Image(Path);
    QRect Box;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) == Colour)
                Box |= QRect(X, Y, 1, 1);
    return Box;
}

bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}

// The program and preview flags of inputs 1 to 4 and still slots 1 and 2
// that read 1, as "INprg0" texts.
QStringList Tally(DrxTest::Device &D)
{
    QStringList On;
    for (QByteArray const Code : {"INprg", "INprw", "SSprg", "SSprw"})
        for (int Item = 0; Item < (Code.startsWith("IN") ? 4 : 2); ++Item)
        {
            QByteArray const At = QByteArray::number(Item);
            QByteArray const Answer = D.Read(At + "," + Code);
            if (Answer == Code + At + ",1")
                On << QString(Code + At);
            else if (Answer != Code + At + ",0")
                On << QString("no answer to " + At + "," + Code);
        }
    return On;
}

// Waits until the main bank holds Source (its literal) at Index of a layer source.
bool SourceStored(DrxTest::Session const &S, int Index, QString const &Source)
{
    return DrxTest::WaitFor([&] { return S.BankValues("xPE_INPUTNUM").value(QString::number(Index)) == Source; },
                            60000);
}
}

// The real draxim driven over QVP: takes, cuts, T-bar and copy takes, GPOs,
// timer colours, commands and pictures; then, with its clock five times
// faster, the multi-second waits (take up, plug blink, countdown).
class TestScreensEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void takesGposAndTimerPictures()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session;
        QByteArray const MediaPicture = "web application picture";
        DrxTest::WriteFile(Session.FilePath(MediaFolder + "TIMER_1.png"), MediaPicture);
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
        WIRE Wire(Device);

        for (int Gpo = 0; Gpo < 8; ++Gpo)
            QCOMPARE(Device.Ask(QByteArray::number(Gpo) + ",GPoav", "GPoav"), "GPoav" + QByteArray::number(Gpo) + ",1");
        for (int Gpi = 0; Gpi < 2; ++Gpi)
            QCOMPARE(Device.Ask(QByteArray::number(Gpi) + ",GPiav", "GPiav"), "GPiav" + QByteArray::number(Gpi) + ",1");

        // At start every link shows the web application's picture; nothing is drawn.
        QDir const Thumbnails(Session.FilePath(ThumbnailFolder));
        for (int Timer = 1; Timer <= 4; ++Timer)
        {
            QFileInfo const Link(Thumbnails.filePath(QString("TIMER_%1.png").arg(Timer)));
            QVERIFY(Link.isSymLink());
            QCOMPARE(Link.symLinkTarget(), Session.FilePath(MediaFolder + QString("TIMER_%1.png").arg(Timer)));
        }
        QCOMPARE(Thumbnails.entryList({"TIMER_*_*.png"}, QDir::Files), QStringList());

        // T-bar on group 5: the up end takes, the middle and a repeat do nothing.
        int Mark = Wire.Mark();
        Wire.Send("5,65535SGtba");
        QVERIFY(Wire.Find("SGtbs5,65535", Mark) >= 0);
        QVERIFY(Wire.Find("SGsta5,1", Mark) >= 0);
        Mark = Wire.Mark();
        Wire.Send("5,30000SGtba");
        Wire.Send("5,65535SGtba");
        Wire.Read(300);
        QCOMPARE(Wire.Starting("SGsta5", Mark).size() + Wire.Starting("SGtbs5", Mark).size(), 0);
        Wire.Send("5,0SGtba");
        QVERIFY(Wire.Find("SGsta5,0", Mark) >= 0);

        // A take ends after the take-down time, 10 x 100 ms.
        Mark = Wire.Mark();
        qint64 Start = Wire.Now();
        Wire.Send("3,1SGtke");
        int const Bar = Wire.Find("SGtbs3,65535", Mark);
        int const Status = Wire.Find("SGsta3,1", Mark);
        QVERIFY(Bar >= 0 && Status > Bar);
        qint64 Took = Wire.Lines.at(Status).first - Start;
        QVERIFY2(Took >= 800 && Took < 1800, qPrintable(QString::number(Took)));

        // A second take joins the running pause: both end together.
        QCOMPARE(Device.Ask("5,30SGtdn", "SGtdn"), QByteArray("SGtdn5,30"));
        Mark = Wire.Mark();
        Start = Wire.Now();
        Wire.Send("3,0SGtke");
        Wire.Read(400);
        Wire.Send("5,1SGtke");
        qint64 const Three = Wire.At("SGsta3,0", Mark) - Start;
        qint64 const Five = Wire.At("SGsta5,1", Mark) - Start;
        QVERIFY2(Three >= 800 && Three < 1800 && Five >= 800 && Five < 1800,
                 qPrintable(QString("%1 %2").arg(Three).arg(Five)));
        QVERIFY(Wire.Find("SGtbs3,0", Mark) >= 0);

        // Cut: at once, by the T-bar status; false does nothing.
        Mark = Wire.Mark();
        Wire.Send("4,1SGtfr");
        QVERIFY(Wire.Find("SGtbs4,65535", Mark) >= 0);
        QVERIFY(Wire.Find("SGsta4,1", Mark) >= 0);
        Mark = Wire.Mark();
        Wire.Send("4,1SGtfr");
        QVERIFY(Wire.Find("SGtbs4,0", Mark) >= 0);
        QVERIFY(Wire.Find("SGsta4,0", Mark) >= 0);
        Mark = Wire.Mark();
        Wire.Send("4,0SGtfr");
        Wire.Read(300);
        QCOMPARE(Wire.Starting("SGsta4", Mark).size() + Wire.Starting("SGtbs4", Mark).size(), 0);

        // Copy take: the preview's layer reaches the program buffer and buffer 2,
        // the mask crop stays, the T-bar status is not written.
        QCOMPARE(Device.Ask("6,1SGpcm", "SGpcm"), QByteArray("SGpcm6,1"));
        QCOMPARE(Device.Ask("6,1,0,100PRpoh", "PRpoh"), QByteArray("PRpoh6,1,0,i42c80000"));
        QCOMPARE(Device.Ask("6,1,0,50PRcmt", "PRcmt"), QByteArray("PRcmt6,1,0,50"));
        Mark = Wire.Mark();
        Wire.Send("6,1SGtfr");
        int const Copying = Wire.Find("SGsta6,4", Mark);
        QVERIFY(Copying >= 0);
        QVERIFY(Wire.Find("SGsta6,1", Copying) > Copying);
        QCOMPARE(Device.Ask("6,0,0,PRpoh", "PRpoh"), QByteArray("PRpoh6,0,0,i42c80000"));
        QCOMPARE(Device.Ask("6,2,0,PRpoh", "PRpoh"), QByteArray("PRpoh6,2,0,i42c80000"));
        QCOMPARE(Device.Ask("6,0,0,PRcmt", "PRcmt"), QByteArray("PRcmt6,0,0,0"));
        QCOMPARE(Device.Ask("6,SGtbs", "SGtbs"), QByteArray("SGtbs6,0"));

        // GPO 2: the command in free mode; tally with no screen taking part.
        Mark = Wire.Mark();
        Wire.Send("2,1GPocd");
        QVERIFY(Wire.Find("GPost2,1", Mark) >= 0);
        Wire.Send("2,1GPomo");
        QVERIFY(Wire.Find("GPost2,0", Mark) >= 0);
        Wire.Send("2,0GPomo");
        int const Back = Wire.Find("GPost2,1", Wire.Find("GPost2,0", Mark));
        QVERIFY(Back >= 0);

        // Pictures once the inhibition has been set and lifted: each clock
        // keeps exactly its newest picture, the links follow them.
        QCOMPARE(Device.Ask("1SNgin", "SNgin"), QByteArray("SNgin1"));
        QCOMPARE(Device.Ask("0SNgin", "SNgin"), QByteArray("SNgin0"));
        QStringList First;
        QVERIFY(DrxTest::WaitFor(
            [&] {
                First.clear();
                for (int Timer = 1; Timer <= 4; ++Timer)
                    First << QFileInfo(Thumbnails.filePath(QString("TIMER_%1.png").arg(Timer))).symLinkTarget();
                return First.filter("_").size() == 4 && First.filter(ThumbnailFolder.chopped(1)).size() == 4;
            },
            4000));
        QVERIFY(DrxTest::WaitFor(
            [&] {
                for (int Timer = 1; Timer <= 4; ++Timer)
                    if (QFileInfo(Thumbnails.filePath(QString("TIMER_%1.png").arg(Timer))).symLinkTarget() ==
                        First.at(Timer - 1))
                        return false;
                return true;
            },
            4000));
        QCOMPARE(Device.Ask("1SNgin", "SNgin"), QByteArray("SNgin1"));
        Wire.Read(400);
        for (int Timer = 1; Timer <= 4; ++Timer)
        {
            QString const Label = QString("TIMER_%1").arg(Timer);
            QStringList const Pictures = Thumbnails.entryList({Label + "_*.png"}, QDir::Files);
            QCOMPARE(Pictures.size(), 1);
            QVERIFY(QRegularExpression("^" + Label + "_[0-9]+\\.png$").match(Pictures.first()).hasMatch());
            QCOMPARE(QFileInfo(Thumbnails.filePath(Label + ".png")).symLinkTarget(),
                     Thumbnails.filePath(Pictures.first()));
            QCOMPARE(Probe(Thumbnails.filePath(Pictures.first())), QString("256 128 8 6 89 89 89 255"));
            QRect const Text = TextBox(Thumbnails.filePath(Pictures.first()), qRgba(255, 255, 255, 255));
            QVERIFY2(Text.width() > 80 && Text.height() > 15, qPrintable(Label));
            QVERIFY2(qAbs(Text.left() - (255 - Text.right())) <= 4 && qAbs(Text.top() - (127 - Text.bottom())) <= 3,
                     qPrintable(Label));
        }
        QCOMPARE(DrxTest::ReadFile(Session.FilePath(MediaFolder + "TIMER_1.png")), MediaPicture);

        // Published colours and values.
        QCOMPARE(Device.Ask("1SYint", "SYint"), QByteArray("SYint1"));
        QCOMPARE(Device.Ask("0,nTbgc", "nTbgc"), QByteArray("nTbgc0,\"ff595959\""));
        QCOMPARE(Device.Ask("0,nTtcl", "nTtcl"), QByteArray("nTtcl0,\"ffffffff\""));
        Mark = Wire.Mark();
        Wire.Send("0,0TIbcg");
        QVERIFY(Wire.Find("nTbgc0,\"ff590059\"", Mark) >= 0);

        // A stop on a clock: PAUSED while its value goes on.
        Mark = Wire.Mark();
        Wire.Send("0,1TIsto");
        int const Paused = Wire.Find("TIsta0,2", Mark);
        QVERIFY(Paused >= 0);
        QVERIFY(DrxTest::WaitFor([&] { return !Wire.Starting("nTtva0,", Paused).isEmpty(); }, 3000));

        // A type change: IDLE and value 0.
        Mark = Wire.Mark();
        Wire.Send("3,1TIsrt");
        QVERIFY(Wire.Find("TIsta3,1", Mark) >= 0);
        Wire.Send("3,2TImty");
        QVERIFY(Wire.Find("TIsta3,0", Mark) >= 0);
        QVERIFY(Wire.Find("nTtva3,0", Mark) >= 0);

        // Duration, then type, in one packet: the duration finds no countdown.
        Mark = Wire.Mark();
        Wire.Send("2,30TIcdu\n2,1TImty");
        QVERIFY(Wire.Find("nTtva2,30000", Mark) >= 0);
        QVERIFY(DrxTest::WaitFor(
            [&] { return Session.ErrorTrace().contains("Timer is indicated as COUNTDOWN but is not ; index 2"); },
            3000));
        QCOMPARE(Device.Shutdown(2), 0);
    }

    // The demo show kept across a restart ("state before shutdown"): what the
    // recalled layers put on program and preview is the tally the device
    // reports once it has started, after a crash as after a reboot, with
    // either buffer on program; it stayed dark until the next take before.
    void tallyOfTheRecalledShow()
    {
        DrxTest::Session Session;
        {
            DrxTest::Device Device;
            QVERIFY(Device.Start(Session));
            QVERIFY(Device.WaitReady());
            QProcess Show;
            Show.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            Show.start(DRX_PYTHON, {DRX_SOURCE_DIR "/scripts/showready.py", "--session", Session.Path(), "--pid",
                                    QString::number(Device.Process.processId())});
            QVERIFY(Show.waitForFinished(240000));
            QCOMPARE(Show.exitCode(), 0);
            // S1 at down: inputs 1 and 2 and still 1 on program (A); on
            // preview (B) input 3 in place of input 2.
            Device.Send("0,1,2,3PRinp");
            QVERIFY(Device.WaitAnswer("0,1,2,PRinp", "PRinp0,1,2,3"));
            QVERIFY(DrxTest::WaitFor([&] { return Tally(Device).contains("INprw2"); }));
            // Layer sources are stored once they have stayed unchanged for 2 s:
            // the crash comes once they are on disk. Index (screen 0, buffer, layer).
            QVERIFY(SourceStored(Session, 0 * 129 + 2, "LIVE_2"));
            QVERIFY(SourceStored(Session, 1 * 129 + 2, "LIVE_3"));
            Device.Process.kill();
            QCOMPARE(Device.WaitExit(), -2000);
        }
        QStringList const AtDown{"INprg0", "INprg1", "INprw0", "INprw2", "SSprg0", "SSprw0"};
        {
            DrxTest::Device Device;
            QVERIFY(Device.Start(Session));
            // Ready comes once the start-up has run: the tally is right at once.
            QVERIFY(Device.WaitReady());
            QCOMPARE(Tally(Device), AtDown);
            // A cut puts B on program; the reboot's exit saves the status.
            Device.Send("0,1SGtfr");
            QVERIFY(Device.WaitAnswer("0,SGsta", "SGsta0,1"));
            QCOMPARE(Device.Shutdown(1), 1);
        }
        {
            DrxTest::Device Device;
            QVERIFY(Device.Start(Session));
            QVERIFY(Device.WaitReady());
            // The start-up's cut of a group recalled at up has put the lever
            // at the top before ready, and the tally follows it.
            QCOMPARE(Device.Read("0,SGtbs"), QByteArray("SGtbs0,65535"));
            QCOMPARE(Device.Read("0,SGsta"), QByteArray("SGsta0,1"));
            QCOMPARE(Tally(Device), QStringList({"INprg0", "INprg2", "INprw0", "INprw1", "SSprg0", "SSprw0"}));
            QCOMPARE(Device.Shutdown(2), 0);
        }
    }

    void scaledWaits()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert("DRX_TIME_SCALE", "5");
        DrxTest::Device Device;
        QVERIFY(Device.Start(Session, Env));
        QVERIFY(Device.WaitReady());
        WIRE Wire(Device);

        // Take up with a take-up time of 30 (3000 ms, here 600 ms).
        QCOMPARE(Device.Ask("8,30SGtup", "SGtup"), QByteArray("SGtup8,30"));
        int Mark = Wire.Mark();
        qint64 Start = Wire.Now();
        Wire.Send("8,1SGtku");
        QVERIFY(Wire.At("SGstk8,1", Mark) - Start < 400);
        QVERIFY(Wire.At("SGsta8,2", Mark) - Start < 400);
        qint64 const Ended = Wire.At("SGsta8,1", Mark) - Start;
        QVERIFY2(Ended >= 500 && Ended < 1500, qPrintable(QString::number(Ended)));
        QVERIFY(Wire.Find("SGstk8,0", Mark) >= 0);

        // Plug blink: 5000 ms (here 1000 ms) from the first request; a second
        // one 2 s (400 ms) later changes nothing.
        Mark = Wire.Mark();
        Start = Wire.Now();
        Wire.Send("4,0,1INled");
        QVERIFY(Wire.At("INpld4,0,3", Mark) - Start < 400);
        Wire.Read(int(qMax<qint64>(0, 400 - (Wire.Now() - Start))));
        Wire.Send("4,0,1INled");
        Wire.Send("7,0,1OUled");
        qint64 const Green = Wire.At("INpld4,0,2", Mark) - Start;
        QVERIFY2(Green >= 850 && Green < 1350, qPrintable(QString::number(Green)));
        QCOMPARE(Wire.Starting("INpld4", Mark), QList<QByteArray>({"INpld4,0,3", "INpld4,0,2"}));
        int const Orange = Wire.Find("OPsld7,0,3", Mark);
        QVERIFY(Orange >= 0);
        QVERIFY(Wire.Find("OPsld7,0,0", Orange) > Orange);

        // Countdown of 10 s (here 2 s): whole seconds, then ELAPSED.
        QCOMPARE(Device.Ask("1SYint", "SYint"), QByteArray("SYint1"));
        Mark = Wire.Mark();
        Wire.Send("1,1TImty");
        Wire.Send("1,10TIcdu");
        QVERIFY(Wire.Find("nTtva1,10000", Mark) >= 0);
        Mark = Wire.Mark();
        Start = Wire.Now();
        Wire.Send("1,1TIsrt");
        QVERIFY(Wire.Find("TIsta1,1", Mark) >= 0);
        int const Elapsed = Wire.Find("TIsta1,3", Mark, 8000);
        QVERIFY(Elapsed >= 0);
        qint64 const Ran = Wire.Lines.at(Elapsed).first - Start;
        QVERIFY2(Ran >= 1800 && Ran < 3500, qPrintable(QString::number(Ran)));
        // Whole seconds down to 0, in order. A second lasts 200 ms here: a
        // device that did not tick for that long on a loaded machine shows the
        // next one, as it would after a one-second stall at full time (every
        // second of the sequence is checked on the manual clock, in the timer
        // manager's test).
        QList<QByteArray> Shown = Wire.Starting("nTtva1,", Mark);
        QVERIFY2(Shown.size() >= 5 && Shown.last() == "nTtva1,0", Shown.join(' ').constData());
        int Previous = 10;
        for (QByteArray const &Line : Shown)
        {
            bool Whole = false;
            int const Value = Line.mid(7).toInt(&Whole);
            int const Second = Value / 1000;
            QVERIFY2(Whole && Value % 1000 == 0 && Second < Previous, Shown.join(' ').constData());
            Previous = Second;
        }
        QCOMPARE(Device.Shutdown(2), 0);
    }
};

DRX_TEST(TestScreensEndToEnd)
#include "tst_screens_e2e.moc"
