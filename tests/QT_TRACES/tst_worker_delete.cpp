#include "drxtest.h"
#include "tracetesthelpers.h"

#include "QT_TRACES/TRACES_ClassWorkerFile.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace TraceTest;

namespace
{
QString RunFile(int Run, QString const &Kind = "INFO", QString const &Suffix = QString())
{
    return QString("%1_%2_2020-01-01_00-00-00.log").arg(Run, 8, 10, QChar('0')).arg(Kind) + Suffix;
}

// A trace folder with every kind of entry the folder walk tells apart:
// files, a folder and a hidden folder with files inside, a hidden file,
// links to a file and to a folder, a broken link and a named pipe. Each
// file's size is its run number.
void MakeMixedFolder(QString const &Folder)
{
    QDir().mkpath(Folder + "/00000050_INFO.log/inner");
    QDir().mkpath(Folder + "/.00000051_hidden/inner");
    Touch(Folder + "/00000050_INFO.log/inner/00000052_x.log", 52);
    Touch(Folder + "/.00000051_hidden/inner/00000053_x.log", 53);
    Touch(Folder + "/00000007_INFO_x.log", 7);
    Touch(Folder + "/00000060_x.LOG", 60);
    Touch(Folder + "/.00000095_hidden.log", 95);
    QFile::link(Folder + "/00000007_INFO_x.log", Folder + "/00000070_link.log");
    QFile::link(Folder + "/missing", Folder + "/00000080_broken.log");
    QFile::link(Folder + "/00000050_INFO.log", Folder + "/00000090_dirlink.log");
    ::mkfifo(QFile::encodeName(Folder + "/00000085_fifo.log").constData(), 0600);
}

QList<int> Runs(QString const &Folder)
{
    QList<int> Result;
    for (QString const &Name : Names(Folder, "*.log*"))
    {
        bool Ok = false;
        int const Run = Name.section('_', 0, 0).toInt(&Ok);
        if (Ok && !Result.contains(Run))
            Result << Run;
    }
    return Result;
}
}

class TestWorkerDelete : public QObject
{
    Q_OBJECT
private slots:
    void folderSizeSkipsLinksAndHiddenAndDescends()
    {
        QTemporaryDir Tmp;
        Touch(Tmp.path() + "/a.log", 100);
        QDir(Tmp.path()).mkdir("sub");
        Touch(Tmp.path() + "/sub/b", 50);
        Touch(Tmp.path() + "/.hidden", 1000);
        QFile::link(Tmp.path() + "/a.log", Tmp.path() + "/link.log");
        QFile::link(Tmp.path() + "/sub", Tmp.path() + "/sublink");
        QCOMPARE(CLASS_WORKER_FILE::FolderSize(Tmp.path()), quint64(150));
    }

    // Files of every visible folder count; links, hidden entries and the
    // pipe do not.
    void folderSizeOfMixedEntries()
    {
        QTemporaryDir Tmp;
        MakeMixedFolder(Tmp.path());
        QCOMPARE(CLASS_WORKER_FILE::FolderSize(Tmp.path()), quint64(52 + 7 + 60));
    }

    void folderSizeIsSixtyFourBits()
    {
        QTemporaryDir Tmp;
        qint64 const Big = (qint64(1) << 32) + 10; // sparse
        Touch(Tmp.path() + "/" + RunFile(1), Big);
        Touch(Tmp.path() + "/" + RunFile(2), 10);
        QCOMPARE(CLASS_WORKER_FILE::FolderSize(Tmp.path()), quint64(Big + 10));
        // A 32-bit sum would see 20 bytes and delete nothing.
        QVERIFY(CLASS_WORKER_FILE::ClearFolderToSizeInPrefix(Tmp.path(), 104857600));
        QCOMPARE(Runs(Tmp.path()), QList<int>{2});
    }

    void prefixPassHalvesOlderRuns_data()
    {
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("left");
        // Nine runs of 200 bytes each (info and error file of 100 bytes).
        QTest::newRow("under limit") << quint64(1801) << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("one pass") << quint64(900) << true << QList<int>{6, 7, 8, 9};
        QTest::newRow("two passes") << quint64(500) << true << QList<int>{8, 9};
        QTest::newRow("three passes") << quint64(201) << true << QList<int>{9};
        QTest::newRow("run in use kept") << quint64(100) << false << QList<int>{9};
    }
    void prefixPassHalvesOlderRuns()
    {
        QFETCH(quint64, limit);
        QFETCH(bool, result);
        QFETCH(QList<int>, left);
        QTemporaryDir Tmp;
        for (int Run = 1; Run <= 9; ++Run)
        {
            Touch(Tmp.path() + "/" + RunFile(Run, "INFO"), 100);
            Touch(Tmp.path() + "/" + RunFile(Run, "ERROR"), 100);
        }
        Touch(Tmp.path() + "/notes.log"); // no number: never deleted
        QCOMPARE(CLASS_WORKER_FILE::ClearFolderToSizeInPrefix(Tmp.path(), limit), result);
        QCOMPARE(Runs(Tmp.path()), left);
        QVERIFY(QFileInfo::exists(Tmp.path() + "/notes.log"));
    }

    // Runs of one or two files, some empty, with switch files and names
    // without a number: the count pass keeps the newest runs, and of the
    // older runs kept only the files that hold something.
    void runPassKeepsTheNewestRuns_data()
    {
        QTest::addColumn<unsigned int>("runs");
        QTest::addColumn<QStringList>("left");
        QStringList const Full{RunFile(2, "ERROR"), RunFile(2),          RunFile(3), RunFile(3, "INFO", ".001"),
                               RunFile(5),          RunFile(6, "ERROR"), RunFile(7)};
        QTest::newRow("no count limit") << 0u << Full;
        QTest::newRow("more runs than there are") << 7u << Full;
        QTest::newRow("three runs") << 3u << QStringList{RunFile(5), RunFile(6, "ERROR"), RunFile(7)};
        QTest::newRow("one run") << 1u << QStringList{RunFile(7)};
    }
    void runPassKeepsTheNewestRuns()
    {
        QFETCH(unsigned int, runs);
        QFETCH(QStringList, left);
        QTemporaryDir Tmp;
        // Runs 1 and 4 wrote nothing; 7 is in use, empty so far.
        for (QString const &Name : {RunFile(1), RunFile(4), RunFile(4, "INFO", ".001"), RunFile(7)})
            Touch(Tmp.path() + "/" + Name);
        for (QString const &Name : {RunFile(2), RunFile(2, "ERROR"), RunFile(3), RunFile(3, "INFO", ".001"), RunFile(5),
                                    RunFile(6, "ERROR"), QString("notes.log")})
            Touch(Tmp.path() + "/" + Name, 10);
        Touch(Tmp.path() + "/empty.log");
        CLASS_WORKER_FILE::ClearFolderToRuns(Tmp.path(), runs);
        QCOMPARE(Names(Tmp.path(), "0*.log*"), left);
        QVERIFY(QFileInfo::exists(Tmp.path() + "/notes.log"));
        QVERIFY(QFileInfo::exists(Tmp.path() + "/empty.log"));
    }

    // Started again and again on one folder, a worker whose run writes
    // nothing leaves its run's empty file only; one that writes leaves the
    // newest runs, as many as the count.
    void startsKeepTheFileCountBounded()
    {
        QTemporaryDir Quiet;
        QTemporaryDir Busy;
        for (int Start = 1; Start <= 6; ++Start)
        {
            CLASS_WORKER_FILE Silent(Quiet.path(), "IMX", nullptr, nullptr, 0, nullptr);
            CLASS_WORKER_FILE Writing(Busy.path(), "PROG", nullptr, nullptr, 0, nullptr);
            Silent.DeleteToSize(1 << 20, 3);
            Writing.DeleteToSize(1 << 20, 3);
            Writing.SetStatusEnableTrace(true);
            Writing.WriteTraceInfo("line", 0);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(Names(Quiet.path(), "*.log*"), QStringList{QFileInfo(Silent.GetCurrentInfoFilePath()).fileName()});
            QCOMPARE(Runs(Busy.path()).size(), qMin(Start, 3));
            QCOMPARE(Runs(Busy.path()).last(), Start);
        }
    }

    void suffixPassDeletesOlderSwitchFiles()
    {
        QTemporaryDir Tmp;
        Touch(Tmp.path() + "/" + RunFile(9), 100);
        for (int Switch = 1; Switch <= 5; ++Switch)
            Touch(Tmp.path() + "/" + RunFile(9, "INFO", QString(".%1").arg(Switch, 3, 10, QChar('0'))), 100);
        // Sizes: 600; after the first pass (switch 1..3 deleted, half 2) 300.
        QVERIFY(CLASS_WORKER_FILE::ClearFolderToSizeInSuffix(Tmp.path(), 301));
        QCOMPARE(Names(Tmp.path()), (QStringList{RunFile(9), RunFile(9, "INFO", ".004"), RunFile(9, "INFO", ".005")}));
        // Only the first file and the newest switch file are left in the end.
        QVERIFY(!CLASS_WORKER_FILE::ClearFolderToSizeInSuffix(Tmp.path(), 1));
        QCOMPARE(Names(Tmp.path()), (QStringList{RunFile(9), RunFile(9, "INFO", ".005")}));
    }

    void deleteToSizeRunsBothPasses()
    {
        QTemporaryDir Tmp;
        for (int Run = 1; Run <= 3; ++Run)
            Touch(Tmp.path() + "/" + RunFile(Run), 100);
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        Worker.SetStatusEnableTrace(true);
        QString const Base = QFileInfo(Worker.GetCurrentInfoFilePath()).fileName();
        for (int i = 0; i < 3; ++i)
        {
            Worker.SwitchToNewFile();
            Worker.WriteTraceInfo(QString(200, 'x'), 0);
            QCoreApplication::sendPostedEvents();
        }
        Worker.DeleteToSize(250);
        QCOMPARE(Names(Tmp.path(), "*.log*"), (QStringList{Base, Base + ".003"}));

        // Under the limit nothing goes.
        Worker.DeleteToSize(1 << 20);
        QCOMPARE(Names(Tmp.path(), "*.log*"), (QStringList{Base, Base + ".003"}));
    }

    // The cut-back of the worker's thread sees the folder as it is when that
    // thread runs it, before the lines queued after the call.
    void deleteToSizeInThreadRunsBeforeLaterLines()
    {
        QTemporaryDir Tmp;
        for (int Run = 1; Run <= 3; ++Run)
            Touch(Tmp.path() + "/" + RunFile(Run), 100);
        CLASS_WORKER_FILE Worker(Tmp.path(), "PROG", nullptr, nullptr, 0, nullptr);
        QString const Base = QFileInfo(Worker.GetCurrentInfoFilePath()).fileName();
        Worker.DeleteToSizeInThread(150);
        Touch(Tmp.path() + "/" + RunFile(2, "ERROR"), 100);
        QCOMPARE(Runs(Tmp.path()), (QList<int>{1, 2, 3, 4}));
        Worker.SetStatusEnableTrace(true);
        Worker.WriteTraceInfo(QString(200, 'x'), 0);
        QCoreApplication::sendPostedEvents();
        // Runs 1 and 2 go, the error file of run 2 made after the call too.
        QCOMPARE(Names(Tmp.path(), "*.log*"), (QStringList{RunFile(3), Base}));
        QVERIFY(QFileInfo(Worker.GetCurrentInfoFilePath()).size() > 200);
    }
};
DRX_TEST(TestWorkerDelete)

#include "tst_worker_delete.moc"
