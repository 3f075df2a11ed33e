#include "drxtest.h"

#include "formats_fixture.h"
#include "formats_records.h"

#include "FORMATS/FORMATS_ClassCustomFormatsMonitor.h"
#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace FormatsTest;

namespace
{
QStringList const &Ext()
{
    return VAR_EVT_SRC_EXTERN;
}
QStringList const &Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

int S(CLASS_VARS_SIGNED<int> *Var, int Index = 0)
{
    return Var->LinearGetVarSignedValue(Int(), Index);
}
unsigned int U(CLASS_VARS_UNSIGNED<unsigned int> *Var, int Index = 0)
{
    return Var->LinearGetVarUnsignedValue(Int(), Index);
}
bool B(CLASS_VARS_BOOL *Var, int Index = 0)
{
    return Var->LinearGetBoolValue(Int(), Index);
}
QString Str(CLASS_VARS_STRING *Var, int Index = 0)
{
    return Var->LinearGetString(Int(), Index);
}

// Queued handlers run.
void Run()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void Trigger(CLASS_VARS_BOOL *Request, int Index = 0, bool Value = true)
{
    Request->LinearSetBool(Ext(), Value, Index);
    Run();
}

void Check()
{
    Trigger(xCUSTOM_COMP_CHECK_REQUEST_Desc);
}

// A full custom timing typed by a client.
void Full(int HActive, int HSync, int HBack, int HFront, int VActive, int VSync, int VBack, int VFront, unsigned Rate)
{
    xCUSTOM_COMP_GENE_MODE_Desc->LinearSetVarSigned(Ext(), 1, 0);
    xCUSTOM_COMP_FULL_CVT_HUTIL_Desc->LinearSetVarSigned(Ext(), HActive, 0);
    xCUSTOM_COMP_FULL_HSYNC_Desc->LinearSetVarSigned(Ext(), HSync, 0);
    xCUSTOM_COMP_FULL_HBACKPORCH_Desc->LinearSetVarSigned(Ext(), HBack, 0);
    xCUSTOM_COMP_FULL_HFRONTPORCH_Desc->LinearSetVarSigned(Ext(), HFront, 0);
    xCUSTOM_COMP_FULL_CVT_VUTIL_Desc->LinearSetVarSigned(Ext(), VActive, 0);
    xCUSTOM_COMP_FULL_VSYNC_Desc->LinearSetVarSigned(Ext(), VSync, 0);
    xCUSTOM_COMP_FULL_VBACKPORCH_Desc->LinearSetVarSigned(Ext(), VBack, 0);
    xCUSTOM_COMP_FULL_VFRONTPORCH_Desc->LinearSetVarSigned(Ext(), VFront, 0);
    xCUSTOM_COMP_FULL_CVT_RATE_Desc->LinearSetVarUnsigned(Ext(), Rate, 0);
    Run();
}

// The editing area back at its defaults, every slot empty, internal rate 60 Hz.
void ResetAll()
{
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetVarGroup() == "CUSTOM_COMPUTE" && Var->GetItemType() != CLASS_VARS::BOOL)
            Var->ResetVar(Int());
    for (CLASS_VARS_BOOL *Var :
         {xCUSTOM_COMP_CVT_REDUCED_BLK_Desc, xCUSTOM_COMP_FULL_HSYNC_POL_Desc, xCUSTOM_COMP_FULL_VSYNC_POL_Desc})
        Var->CacheWriteVarValue(false, 0, QString());
    xCUSTOM_COMP_GENE_MODE_Desc->CacheWriteVarValue(0, 0, QString());
    xCUSTOM_COMP_USERNAME_Desc->CacheWriteVarValue(QString(), 0, QString());
    xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, 60000, 0);
    Trigger(xCUSTOM_FORMAT_DELETE_ALL_Desc);
}

int ValidInputs(int Slot)
{
    int Count = 0;
    for (int Input = 0; Input < 32; ++Input)
        Count += xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc->GetBool(Int(), {Input, 0, Slot}) ? 1 : 0;
    return Count;
}

#define NEW_VALUE_SPY(V) QSignalSpy(V, &CLASS_VARS::SIGNAL_NewValueEvent)
}

// The custom output formats on the real catalogue: checks, saves, deletes,
// loads, slot capabilities and EDID-edit validities.
class TestCustomFormatsMonitor : public QObject
{
    Q_OBJECT
    CLASS_CUSTOMFORMATS_MONITOR *Monitor = nullptr;

private slots:
    void initTestCase()
    {
        Catalogue();
        Monitor = new CLASS_CUSTOMFORMATS_MONITOR;
    }
    void cleanupTestCase()
    {
        delete Monitor;
        Monitor = nullptr;
    }
    void init() { ResetAll(); }

    void defaultAreaInFullMode()
    {
        xCUSTOM_COMP_GENE_MODE_Desc->LinearSetVarSigned(Ext(), 1, 0);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 3); // the client's change marks the area
        QSignalSpy Status = NEW_VALUE_SPY(xCUSTOM_COMP_CHECK_STATUS_Desc);
        Check();
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), 1344);
        QCOMPARE(S(xCUSTOM_COMP_VTOTAL_STATUS_Desc), 806);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 64995840u);
        QCOMPARE(U(xCUSTOM_COMP_LINE_FREQ_STATUS_Desc), 48360u);
        QCOMPARE(Str(xCUSTOM_COMP_BASENAME_STATUS_Desc), QString("1024x768 60Hz"));
        QCOMPARE(S(xCUSTOM_COMP_CAPABILITY_STATUS_Desc), 1);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 1);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 2);
        QCOMPARE(Status.size(), 2); // COMPUTING, then CHECKED
        QCOMPARE(Status[0][3].toInt(), 1);
        // The editing variables are not rewritten by a full custom check.
        QCOMPARE(S(xCUSTOM_COMP_FULL_HBACKPORCH_Desc), 160);
        // A second write of true fires again, a write of false does nothing.
        Status.clear();
        Check();
        QCOMPARE(Status.size(), 2);
        Status.clear();
        Trigger(xCUSTOM_COMP_CHECK_REQUEST_Desc, 0, false);
        QCOMPARE(Status.size(), 0);
    }

    void fullCustomExample()
    {
        Full(1920, 44, 148, 88, 1080, 5, 36, 4, 59940);
        Check();
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), 2200);
        QCOMPARE(S(xCUSTOM_COMP_VTOTAL_STATUS_Desc), 1125);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 148351500u);
        QCOMPARE(U(xCUSTOM_COMP_LINE_FREQ_STATUS_Desc), 67432u);
        QCOMPARE(Str(xCUSTOM_COMP_BASENAME_STATUS_Desc), QString("1920x1080 59.94Hz"));
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 1);
    }

    void checkRule_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("result");
        QTest::newRow("10 MHz") << true << 1920 << 1080 << quint64(10000000) << 1;
        QTest::newRow("600 MHz") << true << 1920 << 1080 << quint64(600000000) << 1;
        QTest::newRow("9999999 Hz") << true << 1920 << 1080 << quint64(9999999) << 3;
        QTest::newRow("600000001 Hz") << true << 1920 << 1080 << quint64(600000001) << 2;
        QTest::newRow("above 32 bits") << true << 1920 << 1080 << quint64(4294967296ull + 100000000) << 2;
        QTest::newRow("1366 full") << true << 1366 << 768 << quint64(80000000) << 1;
        QTest::newRow("1366 CVT") << false << 1366 << 768 << quint64(80000000) << 0;
        QTest::newRow("8192 x 4320") << false << 8192 << 4320 << quint64(80000000) << 1;
        QTest::newRow("8193") << true << 8193 << 1080 << quint64(80000000) << 0;
        QTest::newRow("4321") << true << 1920 << 4321 << quint64(80000000) << 0;
        QTest::newRow("160 x 120") << false << 160 << 120 << quint64(80000000) << 1;
        QTest::newRow("152") << false << 152 << 120 << quint64(80000000) << 0;
        QTest::newRow("invalid before clock") << true << 100 << 1080 << quint64(1) << 0;
    }
    void checkRule()
    {
        QFETCH(bool, full);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint64, clock);
        QFETCH(int, result);
        QCOMPARE(int(Monitor->ComputeCustomFormatErrors(full ? 1 : 0, width, height, clock)), result);
    }

    // Largest totals at the largest rate: about 8.7 GHz, no 32-bit wrap.
    void clockBeyond32Bits()
    {
        Check(); // a capability within range first
        int const Capability = S(xCUSTOM_COMP_CAPABILITY_STATUS_Desc);
        Full(8192, 500, 1000, 3000, 4320, 20, 200, 200, 145000);
        QStringList const Traces = ErrorTraces([] { Check(); });
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), 12692);
        QCOMPARE(S(xCUSTOM_COMP_VTOTAL_STATUS_Desc), 4740);
        QCOMPARE(U(xCUSTOM_COMP_LINE_FREQ_STATUS_Desc), 687300u);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 4294967295u); // 12692 x 687300 Hz, saturated
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 2);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 2);
        // 24 units cannot be stored: the capability keeps its value, the variable says why.
        QCOMPARE(S(xCUSTOM_COMP_CAPABILITY_STATUS_Desc), Capability);
        QVERIFY2(!Traces.filter("xCUSTOM_COMP_CAPABILITY_STATUS").isEmpty(), qPrintable(Traces.join('\n')));
    }

    void capabilityThreeIsTooHigh()
    {
        // 1864 x 2155 at 145 Hz: 582453400 Hz, valid by its clock, but 3 units.
        Full(1792, 32, 32, 8, 2148, 2, 4, 1, 145000);
        Check();
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 582453400u);
        QCOMPARE(S(xCUSTOM_COMP_CAPABILITY_STATUS_Desc), 3);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 2);
    }

    void capabilityRate_data()
    {
        QTest::addColumn<unsigned int>("internal");
        QTest::addColumn<unsigned int>("custom");
        QTest::addColumn<int>("units");
        // 4072 x 2000 timing: 1 unit at its own 30 Hz, 2 when costed at 60 Hz.
        QTest::newRow("internal above") << 60000u << 30000u << 2;
        QTest::newRow("internal below") << 24000u << 30000u << 1;
        QTest::newRow("same normalised rate") << 30010u << 30000u << 1;
    }
    void capabilityRate()
    {
        QFETCH(unsigned int, internal);
        QFETCH(unsigned int, custom);
        QFETCH(int, units);
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, internal, 0);
        Run();
        Full(4000, 32, 32, 8, 1993, 2, 4, 1, custom);
        Check();
        QCOMPARE(S(xCUSTOM_COMP_CAPABILITY_STATUS_Desc), units);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 1);
    }

    void cvtModeWritesBackTheTiming()
    {
        xCUSTOM_COMP_FULL_CVT_HUTIL_Desc->LinearSetVarSigned(Ext(), 1366, 0);
        Run();
        Check();
        _FORMAT_PARAMETERS const Expected = Cvt(1366, 768, 60000, false);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc), 1360);
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), int(Expected.TOTAL_PIXELS_PER_LINE));
        QCOMPARE(S(xCUSTOM_COMP_VTOTAL_STATUS_Desc), int(Expected.TOTAL_LINES));
        QCOMPARE(S(xCUSTOM_COMP_FULL_HSYNC_Desc), int(Expected.H_SYNC));
        QCOMPARE(S(xCUSTOM_COMP_FULL_HFRONTPORCH_Desc), int(Expected.H_FRONT_PORCH));
        QCOMPARE(S(xCUSTOM_COMP_FULL_HBACKPORCH_Desc),
                 int(Expected.TOTAL_PIXELS_PER_LINE - 1360 - Expected.H_SYNC - Expected.H_FRONT_PORCH));
        QCOMPARE(S(xCUSTOM_COMP_FULL_VSYNC_Desc), int(Expected.V_SYNC));
        QCOMPARE(B(xCUSTOM_COMP_FULL_HSYNC_POL_Desc), Expected.H_SYNC_POL == 1);
        QCOMPARE(B(xCUSTOM_COMP_FULL_VSYNC_POL_Desc), Expected.V_SYNC_POL == 1);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), unsigned(Expected.PIXEL_CLK));
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 1);
        // Written by the monitor: the area stays checked.
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 2);
        QCOMPARE(S(xCUSTOM_COMP_GENE_MODE_Desc), 0);

        xCUSTOM_COMP_CVT_REDUCED_BLK_Desc->LinearSetBool(Ext(), true, 0);
        Run();
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 3);
        Check();
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), int(Cvt(1360, 768, 60000, true).TOTAL_PIXELS_PER_LINE));
    }

    void resetForgetsTheCheck()
    {
        Full(1920, 44, 148, 88, 1080, 5, 36, 4, 60000);
        Check();
        Trigger(xCUSTOM_COMP_RESET_Desc);
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), 1344);
        QCOMPARE(S(xCUSTOM_COMP_VTOTAL_STATUS_Desc), 0);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 0u);
        QCOMPARE(U(xCUSTOM_COMP_LINE_FREQ_STATUS_Desc), 0u);
        QCOMPARE(Str(xCUSTOM_COMP_BASENAME_STATUS_Desc), QString());
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 0);
        QCOMPARE(S(xCUSTOM_COMP_CAPABILITY_STATUS_Desc), 0);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 0);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc), 1920);
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 1);
        QVERIFY(!B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 1));
    }

    void saveCopiesTheArea()
    {
        Full(1920, 44, 148, 88, 1080, 5, 36, 4, 59940);
        xCUSTOM_COMP_USERNAME_Desc->LinearSetString(Ext(), "stage", 0);
        xCUSTOM_COMP_FULL_HSYNC_POL_Desc->LinearSetBool(Ext(), true, 0);
        Run();
        Check();
        QSignalSpy Set = NEW_VALUE_SPY(xCUSTOM_FORMAT_WAS_SETTED_Desc);
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 3);
        QCOMPARE(Set.size(), 1); // the empty slot was already false
        QCOMPARE(Set[0][2].toInt(), 3);
        QCOMPARE(Set[0][3].toBool(), true);
        // Saving into a set slot: false, then true.
        Set.clear();
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 3);
        QCOMPARE(Set.size(), 2);
        QCOMPARE(Set[0][3].toBool(), false);
        QCOMPARE(Set[1][3].toBool(), true);
        QCOMPARE(Str(xCUSTOM_FORMAT_BASENAME_Desc, 3), QString("1920x1080 59.94Hz"));
        QCOMPARE(Str(xCUSTOM_FORMAT_USERNAME_Desc, 3), QString("stage"));
        QCOMPARE(S(xCUSTOM_FORMAT_GENE_MODE_Desc, 3), 1);
        QCOMPARE(S(xCUSTOM_FORMAT_HTOTAL_Desc, 3), 2200);
        QCOMPARE(S(xCUSTOM_FORMAT_VTOTAL_Desc, 3), 1125);
        QCOMPARE(S(xCUSTOM_FORMAT_HUTIL_Desc, 3), 1920);
        QCOMPARE(S(xCUSTOM_FORMAT_VBACKPORCH_Desc, 3), 36);
        QCOMPARE(B(xCUSTOM_FORMAT_HSYNC_POL_Desc, 3), true);
        QCOMPARE(U(xCUSTOM_FORMAT_RATE_Desc, 3), 59940u);
        QCOMPARE(S(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 3), 1);
        QVERIFY(B(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc, 3));
        QCOMPARE(ValidInputs(3), 32);
        QCOMPARE(ValidInputs(2), 0);
        // The same checked timing goes into a second slot; the check status stays.
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 5);
        QVERIFY(B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 5));
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 2);
        // The saved slot resolves as output format 68 + 3.
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
        _FORMAT_PARAMETERS const F = FormatHlp_GetOutputFormatParameter(71, 0, false, &Source, false);
        QCOMPARE(int(Source), 10);
        QCOMPARE(F.NAME, QString("stage"));
        QCOMPARE(F.PIXEL_CLK, quint64(148351500));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("modified") << 0;
        QTest::newRow("clock too low") << 1;
        QTest::newRow("never checked") << 2;
    }
    void refusedSaves()
    {
        QFETCH(int, kind);
        if (kind == 0)
        {
            Check();
            xCUSTOM_COMP_FULL_VSYNC_Desc->LinearSetVarSigned(Ext(), 7, 0);
            Run();
            QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 3);
        }
        else if (kind == 1)
        {
            Full(640, 32, 32, 8, 480, 2, 4, 1, 22000); // 712 x 487 at 22 Hz: 7.6 MHz
            Check();
            QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 3);
            QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 2);
        }
        QSignalSpy Set = NEW_VALUE_SPY(xCUSTOM_FORMAT_WAS_SETTED_Desc);
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 3);
        QCOMPARE(Set.size(), 0);
        QVERIFY(!B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 3));
        QCOMPARE(S(xCUSTOM_FORMAT_HTOTAL_Desc, 3), 1344);
    }

    void wideSlotIsNoEdidTiming()
    {
        Full(4096, 32, 32, 8, 1080, 2, 4, 1, 30000);
        Check();
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 1);
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 6);
        QVERIFY(B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 6));
        QVERIFY(!B(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc, 6));
        QCOMPARE(ValidInputs(6), 0);
    }

    void deleteOneSlotAndAll()
    {
        Full(1920, 44, 148, 88, 1080, 5, 36, 4, 60000);
        Check();
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 3);
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 4);
        Trigger(xCUSTOM_FORMAT_DELETE_Desc, 3);
        QVERIFY(!B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 3));
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
            if (Var->GetVarGroup() == "CUSTOM_FORMAT" && !Var->GetVarName().contains("DELETE"))
                QVERIFY2(Var->LinearGetValue(Int(), 3, QString()) == Var->LinearGetDefaultValue(3),
                         qPrintable(Var->GetVarName()));
        QVERIFY(!B(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc, 3));
        QCOMPARE(ValidInputs(3), 0);
        QVERIFY(B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 4));
        QCOMPARE(S(xCUSTOM_FORMAT_HTOTAL_Desc, 4), 2200);
        QCOMPARE(ValidInputs(4), 32);

        // An empty slot: nothing changes.
        QSignalSpy Changes = NEW_VALUE_SPY(xCUSTOM_FORMAT_HTOTAL_Desc);
        QSignalSpy Validity = NEW_VALUE_SPY(xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc);
        Trigger(xCUSTOM_FORMAT_DELETE_Desc, 3);
        QCOMPARE(Changes.size() + Validity.size(), 0);

        Trigger(xCUSTOM_FORMAT_DELETE_ALL_Desc);
        QVERIFY(!B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 4));
        QCOMPARE(S(xCUSTOM_FORMAT_HTOTAL_Desc, 4), 1344);
        QCOMPARE(ValidInputs(4), 0);
    }

    void loadTemplate()
    {
        Trigger(xCUSTOM_COMP_LOAD_FROM_TEMPLATE_Desc, 143);
        QCOMPARE(S(xCUSTOM_COMP_FULL_HSYNC_Desc), 44);
        QCOMPARE(S(xCUSTOM_COMP_FULL_HBACKPORCH_Desc), 148);
        QCOMPARE(S(xCUSTOM_COMP_FULL_HFRONTPORCH_Desc), 88);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc), 1920);
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), 2200);
        QCOMPARE(S(xCUSTOM_COMP_FULL_VSYNC_Desc), 5);
        QCOMPARE(S(xCUSTOM_COMP_FULL_VBACKPORCH_Desc), 36);
        QCOMPARE(S(xCUSTOM_COMP_FULL_VFRONTPORCH_Desc), 4);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_VUTIL_Desc), 1080);
        QCOMPARE(S(xCUSTOM_COMP_VTOTAL_STATUS_Desc), 1125);
        QCOMPARE(U(xCUSTOM_COMP_FULL_CVT_RATE_Desc), 59940u);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 148351648u);
        QCOMPARE(U(xCUSTOM_COMP_LINE_FREQ_STATUS_Desc), 67433u);
        QCOMPARE(Str(xCUSTOM_COMP_BASENAME_STATUS_Desc), QString("1920x1080 59.94Hz"));
        QCOMPARE(S(xCUSTOM_COMP_GENE_MODE_Desc), 1);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 3);
        // Loaded timings must be checked before a save.
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 0);
        QVERIFY(!B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 0));
        Check();
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 148351500u); // recomputed by the full custom rule
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 0);
        QVERIFY(B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 0));
    }

    void unknownTemplateTraces()
    {
        QStringList const Traces =
            ErrorTraces([this] { Monitor->CustomFormatLoadFromTemplate(nullptr, Ext(), 265, QVariant(true)); });
        QCOMPARE(Traces.size(), 1);
        QVERIFY2(
            QRegularExpression("^FORMATS/FORMATS_ClassCustomFormatsMonitor CustomFormatLoadFromTemplate\\(\\) Line "
                               "\\d+ Format template unknow, template :265 Will use default format$")
                .match(Traces[0])
                .hasMatch(),
            qPrintable(Traces[0]));
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 0);
        QCOMPARE(S(xCUSTOM_COMP_GENE_MODE_Desc), 0);
    }

    void loadFromSlotAndEdid()
    {
        // An empty slot loads nothing.
        Trigger(xCUSTOM_COMP_LOAD_FROM_CUSTOM_Desc, 9);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 0);
        Full(1280, 40, 220, 110, 720, 5, 20, 5, 60000);
        Check();
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 9);
        Trigger(xCUSTOM_COMP_RESET_Desc);
        xCUSTOM_COMP_FULL_CVT_HUTIL_Desc->LinearSetVarSigned(Ext(), 800, 0);
        Run();
        Trigger(xCUSTOM_COMP_LOAD_FROM_CUSTOM_Desc, 9);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc), 1280);
        QCOMPARE(S(xCUSTOM_COMP_FULL_HBACKPORCH_Desc), 220);
        QCOMPARE(S(xCUSTOM_COMP_HTOTAL_STATUS_Desc), 1650);
        QCOMPARE(U(xCUSTOM_COMP_PIXEL_FREQ_STATUS_Desc), 74250000u);
        QCOMPARE(S(xCUSTOM_COMP_GENE_MODE_Desc), 1); // already full: still marked modified
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 3);

        // An EDID bank slot with a usable preferred timing, and one without.
        QFile File(QString(DRX_SOURCE_DIR) + "/resources/media/QV_EDID/TRV_EDID_HDMI_1080p50.bin");
        QVERIFY(File.open(QIODevice::ReadOnly));
        QByteArray Edid = File.readAll();
        Edid.append(QByteArray(512 - Edid.size(), '\0'));
        xEDID_BANK_DATA_Desc->LinearSetByteArray(Int(), Edid, 10);
        Trigger(xCUSTOM_COMP_RESET_Desc);
        Trigger(xCUSTOM_COMP_LOAD_FROM_EDID_LIB_Desc, 11);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 0);
        Trigger(xCUSTOM_COMP_LOAD_FROM_EDID_LIB_Desc, 10);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_HUTIL_Desc), 1920);
        QCOMPARE(S(xCUSTOM_COMP_FULL_CVT_VUTIL_Desc), 1080);
        QCOMPARE(U(xCUSTOM_COMP_FULL_CVT_RATE_Desc), 50000u);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 3);
        xEDID_BANK_DATA_Desc->ResetVar(Int());
    }

    void internalRateUpdatesSavedSlotsOnly()
    {
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, 24000, 0);
        Run();
        Full(4000, 32, 32, 8, 1993, 2, 4, 1, 30000);
        Check();
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 2);
        QCOMPARE(S(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 2), 1);
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, 59940, 0);
        Run();
        QCOMPARE(S(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 2), 2);
        QCOMPARE(S(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 1), 0);
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, 25000, 0);
        Run();
        QCOMPARE(S(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 2), 1);
    }

    void unrecognisedModeEndsInvalid()
    {
        Check();
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 1);
        xCUSTOM_COMP_GENE_MODE_Desc->CacheWriteVarValue(2, 0, QString()); // impossible through the variable
        QStringList const Traces = ErrorTraces([] { Check(); });
        xCUSTOM_COMP_GENE_MODE_Desc->CacheWriteVarValue(0, 0, QString());
        QCOMPARE(Traces.size(), 1);
        QVERIFY2(Traces[0].contains(
                     QRegularExpression("^FORMATS/FORMATS_ClassCustomFormatsMonitor CustomFormatRequest\\(\\) "
                                        "Line \\d+ Unrecognized custom format value: 2$")),
                 qPrintable(Traces[0]));
        QCOMPARE(S(xCUSTOM_COMP_CHECK_RESULT_Desc), 0);
        QCOMPARE(S(xCUSTOM_COMP_CHECK_STATUS_Desc), 2);
        Trigger(xCUSTOM_COMP_SAVE_FORMAT_Desc, 7);
        QVERIFY(!B(xCUSTOM_FORMAT_WAS_SETTED_Desc, 7));
    }

    void constructionPublishesRecalledSlots()
    {
        delete Monitor;
        Monitor = nullptr;
        // Slots as a bank recall leaves them: 8 fits an EDID timing, 12 is too tall.
        for (int Slot : {8, 12})
        {
            xCUSTOM_FORMAT_VUTIL_Desc->LinearSetVarSigned(VAR_EVT_SRC_MEM, Slot == 8 ? 1080 : 4320, Slot);
            xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(VAR_EVT_SRC_MEM, true, Slot);
        }
        QVERIFY(!B(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc, 8));
        Monitor = new CLASS_CUSTOMFORMATS_MONITOR;
        QVERIFY(B(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc, 8));
        QCOMPARE(ValidInputs(8), 32);
        QVERIFY(!B(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_VALIDITY_Desc, 12));
        QCOMPARE(ValidInputs(12), 0);
        // Nothing else is written until the first request.
        QCOMPARE(S(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 8), 0);
    }
};

DRX_TEST(TestCustomFormatsMonitor)
#include "tst_monitor.moc"
