/*
 * Runs the still slot manager inside the test process on a real frame bank and checks what it
 * leaves in the device variables, in its slot records and in the slots' web pictures. A test
 * writes variables as a client, the device or the micro would, calls Deliver() so that the manager
 * gets the changes, and then runs the timer's step by hand to have the collected requests served.
 * Rig owns the objects and sets the two global pointers the manager works with, so stills and
 * start values that must exist at construction go in before Rig::Start(). The table-driven tests
 * fix the size fitting, the thumbnail choice and the PCIe handshake case by case.
 */
#include "bank_fixture.h"
#include "drxtest.h"

#include "FRAME_LIBRARY/FRAME_ClassFrameBank.h"
#include "FRAME_LIBRARY/FRAME_ClassFrameManager.h"
#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>

#include <memory>

using namespace BankTest;

// The signal is matched by its text at run time, so this signature must follow the declaration in
// CLASS_VARS exactly. A recorded emission holds the arguments in this order, which makes at(2) the
// index of the changed element. Initialising a named spy from the macro relies on C++17 building
// it in place, as a QSignalSpy cannot be copied.
#define SPY(V) QSignalSpy(V, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)))

namespace
{
int Signed(CLASS_VARS_SIGNED<int> *Var, int N)
{
    return Var->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {N});
}
bool Flag(CLASS_VARS_BOOL *Var, int N)
{
    return Var->GetBoolValue(VAR_EVT_SRC_INTERNAL, {N});
}
// A client's write of a still slot setting.
void Client(CLASS_VARS_SIGNED<int> *Var, int Slot, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_EXTERN, Value, {Slot});
}
void Internal(CLASS_VARS_SIGNED<int> *Var, int Slot, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {Slot});
}
// Statuses that only the device's internal links write.
void Status(CLASS_VARS_SIGNED<int> *Var, int Slot, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Value, {Slot});
}
void Available(int Slot, bool Value)
{
    xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, Value, {Slot});
}
// The counter runs from 0 to 254 and then starts again, so the tests compare with (Before + 1) %
// 255 and never with Before + 1.
int Counter(int Slot)
{
    return Signed(xSTILL_SLOT_SNAPSHOT_NEW_Desc, Slot);
}
// Slots count from 0 but the web pictures count from 1: slot 0 is 1.png and slot 47 is 48.png.
QString SlotPicture(int Slot)
{
    return SLOT_LINKS + QString::number(Slot + 1) + ".png";
}
// Gives an empty string when the slot's file is a real picture, so a comparison with the black
// picture also proves that the file is a link.
QString LinkOf(int Slot)
{
    return QFileInfo(SlotPicture(Slot)).symLinkTarget();
}
QString BlackPicture()
{
    // symLinkTarget() answers with an absolute path, so the expected path has to be absolute as
    // well.
    return QDir::currentPath() + "/QV_USER_LIB/Frame/NO_FRAME.png";
}
QSize PictureSize(int Slot)
{
    QFileInfo const Info(SlotPicture(Slot));
    // A link is reported as (-2, -2) and not followed, since the size of its target would look
    // like a computed thumbnail. An unreadable file gives QImageReader's invalid size (-1, -1), so
    // a failure message tells the two apart.
    if (Info.isSymLink())
        return QSize(-2, -2);
    return QImageReader(Info.filePath()).size();
}
// A still without a record counts as held zero times, so a check for 0 passes whether the bank
// keeps the record at zero or has none.
bool Held(CLASS_FRAME_BANK &Bank, unsigned short N, quint32 Count)
{
    CLASS_FRAME_BANK::RAW_FRAME_INFO Info;
    return Bank.GetRecord(N, Info) ? Info.FrameUseCount == Count : Count == 0;
}

// The frame bank and the still slot manager on a fresh workspace, with a
// start-up synchronisation object and the PCIe slot owner of their own.
struct Rig
{
    // Declared first, so the workspace is built before the other members and destroyed after them.
    Workspace W;
    CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
    std::unique_ptr<CLASS_PCIE_SLOT_MANAGER> Pcie{new CLASS_PCIE_SLOT_MANAGER};
    std::unique_ptr<CLASS_FRAME_BANK> Bank;
    std::unique_ptr<CLASS_FRAME_MANAGER> Manager;

    // Kept apart from construction so that a test can put stills in the library and preset
    // variables first. The global pointers are set before the bank and the manager are built, and
    // the bank before the manager that receives its raw pointer.
    void Start()
    {
        SynchroFinishedObj = &Synchro;
        PcieSlotSharingManager = Pcie.get();
        Bank.reset(new CLASS_FRAME_BANK(LIB, CACHE, 1 << 30, nullptr));
        Manager.reset(new CLASS_FRAME_MANAGER(Bank.get(), ICONS, nullptr));
        Deliver();
    }
    ~Rig()
    {
        // The manager goes before the bank it points to. The globals are cleared last, while
        // Synchro and Pcie still exist, because those members are destroyed after this body; no
        // later test then finds a pointer into this rig.
        Manager.reset();
        Bank.reset();
        SynchroFinishedObj = nullptr;
        PcieSlotSharingManager = nullptr;
    }
    // Returns a copy, so a record taken earlier does not follow later changes and has to be
    // fetched again after each step.
    CLASS_FRAME_MANAGER::T_FRAME_INFO Record(int Slot) const { return Manager->GetSlotInfos().at(Slot); }
    // An available slot in use showing library still Still.
    void ShowStill(int Slot, int Still, int Status = 2)
    {
        // Availability and status are delivered before the source and the mode are written,
        // because a slot that is not available ignores its configuration. The default status 2 is
        // the one in which the slot counts as in use; 1 gives a slot that shows black.
        Available(Slot, true);
        Internal(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, Slot, Status);
        Deliver();
        Client(xSTILL_SLOT_SOURCE_Desc, Slot, Still);
        Client(xSTILL_SLOT_MODE_Desc, Slot, 1);
        Deliver();
    }
    // The timer's step, as its timeout runs it.
    void Step()
    {
        // Calling the handler directly saves waiting for the 250 ms interval, and this check keeps
        // a test from serving requests for which the timer was never started. When it fails, it
        // returns from Step() only: the calling test goes on without the step.
        QVERIFY(Manager->GetTimer().isActive());
        Manager->TimerEvent();
        Deliver();
    }
};
}

// The still slot manager in process on the frame bank: construction,
// configuration of a slot, fitting to the capability, crop rescaling,
// validity changes, thumbnails and the fast PCIe slot handshake.
class TestFrameManager : public QObject
{
    Q_OBJECT

private slots:
    void constructionLinksEverySlotToBlack()
    {
        Rig R;
        // Four different margins, written before the manager exists: construction has to copy them
        // to the status variables, and a mix-up of two sides would show.
        Client(xSTILL_SLOT_SET_CROP_TOP_Desc, 3, 10);
        Client(xSTILL_SLOT_SET_CROP_LEFT_Desc, 3, 20);
        Client(xSTILL_SLOT_SET_CROP_RIGHT_Desc, 3, 30);
        Client(xSTILL_SLOT_SET_CROP_BOTTOM_Desc, 3, 40);
        Internal(xSTILL_SLOT_SNAPSHOT_NEW_Desc, 5, 254);
        Internal(xSTILL_SLOT_SNAPSHOT_NEW_Desc, 6, 0);
        R.Start();

        // The System filter makes the count include links whose target does not exist, so a wrong
        // target fails at the link comparison and not here.
        QCOMPARE(QDir(SLOT_LINKS).entryList(QDir::System | QDir::Files).size(), 48);
        for (int Slot = 0; Slot < 48; ++Slot)
        {
            QCOMPARE(LinkOf(Slot), BlackPicture());
            CLASS_FRAME_MANAGER::T_FRAME_INFO const Info = R.Record(Slot);
            QCOMPARE(Info.source, -1);
            QCOMPARE(Info.slot, Slot);
            QCOMPARE(Info.mode, 0);
            QCOMPARE(Info.capability, 1);
            QCOMPARE(Info.globalStatus, 0);
            QVERIFY(!Info.isValid);
        }
        QCOMPARE(Counter(0), 1);
        QCOMPARE(Counter(5), 0); // 254 wraps to 0, never 255
        QCOMPARE(Counter(6), 1);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_TOP_STATUS_Desc, 3), 10);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_LEFT_STATUS_Desc, 3), 20);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_RIGHT_STATUS_Desc, 3), 30);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc, 3), 40);
        QCOMPARE(R.Manager->GetTimer().objectName(), QString("TIMER_FRAME_MANAGER"));
        QCOMPARE(R.Manager->GetTimer().interval(), 250);
        QVERIFY(R.Manager->GetTimer().isSingleShot());
        QVERIFY(!R.Manager->GetTimer().isActive());

        // Later crop changes are mirrored at their own slot only.
        Client(xSTILL_SLOT_SET_CROP_BOTTOM_Desc, 3, 7);
        Deliver();
        // Slot 4 is the neighbour that must stay untouched: a change handled with the wrong index
        // would show there.
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc, 3), 7);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_BOTTOM_STATUS_Desc, 4), 0);
        // Slots that are not available or not in use ask for nothing.
        Client(xSTILL_SLOT_ASPECT_RATIO_MODE_Desc, 3, 2);
        Deliver();
        QVERIFY(!R.Manager->GetThumbnailRequests().testBit(3));
        QVERIFY(!R.Manager->GetTimer().isActive());
        QVERIFY(Errors().isEmpty());
    }

    // Both sides are scaled by one factor and truncated, not rounded: for 4 units 5781 x 9 / 16 is
    // 3251.8 and the height is 3251. The rate is in thousandths of a hertz, and a lower rate
    // leaves room for a larger picture, 3250 wide at 50 Hz against 2955 at 60 Hz.
    void fitting_data()
    {
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<QSize>("raw");
        QTest::addColumn<int>("capability");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<bool>("warning");
        QTest::newRow("3840x2160 at 60 Hz into 1 unit, square-root step")
            << 60000u << QSize(3840, 2160) << 1 << QSize(2955, 1662) << true;
        QTest::newRow("3840x2160 at 50 Hz into 1 unit")
            << 50000u << QSize(3840, 2160) << 1 << QSize(3250, 1828) << true;
        // The final height comes from the width limit of 4096: 1000 x 4096 / 5000 = 819.2,
        // truncated to 819.
        QTest::newRow("5000x1000 into 1 unit, then the width step")
            << 60000u << QSize(5000, 1000) << 1 << QSize(4096, 819) << true;
        QTest::newRow("7680x4320 into 2 units") << 60000u << QSize(7680, 4320) << 2 << QSize(4087, 2299) << true;
        QTest::newRow("7680x4320 into 4 units") << 60000u << QSize(7680, 4320) << 4 << QSize(5781, 3251) << true;
        QTest::newRow("7680x4320 fits 8 units") << 60000u << QSize(7680, 4320) << 8 << QSize(7680, 4320) << false;
        QTest::newRow("1920x1080 fits 1 unit") << 60000u << QSize(1920, 1080) << 1 << QSize(1920, 1080) << false;
        // With just 100000 pixels the width is the sole limit: 20 x 4096 / 5000 = 16.384,
        // truncated to 16.
        QTest::newRow("5000x20 too wide for 1 unit, width step")
            << 60000u << QSize(5000, 20) << 1 << QSize(4096, 16) << true;
    }
    void fitting()
    {
        QFETCH(unsigned int, rate);
        QFETCH(QSize, raw);
        QFETCH(int, capability);
        QFETCH(QSize, fitted);
        QFETCH(bool, warning);
        // Starts as the opposite of the expected value, so the test also fails when the function
        // leaves the flag unwritten.
        bool Warned = !warning;
        QCOMPARE(CLASS_FRAME_MANAGER::FitToCapability(rate, raw, capability, &Warned), fitted);
        QCOMPARE(Warned, warning);
    }

    // A 5000 x 20 still needs 2 units by its width: small enough to decode
    // fast, wide enough to be fitted.
    void imageSlotFollowsItsConfiguration()
    {
        Rig R;
        PutStill(1, QSize(5000, 20));
        R.Start();
        // These three settings of slot 0 get values other than the defaults before a still is
        // shown, so that the reset to 0, 1333 and 1 checked further down is visible.
        Client(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0, 7);
        Client(xSTILL_SLOT_ASPECT_RATIO_CUSTOM_Desc, 0, 2000);
        Client(xSTILL_SLOT_ASPECT_OUT_Desc, 0, 3);
        Client(xSTILL_SLOT_SOURCE_Desc, 2, 1);
        Client(xSTILL_SLOT_MODE_Desc, 2, 1);
        Deliver();
        // A slot that is not available does not react.
        QCOMPARE(R.Record(2).source, -1);
        QVERIFY(!R.Manager->GetTimer().isActive());

        // Created after the set-up writes, so it records just what showing the still sets off.
        QSignalSpy Updates = SPY(xSTILL_SLOT_SET_UPDATE_Desc);
        R.ShowStill(0, 1);
        CLASS_FRAME_MANAGER::T_FRAME_INFO Info = R.Record(0);
        QCOMPARE(Info.source, 1);
        QCOMPARE(Info.mode, 1);
        QVERIFY(Info.isValid);
        QCOMPARE(Info.hashName, R.Bank->GetHashFrame(1));
        QVERIFY(!Info.hashName.isEmpty());
        // Taking a still into a slot takes one reference in the bank, which the slot keeps until
        // its source or mode changes.
        QVERIFY(Held(*R.Bank, 1, 1));
        QVERIFY(Flag(xSTILL_IS_USED_Desc, 1));
        QVERIFY(Flag(xSTILL_SLOT_STATUS_SOURCE_VALID_Desc, 0));
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0), 0);
        QCOMPARE(Signed(xSTILL_SLOT_ASPECT_RATIO_CUSTOM_Desc, 0), 1333);
        QCOMPARE(Signed(xSTILL_SLOT_ASPECT_OUT_Desc, 0), 1);
        QVERIFY(!Updates.isEmpty());
        // Showing the still only marks the slot; the size statuses and the picture follow when the
        // timer step serves both requests.
        QVERIFY(R.Manager->GetProcessRequests().testBit(0));
        QVERIFY(R.Manager->GetThumbnailRequests().testBit(0));

        int const Before = Counter(0);
        R.Step();
        // The rescale mode is still 0, so the full size is reported: the slot is out of its
        // capability, and there is no rescale warning because nothing was scaled.
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 5000);
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_HEIGHT_Desc, 0), 20);
        QVERIFY(Flag(xSTILL_SLOT_STATUS_OUT_OF_CAPABILITY_Desc, 0));
        QVERIFY(!Flag(xSTILL_SLOT_STATUS_RESCALE_WARNING_Desc, 0));
        QCOMPARE(R.Manager->GetProcessRequests().count(true), 0);
        // The frame was computed before the thumbnail: a picture, not a link.
        QCOMPARE(PictureSize(0), QSize(256, 1));
        QCOMPARE(Counter(0), (Before + 1) % 255);

        // Scaled to the capability: no longer out of it, with a warning.
        Client(xSTILL_SLOT_RESCALE_MODE_Desc, 0, 1);
        Deliver();
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 4096);
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_HEIGHT_Desc, 0), 16);
        QVERIFY(!Flag(xSTILL_SLOT_STATUS_OUT_OF_CAPABILITY_Desc, 0));
        QVERIFY(Flag(xSTILL_SLOT_STATUS_RESCALE_WARNING_Desc, 0));

        // Capability 2 holds the whole still; the crop follows the new size.
        Client(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0, 100);
        Client(xSTILL_SLOT_SET_CROP_RIGHT_Desc, 0, 50);
        Client(xSTILL_SLOT_SET_CROP_TOP_Desc, 0, 4);
        Client(xSTILL_SLOT_SET_CROP_BOTTOM_Desc, 0, 3);
        // The margins are delivered before the capability changes, so they belong to the 4096 x 16
        // picture and are what the next computation rescales.
        Deliver();
        Internal(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, 0, 2);
        Deliver();
        // A capability change asks for a crop rescale besides the computation; the scale factor is
        // known only once the new size has been computed, so the request waits for the step.
        QVERIFY(R.Manager->GetCropRescaleRequests().testBit(0));
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 5000);
        QVERIFY(!Flag(xSTILL_SLOT_STATUS_RESCALE_WARNING_Desc, 0));
        QVERIFY(!R.Manager->GetCropRescaleRequests().testBit(0));
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0), 122); // 100 x 5000 / 4096
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_RIGHT_Desc, 0), 61);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_TOP_Desc, 0), 5); // 4 x 20 / 16
        // 3 x 20 / 16 = 3.75, truncated to 3.
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_BOTTOM_Desc, 0), 3);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_LEFT_STATUS_Desc, 0), 122);
        // Back to 1 unit: new over previous output size, truncated.
        Internal(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, 0, 1);
        Deliver();
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 4096);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0), 99); // 122 x 4096 / 5000
        // 61 x 4096 / 5000 = 49.97 gives 49, where the margin began as 50. Each change truncates,
        // so going to another capability and back can lose a pixel.
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_RIGHT_Desc, 0), 49);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_TOP_Desc, 0), 4);
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_BOTTOM_Desc, 0), 2);
        // A computation without a capability change leaves the crop alone.
        Client(xSTILL_SLOT_RESCALE_MODE_Desc, 0, 0);
        Deliver();
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 5000);
        // The width went from 4096 to 5000 and the margin still stays at 99: the crop follows a
        // capability change, not a change of size as such.
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0), 99);

        // A disabled slot keeps its statuses when its frame is served.
        Internal(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 0, 0);
        Client(xSTILL_SLOT_RESCALE_MODE_Desc, 0, 1);
        Deliver();
        // The request is recorded even though the slot is disabled. Serving it writes no status,
        // so the width stays 5000 although fitting would give 4096, and the picture goes back to
        // black.
        QVERIFY(R.Manager->GetProcessRequests().testBit(0));
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 5000);
        QCOMPARE(LinkOf(0), BlackPicture());

        // Unavailable: the record, its reference and its thumbnail stay.
        Available(0, false);
        Client(xSTILL_SLOT_MODE_Desc, 0, 0);
        Deliver();
        QCOMPARE(R.Record(0).mode, 1);
        QVERIFY(Held(*R.Bank, 1, 1));
        // The mode is not written again here: becoming available makes the manager take up the 0
        // written while the slot was unavailable.
        Available(0, true);
        Deliver();
        // Back to NONE: the reference goes back.
        QCOMPARE(R.Record(0).mode, 0);
        QVERIFY(Held(*R.Bank, 1, 0));
        QVERIFY(!Flag(xSTILL_IS_USED_Desc, 1));
        QVERIFY(!Flag(xSTILL_SLOT_STATUS_SOURCE_VALID_Desc, 0));
        QVERIFY(!R.Record(0).isValid);

        // A slot that never held a still gives nothing back.
        Available(1, true);
        // The slot goes straight to mode 2 with no still ever taken, so there is no reference to
        // return, and trying to return one must not leave an error trace.
        Client(xSTILL_SLOT_MODE_Desc, 1, 2);
        Deliver();
        R.Step();
        QCOMPARE(R.Record(1).mode, 2);
        QVERIFY(Errors().isEmpty());
    }

    void sourceChangesAndValidity()
    {
        Rig R;
        PutStill(1, QSize(64, 36));
        PutStill(2, QSize(32, 18));
        R.Start();
        R.ShowStill(0, 1);
        R.ShowStill(1, 1);
        // References count per slot, not per still: two slots showing the same still hold it
        // twice.
        QVERIFY(Held(*R.Bank, 1, 2));
        R.Step();
        Client(xSTILL_SLOT_SET_CROP_TOP_Desc, 1, 3);
        Deliver();

        // Another source: one reference moves, the crop stays.
        Client(xSTILL_SLOT_SOURCE_Desc, 1, 2);
        Deliver();
        QVERIFY(Held(*R.Bank, 1, 1));
        QVERIFY(Held(*R.Bank, 2, 1));
        QCOMPARE(Signed(xSTILL_SLOT_SET_CROP_TOP_Desc, 1), 3);
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 1), 32);
        // Both slots are on still 1 again, which the replacement below needs to show that one
        // change of validity reaches more than one slot.
        Client(xSTILL_SLOT_SOURCE_Desc, 1, 1);
        Deliver();
        R.Step();

        // The still shown by both slots is replaced: both learn the new frame.
        QString const Old = R.Record(0).hashName;
        // The new picture has another size as well, so the hash tells whether the record was
        // renewed and the width tells whether the frame was computed again.
        PutStill(1, QSize(80, 45));
        // Both writes come before the one Deliver(), so the slots have to settle on the last
        // state, valid with the new hash, and not stay on the passing invalid one.
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {1});
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {1});
        Deliver();
        QString const New = R.Bank->GetHashFrame(1);
        QVERIFY(New != Old);
        for (int Slot : {0, 1})
        {
            QCOMPARE(R.Record(Slot).hashName, New);
            QVERIFY(R.Record(Slot).isValid);
            QVERIFY(R.Manager->GetProcessRequests().testBit(Slot));
        }
        R.Step();
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 80);
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 1), 80);

        // Removed from the library: the slots keep their reference, without frame.
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {1});
        Deliver();
        QVERIFY(!R.Record(0).isValid);
        QVERIFY(!Flag(xSTILL_SLOT_STATUS_SOURCE_VALID_Desc, 1));
        // Losing the frame does not give the references back: the slots still select still 1, and
        // the count stays at 2.
        QVERIFY(Held(*R.Bank, 1, 2));
        R.Step();
        QCOMPARE(LinkOf(0), BlackPicture());
        QCOMPARE(LinkOf(1), BlackPicture());
        QVERIFY(Errors().isEmpty());
    }

    void burstIsServedOnce()
    {
        Rig R;
        PutStill(1, QSize(64, 36));
        R.Start();
        int const Before = Counter(0);
        R.ShowStill(0, 1);
        Client(xSTILL_SLOT_RESCALE_MODE_Desc, 0, 1);
        Internal(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, 0, 2);
        Client(xSTILL_SLOT_SET_CROP_TOP_Desc, 0, 1);
        Deliver();
        // Requests are one bit per slot, so the repeated changes collapse into one computation and
        // one thumbnail.
        QCOMPARE(R.Manager->GetProcessRequests().count(true), 1);
        QCOMPARE(R.Manager->GetThumbnailRequests().count(true), 1);
        // Called directly and not through Step(), whose Deliver() would already bring in the
        // follow-up request checked below.
        R.Manager->TimerEvent();
        QCOMPARE(Counter(0), (Before + 1) % 255);
        QCOMPARE(Signed(xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, 0), 64);
        QCOMPARE(R.Manager->GetProcessRequests().count(true), 0);
        QCOMPARE(R.Manager->GetThumbnailRequests().count(true), 0);
        // The new image size comes back as one more thumbnail request.
        Deliver();
        // The follow-up asks for a thumbnail but not for another computation; otherwise serving a
        // frame would keep requesting itself.
        QCOMPARE(R.Manager->GetProcessRequests().count(true), 0);
        QCOMPARE(R.Manager->GetThumbnailRequests().count(true), 1);
        QVERIFY(R.Manager->GetTimer().isActive());
    }

    void thumbnails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<bool>("finder");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("native");
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<QString>("expected"); // "black", "icon" or WIDTHxHEIGHT of the picture
        QTest::addColumn<QString>("trace");
        QTest::newRow("slot not in use: black link") << 1 << true << false << 0 << 0 << 0 << 0 << false << "black"
                                                     << "";
        QTest::newRow("crop finder: library thumbnail whatever the margins")
            << 2 << true << true << 10 << 10 << 0 << 0 << false << "icon"
            << "";
        // The still is 192 wide and 100 + 92 = 192, so exactly nothing is left between the
        // margins. This counts as a valid setting, hence no trace.
        QTest::newRow("margins removing the picture: black, untraced")
            << 2 << true << false << 100 << 92 << 0 << 0 << false << "black"
            << "";
        QTest::newRow("frame not computed yet: traced, black")
            << 2 << false << false << 0 << 0 << 0 << 0 << false << "black"
            << "Failed to compute thumbnail  of slot 0";
        // 192 x 108 grows to fill a width of 256: 108 x 256 / 192 = 144.
        QTest::newRow("keep ratio: reading size") << 2 << true << false << 0 << 0 << 0 << 0 << false << "256x144"
                                                  << "";
        QTest::newRow("16_9: stretched to the corrected size")
            << 2 << true << false << 0 << 0 << 5 << 0 << false << "208x117"
            << "";
        // The output's 96 x 108 area is taller than wide, so the height reaches 256 and the width
        // is 96 x 256 / 108 = 227.6, truncated to 227. Aspect mode 5 has no say here, unlike in
        // the row before.
        QTest::newRow("native on output selection 3: its area, reading size")
            << 2 << true << false << 0 << 0 << 5 << 3 << false << "227x256"
            << "";
        QTest::newRow("unreadable still: traced, black") << 2 << true << false << 0 << 0 << 0 << 0 << true << "black"
                                                         << "Failed to create thumbnail  of slot 0";
    }
    void thumbnails()
    {
        QFETCH(int, status);
        QFETCH(bool, computed);
        QFETCH(bool, finder);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, aspect);
        QFETCH(int, native);
        QFETCH(bool, missingFile);
        QFETCH(QString, expected);
        QFETCH(QString, trace);
        Rig R;
        PutStill(1, QSize(192, 108));
        // Output index 2 (selection 3) shows half the still's width; output 3 nothing.
        Status(xOUT_AOI_STATUS_SIZE_H_Desc, 2, 96);
        Status(xOUT_AOI_STATUS_SIZE_V_Desc, 2, 108);
        R.Start();
        R.ShowStill(0, 1, status);
        // Without the step no frame exists yet, which is the state the "not computed yet" row
        // needs.
        if (computed)
            R.Step();
        xSTILL_SLOT_CROP_FINDER_ENABLE_Desc->SetBool(VAR_EVT_SRC_EXTERN, finder, {0});
        Client(xSTILL_SLOT_SET_CROP_LEFT_Desc, 0, left);
        Client(xSTILL_SLOT_SET_CROP_RIGHT_Desc, 0, right);
        Client(xSTILL_SLOT_ASPECT_RATIO_MODE_Desc, 0, aspect);
        Status(xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc, 0, native);
        Deliver();
        // The file goes only after the step has computed the frame, so the failure arises while
        // the thumbnail is made and not earlier.
        if (missingFile)
            QVERIFY(QFile::remove(LIB + "still-1"));
        // Takes out the traces of the set-up, so that the check at the end sees just those of the
        // direct call below.
        Errors();

        int const Before = Counter(0);
        R.Manager->CreateFrameThumbnail(0);
        // The counter moves in black and failing cases too, since the picture behind the slot's
        // address is set anew each time.
        QCOMPARE(Counter(0), (Before + 1) % 255);
        if (expected == "black")
            QCOMPARE(LinkOf(0), BlackPicture());
        else if (expected == "icon")
            QCOMPARE(LinkOf(0), QDir::currentPath() + "/" + ICONS + "still-1");
        else
            QCOMPARE(PictureSize(0), QSize(expected.section('x', 0, 0).toInt(), expected.section('x', 1).toInt()));
        QStringList const Traces = Errors();
        if (trace.isEmpty())
            QVERIFY2(Traces.isEmpty(), qPrintable(Traces.join('\n')));
        else
            QVERIFY2(Traced(Traces, "FRAME_LIBRARY/FRAME_ClassFrameManager CreateFrameThumbnail() Line ") &&
                         Traced(Traces, trace),
                     qPrintable(Traces.join('\n')));
    }

    void startupCompletionAndBridgeUpdate()
    {
        Rig R;
        R.Start();
        // Created after Start(), so updates sent during construction are not counted among the 48.
        QSignalSpy Updates = SPY(xSTILL_SLOT_SET_UPDATE_Desc);
        emit R.Synchro.SIGNAL_SynchroFinish();
        Deliver();
        QCOMPARE(Updates.count(), 48);
        for (int Slot = 0; Slot < 48; ++Slot)
            QCOMPARE(Updates.at(Slot).at(2).toInt(), Slot);
        QVERIFY(R.Manager->GetTimer().isActive());
        R.Step();
        // The counter still has its value from construction: the end of the synchronisation starts
        // the timer, but slots not in use get no new thumbnail from it.
        QCOMPARE(Counter(0), 1);

        // Every write of the bridge update, whatever its value, marks all 48.
        nPRECONFIG_BRIDGE_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {});
        Deliver();
        QCOMPARE(R.Manager->GetThumbnailRequests().count(true), 48);
        R.Step();
        for (int Slot : {0, 47})
        {
            // One from construction and one from the bridge update. Slots 0 and 47 stand for both
            // ends of the range.
            QCOMPARE(Counter(Slot), 2);
            QCOMPARE(LinkOf(Slot), BlackPicture());
        }
    }

    // Owner 0 means nobody and 1 means STILL; 2 and 3 stand for other users. A lock depends on a
    // waiting image, not on the owner, who only decides which message a refused request traces.
    // Freeing and invalidating act alike: on a locked slot both flags are cleared, and the owner
    // is reset only if it is STILL. On an unlocked slot nothing changes, and a request written
    // false has no effect.
    void pcieHandshake_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("newBefore");
        QTest::addColumn<bool>("lockedBefore");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("newAfter");
        QTest::addColumn<bool>("lockedAfter");
        QTest::addColumn<int>("ownerAfter");
        QTest::addColumn<QString>("trace");
        QTest::newRow("lock, no image, no owner") << "lock" << 0 << true << false << false << 0 << false << false << 0
                                                  << "Micro ask lock for slot 0 but we don't manage this slot.";
        QTest::newRow("lock, no image, owned by STILL") << "lock" << 1 << true << false << false << 1 << false << false
                                                        << 1 << "Micro ask lock for slot 1 but no image was send here.";
        QTest::newRow("lock with an image waiting, whoever owns it")
            << "lock" << 0 << true << true << false << 2 << true << true << 2 << "";
        QTest::newRow("lock again while locked") << "lock" << 1 << true << true << true << 1 << true << true << 1 << "";
        QTest::newRow("lock written false") << "lock" << 0 << false << true << false << 0 << true << false << 0 << "";
        QTest::newRow("free a locked STILL slot releases it")
            << "free" << 1 << true << true << true << 1 << false << false << 0 << "";
        QTest::newRow("invalid a locked STILL slot releases it")
            << "invalid" << 0 << true << true << true << 1 << false << false << 0 << "";
        // The flags are cleared although the user is the wrong one; only the ownership stays with
        // 3, and the mismatch is traced.
        QTest::newRow("free a slot locked for another user")
            << "free" << 0 << true << true << true << 3 << false << false << 3 << "Bad user asking for release slot.";
        QTest::newRow("free, not locked, owned by STILL") << "free" << 0 << true << true << false << 1 << true << false
                                                          << 1 << "Micro ask unlock for slot 0 but it was not locked.";
        QTest::newRow("invalid, not locked, other owner")
            << "invalid" << 1 << true << false << false << 2 << false << false << 2
            << "Micro ask unlock for slot 1 but we don't manage this slot.";
        QTest::newRow("free written false") << "free" << 0 << false << true << true << 1 << true << true << 1 << "";
    }
    void pcieHandshake()
    {
        QFETCH(QString, request);
        QFETCH(int, slot);
        QFETCH(bool, value);
        QFETCH(bool, newBefore);
        QFETCH(bool, lockedBefore);
        QFETCH(int, owner);
        QFETCH(bool, newAfter);
        QFETCH(bool, lockedAfter);
        QFETCH(int, ownerAfter);
        QFETCH(QString, trace);
        Rig R;
        R.Start();
        nSTILL_PCIE_NEW_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, newBefore, slot);
        nSTILL_PCIE_LOCK_STATUS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, lockedBefore, slot);
        nTRANSFER_FAST_PCIE_USED_BY_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, owner, slot);
        // The preset state has to be delivered before the request, which is judged against it.
        Deliver();
        Errors();
        // Any name other than "lock" or "free" selects the invalid request, so a misspelt row
        // would test that one without notice.
        CLASS_VARS_BOOL *const Request = request == "lock"   ? nSTILL_PCIE_LOCK_REQ_Desc
                                         : request == "free" ? nSTILL_PCIE_FREE_REQ_Desc
                                                             : nSTILL_PCIE_INVALID_REQ_Desc;
        // The micro's link writes the requests.
        Request->LinearSetBool(VAR_EVT_SRC_COM_INTERN, value, slot);
        Deliver();
        QCOMPARE(nSTILL_PCIE_NEW_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, slot), newAfter);
        QCOMPARE(nSTILL_PCIE_LOCK_STATUS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, slot), lockedAfter);
        QCOMPARE(R.Pcie->GetUserForFastSlot(slot), ownerAfter);
        // With two slots, 1 - slot is the other one; its owner was never set and must still be 0.
        QCOMPARE(nTRANSFER_FAST_PCIE_USED_BY_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 1 - slot), 0);
        QStringList const Traces = Errors();
        if (trace.isEmpty())
            QVERIFY2(Traces.isEmpty(), qPrintable(Traces.join('\n')));
        else
            QVERIFY2(Traces.size() == 1 && Traced(Traces, trace), qPrintable(Traces.join('\n')));
    }
};

// The moc output has to be included after the class because Q_OBJECT is used in a source file. Qt
// Test finds the private slots through it and pairs a test with its table by name, so renaming
// fitting() also means renaming fitting_data().
DRX_TEST(TestFrameManager)
#include "tst_frame_manager.moc"
