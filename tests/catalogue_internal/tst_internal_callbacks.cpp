/*
 * Exercises the callbacks that run when certain internal variables are written. One group replaces
 * the hook that switches multiviewer sources with a recorder and checks the order of its calls.
 * The other plays an NDI discovery: a request restarts the list, names arrive one by one in a
 * single variable, and the callbacks spread them over external variables by slot. Variables keep
 * their values between tests, so each test uses its own index or sets its starting value first.
 */
#include "drxtest.h"

#include "internal_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"
#include "catalogue/internal/CATALOGUE_InternalCallbacks.h"

#include <QSignalSpy>

namespace
{
// Turns an index tuple into the position used by the Linear calls, or -1 when the variable rejects
// the tuple.
int Linear(CLASS_VARS *Var, std::vector<int> const &Index)
{
    bool Ok = false;
    int const L = Var->GetLinearIndex(Index, &Ok);
    return Ok ? L : -1;
}

// Slot that the next discovered name will take; counting starts at 1, not 0.
int Slot(int Card, int FrontEnd)
{
    return nIN_CARD_NDI_SOURCE_NAME_INDEX_Desc->LinearGetVarSignedValue(
        VAR_EVT_SRC_INTERNAL, Linear(nIN_CARD_NDI_SOURCE_NAME_INDEX_Desc, {Card, FrontEnd}));
}

bool IsValid(int Card, int FrontEnd, int Source)
{
    return xIN_CARD_NDI_SOURCE_NAME_IS_VALID_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {Card, FrontEnd, Source});
}
}

class TestInternalCallbacks : public QObject
{
    Q_OBJECT
    QStringList Enabled;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        InternalFixture::Build();
        // Records each call as "source,output,enable" with the bool as 0 or 1. The lambda holds
        // this object, so cleanupTestCase() has to remove it before the object goes away.
        VarInt_MtvwEnableSource() = [this](int Source, int Output, bool Enable) {
            Enabled << QStringLiteral("%1,%2,%3").arg(Source).arg(Output).arg(Enable);
        };
    }
    void cleanupTestCase() { VarInt_MtvwEnableSource() = nullptr; }
    void init() { Enabled.clear(); }

    void widgetSourceDisablesThenEnables()
    {
        CLASS_VARS_SIGNED<int> *Var = nMTVW_WIDGET_SOURCE_CREATED_Desc;
        int const L = Linear(Var, {1, 5});
        // Gives the variable a known old source. What this write records is cleared, and the spy
        // is created after it, so that the checks below see the second write alone.
        Var->LinearSetVarSigned(VAR_EVT_SRC_MTVW, 3, L);
        Enabled.clear();
        QSignalSpy Spy(Var, &CLASS_VARS::SIGNAL_NewValueEvent);
        Var->LinearSetVarSigned(VAR_EVT_SRC_MTVW, 7, L);
        // The old source is disabled before the new one is enabled. The output is the first index
        // of {1, 5}, so going from 3 to 7 gives "3,1,0" and then "7,1,1".
        QCOMPARE(Enabled, (QStringList{"3,1,0", "7,1,1"}));
        QCOMPARE(Var->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, L), 7);
        QCOMPARE(Spy.count(), 1);

        // Back to NONE, then a forced write of the value held.
        Enabled.clear();
        Var->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 0, L);
        // Source 0 gets no special treatment: it is enabled like any other.
        QCOMPARE(Enabled, (QStringList{"7,1,0", "0,1,1"}));
        Enabled.clear();
        Var->LinearSetVarSigned(VAR_EVT_SRC_DEBUG, 0, L);
        QVERIFY(Enabled.isEmpty()); // "DEBUG" may not write an internal variable
        Var->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 0, L);
        QVERIFY(Enabled.isEmpty()); // equal value, bit 0 set: no callback
    }

    void widgetSourceWithoutStatusObjectStoresOnly()
    {
        // The hook is put back before the checks below, because a failed check returns at once and
        // would leave later tests without the recorder.
        auto const Saved = VarInt_MtvwEnableSource();
        VarInt_MtvwEnableSource() = nullptr;
        int const L = Linear(nMTVW_WIDGET_SOURCE_CREATED_Desc, {0, 2});
        nMTVW_WIDGET_SOURCE_CREATED_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 9, L);
        VarInt_MtvwEnableSource() = Saved;
        QCOMPARE(nMTVW_WIDGET_SOURCE_CREATED_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, L), 9);
        QVERIFY(Enabled.isEmpty());
    }

    void colourOfParts()
    {
        QCOMPARE(VarInt_MtvwColorOfPart(0), QStringLiteral("595959"));
        QCOMPARE(VarInt_MtvwColorOfPart(14), QStringLiteral("FF0000"));
        QCOMPARE(VarInt_MtvwColorOfPart(18), QStringLiteral("0070c0"));
        // 24 and -1 are answered with the colour of part 0 instead of an error.
        QCOMPARE(VarInt_MtvwColorOfPart(24), QStringLiteral("595959"));
        QCOMPARE(VarInt_MtvwColorOfPart(-1), QStringLiteral("595959"));
    }

    void ndiDiscovery()
    {
        // The same linear position serves the request, new name and busy variables, internal and
        // external, as they are all addressed by card and front end.
        int const L = Linear(nIN_CARD_NDI_SOURCE_REQUEST_Desc, {2, 1});
        QVERIFY(L >= 0);
        nIN_CARD_NDI_SOURCE_REQUEST_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, L);
        // A request sets the slot back to 1.
        QCOMPARE(Slot(2, 1), 1);
        for (QString const &Name : {QStringLiteral("cam-a"), QStringLiteral("cam-b"), QStringLiteral("cam-c")})
            nIN_CARD_NDI_SOURCE_NAME_NEW_Desc->LinearSetString(VAR_EVT_SRC_COM_INTERN, Name, L);
        // Each write to the name variable is stored at the current slot, which then moves on by
        // one: cam-a goes to 1, cam-b to 2 and cam-c to 3, leaving the slot at 4.
        QCOMPARE(xIN_CARD_NDI_SOURCE_NAME_LIST_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {2, 1, 1}),
                 QStringLiteral("cam-a"));
        QCOMPARE(xIN_CARD_NDI_SOURCE_NAME_LIST_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {2, 1, 3}),
                 QStringLiteral("cam-c"));
        QVERIFY(IsValid(2, 1, 1) && IsValid(2, 1, 2) && IsValid(2, 1, 3) && !IsValid(2, 1, 4));
        QCOMPARE(Slot(2, 1), 4);
        // The other front end of the card and the other card keep their own untouched lists.
        QCOMPARE(Slot(2, 0), 1);
        QVERIFY(!IsValid(2, 0, 1) && !IsValid(1, 1, 1));

        // Busy: the request changes nothing.
        QSignalSpy InternalBusy(nIN_CARD_NDI_SOURCE_BUSY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        QSignalSpy ExternalBusy(xIN_CARD_NDI_SOURCE_BUSY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        nIN_CARD_NDI_SOURCE_BUSY_Desc->LinearSetBool(VAR_EVT_SRC_COM_INTERN, true, L);
        // The internal busy flag is copied to its external twin, and each of the two signals once.
        QVERIFY(xIN_CARD_NDI_SOURCE_BUSY_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, L));
        QVERIFY(nIN_CARD_NDI_SOURCE_BUSY_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, L));
        QCOMPARE(InternalBusy.count(), 1);
        QCOMPARE(ExternalBusy.count(), 1);
        nIN_CARD_NDI_SOURCE_REQUEST_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, L);
        // The request is refused as a whole: the variable keeps true although false was written,
        // and neither the slot nor the valid marks move.
        QCOMPARE(nIN_CARD_NDI_SOURCE_REQUEST_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, L), true);
        QCOMPARE(Slot(2, 1), 4);
        QVERIFY(IsValid(2, 1, 3));

        // Not busy: a request equal to the value held still restarts the list.
        nIN_CARD_NDI_SOURCE_BUSY_Desc->LinearSetBool(VAR_EVT_SRC_COM_INTERN, false, L);
        QVERIFY(!xIN_CARD_NDI_SOURCE_BUSY_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, L));
        nIN_CARD_NDI_SOURCE_REQUEST_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, L);
        // Unlike the widget source, the request runs its callback on an equal value, so a client
        // can search again without writing false first.
        QCOMPARE(Slot(2, 1), 1);
        QVERIFY(!IsValid(2, 1, 1) && !IsValid(2, 1, 3));
        // A restart clears the valid marks but leaves the old text in place, so a reader has to
        // look at the mark before using a name.
        QCOMPARE(xIN_CARD_NDI_SOURCE_NAME_LIST_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {2, 1, 1}),
                 QStringLiteral("cam-a"));
    }

    void ndiNameListFull()
    {
        int const L = Linear(nIN_CARD_NDI_SOURCE_REQUEST_Desc, {3, 0});
        nIN_CARD_NDI_SOURCE_REQUEST_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, L);
        // One name more than the 200 slots checked here.
        for (int i = 1; i <= 201; ++i)
            nIN_CARD_NDI_SOURCE_NAME_NEW_Desc->LinearSetString(VAR_EVT_SRC_COM_INTERN, QString::number(i), L);
        // The slot counts on past the end of the list: 1 + 201 names = 202.
        QCOMPARE(Slot(3, 0), 202);
        QString Last;
        nIN_CARD_NDI_SOURCE_NAME_NEW_Desc->LinearGetStringValue(VAR_EVT_SRC_INTERNAL, L, Last);
        // The extra name is held in the incoming variable, yet slot 200 keeps its own name.
        QCOMPARE(Last, QStringLiteral("201"));
        QCOMPARE(xIN_CARD_NDI_SOURCE_NAME_LIST_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {3, 0, 200}),
                 QStringLiteral("200"));
    }
};

DRX_TEST(TestInternalCallbacks)
#include "tst_internal_callbacks.moc"
