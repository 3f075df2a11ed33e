// Factory reset manager in process: fake clock, worker-thread globals of the
// test's own, an empty bank owner and the durability rule's syncs answered
// by the test.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/MISC_FactoryResetManager.h"
#include "MISC/MISC_WorkerThreads.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QDir>
#include <QSignalSpy>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{
QString const Source = QStringLiteral("MISC/MISC_FactoryResetManager");

using MiscTest::FAKE_SYNC;

QBitArray Modules(std::initializer_list<int> Bits)
{
    QBitArray Filter(19, false);
    for (int Bit : Bits)
        Filter.setBit(Bit);
    return Filter;
}

QBitArray AllModules()
{
    return QBitArray(19, true);
}

// A persistent external variable of the module without index, protected or
// not, and a value of it other than its default (signed or text).
struct T_PICK
{
    CLASS_VARS *Var = nullptr;
    QVariant Value;
};
T_PICK Pick(int Module, bool Protected)
{
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
    {
        if (Var->GetMemInfo() == nullptr || Var->GetMemInfo()->IsProtected() != Protected ||
            CLASS_FACTORY_RESET_MANAGER::ModuleOf(Var) != Module || Var->GetIndex() != nullptr)
            continue;
        if (auto *Signed = dynamic_cast<CLASS_VARS_SIGNED<int> *>(Var))
            if (Signed->GetVarSignedMaxValue() != Signed->GetVarSignedDefaultValue({}))
                return {Var, Signed->GetVarSignedMaxValue()};
        if (dynamic_cast<CLASS_VARS_STRING *>(Var) != nullptr)
            return {Var, QString("changed")};
    }
    return {};
}

int Status()
{
    return MiscTest::Get(xFACTORY_RESET_STATUS_Desc).toInt();
}
}

class TestFactoryReset : public QObject
{
    Q_OBJECT
    std::unique_ptr<MiscTest::CURRENT_DIR> Dir;
    std::unique_ptr<CLASS_FACTORY_RESET_MANAGER> M;
    QThread Threads[3];
    T_MISC_WORKER_THREADS Saved;
    CLASS_VARS_MEM_FAT *SavedMemFat = nullptr;
    std::unique_ptr<CLASS_VARS_MEM_FAT> MemFat;
    qint64 Now = 0;

    // One call per loop, events in between; the clock advances by StepMs.
    QList<int> Run(int UntilStep, qint64 StepMs = 0, int MaxCalls = 400)
    {
        QList<int> Progress;
        for (int i = 0; i < MaxCalls && M->GetStep() != UntilStep; ++i)
        {
            M->ResetRequestDone();
            int const P = M->GetCurrentProgress();
            if (Progress.isEmpty() || Progress.last() != P)
                Progress << P;
            Now += StepMs;
            QTest::qWait(2);
        }
        return Progress;
    }

private slots:
    void initTestCase()
    {
        MiscTest::BuildCatalogue();
        Saved = MISC_WorkerThreads();
        SavedMemFat = VarsMemFatObj;
    }
    void cleanupTestCase()
    {
        MISC_WorkerThreads() = Saved;
        VarsMemFatObj = SavedMemFat;
    }
    void init()
    {
        MiscTest::ResetAll();
        Dir.reset(new MiscTest::CURRENT_DIR);
        for (QThread &T : Threads)
            T.start();
        MISC_WorkerThreads() = {&Threads[0], &Threads[1], &Threads[2]};
        MemFat.reset(new CLASS_VARS_MEM_FAT());
        VarsMemFatObj = MemFat.get();
        Now = 0;
        M.reset(new CLASS_FACTORY_RESET_MANAGER(nullptr));
        M->SetClock([this] { return Now; });
    }
    void cleanup()
    {
        M.reset();
        // The reset stops trace writing; the test's trace sink goes on.
        QvTracesStart(false);
        for (QThread &T : Threads)
        {
            T.quit();
            T.wait();
        }
        VarsMemFatObj = SavedMemFat;
        MemFat.reset();
        Dir.reset();
    }

    void idle()
    {
        MiscTest::Set(xFACTORY_RESET_STATUS_Desc, 2, 0, {"INTERNAL"});
        QVERIFY(M->ResetRequestDone());
        QCOMPARE(Status(), 0);
        QCOMPARE(int(M->GetCurrentProgress()), 100);
    }

    void moduleOfVariables()
    {
        int Generals = 0;
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        {
            int const Module = CLASS_FACTORY_RESET_MANAGER::ModuleOf(Var);
            QVERIFY(Module != 8 && Module != 13 && Module != 16 && Module != 18 && Module >= 0 && Module <= 17);
            Generals += Module == 0;
        }
        QVERIFY(Generals > 0);
        QCOMPARE(CLASS_FACTORY_RESET_MANAGER::ModuleOf(xDEV_LABEL_Desc), 0);
    }

    // DEFAULT: the selected unprotected persistent variables are reset, the
    // protected ones survive, then the selected folders go.
    void defaultReset()
    {
        FAKE_SYNC Sync;
        T_PICK const Plain = Pick(0, false);
        T_PICK const Protected = Pick(0, true);
        T_PICK const Other = Pick(1, false);
        QVERIFY(Plain.Var != nullptr && Protected.Var != nullptr && Other.Var != nullptr);
        for (T_PICK const &P : {Plain, Protected, Other})
        {
            MiscTest::Set(P.Var, P.Value, 0, {"INIT"});
            QCOMPARE(MiscTest::Get(P.Var), P.Value);
        }
        for (QString const Folder : {"QV_TRACES/x", "QV_USER_LIB/Frame/a", "QV_USER_LIB/LutLibrary/b",
                                     "QV_USER_INTERNAL/WebApp/c", "QV_USER_LIB/CONFIG_BANK/d"})
            MiscTest::WriteFile(Folder + "/f.txt", "data");
        M->ResetRequest(false, false, false, Modules({0, 13}));
        QVERIFY(!M->ResetRequestDone());
        QCOMPARE(Status(), 1);
        QCOMPARE(M->GetStep(), 1);
        QCOMPARE(int(M->GetCurrentProgress()), 0);
        M->ResetRequestDone();
        QCOMPARE(int(M->GetCurrentProgress()), 80);
        QCOMPARE(MiscTest::Get(Plain.Var), Plain.Var->LinearGetDefaultValue(0));
        QCOMPARE(MiscTest::Get(Protected.Var), Protected.Value);
        QCOMPARE(MiscTest::Get(Other.Var), Other.Value);
        QList<int> const Progress = Run(17);
        QCOMPARE(Progress.first(), 80);
        QCOMPARE(Progress.last(), 80 + 90 / 5);
        // DONE for 2000 ms, then one call more gives 100 and the next true.
        Now = 0;
        M->ResetRequestDone();
        Now = 2000;
        M->ResetRequestDone();
        QCOMPARE(Status(), 2);
        QCOMPARE(M->GetStep(), 17);
        Now = 2001;
        M->ResetRequestDone();
        QCOMPARE(Status(), 2);
        QCOMPARE(int(M->GetCurrentProgress()), 100);
        QVERIFY(M->ResetRequestDone());
        QCOMPARE(Status(), 0);
        QVERIFY(!QFileInfo::exists("QV_USER_INTERNAL/WebApp"));
        for (QString const Kept :
             {"QV_TRACES/x", "QV_USER_LIB/Frame/a", "QV_USER_LIB/LutLibrary/b", "QV_USER_LIB/CONFIG_BANK/d"})
            QVERIFY2(QFileInfo::exists(Kept + "/f.txt"), qPrintable(Kept));
        for (QThread &T : Threads)
            QVERIFY(!T.isRunning());
        QVERIFY(!QFileInfo::exists(CLASS_FACTORY_RESET_MANAGER::ErrorLogPath));
    }

    void emptySelectionFollowsTable()
    {
        FAKE_SYNC Sync;
        M->ResetRequest(false, false, false, Modules({8}));
        M->ResetRequestDone();
        QCOMPARE(int(M->GetCurrentProgress()), 0);
        QList<int> const Progress = Run(0, 100);
        QCOMPARE(Progress, (QList<int>{0, 10, 20, 30, 55, 60, 65, 67, 70, 75, 80, 85, 90, 100}));
    }

    // OUT_OF_THE_BOX: every folder goes; the banks never confirm their erasure.
    void fullResetAndFailures()
    {
        FAKE_SYNC Sync(EIO);
        for (QString const Folder : {"QV_TRACES/x", "QV_USER_LIB/Frame/a", "QV_USER_LIB/LutLibrary/b",
                                     "QV_USER_INTERNAL/WebApp/c", "QV_USER_LIB/CONFIG_BANK/d"})
            MiscTest::WriteFile(Folder + "/f.txt", "data");
        // A folder reached through a link to the outside is left alone; a link inside is removed, not followed.
        QTemporaryDir Outside;
        MiscTest::WriteFile(Outside.filePath("Frame/keep.txt"), "outside");
        QVERIFY(QDir().mkpath("QV_USER_LIB"));
        QDir("QV_USER_LIB/Frame").removeRecursively();
        QVERIFY(QFile::link(Outside.filePath("Frame"), "QV_USER_LIB/Frame"));
        MiscTest::WriteFile("QV_USER_INTERNAL/WebApp/in/keep.txt", "x");
        MiscTest::WriteFile("elsewhere/keep.txt", "kept");
        QVERIFY(QFile::link(Dir->Path() + "/elsewhere", "QV_USER_INTERNAL/WebApp/in/link"));
        xSHUTDOWN_UPDATE_Desc->SetBool({"INIT"}, false, {});
        QSignalSpy Counter(xDEVICE_COUNTER_RESET_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);

        M->ResetRequest(true, true, false, AllModules());
        M->ResetRequestDone();
        QCOMPARE(M->GetStep(), 6);
        QCOMPARE(Counter.count(), 1);
        QCOMPARE(Counter.at(0).at(1).toStringList(), QStringList{"FACTORY"});
        QVERIFY(MiscTest::Get(xSHUTDOWN_UPDATE_Desc).toBool());
        QCOMPARE(int(M->GetCurrentProgress()), 10);
        Run(8);
        // The erasure is never confirmed: the reset goes on after 30000 ms.
        for (qint64 At : {1000, 30000})
        {
            Now = At;
            M->ResetRequestDone();
            QCOMPARE(M->GetStep(), 8);
        }
        Now = 30001;
        M->ResetRequestDone();
        QCOMPARE(M->GetStep(), 9);
        Run(0, 500);
        QVERIFY(!QFileInfo::exists("QV_TRACES"));
        QVERIFY(!QFileInfo::exists("QV_USER_LIB/LutLibrary"));
        QVERIFY(!QFileInfo::exists("QV_USER_LIB/CONFIG_BANK"));
        QVERIFY(!QFileInfo::exists("QV_USER_INTERNAL/WebApp"));
        QVERIFY(QFileInfo::exists(Outside.filePath("Frame/keep.txt")));
        QVERIFY(QFileInfo::exists("elsewhere/keep.txt"));

        QFile Log(CLASS_FACTORY_RESET_MANAGER::ErrorLogPath);
        QVERIFY(Log.open(QIODevice::ReadOnly));
        QStringList const Lines = QString::fromUtf8(Log.readAll()).split('\n', Qt::SkipEmptyParts);
        Log.close();
        // Both syncs (the session's data, then the folders of what went)
        // by the rule, each failing.
        MiscTest::VerifyRuleSyncs(Sync, 2);
        QString const SyncFailed = "sync did not end normally: " + QString::fromLocal8Bit(std::strerror(EIO));
        QStringList const Expected{"ResetRequestDone|Bank FILE_BANK was not erased",
                                   "ResetRequestDone|Bank FILE_PREF_BANK was not erased",
                                   "ResetRequestDone|" + SyncFailed,
                                   "ResetRequestDone|Folder QV_USER_LIB/Frame/ lies outside the session folder",
                                   "ResetRequestDone|" + SyncFailed};
        QCOMPARE(Lines.size(), Expected.size());
        for (int i = 0; i < Expected.size(); ++i)
            QVERIFY2(MiscTest::IsLine(Lines.at(i), Source, Expected.at(i).section('|', 0, 0),
                                      Expected.at(i).section('|', 1)),
                     qPrintable(Lines.at(i)));

        // The next start copies the lines into the error trace and deletes the file.
        QvTracesStart(false);
        QStringList Traced;
        MiscTest::Traces([&] { CLASS_FACTORY_RESET_MANAGER Next(nullptr); }, &Traced, nullptr);
        QCOMPARE(Traced, Lines);
        QVERIFY(!QFileInfo::exists(CLASS_FACTORY_RESET_MANAGER::ErrorLogPath));
    }

    // A reset finished at a stop looks for a second signal between the
    // entries it removes, not only between its steps: a library of many
    // files on a slow disk does not hold the process's end.
    void finishedAtAStopLooksBetweenRemovals()
    {
        FAKE_SYNC Sync;
        int const Files = 40;
        for (int i = 0; i < Files; ++i)
            MiscTest::WriteFile(QString("QV_USER_LIB/LutLibrary/lut%1/data").arg(i), "lut");
        MiscTest::WriteFile("QV_USER_LIB/LutLibrary/.hidden", "x");
        M->ResetRequest(true, true, false, AllModules());
        // What is left of the library each time the stop may end.
        QList<int> Left;
        bool const Finished =
            M->FinishNow([](std::shared_ptr<CLASS_BANK_FLUSH> const &Flush) { Flush->Wait(); },
                         [&Left] {
                             Left << QDir("QV_USER_LIB/LutLibrary")
                                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                         .size();
                         });
        QVERIFY(Finished);
        QVERIFY(!QFileInfo::exists("QV_USER_LIB/LutLibrary"));
        // Looked at before each of the library's entries (the first with
        // all of them there) and while the last ones were still there.
        for (int Count : {Files + 1, Files, 2, 1})
            QVERIFY2(Left.contains(Count), qPrintable(QString::number(Count)));
    }

    // OUT_OF_MY_BOX: the commanded preferences are kept, stored with the
    // reset's commit (held for it, not waited for on their own).
    void keepUserPreferences()
    {
        FAKE_SYNC Sync;
        QByteArray const Ip("\x0a\x01\x02\x03", 4);
        xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc->SetByteArray({"INIT"}, Ip, {});
        xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->SetBool({"INIT"}, true, {});
        M->ResetRequest(true, true, true, AllModules());
        M->ResetRequestDone();
        QCOMPARE(xPREF_USER_LAN_V4_DEVICE_IP_Desc->GetByteArray({"INTERNAL"}, {}), Ip);
        QVERIFY(xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->GetBool({"INTERNAL"}, {}));
        QCOMPARE(M->GetStep(), 5);
        QCOMPARE(int(M->GetCurrentProgress()), 5);
        Run(0, 500);
        QVERIFY(M->ResetRequestDone());
    }
};
DRX_TEST(TestFactoryReset)

#include "tst_factory.moc"
