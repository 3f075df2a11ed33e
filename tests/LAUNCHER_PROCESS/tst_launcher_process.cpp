// Start, stop and reboot restart of a session's simulator, with a fake
// draxim in the version folders beside the test binary.
#include "drxtest.h"
#include "launcher_fixture.h"

#include <QTcpServer>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

using namespace LauncherTest;

namespace
{
struct T_START
{
    qint64 Pid;
    qint64 Child;
    QString Program;
    int ArgumentCount;
    QString Arguments;
};

bool Alive(qint64 Pid)
{
    return Pid > 0 && ::kill(pid_t(Pid), 0) == 0;
}
}

class TestLauncherProcess : public QObject
{
    Q_OBJECT

    QString Log;
    QString CodeFile;

    QList<T_START> Starts() const
    {
        QList<T_START> Result;
        for (QString const &Line : QString::fromUtf8(ReadFile(Log)).split('\n'))
        {
            QStringList const Parts = Line.split(' ');
            if (Parts.size() >= 5 && Parts.first() == "start")
                Result.append({Parts.at(1).toLongLong(), Parts.at(2).toLongLong(), Parts.at(3), Parts.at(4).toInt(),
                               Parts.mid(5).join(' ')});
        }
        return Result;
    }

    QStringList Terms() const
    {
        QStringList Result;
        for (QString const &Line : QString::fromUtf8(ReadFile(Log)).split('\n'))
            if (Line.startsWith("term "))
                Result << Line;
        return Result;
    }

    // A saved session, current, ready to start.
    void NewSavedSession(Launcher &L)
    {
        L.New();
        L.Save();
        QVERIFY2(L.StartEnabled(), qPrintable(L.Current()->Folder + " " + QString::number(L.Current()->Modified)));
    }

private slots:
    void initTestCase()
    {
        TraceFolder();
        MakeFakeSimulators({"3_1_78", "3_0_255"});
        Log = DrxTest::TempDir() + "/fake-draxim.log";
        CodeFile = DrxTest::TempDir() + "/fake-draxim.code";
        qputenv("FAKE_DRAXIM_LOG", QFile::encodeName(Log));
        qputenv("FAKE_DRAXIM_CODE", QFile::encodeName(CodeFile));
    }

    void init()
    {
        QFile::remove(Log);
        QFile::remove(CodeFile);
    }

    void startThenStop()
    {
        Environment Env;
        Launcher L;
        NewSavedSession(L);
        QString const Folder = L.Current()->Folder;
        L.Click(L.Start()->StartButton());
        QVERIFY(WaitFor([&] { return Starts().size() == 1; }));
        T_START const Start = Starts().first();
        QCOMPARE(Start.Program, QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/draxim");
        QCOMPARE(Start.ArgumentCount, 1);
        QCOMPARE(Start.Arguments, Folder + "/");
        QVERIFY(WaitTrace("INFO", "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd SLOT_StartSession() Line "));
        QVERIFY(Traces("INFO").contains("Simulator Launched"));
        QVERIFY(!L.Current()->Stopped);
        QCOMPARE(L.Tile(0)->GetLedIcon(), 0);
        QVERIFY(!L.Form()->isEnabled());
        QCOMPARE(L.Start()->StartButton()->text(), QString("Stop Session"));
        QVERIFY(L.Start()->LinkButton()->isEnabled());

        // Open Web Tavi opens the session's address.
        QList<QUrl> Opened;
        LAUNCHER_SetOpenHook([&Opened](QUrl const &Url) {
            Opened << Url;
            return true;
        });
        L.Click(L.Start()->LinkButton());
        LAUNCHER_SetOpenHook(nullptr);
        QCOMPARE(Opened, QList<QUrl>({QUrl("http://127.0.0.1:3000")}));

        // A second session cannot start, the running one cannot be deleted.
        L.New();
        L.Save();
        L.BackEnd->SLOT_StartOrStop(1);
        L.Select(0);
        L.Click(L.Window->DeleteButton());
        QCOMPARE(Env.BoxTexts(), QStringList({"One session is already running!",
                                              "The session \"Session 1\" is running: stop it first, then delete it."}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(L.Count(), 2);
        QCOMPARE(Starts().size(), 1);

        // Stop: the child first, then TERM; nothing is left running.
        L.Click(L.Start()->StartButton());
        QVERIFY(L.Session(0)->Stopped);
        QVERIFY(L.Session(0)->Process == nullptr);
        QCOMPARE(Terms(), QStringList({QString("term %1 gone").arg(Start.Pid)}));
        QVERIFY(!Alive(Start.Pid));
        QVERIFY(!Alive(Start.Child));
        QCOMPARE(L.Tile(0)->GetLedIcon(), 2);
        QVERIFY(L.Form()->isEnabled());
        QCOMPARE(L.Start()->StartButton()->text(), QString("Start Session"));
        QVERIFY(!L.Start()->LinkButton()->isEnabled());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("box");
        QTest::newRow("reboot") << "1" << 2 << true << QString();
        QTest::newRow("shutdown") << "0" << 1 << false << QString();
        QTest::newRow("crash") << "crash" << 1 << false
                               << "The simulator stopped: it was ended by signal 11 (Segmentation fault).";
        QTest::newRow("refused start") << "255" << 1 << false << "The simulator stopped with exit status 255.";
    }

    void exitCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, starts);
        QFETCH(bool, running);
        QFETCH(QString, box);
        Environment Env;
        Launcher L;
        NewSavedSession(L);
        WriteFile(CodeFile, code.toUtf8());
        L.Click(L.Start()->StartButton());
        QVERIFY(WaitFor([&] { return Starts().size() == starts && !QFileInfo::exists(CodeFile); }));
        // (bounded for a loaded machine)
        if (!running)
            QVERIFY(WaitFor([&] { return L.Current()->Stopped; }, 60000));
        QTest::qWait(800);
        QCOMPARE(Starts().size(), starts);
        QCOMPARE(!L.Current()->Stopped, running);
        QCOMPARE(L.Tile(0)->GetLedIcon(), running ? 0 : 2);
        if (starts == 2)
        {
            QVERIFY(Starts().at(0).Pid != Starts().at(1).Pid);
            QCOMPARE(Starts().at(1).Arguments, Starts().at(0).Arguments);
            QVERIFY(L.Current()->Process != nullptr && L.Current()->Process->state() == QProcess::Running);
        }
        if (!running)
        {
            // Stopped sessions can start again.
            QVERIFY(L.Current()->Process == nullptr);
            L.Click(L.Start()->StartButton());
            QVERIFY(WaitFor([&] { return Starts().size() == starts + 1; }));
            QVERIFY(!L.Current()->Stopped);
        }
        qint64 const Last = Starts().last().Pid;
        L.Click(L.Start()->StartButton());
        QVERIFY(L.Current()->Stopped);
        QVERIFY(!Alive(Last));
        QCOMPARE(Env.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    void missingSimulator()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Form()->SetConfig({2, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2});
        Settle();
        L.Save();
        L.Click(L.Start()->StartButton());
        QCOMPARE(Env.BoxTexts(), QStringList({"The simulator could not be started!"}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QVERIFY(L.Current()->Stopped);
        QVERIFY(L.Current()->Process == nullptr);
        QCOMPARE(L.Tile(0)->GetLedIcon(), 2);
        QVERIFY(L.Form()->isEnabled());
        QVERIFY(WaitTrace("ERROR", "Failed to start the simulator : " + QCoreApplication::applicationDirPath() +
                                       "/MERIDANE_2_5_14/bin/draxim"));
    }

    void closingStopsTheSimulator()
    {
        Environment Env;
        qint64 Pid = 0;
        {
            Launcher L;
            NewSavedSession(L);
            L.Click(L.Start()->StartButton());
            QVERIFY(WaitFor([&] { return Starts().size() == 1; }));
            Pid = Starts().first().Pid;
            QVERIFY(Alive(Pid));
        }
        QVERIFY(!Alive(Pid));
        QVERIFY(!Alive(Starts().first().Child));
    }

    void fixedPorts()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.New();
        for (int i = 0; i < 2; ++i)
        {
            L.BackEnd->GeneratePortsForSession(i);
            CLASS_MAIN_BACKEND::T_SESSION const *S = L.Session(i);
            QCOMPARE(
                QList<int>({S->QvjIntPort, S->QvjExtPort, S->QvpIntPort, S->Tk880Port1, S->Tk880Port2, S->Tk880Port3}),
                QList<int>({10506, 10606, 10500, 10691, 10692, 10693}));
        }
        QTcpServer Busy;
        QVERIFY(Busy.listen(QHostAddress::Any, 0));
        QVERIFY(!L.BackEnd->CheckIfPortIsAvailable(Busy.serverPort()));
        quint16 const Free = Busy.serverPort();
        Busy.close();
        QVERIFY(L.BackEnd->CheckIfPortIsAvailable(Free));
        QVERIFY(L.BackEnd->CheckIfPortIsAvailable(Free));
        // 10500 clashes with the other session's internal QVP port.
        if (L.BackEnd->CheckIfPortIsAvailable(10500) && L.BackEnd->CheckIfPortIsAvailable(10501))
        {
            int Port = 10500;
            L.BackEnd->GetFreePort(0, Port);
            QCOMPARE(Port, 10501);
        }
    }
};

DRX_TEST(TestLauncherProcess)
#include "tst_launcher_process.moc"
