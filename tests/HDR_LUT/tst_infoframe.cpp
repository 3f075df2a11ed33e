/*
 * Exercises the HDR infoframe library through catalogue variables: a test writes requests, bank
 * records and plug settings, Deliver() runs the queued reactions, and the test reads back the
 * variables and the library's counters. The variables are globals shared by the tests, so init()
 * resets them before building a new library, and cleanup() destroys that library before lowering
 * the synchronisation flag. Output records are applied only once SetSyncroStatut(true) has been
 * delivered, so tests that expect them must raise it.
 */
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassHdrInfoframeLibrary.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>

using namespace HdrTest;

namespace
{
QStringList const Mem{"MEM"};

// The library's fields as bank, input plug, output plug.
QList<QList<CLASS_VARS *>> Fields()
{
    QList<QList<CLASS_VARS *>> Columns;
    for (LUT::CLASS_HDR_INFOFRAME_LIBRARY::T_FIELD const &Field : LUT::CLASS_HDR_INFOFRAME_LIBRARY::Fields())
        Columns << QList<CLASS_VARS *>{Field.Bank, Field.Input, Field.Output};
    return Columns;
}

// A record: field n is Base + n (the EOTF type Base modulo 4).
QList<int> Record(int Base)
{
    // Base 300 gives 0, then 301 up to 312, thirteen values. Keeping the first one within 0 to 3
    // matters: updateRequest() shows that a 4 there turns the slot invalid.
    QList<int> Values{Base % 4};
    for (int n = 1; n < 13; ++n)
        Values << Base + n;
    return Values;
}

// Index counts slots, inputs or outputs, depending on Column. Values needs at least one entry per
// library field, because at() does not accept an index past the end.
void WriteRecord(int Column, int Index, QList<int> const &Values)
{
    QList<QList<CLASS_VARS *>> const F = Fields();
    for (int n = 0; n < F.size(); ++n)
        Write(F.at(n).at(Column), Values.at(n), Index);
}

// Values become plain ints, so fields of different variable classes compare alike with Record().
// The comparison also fails if the number of fields differs from the number of values.
QList<int> ReadRecord(int Column, int Index)
{
    QList<int> Values;
    for (QList<CLASS_VARS *> const &Field : Fields())
        Values << Field.at(Column)->LinearGet(VAR_EVT_SRC_INTERNAL, Index).toInt();
    return Values;
}

// Expected content of an erased slot, or of an output to which nothing was applied.
QList<int> Defaults(int Column, int Index)
{
    QList<int> Values;
    for (QList<CLASS_VARS *> const &Field : Fields())
        Values << Field.at(Column)->LinearGetDefaultValue(Index).toInt();
    return Values;
}

bool IsSet(CLASS_VARS_BOOL *Var, int Index)
{
    return Var->LinearGetBool(VAR_EVT_SRC_INTERNAL, Index);
}

// Positions in the inner lists of Fields(); they must follow the order Bank, Input, Output used
// there.
enum
{
    BANK = 0,
    INPUT = 1,
    OUTPUT = 2
};
} // namespace

// The HDR infoframe library on the real catalogue: capture, erase, validation
// and the records applied to output plugs with their use counts.
class TestInfoframe : public QObject
{
    Q_OBJECT
    std::unique_ptr<LUT::CLASS_HDR_INFOFRAME_LIBRARY> Library;

    // Runs queued calls without an event loop, in three rounds, so that events posted by a handler
    // are also handled before the test reads a variable.
    void Deliver()
    {
        for (int Round = 0; Round < 3; ++Round)
            QCoreApplication::sendPostedEvents();
    }

    // Restores whole variables, not single indexes. The catalogue is built once, so a value left
    // in one of these would carry over into the next test.
    void ResetAll()
    {
        QList<CLASS_VARS *> Vars{xHDR_INFOFRAME_BANK_LABEL_Desc,      xHDR_INFOFRAME_BANK_IS_VALID_Desc,
                                 xHDR_INFOFRAME_BANK_USED_Desc,       xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_STATUS_Desc,
                                 xOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc, xOUT_PLUG_HDR_INFOFRAME_MODE_Desc,
                                 xOUT_PLUG_HDR_INFOFRAME_SOURCE_Desc, nOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc,
                                 nOUT_PLUG_HDR_INFOFRAME_MODE_Desc,   nOUT_PLUG_USER_HDR_INFOFRAME_UPDATE_Desc,
                                 xSIG_HDR_INFOFRAME_VALID_Desc,       xIN_PLUG_SEL_ACTIVE_Desc};
        for (QList<CLASS_VARS *> const &Field : Fields())
            Vars << Field;
        for (CLASS_VARS *Var : Vars)
            Var->ResetVar(Mem);
    }

    // A valid slot holding Record(Base).
    void ValidSlot(int Slot, int Base)
    {
        // The valid flag is set directly and nothing is delivered here; the reactions run at the
        // caller's next Deliver().
        WriteRecord(BANK, Slot, Record(Base));
        Write(xHDR_INFOFRAME_BANK_IS_VALID_Desc, true, Slot);
    }

    // An output plug's settings, delivered.
    void Plug(int Output, bool Enable, int Mode, int Source)
    {
        // Delivery follows the three writes, so the reactions run with enable, mode and source
        // already at their final values.
        Write(xOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc, Enable, Output);
        Write(xOUT_PLUG_HDR_INFOFRAME_MODE_Desc, Mode, Output);
        Write(xOUT_PLUG_HDR_INFOFRAME_SOURCE_Desc, Source, Output);
        Deliver();
    }

private slots:
    void initTestCase()
    {
        BuildCatalogue();
        // The object is a global, created only if there is none yet; init() uses it without a
        // check.
        if (SynchroFinishedObj == nullptr)
            SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    }

    // The flag is lowered and the resets are delivered while no library exists, so the new one
    // starts from default variables. It has no parent and belongs to the unique_ptr.
    void init()
    {
        SynchroFinishedObj->SetSyncroStatut(false);
        ResetAll();
        Deliver();
        Library.reset(new LUT::CLASS_HDR_INFOFRAME_LIBRARY(nullptr));
    }
    // The library goes first, so lowering the flag no longer reaches it.
    void cleanup()
    {
        Library.reset();
        SynchroFinishedObj->SetSyncroStatut(false);
        Deliver();
    }

    void capture()
    {
        Write(xHDR_INFOFRAME_BANK_LABEL_Desc, "mine", 5);
        Write(xSIG_HDR_INFOFRAME_VALID_Desc, true, 2);
        WriteRecord(INPUT, 2, Record(300));
        // The spies must exist before the request to see every status step; argument 3 of the
        // signal is the new value.
        QSignalSpy Status(xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        QSignalSpy Valid(xHDR_INFOFRAME_BANK_IS_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        // [slot 5, input 2]: linear index 5 * 32 + 2.
        Write(xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_Desc, true, 5 * 32 + 2);
        Deliver();
        QCOMPARE(ReadRecord(BANK, 5), Record(300));
        QCOMPARE(xHDR_INFOFRAME_BANK_LABEL_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 5), QString("mine"));
        QVERIFY(IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, 5));
        QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 5));
        // Status 1 then 2 is a successful capture; a refused one goes from 1 to 3.
        QCOMPARE(Status.count(), 2);
        QCOMPARE(Status.at(0).at(3).toInt(), 1);
        QCOMPARE(Status.at(1).at(3).toInt(), 2);
        QCOMPARE(Valid.count(), 1);
        QCOMPARE(ReadRecord(BANK, 4), Defaults(BANK, 4));

        // A false request does nothing.
        WriteRecord(INPUT, 2, Record(500));
        Write(xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_Desc, false, 5 * 32 + 2);
        Deliver();
        QCOMPARE(ReadRecord(BANK, 5), Record(300));
    }

    // Input 3 has a record but its valid flag stays reset, so the request at linear index 6 * 32 +
    // 3 = 195 is refused. Slot 6 must keep its earlier Record(40) and stay valid.
    void captureWithoutAValidInfoframe()
    {
        ValidSlot(6, 40);
        WriteRecord(INPUT, 3, Record(300));
        QSignalSpy Status(xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Write(xHDR_INFOFRAME_BANK_LOAD_FROM_INPUT_Desc, true, 6 * 32 + 3);
        Deliver();
        QCOMPARE(Status.count(), 2);
        QCOMPARE(Status.at(0).at(3).toInt(), 1);
        QCOMPARE(Status.at(1).at(3).toInt(), 3);
        QCOMPARE(ReadRecord(BANK, 6), Record(40));
        QVERIFY(IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, 6));
    }

    // Checks the limit of erase-all from both sides: slot 99 is cleared, slot 100 is kept. Slot
    // 57, for example, starts with Record(67), that is 3, 68, 69 and so on.
    void eraseAll()
    {
        for (int Slot : {0, 57, 99, 100, 103})
        {
            ValidSlot(Slot, 10 + Slot);
            Write(xHDR_INFOFRAME_BANK_LABEL_Desc, "L" + QString::number(Slot), Slot);
        }
        Write(xHDR_INFOFRAME_BANK_ERASE_ALL_Desc, true);
        Deliver();
        for (int Slot : {0, 57, 99})
        {
            QCOMPARE(ReadRecord(BANK, Slot), Defaults(BANK, Slot));
            QCOMPARE(xHDR_INFOFRAME_BANK_LABEL_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, Slot), QString());
            QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, Slot));
        }
        for (int Slot : {100, 103})
        {
            QCOMPARE(ReadRecord(BANK, Slot), Record(10 + Slot));
            QCOMPARE(xHDR_INFOFRAME_BANK_LABEL_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, Slot),
                     "L" + QString::number(Slot));
            QVERIFY(IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, Slot));
        }
        // Erase one: the default slot 101 too, when asked by name.
        ValidSlot(101, 7);
        Write(xHDR_INFOFRAME_BANK_ERASE_Desc, true, 101);
        Deliver();
        QCOMPARE(ReadRecord(BANK, 101), Defaults(BANK, 101));
        QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, 101));
    }

    // Nothing reaches the outputs before the synchronisation; at its end every plug is applied.
    void startupSynchronisation()
    {
        ValidSlot(7, 20);
        Write(xHDR_INFOFRAME_BANK_USED_Desc, true, 30);
        Plug(0, true, 1, 7);
        Plug(1, true, 0, 7);
        QCOMPARE(ReadRecord(OUTPUT, 0), Defaults(OUTPUT, 0));
        QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 7));
        QCOMPARE(Library->GetAppliedSlot(0), -1);
        // Raising the flag applies settings written earlier. Plugs 0 and 1 both take slot 7, in
        // mode 1 and in mode 0 alike, hence a use count of 2.
        SynchroFinishedObj->SetSyncroStatut(true);
        Deliver();
        QCOMPARE(ReadRecord(OUTPUT, 0), Record(20));
        QCOMPARE(ReadRecord(OUTPUT, 1), Record(20));
        QCOMPARE(Library->GetUseCount(7), 2);
        QVERIFY(IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 7));
        QVERIFY(IsSet(nOUT_PLUG_USER_HDR_INFOFRAME_UPDATE_Desc, 0));
        QCOMPARE(nOUT_PLUG_HDR_INFOFRAME_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 1);
        QVERIFY(IsSet(nOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc, 0));
        // Output 2 takes slot 0, which is not valid: nothing applied.
        QCOMPARE(Library->GetAppliedSlot(2), -1);
        // A slot recalled "used" that no plug takes is cleared.
        QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 30));
    }

    // Follows the count of slot 7 through 2, 2, 1 and 0. It drops when a plug changes its source,
    // not when the plug is disabled, and a disabled plug moved to slot 8 is not counted there.
    void useCounts()
    {
        ValidSlot(7, 20);
        ValidSlot(8, 60);
        SynchroFinishedObj->SetSyncroStatut(true);
        Deliver();
        Plug(0, true, 1, 7);
        Plug(1, true, 1, 7);
        QCOMPARE(Library->GetUseCount(7), 2);
        QVERIFY(IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 7));
        // Disabled, the plug keeps its slot counted.
        Plug(0, false, 1, 7);
        QCOMPARE(Library->GetUseCount(7), 2);
        QCOMPARE(Library->GetAppliedSlot(0), 7);
        QVERIFY(!IsSet(nOUT_PLUG_HDR_INFOFRAME_ENABLE_Desc, 0));
        Plug(0, false, 1, 8);
        QCOMPARE(Library->GetUseCount(7), 1);
        QCOMPARE(Library->GetAppliedSlot(0), -1);
        QVERIFY(IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 7));
        QCOMPARE(Library->GetUseCount(8), 0);
        Plug(1, false, 1, 7);
        Plug(1, false, 1, 8);
        QCOMPARE(Library->GetUseCount(7), 0);
        QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_USED_Desc, 7));
        // Enabled on slot 8: counted, rewritten on every change, even an equal record.
        Plug(1, true, 1, 8);
        QCOMPARE(Library->GetUseCount(8), 1);
        QCOMPARE(ReadRecord(OUTPUT, 1), Record(60));
        // Lowered by hand, so finding it raised again proves a new write although the record is
        // equal.
        Write(nOUT_PLUG_USER_HDR_INFOFRAME_UPDATE_Desc, false, 1);
        Plug(1, true, 0, 8);
        QVERIFY(IsSet(nOUT_PLUG_USER_HDR_INFOFRAME_UPDATE_Desc, 1));
        QCOMPARE(Library->GetUseCount(8), 1);
    }

    // Slot 3 feeds three plugs that answer an update request differently: output 0 in mode 1 takes
    // Record(80), output 1 in mode 0 keeps Record(20), and output 2, disabled, stays at its
    // defaults.
    void updateRequest()
    {
        ValidSlot(3, 20);
        SynchroFinishedObj->SetSyncroStatut(true);
        Deliver();
        Plug(0, true, 1, 3);
        Plug(1, true, 0, 3);
        Plug(2, false, 1, 3);
        WriteRecord(BANK, 3, Record(80));
        Write(xHDR_INFOFRAME_BANK_UPDATE_Desc, true, 3);
        Deliver();
        QVERIFY(IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, 3));
        QCOMPARE(ReadRecord(OUTPUT, 0), Record(80));
        QCOMPARE(ReadRecord(OUTPUT, 1), Record(20));
        QCOMPARE(ReadRecord(OUTPUT, 2), Defaults(OUTPUT, 2));
        // EOTF "UNKNOWN": the slot turns invalid and the plugs keep their record.
        Write(xHDR_INFOFRAME_BANK_EOTF_TYPE_Desc, 4, 3);
        // Record(80) holds no 99, so applying the invalid slot by mistake would show on output 0.
        Write(xHDR_INFOFRAME_BANK_DISPLAY_PRIMARIES_X0_Desc, 99, 3);
        Write(xHDR_INFOFRAME_BANK_UPDATE_Desc, true, 3);
        Deliver();
        QVERIFY(!IsSet(xHDR_INFOFRAME_BANK_IS_VALID_Desc, 3));
        QCOMPARE(ReadRecord(OUTPUT, 0), Record(80));
        QCOMPARE(Library->GetAppliedSlot(0), 3);
        Plug(0, true, 1, 3);
        QCOMPARE(ReadRecord(OUTPUT, 0), Record(80));
    }
};

DRX_TEST(TestInfoframe)
#include "tst_infoframe.moc"
