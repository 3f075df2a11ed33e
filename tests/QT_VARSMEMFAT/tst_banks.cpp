#include "bank_fixture.h"
#include "drxtest.h"
#include "drxtraces.h"

#include <QCborValue>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QSignalSpy>

#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#include "QT_UTILS/UTILS_Durability.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_BankFiles.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassDescriptionForms.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ResetIntent.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_StoreOps.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_StoreGroup.h"

#include <sys/time.h>

using namespace BankFixture;

namespace
{
CLASS_VARS_DIM const Dim4("DIM_BANK_4", 0, 3, nullptr, 0);
CLASS_VARS_DIM const Dim8("DIM_BANK_8", 0, 7, nullptr, 0);
CLASS_VARS_INDEX const Index4("IDX_BANK_4", {&Dim4}, 0);
CLASS_VARS_INDEX const Index8("IDX_BANK_8", {&Dim8}, 0);
CLASS_VARS_INDEX const Index4x4("IDX_BANK_4x4", {&Dim4, &Dim4}, 0);

QHash<QString, CLASS_VARS_INDEX const *> const LiveIndexes{
    {"IDX_BANK_4", &Index4}, {"IDX_BANK_8", &Index8}, {"IDX_BANK_4x4", &Index4x4}};

// Files below a folder with their contents, to tell whether anything changed.
QMap<QString, QByteArray> Snapshot(QString const &Root)
{
    QMap<QString, QByteArray> Result;
    QDirIterator It(Root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext())
    {
        QString const Path = It.next();
        QFile File(Path);
        Result.insert(Path, It.fileInfo().isFile() && File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray());
    }
    return Result;
}

QStringList JsonFiles(QString const &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden);
}

void SetFolderAge(QString const &Path, qint64 Seconds)
{
    struct timeval Times[2];
    qint64 const When = QDateTime::currentSecsSinceEpoch() - Seconds;
    Times[0].tv_sec = When;
    Times[0].tv_usec = 0;
    Times[1] = Times[0];
    QVERIFY(::utimes(QFile::encodeName(Path).constData(), Times) == 0);
}

QByteArray ReadFile(QString const &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

QString const BankSource = "MODULES/QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile ";

// Empty when every file of Bad appears in Trace as often as the first one
// (at least once), the files in the order a load walks their folders in Root.
QString TracedInWalkOrder(QString const &Trace, QString const &Root, QStringList const &Bad)
{
    QStringList Order;
    for (QString const &Name : QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        for (QString const &Path : Bad)
            if (QFileInfo(Path).path().endsWith("/" + Name))
                Order << Path;
    if (Order.size() != Bad.size() || Order.isEmpty())
        return "not every bad file lies in a folder of " + Root;
    int const Loads = Trace.count(Order.first());
    if (Loads < 1)
        return "not traced: " + Order.first();
    int At = -1;
    for (QString const &Path : Order)
    {
        if (Trace.count(Path) != Loads)
            return "traced another number of times: " + Path;
        int const Here = Trace.indexOf(Path);
        if (Here <= At)
            return "out of order: " + Path;
        At = Here;
    }
    return QString();
}

void WriteFile(QString const &Path, QByteArray const &Data)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Data);
}

} // namespace

class TestBanks : public QObject
{
    Q_OBJECT

    QTemporaryDir *Dir = nullptr;
    int ErrorsSeen = 0;

    // The error messages traced since the last call, a line each.
    QString TakeErrors() { return DrxTest::FreshTraceMessages(true, ErrorsSeen).join('\n'); }
    Paths P;

    // A first run that stores vGain[2] = 7 and vName = "hello" in the main bank.
    void StoreFirstRun(CLASS_VARS_BANK_FILE::T_SAVE_TYPE Type)
    {
        Run R(P, Type);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        R.Start(&LiveIndexes);
        Gain->LinearSetVarUnsigned(Src, 7, 2);
        Name->LinearSetString(Src, "hello", 0);
        R.Fat->FlushAndStopBanks();
    }

    // StoreFirstRun, then a bad file (newer than the good one, which is an
    // hour old) in the description folder of DIM_BANK_4: its path and bytes.
    // The caller returns when the test failed here.
    struct T_BAD_DESCRIPTION
    {
        QString Folder;
        QString Path;
        QByteArray Bytes;
    };
    void StoreFirstRunWithBadDescription(T_BAD_DESCRIPTION &Bad)
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        Bad.Folder = P.Dim() + "/DIM/DIM_BANK_4";
        QStringList const Good = JsonFiles(Bad.Folder);
        QCOMPARE(Good.size(), 1);
        SetFolderAge(Bad.Folder + "/" + Good.first(), 3600);
        Bad.Bytes =
            ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/bank/bank-binary-json-huge-base-size.bin"));
        QVERIFY(!Bad.Bytes.isEmpty());
        Bad.Path = Bad.Folder + "/" + BankFileName(Bad.Bytes);
        WriteFile(Bad.Path, Bad.Bytes);
    }

    // The bank data of vName = Text, as a run stores it (the run's file
    // then removed: the caller puts what it wants in the folder).
    QByteArray NameData(QString const &Text)
    {
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
            R.Start();
            Name->LinearSetString(Src, Text, 0);
            R.Fat->FlushAndStopBanks();
        }
        QString const Folder = P.Var() + "/vName__11";
        QStringList const Files = JsonFiles(Folder);
        if (Files.size() != 1)
            return QByteArray();
        QByteArray const Data = ReadFile(Folder + "/" + Files.first());
        QFile::remove(Folder + "/" + Files.first());
        return Data;
    }

    // The main bank's journal made to hold a record of vName's file for
    // each of Contents, in order: its bytes, and where each record ends.
    // Numbered: the records' log and the first one's number (Log 0: as
    // records were written before they were numbered).
    QByteArray WriteJournal(QList<QByteArray> const &Contents, QList<int> *Ends = nullptr,
                            BankFile::T_RECORD_NUMBER Numbered = {})
    {
        QFile::remove(P.Var() + "/.journal");
        BankFile::T_HELD const Held(QFile::encodeName(P.Var()));
        BankFile::T_JOURNAL Journal(&Held, ".journal");
        for (QByteArray const &Data : Contents)
        {
            std::vector<BankFile::T_COMMIT> Files;
            Files.emplace_back(&Held, "vName__11", QFile::encodeName(BankFileName(Data)), Data);
            if (Journal.Append(BankFile::EncodeJournalRecord(Files, Numbered), nullptr) != 0)
                return QByteArray();
            ++Numbered.Number;
            if (Ends != nullptr)
                Ends->append(int(Journal.Size()));
        }
        return ReadFile(P.Var() + "/.journal");
    }

    // vName as a start reads it.
    QString NameAtStart()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        R.Start();
        return Name->LinearGetString(Src, 0);
    }

private slots:
    // A journal whose last record was cut short at any byte, or whose last
    // record's checksum or content is wrong (a run killed while it wrote
    // it): the start reads the records before it, says nothing, and takes
    // the journal away.
    void journalCutAtItsEnd()
    {
        QByteArray const First = NameData("first");
        QByteArray const Second = NameData("second");
        QVERIFY(!First.isEmpty() && !Second.isEmpty());
        QList<int> Ends;
        QByteArray const Whole = WriteJournal({First, Second}, &Ends);
        QCOMPARE(Ends.size(), 2);
        QCOMPARE(Whole.size(), Ends.last());
        QList<QPair<QString, QByteArray>> Cases;
        for (int Cut = Ends.first(); Cut < Ends.last(); ++Cut)
            Cases.append({"cut at " + QString::number(Cut), Whole.left(Cut)});
        for (int const At : {Ends.first() + 8, Ends.first() + 16, Ends.last() - 1})
        {
            QByteArray Damaged = Whole;
            Damaged[At] = char(Damaged.at(At) ^ 0x40);
            Cases.append({"byte " + QString::number(At) + " changed", Damaged});
        }
        TakeErrors();
        for (auto const &Case : Cases)
        {
            WriteFile(P.Var() + "/.journal", Case.second);
            QCOMPARE(NameAtStart(), QString("first"));
            QVERIFY2(TakeErrors().isEmpty(), qPrintable(Case.first));
            QVERIFY2(!QFileInfo::exists(P.Var() + "/.journal"), qPrintable(Case.first));
            QFile::remove(P.Var() + "/vName__11/" + BankFileName(First));
        }
        WriteFile(P.Var() + "/.journal", Whole);
        QCOMPARE(NameAtStart(), QString("second"));
        QCOMPARE(TakeErrors(), QString());
    }

    // A record damaged with whole records after it is not the end of a run:
    // said, the journal kept beside the bank while the run goes, the
    // records before it read; a clean stop removes what was put aside.
    void journalDamagedBeforeWholeRecords()
    {
        QByteArray const Stored = NameData("stored");
        QByteArray const First = NameData("first");
        QByteArray const Second = NameData("second");
        WriteFile(P.Var() + "/vName__11/" + BankFileName(Stored), Stored);
        SetFolderAge(P.Var() + "/vName__11/" + BankFileName(Stored), 3600);
        QList<int> Ends;
        QByteArray Journal = WriteJournal({First, Second}, &Ends);
        Journal[Ends.first() - 1] = char(Journal.at(Ends.first() - 1) ^ 0x40);
        WriteFile(P.Var() + "/.journal", Journal);
        TakeErrors();
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
            R.Start();
            QCOMPARE(Name->LinearGetString(Src, 0), QString("stored"));
            QString const Trace = TakeErrors();
            QVERIFY2(Trace.contains("The journal " + P.Var() +
                                    "/.journal of FILE bank FILE_BANK is damaged at byte 0: "
                                    "the records after it are left out (kept as " +
                                    P.Var() + "/.journal.damaged)"),
                     qPrintable(Trace));
            QCOMPARE(ReadFile(P.Var() + "/.journal.damaged"), Journal);
            QVERIFY(!QFileInfo::exists(P.Var() + "/.journal"));
            R.Fat->FlushAndStopBanks();
        }
        QVERIFY(!QFileInfo::exists(P.Var() + "/.journal.damaged"));
        QCOMPARE(NameAtStart(), QString("stored"));
    }

    // A journal whose file is already in place (a run killed after the
    // fold's rename, before its syncs): the start relies on that file only
    // once it is synced, and the journal goes after that, never before.
    void journalGoesOnceWhatItReliesOnIsSynced()
    {
        QByteArray const FromJournal = NameData("from the journal");
        WriteJournal({FromJournal}, nullptr, {7, 1});
        QString const File = P.Var() + "/vName__11/" + BankFileName(FromJournal);
        WriteFile(File, FromJournal);
        QString const JournalPath = P.Var() + "/.journal";
        std::atomic<int> WhileThere{0};
        UTILS_SetSyncCallForTests([&](int Fd, bool Whole) {
            if (Whole && QFileInfo::exists(JournalPath))
                ++WhileThere;
            return Whole ? (::syncfs(Fd) == 0 ? 0 : errno) : (::fsync(Fd) == 0 ? 0 : errno);
        });
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        R.Start();
        UTILS_SetSyncCallForTests(nullptr);
        QCOMPARE(Name->LinearGetString(Src, 0), QString("from the journal"));
        QVERIFY(!QFileInfo::exists(JournalPath));
        QVERIFY(WhileThere.load() > 0);
    }

    // A record of what changed gives back each file's content over the file
    // it follows, and nothing over another; its bytes grow with the change,
    // not with the file; a reader of whole-file records refuses it before it
    // takes any file.
    void changeRecordsGiveBackTheirFiles_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("largest");
        // A bank file's shape: a head, values, then a table of offsets.
        QByteArray Large("qbjs\x01\0\0\0", 8);
        for (int I = 0; I < 20000; ++I)
            Large += QByteArray("\x0c\0\0\0\0\0\0\0\0\0\0\0", 12);
        for (quint32 I = 0; I < 20000; ++I)
        {
            quint32 const Offset = 8 + 12 * I;
            Large.append(reinterpret_cast<char const *>(&Offset), 4);
        }
        QByteArray Changed = Large;
        Changed[120000] = 'x';
        QTest::newRow("one byte of a large file") << Large << Changed << 200;
        QTest::newRow("a large file stored first") << QByteArray() << Large << 4096;
        QTest::newRow("bytes put in") << QByteArray("label: old one, the end")
                                      << QByteArray("label: a new one, the end") << 200;
        QTest::newRow("bytes taken out") << QByteArray("label: a new one, the end") << QByteArray("label: one, the end")
                                         << 200;
        QTest::newRow("all of it") << QByteArray("abc") << QByteArray("xyz12") << 200;
        QTest::newRow("the same") << QByteArray("same") << QByteArray("same") << 200;
        QTest::newRow("to empty") << QByteArray("gone") << QByteArray() << 200;
    }

    void changeRecordsGiveBackTheirFiles()
    {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, content);
        QFETCH(int, largest);
        std::vector<BankFile::T_COMMIT> Files;
        Files.emplace_back(nullptr, "vName__11", "2.json", content);
        std::vector<QPair<QByteArray, QByteArray>> Bases{{base.isNull() ? QByteArray() : "1.json", base}};
        QByteArray const Record = BankFile::EncodeChangeRecord(Files, Bases, {7, 3});
        QVERIFY2(Record.size() <= largest, QByteArray::number(Record.size()));
        std::vector<BankFile::T_RECORD_FILE> Read;
        BankFile::T_RECORD_NUMBER Number;
        QVERIFY(BankFile::DecodeRecordFiles(Record, Read, &Number));
        QCOMPARE(Read.size(), size_t(1));
        QCOMPARE(Number.Log, quint64(7));
        QCOMPARE(Number.Number, quint64(3));
        QCOMPARE(Read.front().Name, QByteArray("2.json"));
        QByteArray Made;
        QVERIFY(BankFile::RecordFileContent(Read.front(), base, Made));
        QCOMPARE(Made, content);
        if (Read.front().Change)
        {
            QByteArray Other = base + "!";
            QVERIFY(!BankFile::RecordFileContent(Read.front(), Other, Made));
        }
        std::vector<BankFile::T_COMMIT> Older;
        QVERIFY(!BankFile::DecodeJournalRecord(Record, Older));
        QVERIFY(Older.empty());
        // Cut anywhere, it does not decode.
        for (int Cut : {1, 8, 13, Record.size() / 2, Record.size() - 1})
        {
            std::vector<BankFile::T_RECORD_FILE> Part;
            QVERIFY(!BankFile::DecodeRecordFiles(Record.left(Cut), Part));
        }
    }

    // Records of what changed, each following the one before it, over the
    // file in place: a start reads the last; and the same journal found
    // again over the files it was replayed into (a run cut before the
    // fold's note) gives the same. One whose file it follows is not there
    // is not taken.
    void changeRecordsReplayedOverTheirFiles()
    {
        QByteArray const First = NameData("first of them");
        QByteArray const Second = NameData("the second one");
        QByteArray const Third = NameData("third");
        BankFile::T_HELD const Held(QFile::encodeName(P.Var()));
        auto const Journal = [&](QByteArray const &Base, QList<QByteArray> const &Contents) {
            QFile::remove(P.Var() + "/.journal");
            BankFile::T_JOURNAL Writer(&Held, ".journal");
            QByteArray Before = Base;
            quint64 Number = 1;
            for (QByteArray const &Data : Contents)
            {
                std::vector<BankFile::T_COMMIT> Files;
                Files.emplace_back(&Held, "vName__11", QFile::encodeName(BankFileName(Data)), Data);
                QVERIFY(Writer.Append(BankFile::EncodeChangeRecord(
                                          Files, {{QFile::encodeName(BankFileName(Before)), Before}}, {9, Number++}),
                                      nullptr) == 0);
                Before = Data;
            }
        };
        QString const Folder = P.Var() + "/vName__11";
        QVERIFY(QDir().mkpath(Folder));
        WriteFile(Folder + "/" + BankFileName(First), First);
        Journal(First, {Second, Third});
        QByteArray const Kept = ReadFile(P.Var() + "/.journal");
        QCOMPARE(NameAtStart(), QString("third"));
        QCOMPARE(JsonFiles(Folder), QStringList{BankFileName(Third)});
        WriteFile(P.Var() + "/.journal", Kept);
        QFile::remove(P.Var() + "/.folded");
        QCOMPARE(NameAtStart(), QString("third"));
        QCOMPARE(JsonFiles(Folder), QStringList{BankFileName(Third)});
        // The file the first record follows is gone: the files stay.
        QFile::remove(Folder + "/" + BankFileName(Third));
        WriteFile(Folder + "/" + BankFileName(Second), Second);
        Journal(First, {Third});
        QFile::remove(P.Var() + "/.folded");
        QCOMPARE(NameAtStart(), QString("the second one"));
        // Its file gone too (an erase), then a file held whole: that one.
        QFile::remove(Folder + "/" + BankFileName(Second));
        Journal(Second, {Third});
        {
            BankFile::T_JOURNAL Writer(&Held, ".journal");
            std::vector<BankFile::T_COMMIT> Files;
            Files.emplace_back(&Held, "vName__11", QFile::encodeName(BankFileName(First)), First);
            QVERIFY(Writer.Append(BankFile::EncodeChangeRecord(Files, {{}}, {9, 5}), nullptr) == 0);
        }
        QFile::remove(P.Var() + "/.folded");
        QCOMPARE(NameAtStart(), QString("first of them"));
        QCOMPARE(JsonFiles(Folder), QStringList{BankFileName(First)});
    }

    // What a start replays is told by numbers, never by the files' times (a
    // copy, a restore or a touch changes them): every record after the
    // fold's note, of the log it names, replaces the file in place, however
    // new; one the note covers (a run cut between its fold and the
    // journal's emptying) leaves the file as it is, however old. A record
    // of another log, one with no note beside it, and one written before
    // records were numbered are replayed. A temporary file (a fold cut
    // before its rename) is no stored value.
    void journalReplayedByNumber_data()
    {
        QTest::addColumn<quint64>("recordLog");
        QTest::addColumn<quint64>("recordNumber");
        QTest::addColumn<quint64>("noteLog");
        QTest::addColumn<quint64>("noteNumber");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("fileNewer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after the note, the file newer")
            << 5ULL << 8ULL << 5ULL << 7ULL << QString() << true << "from the journal";
        QTest::newRow("after the note, the file older")
            << 5ULL << 8ULL << 5ULL << 7ULL << QString() << false << "from the journal";
        QTest::newRow("at the note, the file older")
            << 5ULL << 7ULL << 5ULL << 7ULL << QString() << false << "in the file";
        QTest::newRow("before the note, the file older")
            << 5ULL << 3ULL << 5ULL << 7ULL << QString() << false << "in the file";
        QTest::newRow("another log's note") << 5ULL << 3ULL << 6ULL << 7ULL << QString() << true << "from the journal";
        QTest::newRow("no note") << 5ULL << 3ULL << 0ULL << 0ULL << QString() << true << "from the journal";
        QTest::newRow("unnumbered, the file newer")
            << 0ULL << 0ULL << 5ULL << 7ULL << QString() << true << "from the journal";
        QTest::newRow("temporary file newer")
            << 5ULL << 8ULL << 5ULL << 7ULL << ".tmp-1-0" << true << "from the journal";
    }
    void journalReplayedByNumber()
    {
        QFETCH(quint64, recordLog);
        QFETCH(quint64, recordNumber);
        QFETCH(quint64, noteLog);
        QFETCH(quint64, noteNumber);
        QFETCH(QString, suffix);
        QFETCH(bool, fileNewer);
        QFETCH(QString, expected);
        QByteArray const FromJournal = NameData("from the journal");
        QByteArray const InFile = NameData("in the file");
        WriteJournal({FromJournal}, nullptr, {recordLog, recordNumber});
        if (noteLog != 0)
            WriteFile(P.Var() + "/.folded", BankFile::EncodeFolded({noteLog, noteNumber}));
        else
            QFile::remove(P.Var() + "/.folded");
        QString const File = P.Var() + "/vName__11/" + BankFileName(InFile) + suffix;
        WriteFile(File, InFile);
        SetFolderAge(fileNewer ? P.Var() + "/.journal" : File, 3600);
        TakeErrors();
        QCOMPARE(NameAtStart(), expected);
        QCOMPARE(TakeErrors(), QString());
        QVERIFY(!QFileInfo::exists(P.Var() + "/.journal"));
        QCOMPARE(QFileInfo::exists(File), expected == "in the file");
        // The note covers the journal's records once it is gone, and the
        // numbers go on after them.
        BankFile::T_RECORD_NUMBER const Note = BankFile::DecodeFolded(ReadFile(P.Var() + "/.folded"));
        QCOMPARE(Note.Log, noteLog != 0 ? noteLog : recordLog);
        QCOMPARE(Note.Number, noteLog == 0           ? recordNumber
                              : recordLog == noteLog ? std::max(recordNumber, noteNumber)
                                                     : noteNumber);
        QCOMPARE(NameAtStart(), expected);
    }

    // A stopped session keeps the note of its log, and the next run's
    // records go on after its numbers: a record is never numbered twice.
    void journalNumbersGoOnAcrossRuns()
    {
        QList<BankFile::T_RECORD_NUMBER> Notes;
        for (QString const &Text : {"one", "two", "three"})
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
            R.Start();
            Name->LinearSetString(Src, Text, 0);
            R.Fat->FlushAndStopBanks();
            QVERIFY(!QFileInfo::exists(P.Var() + "/.journal"));
            Notes.append(BankFile::DecodeFolded(ReadFile(P.Var() + "/.folded")));
        }
        QVERIFY(Notes.first().Log != 0);
        for (int I = 1; I < Notes.size(); ++I)
        {
            QCOMPARE(Notes.at(I).Log, Notes.first().Log);
            QVERIFY2(Notes.at(I).Number > Notes.at(I - 1).Number, qPrintable(QString::number(I)));
        }
        QCOMPARE(NameAtStart(), QString("three"));
    }

    void initTestCase() { DrxTest::StartTracesInPlace(); }
    void init()
    {
        TakeErrors();
        Dir = new QTemporaryDir;
        P.Root = Dir->path();
    }
    void cleanup()
    {
        // What a test that failed midway left.
        UTILS_SetSyncCallForTests(nullptr);
        BankFile::SetAppendPieceHookForTests(nullptr);
        if (quint32 const Held = VARSMEMFAT_HeldStoreGroup(); Held != 0)
            VARSMEMFAT_LetGoStoreGroup(Held);
        delete Dir;
        Dir = nullptr;
    }

    void codecs_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("binary json") << 1;
        QTest::newRow("cbor") << 2;
    }
    void codecs()
    {
        QFETCH(int, type);
        auto const Type = static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(type);
        QJsonObject const Json{{"Name", "x"}, {"List", QJsonArray{1, 2.5, "t"}}, {"Obj", QJsonObject{{"a", true}}}};
        QByteArray const Data = JsonToBankData(Json, Type);
        QCOMPARE(BankDataToJson(Data, Type), Json);
        if (type == 2)
            QCOMPARE(QCborValue::fromCbor(Data).toJsonValue().toObject(), Json);
        else
        {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QCOMPARE(QJsonDocument::fromBinaryData(Data).object(), Json);
            QT_WARNING_POP
        }
        QVERIFY(BankDataToJson(QByteArray("garbage"), Type).isEmpty());
        // File name: decimal CRC-16/X-25 without leading zeros.
        QCOMPARE(BankFileName(QByteArray("123456789")), QString("%1.json").arg(0x906E));
        QString Name;
        QVERIFY(WriteAndCommitFile(P.Root, Data, Name, "FILE_BANK"));
        QCOMPARE(Name, BankFileName(Data));
        QByteArray Content;
        QVERIFY(CheckFileValidity(QFileInfo(P.Root + "/" + Name), Content));
        QCOMPARE(Content, Data);
        // Only the low 16 bits of the number count.
        int const Crc = Name.chopped(5).toInt();
        QVERIFY(QFile::rename(P.Root + "/" + Name, P.Root + QString("/%1.json").arg(Crc + 65536)));
        QVERIFY(CheckFileValidity(QFileInfo(P.Root + QString("/%1.json").arg(Crc + 65536)), Content));
        QVERIFY(QFile::rename(P.Root + QString("/%1.json").arg(Crc + 65536),
                              P.Root + QString("/%1.json").arg((Crc + 1) & 0xFFFF)));
        QVERIFY(!CheckFileValidity(QFileInfo(P.Root + QString("/%1.json").arg((Crc + 1) & 0xFFFF)), Content));
    }

    // A batch of files: each stored whole under its name, the file it
    // replaces gone, nothing left of one whose folder is missing, and no
    // temporary file left behind.
    void batchOfFilesCommitted()
    {
        QString const A = P.Root + "/a";
        QString const B = P.Root + "/b";
        QVERIFY(QDir().mkpath(A) && QDir().mkpath(B));
        WriteFile(A + "/1.json", "old content");
        BankFile::T_HELD const Root(QFile::encodeName(P.Root));
        std::vector<BankFile::T_COMMIT> Batch;
        Batch.emplace_back(&Root, "a", "1.json", "first");
        Batch.emplace_back(&Root, "a", "2.json", QByteArray(100000, 'x'));
        Batch.emplace_back(&Root, "gone", "3.json", "nowhere");
        Batch.emplace_back(&Root, "b", "4.json", QByteArray());
        BankFile::CommitFiles(Batch);
        QVERIFY(Batch[0].Stored && Batch[1].Stored && Batch[3].Stored);
        QVERIFY(!Batch[2].Stored);
        QCOMPARE(Batch[2].Reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QCOMPARE(ReadFile(A + "/1.json"), QByteArray("first"));
        QCOMPARE(ReadFile(A + "/2.json"), QByteArray(100000, 'x'));
        QVERIFY(QFileInfo(B + "/4.json").isFile() && QFileInfo(B + "/4.json").size() == 0);
        QVERIFY(!QFileInfo::exists(P.Root + "/gone"));
        QCOMPARE(QDir(A).entryList(QDir::Files), (QStringList{"1.json", "2.json"}));
        QCOMPARE(QDir(B).entryList(QDir::Files), QStringList{"4.json"});
        // A local file system passes one sync for many files to its disk.
        QVERIFY(BankFile::GroupSyncs(Root));
    }

    // Descriptions still to write when the session folder goes are not
    // written, nor are their folders made again.
    void descriptionsNotWrittenIntoARemovedSession()
    {
        QString const Session = P.Root + "/session";
        Paths const Inside{Session};
        {
            Run R(Inside, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            R.Fat->LoadAllBank(&LiveIndexes, nullptr);
            R.Fat->RecallAll();
            // The end of the recall, with no bank thread yet: the descriptions wait.
            R.Pref->RecallDone();
            R.Main->RecallDone();
            QVERIFY(QDir(Session).removeRecursively());
            R.Fat->FlushBanks();
            QVERIFY2(!QFileInfo::exists(Session), qPrintable(Session));
        }
        QVERIFY2(!QFileInfo::exists(Session), qPrintable(Session));
        TakeErrors();
    }

    // Candidate files of a folder: as QDir lists "*.json" files by time.
    void jsonFilesNewestFirst()
    {
        QString const Folder = P.Root + "/files";
        QVERIFY(QDir().mkpath(Folder + "/sub.json"));
        for (QString const Name : {"a.json", "b.json", "c.JSON", ".hidden.json", "d.txt", "g.json", "h.json"})
            WriteFile(Folder + "/" + Name, Name.toUtf8());
        qint64 const Now = QDateTime::currentSecsSinceEpoch();
        auto SetTime = [&](QString const &Name, qint64 When) {
            struct timeval Times[2] = {{static_cast<time_t>(When), 0}, {static_cast<time_t>(When), 0}};
            QVERIFY(::utimes(QFile::encodeName(Folder + "/" + Name).constData(), Times) == 0);
        };
        for (QString const Name : {"a.json", "b.json", "h.json"})
            SetTime(Name, Now - 100);
        SetTime("g.json", Now - 200);
        QVERIFY(QFile::link(Folder + "/a.json", Folder + "/e.json"));
        QVERIFY(QFile::link(Folder + "/missing", Folder + "/f.json"));
        auto Paths = [](QFileInfoList const &List) {
            QStringList Result;
            for (QFileInfo const &Info : List)
                Result << Info.filePath();
            return Result;
        };
        QStringList const Listed = Paths(JsonFilesNewestFirst(Folder));
        QCOMPARE(Listed, Paths(QDir(Folder).entryInfoList({"*.json"}, QDir::Files, QDir::Time)));
        QStringList Names;
        for (QString const &Path : Listed)
            Names << QFileInfo(Path).fileName();
        // The link takes its target's time; equal times go by name.
        QCOMPARE(Names, QStringList({"c.JSON", "a.json", "b.json", "e.json", "h.json", "g.json"}));
        QVERIFY(JsonFilesNewestFirst(P.Root + "/none").isEmpty());
    }

    // CBOR is walked before it is decoded: a declared length that does not fit
    // in what remains refuses the content; well-formed content decodes.
    void cborLengthsChecked_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("map") << QByteArray("a1614101") << false << "{\"A\":1}";
        QTest::newRow("indefinite text key and array")
            << QByteArray("bf7f6141614bff9f0102ffff") << false << "{\"AK\":[1,2]}";
        QTest::newRow("tagged value") << QByteArray("a16141c11a5f5e1000") << false
                                      << "{\"A\":\"2020-09-13T12:26:40.000Z\"}";
        QTest::newRow("nested maps") << QByteArray("a16141a1614280") << false << "{\"A\":{\"B\":[]}}";
        QTest::newRow("text longer than the file") << QByteArray("7a664e764e") << true << "";
        QTest::newRow("bytes longer than the file") << QByteArray("a161415bffffffffffffff0000") << true << "";
        QTest::newRow("huge chunk of an indefinite text") << QByteArray("a161417f7a7fffffff41ff") << true << "";
        QTest::newRow("array count beyond the file") << QByteArray("a161419b00000001000000000102") << true << "";
        QTest::newRow("map count beyond the file") << QByteArray("ba7fffffff6141") << true << "";
        QTest::newRow("truncated") << QByteArray("a2614101") << true << "";
        QTest::newRow("nested too deep") << QByteArray(2200, '8').replace("88", "81") + "00" << true << "";
    }
    void cborLengthsChecked()
    {
        QFETCH(QByteArray, hex);
        QFETCH(bool, refused);
        QFETCH(QString, decoded);
        QString Refusal;
        QJsonObject const Json =
            BankDataToJson(QByteArray::fromHex(hex), CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR, &Refusal);
        QCOMPARE(!Refusal.isEmpty(), refused);
        QCOMPARE(QString::fromUtf8(QJsonDocument(Json).toJson(QJsonDocument::Compact)),
                 decoded.isEmpty() ? QString("{}") : decoded);
    }

    // The binary JSON header must describe a document within the content.
    void binaryJsonHeaderChecked_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<quint32>("rootSize");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as written") << 0 << 0u << false;
        QTest::newRow("root size 0xffffffff") << 0 << 0xffffffffu << true;
        QTest::newRow("root size one byte too long") << 0 << 1u << true;
        QTest::newRow("root size below its header") << 0 << 11u << true;
        QTest::newRow("header only") << -1 << 0u << true;
    }
    void binaryJsonHeaderChecked()
    {
        QFETCH(int, cut);
        QFETCH(quint32, rootSize);
        QFETCH(bool, refused);
        QJsonObject const Json{{"Name", "x"}, {"List", QJsonArray{1, 2}}};
        QByteArray Data = JsonToBankData(Json, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        quint32 const Written = qFromLittleEndian<quint32>(Data.constData() + 8);
        if (rootSize == 1u)
            rootSize = Written + 1;
        if (rootSize != 0)
            qToLittleEndian<quint32>(rootSize, Data.data() + 8);
        if (cut < 0)
            Data.truncate(8);
        QString Refusal;
        QJsonObject const Decoded = BankDataToJson(Data, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON, &Refusal);
        QCOMPARE(!Refusal.isEmpty(), refused);
        QCOMPARE(Decoded, refused ? QJsonObject() : Json);
    }

    void saveLoadRecall_data() { codecs_data(); }
    void saveLoadRecall()
    {
        QFETCH(int, type);
        auto const Type = static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(type);
        StoreFirstRun(Type);
        // Layout: one folder per variable holding one CRC-named file.
        QString const GainFolder = P.Var() + "/vGain__10";
        QStringList const Files = JsonFiles(GainFolder);
        QCOMPARE(Files.size(), 1);
        QByteArray const Data = ReadFile(GainFolder + "/" + Files.first());
        QCOMPARE(Files.first(), BankFileName(Data));
        QCOMPARE(BankDataToJson(Data, Type).value("Name").toString(), QString("vGain"));
        QSettings Ini(P.Var() + "/Version.ini", QSettings::IniFormat);
        QCOMPARE(Ini.value("TYPE").toInt(), type);
        QCOMPARE(Ini.value("VERSION").toString(), QString("1.2.3"));
        QCOMPARE(JsonFiles(P.Dim() + "/INDEX/IDX_BANK_4").size(), 1);
        QCOMPARE(JsonFiles(P.Dim() + "/DIM/DIM_BANK_4").size(), 1);

        Run R(P, Type, "1.3.0");
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        auto *Pref = R.Add(MakeUnsigned(12, "vPref", nullptr, 2));
        QSignalSpy Done(R.Main.get(), &CLASS_VARS_BANK_FILE::SIGNAL_RecallDone);
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 1), 0u);
        QCOMPARE(Name->LinearGetString(Src, 0), QString("hello"));
        QCOMPARE(Done.count(), 1);
        QCOMPARE(Done.at(0).at(0).toString(), QString("1.2.3"));
        QCOMPARE(Done.at(0).at(1).toBool(), true);
        // The preference variable lives in the preference bank only.
        QCOMPARE(Pref->GetMemInfo()->GetIdentifier("FILE_PREF_BANK"), 0);
        QCOMPARE(Pref->GetMemInfo()->GetIdentifier("FILE_BANK"), -1);
        Pref->LinearSetVarUnsigned(Src, 5, 0);
        R.Fat->FlushAndStopBanks();
        QCOMPARE(JsonFiles(P.Pref() + "/vPref__12").size(), 1);
        QVERIFY(!QDir(P.Var() + "/vPref__12").exists());
    }

    // A first start: the bank thread writes both new Version.ini files (the
    // preference bank's first) before any description and any variable; the
    // descriptions come into place as a whole.
    void newVersionFilesComeFirst()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        int const Watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(Watch >= 0);
        QHash<int, QString> Folders;
        for (QString const &Folder : {P.Pref(), P.Var(), P.Root + "/QV_USER_INTERNAL"})
            Folders.insert(::inotify_add_watch(Watch, QFile::encodeName(Folder).constData(), IN_CREATE | IN_MOVED_TO),
                           QFileInfo(Folder).fileName());
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        Gain->LinearSetVarUnsigned(Src, 7, 2);
        R.Fat->FlushAndStopBanks();
        QStringList Created;
        alignas(struct inotify_event) char Buffer[16384];
        for (ssize_t Got; (Got = ::read(Watch, Buffer, sizeof(Buffer))) > 0;)
            for (ssize_t Offset = 0; Offset < Got;)
            {
                auto const *Event = reinterpret_cast<struct inotify_event const *>(Buffer + Offset);
                QString const Name = QString::fromUtf8(Event->name);
                if (!Name.endsWith(".lock") && !Name.startsWith(".") && !Name.contains(".tmp-"))
                    Created.append(Folders.value(Event->wd) + "/" + Name);
                Offset += sizeof(struct inotify_event) + Event->len;
            }
        ::close(Watch);
        QVERIFY2(Created.size() >= 4, qPrintable(Created.join(" ")));
        QCOMPARE(Created.at(0), QString("SavePrefVarFileBank/Version.ini"));
        QCOMPARE(Created.at(1), QString("SaveVarFileBank/Version.ini"));
        // The descriptions reach their folder's name whole, staged beside it.
        QVERIFY2(Created.indexOf("QV_USER_INTERNAL/SaveDimensionsFileBank.new") > 1, qPrintable(Created.join(" ")));
        QVERIFY2(Created.indexOf("QV_USER_INTERNAL/SaveDimensionsFileBank") >
                     Created.indexOf("QV_USER_INTERNAL/SaveDimensionsFileBank.new"),
                 qPrintable(Created.join(" ")));
        QVERIFY2(Created.indexOf("SaveVarFileBank/vGain__10") > 1, qPrintable(Created.join(" ")));
    }

    void noVersionFileReadsBinaryJson()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        QVERIFY(QFile::remove(P.Var() + "/Version.ini"));
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        QSignalSpy Done(R.Main.get(), &CLASS_VARS_BANK_FILE::SIGNAL_RecallDone);
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        QCOMPARE(Done.at(0).at(0).toString(), QString("0.0.0"));
        // A new Version.ini is written by the bank's thread, first.
        R.Fat->FlushBanks();
        QCOMPARE(QSettings(P.Var() + "/Version.ini", QSettings::IniFormat).value("TYPE").toInt(), 2);
    }

    // Version.ini ends as the two QSettings writes of the version and the
    // type would leave it, whatever form it had; a file already in that
    // form is not written again.
    void versionFileEndsAsQSettingsWrites_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("same") << QByteArray("[General]\nTYPE=2\nVERSION=1.2.3\n");
        QTest::newRow("older version") << QByteArray("[General]\nTYPE=2\nVERSION=1.0.0\n");
        QTest::newRow("other type") << QByteArray("[General]\nTYPE=1\nVERSION=1.2.3\n");
        QTest::newRow("keys swapped") << QByteArray("[General]\nVERSION=1.2.3\nTYPE=2\n");
        QTest::newRow("other key") << QByteArray("[General]\nTYPE=2\nVERSION=1.2.3\nX=1\n");
        QTest::newRow("comment") << QByteArray("; c\n[General]\nTYPE=2\nVERSION=1.2.3\n");
        QTest::newRow("quoted") << QByteArray("[General]\nTYPE=2\nVERSION=\"1.2.3\"\n");
        QTest::newRow("escaped") << QByteArray("[General]\nTYPE=2\nVERSION=1\\x2e2.3\n");
        QTest::newRow("crlf") << QByteArray("[General]\r\nTYPE=2\r\nVERSION=1.2.3\r\n");
        QTest::newRow("padded type") << QByteArray("[General]\nTYPE=02\nVERSION=1.2.3\n");
        QTest::newRow("no end of line") << QByteArray("[General]\nTYPE=2\nVERSION=1.2.3");
        QTest::newRow("list") << QByteArray("[General]\nTYPE=2\nVERSION=1, 2\n");
    }
    void versionFileEndsAsQSettingsWrites()
    {
        QFETCH(QByteArray, before);
        QString const Ini = P.Var() + "/Version.ini";
        QVERIFY(QDir().mkpath(P.Var()));
        // What the version read and the two writes make of the same file elsewhere.
        QTemporaryDir Other;
        QString const Copy = Other.path() + "/Version.ini";
        if (!before.isEmpty())
        {
            WriteFile(Ini, before);
            WriteFile(Copy, before);
        }
        QString const OldVersion = QSettings(Copy, QSettings::IniFormat).value("VERSION").toString();
        QSettings(Copy, QSettings::IniFormat).setValue("VERSION", "1.2.3");
        QSettings(Copy, QSettings::IniFormat).setValue("TYPE", 2);
        QByteArray const Expected = ReadFile(Copy);
        // An hour old: a write makes it new.
        if (!before.isEmpty())
            SetFolderAge(Ini, 3600);
        // What is synced on its own (a file system's sync aside).
        QMutex SyncedLock;
        QStringList Synced;
        UTILS_SetSyncCallForTests([&](int Fd, bool Whole) {
            if (!Whole)
            {
                QMutexLocker Locker(&SyncedLock);
                Synced << QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(Fd)).symLinkTarget();
            }
            return Whole ? (::syncfs(Fd) == 0 ? 0 : errno) : (::fsync(Fd) == 0 ? 0 : errno);
        });

        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            QSignalSpy Done(R.Main.get(), &CLASS_VARS_BANK_FILE::SIGNAL_RecallDone);
            R.Start(&LiveIndexes);
            QCOMPARE(Done.count(), 1);
            QCOMPARE(Done.at(0).at(0).toString(), OldVersion.isEmpty() ? QString("0.0.0") : OldVersion);
        }
        UTILS_SetSyncCallForTests(nullptr);
        // Written by QSettings (whole, under a temporary name, renamed): the
        // file and its name synced.
        if (!before.isEmpty() && !BankFile::ReadVersionIni(before, false).Plain)
        {
            QString const Real = QFileInfo(Ini).canonicalFilePath();
            QVERIFY2(Synced.contains(Real) && Synced.contains(QFileInfo(Real).path()), qPrintable(Synced.join(' ')));
        }
        QCOMPARE(ReadFile(Ini), Expected);
        QCOMPARE(QFileInfo(Ini).permissions(), QFileInfo(Copy).permissions());
        qint64 const Age = QFileInfo(Ini).lastModified().secsTo(QDateTime::currentDateTime());
        if (QByteArray(QTest::currentDataTag()) == "same")
            QVERIFY2(Age > 3000, "written again");
        else
            QVERIFY2(Age < 600, "not written");
        QCOMPARE(TakeErrors(), QString());
    }

    void unusableVersionLeavesBankUntouched_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("too recent") << "3";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("negative") << "-1";
        QTest::newRow("unreadable") << "dir";
    }
    void unusableVersionLeavesBankUntouched()
    {
        QFETCH(QString, what);
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        // An old folder of an unknown variable would normally go.
        QVERIFY(QDir().mkpath(P.Var() + "/vOld__99"));
        WriteFile(P.Var() + "/vOld__99/1.json", "x");
        SetFolderAge(P.Var() + "/vOld__99", 20 * 86400);
        QString const Ini = P.Var() + "/Version.ini";
        if (what == "dir")
        {
            QVERIFY(QFile::remove(Ini));
            QVERIFY(QDir().mkpath(Ini));
        }
        else
        {
            WriteFile(Ini, "[General]\nVERSION=9.9\nTYPE=" + what.toLatin1() + "\n");
            // Another program's file, of another time: QSettings keeps what it
            // read of a path and reads it again only when its size or time
            // changed, and "abc" is as long as the type the first run wrote
            // (within the same millisecond on a fast disk).
            SetFolderAge(Ini, 60);
        }
        QMap<QString, QByteArray> const Before = Snapshot(P.Var());

        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        QSignalSpy Saved(R.Main.get(), &CLASS_ABSTRACT_VARS_BANK::SaveVarIsDone);
        R.Start(&LiveIndexes);
        QVERIFY(R.Main->IsLeftUntouched());
        QVERIFY(!R.Main->GetBankValidity());
        QString const Traces = TakeErrors();
        QVERIFY2(Traces.contains(BankSource + "LoadAll() Line ") &&
                     Traces.contains("Bank FILE_BANK has no usable save type in " + P.Var() +
                                     "/Version.ini: nothing loaded, nothing deleted, the bank is not written during "
                                     "this run"),
                 qPrintable(Traces));
        if (what == "3")
            QVERIFY(Traces.contains(BankSource + "GetSaveTypeFromIniFile() Line ") &&
                    Traces.contains("Save type unknow (too recent) : 3"));
        if (what == "dir")
            QVERIFY(Traces.contains("Invalid ini file, unable retreive the save type"));
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 0u);
        Gain->LinearSetVarUnsigned(Src, 9, 1);
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QTRY_COMPARE(Saved.count(), 1);
        QCOMPARE(Saved.at(0).at(1).toBool(), false);
        R.Fat->FlushAndStopBanks();
        QCOMPARE(Snapshot(P.Var()), Before);
        // The preference bank is still in use.
        QVERIFY(R.Pref->GetBankValidity());
    }

    void saveBeforeRecallDoneIsRefused()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        QSignalSpy Saved(R.Main.get(), &CLASS_ABSTRACT_VARS_BANK::SaveVarIsDone);
        R.Main->SaveVar(Gain);
        QCOMPARE(Saved.count(), 1);
        QCOMPARE(Saved.at(0).at(1).toBool(), false);
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QVERIFY(!QDir(P.Var() + "/vGain__10").exists());
    }

    void pendingFromRequestUntilWritten()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        FakeClock Clock;
        R.UseClock(Clock);
        auto *Slow = R.Add(MakeUnsigned(10, "vSlow", nullptr, 5));
        R.Start();
        QSignalSpy Saved(R.Main.get(), &CLASS_ABSTRACT_VARS_BANK::SaveVarIsDone);
        Slow->LinearSetVarUnsigned(Src, 3, 0);
        // Pending at once, before the bank thread has seen the request.
        QVERIFY(Slow->GetMemInfo()->IsBeingSaved());
        Clock.Advance(1900);
        R.Pass();
        // Level 5 waits two seconds of quiet: still pending, nothing written.
        QVERIFY(Slow->GetMemInfo()->IsBeingSaved());
        QVERIFY(JsonFiles(P.Var() + "/vSlow__10").isEmpty());
        // The exit flush writes it at once.
        R.Fat->FlushAndStopBanks();
        QVERIFY(!Slow->GetMemInfo()->IsBeingSaved());
        QStringList const Files = JsonFiles(P.Var() + "/vSlow__10");
        QCOMPARE(Files.size(), 1);
        QJsonObject const Json =
            BankDataToJson(ReadFile(P.Var() + "/vSlow__10/" + Files.first()), CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QVERIFY(QJsonDocument(Json).toJson().contains("3"));
    }

    // A factory reset's intent found by a start: whole, what it holds is
    // made (renames, files) and it goes; cut short at any byte, nothing of
    // it is made and it goes.
    void resetIntentAtStart_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << true;
        QTest::newRow("cut short") << false;
    }
    void resetIntentAtStart()
    {
        QFETCH(bool, whole);
        QString const Banks = P.Root + "/banks";
        QVERIFY(QDir().mkpath(Banks + "/Erased/vA__1"));
        QVERIFY(QDir().mkpath(Banks + "/Kept"));
        BankFile::T_RESET_INTENT Intent;
        QByteArray Intents;
        {
            BankFile::T_HELD const Parent(QFile::encodeName(Banks));
            BankFile::PlanPutAway(Parent, "Erased", false, Intent);
            Intent.Files.push_back({"Kept", "vB__2", "7.json", "reset value"});
            QCOMPARE(BankFile::WriteResetIntent(Parent, Intent, nullptr), 0);
            QCOMPARE(BankFile::ResetIntentState(), 2);
            Intents = ReadFile(Banks + "/.reset");
        }
        QCOMPARE(int(Intent.Renames.size()), 1);
        QCOMPARE(Intent.Renames.front().second, QByteArray("Erased.erased-0"));
        QList<QByteArray> Cases;
        if (whole)
            Cases.append(Intents);
        else
            for (int Cut = 0; Cut < Intents.size(); ++Cut)
                Cases.append(Intents.left(Cut));
        for (QByteArray const &Case : Cases)
        {
            WriteFile(Banks + "/.reset", Case);
            BankFile::T_HELD const Parent(QFile::encodeName(Banks));
            BankFile::RecoverResetIntent(Parent);
            QVERIFY(!QFileInfo::exists(Banks + "/.reset"));
            QCOMPARE(QFileInfo::exists(Banks + "/Erased.erased-0/vA__1"), whole);
            QCOMPARE(QFileInfo::exists(Banks + "/Erased/vA__1"), !whole);
            QCOMPARE(ReadFile(Banks + "/Kept/vB__2/7.json"), QByteArray(whole ? "reset value" : ""));
        }
    }

    // A factory reset whose kept bank cannot fold its journal first is held
    // whole: a start would replay that journal's older records over the
    // reset's values, leaving a mixed reset. Nothing of it is stored, it
    // is said, and a start finds every setting as it was.
    void resetHeldWhenItsFoldFails()
    {
        QByteArray const Before = NameData("before");
        QVERIFY(!Before.isEmpty());
        // The fold of "before" into vName's folder fails at its sync; every
        // other sync (the journal's, the reset's) is made.
        QString const BeforeTemporary = BankFileName(Before) + ".tmp-*";
        UTILS_SetSyncCallForTests([&](int Fd, bool Whole) {
            char Link[4096];
            ssize_t const Length =
                ::readlink(qPrintable(QStringLiteral("/proc/self/fd/%1").arg(Fd)), Link, sizeof Link);
            QString const Path = Length > 0 ? QString::fromLocal8Bit(Link, int(Length)) : QString();
            QString const Folder = Path.endsWith("/vName__11") ? Path : QFileInfo(Path).path();
            if (Folder.endsWith("/vName__11") &&
                !QDir(Folder).entryList({BeforeTemporary}, QDir::Files | QDir::Hidden).isEmpty())
                return EIO;
            return Whole ? (::syncfs(Fd) == 0 ? 0 : errno) : (::fsync(Fd) == 0 ? 0 : errno);
        });
        quint32 Group = 0;
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
            auto *Pref = R.Add(MakeUnsigned(12, "vPref", nullptr, 2));
            R.Start(&LiveIndexes);
            Gain->LinearSetVarUnsigned(Src, 7, 2);
            Name->LinearSetString(Src, "first", 0);
            Pref->LinearSetVarUnsigned(Src, 5, 0);
            R.Fat->FlushBanks();
            Name->LinearSetString(Src, "before", 0);
            R.Fat->FlushBanks();
            QVERIFY(QFileInfo(P.Var() + "/.journal").size() > 0);
            TakeErrors();
            VARSMEMFAT_BeginStoreGroup();
            Group = VARSMEMFAT_CurrentStoreGroup();
            VARSMEMFAT_HoldStoreGroup(Group);
            Gain->LinearSetVarUnsigned(Src, 0, 2);
            Name->LinearSetString(Src, "reset", 0);
            VARSMEMFAT_EndStoreGroup();
            // The preference bank erased by the reset: held with the rest.
            R.Fat->StartReset({"FILE_PREF_BANK"}, Group)->Wait();
            QString const Trace = TakeErrors();
            QCOMPARE(R.Fat->ResetState(), 0);
            QVERIFY(!R.Fat->BanksHaveBeenErased("FILE_PREF_BANK"));
            QVERIFY2(Trace.contains("Can't store the factory reset in ") &&
                         Trace.contains("the journal of FILE bank FILE_BANK could not be stored in its files first") &&
                         Trace.contains("nothing of the reset is stored"),
                     qPrintable(Trace));
            QVERIFY(!QFileInfo::exists(P.Root + "/QV_USER_INTERNAL/.reset"));
        }
        VARSMEMFAT_LetGoStoreGroup(Group);
        UTILS_SetSyncCallForTests(nullptr);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        auto *Pref = R.Add(MakeUnsigned(12, "vPref", nullptr, 2));
        R.Start(&LiveIndexes);
        QCOMPARE(Name->LinearGetString(Src, 0), QString("before"));
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        QCOMPARE(Pref->LinearGetVarUnsignedValue(Src, 0), 5u);
    }

    // A long record is written a piece at a time, the change gate let go
    // between pieces: a process's end asked for meanwhile (a second signal
    // during a stop) waits for one piece, not for the whole record, and
    // the record reads back whole once written.
    void longRecordLetsTheGateGoBetweenPieces()
    {
        QVERIFY(QDir().mkpath(P.Var()));
        BankFile::T_HELD const Held(QFile::encodeName(P.Var()));
        BankFile::T_JOURNAL Journal(&Held, ".journal");
        QByteArray Record;
        for (int I = 0; Record.size() < 300 * 1024; ++I)
            Record += QByteArray::number(I * 7919) + ',';
        std::atomic<int> Pieces{0};
        std::atomic<int> GateHeld{0};
        BankFile::SetAppendPieceHookForTests([&] {
            ++Pieces;
            // Another change takes the gate now, not once the record is
            // written (a gate still held lets it go later: then counted).
            auto Free = std::make_shared<std::promise<void>>();
            std::future<void> Taken = Free->get_future();
            std::thread([Free] {
                BankFile::T_CHANGE_GATE const Gate;
                Free->set_value();
            }).detach();
            if (Taken.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
                ++GateHeld;
        });
        bool PlacedWhole = false;
        int const Error = Journal.Append(Record, [&] { PlacedWhole = Pieces.load() > 0; });
        BankFile::SetAppendPieceHookForTests(nullptr);
        QCOMPARE(Error, 0);
        QVERIFY(PlacedWhole);
        QVERIFY2(Pieces.load() >= 10, qPrintable(QString::number(Pieces.load())));
        QCOMPARE(GateHeld.load(), 0);
        QCOMPARE(BankFile::T_JOURNAL::Read(Held, ".journal"), QList<QByteArray>{Record});
    }

    // A batch is formed only while no action is under way, and an action
    // that begins meanwhile waits until the batch's values are read: a
    // batch never holds part of an action.
    // An action's settings are one record only within one bank: one that
    // spans two banks is said (once an action); one bank's, or a held
    // action's (a reset, one record of its own), is not.
    void actionSpanningTwoBanksIsSaid()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Main = R.Add(MakeUnsigned(10, "vMain", nullptr, 1));
        auto *Other = R.Add(MakeUnsigned(10, "vOther", nullptr, 1));
        auto *Pref = R.Add(MakeUnsigned(10, "vPref", nullptr, 2));
        R.Start();
        TakeErrors();
        struct T_CASE
        {
            char const *Name;
            bool Spans;
            bool Held;
        };
        for (T_CASE const &Case : {T_CASE{"one bank", false, false}, T_CASE{"two banks", true, false},
                                   T_CASE{"two banks, held", true, true}})
        {
            VARSMEMFAT_BeginStoreGroup();
            quint32 const Group = VARSMEMFAT_CurrentStoreGroup();
            if (Case.Held)
                VARSMEMFAT_HoldStoreGroup(Group);
            auto *Second = Case.Spans ? Pref : Other;
            Main->LinearSetVarUnsigned(Src, 1 + Main->LinearGetVarUnsignedValue(Src, 0), 0);
            Second->LinearSetVarUnsigned(Src, 1 + Second->LinearGetVarUnsignedValue(Src, 0), 0);
            Main->LinearSetVarUnsigned(Src, 1 + Main->LinearGetVarUnsignedValue(Src, 0), 0);
            VARSMEMFAT_EndStoreGroup();
            if (Case.Held)
                VARSMEMFAT_LetGoStoreGroup(Group);
            QString const Trace = TakeErrors();
            QCOMPARE(Trace.count("an action's settings span two banks"), Case.Spans && !Case.Held ? 1 : 0);
            if (Case.Spans && !Case.Held)
                QVERIFY2(Trace.contains("(vPref in FILE_PREF_BANK)"), qPrintable(Trace));
        }
    }

    void batchAndStoreGroupExcludeEachOther()
    {
        {
            VARSMEMFAT_STORE_GROUP const Group;
            VARSMEMFAT_BATCH_FORMING const Forming;
            QVERIFY(!Forming.IsTaken());
        }
        VARSMEMFAT_BATCH_FORMING Forming;
        QVERIFY(Forming.IsTaken());
        std::atomic<bool> Released{false};
        std::atomic<bool> SawReleased{false};
        std::unique_ptr<QThread> Action(QThread::create([&] {
            VARSMEMFAT_STORE_GROUP const Group;
            SawReleased = Released.load();
        }));
        Action->start();
        QTRY_COMPARE(VARSMEMFAT_GroupsWaitingForABatch(), 1);
        QCOMPARE(VARSMEMFAT_OpenStoreGroups(), 0);
        Released = true;
        Forming.Release();
        QVERIFY(Action->wait(10000));
        QVERIFY(SawReleased.load());
        QCOMPARE(VARSMEMFAT_OpenStoreGroups(), 0);
    }

    // A slow level waits for quiet, but a second at most after the first
    // request since it was stored: a crash never loses an acknowledged value
    // older than that, however long the changes go on.
    void slowLevelWaitsForQuiet()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        FakeClock Clock;
        R.UseClock(Clock);
        auto *Slow = R.Add(MakeUnsigned(10, "vSlow", nullptr, 6));
        R.Start();
        Slow->LinearSetVarUnsigned(Src, 1, 0);
        R.Pass();
        Clock.Advance(500);
        R.Pass();
        Slow->LinearSetVarUnsigned(Src, 2, 0);
        // Behind the request: its wait for quiet starts again, within the
        // second since the first.
        R.Pass();
        Clock.Advance(400);
        R.Pass();
        QVERIFY(JsonFiles(P.Var() + "/vSlow__10").isEmpty());
        QVERIFY(Slow->GetMemInfo()->IsBeingSaved());
        Clock.Advance(200);
        R.Pass();
        QTRY_VERIFY(!Slow->GetMemInfo()->IsBeingSaved());
        QTRY_COMPARE(StoredUnsigned(P.Var() + "/vSlow__10"), qint64(2));
        // A change after the store waits again: a second from it.
        Slow->LinearSetVarUnsigned(Src, 3, 0);
        R.Pass();
        Clock.Advance(900);
        R.Pass();
        QCOMPARE(StoredUnsigned(P.Var() + "/vSlow__10"), qint64(2));
        Clock.Advance(200);
        R.Pass();
        QTRY_COMPARE(StoredUnsigned(P.Var() + "/vSlow__10"), qint64(3));
    }

    // A setting written all along keeps the bank from ever being idle: its
    // records still reach the bank's files within the fold's bound (2 s of
    // the bank's clock, then one fold), again and again.
    void streamIsFoldedWithinItsBound()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        FakeClock Clock;
        R.UseClock(Clock);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        auto *Waits = R.Add(MakeUnsigned(10, "vWaits", nullptr, 1));
        R.Start();
        Clock.Advance(350);
        // An action's setting held all along: something always waits.
        VARSMEMFAT_BeginStoreGroup();
        Waits->LinearSetVarUnsigned(Src, 1, 0);
        quint32 const Group = VARSMEMFAT_CurrentStoreGroup();
        VARSMEMFAT_HoldStoreGroup(Group);
        VARSMEMFAT_EndStoreGroup();
        QString const Note = P.Var() + "/.folded";
        QString const Folder = P.Var() + "/vGain__10";
        quint64 Folded = 0;
        // A record every 301 ms: the first at step 1, the bound passed at
        // step 8; the next record not folded is step 9's, its bound passed
        // at step 16.
        for (int Step = 1; Step <= 17; ++Step)
        {
            Gain->LinearSetVarUnsigned(Src, unsigned(Step), 0);
            Clock.Advance(301);
            R.Pass();
            if (Step == 8 || Step == 16)
            {
                QTRY_COMPARE(StoredUnsigned(Folder), qint64(Step));
                QTRY_VERIFY(QFileInfo::exists(Note) && BankFile::DecodeFolded(ReadFile(Note)).Number > Folded);
                quint64 const Now = BankFile::DecodeFolded(ReadFile(Note)).Number;
                if (Folded != 0)
                    QCOMPARE(Now, Folded + 8);
                Folded = Now;
            }
            else if (Step < 8)
                QCOMPARE(StoredUnsigned(Folder), qint64(-1));
            else
                QCOMPARE(StoredUnsigned(Folder), qint64(Step < 16 ? 8 : 16));
        }
        QVERIFY(QFileInfo(P.Var() + "/.journal").size() > 0);
        VARSMEMFAT_LetGoStoreGroup(Group);
    }

    void throttledSavesKeepLastValue()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        FakeClock Clock;
        R.UseClock(Clock);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        R.Start();
        Clock.Advance(350); // past the interval since registration
        QSignalSpy Saved(R.Main.get(), &CLASS_ABSTRACT_VARS_BANK::SaveVarIsDone);
        Gain->LinearSetVarUnsigned(Src, 1, 0);
        R.Pass();
        Gain->LinearSetVarUnsigned(Src, 2, 0);
        // Written at once, then at most once in its interval.
        R.Pass();
        QVERIFY(Gain->GetMemInfo()->IsBeingSaved());
        Clock.Advance(301);
        R.Pass();
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QTRY_VERIFY(Saved.count() >= 1);
        QVERIFY(Saved.last().at(1).toBool());
        QStringList const Files = JsonFiles(P.Var() + "/vGain__10");
        QCOMPARE(Files.size(), 1);
        QByteArray const Data = ReadFile(P.Var() + "/vGain__10/" + Files.first());
        QCOMPARE(Files.first(), BankFileName(Data));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Back(new CLASS_VARS_UNSIGNED<unsigned int>(
            BankDataToJson(Data, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON), nullptr, nullptr));
        QVERIFY(Back->IsValid());
        QCOMPARE(Back->LinearGetVarUnsignedValue(Src, 0), 2u);
    }

    void strayFilesGoOnNextSave()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        QVERIFY(QDir().mkpath(P.Var() + "/vGain__10"));
        WriteFile(P.Var() + "/vGain__10/123.json", "old");
        WriteFile(P.Var() + "/vGain__10/notes.txt", "x");
        R.Start();
        Gain->LinearSetVarUnsigned(Src, 4, 0);
        R.Fat->FlushAndStopBanks();
        QStringList const Files = JsonFiles(P.Var() + "/vGain__10");
        QCOMPARE(Files.size(), 1);
        QCOMPARE(Files.first(), BankFileName(ReadFile(P.Var() + "/vGain__10/" + Files.first())));
    }

    void failedWriteIsRetried()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        // A file in place of the variable's folder makes every write fail.
        QString const Folder = P.Var() + "/vGain__10";
        WriteFile(Folder, "blocker");
        R.Start();
        Gain->LinearSetVarUnsigned(Src, 6, 0);
        // Its batch is in the journal, synced: stored (a start after a kill
        // reads it), its file not made; the fold's failure is said.
        QString Trace;
        QTRY_VERIFY_WITH_TIMEOUT((Trace += TakeErrors()).contains("cannot store settings in"), 20000);
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QVERIFY(QFileInfo(P.Var() + "/.journal").size() > 0);
        QVERIFY(QFile::remove(Folder));
        // The fold is tried again: the file is made, the journal emptied.
        QTRY_COMPARE_WITH_TIMEOUT(JsonFiles(Folder).size(), 1, 20000);
        QTRY_COMPARE(QFileInfo(P.Var() + "/.journal").size(), qint64(0));
        // Said once for every attempt that failed, and once when it is stored.
        QTRY_VERIFY_WITH_TIMEOUT((Trace += TakeErrors()).contains("settings stored again in"), 20000);
        QCOMPARE(Trace.count("cannot store settings in " + P.Var() + ": Not a directory"), 1);
        QCOMPARE(Trace.count("settings stored again in " + P.Var()), 1);
    }

    // A write cut short left a newer file whose name lies about its empty
    // content: the older whole file is recalled, and both stay until the
    // next store replaces them.
    void emptyNewerFileFallsBackToOlder()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        QString const Folder = P.Var() + "/vGain__10";
        QStringList const Good = JsonFiles(Folder);
        QCOMPARE(Good.size(), 1);
        SetFolderAge(Folder + "/" + Good.first(), 3600);
        WriteFile(Folder + "/42305.json", QByteArray());
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
            auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            R.Start(&LiveIndexes);
            QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
            QVERIFY(QFile::exists(Folder + "/" + Good.first()));
            QString const Trace = TakeErrors();
            QVERIFY2(Trace.contains("CRC16 (0) is not coherent for file " + Folder + "/42305.json"), qPrintable(Trace));
            Gain->LinearSetVarUnsigned(Src, 8, 2);
        }
        QCOMPARE(JsonFiles(Folder).size(), 1);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 8u);
    }

    // The value of an unsigned variable in its only stored file; -1 when the
    // folder does not hold exactly one file.
    static qint64 StoredUnsigned(QString const &Folder)
    {
        QStringList const Files = JsonFiles(Folder);
        if (Files.size() != 1)
            return -1;
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Back(new CLASS_VARS_UNSIGNED<unsigned int>(
            BankDataToJson(ReadFile(Folder + "/" + Files.first()), CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR), nullptr,
            nullptr));
        return Back->IsValid() ? qint64(Back->LinearGetVarUnsignedValue(Src, 0)) : -1;
    }

    void burstOfRequestsKeepsLastValueAndLaterOnes()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        R.Start();
        QString const Folder = P.Var() + "/vGain__10";
        // Requests while a save is on its way ride on it: the last one is written.
        for (unsigned int Value = 1; Value <= 300; ++Value)
            Gain->LinearSetVarUnsigned(Src, Value, 0);
        QTRY_COMPARE_WITH_TIMEOUT(StoredUnsigned(Folder), qint64(300), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Gain->GetMemInfo()->IsBeingSaved(), 20000);
        // After the write, a new request is carried to the bank again.
        Gain->LinearSetVarUnsigned(Src, 301, 0);
        QTRY_COMPARE_WITH_TIMEOUT(StoredUnsigned(Folder), qint64(301), 20000);
        // And one that comes right after the flush of the exit path too.
        Gain->LinearSetVarUnsigned(Src, 302, 0);
        R.Fat->FlushAndStopBanks();
        QCOMPARE(StoredUnsigned(Folder), qint64(302));
    }

    void saveAfterEraseAndReenableIsWritten()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        R.Start();
        QTest::qWait(350); // past the interval since registration
        Gain->LinearSetVarUnsigned(Src, 5, 0);
        // The erase is queued behind the save; the request after it must not
        // count on the save queued before it.
        R.Fat->SetVarSaveState(Gain, false);
        R.Fat->SetVarSaveState(Gain, true);
        Gain->LinearSetVarUnsigned(Src, 6, 0);
        QTRY_COMPARE_WITH_TIMEOUT(StoredUnsigned(P.Var() + "/vGain__10"), qint64(6), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Gain->GetMemInfo()->IsBeingSaved(), 20000);
    }

    void writeFailedAtFlushIsRetriedOnNextRequest()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        QString const Folder = P.Var() + "/vGain__10";
        WriteFile(Folder, "blocker");
        R.Start();
        Gain->LinearSetVarUnsigned(Src, 6, 0);
        // The flush's fold fails to write its file and stops the save
        // timer; its record is synced: the setting is stored, in the log.
        R.Fat->FlushBanks();
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QVERIFY(QFileInfo(P.Var() + "/.journal").size() > 0);
        QVERIFY(QFile::remove(Folder));
        Gain->LinearSetVarUnsigned(Src, 7, 0);
        QTRY_COMPARE_WITH_TIMEOUT(StoredUnsigned(Folder), qint64(7), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Gain->GetMemInfo()->IsBeingSaved(), 20000);
    }

    void foldersRecallOnlyTheirOwnVariable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<unsigned int>("revision");
        QTest::addColumn<bool>("recalled");
        QTest::newRow("same") << "vGain" << 10u << 0u << true;
        QTest::newRow("renamed, same id and letter") << "vGainNew" << 10u << 0u << false;
        QTest::newRow("name is a prefix") << "vGai" << 10u << 0u << false;
        QTest::newRow("other id") << "vGain" << 12u << 0u << false;
        QTest::newRow("other revision") << "vGain" << 10u << 1u << false;
    }
    void foldersRecallOnlyTheirOwnVariable()
    {
        QFETCH(QString, name);
        QFETCH(unsigned int, id);
        QFETCH(unsigned int, revision);
        QFETCH(bool, recalled);
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QMap<QString, QByteArray> const Before = Snapshot(P.Var() + "/vGain__10");
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(id, name, &Index4, 1, revision));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), recalled ? 7u : 0u);
        R.Fat->FlushAndStopBanks();
        // A recent folder that is not recalled stays as it is.
        QCOMPARE(Snapshot(P.Var() + "/vGain__10"), Before);
    }

    // A variable's folder is whatever QDir lists as a folder under its name.
    // Files are read whole whatever their size (the read buffer grows).
    void filesReadWhole()
    {
        QVERIFY(QDir().mkpath(P.Var() + "/sizes"));
        for (int Size : {0, 1, 65535, 65536, 65537, 131072, 300001})
        {
            QByteArray Data(Size, '\0');
            for (int I = 0; I < Size; ++I)
                Data[I] = char((I * 7 + Size) & 0xFF);
            QString const Path = P.Var() + "/sizes/" + BankFileName(Data);
            WriteFile(Path, Data);
            QByteArray Content;
            QVERIFY(CheckFileValidity(QFileInfo(Path), Content));
            QCOMPARE(Content.size(), Size);
            QVERIFY(Content == Data);
            QVERIFY(QFile::remove(Path));
        }
    }

    // A variable's folder is its name, "__" and its identifier in decimal.
    void varFolderNames()
    {
        for (unsigned int Id : {0u, 7u, 10u, 99u, 100u, 123456789u, 4294967295u})
            for (QString const &Name : {QString("vGain"), QString("x"), QString::fromUtf8("v\xc3\xa9_2")})
            {
                std::unique_ptr<CLASS_VARS> Var(MakeUnsigned(Id, Name, nullptr, 1));
                QCOMPARE(GetVarDirName(Var.get()), Name + "__" + QString::number(Id));
            }
    }

    void folderKindsAsQDirLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("recalled");
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("link to a folder") << "dirlink" << true;
        QTest::newRow("link to a file") << "filelink" << false;
        QTest::newRow("broken link") << "broken" << false;
        QTest::newRow("file") << "file" << false;
        QTest::newRow("stored file through a link") << "storedlink" << true;
    }
    void folderKindsAsQDirLists()
    {
        QFETCH(QString, kind);
        QFETCH(bool, recalled);
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QString const Folder = P.Var() + "/vGain__10";
        QString const Moved = P.Root + "/elsewhere";
        QVERIFY(QDir().rename(Folder, Moved));
        QString const Stored = JsonFiles(Moved).first();
        if (kind == "folder")
            QVERIFY(QDir().rename(Moved, Folder));
        else if (kind == "dirlink")
            QVERIFY(QFile::link(Moved, Folder));
        else if (kind == "filelink")
            QVERIFY(QFile::link(Moved + "/" + Stored, Folder));
        else if (kind == "broken")
            QVERIFY(QFile::link(P.Root + "/missing", Folder));
        else if (kind == "file")
            QVERIFY(QFile::copy(Moved + "/" + Stored, Folder));
        else
        {
            QVERIFY(QDir().mkpath(Folder));
            QVERIFY(QFile::link(Moved + "/" + Stored, Folder + "/" + Stored));
        }
        QCOMPARE(QDir(P.Var()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains("vGain__10"),
                 kind == "folder" || kind == "dirlink" || kind == "storedlink");
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), recalled ? 7u : 0u);
        R.Fat->FlushAndStopBanks();
        TakeErrors();
    }

    void classMismatchIsNotRecalled()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeString(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetString(Src, 2), QString("def"));
    }

    void badCrcFileFallsBackToOlder()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QString const Folder = P.Var() + "/vGain__10";
        QString const Good = JsonFiles(Folder).first();
        SetFolderAge(Folder + "/" + Good, 3600);
        // A newer file with a different value whose name lies about its CRC.
        QByteArray Newer = ReadFile(Folder + "/" + Good);
        {
            std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Var(MakeUnsigned(10, "vGain", &Index4, 1));
            Var->LinearSetVarUnsigned(Src, 8, 2);
            Newer = JsonToBankData(Var->ToJson(), CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        }
        int const Crc = BankFileName(Newer).chopped(5).toInt();
        WriteFile(Folder + QString("/%1.json").arg((Crc + 1) & 0xFFFF), Newer);
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            R.Start(&LiveIndexes);
            QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
            QVERIFY(TakeErrors().contains(BankSource + "CheckFileValidity() Line "));
        }
        // Correctly named, the newer file wins.
        for (QString const &Name : JsonFiles(Folder))
            QFile::remove(Folder + "/" + Name);
        WriteFile(Folder + "/" + BankFileName(Newer), Newer);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 8u);
    }

    // Files whose declared sizes lie beyond their end, under their CRC name:
    // never decoded, traced, and the next older file is recalled.
    void corruptFileFallsBackToOlder_data()
    {
        QTest::addColumn<QString>("reproducer");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("folder");
        for (QString const File :
             {"bank-binary-json-20-bytes.bin", "bank-binary-json-huge-base-size.bin", "bank-cbor-huge-text-length.bin"})
            for (int Type : {1, 2})
                for (QString const Folder : {"vGain__10", "DIM/DIM_BANK_4", "INDEX/IDX_BANK_4"})
                    QTest::newRow(qPrintable(QString("%1 type %2 in %3").arg(File).arg(Type).arg(Folder)))
                        << File << Type << Folder;
    }
    void corruptFileFallsBackToOlder()
    {
        QFETCH(QString, reproducer);
        QFETCH(int, type);
        QFETCH(QString, folder);
        auto const Type = static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(type);
        StoreFirstRun(Type);
        QString const Folder = (folder.startsWith("vGain") ? P.Var() : P.Dim()) + "/" + folder;
        QStringList const Before = JsonFiles(Folder);
        QCOMPARE(Before.size(), 1);
        SetFolderAge(Folder + "/" + Before.first(), 3600);
        QByteArray const Bad = ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/bank/") + reproducer);
        QVERIFY(!Bad.isEmpty());
        QString const BadPath = Folder + "/" + BankFileName(Bad);
        WriteFile(BadPath, Bad);
        QString Refusal;
        QVERIFY(BankDataToJson(Bad, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON, &Refusal).isEmpty());
        QVERIFY(BankDataToJson(Bad, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR, &Refusal).isEmpty());
        QVERIFY(!Refusal.isEmpty() || reproducer.contains("binary"));

        Run R(P, Type);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        QVERIFY(R.Main->GetSavedDimensionsUsed());
        QString const Trace = TakeErrors();
        QVERIFY2(Trace.contains(BankSource + "DecodeStored() Line ") && Trace.contains(BadPath), qPrintable(Trace));
    }

    void cleanupAfterFourteenDays()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        QStringList const Names{"vGone__1", "vKept__2"};
        for (QString const &Name : Names)
        {
            QVERIFY(QDir().mkpath(P.Var() + "/" + Name));
            WriteFile(P.Var() + "/" + Name + "/1.json", "x");
        }
        SetFolderAge(P.Var() + "/vGone__1", 14 * 86400 + 60);
        SetFolderAge(P.Var() + "/vKept__2", 13 * 86400);
        // The stored variable's folder with no usable file, old too.
        QString const Gain = P.Var() + "/vGain__10";
        for (QString const &Name : JsonFiles(Gain))
            QFile::rename(Gain + "/" + Name, Gain + "/1.json");
        SetFolderAge(Gain, 15 * 86400);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        auto *GainVar = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        R.Start(&LiveIndexes);
        QVERIFY(!QDir(P.Var() + "/vGone__1").exists());
        QVERIFY(QDir(P.Var() + "/vKept__2").exists());
        QVERIFY(!QDir(Gain).exists());
        QCOMPARE(GainVar->LinearGetVarUnsignedValue(Src, 2), 0u);
        QCOMPARE(Name->LinearGetString(Src, 0), QString("hello"));
        // The variable is saved again into a new folder.
        GainVar->LinearSetVarUnsigned(Src, 1, 0);
        R.Fat->FlushAndStopBanks();
        QCOMPARE(JsonFiles(Gain).size(), 1);
    }

    // A folder is deleted only once every folder is read. Here the stored
    // variable's folder is a link into an old unknown folder that the load
    // deletes first: the variable is still recalled.
    void deletionWaitsForEveryRead()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        QString const Gain = P.Var() + "/vGain__10";
        QString const Old = P.Var() + "/aOld__1";
        QVERIFY(QDir().rename(Gain, Old));
        QVERIFY(QFile::link(Old, Gain));
        SetFolderAge(Old, 15 * 86400);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        auto *GainVar = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        R.Start(&LiveIndexes);
        QVERIFY(!QDir(Old).exists());
        QCOMPARE(GainVar->LinearGetVarUnsignedValue(Src, 2), 7u);
        QCOMPARE(Name->LinearGetString(Src, 0), QString("hello"));
        R.Fat->FlushAndStopBanks();
        TakeErrors();
    }

    void recallAcrossIndexShapes()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        {
            // One dimension grew from 4 to 8 values.
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index8, 1));
            R.Start(&LiveIndexes);
            QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
            QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 6), 0u);
            // Marked for saving under its new shape.
            QVERIFY(Gain->GetMemInfo()->IsBeingSaved());
            R.Fat->FlushAndStopBanks();
        }
        // Two dimensions against one: nothing recalled.
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4x4, 1));
        QSignalSpy Recalled(R.Main.get(), &CLASS_ABSTRACT_VARS_BANK::RecallVarIsDone);
        R.Start(&LiveIndexes);
        QCOMPARE(Recalled.count(), 1);
        QCOMPARE(Recalled.at(0).at(1).toBool(), false);
        QVERIFY(Gain->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty());
    }

    void enumeratedValuesAreTranslated()
    {
        QMap<int, QString> const OldNames{{0, "A"}, {3, "B"}};
        QMap<int, QString> const NewNames{{0, "A"}, {5, "B"}};
        CLASS_VARS_ENUM OldEnum("ENUM_BANK_T", &OldNames, nullptr, nullptr, 0);
        CLASS_VARS_ENUM NewEnum("ENUM_BANK_T", &NewNames, nullptr, nullptr, 0);
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Mode = R.Add(MakeUnsigned(20, "vMode", nullptr, 1, 0, &OldEnum, 10));
            R.Start();
            Mode->LinearSetVarUnsigned(Src, 3, 0);
            R.Fat->FlushAndStopBanks();
        }
        QVERIFY(QDir(P.Dim() + "/ENUM/ENUM_BANK_T").exists());
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Mode = R.Add(MakeUnsigned(20, "vMode", nullptr, 1, 0, &NewEnum, 10));
        R.Start();
        QVERIFY(R.Main->GetSavedDimensionsUsed());
        QCOMPARE(Mode->LinearGetVarUnsignedValue(Src, 0), 5u);
    }

    // Descriptions whose stored form is known ahead: a folder whose newest
    // file is exactly the form of the live object of its name gives that
    // object, anything else is decoded as always, and a known object that
    // decoding would tie to other (decoded) objects is decoded too. Told
    // apart by the recall of 7 stored at the first position: the stored
    // dimensions' enumeration says where it lands (stored C: live 2 * 2).
    void knownFormsServeOnlyExactFiles_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        // Older catalogue: same names, the enumeration reordered, one
        // dimension longer; the dimension using the enumeration keeps its form.
        QTest::newRow("older catalogue") << "older" << 2 * 2;
        QTest::newRow("same enumeration") << "same" << 0;
        // As above, but the enumeration folder has a newer file of the older form.
        QTest::newRow("newer file wins") << "newer" << 2 * 2;
        QTest::newRow("every form known") << "exact" << 0;
    }
    void knownFormsServeOnlyExactFiles()
    {
        QFETCH(QString, stored);
        QFETCH(int, position);
        auto const Type = CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON;
        QMap<int, QString> const NewNames{{0, "A"}, {1, "B"}, {2, "C"}};
        QMap<int, QString> const OldNames{{0, "C"}, {1, "A"}, {2, "B"}};
        CLASS_VARS_ENUM const NewEnum("ENUM_BANK_K", &NewNames, nullptr, nullptr, 0);
        CLASS_VARS_ENUM const OldEnum("ENUM_BANK_K", &OldNames, nullptr, nullptr, 0);
        CLASS_VARS_DIM const NewK("DIM_BANK_K", 0, 2, &NewEnum, 0);
        CLASS_VARS_DIM const OldK("DIM_BANK_K", 0, 2, &OldEnum, 0);
        CLASS_VARS_DIM const NewW("DIM_BANK_W", 0, 1, nullptr, 0);
        CLASS_VARS_DIM const OldW("DIM_BANK_W", 0, 2, nullptr, 0);
        CLASS_VARS_INDEX const NewIndex("IDX_BANK_K", {&NewK, &NewW}, 0);
        CLASS_VARS_INDEX const OldIndex("IDX_BANK_K", {&OldK, &OldW}, 0);
        CLASS_VARS_INDEX const MixedIndex("IDX_BANK_K", {&NewK, &OldW}, 0);
        QCOMPARE(JsonToBankData(NewK.ToJson(), Type), JsonToBankData(OldK.ToJson(), Type));
        CLASS_VARS_INDEX const *const StoredIndex = stored == "older"   ? &OldIndex
                                                    : stored == "exact" ? &NewIndex
                                                                        : &MixedIndex;
        {
            Run R(P, Type);
            auto *Var = R.Add(MakeUnsigned(30, "vKind", StoredIndex, 1));
            R.Start();
            Var->LinearSetVarUnsigned(Src, 7, 0);
            R.Fat->FlushAndStopBanks();
        }
        QString const EnumFolder = P.Dim() + "/ENUM/ENUM_BANK_K";
        if (stored == "newer")
        {
            QStringList const Files = JsonFiles(EnumFolder);
            QCOMPARE(Files.size(), 1);
            SetFolderAge(EnumFolder + "/" + Files.first(), 3600);
            QByteArray const Older = JsonToBankData(OldEnum.ToJson(), Type);
            WriteFile(EnumFolder + "/" + BankFileName(Older), Older);
        }

        QHash<QString, CLASS_VARS_ENUM const *> const Enums{{"ENUM_BANK_K", &NewEnum}};
        QHash<QString, CLASS_VARS_DIM const *> const Dims{{"DIM_BANK_K", &NewK}, {"DIM_BANK_W", &NewW}};
        QHash<QString, CLASS_VARS_INDEX const *> const Indexes{{"IDX_BANK_K", &NewIndex}};
        CLASS_VARS_DESCRIPTION_FORMS Forms(Type, &Enums, &Dims, &Indexes);
        auto const Know = [&Forms, Type](void const *Object, QJsonObject const &Json) {
            Forms.SetForm(Object, JsonToBankData(Json, Type));
        };
        Know(&NewEnum, NewEnum.ToJson());
        Know(&NewK, NewK.ToJson());
        Know(&NewW, NewW.ToJson());
        Know(&NewIndex, NewIndex.ToJson());
        Run R(P, Type);
        R.Pref->SetDescriptionForms(&Forms);
        R.Main->SetDescriptionForms(&Forms);
        auto *Var = R.Add(MakeUnsigned(30, "vKind", &NewIndex, 1));
        R.Start(&Indexes, &Enums);
        QVERIFY(R.Main->GetSavedDimensionsUsed());
        QCOMPARE(Var->GetAllLinearIndexDifferentsFromDefault(QString()), QList<int>{position});
        QCOMPARE(Var->LinearGetVarUnsignedValue(Src, position), 7u);
        R.Fat->FlushAndStopBanks();
        // The descriptions written afterwards are the live ones, in their forms.
        QStringList const Files = JsonFiles(EnumFolder);
        QCOMPARE(Files.size(), 1);
        QCOMPARE(ReadFile(EnumFolder + "/" + Files.first()), *Forms.FormOf(&NewEnum));
        TakeErrors();
    }

    void brokenDescriptionFolderFallsBackToLiveTables()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QVERIFY(QDir().mkpath(P.Dim() + "/ENUM/ENUM_EMPTY"));
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QVERIFY(!R.Main->GetSavedDimensionsUsed());
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
    }

    // A description a start finds missing is read against the live
    // catalogue, the others as stored: the value is recalled.
    void missingDescriptionsReadAgainstTheLiveTables_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("dimension and index folders emptied") << "DIM/*,INDEX/*";
        QTest::newRow("index kind gone") << "INDEX";
        QTest::newRow("every kind gone") << "ENUM,DIM,INDEX";
    }
    void missingDescriptionsReadAgainstTheLiveTables()
    {
        QFETCH(QString, removed);
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        for (QString const &Part : removed.split(','))
            if (Part.endsWith("/*"))
                for (QString const &Name :
                     QDir(P.Dim() + "/" + Part.chopped(2)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                    QVERIFY(QDir(P.Dim() + "/" + Part.chopped(2) + "/" + Name).removeRecursively());
            else
                QVERIFY(QDir(P.Dim() + "/" + Part).removeRecursively());
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        // Written again as a whole.
        R.Fat->FlushAndStopBanks();
        QCOMPARE(JsonFiles(P.Dim() + "/INDEX/IDX_BANK_4").size(), 1);
        QCOMPARE(JsonFiles(P.Dim() + "/DIM/DIM_BANK_4").size(), 1);
        QVERIFY(!QFileInfo::exists(P.Dim() + ".new"));
    }

    // A replacement of the descriptions cut between its two renames is
    // finished by the next start (the new set was whole before the first);
    // the old set alone is put back; a staged set is resumed, what it holds
    // that the banks no longer use removed.
    void cutReplacementOfTheDescriptions()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QMap<QString, QByteArray> const Whole = Snapshot(P.Dim());
        auto const Relative = [](QMap<QString, QByteArray> const &Files, QString const &Root) {
            QMap<QString, QByteArray> Result;
            for (auto It = Files.cbegin(); It != Files.cend(); ++It)
                Result.insert(It.key().mid(Root.size()), It.value());
            return Result;
        };
        // Cut after the first rename: .new whole, .old the set before.
        QVERIFY(QDir().rename(P.Dim(), P.Dim() + ".new"));
        QVERIFY(QDir().mkpath(P.Dim() + ".old/ENUM/ENUM_OLD"));
        WriteFile(P.Dim() + ".old/ENUM/ENUM_OLD/1.json", "old");
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            QCOMPARE(Relative(Snapshot(P.Dim()), P.Dim()), Relative(Whole, P.Dim()));
            QVERIFY(!QFileInfo::exists(P.Dim() + ".new"));
            R.Start(&LiveIndexes);
            QVERIFY(R.Main->GetSavedDimensionsUsed());
            QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
            // What was put out of the way goes once the banks are idle.
            QTRY_COMPARE_WITH_TIMEOUT(QDir(P.Root + "/QV_USER_INTERNAL")
                                          .entryList({"SaveDimensionsFileBank.*"}, QDir::AllEntries | QDir::Hidden)
                                          .join(' '),
                                      QString(), 20000);
            R.Fat->FlushAndStopBanks();
        }
        // The old set alone (a replacement put away): put back.
        QVERIFY(QDir().rename(P.Dim(), P.Dim() + ".old"));
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            QCOMPARE(Relative(Snapshot(P.Dim()), P.Dim()), Relative(Whole, P.Dim()));
        }
        // A staged set left by an earlier run, with a stale description and
        // a wrong file, and no set in place: finished and swapped in exact.
        QVERIFY(QDir(P.Dim()).removeRecursively());
        QVERIFY(QDir().mkpath(P.Dim() + ".new/DIM/DIM_STALE") && QDir().mkpath(P.Dim() + ".new/INDEX/IDX_BANK_4"));
        WriteFile(P.Dim() + ".new/DIM/DIM_STALE/1.json", "stale");
        WriteFile(P.Dim() + ".new/INDEX/IDX_BANK_4/2.json", "wrong");
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
            R.Start(&LiveIndexes);
            QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
            R.Fat->FlushAndStopBanks();
        }
        QCOMPARE(Relative(Snapshot(P.Dim()), P.Dim()), Relative(Whole, P.Dim()));
        QVERIFY(!QFileInfo::exists(P.Dim() + ".new"));
        TakeErrors();
    }

    // The main bank uses the descriptions the preference bank read from the
    // shared folder: a change of the folder between the two loads is not
    // seen, and the error lines of that read are written for both banks.
    void descriptionsReadOnceForBothBanks()
    {
        T_BAD_DESCRIPTION Stored;
        StoreFirstRunWithBadDescription(Stored);
        if (QTest::currentTestFailed())
            return;
        QString const &BadPath = Stored.Path;

        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Main->ReadDescriptionsFrom(R.Pref.get());
        R.Fat->LoadBank("FILE_PREF_BANK", &LiveIndexes, nullptr);
        R.Fat->RecallBank("FILE_PREF_BANK");
        // A load of its own would now fall back to the live tables.
        QVERIFY(QDir().mkpath(P.Dim() + "/ENUM/ENUM_EMPTY"));
        R.Fat->LoadBank("FILE_BANK", &LiveIndexes, nullptr);
        R.Fat->RecallBank("FILE_BANK");
        R.Fat->SwitchToSaveMode();
        QVERIFY(R.Main->GetSavedDimensionsUsed());
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        QString const Trace = TakeErrors();
        QCOMPARE(Trace.count(BankSource + "DecodeStored() Line "), 2);
        QCOMPARE(Trace.count(BadPath), 2);
        QVERIFY2(!Trace.contains("ENUM_EMPTY"), qPrintable(Trace));
    }

    // Many description folders: the error lines of the bad files come once
    // per load (each bank here loads its own), in folder order, and every
    // folder still loads (the bad ones from their older file).
    void manyDescriptionFoldersKeepTheirOrder()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        QString const Source = P.Dim() + "/DIM/DIM_BANK_4";
        QStringList const Good = JsonFiles(Source);
        QCOMPARE(Good.size(), 1);
        QByteArray const GoodData = ReadFile(Source + "/" + Good.first());
        QByteArray const Corrupt =
            ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/bank/bank-cbor-huge-text-length.bin"));
        QVERIFY(!Corrupt.isEmpty());
        QStringList BadPaths;
        for (int N = 0; N < 60; ++N)
        {
            QString const Folder = P.Dim() + QString("/DIM/DIM_COPY_%1").arg(N);
            QVERIFY(QDir().mkpath(Folder));
            WriteFile(Folder + "/" + Good.first(), GoodData);
            if (N % 7 != 3)
                continue;
            SetFolderAge(Folder + "/" + Good.first(), 3600);
            // Newer and broken: a name that lies about its CRC, or content that cannot be decoded.
            QString const Bad = Folder + "/" + (N % 2 ? BankFileName(Corrupt) : "12345.json");
            WriteFile(Bad, Corrupt);
            BadPaths << Bad;
        }
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QVERIFY(R.Main->GetSavedDimensionsUsed());
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        QString const Trace = TakeErrors();
        QString const Fault = TracedInWalkOrder(Trace, P.Dim() + "/DIM", BadPaths);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
        for (QString const &Bad : BadPaths)
        {
            int const Here = Trace.indexOf(Bad);
            QString const Kind = Bad.endsWith("/12345.json") ? "CheckFileValidity() Line " : "DecodeStored() Line ";
            QVERIFY2(Trace.lastIndexOf(BankSource + Kind, Here) > Trace.lastIndexOf('\n', Here), qPrintable(Bad));
        }
    }

    // Many stored variables: every value comes back, and the bad newest
    // files are traced once each, in folder order, their older files
    // recalled instead.
    void manyVariableFoldersKeepTheirOrder()
    {
        int const Count = 50;
        auto AddAll = [&](Run &R) {
            std::vector<CLASS_VARS_UNSIGNED<unsigned int> *> Vars;
            for (int N = 0; N < Count; ++N)
                Vars.push_back(R.Add(MakeUnsigned(100 + N, QString("vMany%1").arg(N), &Index4, 1)));
            R.Start(&LiveIndexes);
            return Vars;
        };
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto const Vars = AddAll(R);
            for (int N = 0; N < Count; ++N)
                Vars[size_t(N)]->LinearSetVarUnsigned(Src, 1 + N % 9, 1);
            R.Fat->FlushAndStopBanks();
        }
        QByteArray const Corrupt =
            ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/bank/bank-cbor-huge-text-length.bin"));
        QVERIFY(!Corrupt.isEmpty());
        QStringList BadPaths;
        for (int N = 3; N < Count; N += 7)
        {
            QString const Folder = P.Var() + QString("/vMany%1__%2").arg(N).arg(100 + N);
            QStringList const Files = JsonFiles(Folder);
            QCOMPARE(Files.size(), 1);
            SetFolderAge(Folder + "/" + Files.first(), 3600);
            QString const Bad = Folder + "/" + (N % 2 ? BankFileName(Corrupt) : "12345.json");
            WriteFile(Bad, Corrupt);
            BadPaths << Bad;
        }
        TakeErrors();
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto const Vars = AddAll(R);
        for (int N = 0; N < Count; ++N)
            QCOMPARE(Vars[size_t(N)]->LinearGetVarUnsignedValue(Src, 1), unsigned(1 + N % 9));
        QString const Trace = TakeErrors();
        QString const Fault = TracedInWalkOrder(Trace, P.Var(), BadPaths);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
        QCOMPARE(Trace.count(BadPaths.first()), 1);
    }

    // Variable folders are loaded in QDir's order (by name, case ignored,
    // then as listed), whether every name is ASCII or not: the bad newest
    // files are traced in that order.
    void variableFoldersLoadInQDirOrder_data()
    {
        QTest::addColumn<QStringList>("Names");
        QTest::newRow("ascii, case apart") << QStringList{"vb", "vA", "vB", "va", "v_", "vZ", "v1"};
        QTest::newRow("not ascii") << QStringList{
            "vb", "vA", QString::fromUtf8("v\u00c9"), "vB", "va", QString::fromUtf8("v\u00e9"), "vZ"};
    }
    void variableFoldersLoadInQDirOrder()
    {
        QFETCH(QStringList, Names);
        auto AddAll = [&](Run &R) {
            std::vector<CLASS_VARS_UNSIGNED<unsigned int> *> Vars;
            for (int N = 0; N < Names.size(); ++N)
                Vars.push_back(R.Add(MakeUnsigned(200 + N, Names.at(N), &Index4, 1)));
            R.Start(&LiveIndexes);
            return Vars;
        };
        {
            Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
            auto const Vars = AddAll(R);
            for (int N = 0; N < Names.size(); ++N)
                Vars[size_t(N)]->LinearSetVarUnsigned(Src, 1 + N, 1);
            R.Fat->FlushAndStopBanks();
        }
        QByteArray const Corrupt =
            ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/bank/bank-cbor-huge-text-length.bin"));
        QVERIFY(!Corrupt.isEmpty());
        QStringList Sorted;
        for (QString const &Folder : QDir(P.Var()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        {
            QStringList const Files = JsonFiles(P.Var() + "/" + Folder);
            QCOMPARE(Files.size(), 1);
            SetFolderAge(P.Var() + "/" + Folder + "/" + Files.first(), 3600);
            QString const Bad = P.Var() + "/" + Folder + "/" + BankFileName(Corrupt);
            WriteFile(Bad, Corrupt);
            Sorted << Bad;
        }
        QCOMPARE(Sorted.size(), Names.size());
        TakeErrors();
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto const Vars = AddAll(R);
        for (int N = 0; N < Names.size(); ++N)
            QCOMPARE(Vars[size_t(N)]->LinearGetVarUnsignedValue(Src, 1), unsigned(1 + N));
        QString const Trace = TakeErrors();
        int At = -1;
        for (QString const &Bad : Sorted)
        {
            int const Here = Trace.indexOf(Bad);
            QVERIFY2(Here > At, qPrintable("out of QDir's order: " + Bad + "\n" + Trace));
            At = Here;
        }
    }

    void eraseVariableAndBanks()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        auto *Name = R.Add(MakeString(11, "vName", nullptr, 3));
        R.Start(&LiveIndexes);
        // The recall marked the variable for saving again.
        QVERIFY(Gain->GetMemInfo()->IsBeingSaved());
        QTRY_VERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        R.Fat->SetVarSaveState(Gain, false);
        Gain->LinearSetVarUnsigned(Src, 3, 0);
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QTRY_VERIFY(JsonFiles(P.Var() + "/vGain__10").isEmpty());
        QTest::qWait(200);
        QVERIFY(JsonFiles(P.Var() + "/vGain__10").isEmpty());
        // Switched on again (twice: one connection is kept).
        R.Fat->SetVarSaveState(Gain, true);
        R.Fat->SetVarSaveState(Gain, true);
        QSignalSpy Saved(R.Main.get(), &CLASS_ABSTRACT_VARS_BANK::SaveVarIsDone);
        Gain->LinearSetVarUnsigned(Src, 4, 0);
        QTRY_COMPARE(JsonFiles(P.Var() + "/vGain__10").size(), 1);

        QVERIFY(!R.Fat->BanksHaveBeenErased("FILE_BANK"));
        R.Fat->EraseBanks("FILE_BANK");
        QTRY_VERIFY(R.Fat->BanksHaveBeenErased("FILE_BANK"));
        QVERIFY(!QDir(P.Var()).exists());
        QVERIFY(!QDir(P.Dim()).exists());
        QVERIFY(!R.Main->GetBankValidity());
        QCOMPARE(Name->GetMemInfo()->GetIdentifier("FILE_BANK"), -1);
        QVERIFY(!R.Fat->AllBanksHaveBeenErased());
        R.Fat->BankEraseDone("FILE_PREF_BANK", true);
        QVERIFY(R.Fat->AllBanksHaveBeenErased());
        R.Fat->BankEraseDone("FILE_BANK", false);
        QVERIFY(!R.Fat->BanksHaveBeenErased("FILE_BANK"));
        QVERIFY(!R.Fat->BanksHaveBeenErased("NO_BANK"));
        Name->LinearSetString(Src, "after", 0);
        R.Fat->FlushAndStopBanks();
        QVERIFY(!QDir(P.Var()).exists());
    }

    void formerEncodingStillRead()
    {
        StoreFirstRun(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        // Version.ini already names the new type while the files are still binary JSON.
        WriteFile(P.Var() + "/Version.ini", "[General]\nVERSION=1.2.3\nTYPE=2\n");
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", &Index4, 1));
        R.Start(&LiveIndexes);
        QVERIFY(R.Main->GetSavedDimensionsUsed());
        QCOMPARE(Gain->LinearGetVarUnsignedValue(Src, 2), 7u);
        R.Fat->FlushAndStopBanks();
        QString const Folder = P.Var() + "/vGain__10";
        QVERIFY(
            !BankDataToJson(ReadFile(Folder + "/" + JsonFiles(Folder).first()), CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR)
                 .isEmpty());
    }

    void flushKeepsSaving()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Slow = R.Add(MakeUnsigned(10, "vSlow", nullptr, 5));
        auto *Gain = R.Add(MakeUnsigned(11, "vGain", nullptr, 1));
        R.Start();
        Slow->LinearSetVarUnsigned(Src, 1, 0);
        R.Fat->FlushBanks();
        QVERIFY(!Slow->GetMemInfo()->IsBeingSaved());
        QCOMPARE(JsonFiles(P.Var() + "/vSlow__10").size(), 1);
        // The bank thread still runs and saves later changes by itself.
        QVERIFY(R.Fat->GetBankThread()->isRunning());
        Gain->LinearSetVarUnsigned(Src, 2, 0);
        QTRY_COMPARE_WITH_TIMEOUT(JsonFiles(P.Var() + "/vGain__11").size(), 1, 20000);
    }

    // A save asked for, then the variable no longer kept: nothing of it is
    // stored, and no folder is made for it only to be emptied; a folder
    // with a file is emptied.
    void saveThenEraseLeavesFolderEmpty()
    {
        Run R(P, CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        auto *Gain = R.Add(MakeUnsigned(10, "vGain", nullptr, 1));
        auto *Kept = R.Add(MakeUnsigned(11, "vKept", nullptr, 1));
        R.Start();
        Kept->LinearSetVarUnsigned(Src, 3, 0);
        R.Fat->FlushBanks();
        QCOMPARE(JsonFiles(P.Var() + "/vKept__11").size(), 1);
        Gain->LinearSetVarUnsigned(Src, 5, 0);
        R.Fat->SetVarSaveState(Gain, false);
        R.Fat->SetVarSaveState(Kept, false);
        // Queued behind the erases.
        R.Fat->FlushBanks();
        QVERIFY(!Gain->GetMemInfo()->IsBeingSaved());
        QVERIFY(!QDir(P.Var() + "/vGain__10").exists());
        QVERIFY(QDir(P.Var() + "/vKept__11").exists());
        QVERIFY(JsonFiles(P.Var() + "/vKept__11").isEmpty());
    }

    void directoryWithoutBanks()
    {
        CLASS_VARS_BANK_FILE Bank(MemSources, "FILE_BANK", P.Var(), P.Dim(), false, QString(), nullptr,
                                  CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR);
        CLASS_VARS_MEM_FAT Fat;
        QVERIFY(Fat.AllBanksHaveBeenErased());
        QVERIFY(!Fat.BanksHaveBeenErased("FILE_BANK"));
        Fat.AddBank(&Bank);
        // Missing folders not created: the bank never takes a variable.
        std::unique_ptr<CLASS_VARS> Gain(MakeUnsigned(10, "vGain", nullptr, 1));
        Fat.AddVar(Gain.get());
        QCOMPARE(Gain->GetMemInfo()->GetIdentifier("FILE_BANK"), -1);
        // A variable without persistence description is ignored.
        std::unique_ptr<CLASS_VARS> Plain(new CLASS_VARS_STRING(1, 1, "T", "G", "S", "vPlain", 0, QString(), true,
                                                                nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, 8, "STRING"));
        Fat.AddVar(Plain.get());
        QString const Traces = TakeErrors();
        QVERIFY(Traces.contains("MODULES/QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat AddVar() Line "));
        QVERIFY(Traces.contains("Can't add variable vPlain because it has no MemInfo"));
        QVERIFY(Traces.contains("Variable Base directory " + QDir(P.Var()).absolutePath() +
                                " of bank FILE_BANK do not exist"));
        Fat.BankEraseDone("NO_BANK", true);
        QVERIFY(TakeErrors().contains("BankEraseDone() Line "));
        Fat.SwitchToSaveMode();
        Fat.FlushAndStopBanks();
        QVERIFY(!QDir(P.Var()).exists());
    }
};

DRX_TEST(TestBanks)
#include "tst_banks.moc"
