/*
 * Drives the trace file worker through its public calls and checks what it leaves on disk: file
 * names, run numbers, links, headers and the order of lines. The usual path is to build a worker
 * on a temporary folder, enable writing, queue lines, deliver the queued events, then read the
 * files back. Workers left in the test's own thread write when Flush runs, while those moved to a
 * QThread are polled with the QTRY macros. Two globals link the plain callback functions to the
 * running test, and init resets them before each one.
 */
#include "drxtest.h"
#include "tracetesthelpers.h"

#include "QT_TRACES/TRACES_ClassWorkerFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace TraceTest;

namespace
{
// Counts handed to RecordRotation, in call order. Shared by the whole program, so a test may only
// compare it because init has emptied it.
std::vector<unsigned int> RotationCalls;
// The worker that SwitchOnRotation acts on. A test sets it after building its worker, and while it
// is null the callback does nothing.
CLASS_WORKER_FILE *SwitchingWorker = nullptr;

void RecordRotation(unsigned int Count)
{
    RotationCalls.push_back(Count);
}

// The callback is given only a count, so it reaches its worker through the global. It switches
// files from inside the write that hit the interval, which is the case the switching tests need.
void SwitchOnRotation(unsigned int)
{
    if (SwitchingWorker)
        SwitchingWorker->SwitchToNewFile();
}

// Stands in for the built-in scan of the folder. The worker takes the number after the one
// returned, so 41 gives files that start with 00000042.
unsigned int FixedNumber(QList<QFileInfo> const &)
{
    return 41;
}

// Delivers at once the events posted to objects that live in the calling thread. It does nothing
// for a worker moved to another thread, so those tests have to wait for the file contents instead.
void Flush()
{
    QCoreApplication::sendPostedEvents();
}
}

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot it is named after. Where a worker is a local variable, its QTemporaryDir is declared first,
// so the worker is destroyed before its folder is removed.
class TestWorkerFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no callback
    // state passes from one test to the next.
    void init()
    {
        RotationCalls.clear();
        SwitchingWorker = nullptr;
    }

    void firstRunInEmptyFolder()
    {
        QTemporaryDir Tmp;
        // None of the three levels a/b/PROG exists yet, so the constructor has to make the whole
        // path.
        QString const Folder = Tmp.path() + "/a/b/PROG";
        // The arguments after the name are the error callback, the rotation callback, the rotation
        // interval and the run number function. Null or 0 leaves each of them out.
        CLASS_WORKER_FILE Worker(Folder, "PROG", nullptr, nullptr, 0, nullptr);
        QVERIFY(Worker.GetStatusInit());
        QVERIFY(!Worker.GetStatusEnableTrace());
        QCOMPARE(Worker.GetWorkerType(), 0);

        QStringList const Logs = Names(Folder, "*.log*");
        QCOMPARE(Logs.size(), 1);
        QVERIFY2(QRegularExpression("^00000001_INFO_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$")
                     .match(Logs.first())
                     .hasMatch(),
                 qPrintable(Logs.first()));
        // The info file is made by the constructor but stays empty: the header is written together
        // with the first line, not at the start.
        QCOMPARE(QFileInfo(Folder + "/" + Logs.first()).size(), 0);

        // The error file, and its link, come with its first line.
        QFileInfo const InfoLink(Folder + "/CURRENT_INFO.lnk");
        QVERIFY(InfoLink.isSymLink());
        QVERIFY(!QFileInfo(Folder + "/CURRENT_ERROR.lnk").isSymLink());
        QCOMPARE(InfoLink.symLinkTarget(), QDir(Folder).absolutePath() + "/" + Logs.first());
        // The path of the error file is known before the file exists, so a caller can't take a
        // path from this getter as proof that there is a file.
        QString const ErrorPath = Worker.GetCurrentErrorFilePath();
        QVERIFY(QFileInfo(ErrorPath).fileName().startsWith("00000001_ERROR_"));
        QVERIFY(!QFileInfo::exists(ErrorPath));

        // Lines are dropped until writing is enabled.
        Worker.WriteTraceError("dropped", 0);
        // The line has to be delivered while writing is still off. Otherwise the check below would
        // pass merely because nothing had been written yet.
        Flush();
        QVERIFY(!QFileInfo::exists(ErrorPath));

        Worker.SetStatusEnableTrace(true);
        Worker.WriteTraceError("first error", 0);
        Flush();
        QString const Text = Read(ErrorPath);
        QString const Thread = TRACE_FunctionHlp_GetThreadName(QThread::currentThread());
        QVERIFY2(HeaderPattern("PROG", Thread).match(Text).hasMatch(), qPrintable(Text));
        QVERIFY2(Text.endsWith(Thread + "[M]first error\n"), qPrintable(Text));
        // Three header lines and the error line itself.
        QCOMPARE(Text.count('\n'), 4);
        QCOMPARE(QFileInfo(Folder + "/CURRENT_ERROR.lnk").symLinkTarget(), ErrorPath);
        // The header goes to a file with that file's own first line, so an error line leaves the
        // info file empty.
        QVERIFY(Read(Worker.GetCurrentInfoFilePath()).isEmpty());
    }

    // A link names a file of the run that exists, or there is no link: the
    // previous run's error link goes at the start, a file's link comes with
    // its first line, and a switch takes both links to its new files.
    void linksNameOnlyFilesThatExist()
    {
        QTemporaryDir Tmp;
        QString const Folder = Tmp.path();
        QString const OldError = Folder + "/00000001_ERROR_2020-01-01_00-00-00.log";
        Touch(OldError, 10);
        Touch(Folder + "/00000001_INFO_2020-01-01_00-00-00.log", 10);
        QVERIFY(QFile::link(OldError, Folder + "/CURRENT_ERROR.lnk"));
        QVERIFY(QFile::link(Folder + "/00000001_INFO_2020-01-01_00-00-00.log", Folder + "/CURRENT_INFO.lnk"));
        // Tells three states apart: no link, a link to a file that exists, and a link whose target
        // is gone. The last gives a text starting with "missing ", which equals no expected value,
        // so a dangling link fails the step.
        auto Target = [&](QString const &Link) {
            QFileInfo const Info(Folder + "/" + Link);
            if (!Info.isSymLink())
                return QString("none");
            return QFileInfo::exists(Info.symLinkTarget()) ? Info.symLinkTarget() : "missing " + Info.symLinkTarget();
        };
        CLASS_WORKER_FILE Worker(Folder, "PROG", nullptr, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        // Both paths are taken before any switch, so the table can build the names of the switched
        // files by adding .001 to them.
        QString const Info = Worker.GetCurrentInfoFilePath();
        QString const Error = Worker.GetCurrentErrorFilePath();
        struct STEP
        {
            char const *What;
            std::function<void()> Do;
            QString Info;
            QString Error;
        };
        // The steps build on each other and their order matters. After the switch both links are
        // gone, and each comes back only when its own file gets a line: the error line restores
        // the error link while the info link is still absent.
        STEP const Steps[] = {
            {"start", [] {}, Info, "none"},
            {"an info line", [&] { Worker.WriteTraceInfo("i", 0); }, Info, "none"},
            {"an error line", [&] { Worker.WriteTraceError("e", 0); }, Info, Error},
            {"a switch", [&] { Worker.SwitchToNewFile(); }, "none", "none"},
            {"an error line after it", [&] { Worker.WriteTraceError("e", 0); }, "none", Error + ".001"},
            {"an info line after it", [&] { Worker.WriteTraceInfo("i", 0); }, Info + ".001", Error + ".001"},
        };
        for (STEP const &Step : Steps)
        {
            Step.Do();
            // Steps that write only queue their line, so the links are looked at after delivery.
            Flush();
            QVERIFY2(Target("CURRENT_INFO.lnk") == Step.Info, Step.What);
            QVERIFY2(Target("CURRENT_ERROR.lnk") == Step.Error, Step.What);
        }
        // Only the old run's link is removed; the log file it named stays.
        QVERIFY(QFileInfo::exists(OldError));
    }

    void runNumberFollowsLargestPrefix()
    {
        QTemporaryDir Tmp;
        QString const Folder = Tmp.path();
        // The largest number wins whatever the kind of file or its switch suffix: 12 comes from an
        // error file ending in .log.004, so this run is 13. The two names without a leading number
        // add nothing, and 99999 is passed over because its name has no .log in it.
        for (QString const Name :
             {"00000007_INFO_2020-01-01_00-00-00.log", "00000012_ERROR_2020-01-01_00-00-00.log.004", "notes.log",
              "abc_def.log", "99999_other.txt"})
            Touch(Folder + "/" + Name);
        CLASS_WORKER_FILE Worker(Folder, "PROG", nullptr, nullptr, 0, nullptr);
        QVERIFY(Worker.GetStatusInit());
        QVERIFY(QFileInfo(Worker.GetCurrentInfoFilePath()).fileName().startsWith("00000013_INFO_"));
        QVERIFY(QFileInfo(Worker.GetCurrentErrorFilePath()).fileName().startsWith("00000013_ERROR_"));

        QTemporaryDir Tmp2;
        CLASS_WORKER_FILE Custom(Tmp2.path(), "PROG", nullptr, nullptr, 0, FixedNumber);
        QVERIFY(QFileInfo(Custom.GetCurrentInfoFilePath()).fileName().startsWith("00000042_INFO_"));
    }

    void longRunNumberKeptWhole()
    {
        QTemporaryDir Tmp;
        // Eight digits is the least width, not a limit: 123456789 has nine and is followed by
        // 123456790, with nothing cut off.
        Touch(Tmp.path() + "/123456789_INFO_x.log");
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        QVERIFY(QFileInfo(Worker.GetCurrentInfoFilePath()).fileName().startsWith("123456790_INFO_"));
    }

    // Names read in place and names read the general way give the number the
    // file list gives.
    void runNumberOfUnusualNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("nine digits") << "999999999_x.log";
        // The run number is this prefix plus one, 4294967295, the largest value 32 bits can hold.
        // The next row starts at 2 to the power of 32, which no longer fits.
        QTest::newRow("largest") << "4294967294_x.log";
        QTest::newRow("too large") << "4294967296_x.log";
        QTest::newRow("leading zeros") << "000000000060_x.log";
        QTest::newRow("plus sign") << "+60_x.log";
        QTest::newRow("space") << " 60_x.log";
        QTest::newRow("letters after digits") << "60a_x.log";
        QTest::newRow("empty second part") << "60_.log";
        QTest::newRow("separators only after") << "60__";
        QTest::newRow("mark in first part") << "60.log";
        QTest::newRow("mark then separator") << "60.log_x";
    }
    void runNumberOfUnusualNames()
    {
        QFETCH(QString, entry);
        QTemporaryDir Tmp;
        // A second file with a plain number, so that an entry giving no number leads to run 8 and
        // not to run 1, as an empty folder would.
        Touch(Tmp.path() + "/00000007_INFO_x.log");
        Touch(Tmp.path() + "/" + entry);
        QFileInfoList const Files = QDir(Tmp.path()).entryInfoList({"*.log*"}, QDir::Files, QDir::Unsorted);
        // Held in 64 bits so that adding one below can't wrap around at the 32-bit limit.
        quint64 const Expected = TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber(Files);
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        // Takes all that stands before the first separator and not a fixed eight characters, since
        // 999999999 is followed by the ten digits of 1000000000. The padding to eight only
        // lengthens short numbers.
        QCOMPARE(QFileInfo(Worker.GetCurrentInfoFilePath()).fileName().section('_', 0, 0),
                 QString("%1").arg(Expected + 1, 8, 10, QChar('0')));
    }

    // The run number is read from the entries' names and types alone: the
    // same entries count as in the file list a custom number function gets.
    void runNumberReadFromFilesAndLinksOnly_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("counted");
        QTest::newRow("file") << "00000050_INFO_x.log" << true;
        QTest::newRow("upper case mark") << "00000050_x.LOG" << true;
        QTest::newRow("switch file, leading separators") << "__00000050__y.log.003" << true;
        // For links it is the target that decides: a link to a file or to a pipe counts, while a
        // broken link or one to a folder doesn't. A pipe lying in the folder itself isn't counted
        // either.
        QTest::newRow("link to a file") << "00000050_link.log" << true;
        QTest::newRow("link to a pipe") << "00000050_fifolink.log" << true;
        QTest::newRow("no mark") << "00000050_x.txt" << false;
        QTest::newRow("hidden") << ".00000050_hidden.log" << false;
        QTest::newRow("folder") << "00000050_INFO.log" << false;
        QTest::newRow("broken link") << "00000050_broken.log" << false;
        QTest::newRow("link to a folder") << "00000050_dirlink.log" << false;
        QTest::newRow("pipe") << "00000050_fifo.log" << false;
    }
    void runNumberReadFromFilesAndLinksOnly()
    {
        QFETCH(QString, entry);
        QFETCH(bool, counted);
        QTemporaryDir Tmp;
        // Holds the targets of the links, so that they don't show up as entries in the folder
        // being numbered.
        QTemporaryDir Other;
        Touch(Tmp.path() + "/00000007_INFO_x.log");
        QString const Path = Tmp.path() + "/" + entry;
        // The row's name chooses how the entry is made, so these names are part of the test. A
        // renamed row would fall through to the last branch and become an ordinary file.
        QString const Kind = QTest::currentDataTag();
        if (Kind == "folder")
            QDir().mkpath(Path);
        else if (Kind == "pipe")
            QVERIFY(::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0);
        else if (Kind == "link to a file")
            QVERIFY(QFile::link(Tmp.path() + "/00000007_INFO_x.log", Path));
        else if (Kind == "link to a pipe")
        {
            QVERIFY(::mkfifo(QFile::encodeName(Other.path() + "/pipe").constData(), 0600) == 0);
            QVERIFY(QFile::link(Other.path() + "/pipe", Path));
        }
        else if (Kind == "broken link")
            QVERIFY(QFile::link(Other.path() + "/missing", Path));
        else if (Kind == "link to a folder")
            QVERIFY(QFile::link(Other.path(), Path));
        else
            Touch(Path);
        // A counted entry beats the file numbered 7 and gives run 00000051; one that is passed
        // over leaves 7 as the largest and gives 00000008.
        unsigned int const Expected = counted ? 50 : 7;
        QFileInfoList const Files = QDir(Tmp.path()).entryInfoList({"*.log*"}, QDir::Files, QDir::Unsorted);
        // Checks the list function against the fixed number first, so that the worker and the list
        // can't agree on a wrong value.
        QCOMPARE(TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber(Files), Expected);
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        QCOMPARE(QFileInfo(Worker.GetCurrentInfoFilePath()).fileName().left(8),
                 QString("%1").arg(Expected + 1, 8, 10, QChar('0')));
    }

    void folderThatCannotBeMadeStaysUninitialised()
    {
        QTemporaryDir Tmp;
        // An ordinary file stands where a folder would be needed, so the path below it can't be
        // created.
        Touch(Tmp.path() + "/plain");
        CLASS_WORKER_FILE Worker(Tmp.path() + "/plain/sub", "PROG", nullptr, nullptr, 0, nullptr);
        QVERIFY(!Worker.GetStatusInit());
        // Even with writing enabled, a worker that failed to start must accept lines and switches
        // without making a file. The folder still holds just the one entry at the end.
        Worker.SetStatusEnableTrace(true);
        Worker.WriteTraceInfo("lost", 0);
        Worker.SwitchToNewFile();
        Flush();
        QCOMPARE(Names(Tmp.path()), QStringList{"plain"});
    }

    void switchesGiveSuffixedFilesWithSameHeader()
    {
        QTemporaryDir Tmp;
        // This worker type takes the thread name as an argument of the call, so the lines below
        // show MAIN whatever thread runs the test. The header still carries the name of the
        // current thread.
        CLASS_WORKER_DEPORT Worker(Tmp.path(), "IMX_FRAME_1", nullptr, nullptr, 0, nullptr);
        QCOMPARE(Worker.GetWorkerType(), 1);
        Worker.SetStatusEnableTrace(true);
        // Both paths are read before the first switch, since the getters follow the file in use
        // and would later include a suffix.
        QString const Base = Worker.GetCurrentInfoFilePath();
        QString const ErrorBase = Worker.GetCurrentErrorFilePath();
        Worker.WriteTraceInfo("one", "MAIN", 0);
        Flush();
        Worker.SwitchToNewFile();
        // A switch leaves writing enabled, so callers needn't turn it on again.
        QVERIFY(Worker.GetStatusEnableTrace());
        Worker.WriteTraceInfo("two", "MAIN", 1);
        Flush();
        Worker.SwitchToNewFile();
        Worker.WriteTraceInfo("three", "MAIN", 2);
        Flush();

        QString const Header = Worker.GetHeader();
        QVERIFY(HeaderPattern("IMX_FRAME_1", TRACE_FunctionHlp_GetThreadName(QThread::currentThread()))
                    .match(Header)
                    .hasMatch());
        // The time is 13 digits in brackets and directly follows the header. The three lines also
        // show how levels map to letters: 0 gives M, 1 gives V and 2 gives T.
        QRegularExpression const Time("^\\[\\d{13}\\]MAIN");
        QString const First = Read(Base);
        QVERIFY(First.startsWith(Header));
        QVERIFY(First.mid(Header.size()).endsWith("MAIN[M]one\n"));
        QString const Second = Read(Base + ".001");
        QVERIFY(Second.startsWith(Header));
        QVERIFY(Time.match(Second.mid(Header.size())).hasMatch());
        QVERIFY(Second.endsWith("MAIN[V]two\n"));
        QString const Third = Read(Base + ".002");
        QVERIFY(Third.startsWith(Header));
        QVERIFY(Third.endsWith("MAIN[T]three\n"));

        QCOMPARE(QFileInfo(Tmp.path() + "/CURRENT_INFO.lnk").symLinkTarget(), Base + ".002");
        // No error line: neither an error file nor its link.
        QVERIFY(!QFileInfo(Tmp.path() + "/CURRENT_ERROR.lnk").isSymLink());
        // The error path moves on with each switch although no error file was made, so both kinds
        // of file keep the same suffix.
        QCOMPARE(Worker.GetCurrentErrorFilePath(), ErrorBase + ".002");
        QVERIFY(!QFileInfo::exists(ErrorBase + ".001"));
    }

    // A thread told to quit leaves the writes queued to it undone: the lines
    // queued last are written by WriteLeftLines once it has ended, never
    // while it runs.
    void linesLeftByAnEndedThreadWrittenAfter()
    {
        QTemporaryDir Tmp;
        QThread Thread;
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        Worker.moveToThread(&Thread);
        Thread.start();
        QString const Info = Worker.GetCurrentInfoFilePath();
        Worker.WriteTraceInfo("written by the thread", 0);
        // Seeing this line in the file proves that the thread's event loop is running, which the
        // refusal checked next depends on.
        QTRY_VERIFY(Read(Info).contains("written by the thread"));
        QVERIFY(!Worker.WriteLeftLines());
        Thread.quit();
        // The thread must have ended, not just been told to quit, before WriteLeftLines may write
        // from here.
        QVERIFY(Thread.wait(20000));
        Worker.WriteTraceInfo("left when the thread ended", 0);
        Worker.WriteTraceError("error left when the thread ended", 0);
        // Delivers only to objects of the calling thread. The worker still belongs to the ended
        // one, so its two lines stay queued.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!Read(Info).contains("left when the thread ended"));
        QVERIFY(Worker.WriteLeftLines());
        QStringList const Lines = Read(Info).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(Lines.filter("written by the thread").size(), 1);
        QCOMPARE(Lines.filter("left when the thread ended").size(), 1);
        QVERIFY(Lines.last().endsWith("left when the thread ended"));
        QVERIFY(Read(Worker.GetCurrentErrorFilePath()).contains("error left when the thread ended"));
        // A second call finds nothing left. It still succeeds, and the file keeps exactly the same
        // lines.
        QVERIFY(Worker.WriteLeftLines());
        QCOMPARE(Read(Info).split('\n', Qt::SkipEmptyParts), Lines);
    }

    // Links set by the worker's thread: the previous run's links stay until
    // that thread runs; then the info link names the file in use and the
    // error link goes until the first error line. A switch takes both links
    // to its files as they are written.
    void linksMadeInTheWorkersThread()
    {
        QTemporaryDir Tmp;
        QString const Old = Tmp.path() + "/00000001_INFO_2020-01-01_00-00-00.log";
        QString const OldError = Tmp.path() + "/00000001_ERROR_2020-01-01_00-00-00.log";
        Touch(Old);
        Touch(OldError, 10);
        QVERIFY(QFile::link(Old, Tmp.path() + "/CURRENT_INFO.lnk"));
        QVERIFY(QFile::link(OldError, Tmp.path() + "/CURRENT_ERROR.lnk"));
        QFileInfo const InfoLink(Tmp.path() + "/CURRENT_INFO.lnk");
        QFileInfo const ErrorLink(Tmp.path() + "/CURRENT_ERROR.lnk");
        // QFileInfo caches what it has read, so each look works on a copy that is refreshed first.
        // Without that, the polling below could go on seeing the old target.
        auto Target = [](QFileInfo Link) {
            Link.refresh();
            return Link.symLinkTarget();
        };
        auto IsLink = [](QFileInfo Link) {
            Link.refresh();
            return Link.isSymLink();
        };
        {
            CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr, nullptr,
                                     CLASS_WORKER_FILE::LINKS_IN_WORKER_THREAD);
            QVERIFY(Worker.GetStatusInit());
            QVERIFY(QFileInfo::exists(Worker.GetCurrentInfoFilePath()));
            // The new info file already exists, yet both links still name the old run: in this
            // mode the constructor leaves them alone.
            QCOMPARE(Target(InfoLink), Old);
            QCOMPARE(Target(ErrorLink), OldError);
            QThread Thread;
            Worker.moveToThread(&Thread);
            Thread.start();
            QTRY_COMPARE(Target(InfoLink), Worker.GetCurrentInfoFilePath());
            // Checked without waiting, so it relies on the old error link being gone by the time
            // the info link names the new file.
            QVERIFY(!IsLink(ErrorLink));
            Worker.SetStatusEnableTrace(true);
            Worker.WriteTraceError("e", 0);
            QTRY_COMPARE(Target(ErrorLink), Worker.GetCurrentErrorFilePath());
            // An object can only be moved away by the thread it lives in, so the move runs there.
            // The blocking call makes sure it is done before the thread is told to quit, and the
            // worker is then destroyed in the thread that owns it.
            QMetaObject::invokeMethod(
                &Worker, [&] { Worker.moveToThread(QCoreApplication::instance()->thread()); },
                Qt::BlockingQueuedConnection);
            Thread.quit();
            QVERIFY(Thread.wait(20000));
        }
        {
            CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr, nullptr,
                                     CLASS_WORKER_FILE::LINKS_IN_WORKER_THREAD);
            QString const Base = Worker.GetCurrentInfoFilePath();
            // The old files were run 1 and the worker above was run 2.
            QVERIFY(QFileInfo(Base).fileName().startsWith("00000003_INFO_"));
            // Switches before any event has been delivered, so the first event of the run is still
            // queued and arrives after the links have been removed.
            Worker.SwitchToNewFile();
            QVERIFY(!IsLink(InfoLink));
            QVERIFY(!IsLink(ErrorLink));
            // The run's first event, left behind the switch, links nothing.
            Flush();
            QVERIFY(!IsLink(InfoLink));
            QVERIFY(!IsLink(ErrorLink));
            Worker.SetStatusEnableTrace(true);
            Worker.WriteTraceInfo("i", 0);
            Flush();
            QCOMPARE(Target(InfoLink), Base + ".001");
            QVERIFY(!IsLink(ErrorLink));
        }
    }

    void rotationCountsInfoErrorAndHeaders()
    {
        QTemporaryDir Tmp;
        // A header counts as one although it is three lines long. With an interval of 3 the count
        // goes: info header 1, i1 2, error header 3 (call), e1 4, i2 5, i3 6 (call), i4 7.
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, RecordRotation, 3, nullptr);
        Worker.SetStatusEnableTrace(true);
        Worker.WriteTraceInfo("i1", 0); // header + line
        Worker.WriteTraceError("e1", 0); // header + line
        Worker.WriteTraceInfo("i2", 0);
        Worker.WriteTraceInfo("i3", 0);
        Worker.WriteTraceInfo("i4", 0);
        Flush();
        QCOMPARE(RotationCalls, (std::vector<unsigned int>{3, 6}));

        QTemporaryDir Tmp2;
        // An interval of 0 turns the callback off even though one is given: after ten more lines
        // the two earlier calls are still the only ones.
        CLASS_WORKER_FILE Never(Tmp2.path(), "PROG", nullptr, RecordRotation, 0, nullptr);
        Never.SetStatusEnableTrace(true);
        for (int i = 0; i < 10; ++i)
            Never.WriteTraceInfo("x", 0);
        Flush();
        QCOMPARE(RotationCalls.size(), size_t(2));
    }

    // Lines queued from several threads reach their files once each, in each
    // thread's order; a line is written up to a NUL it holds.
    void burstsFromSeveralThreads()
    {
        QTemporaryDir Tmp;
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        int const Count = 500;
        std::unique_ptr<QThread> Other(QThread::create([&] {
            for (int i = 0; i < Count; ++i)
                Worker.WriteTraceInfo(QString("other %1").arg(i), 0);
        }));
        Other->setObjectName("THREAD_OTHER");
        Other->start();
        for (int i = 0; i < Count; ++i)
        {
            Worker.WriteTraceInfo(QString("main %1").arg(i), 1);
            if (i % 7 == 0)
                Worker.WriteTraceError(QString("error %1").arg(i), 0);
        }
        // After this wait all lines of the other thread are queued, so one Flush writes them all
        // and the line queued next is sure to be the last.
        QVERIFY(Other->wait(20000));
        Worker.WriteTraceInfo(QString("cut") + QChar(0) + "away", 0);
        Flush();
        QStringList const Info = Read(Worker.GetCurrentInfoFilePath()).split('\n', Qt::SkipEmptyParts);
        QStringList const Errors = Read(Worker.GetCurrentErrorFilePath()).split('\n', Qt::SkipEmptyParts);
        int NextMain = 0, NextOther = 0;
        // Each counter moves on only when its next expected number turns up, so a lost or
        // misplaced line stops it short of Count. How the two threads interleave doesn't matter.
        for (QString const &Line : Info)
        {
            if (Line.endsWith(QString("[V]main %1").arg(NextMain)))
                ++NextMain;
            else if (Line.endsWith(QString("[OTHER][M]other %1").arg(NextOther)))
                ++NextOther;
        }
        QCOMPARE(NextMain, Count);
        QCOMPARE(NextOther, Count);
        QVERIFY(Info.last().endsWith("[M]cut"));
        int NextError = 0;
        for (QString const &Line : Errors)
            if (Line.endsWith(QString("[M]error %1").arg(NextError)))
                NextError += 7;
        // Errors were written for 0, 7, 14 up to 497, which makes 72 lines, and the counter ends
        // one step further on, at 504.
        QCOMPARE(NextError, 7 * ((Count + 6) / 7));
        // The counters above would pass over a line written twice; the plain totals catch it.
        QCOMPARE(Info.filter("]main ").size(), Count);
        QCOMPARE(Info.filter("]other ").size(), Count);
    }

    // A line made by the trace thread keeps its place, its time and its
    // caller's thread; MakePending makes every waiting text at once, so that
    // what a text reads can then go away.
    void madeLinesKeepTheirPlace()
    {
        QTemporaryDir Tmp;
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        QThread *MadeIn = nullptr;
        // The first argument of WriteTraceMade chooses the error file when true. The thread has
        // ended before anything is written, so its name in the line must have been taken at the
        // call.
        std::unique_ptr<QThread> Other(QThread::create([&] {
            Worker.WriteTraceMade(
                false, [] { return QStringLiteral("other made"); }, 1);
        }));
        Other->setObjectName("THREAD_OTHER");
        Other->start();
        QVERIFY(Other->wait(20000));
        Worker.WriteTraceInfo("plain 1", 0);
        Worker.WriteTraceMade(
            false,
            [&] {
                MadeIn = QThread::currentThread();
                return QStringLiteral("made 2");
            },
            1);
        Worker.WriteTraceMade(
            true, [] { return QStringLiteral("made error"); }, 0);
        Worker.WriteTraceInfo("plain 3", 0);
        // The text function holds a bare pointer, so it must have run before the string is changed
        // and freed. The expected "owned before" shows that MakePending ran it in time.
        auto Owned = std::make_unique<QString>("before");
        Worker.WriteTraceMade(
            false, [Text = Owned.get()] { return "owned " + *Text; }, 0);
        Worker.MakePending();
        *Owned = "after";
        Owned.reset();
        // A text queued after a MakePending is made by the next one.
        auto Later = std::make_unique<QString>("before");
        Worker.WriteTraceMade(
            false, [Text = Later.get()] { return "later " + *Text; }, 0);
        Worker.MakePending();
        // With nothing new waiting, another call must not run a text function again: the line
        // appears once in the expected list.
        Worker.MakePending();
        *Later = "after";
        Later.reset();
        Flush();
        QStringList const Info = Read(Worker.GetCurrentInfoFilePath()).split('\n', Qt::SkipEmptyParts);
        QStringList const Errors = Read(Worker.GetCurrentErrorFilePath()).split('\n', Qt::SkipEmptyParts);
        QStringList Tails;
        // Keeps the timed lines and leaves out those of the header and of level T. Cutting 15
        // characters removes the brackets and the 13 digits of the time.
        for (QString const &Line : Info)
            if (QRegularExpression("^\\[\\d{13}\\]").match(Line).hasMatch() && !Line.contains("PROGRAM START") &&
                !Line.contains("[M]Version ") && !Line.contains("][T]"))
                Tails << Line.mid(15);
        QCOMPARE(Tails, (QStringList{"[OTHER][V]other made", "[UNKNOWN][M]plain 1", "[UNKNOWN][V]made 2",
                                     "[UNKNOWN][M]plain 3", "[UNKNOWN][M]owned before", "[UNKNOWN][M]later before"}));
        QVERIFY(Errors.last().endsWith("[M]made error"));
        QVERIFY(MadeIn != nullptr);
    }

    // Lines are put together when written: each keeps the time, thread name
    // and text of its call, whatever changed before the write.
    void queuedLinesKeepWhatTheCallSaw()
    {
        QTemporaryDir Tmp;
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        QString const Before = QThread::currentThread()->objectName();
        QThread::currentThread()->setObjectName("THREAD_FIRST");
        TRACE_FunctionHlp_StartMachineTime();
        // From and To enclose the first two calls, so the times in their lines have to fall
        // between them.
        qint64 const From = TRACE_FunctionHlp_GetCurrentMachineTime();
        QString Text = "one";
        Worker.WriteTraceInfo(Text, 0);
        Worker.WriteTraceMade(
            false, [] { return QStringLiteral("made"); }, 1);
        qint64 const To = TRACE_FunctionHlp_GetCurrentMachineTime();
        Text = "changed";
        QThread::currentThread()->setObjectName("THREAD_SECOND");
        Worker.WriteTraceInfo("two", 2);
        QThread::currentThread()->setObjectName("THREAD_FIRST");
        Worker.WriteTraceInfo("three", 0);
        // The clock moves on before the lines are written.
        while (TRACE_FunctionHlp_GetCurrentMachineTime() <= To)
            QThread::yieldCurrentThread();
        Flush();
        // The main thread outlives this test, and other tests expect the name it had before.
        QThread::currentThread()->setObjectName(Before);

        // Drops the three header lines, leaving the four lines queued above.
        QStringList const Info = Read(Worker.GetCurrentInfoFilePath()).split('\n', Qt::SkipEmptyParts).mid(3);
        QStringList Tails;
        for (QString const &Line : Info)
            Tails << Line.mid(15);
        QCOMPARE(Tails, (QStringList{"[FIRST][M]one", "[FIRST][V]made", "[SECOND][T]two", "[FIRST][M]three"}));
        for (QString const &Line : Info.mid(0, 2))
        {
            qint64 const Time = Line.mid(1, 13).toLongLong();
            QVERIFY2(Time >= From && Time <= To, qPrintable(Line));
        }
    }

    void lineReachingIntervalGoesIntoNewFilesBeforeHeader()
    {
        QTemporaryDir Tmp;
        // With an interval of 4 the count is header 1, a 2, b 3, c 4. The callback switches files
        // before c is written, so c opens the .001 file and the header follows it, ahead of d.
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, SwitchOnRotation, 4, nullptr);
        SwitchingWorker = &Worker;
        Worker.SetStatusEnableTrace(true);
        QString const Base = Worker.GetCurrentInfoFilePath();
        Worker.WriteTraceInfo("a", 0);
        Worker.WriteTraceInfo("b", 0);
        Worker.WriteTraceInfo("c", 0);
        Flush();
        Worker.WriteTraceInfo("d", 0);
        Flush();
        QString const Old = Read(Base);
        QVERIFY(Old.endsWith("[M]b\n"));
        QString const New = Read(Base + ".001");
        QString const Header = Worker.GetHeader();
        int const C = New.indexOf("[M]c\n");
        int const H = New.indexOf(Header);
        int const D = New.indexOf("[M]d\n");
        QVERIFY2(C >= 0 && H > C && D > H, qPrintable(New));
    }

    void errorCallbackRunsBeforeEachErrorLine()
    {
        // Static, so the lambda can use it without a capture. It keeps its value between runs and
        // is therefore set to 0 here.
        static int Calls = 0;
        Calls = 0;
        QTemporaryDir Tmp;
        CLASS_WORKER_FILE Worker(
            Tmp.path(), "PROG", [] { ++Calls; }, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        Worker.WriteTraceInfo("i", 0);
        Worker.WriteTraceError("e1", 0);
        Worker.WriteTraceError("e2", 0);
        Flush();
        // One call for each error line: neither the info line nor the header that comes with the
        // first error adds one.
        QCOMPARE(Calls, 2);
    }

    void linesFromAnotherThreadReachTheWorkerThread()
    {
        QTemporaryDir Tmp;
        QThread Thread;
        Thread.setObjectName("THREAD_TRACES");
        auto *Worker = new CLASS_WORKER_FILE(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        Worker->moveToThread(&Thread);
        // The worker already belongs to Thread, but its loop isn't running yet; lines queued early
        // wait for it to start.
        Worker->SetStatusEnableTrace(true);
        Thread.start();
        for (int i = 0; i < 100; ++i)
            Worker->WriteTraceInfo(QString("line %1").arg(i), 0);
        QString const Path = Worker->GetCurrentInfoFilePath();
        QTRY_VERIFY(Read(Path).endsWith("line 99\n"));
        QString const Text = Read(Path);
        int Last = -1;
        for (int i = 0; i < 100; ++i)
        {
            int const At = Text.indexOf(QString("[M]line %1\n").arg(i));
            QVERIFY(At > Last);
            Last = At;
        }
        // Asked for before quit(), while the thread's event loop can still take the call.
        QMetaObject::invokeMethod(Worker, "deleteLater");
        Thread.quit();
        Thread.wait();
    }

    void noLineIsLostWhileSwitching()
    {
        QTemporaryDir Tmp;
        // A failing check returns from the test at once, so stopping the thread is left to a
        // destructor. The pointer is cleared only after wait(), when the callback can no longer be
        // running in that thread.
        struct StoppedThread : QThread
        {
            ~StoppedThread() override
            {
                quit();
                wait();
                SwitchingWorker = nullptr;
            }
        } Thread;
        auto *Worker = new CLASS_WORKER_FILE(Tmp.path(), "PROG", nullptr, SwitchOnRotation, 100, nullptr);
        SwitchingWorker = Worker;
        Worker->moveToThread(&Thread);
        // The worker is deleted through its own thread as that thread finishes, which is why it is
        // created with new and not as a local variable.
        connect(&Thread, &QThread::finished, Worker, &QObject::deleteLater);
        Worker->SetStatusEnableTrace(true);
        Thread.start();
        int const Count = 20000;
        for (int i = 0; i < Count; ++i)
            Worker->WriteTraceInfo(QString("n%1.").arg(i), 0);
        Worker->WriteTraceInfo("END", 0);
        // The path is asked for again on each try, since it changes with every switch. END is
        // queued last, so once it ends the current file all lines before it have been written.
        QTRY_VERIFY_WITH_TIMEOUT(Read(Worker->GetCurrentInfoFilePath()).endsWith("[M]END\n"), 30000);

        QString All;
        for (QString const &Name : Names(Tmp.path(), "*.log*"))
            All += Read(Tmp.path() + "/" + Name);
        // Suffixes starting with 1 begin at .100, so a match proves at least a hundred switches;
        // 20000 lines at an interval of 100 give about twice that.
        QVERIFY(Names(Tmp.path(), "*.log.1*").size() > 0);
        // The total over all files must be exact: a smaller one means a line was lost in a switch,
        // a larger one that a line was written twice.
        QCOMPARE(All.count("[M]n"), Count);
    }
};
DRX_TEST(TestWorkerFile)

#include "tst_worker_file.moc"
