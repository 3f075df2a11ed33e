/*
 * Drives the process-wide trace module through one run: calls before it has a worker,
 * initialisation, normal and error lines, stop and restart, other threads, size-based deletion,
 * file switches and debug output. Lines are written on TraceThread, so the checks poll the files
 * behind the CURRENT_INFO.lnk and CURRENT_ERROR.lnk links until a line arrives. The slots share
 * the folder, the run number and the callback counts, and later ones rely on what earlier ones
 * left, so their order matters.
 */
#include "drxtest.h"
#include "tracetesthelpers.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QTemporaryDir>
#include <QThread>
#include <atomic>

using namespace TraceTest;

namespace
{
// Atomic because the callbacks can run on the trace thread while the test thread reads the counts.
std::atomic<int> ErrorCallbacks{0};
std::atomic<int> Rotations{0};

void CountError()
{
    ++ErrorCallbacks;
}

void RotateFiles(unsigned int)
{
    // The count goes up before the switch is made, so a test can see the new number while the
    // links still name the old files.
    ++Rotations;
    // One GiB is far more than the test writes, so the size limit removes no switch file and the
    // rotation test can find every line.
    QvTracesDeleteToSize(qint64(1) << 30);
    QvTracesStart(true);
}

QString LinkTarget(QString const &Link)
{
    return QFileInfo(Link).symLinkTarget();
}
}

// The module is one per process: these steps run in order on one module worker.
class TestTracesModule : public QObject
{
    Q_OBJECT
    QTemporaryDir Root;
    QThread TraceThread;
    QString MainName;
    QString Folder;

    // The link is followed anew on each call, so after a switch the text comes from the new file;
    // a missing link gives empty text.
    QString InfoText() const { return Read(LinkTarget(Folder + "/CURRENT_INFO.lnk")); }
    QString ErrorText() const { return Read(LinkTarget(Folder + "/CURRENT_ERROR.lnk")); }

private slots:
    void initTestCase()
    {
        MainName = QThread::currentThread()->objectName();
        // Lines carry the calling thread's name without THREAD_, so this is what puts [MAIN] into
        // the expected text.
        QThread::currentThread()->setObjectName("THREAD_MAIN");
        TraceThread.setObjectName("THREAD_TRACES");
        TraceThread.start();
        Folder = Root.path() + "/QV_TRACES/PROG";
    }

    void cleanupTestCase()
    {
        // A QThread must have finished before it is destroyed, so the member is stopped and waited
        // for here.
        TraceThread.quit();
        TraceThread.wait();
        QThread::currentThread()->setObjectName(MainName);
    }

    void missingTraceFolderGivesNoWorker()
    {
        QvTracesLevelInfo("before init");
        QvTracesStart(false);
        QvTracesDeleteToSize(0);
        // An init with a missing folder does not use up the one init allowed: the next test's init
        // still takes effect.
        QvTracesInit("PROG", "label", QDir(Root.path() + "/missing"), &TraceThread, nullptr, nullptr, 0, nullptr);
        QvTracesStart(false);
        QvTracesLevelInfo("no worker");
        QVERIFY(!QFileInfo::exists(Root.path() + "/missing"));
    }

    void initNamesTheRunAndStaysDisabled()
    {
        QVERIFY(QDir().mkpath(Folder));
        // Runs 1 to 3 already exist, so the new run must be number 4.
        for (int Run = 1; Run <= 3; ++Run)
            Touch(Folder + QString("/%1_INFO_2020-01-01_00-00-00.log").arg(Run, 8, 10, QChar('0')), 100);
        // Both flags are set to the opposite of what init leaves, so the checks below show that
        // init changed them.
        QvTracesLevelDebug_Enable(false);
        QvTracesLevelApp_Enable(true);
        QvTracesInit("PROG", "label", QDir(Root.path() + "/QV_TRACES"), &TraceThread, CountError, RotateFiles, 10,
                     nullptr);
        QVERIFY(QvTracesLevelDebug_IsEnable());
        QVERIFY(!QvTracesLevelApp_IsEnable());
        QString const Info = LinkTarget(Folder + "/CURRENT_INFO.lnk");
        QVERIFY2(QFileInfo(Info).fileName().startsWith("00000004_INFO_"), qPrintable(Info));
        QVERIFY(QFileInfo::exists(Info));

        QvTracesLevelInfo("before start");
        QvTracesStart(false);
        QvTracesLevelInfo("first");
        QTRY_VERIFY(InfoText().contains("first"));
        QString const Text = InfoText();
        QVERIFY2(HeaderPattern("PROG", "[MAIN]").match(Text).hasMatch(), qPrintable(Text));
        QVERIFY(!Text.contains("before"));
        QVERIFY(!Text.contains("no worker"));
        QStringList const Lines = Text.split('\n', Qt::SkipEmptyParts);
        // Three header lines and the one trace line; the lines sent before the start left nothing.
        QCOMPARE(Lines.size(), 4);
        QVERIFY2(QRegularExpression("^\\[\\d{13}\\]\\[MAIN\\]\\[M\\]first$").match(Lines.at(3)).hasMatch(),
                 qPrintable(Lines.at(3)));
    }

    void secondInitChangesNothing()
    {
        qint64 const Before = TRACE_FunctionHlp_GetCurrentMachineTime();
        QvTracesInit("OTHER", "label", QDir(Root.path() + "/QV_TRACES"), nullptr, nullptr, nullptr, 0, nullptr);
        QVERIFY(TRACE_FunctionHlp_GetCurrentMachineTime() >= Before);
        QVERIFY(!QFileInfo::exists(Root.path() + "/QV_TRACES/OTHER"));
    }

    void errorLinesRunTheCallback()
    {
        QvTracesLevelError("first error", 0);
        QvTracesLevelError("variable report", 1);
        QTRY_VERIFY(ErrorText().contains("variable report"));
        QCOMPARE(ErrorCallbacks.load(), 2);
        QString const Text = ErrorText();
        QVERIFY(HeaderPattern("PROG", "[MAIN]").match(Text).hasMatch());
        // The second line's time is not known in advance, so its 15 characters, 13 digits and two
        // brackets, are copied from line index 4, after three header lines and the first error.
        QVERIFY(
            Text.endsWith("[MAIN][M]first error\n" + Text.section('\n', 4, 4).left(15) + "[MAIN][V]variable report\n"));
    }

    void stopDropsLinesUntilStart()
    {
        QvTracesStop();
        QvTracesLevelInfo("while stopped");
        QvTracesStart(false);
        QvTracesLevelInfo("resumed");
        QTRY_VERIFY(InfoText().contains("resumed"));
        // Lines are written in order, so once "resumed" has arrived the earlier line would be
        // there too if it had been queued.
        QVERIFY(!InfoText().contains("while stopped"));
    }

    void linesFromAWorkerThreadCarryItsName()
    {
        QThread Other;
        Other.setObjectName("THREAD_BLOCKING");
        QObject Probe;
        Probe.moveToThread(&Other);
        Other.start();
        // The blocking call returns after the line has been handed over from the other thread, so
        // that thread can then be stopped without losing it.
        QMetaObject::invokeMethod(
            &Probe, [] { QvTracesLevelInfo("from blocking"); }, Qt::BlockingQueuedConnection);
        QThread Unnamed;
        QObject Probe2;
        Probe2.moveToThread(&Unnamed);
        Unnamed.start();
        QMetaObject::invokeMethod(
            &Probe2, [] { QvTracesLevelInfo("from unnamed"); }, Qt::BlockingQueuedConnection);
        Other.quit();
        Unnamed.quit();
        Other.wait();
        Unnamed.wait();
        QTRY_VERIFY(InfoText().contains("from unnamed"));
        QVERIFY(InfoText().contains("][BLOCKING][M]from blocking\n"));
        QVERIFY(InfoText().contains("][UNKNOWN][M]from unnamed\n"));
    }

    void deleteToSizeReportsWhenNothingCanGo()
    {
        // One byte cannot be met, since the run in use is kept: the older runs go, and the failure
        // becomes an error line.
        QvTracesDeleteToSize(1);
        QStringList const Left = Names(Folder, "*.log*");
        for (QString const &Name : Left)
            QVERIFY2(Name.startsWith("00000004_"), qPrintable(Name));
        QTRY_VERIFY(ErrorText().contains("suppressions"));
        QVERIFY2(QRegularExpression("\\]\\[MAIN\\]\\[M\\]MODULES/QT_TRACES/TRACES_ClassWorkerFile DeleteToSize\\(\\) "
                                    "Line \\d+ Error in files logs suppressions\\n$")
                     .match(ErrorText())
                     .hasMatch(),
                 qPrintable(ErrorText()));
    }

    void rotationSwitchesToSuffixedFiles()
    {
        // Init was given 10, so 35 lines make at least three switches.
        int const Count = 35;
        for (int i = 0; i < Count; ++i)
            QvTracesLevelInfo(QString("rot %1").arg(i));
        QTRY_VERIFY(Rotations.load() >= 3);
        QString const Base = Names(Folder, "00000004_INFO_*").first().section(".log", 0, 0) + ".log";
        QTRY_VERIFY(InfoText().contains(QString("rot %1\n").arg(Count - 1)));
        // Every line arrives exactly once, in order, across the suffixed files.
        QString All;
        for (QString const &Name : Names(Folder, Base + "*"))
            All += Read(Folder + "/" + Name);
        int Last = -1;
        for (int i = 0; i < Count; ++i)
        {
            // The closing newline keeps "rot 1" from matching "rot 10".
            QString const Needle = QString("[M]rot %1\n").arg(i);
            int const At = All.indexOf(Needle);
            // indexOf gives -1 for a missing line, which is never above Last, so this catches
            // lost, repeated and misplaced lines alike.
            QVERIFY2(At > Last && All.indexOf(Needle, At + 1) < 0, qPrintable(Needle));
            Last = At;
        }
        QVERIFY(QFileInfo::exists(Folder + "/" + Base + ".001"));
        // The last switch may still be running on the trace thread.
        QTRY_COMPARE(QFileInfo(LinkTarget(Folder + "/CURRENT_INFO.lnk")).fileName(),
                     Base + QString(".%1").arg(Rotations.load(), 3, 10, QChar('0')));
        // The switch's error file and its link come with its first line, in
        // the files of the switch it falls in (that line may make one more).
        QVERIFY(!QFileInfo(Folder + "/CURRENT_ERROR.lnk").isSymLink());
        QvTracesLevelError("error after switch", 0);
        QTRY_VERIFY(ErrorText().contains("error after switch"));
        QString const Current = QString(Base + ".%1").arg(Rotations.load(), 3, 10, QChar('0'));
        QCOMPARE(QFileInfo(LinkTarget(Folder + "/CURRENT_ERROR.lnk")).fileName(),
                 QString(Current).replace("_INFO_", "_ERROR_"));

        // The header comes with the first line formatted after the switch. A
        // line that itself makes a switch (lines are counted at their write)
        // lands in the new files ahead of their header: then the next one.
        QString Line;
        for (int Tries = 1; Tries <= 5; ++Tries)
        {
            int const Before = Rotations.load();
            Line = QString("after switch %1").arg(Tries);
            QvTracesLevelInfo(Line);
            QTRY_VERIFY(InfoText().contains(Line));
            if (Rotations.load() == Before)
                break;
        }
        QString const Text = InfoText();
        int const Header = Text.indexOf("[M]PROG PROGRAM START\n");
        QVERIFY2(Header >= 0 && Header < Text.indexOf(Line), qPrintable(Text));
    }

    void appLevelGoesToDebugOutput()
    {
        QvTracesLevelApp("silent");
        QvTracesLevelApp_Enable(true);
        // The expectation must be set before the message is sent; the inner quotes are those
        // QDebug puts round a QString.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\"\\[\\d{13}\\]\\[MAIN\\]hello app\"$"));
        QvTracesLevelApp("hello app");
        QvTracesLevelApp_Enable(false);
        QvTracesLevelDebug("discarded");
    }
};
DRX_TEST(TestTracesModule)

#include "tst_traces_module.moc"
