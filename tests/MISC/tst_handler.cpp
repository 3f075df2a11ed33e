// Requests handler, in process: ticks and clocks driven by the test.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/MISC_RequestsHandler.h"
#include "MISC/MISC_ShutdownManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QSignalSpy>

#include <memory>

namespace
{
// The source list under which the tests write what the plugs report: availability, plug type and
// busy state. Client is the default of Write and stands for a request from outside.
QStringList const ComIntern{"COM INTERN"};
QStringList const Client{"EXTERN", "127.0.0.1_6000"};
QString const Source = QStringLiteral("MISC/MISC_RequestsHandler");

// Several rounds, because an event handled in one round can post another. Without this a test
// could look at the request count before the handler has heard of the write.
void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The index is worked out on xEDID_IN_RESET, and the tests use it as it is for the other xEDID_IN_
// variables and for xIN_PLUG_TYPE, so all of these must keep the same index layout.
int Linear(int Input, int Plug = 0)
{
    bool Ok = false;
    return xEDID_IN_RESET_Desc->GetLinearIndex({Input, Plug}, &Ok);
}

// One repeated byte over the variable's full array length, so that a copied block tells by its
// content where it came from.
QByteArray Pattern(CLASS_VARS *Var, char Fill)
{
    return QByteArray(Var->GetItemArrayCount(), Fill);
}

// Store requests written at one linear index of xEDID_IN_STORE.
struct STORE_SPY
{
    // Recording starts when the object is built: create it after the preparing writes and before
    // the tick under test.
    QSignalSpy Spy{xEDID_IN_STORE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent};
    int Count(int Linear) const
    {
        int N = 0;
        // Argument 2 of the signal is the linear index and argument 3 the value, so a write of
        // false is not counted as a store request.
        for (QList<QVariant> const &Call : Spy)
            N += Call.at(2).toInt() == Linear && Call.at(3).toBool();
        return N;
    }
};

// The order of the result matters to the callers: seconds, minutes, hours, day, month, year. So
// at(1) is the minutes and mid(3, 2) is day and month. Status picks the shown clock, otherwise the
// settings are read.
QList<int> Clock(bool Status)
{
    QList<int> Values;
    for (CLASS_VARS_SIGNED<int> *Var :
         Status ? QList<CLASS_VARS_SIGNED<int> *>{xRTC_SECONDS_STATUS_Desc, xRTC_MINUTES_STATUS_Desc,
                                                  xRTC_HOURS_STATUS_Desc, xRTC_DAY_STATUS_Desc, xRTC_MONTH_STATUS_Desc,
                                                  xRTC_YEAR_STATUS_Desc}
                : QList<CLASS_VARS_SIGNED<int> *>{xRTC_SECONDS_Desc, xRTC_MINUTES_Desc, xRTC_HOURS_Desc, xRTC_DAY_Desc,
                                                  xRTC_MONTH_Desc, xRTC_YEAR_Desc})
        Values << Var->LinearGetVarSignedValue({"INTERNAL"}, 0);
    return Values;
}
}

// Each test gets a new handler whose own timer is stopped. Requests come in through Write or
// AppendRequest and are worked off by Tick, so a test decides exactly how many passes happen and
// at what time.
class TestRequestsHandler : public QObject
{
    Q_OBJECT
    std::unique_ptr<MiscTest::CURRENT_DIR> Session;
    std::unique_ptr<CLASS_MISC_REQUESTS_HANDLER> H;
    // Milliseconds for the handler's time limits. The handler reads this field through a lambda,
    // as it does Host for the date, so assigning to it is enough to move time.
    qint64 Now = 0;
    QDateTime Host{QDate(2031, 12, 24), QTime(13, 14, 15)};

    // Calls the timer's slot directly, without the event loop: one call is one pass over the
    // queue.
    void Tick(int Count = 1)
    {
        for (int i = 0; i < Count; ++i)
            H->RequestsTimerEvent();
    }
    // Writes and lets the handler react, so the request count can be checked right after. Plain
    // MiscTest::Set is used where a value is only prepared for a later tick.
    void Write(CLASS_VARS *Var, QVariant const &Value, int Index = 0, QStringList const &Sources = Client)
    {
        MiscTest::Set(Var, Value, Index, Sources);
        Drain();
    }

private slots:
    void initTestCase()
    {
        MiscTest::BuildCatalogue();
        // The source is static and so shared by the handlers of all tests. The lambda holds this
        // object, which is why cleanupTestCase takes it out again.
        CLASS_MISC_REQUESTS_HANDLER::SetDateTimeSource([this] { return Host; });
    }
    void cleanupTestCase() { CLASS_MISC_REQUESTS_HANDLER::SetDateTimeSource(nullptr); }
    void init()
    {
        MiscTest::ResetAll();
        Drain();
        Now = 0;
        Host = QDateTime(QDate(2031, 12, 24), QTime(13, 14, 15));
        // The folder must be current before the handler exists, since the handler works with
        // relative paths such as QV_INTERNAL/localtime.
        Session.reset(new MiscTest::CURRENT_DIR);
        MiscTest::Errors([&] { H.reset(new CLASS_MISC_REQUESTS_HANDLER(nullptr)); });
        // Done before events are processed again, so that no pass of the handler's own timer slips
        // in between the counted ones.
        H->StopTicks();
        H->SetClock([this] { return Now; });
    }
    void cleanup()
    {
        // The handler goes first, while its session folder is still there.
        H.reset();
        Session.reset();
    }

    void firstTickReadsClock()
    {
        // A new handler already has one request queued, the first reading of the clock. That is
        // why many tests begin with a Tick: it empties the queue before they count.
        QCOMPARE(H->GetRequestCount(), 1);
        Tick();
        // December is month 11, in the status and then in the settings.
        QCOMPARE(Clock(true), (QList<int>{15, 14, 13, 24, 11, 2031}));
        QCOMPARE(Clock(false), Clock(true));
        QVERIFY(xRTC_TIME_IS_VALID_Desc->GetBool({"INTERNAL"}, {}));
        QCOMPARE(H->GetRequestCount(), 0);
    }

    void programHoldsQueueOneTick()
    {
        Tick();
        // Months count from 0, so day 30 with month 1 is 30 February. Writing the settings queues
        // nothing by itself; only the two codes below make up the count of 2.
        Write(xRTC_DAY_Desc, 30);
        Write(xRTC_MONTH_Desc, 1);
        // Code 2 takes the settings over into the status, code 1 reads the host's clock again. In
        // this order the second would overwrite the first at once if the programming did not hold
        // the queue.
        Write(xRTC_REQUESTS_Desc, 2);
        Write(xRTC_REQUESTS_Desc, 1);
        QCOMPARE(H->GetRequestCount(), 2);
        Tick();
        // 30 February is shown as it is, and counts as valid.
        QCOMPARE(Clock(true).mid(3, 2), (QList<int>{30, 1}));
        QVERIFY(xRTC_TIME_IS_VALID_Desc->GetBool({"INTERNAL"}, {}));
        QCOMPARE(H->GetStep(), int(CLASS_MISC_REQUESTS_HANDLER::MISC_STEP_RTC_PROGRAM));
        // This tick only ends the programming step: one request is still queued and the status
        // still shows 30 February. The tick after it takes code 1 and brings back the host's date.
        Tick();
        QCOMPARE(H->GetRequestCount(), 1);
        QCOMPARE(Clock(true).mid(3, 2), (QList<int>{30, 1}));
        Tick();
        QCOMPARE(H->GetRequestCount(), 0);
        QCOMPARE(Clock(true), (QList<int>{15, 14, 13, 24, 11, 2031}));
        QCOMPARE(Clock(false), Clock(true));
    }

    void burstInOrder()
    {
        Tick();
        // The zone is only stored here. The link appears with code 3, the last of the burst, and
        // not with the two codes before it.
        Write(xRTC_TIME_ZONE_Desc, 26);
        Write(xRTC_REQUESTS_Desc, 1);
        Write(xRTC_REQUESTS_Desc, 4);
        Write(xRTC_REQUESTS_Desc, 3);
        QCOMPARE(H->GetRequestCount(), 3);
        // The host moves on a minute before each tick, so the minutes show which code wrote what.
        // Code 1 brings 15 into the settings, code 4 brings 16 into the status only, and code 3
        // brings 17 into the settings.
        Host = Host.addSecs(60);
        Tick();
        QCOMPARE(Clock(false).at(1), 15);
        Host = Host.addSecs(60);
        Tick();
        QCOMPARE(Clock(true).at(1), 16);
        QCOMPARE(Clock(false).at(1), 15);
        QVERIFY(!QFileInfo("QV_INTERNAL/localtime").isSymLink());
        Host = Host.addSecs(60);
        Tick();
        QCOMPARE(QFileInfo("QV_INTERNAL/localtime").symLinkTarget(), QString("/usr/share/zoneinfo/Etc/GMT-14"));
        QCOMPARE(Clock(false).at(1), 17);
        // Nothing, or a value that asks for nothing, queues nothing.
        Write(xRTC_REQUESTS_Desc, 0);
        QCOMPARE(H->GetRequestCount(), 0);
    }

    void timeZoneLinks_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("file");
        // The zone value is the offset from UTC plus 12, and the Etc names carry the opposite
        // sign: 0 is 12 hours behind and named GMT+12, 26 is 14 hours ahead and named GMT-14.
        QTest::newRow("0") << 0 << "GMT+12";
        QTest::newRow("11") << 11 << "GMT+1";
        QTest::newRow("12") << 12 << "GMT0";
        QTest::newRow("13") << 13 << "GMT-1";
        QTest::newRow("26") << 26 << "GMT-14";
    }
    void timeZoneLinks()
    {
        QFETCH(int, zone);
        QFETCH(QString, file);
        // The links below need absolute targets: a relative one would be resolved from
        // QV_INTERNAL, where the link lies, and not from the session folder.
        QString const Here = Session->Path();
        // The folder is made when missing; a dangling link is replaced, never followed.
        MiscTest::Set(xRTC_TIME_ZONE_Desc, zone, 0, Client);
        CLASS_MISC_REQUESTS_HANDLER::SetTimeZone();
        QCOMPARE(QFileInfo("QV_INTERNAL/localtime").symLinkTarget(), "/usr/share/zoneinfo/Etc/" + file);
        QFile::remove("QV_INTERNAL/localtime");
        MiscTest::WriteFile("target.txt", "kept");
        QVERIFY(QFile::link(Here + "/missing", "QV_INTERNAL/localtime"));
        CLASS_MISC_REQUESTS_HANDLER::SetTimeZone();
        // The second call meets the link just made and must leave the same result.
        CLASS_MISC_REQUESTS_HANDLER::SetTimeZone();
        QCOMPARE(QFileInfo("QV_INTERNAL/localtime").symLinkTarget(), "/usr/share/zoneinfo/Etc/" + file);
        QFile::remove("QV_INTERNAL/localtime");
        // Now the old link leads to an existing file. Its content is compared at the end, because
        // writing through the link instead of replacing it would change that file.
        QVERIFY(QFile::link(Here + "/target.txt", "QV_INTERNAL/localtime"));
        CLASS_MISC_REQUESTS_HANDLER::SetTimeZone();
        QCOMPARE(QFileInfo("QV_INTERNAL/localtime").symLinkTarget(), "/usr/share/zoneinfo/Etc/" + file);
        QCOMPARE(MiscTest::Errors([] {}).size(), 0);
        QFile Target("target.txt");
        QVERIFY(Target.open(QIODevice::ReadOnly));
        QCOMPARE(Target.readAll(), QByteArray("kept"));
    }

    void edidReset_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("slot");
        // The slot is the bank entry whose data the plug type gets back; -1 marks the types for
        // which no data is copied.
        QTest::newRow("DisplayPort") << 0 << 102;
        QTest::newRow("HDMI") << 1 << 101;
        QTest::newRow("SDI") << 2 << -1;
        QTest::newRow("SFP") << 3 << -1;
        QTest::newRow("optic") << 4 << 101;
        QTest::newRow("SDVoE") << 5 << 101;
        QTest::newRow("NDI") << 6 << -1;
    }
    void edidReset()
    {
        QFETCH(int, type);
        QFETCH(int, slot);
        Tick();
        int const In = Linear(5);
        // The two slots differ in content and in size, 0x11 with 2 and 0x22 with 3, so taking the
        // wrong one shows in both checks. The plug itself starts with 0x33.
        xEDID_BANK_DATA_Desc->SetByteArray({"INTERNAL"}, Pattern(xEDID_BANK_DATA_Desc, 0x11), {101});
        xEDID_BANK_DATA_Desc->SetByteArray({"INTERNAL"}, Pattern(xEDID_BANK_DATA_Desc, 0x22), {102});
        xEDID_BANK_DATA_SIZE_Desc->SetVarSigned({"INTERNAL"}, 2, {101});
        xEDID_BANK_DATA_SIZE_Desc->SetVarSigned({"INTERNAL"}, 3, {102});
        // Without this the request would be dropped, as edidResetUnavailable shows.
        MiscTest::Set(xEDID_IN_AVAILABLE_Desc, true, In, ComIntern);
        MiscTest::Set(xIN_PLUG_TYPE_Desc, type, In, ComIntern);
        QByteArray const Before = Pattern(xEDID_IN_DATA_STORE_Desc, 0x33);
        MiscTest::Set(xEDID_IN_DATA_STORE_Desc, Before, In);
        MiscTest::Set(xEDID_IN_LABEL_Desc, QString("Custom"), In);
        Write(xEDID_IN_RESET_Desc, true, In);
        QCOMPARE(H->GetRequestCount(), 1);
        STORE_SPY Store;
        Tick();
        QByteArray const Expected = slot == 101   ? Pattern(xEDID_BANK_DATA_Desc, 0x11)
                                    : slot == 102 ? Pattern(xEDID_BANK_DATA_Desc, 0x22)
                                                  : Before;
        // The bank's array and the plug's may differ in length, so each side is cut to the other's
        // and only the common part is compared.
        QCOMPARE(MiscTest::Get(xEDID_IN_DATA_STORE_Desc, In).toByteArray().left(Expected.size()),
                 Expected.left(xEDID_IN_DATA_STORE_Desc->GetItemArrayCount()));
        QCOMPARE(MiscTest::Get(xEDID_IN_DATA_STORE_SIZE_Desc, In).toInt(), slot == 101 ? 2 : slot == 102 ? 3 : 1);
        // The label goes back to its default and the store request is written once for every type,
        // also for those that get no data from the bank.
        QCOMPARE(MiscTest::Get(xEDID_IN_LABEL_Desc, In).toString(),
                 xEDID_IN_LABEL_Desc->LinearGetDefaultValue(In).toString());
        QCOMPARE(Store.Count(In), 1);
        // Nothing busy: the next tick ends the wait.
        QCOMPARE(H->GetStep(), int(CLASS_MISC_REQUESTS_HANDLER::MISC_STEP_EDID_RESET_ONE));
        Tick();
        QCOMPARE(H->GetStep(), 0);
    }

    void edidResetUnknownPlugType()
    {
        Tick();
        // A plug type the catalogue cannot hold, from a stand-in variable.
        CLASS_VARS_SIGNED<int> *Real = xIN_PLUG_TYPE_Desc;
        std::unique_ptr<CLASS_VARS_SIGNED<int>> StandIn(new CLASS_VARS_SIGNED<int>(
            1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xIN_PLUG_TYPE", 0, -5, 20, 9, true, IDX_INPUT_PLUG_Desc, nullptr, "",
            "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BYTE"));
        // The global pointer is exchanged, so the handler reads this variable's initial value as
        // the plug type. The real one is put back before the first check, because a failing check
        // returns from the test and would leave the pointer on a deleted variable.
        xIN_PLUG_TYPE_Desc = StandIn.get();
        int const In = Linear(2);
        MiscTest::Set(xEDID_IN_AVAILABLE_Desc, true, In, ComIntern);
        MiscTest::Set(xEDID_IN_LABEL_Desc, QString("Custom"), In);
        Write(xEDID_IN_RESET_Desc, true, In);
        STORE_SPY Store;
        QStringList const Lines = MiscTest::Errors([&] { Tick(); });
        xIN_PLUG_TYPE_Desc = Real;
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(MiscTest::IsLine(Lines.at(0), Source, "ResetSpecificEdid", "Unknow plug type"),
                 qPrintable(Lines.at(0)));
        // An unknown type ends the reset before anything is changed: the label stays and no store
        // is requested.
        QCOMPARE(MiscTest::Get(xEDID_IN_LABEL_Desc, In).toString(), QString("Custom"));
        QCOMPARE(Store.Count(In), 0);
    }

    void edidResetUnavailable()
    {
        Tick();
        int const In = Linear(7);
        MiscTest::Set(xEDID_IN_LABEL_Desc, QString("Custom"), In);
        Write(xEDID_IN_RESET_Desc, true, In);
        // Writing false asks for nothing, so the two writes leave one request. Availability is not
        // set here, and the tick uses the request up without entering the waiting step.
        Write(xEDID_IN_RESET_Desc, false, In);
        QCOMPARE(H->GetRequestCount(), 1);
        STORE_SPY Store;
        Tick();
        QCOMPARE(H->GetRequestCount(), 0);
        QCOMPARE(H->GetStep(), 0);
        QCOMPARE(MiscTest::Get(xEDID_IN_LABEL_Desc, In).toString(), QString("Custom"));
        QCOMPARE(Store.Count(In), 0);
    }

    void edidResetBusyWaitLimit()
    {
        Tick();
        int const In = Linear(3);
        MiscTest::Set(xEDID_IN_AVAILABLE_Desc, true, In, ComIntern);
        MiscTest::Set(xEDID_IN_BUSY_Desc, true, In, ComIntern);
        MiscTest::Set(xIN_PLUG_TYPE_Desc, 1, In, ComIntern);
        Write(xEDID_IN_RESET_Desc, true, In);
        // A second request behind the reset, to show that the queue stands still while the plug is
        // busy.
        Write(xRTC_REQUESTS_Desc, 4);
        // The wait starts with this tick, at 1000. At 5999 it has lasted 4999 ms and goes on; at
        // 6001 it has lasted 5001 ms and is given up although the plug is still busy.
        Now = 1000;
        Tick();
        QCOMPARE(H->GetStep(), int(CLASS_MISC_REQUESTS_HANDLER::MISC_STEP_EDID_RESET_ONE));
        for (qint64 At : {2000, 5999})
        {
            Now = At;
            Tick();
            QCOMPARE(H->GetStep(), int(CLASS_MISC_REQUESTS_HANDLER::MISC_STEP_EDID_RESET_ONE));
            QCOMPARE(H->GetRequestCount(), 1);
        }
        Now = 6001;
        Tick();
        QCOMPARE(H->GetStep(), 0);
        Tick();
        QCOMPARE(H->GetRequestCount(), 0);
    }

    void edidResetAll()
    {
        Tick();
        // Code 9 resets every available plug and waits for the busy ones.
        for (int Input : {0, 4, 9})
        {
            MiscTest::Set(xEDID_IN_AVAILABLE_Desc, true, Linear(Input), ComIntern);
            // Type 2 gets no data from the bank, yet each of these plugs must still be stored
            // once.
            MiscTest::Set(xIN_PLUG_TYPE_Desc, 2, Linear(Input), ComIntern);
        }
        MiscTest::Set(xEDID_IN_BUSY_Desc, true, Linear(9), ComIntern);
        H->AppendRequest(CLASS_MISC_REQUESTS_HANDLER::MISC_REQUEST_EDID_RESET_ALL);
        STORE_SPY Store;
        Tick();
        for (int Input : {0, 4, 9})
            QCOMPARE(Store.Count(Linear(Input)), 1);
        // Counts the writes at any index, so a plug that is not available must not have been
        // touched.
        QCOMPARE(Store.Spy.count(), 3);
        QCOMPARE(H->GetStep(), int(CLASS_MISC_REQUESTS_HANDLER::MISC_STEP_EDID_RESET_ALL));
        Tick();
        QCOMPARE(H->GetStep(), int(CLASS_MISC_REQUESTS_HANDLER::MISC_STEP_EDID_RESET_ALL));
        // The clock stays at 0 in this test, so it is the cleared busy flag that ends the wait and
        // not the time limit.
        MiscTest::Set(xEDID_IN_BUSY_Desc, false, Linear(9), ComIntern);
        Tick();
        QCOMPARE(H->GetStep(), 0);
    }

    void factoryResetQueues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("queued");
        QTest::newRow("none") << 0 << true << 0;
        QTest::newRow("default") << 1 << true << 1;
        // Modes 2 and 3 queue two requests where mode 1 queues one. Mode 0, or a request of false
        // in any mode, queues none.
        QTest::newRow("out of my box") << 2 << true << 2;
        QTest::newRow("out of the box") << 3 << true << 2;
        QTest::newRow("false") << 3 << false << 0;
    }
    void factoryResetQueues()
    {
        QFETCH(int, mode);
        QFETCH(bool, request);
        QFETCH(int, queued);
        Tick();
        Write(xFACTORY_RESET_MODE_Desc, mode);
        // The slot is called directly and no tick follows, so the requests are counted but never
        // carried out.
        H->NewFactoryResetRequest(xFACTORY_RESET_REQUEST_Desc, Client, 0, request);
        QCOMPARE(H->GetRequestCount(), queued);
    }

    void unknownCode()
    {
        Tick();
        for (int Code : {7, 8, 11})
            H->AppendRequest(Code);
        // One tick for each code: an unknown one costs a pass and an error line but starts no
        // step, so it does not hold up the next.
        QStringList const Lines = MiscTest::Errors([&] { Tick(3); });
        QCOMPARE(Lines.size(), 3);
        // The line may name either of the two functions as its origin; the text is the same for
        // both.
        QVERIFY2(MiscTest::IsLine(Lines.at(0), Source, "ProcessRequest",
                                  QString::fromUtf8("MISC request is unknown : n°7")) ||
                     MiscTest::IsLine(Lines.at(0), Source, "RequestsTimerEvent",
                                      QString::fromUtf8("MISC request is unknown : n°7")),
                 qPrintable(Lines.at(0)));
        QVERIFY(Lines.at(2).endsWith(QString::fromUtf8("n°11")));
        QCOMPARE(H->GetStep(), 0);
    }

    void notReadyHoldsQueue()
    {
        // A clock programming that never ends holds the ready flag.
        std::function<void()> Finish;
        QStringList Command;
        // The hook keeps the completion callback instead of calling it, which leaves the
        // programming open until Finish runs. It refers to locals of this test and must be taken
        // out before they go.
        H->SetClockProgrammingHook(
            [&](QString const &Program, QStringList const &Arguments, std::function<void()> const &Finished) {
                Command = QStringList{Program} + Arguments;
                Finish = Finished;
            });
        QStringList const Infos = MiscTest::Infos([&] { H->SaveToExternRtc(); });
        QCOMPARE(Infos, QStringList{"SHELL= hwclock -w --utc"});
        QCOMPARE(Command, (QStringList{"hwclock", "-w", "--utc"}));
        QVERIFY(!H->IsReady());
        Write(xRTC_REQUESTS_Desc, 1);
        Write(xRTC_REQUESTS_Desc, 4);
        Tick(4);
        // Three, because no tick was made at the start: the first clock reading is still queued
        // ahead of the two codes. Four ticks take none of them while the handler is not ready.
        QCOMPARE(H->GetRequestCount(), 3);
        Finish();
        QVERIFY(H->IsReady());
        Tick(3);
        QCOMPARE(H->GetRequestCount(), 0);
        // Without a hook nothing is programmed and the flag comes back at once.
        H->SetClockProgrammingHook(nullptr);
        H->SaveToExternRtc();
        QVERIFY(H->IsReady());
    }

    void cuedeck()
    {
        int const One = 0;
        int const Two = 1;
        // The status follows the enable flag of the same index, and the other unit must not change
        // with it.
        Write(xCTRL_CUEDECK_ENABLE_Desc, false, One);
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_STATUS_Desc, One).toInt(), 0);
        Write(xCTRL_CUEDECK_ENABLE_Desc, true, One);
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_STATUS_Desc, One).toInt(), 1);
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_STATUS_Desc, Two).toInt(), 0);
        Write(xCTRL_CUEDECK_ENABLE_Desc, false, One);
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_STATUS_Desc, One).toInt(), 0);

        Write(xCTRL_CUEDECK_BACKLIGHT_Desc, 50, One);
        Write(xCTRL_CUEDECK_BACKLIGHT_Desc, 40, Two);
        Write(xCTRL_CUEDECK_FADE_POLICY_Desc, 1, One);
        // Created after the preparing writes, so the single signal counted below is the one of the
        // reset.
        QSignalSpy Reset(xCTRL_CUEDECK_BACKLIGHT_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        // Compared with the count before and not with 0, since the first clock reading is still
        // queued. The reset is done at once, outside the queue.
        int const Queued = H->GetRequestCount();
        Write(xCTRL_CUEDECK_RESET_Desc, true, One);
        QCOMPARE(H->GetRequestCount(), Queued);
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_BACKLIGHT_Desc, One).toInt(), 100);
        // Only the unit that was reset goes to 100; the other keeps its 40.
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_BACKLIGHT_Desc, Two).toInt(), 40);
        QCOMPARE(MiscTest::Get(xCTRL_CUEDECK_FADE_POLICY_Desc, One).toInt(), 1);
        // The resets carry the requester's source list.
        QCOMPARE(Reset.count(), 1);
        QCOMPARE(Reset.at(0).at(1).toStringList(), Client);
    }

    void versionLines()
    {
        xVER_UPDATER_Desc->SetString({"INIT"}, "1.2.3", {});
        QStringList const Infos = MiscTest::Infos([&] { H->LogVarVerUpdater(); });
        // One call logs all three version variables, as name, index, INIT and value. The two that
        // were not set end with an empty value.
        QCOMPARE(Infos, (QStringList{"xVER_UPDATER;0;INIT;1.2.3", "xVER_SYSTEM;0;INIT;", "xVER_WEBAPP;0;INIT;"}));
    }

    void forwarding()
    {
        CLASS_SHUTDOWN_MANAGER *Shutdown = H->GetShutdownManager();
        // The handler is the parent, so Qt deletes the manager with it; the pointer is good only
        // as long as H is.
        QCOMPARE(Shutdown->parent(), H.get());
        H->ShutdownRequest(true);
        QVERIFY(Shutdown->IsShutdownRequested());
        QCOMPARE(Shutdown->GetUpdateMode(), int(CLASS_SHUTDOWN_MANAGER::UPDATE_MODE_UPDATE));
        QVERIFY(!H->IsInStandby());
        QSignalSpy Request(xSHUTDOWN_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        // A reboot asked for after an update replaces the mode already set. It also writes 1 to
        // the request variable, with FACTORY as its source.
        H->InternalRebootRequest();
        QCOMPARE(Shutdown->GetUpdateMode(), int(CLASS_SHUTDOWN_MANAGER::UPDATE_MODE_REBOOT));
        QCOMPARE(MiscTest::Get(xSHUTDOWN_REQUEST_Desc).toInt(), 1);
        QCOMPARE(Request.count(), 1);
        QCOMPARE(Request.at(0).at(1).toStringList(), QStringList{"FACTORY"});
    }
};
DRX_TEST(TestRequestsHandler)

#include "tst_handler.moc"
