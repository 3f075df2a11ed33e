/*
 * Exercises CLASS_OUT_PRECONFIG against variables held in memory, through a small RIG that
 * prepares the outputs, creates the object and tears it down. Commands are written to variables,
 * loaded into an in-memory pending or applied set by an update call, then resolved by
 * OutputProcess. Results are read back both from the in-memory sets and from the published status
 * variables, because the two can differ. Outputs work in blocks of four, and many cases turn on
 * how many outputs remain between the one under test and the end of its block. Variables are
 * shared between tests, so each RIG starts by resetting them.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "PRECONFIG/PRECONFIG_ClassOutputPreconfig.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QSignalSpy>

#include <memory>

using PcFixture::Bits;
using PcFixture::Get;

namespace
{
// Plug types handed to PcFixture::Outputs. They decide whether a DP box can be accepted on an
// output.
enum
{
    DP = 0,
    HDMI = 1
};
// Values of StatusGlobal. The data tables write them as plain numbers: INTS{1, 4, 0, 4} reads
// available, duplicated, disabled, duplicated. Direct comparisons cast them with int() because
// QCOMPARE wants both sides to have the same type.
enum
{
    DISABLE = 0,
    AVAILABLE = 1,
    USED = 2,
    GROUPED = 3,
    DUPLICATED = 4,
    CLONED = 5
};
// Format numbers serve both as the value of the format command and as the bit index in the format
// validity array, so one constant can be used for either.
constexpr int UHDTV_2160P = 17;
constexpr int COMPUTER_XGA = 23;
constexpr int HDTV_1080P = 14;

// An output pre-configuration on outputs made available before it starts.
struct RIG
{
    // The order matters: variables are reset first, then the outputs are made available, and the
    // object is created last so that it finds them at construction. Creating it earlier would turn
    // the setup into an availability change, which is what availability() tests separately.
    RIG(QList<int> const &Hdmi, QList<int> const &Dp = {})
    {
        PcFixture::ResetAll();
        PcFixture::Outputs(Hdmi, HDMI);
        PcFixture::Outputs(Dp, DP);
        Out.reset(new CLASS_OUT_PRECONFIG(nullptr));
        PcFixture::Settle();
    }
    // Out is released explicitly because members are destroyed after the destructor body. Without
    // the reset, Settle would run while the object still existed.
    ~RIG()
    {
        Out.reset();
        PcFixture::Settle();
    }
    // Writes the command variable alone. The in-memory pending set does not see the value until
    // Process() or PreConfigUpdate() runs.
    void Pending(CLASS_VARS *Var, int Output, QVariant const &Value) { PcFixture::SetInternal(Var, {Output}, Value); }
    // Runs a whole pending cycle: the update loads the commands, then OutputProcess works out the
    // statuses. Calling OutputProcess without the update would leave newly written commands
    // unread.
    bool Process()
    {
        Out->PreConfigUpdate();
        return Out->OutputProcess();
    }
    // Applied counterpart of Process(). It enters through the slot with the value true, as a
    // change of the update variable would, and then runs the pass.
    bool ProcessApplied()
    {
        Out->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        return Out->OutputProcess();
    }
    // P reads the pending set and A the applied one. Both return references to live data, so a
    // value read after another pass is the new one; copy it first if the old one is needed.
    TOutputData const &P(int Output) const { return *Out->GetOutputPreconfigData(Output); }
    TOutputData const &A(int Output) const { return *Out->GetOutputConfigData(Output); }
    // Collects StatusGlobal from memory for Count outputs starting at First, so a row can compare
    // a whole block at once.
    QList<int> Globals(int First, int Count, bool Applied = false) const
    {
        QList<int> List;
        for (int Output = First; Output < First + Count; ++Output)
            List << (Applied ? A(Output) : P(Output)).StatusGlobal;
        return List;
    }
    // Reads the published variables, unlike Globals(), so a reference that was computed but not
    // published would show up here. An output that stands alone refers to itself: INTS{0, 1, 1, 1}
    // means output 0 is alone and outputs 2 and 3 follow output 1.
    QList<int> PublishedRefs(int First, int Count) const
    {
        QList<int> List;
        for (int Output = First; Output < First + Count; ++Output)
            List << Get(xPREOUTPUT_STATUS_OUTPUT_REF_Desc, {Output}).toInt();
        return List;
    }
    std::unique_ptr<CLASS_OUT_PRECONFIG> Out;
};

// A short name without angle brackets for use in QFETCH, addColumn and the tables.
typedef QList<int> INTS;
}

// The output pre-configuration on a catalogue in memory: construction, the
// pending and applied passes, and the slots of the cycle.
class TestOutputPreconfig : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test, so the catalogue is shared by all of them.
    void initTestCase() { PcFixture::Catalogue(); }
    // Runs after each test and each data row. Some cases provoke logged errors on purpose, and
    // taking them here keeps them out of the next case.
    void cleanup() { PcFixture::TakeErrors(); }

    // What is offered shrinks towards the block end. Auxiliary capability goes up to 2 units for
    // each output left in the block: output 5 is second in block 4 to 7, three outputs are left,
    // so 6 is the highest. Group codes 3, 6 and 7 appear only with four outputs left, 4 and 5 need
    // at least three, 1 and 2 at least two, and 0 fits anywhere.
    void constructionValidity_data()
    {
        QTest::addColumn<int>("Output");
        QTest::addColumn<INTS>("Aux");
        QTest::addColumn<INTS>("Groups");
        QTest::newRow("0") << 0 << INTS{2, 4, 6, 8} << INTS{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("5") << 5 << INTS{2, 4, 6} << INTS{0, 1, 2, 4, 5};
        QTest::newRow("6") << 6 << INTS{2, 4} << INTS{0, 1, 2};
        QTest::newRow("7") << 7 << INTS{2} << INTS{0};
        QTest::newRow("23") << 23 << INTS{2} << INTS{0};
    }
    // No output is made available here: the validities must be published by construction alone,
    // alike for the pending and applied sets, and leave neither set dirty.
    void constructionValidity()
    {
        QFETCH(int, Output);
        QFETCH(INTS, Aux);
        QFETCH(INTS, Groups);
        RIG Rig({});
        // The extra parentheses around INTS{1, 2} are needed: the preprocessor does not treat
        // braces as grouping, so the comma would otherwise split the macro argument.
        QCOMPARE(Bits(Get(xPREOUTPUT_STATUS_CAPABILITY_VALIDITY_Desc, {Output})), (INTS{1, 2}));
        QCOMPARE(Bits(Get(xCONFIGOUTPUT_STATUS_CAPABILITY_VALIDITY_Desc, {Output})), (INTS{1, 2}));
        QCOMPARE(Bits(Get(xPREOUTPUT_STATUS_AUX_CAPABILITY_VALIDITY_Desc, {Output})), Aux);
        QCOMPARE(Bits(Get(xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_VALIDITY_Desc, {Output})), Aux);
        QCOMPARE(Bits(Get(xPREOUTPUT_STATUS_GROUP_VALIDITY_Desc, {Output})), Groups);
        QCOMPARE(Bits(Get(xCONFIGOUTPUT_STATUS_GROUP_VALIDITY_Desc, {Output})), Groups);
        QCOMPARE(Rig.Out->GetOutputCount(), 24);
        QVERIFY(!Rig.Out->IsPendingDirty() && !Rig.Out->IsAppliedDirty());
    }

    // A group takes the following outputs of its block, capped at the block end.
    void groups_data()
    {
        QTest::addColumn<int>("Output");
        QTest::addColumn<int>("Group");
        QTest::addColumn<INTS>("Globals");
        QTest::addColumn<INTS>("Refs");
        QTest::addColumn<int>("Grouped");
        QTest::addColumn<bool>("Error");
        QTest::newRow("2X2 at 0") << 0 << 3 << INTS{1, 3, 3, 3} << INTS{0, 0, 0, 0} << 3 << false;
        // 2X2 needs three followers, but output 1 has just 2 and 3 left in its block. It takes
        // those two, GroupedCount is 2 instead of 3, and the set is flagged.
        QTest::newRow("2X2 at 1") << 1 << 3 << INTS{1, 1, 3, 3} << INTS{0, 1, 1, 1} << 2 << true;
        QTest::newRow("1X4 at 0") << 0 << 7 << INTS{1, 3, 3, 3} << INTS{0, 0, 0, 0} << 3 << false;
        // 3X1 needs two followers and finds exactly 2 and 3, so the group ends on the block
        // boundary without an error.
        QTest::newRow("3X1 at 1") << 1 << 4 << INTS{1, 1, 3, 3} << INTS{0, 1, 1, 1} << 2 << false;
        QTest::newRow("3X1 at 2") << 2 << 4 << INTS{1, 1, 1, 3} << INTS{0, 1, 2, 2} << 1 << true;
        QTest::newRow("1X2 at 2") << 2 << 2 << INTS{1, 1, 1, 3} << INTS{0, 1, 2, 2} << 1 << false;
        // The last output of a block has no follower at all: nothing is grouped, every output
        // keeps its own reference, and the error flag is the sole trace of the failed group.
        QTest::newRow("2X1 at 3") << 3 << 1 << INTS{1, 1, 1, 1} << INTS{0, 1, 2, 3} << 0 << true;
    }
    void groups()
    {
        QFETCH(int, Output);
        QFETCH(int, Group);
        QFETCH(INTS, Globals);
        QFETCH(INTS, Refs);
        QFETCH(int, Grouped);
        QFETCH(bool, Error);
        // Output 4 is made available as well, so that a group running past the block end would
        // have something to take.
        RIG Rig({0, 1, 2, 3, 4});
        Rig.Pending(xPREOUTPUT_GROUP_Desc, Output, Group);
        QVERIFY(Rig.Process());
        QCOMPARE(Rig.Globals(0, 4), Globals);
        QCOMPARE(Rig.PublishedRefs(0, 4), Refs);
        // GroupedCount counts the followers, not the output that leads the group.
        QCOMPARE(Rig.P(Output).GroupedCount, Grouped);
        QCOMPARE(Rig.Out->IsOutputPreconfigInError(), Error);
        // The group is published as it was asked, even in the rows where it had to be cut short.
        QCOMPARE(Get(xPREOUTPUT_STATUS_GROUP_Desc, {Output}).toInt(), Group);
        // The next block is never taken.
        QCOMPARE(Rig.P(4).StatusGlobal, int(AVAILABLE));
    }

    // A rotated output needs twice its capability (2160p60 needs 2 units).
    void rotation_data()
    {
        QTest::addColumn<int>("Output");
        QTest::addColumn<bool>("AppliedRotation");
        QTest::addColumn<int>("Rotation");
        QTest::addColumn<int>("Disabled");
        QTest::addColumn<bool>("Error");
        // 2 units doubled make 4, more than output 1 carries alone, so the next output, 2, is
        // disabled to make room.
        QTest::newRow("position 1") << 1 << false << 1 << 2 << false;
        QTest::newRow("position 2") << 2 << false << 1 << 3 << false;
        // Output 3 has no neighbour left in its block, so the rotation is dropped and flagged. The
        // -1 matches no output, which means that all the others must stay available.
        QTest::newRow("position 3") << 3 << false << 0 << -1 << true;
        // Same refusal, but the applied set already holds the same rotation command, and then the
        // pending set is not flagged.
        QTest::newRow("position 3, applied alike") << 3 << true << 0 << -1 << false;
    }
    void rotation()
    {
        QFETCH(int, Output);
        QFETCH(bool, AppliedRotation);
        QFETCH(int, Rotation);
        QFETCH(int, Disabled);
        QFETCH(bool, Error);
        RIG Rig({0, 1, 2, 3});
        // Written straight into the applied set in memory, because this test runs no applied pass
        // that would load it from a variable.
        Rig.Out->GetOutputConfigData(Output)->RotationEnable = AppliedRotation;
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, Output, UHDTV_2160P);
        Rig.Pending(xPREOUTPUT_ROTATION_ENABLE_Desc, Output, true);
        QVERIFY(Rig.Process());
        // The published need stays at 2 units: the doubling for rotation is not added to
        // StatusCapability.
        QCOMPARE(Rig.P(Output).StatusCapability, 2);
        QCOMPARE(Rig.P(Output).StatusRotationEnable, Rotation);
        QCOMPARE(Get(xPREOUTPUT_STATUS_ROTATION_ENABLE_Desc, {Output}).toBool(), Rotation != 0);
        for (int Other = 0; Other < 4; ++Other)
            if (Other != Output)
                QCOMPARE(Rig.P(Other).StatusGlobal, Other == Disabled ? int(DISABLE) : int(AVAILABLE));
        QCOMPARE(Rig.Out->IsOutputPreconfigInError(), Error);
    }

    // An auxiliary output in 8K duplicates its picture on the rest of the
    // block, or disables the outputs that inhibit duplication.
    void auxiliary8k_data()
    {
        QTest::addColumn<int>("Output");
        QTest::addColumn<INTS>("Duplicable");
        QTest::addColumn<INTS>("Globals");
        QTest::addColumn<INTS>("Refs");
        QTest::addColumn<bool>("Error");
        // 8 units at 2 per output need the whole block. With no duplication allowed, the three
        // followers are disabled and keep their own references.
        QTest::newRow("at 0, inhibited") << 0 << INTS{} << INTS{1, 0, 0, 0} << INTS{0, 1, 2, 3} << false;
        QTest::newRow("at 0, duplicated") << 0 << INTS{1, 2, 3} << INTS{1, 4, 4, 4} << INTS{0, 0, 0, 0} << false;
        // The choice is made for each follower: 1 and 3 duplicate output 0 and refer to it, while
        // 2 still inhibits duplication, so it is disabled and refers to itself.
        QTest::newRow("at 0, mixed") << 0 << INTS{1, 3} << INTS{1, 4, 0, 4} << INTS{0, 0, 2, 0} << false;
        // From output 1 three outputs remain, good for 6 units, so 8 does not fit. The followers
        // are still duplicated and the shortfall is reported through the error flag.
        QTest::newRow("at 1") << 1 << INTS{2, 3} << INTS{1, 1, 4, 4} << INTS{0, 1, 1, 1} << true;
    }
    void auxiliary8k()
    {
        QFETCH(int, Output);
        QFETCH(INTS, Duplicable);
        QFETCH(INTS, Globals);
        QFETCH(INTS, Refs);
        QFETCH(bool, Error);
        RIG Rig({0, 1, 2, 3});
        Rig.Pending(xPREOUTPUT_MODE_Desc, Output, 1);
        Rig.Pending(xPREOUTPUT_AUX_CAPABILITY_Desc, Output, 8);
        Rig.Pending(xPREOUTPUT_SCREENAUX_SELECT_Desc, Output, 3); // a screen: refused for an auxiliary output
        // Duplication is inhibited unless a companion's flag is cleared, which is why the row with
        // an empty list ends with disabled outputs.
        for (int Companion : Duplicable)
            Rig.Pending(xPREOUTPUT_INHIBIT_DUPLICATED_Desc, Companion, false);
        QVERIFY(Rig.Process());
        QCOMPARE(Rig.Globals(0, 4), Globals);
        QCOMPARE(Rig.PublishedRefs(0, 4), Refs);
        QCOMPARE(Rig.P(Output).StatusScreenAuxSelect, 0);
        QCOMPARE(Get(xPREOUTPUT_STATUS_AUX_CAPABILITY_Desc, {Output}).toInt(), 8);
        QCOMPARE(Rig.Out->IsOutputPreconfigInError(), Error);
    }

    // A DP box asked on an HDMI plug falls back to GROUP and 1X1, flagged.
    void dpBoxOnHdmiPlug()
    {
        RIG Rig({0, 1, 2, 3});
        Rig.Pending(xPREOUTPUT_PLUG_MODE_Desc, 0, 1);
        Rig.Pending(xPREOUTPUT_GROUP_Desc, 0, 3);
        QVERIFY(Rig.Process());
        // The in-memory commands themselves are replaced by the fallback, not just the statuses.
        // The group of four asked in the same update is dropped too, so outputs 1 to 3 stay
        // available.
        QCOMPARE(Rig.P(0).PlugMode, 0);
        QCOMPARE(Rig.P(0).Group, 0);
        QCOMPARE(Rig.P(0).StatusPlugMode, 0);
        QCOMPARE(Rig.P(0).GroupedCount, 0);
        QCOMPARE(Rig.Globals(0, 4), (INTS{1, 1, 1, 1}));
        QVERIFY(Rig.Out->IsOutputPreconfigInError());
        QCOMPARE(Get(xPREOUTPUT_STATUS_PLUG_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xPREOUTPUT_STATUS_GROUP_Desc, {0}).toInt(), 0);
    }

    // On a DisplayPort plug a DP box never groups; 4X1 takes 2 units.
    void dpBoxModes_data()
    {
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("Capability");
        QTest::newRow("4X1") << 1 << 2;
        QTest::newRow("2X2") << 2 << 1;
        QTest::newRow("1X4") << 3 << 1;
    }
    void dpBoxModes()
    {
        QFETCH(int, Mode);
        QFETCH(int, Capability);
        RIG Rig({}, {4, 5, 6, 7});
        Rig.Pending(xPREOUTPUT_PLUG_MODE_Desc, 4, 1);
        Rig.Pending(xPREOUTPUT_DP_BOX_MODE_Desc, 4, Mode);
        // The 2X2 group is requested on purpose: the DP box must override it, with no followers
        // taken and, unlike on an HDMI plug, no error.
        Rig.Pending(xPREOUTPUT_GROUP_Desc, 4, 3);
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, 4, 10); // 720p
        QVERIFY(Rig.Process());
        QCOMPARE(Rig.P(4).StatusCapability, Capability);
        QCOMPARE(Rig.P(4).StatusGroup, 0);
        QCOMPARE(Rig.P(4).GroupedCount, 0);
        QCOMPARE(Rig.Globals(4, 4), (INTS{1, 1, 1, 1}));
        QVERIFY(!Rig.Out->IsOutputPreconfigInError());
        QCOMPARE(Get(xPREOUTPUT_STATUS_DP_BOX_MODE_Desc, {4}).toInt(), Mode);
        QCOMPARE(Get(xPREOUTPUT_STATUS_CAPABILITY_Desc, {4}).toInt(), Capability);
        QCOMPARE(Get(xPREOUTPUT_STATUS_PLUG_MODE_Desc, {4}).toInt(), 1);
    }

    // Alike screen outputs offer each other as clone sources; a cloning
    // output is no longer offered, and takes its source's area with its group.
    void clones()
    {
        RIG Rig({0, 1, 2, 3, 4, 5});
        for (int Output : {0, 2})
            Rig.Pending(xPREOUTPUT_GROUP_Desc, Output, 1); // 2X1: 0+1 and 2+3
        Rig.Pending(xPREOUTPUT_ROTATION_ENABLE_Desc, 5, true); // unlike the others
        Rig.Pending(xPREOUTPUT_AREA_SELECT_Desc, 0, 5);
        QVERIFY(Rig.Process());
        // Outputs 0 and 2 lead identical 2X1 groups and so offer each other. Output 4 gets no
        // offer: 0 and 2 are grouped while it is not, and 5 differs by its rotation.
        QCOMPARE(Bits(Rig.P(0).CloneValidity), (INTS{2}));
        QCOMPARE(Bits(Rig.P(2).CloneValidity), (INTS{0}));
        QCOMPARE(Bits(Rig.P(4).CloneValidity), INTS{});
        QCOMPARE(Bits(Get(xPREOUTPUT_CLONE_VALIDITY_Desc, {2})), (INTS{0}));

        Rig.Pending(xPREOUTPUT_CLONE_ENABLE_Desc, 2, true);
        Rig.Pending(xPREOUTPUT_CLONE_SOURCE_Desc, 2, 0);
        // Output 2 asks for its own selection as well. Once it is a clone this must not reach the
        // status, which is checked as 0 below.
        Rig.Pending(xPREOUTPUT_SCREENAUX_SELECT_Desc, 2, 4);
        QVERIFY(Rig.Process());
        QVERIFY(!Rig.Out->IsOutputPreconfigInError());
        QCOMPARE(Rig.P(2).StatusGlobal, int(CLONED));
        QCOMPARE(Rig.P(2).StatusOutputRef, 0);
        // The relation is now one-way: 2 still lists its source 0, but 0 no longer lists 2, which
        // rules out two outputs cloning each other.
        QCOMPARE(Bits(Rig.P(0).CloneValidity), INTS{});
        QCOMPARE(Bits(Rig.P(2).CloneValidity), (INTS{0}));
        // Output 3 follows 2 in its group, so the area 5 of output 0 has to reach it through the
        // clone.
        for (int Output : {2, 3})
        {
            QCOMPARE(Rig.P(Output).AreaSelect, 5);
            QCOMPARE(Rig.P(Output).StatusScreenAuxSelect, 0);
            QCOMPARE(Get(xPREOUTPUT_STATUS_AREA_SELECT_Desc, {Output}).toInt(), 5);
        }
        QCOMPARE(Get(xPREOUTPUT_STATUS_OUTPUT_REF_Desc, {2}).toInt(), 0);

        // A source the validity does not offer: unchanged and flagged.
        Rig.Pending(xPREOUTPUT_CLONE_ENABLE_Desc, 4, true);
        Rig.Pending(xPREOUTPUT_CLONE_SOURCE_Desc, 4, 5);
        QVERIFY(Rig.Process());
        QCOMPARE(Rig.P(4).StatusGlobal, int(AVAILABLE));
        QVERIFY(Rig.Out->IsOutputPreconfigInError());
    }

    // The applied pass pairs clones by what its outputs run, the pending pass
    // by their commands: output 3 asks for a rotation its place cannot take
    // (2160p60, two units, at the end of the block), so it runs unrotated,
    // like output 0.
    void clonesByStatusOrCommand()
    {
        RIG Rig({0, 3});
        for (int Output : {0, 3})
        {
            // The applied capability is a stored command and has to be given, whereas the pending
            // one is derived from the format set on the next line.
            PcFixture::SetInternal(xCONFIGOUTPUT_CAPABILITY_Desc, {Output}, 2);
            Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, Output, UHDTV_2160P);
        }
        // The same rotation is commanded in both sets, so the different clone lists checked below
        // come from the way each pass compares outputs, not from different input.
        PcFixture::SetInternal(xCONFIGOUTPUT_ROTATION_ENABLE_Desc, {3}, true);
        Rig.Pending(xPREOUTPUT_ROTATION_ENABLE_Desc, 3, true);
        QVERIFY(Rig.Process());
        QVERIFY(Rig.ProcessApplied());
        for (TOutputData const *Set : {&Rig.P(3), &Rig.A(3)})
        {
            QCOMPARE(Set->StatusCapability, 2);
            QCOMPARE(Set->StatusRotationEnable, 0);
        }
        QCOMPARE(Bits(Rig.A(0).CloneValidity), INTS{3});
        QCOMPARE(Bits(Rig.A(3).CloneValidity), INTS{0});
        QCOMPARE(Bits(Get(xCONFIGOUTPUT_CLONE_VALIDITY_Desc, {3})), INTS{0});
        QCOMPARE(Bits(Rig.P(0).CloneValidity), INTS{});
        QCOMPARE(Bits(Rig.P(3).CloneValidity), INTS{});
        QCOMPARE(Bits(Get(xPREOUTPUT_CLONE_VALIDITY_Desc, {3})), INTS{});
    }

    // FRAMELOCK: formats must match the internal rate (computer formats
    // excepted); the rate list is the internal rate's name alone.
    void frameLockLists_data()
    {
        QTest::addColumn<unsigned int>("Rate");
        QTest::addColumn<INTS>("RateBits");
        QTest::addColumn<bool>("Tv");
        QTest::addColumn<bool>("Computer");
        QTest::addColumn<int>("Capability");
        // Rates are in thousandths of a hertz. At 60011 the rate still goes by the name at bit 9
        // and the capability stays 1, but 1080p is no longer offered. At 75000 no name matches,
        // both lists lose their entries checked here, and the capability falls to 0, which raises
        // the helper error.
        QTest::newRow("60 Hz") << 60000u << INTS{9} << true << true << 1;
        QTest::newRow("50 Hz") << 50000u << INTS{7} << true << true << 1;
        QTest::newRow("60.011 Hz") << 60011u << INTS{9} << false << true << 1;
        QTest::newRow("75 Hz") << 75000u << INTS{} << false << false << 0;
    }
    void frameLockLists()
    {
        QFETCH(unsigned int, Rate);
        QFETCH(INTS, RateBits);
        QFETCH(bool, Tv);
        QFETCH(bool, Computer);
        QFETCH(int, Capability);
        RIG Rig({0});
        PcFixture::Set(xINT_FRM_RATE_STATUS_RATE_Desc, {}, Rate);
        QVERIFY(Rig.Process());
        QCOMPARE(Bits(Rig.P(0).HelperRateValidity), RateBits);
        QCOMPARE(Bits(Get(xPREOUTPUT_HELPER_RATE_VALIDITY_Desc, {0})), RateBits);
        QBitArray const Formats = Get(xPREOUTPUT_HELPER_FORMAT_VALIDITY_Desc, {0}).toBitArray();
        QCOMPARE(Formats.testBit(HDTV_1080P), Tv);
        QCOMPARE(Formats.testBit(COMPUTER_XGA), Computer);
        // Capability 0 means that no usable need could be worked out. The entry flag, the
        // published flag and the set's error must all agree with it.
        QCOMPARE(Rig.P(0).Capability, Capability);
        QCOMPARE(Rig.Out->GetOutputEntry(0)->HelperError, Capability == 0);
        QCOMPARE(Get(xPREOUTPUT_STATUS_HELPER_ERROR_Desc, {0}).toBool(), Capability == 0);
        QCOMPARE(Rig.Out->IsOutputPreconfigInError(), Capability == 0);
    }

    // MASTER: formats are checked at the output's rate and rates with its format.
    void masterLists()
    {
        RIG Rig({0});
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_MODE_Desc, 0, 1);
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, 0, 15); // "PROJECTOR 1200p": no HDMI plug takes it
        // The two lists are crossed: the format list depends on rate 9 and still offers 1080p,
        // while the rate list depends on format 15 and comes out empty.
        Rig.Pending(xPREOUTPUT_HELPER_RATE_Desc, 0, 9);
        QVERIFY(Rig.Process());
        QBitArray const Formats = Rig.P(0).HelperFormatValidity;
        QVERIFY(Formats.testBit(HDTV_1080P));
        QVERIFY(!Formats.testBit(15));
        QCOMPARE(Bits(Rig.P(0).HelperRateValidity), INTS{});
        QVERIFY(Rig.Out->GetOutputEntry(0)->HelperError);
        // The refused capacity 0 leaves the last accepted capability.
        QCOMPARE(Get(xPREOUTPUT_STATUS_CAPABILITY_Desc, {0}).toInt(), 1);
        // The refused choice is still published as it was asked, so the error can be seen next to
        // the format that caused it.
        QCOMPARE(Get(xPREOUTPUT_STATUS_HELPER_FORMAT_MODE_Desc, {0}).toInt(), 1);
        QCOMPARE(Get(xPREOUTPUT_STATUS_HELPER_FORMAT_Desc, {0}).toInt(), 15);
        // Taking the log here, before cleanup() does, lets the test check that the capability of 0
        // was refused by the variable itself.
        QVERIFY(PcFixture::TakeErrors().join('\n').contains("Wrong value for xPREOUTPUT_CAPABILITY : 0"));
    }

    // Inactive outputs publish the applied statuses in place of their own.
    void companionsShowApplied()
    {
        RIG Rig({0, 1});
        // Set directly on the applied status variables, with values that output 1 would not
        // produce from its own pending commands, so their source can be recognised below.
        PcFixture::SetInternal(xCONFIGOUTPUT_STATUS_MODE_Desc, {1}, 1);
        PcFixture::SetInternal(xCONFIGOUTPUT_STATUS_GROUP_Desc, {1}, 2);
        Rig.Pending(xPREOUTPUT_GROUP_Desc, 0, 1);
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, 1, 17);
        QVERIFY(Rig.Process());
        QCOMPARE(Rig.P(1).StatusGlobal, int(GROUPED));
        QCOMPARE(Get(xPREOUTPUT_STATUS_MODE_Desc, {1}).toInt(), 1);
        QCOMPARE(Get(xPREOUTPUT_STATUS_GROUP_Desc, {1}).toInt(), 2);
        // Output 1 asked for format 17, but as a grouped output it does not publish it, and the
        // earlier value 14 remains.
        QCOMPARE(Get(xPREOUTPUT_STATUS_HELPER_FORMAT_Desc, {1}).toInt(), 14); // not written
        QCOMPARE(Get(xPREOUTPUT_STATUS_OUTPUT_REF_Desc, {1}).toInt(), 0);
    }

    // Follows the applied set down to the hardware variables, with a different situation on each
    // output: 0 plain, 1 with a refused DP box, 2 auxiliary, 3 its companion, 4 an accepted DP
    // box.
    void appliedPass()
    {
        RIG Rig({0, 1, 2, 3}, {4});
        QSignalSpy Status(Rig.Out.get(), &CLASS_OUT_PRECONFIG::SIGNAL_StatusConfig);
        // A pass with no applied update before it must succeed without emitting the status signal.
        QVERIFY(Rig.Out->OutputProcess());
        QCOMPARE(Status.count(), 0);

        PcFixture::SetInternal(xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, {1}, 3);
        PcFixture::SetInternal(xCONFIGOUTPUT_MODE_Desc, {2}, 1);
        PcFixture::SetInternal(xCONFIGOUTPUT_AUX_CAPABILITY_Desc, {2}, 4);
        PcFixture::SetInternal(xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, {2}, 3); // a screen: refused
        PcFixture::SetInternal(xCONFIGOUTPUT_PLUG_MODE_Desc, {1}, 1); // DP box on HDMI
        PcFixture::SetInternal(xCONFIGOUTPUT_PLUG_MODE_Desc, {4}, 1);
        PcFixture::SetInternal(xCONFIGOUTPUT_DP_BOX_MODE_Desc, {4}, 3);
        Rig.Out->PreConfigUpdate();
        Rig.Out->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QVERIFY(Rig.Out->OutputProcess());
        // One applied cycle gives one pair of signals, true first and then false, so a listener
        // can bracket the change.
        QCOMPARE(Status.count(), 2);
        QCOMPARE(Status.at(0).at(0).toBool(), true);
        QCOMPARE(Status.at(1).at(0).toBool(), false);

        // Without DP box: applied status 4X1, hardware status none.
        QCOMPARE(Get(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {0}).toInt(), 1);
        QCOMPARE(Get(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xOUT_PLUG_LED_COLOR_STATUS_Desc, {0, 0}).toInt(), 0);
        QCOMPARE(Get(xOUT_AOI_STATUS_CAPABILITY_Desc, {0}).toInt(), 1);
        // A selection lights the plug.
        QCOMPARE(Get(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {1}).toInt(), 3);
        QCOMPARE(Get(xOUT_PLUG_LED_COLOR_STATUS_Desc, {1, 0}).toInt(), 1);
        // Auxiliary output: its auxiliary capability drives the hardware.
        QCOMPARE(Get(xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, {2}).toInt(), 4);
        QCOMPARE(Get(xOUT_AOI_STATUS_CAPABILITY_Desc, {2}).toInt(), 4);
        QCOMPARE(Get(xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc, {2}).toInt(), 0);
        QCOMPARE(Rig.A(3).StatusGlobal, int(DISABLE)); // companion of output 2's 5K
        // DP box on HDMI: GROUP, and the applied set is in error.
        QCOMPARE(Get(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {1}).toInt(), 0);
        QCOMPARE(Get(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {1}).toInt(), 1);
        QCOMPARE(Get(xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc).toBool(), true);
        QVERIFY(Rig.Out->IsOutputConfigInError());
        // DP box 1X4 on DisplayPort.
        QCOMPARE(Get(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, {4}).toInt(), 3);
        QCOMPARE(Get(xCONFIGOUTPUT_STATUS_DP_BOX_MODE_Desc, {4}).toInt(), 3);
        QCOMPARE(Get(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, {4}).toInt(), 1);

        // Output 1's plug mode was the one cause of the error. Correcting it and running another
        // cycle must clear the published flag, so the error is worked out again and does not
        // stick.
        PcFixture::SetInternal(xCONFIGOUTPUT_PLUG_MODE_Desc, {1}, 0);
        QVERIFY(Rig.ProcessApplied());
        QCOMPARE(Get(xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc).toBool(), false);
    }

    // The applied update hands a changed format to the format variables.
    void formatHandOver_data()
    {
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("Format");
        QTest::addColumn<int>("Rate");
        QTest::addColumn<bool>("Written");
        QTest::newRow("master") << 1 << 20 << 7 << true;
        QTest::newRow("framelock") << 0 << 20 << 9 << true;
        // Pending format 14 equals the applied format held before the update, so nothing is handed
        // over, although the applied command variable is set to 30.
        QTest::newRow("unchanged") << 0 << 14 << 9 << false;
    }
    void formatHandOver()
    {
        QFETCH(int, Mode);
        QFETCH(int, Format);
        QFETCH(int, Rate);
        QFETCH(bool, Written);
        RIG Rig({0});
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_MODE_Desc, 0, Mode);
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, 0, Format);
        Rig.Pending(xPREOUTPUT_HELPER_RATE_Desc, 0, Rate);
        Rig.Out->PreConfigUpdate();
        // The applied commands as an apply would write them; the test compares
        // the applied values held before this update with the pending ones.
        PcFixture::SetInternal(xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc, {0}, Mode);
        PcFixture::SetInternal(xCONFIGOUTPUT_HELPER_FORMAT_Desc, {0}, Written ? Format : 30);
        PcFixture::SetInternal(xCONFIGOUTPUT_HELPER_RATE_Desc, {0}, Rate);
        // The counters are created after the commands are written, so they see just what the slot
        // changes.
        CHANGE_COUNTER Update(xOUT_FORMAT_UPDATE_Desc, 0);
        CHANGE_COUNTER Master(xOUT_MASTER_FORMAT_Desc, 0);
        CHANGE_COUNTER Internal(xOUT_INTERNAL_FORMAT_Desc, 0);
        Rig.Out->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        // OutputProcess is not called here: the formats are handed over inside the slot, and the
        // pass itself is still waiting.
        QVERIFY(Rig.Out->IsAppliedDirty());
        QCOMPARE(Update.Count, Written ? 1 : 0);
        // The in-memory applied format always follows the command variable. In the unchanged row
        // it becomes 30 even though no format was handed over.
        QCOMPARE(Rig.A(0).HelperFormat, Written ? Format : 30);
        if (!Written)
        {
            QCOMPARE(Master.Count + Internal.Count, 0);
            return;
        }
        QCOMPARE(Get(xOUT_FORMAT_MODE_Desc, {0}).toInt(), Mode);
        // The mode chooses the destination: master writes the master format and rate, framelock
        // writes the internal format, and the other branch's format must stay untouched.
        if (Mode == 1)
        {
            QCOMPARE(Get(xOUT_MASTER_FORMAT_Desc, {0}).toInt(), Format);
            QCOMPARE(Get(xOUT_MASTER_RATE_Desc, {0}).toInt(), Rate);
            QCOMPARE(Internal.Count, 0);
        }
        else
        {
            QCOMPARE(Get(xOUT_INTERNAL_FORMAT_Desc, {0}).toInt(), Format);
            QCOMPARE(Master.Count, 0);
        }
    }

    // Apply copies the pending set to the applied variables and then triggers the applied update,
    // provided that the set is not in error and the slot receives true.
    void apply()
    {
        RIG Rig({0, 1, 2, 3});
        Rig.Pending(xPREOUTPUT_GROUP_Desc, 1, 3); // misplaced: the set is in error
        QVERIFY(Rig.Process());
        QVERIFY(Rig.Out->IsOutputPreconfigInError());
        {
            // The counter lives in its own scope so that it is gone before the second one is
            // created under the same name.
            CHANGE_COUNTER Update(xCONFIGCONFIG_UPDATE_Desc);
            Rig.Out->SLOT_PreConfigApply(xPRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
            QCOMPARE(Update.Count, 0);
            QCOMPARE(Get(xCONFIGOUTPUT_GROUP_Desc, {1}).toInt(), 0);
        }

        Rig.Pending(xPREOUTPUT_GROUP_Desc, 1, 0);
        Rig.Pending(xPREOUTPUT_GROUP_Desc, 0, 1);
        Rig.Pending(xPREOUTPUT_AREA_SELECT_Desc, 0, 7);
        Rig.Pending(xPREOUTPUT_AUX_ADVANCED_Desc, 0, false);
        Rig.Pending(xPREOUTPUT_HELPER_FORMAT_Desc, 2, UHDTV_2160P);
        QVERIFY(Rig.Process());
        QVERIFY(!Rig.Out->IsOutputPreconfigInError());
        CHANGE_COUNTER Update(xCONFIGCONFIG_UPDATE_Desc);
        // The slot reacts to the value true. A false, such as the trigger being released, must not
        // apply anything.
        Rig.Out->SLOT_PreConfigApply(xPRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, false);
        QCOMPARE(Update.Count, 0);
        Rig.Out->SLOT_PreConfigApply(xPRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(Update.Count, 1);
        QCOMPARE(Get(xCONFIGOUTPUT_GROUP_Desc, {0}).toInt(), 1);
        QCOMPARE(Get(xCONFIGOUTPUT_AREA_SELECT_Desc, {0}).toInt(), 7);
        QCOMPARE(Get(xCONFIGOUTPUT_AUX_ADVANCED_Desc, {0}).toBool(), false);
        // No capability was commanded for output 2. The 2 comes from its 2160p format, so apply
        // writes derived values as well as commands.
        QCOMPARE(Get(xCONFIGOUTPUT_CAPABILITY_Desc, {2}).toInt(), 2);
        // No DP box: the applied DP-box mode is 4X1.
        QCOMPARE(Rig.P(0).StatusDpBoxMode, 0);
        QCOMPARE(Get(xCONFIGOUTPUT_DP_BOX_MODE_Desc, {0}).toInt(), 1);
        // The in-memory applied set follows only with the applied update.
        QCOMPARE(Rig.A(0).Group, 0);
    }

    // Recall: only a DisplayPort plug keeps the DP-box plug mode.
    void recall()
    {
        RIG Rig({0}, {4});
        for (int Output : {0, 4})
        {
            PcFixture::SetInternal(xCONFIGOUTPUT_PLUG_MODE_Desc, {Output}, 1);
            PcFixture::SetInternal(xCONFIGOUTPUT_DP_BOX_MODE_Desc, {Output}, 2);
            // Recall copies the clone source without checking it: 9 arrives in the pending
            // variable even though that output is not available.
            PcFixture::SetInternal(xCONFIGOUTPUT_CLONE_SOURCE_Desc, {Output}, 9);
        }
        CHANGE_COUNTER Update(xPRECONFIG_UPDATE_Desc);
        Rig.Out->SLOT_PreConfigRecall(xPRECONFIG_RECALL_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(Update.Count, 1);
        // On the HDMI output the plug mode is corrected at its source too: the applied variable
        // goes back to 0, not just the recalled pending copy.
        QCOMPARE(Get(xCONFIGOUTPUT_PLUG_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xPREOUTPUT_PLUG_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xCONFIGOUTPUT_PLUG_MODE_Desc, {4}).toInt(), 1);
        QCOMPARE(Get(xPREOUTPUT_PLUG_MODE_Desc, {4}).toInt(), 1);
        for (int Output : {0, 4})
        {
            QCOMPARE(Get(xPREOUTPUT_DP_BOX_MODE_Desc, {Output}).toInt(), 2);
            QCOMPARE(Get(xPREOUTPUT_CLONE_SOURCE_Desc, {Output}).toInt(), 9);
        }
        QCOMPARE(Rig.P(4).PlugMode, 0); // in memory only after the pending update
    }

    // Outputs appear, change plug type and disappear while the object is alive. Every change is
    // followed by Settle before its effects are read.
    void availability()
    {
        RIG Rig({});
        // Output 1 is marked as used in both sets beforehand. Its arrival must not lower it to
        // available, while output 0 does become available.
        Rig.Out->GetOutputConfigData(1)->StatusGlobal = USED;
        Rig.Out->GetOutputPreconfigData(1)->StatusGlobal = USED;
        QSignalSpy Need(Rig.Out.get(), &CLASS_OUT_PRECONFIG::SIGNAL_NeedUpdate);
        PcFixture::Outputs({0, 1}, DP);
        PcFixture::Settle();
        QVERIFY(Rig.Out->GetOutputEntry(0)->Available);
        QCOMPARE(Rig.P(0).StatusGlobal, int(AVAILABLE));
        QCOMPARE(Rig.A(0).StatusGlobal, int(AVAILABLE));
        QCOMPARE(Rig.P(1).StatusGlobal, int(USED));
        QCOMPARE(Bits(Get(xPREOUTPUT_STATUS_PLUG_MODE_VALIDITY_Desc, {0})), (INTS{0, 1}));
        QCOMPARE(Bits(Get(xCONFIGOUTPUT_STATUS_PLUG_MODE_VALIDITY_Desc, {0})), (INTS{0, 1}));
        QVERIFY(Rig.Out->IsPendingDirty() && Rig.Out->IsAppliedDirty());
        QVERIFY(Need.count() >= 1);

        // A plug-type change re-publishes the plug modes offered.
        QVERIFY(Rig.Out->OutputProcess());
        PcFixture::Set(xOUT_PLUG_TYPE_Desc, {1, 0}, 5);
        PcFixture::Settle();
        // With this plug type the DP-box mode is withdrawn and plug mode 0 is the one left, in
        // both sets.
        QCOMPARE(Bits(Get(xPREOUTPUT_STATUS_PLUG_MODE_VALIDITY_Desc, {1})), (INTS{0}));
        QCOMPARE(Bits(Get(xCONFIGOUTPUT_STATUS_PLUG_MODE_VALIDITY_Desc, {1})), (INTS{0}));
        QVERIFY(Rig.Out->IsPendingDirty() && Rig.Out->IsAppliedDirty());

        // Going away changes only the flag.
        QVERIFY(Rig.Out->OutputProcess());
        PcFixture::Set(xOUT_STATUS_AVAILABLE_Desc, {0}, false);
        PcFixture::Settle();
        QVERIFY(!Rig.Out->GetOutputEntry(0)->Available);
        QCOMPARE(Rig.P(0).StatusGlobal, int(AVAILABLE));

        // The rate and custom-format watches ask for a pending pass only.
        QVERIFY(Rig.Out->OutputProcess());
        PcFixture::Set(xINT_FRM_RATE_STATUS_RATE_Desc, {}, 50000u);
        PcFixture::Settle();
        // The rate feeds the format and rate lists of the pending set, so the applied set stays
        // clean and no applied pass is requested.
        QVERIFY(Rig.Out->IsPendingDirty() && !Rig.Out->IsAppliedDirty());
    }

    // Edits the pending set in memory, without a pass, to pin down which fields take part in the
    // comparison with the applied set: duplication, rotation and mode do not, the clone validity
    // and the status rate do.
    void configHasChanged()
    {
        RIG Rig({0});
        QVERIFY(!Rig.Out->IsOutputConfigHasChanged());
        TOutputData *P = Rig.Out->GetOutputPreconfigData(0);
        P->InhibitDuplicated = !P->InhibitDuplicated;
        P->RotationEnable = !P->RotationEnable;
        P->Mode = 1;
        QVERIFY(!Rig.Out->IsOutputConfigHasChanged());
        P->CloneValidity.setBit(3, !P->CloneValidity.testBit(3));
        QVERIFY(Rig.Out->IsOutputConfigHasChanged());
        // The clone validity is put back first, so the next difference found can come from
        // StatusHelperRate alone.
        P->CloneValidity = Rig.A(0).CloneValidity;
        P->StatusHelperRate = 3;
        QVERIFY(Rig.Out->IsOutputConfigHasChanged());
    }
};

// Because the Q_OBJECT class is defined in a .cpp, the moc output has to be included here, after
// the complete class; without it the meta-object code would be missing at link time.
DRX_TEST(TestOutputPreconfig)
#include "tst_output_preconfig.moc"
