#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/LUT_LutHelperFunctions.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBitArray>
#include <QSignalSpy>

using namespace HdrTest;
using namespace LUT;

namespace
{
QStringList const Mem{"MEM"};

void SetConv(int Slot, int InCs, int OutCs, int InHdr, int OutHdr, bool Valid = true)
{
    Write(xLUT_CONV_IN_COLORSPACE_Desc, InCs, Slot);
    Write(xLUT_CONV_OUT_COLORSPACE_Desc, OutCs, Slot);
    Write(xLUT_CONV_IN_HDR_TYPE_Desc, InHdr, Slot);
    Write(xLUT_CONV_OUT_HDR_TYPE_Desc, OutHdr, Slot);
    Write(xLUT_CONV_IS_VALID_Desc, Valid, Slot);
}

void SetInput(int Input, int Cs, int Hdr = 1)
{
    Write(xSIG_COLOR_SPACE_Desc, Cs, Input);
    Write(xIN_PLUG_HDR_STATUS_MODE_Desc, Hdr, Input);
}

void SetOutput(int Output, int Cs, int Hdr = 1)
{
    Write(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, Cs, Output);
    Write(xOUT_HDR_STATUS_MODE_Desc, Hdr, Output);
}

void SetProc(int Cs, int Hdr)
{
    Write(xINT_PROC_COLORSPACE_Desc, Cs);
    Write(xINT_PROC_HDR_STATUS_MODE_Desc, Hdr);
}

QBitArray Bits(CLASS_VARS_BOOL_ARRAY *Array, int Source)
{
    QBitArray Result;
    Array->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, Source, Result);
    return Result;
}

QList<int> SetBits(CLASS_VARS_BOOL_ARRAY *Array, int Source)
{
    QBitArray const B = Bits(Array, Source);
    QList<int> Result;
    for (int n = 0; n < B.size(); ++n)
        if (B.testBit(n))
            Result << n;
    return Result;
}

QList<CLASS_VARS *> Touched()
{
    return {xLUT_CONV_IS_VALID_Desc,
            xLUT_CONV_IN_COLORSPACE_Desc,
            xLUT_CONV_OUT_COLORSPACE_Desc,
            xLUT_CONV_IN_HDR_TYPE_Desc,
            xLUT_CONV_OUT_HDR_TYPE_Desc,
            xLUT_CORR_IS_VALID_Desc,
            xLUT_CORR_COLORSPACE_Desc,
            xLUT_KEYER_IS_VALID_Desc,
            xLUT_KEYER_COLORSPACE_Desc,
            xSIG_COLOR_SPACE_Desc,
            xIN_PLUG_HDR_STATUS_MODE_Desc,
            xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc,
            xOUT_HDR_STATUS_MODE_Desc,
            xINT_PROC_COLORSPACE_Desc,
            xINT_PROC_HDR_STATUS_MODE_Desc,
            xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc,
            xSET_LUT_CORR_SOURCE_VALIDITY_Desc,
            xSET_LUT_KEYER_SOURCE_VALIDITY_Desc,
            xOUT_LUT_CONV_SOURCE_VALIDITY_Desc,
            xOUT_LUT_CORR_SOURCE_VALIDITY_Desc};
}
} // namespace

// The colour-space tests and the five LUT-validity arrays on the real catalogue.
class TestLutValidity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { BuildCatalogue(); }

    void init()
    {
        for (CLASS_VARS *Var : Touched())
            Var->ResetVar(Mem);
    }

    void colorspaceTests_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("trace");
        QTest::newRow("proc 1") << "Proc" << 1 << true << "";
        QTest::newRow("proc 3") << "Proc" << 3 << true << "";
        QTest::newRow("proc 0") << "Proc" << 0 << false << "";
        QTest::newRow("proc 2") << "Proc" << 2 << false << "";
        QTest::newRow("proc 4") << "Proc" << 4 << false << "Unknown internal processing colospace: 4";
        QTest::newRow("proc -1") << "Proc" << -1 << false << "Unknown internal processing colospace: -1";
        QTest::newRow("input 27") << "Input" << 27 << false << "";
        QTest::newRow("input 28") << "Input" << 28 << true << "";
        QTest::newRow("input 35") << "Input" << 35 << true << "";
        QTest::newRow("input 36") << "Input" << 36 << false << "Unknown signal colorspace: 36";
        QTest::newRow("lut 3") << "Lut" << 3 << false << "";
        QTest::newRow("lut 4") << "Lut" << 4 << true << "";
        QTest::newRow("lut 6") << "Lut" << 6 << false << "";
        QTest::newRow("lut 7") << "Lut" << 7 << false << "";
        QTest::newRow("lut 9") << "Lut" << 9 << true << "";
        QTest::newRow("lut 10") << "Lut" << 10 << false << "Unknown lut colorspace: 10";
        QTest::newRow("full 0") << "Full" << 0 << false << "";
        QTest::newRow("full 5") << "Full" << 5 << true << "";
        QTest::newRow("full 9") << "Full" << 9 << true << "";
        QTest::newRow("full 10") << "Full" << 10 << false << "Unknown LUT colorspace: 10";
        QTest::newRow("full -3") << "Full" << -3 << false << "Unknown LUT colorspace: -3";
    }
    void colorspaceTests()
    {
        QFETCH(QString, test);
        QFETCH(int, value);
        QFETCH(bool, expected);
        QFETCH(QString, trace);
        struct
        {
            char const *Name;
            bool (*Fct)(int);
            char const *Function;
        } const Tests[] = {{"Proc", LutHlp_IsProcColorspace2020, "LutHlp_IsProcColorspace2020"},
                           {"Input", LutHlp_IsInputColorspace2020, "LutHlp_IsInputColorspace2020"},
                           {"Lut", LutHlp_IsLutColorspace2020, "LutHlp_IsLutColorspace2020"},
                           {"Full", LutHlp_IsLutColorspaceFull, "LutHlp_IsLutColorspaceFull"}};
        for (auto const &T : Tests)
        {
            if (test != T.Name)
                continue;
            bool Result = !expected;
            QStringList const Traces = Errors([&] { Result = T.Fct(value); });
            QCOMPARE(Result, expected);
            if (trace.isEmpty())
                QVERIFY(Traces.isEmpty());
            else
                QVERIFY2(
                    Traces.size() == 1 &&
                        Traces.first().startsWith(QString("HDR/LUT_LutHelperFunctions ") + T.Function + "() Line ") &&
                        Traces.first().endsWith(" " + trace),
                    qPrintable(Traces.join('|')));
        }
    }

    void mappings_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("signal 0") << true << 0 << 0;
        QTest::newRow("signal 1") << true << 1 << 1;
        QTest::newRow("signal 2") << true << 2 << -1;
        QTest::newRow("signal 34") << true << 34 << 4;
        QTest::newRow("signal 35") << true << 35 << 5;
        QTest::newRow("signal -5") << true << -5 << -1;
        QTest::newRow("proc 0") << false << 0 << 7;
        QTest::newRow("proc 1") << false << 1 << 9;
        QTest::newRow("proc 2") << false << 2 << 6;
        QTest::newRow("proc 3") << false << 3 << 8;
        QTest::newRow("proc 4") << false << 4 << -1;
        QTest::newRow("proc -1") << false << -1 << -1;
    }
    void mappings()
    {
        QFETCH(bool, signal);
        QFETCH(int, value);
        QFETCH(int, expected);
        QStringList const Traces = Errors([&] {
            QCOMPARE(signal ? LutHlp_ConvertSigColorSpaceToEnumLutColorSpace(value)
                            : LutHlp_ConvertProcColorSpaceToEnumLutColorSpace(value),
                     expected);
        });
        QVERIFY(Traces.isEmpty());
    }

    void conversionFitsInput()
    {
        // RGB_FULL_SCALE to RGB_2020_LIMITED_SCALE, SDR to SDR; input YUV_ITU709_422 in SDR;
        // processing YCBCR_BT2020_444 in SDR.
        SetConv(3, 1, 4, 1, 1);
        SetInput(0, 6, 1);
        SetProc(1, 1);
        LutHlp_ComputeAllConvValidityForInput(0);
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{3});
        QCOMPARE(Bits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0).size(), 200);
        // Processing in YCBCR_BT709_444_LIMITED: no longer.
        SetProc(2, 1);
        LutHlp_ComputeAllConvValidity();
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{});
        SetProc(1, 1);
        LutHlp_ComputeAllConvValidity();
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{3});
        // The input in HLG: no longer.
        SetInput(0, 6, 3);
        LutHlp_ComputeAllConvValidityForInput(0);
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{});
        // The per-slot form sets the bit in every input that it fits.
        LutHlp_ComputeConvValidityForAllInputs(3);
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{});
        for (int Input = 1; Input < 32; ++Input)
            QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, Input), QList<int>{3});
    }

    void correctionAndKeyerFollowBt2020Only()
    {
        // SRGB_LIMITED_SCALE fits RGB_FULL_SCALE, YUV_ITU601_420 and ADOBE_RGB, not YUV_ITU2020_422.
        Write(xLUT_CORR_COLORSPACE_Desc, 2, 7);
        Write(xLUT_CORR_IS_VALID_Desc, true, 7);
        Write(xLUT_KEYER_COLORSPACE_Desc, 2, 99);
        Write(xLUT_KEYER_IS_VALID_Desc, true, 99);
        QList<int> const Spaces{1, 4, 26, 29};
        for (int Input = 0; Input < Spaces.size(); ++Input)
        {
            SetInput(Input, Spaces.at(Input));
            LutHlp_ComputeAllCorrValidityForInput(Input);
            LutHlp_ComputeAllKeyerValidityForInput(Input);
            bool const Fits = Spaces.at(Input) != 29;
            QCOMPARE(SetBits(xSET_LUT_CORR_SOURCE_VALIDITY_Desc, Input), Fits ? QList<int>{7} : QList<int>{});
            QCOMPARE(SetBits(xSET_LUT_KEYER_SOURCE_VALIDITY_Desc, Input), Fits ? QList<int>{99} : QList<int>{});
            QCOMPARE(Bits(xSET_LUT_KEYER_SOURCE_VALIDITY_Desc, Input).size(), 100);
        }
        // An output's correction array follows the output plug, not the processing.
        Write(xLUT_CORR_COLORSPACE_Desc, 4, 0);
        Write(xLUT_CORR_IS_VALID_Desc, true, 0);
        SetProc(0, 1);
        SetOutput(0, 34);
        SetOutput(1, 1);
        LutHlp_ComputeCorrValidityForAllOutputs(0);
        QCOMPARE(SetBits(xOUT_LUT_CORR_SOURCE_VALIDITY_Desc, 0), QList<int>{0});
        QCOMPARE(SetBits(xOUT_LUT_CORR_SOURCE_VALIDITY_Desc, 1), QList<int>{});
        LutHlp_ComputeAllCorrValidityForOutput(1);
        QCOMPARE(SetBits(xOUT_LUT_CORR_SOURCE_VALIDITY_Desc, 1), QList<int>{7});
    }

    void hlgProcessing()
    {
        SetProc(0, 3);
        SetConv(0, 0, 0, 1, 3); // SDR to HLG
        SetConv(1, 0, 0, 1, 1); // SDR to SDR
        SetConv(2, 0, 0, 3, 1); // HLG to SDR
        SetConv(3, 0, 0, 3, 3); // HLG to HLG
        SetConv(4, 0, 0, 1, 3, false);
        SetInput(0, 1, 1);
        SetOutput(0, 1, 1);
        LutHlp_ComputeAllConvValidityForInput(0);
        LutHlp_ComputeAllConvValidityForOutput(0);
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{0});
        QCOMPARE(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{2});
        xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc->ResetVar(Mem);
        xOUT_LUT_CONV_SOURCE_VALIDITY_Desc->ResetVar(Mem);
        LutHlp_ComputeAllConvValidity();
        QCOMPARE(SetBits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{0});
        QCOMPARE(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, 0), QList<int>{2});
    }

    void fullRecomputationEqualsPerSource()
    {
        // A mixed set of slots, inputs and outputs.
        quint32 Seed = 12345;
        auto const Next = [&](int Range) {
            Seed = Seed * 1103515245u + 12345u;
            return int((Seed >> 16) % unsigned(Range));
        };
        for (int Slot = 0; Slot < 200; Slot += 3)
            SetConv(Slot, Next(6), Next(6), 1 + Next(3), 1 + Next(3), Next(4) != 0);
        for (int Input = 0; Input < 32; ++Input)
            SetInput(Input, Next(36), 1 + Next(3));
        for (int Output = 0; Output < 24; ++Output)
            SetOutput(Output, Next(36), 1 + Next(3));
        SetProc(1, 2);
        QList<QBitArray> PerSource;
        for (int Input = 0; Input < 32; ++Input)
        {
            LutHlp_ComputeAllConvValidityForInput(Input);
            PerSource << Bits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, Input);
        }
        for (int Output = 0; Output < 24; ++Output)
        {
            LutHlp_ComputeAllConvValidityForOutput(Output);
            PerSource << Bits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, Output);
        }
        int Set = 0;
        for (QBitArray const &B : PerSource)
            Set += B.count(true);
        QVERIFY(Set > 10);
        xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc->ResetVar(Mem);
        xOUT_LUT_CONV_SOURCE_VALIDITY_Desc->ResetVar(Mem);
        LutHlp_ComputeAllConvValidity();
        for (int Input = 0; Input < 32; ++Input)
            QCOMPARE(Bits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, Input), PerSource.at(Input));
        for (int Output = 0; Output < 24; ++Output)
            QCOMPARE(Bits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, Output), PerSource.at(32 + Output));
        // The per-slot forms agree slot by slot.
        xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc->ResetVar(Mem);
        xOUT_LUT_CONV_SOURCE_VALIDITY_Desc->ResetVar(Mem);
        for (int Slot = 0; Slot < 200; ++Slot)
        {
            LutHlp_ComputeConvValidityForAllInputs(Slot);
            LutHlp_ComputeConvValidityForAllOutputs(Slot);
        }
        for (int Input = 0; Input < 32; ++Input)
            QCOMPARE(Bits(xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc, Input), PerSource.at(Input));
        for (int Output = 0; Output < 24; ++Output)
            QCOMPARE(Bits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, Output), PerSource.at(32 + Output));
    }

    void perSlotKeepsOtherBits()
    {
        QBitArray Preset(200);
        Preset.setBit(10);
        Preset.setBit(11);
        for (int Input = 0; Input < 32; ++Input)
            xSET_LUT_CORR_SOURCE_VALIDITY_Desc->LinearSetBoolArray(Mem, Preset, Input);
        Write(xLUT_CORR_COLORSPACE_Desc, 5, 3);
        Write(xLUT_CORR_IS_VALID_Desc, true, 3);
        SetInput(4, 31);
        LutHlp_ComputeCorrValidityForAllInputs(3);
        QCOMPARE(SetBits(xSET_LUT_CORR_SOURCE_VALIDITY_Desc, 4), (QList<int>{3, 10, 11}));
        QCOMPARE(SetBits(xSET_LUT_CORR_SOURCE_VALIDITY_Desc, 5), (QList<int>{10, 11}));
        // The slot turns invalid: its bit clears everywhere, the others stay.
        Write(xLUT_CORR_IS_VALID_Desc, false, 3);
        LutHlp_ComputeCorrValidityForAllInputs(3);
        for (int Input = 0; Input < 32; ++Input)
            QCOMPARE(SetBits(xSET_LUT_CORR_SOURCE_VALIDITY_Desc, Input), (QList<int>{10, 11}));
        // A slot without a valid flag never gets its bit.
        Write(xLUT_KEYER_COLORSPACE_Desc, 1, 2);
        LutHlp_ComputeKeyerValidityForAllInputs(2);
        for (int Input = 0; Input < 32; ++Input)
            QCOMPARE(SetBits(xSET_LUT_KEYER_SOURCE_VALIDITY_Desc, Input), QList<int>{});
    }

    void unchangedArrayPublishesNothing()
    {
        SetConv(9, 0, 0, 1, 1);
        SetProc(0, 1);
        LutHlp_ComputeAllConvValidityForOutput(2);
        QCOMPARE(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, 2), QList<int>{9});
        QSignalSpy Spy(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        LutHlp_ComputeAllConvValidityForOutput(2);
        LutHlp_ComputeConvValidityForAllOutputs(9);
        QCOMPARE(Spy.count(), 23); // the other outputs take bit 9; output 2 holds it already
        Spy.clear();
        LutHlp_ComputeAllConvValidity();
        QCOMPARE(Spy.count(), 0);
        // Without any valid slot the arrays clear.
        Write(xLUT_CONV_IS_VALID_Desc, false, 9);
        LutHlp_ComputeAllConvValidity();
        for (int Output = 0; Output < 24; ++Output)
            QCOMPARE(SetBits(xOUT_LUT_CONV_SOURCE_VALIDITY_Desc, Output), QList<int>{});
    }
};

DRX_TEST(TestLutValidity)
#include "tst_lut_validity.moc"
