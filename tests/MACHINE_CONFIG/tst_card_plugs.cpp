#include "drxtest.h"

#include "mc_fixture.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassDeviceInit.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
struct CHECK
{
    CLASS_VARS *Var;
    std::vector<int> Index;
    QVariant Expected;
};
typedef QList<CHECK> CHECKS;

QBitArray Bits(CLASS_VARS_ENUM const *Enum, QList<int> const &Set)
{
    QBitArray Array = Enum->GetAllFalseBitArray();
    for (int Bit : Set)
        Array.setBit(Bit);
    return Array;
}

// One check per item First..Last, at [item] or, for plug variables, [item, 0].
void Range(CHECKS &Checks, CLASS_VARS *Var, int First, int Last, QVariant const &Expected, bool Plug = true)
{
    for (int Item = First; Item <= Last; ++Item)
        Checks << CHECK{Var, Plug ? std::vector<int>{Item, 0} : std::vector<int>{Item}, Expected};
}

QBitArray AllInput()
{
    return ENUM_ISIGNAL_TYPE_Desc->GetAllTrueBitArray();
}
QBitArray AllHdcpModes()
{
    return ENUM_HDCP_COMPATIBILITY_Desc->GetAllTrueBitArray();
}
QBitArray FirstOnly(CLASS_VARS_ENUM const *Enum)
{
    return Bits(Enum, {0});
}
QBitArray DpColors()
{
    return Bits(ENUM_OUTPUT_SIG_COLORSPACE_Desc, {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19});
}
QBitArray HdmiColors()
{
    return Bits(ENUM_OUTPUT_SIG_COLORSPACE_Desc, {0, 1, 2, 5, 6, 9, 10, 15, 17, 18});
}
QBitArray SdiColors()
{
    return Bits(ENUM_OUTPUT_SIG_COLORSPACE_Desc, {0, 14});
}
QBitArray AllPolicies()
{
    return ENUM_HDCP_POLICY_Desc->GetAllTrueBitArray();
}

// An input plug of a type: available, its type, its capability arrays.
void InputPlug(CHECKS &Checks, int First, int Last, int Type, QBitArray const &Signals, QBitArray const &Hdcp)
{
    Range(Checks, xIN_AVAILABLE_Desc, First, Last, true, false);
    Range(Checks, xIN_ENABLE_Desc, First, Last, true, false);
    Range(Checks, xIN_PLUG_AVAILABLE_Desc, First, Last, true);
    Range(Checks, xIN_PLUG_TYPE_Desc, First, Last, Type);
    Range(Checks, xEDID_IN_PLUG_TYPE_EXPORT_Desc, First, Last, Type);
    Range(Checks, xIN_PLUG_SIG_TYPE_AVAILABLE_Desc, First, Last, Signals);
    Range(Checks, xIN_PLUG_HDCP_ENABLE_SUPPORT_Desc, First, Last, Hdcp);
    Range(Checks, xIN_PLUG_SFP_IS_PLUGGED_Desc, First, Last, Type == 3);
}

// An input without a plug: unavailable, plug type 0 and the DisplayPort arrays.
void NoInput(CHECKS &Checks, int First, int Last)
{
    Range(Checks, xIN_AVAILABLE_Desc, First, Last, false, false);
    Range(Checks, xIN_PLUG_AVAILABLE_Desc, First, Last, false);
    Range(Checks, xIN_PLUG_TYPE_Desc, First, Last, 0);
    Range(Checks, xIN_PLUG_SIG_TYPE_AVAILABLE_Desc, First, Last, AllInput());
    Range(Checks, xIN_PLUG_HDCP_ENABLE_SUPPORT_Desc, First, Last, AllHdcpModes());
}

void Output(CHECKS &Checks, int First, int Last, bool Available, bool Plug, int Type, QBitArray const &Colors,
            QBitArray const &Hdcp, int DpBox)
{
    Range(Checks, xOUT_STATUS_AVAILABLE_Desc, First, Last, Available, false);
    Range(Checks, xOUT_STATUS_ENABLE_Desc, First, Last, Available, false);
    Range(Checks, xOUT_PLUG_AVAILABLE_Desc, First, Last, Plug);
    Range(Checks, xOUT_PLUG_TYPE_Desc, First, Last, Type);
    Range(Checks, xOUT_PLUG_SIG_COLORSPACE_VALIDITY_Desc, First, Last, Colors);
    Range(Checks, xOUT_PLUG_HDCP_SUPPORT_Desc, First, Last, Hdcp);
    Range(Checks, xOUT_PLUG_DP_BOX_STATUS_Desc, First, Last, DpBox);
    Range(Checks, xOUT_PLUG_SFP_IS_PLUGGED_Desc, First, Last, Type == 3 && Plug);
}

void Monitoring(CHECKS &Checks, bool Plug, int Type, QBitArray const &Colors, int DpBox, bool Genlock)
{
    Range(Checks, xMONITORING_STATUS_AVAILABLE_Desc, 0, 1, true, false);
    Range(Checks, xMONITORING_STATUS_ENABLE_Desc, 0, 1, true, false);
    Range(Checks, xMONITORING_PLUG_AVAILABLE_Desc, 0, 1, Plug);
    Range(Checks, xMONITORING_PLUG_TYPE_Desc, 0, 1, Type);
    Range(Checks, xMONITORING_PLUG_SIG_COLORSPACE_VALIDITY_Desc, 0, 1, Colors);
    Range(Checks, xMONITORING_PLUG_HDCP_SUPPORT_Desc, 0, 1, AllPolicies());
    Range(Checks, xMONITORING_PLUG_DP_BOX_STATUS_Desc, 0, 1, DpBox);
    Checks << CHECK{xGENLCK_IN_AVAILABLE_Desc, {}, Genlock};
}

QByteArray const LauncherCards = "[MOC]\nCARD_TYPE=1\nCARD_FEBE_TYPE_0=9\nCARD_FEBE_TYPE_1=10\n"
                                 "[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n"
                                 "[IN_2]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=4\n"
                                 "[IN_3]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=2\nCARD_FEBE_TYPE_1=2\n"
                                 "[IN_4]\nCARD_TYPE=0\n"
                                 "[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n[OUT_2]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n"
                                 "[OUT_3]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n[OUT_4]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n"
                                 "[OUT_5]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n[OUT_6]\nCARD_TYPE=0\n"
                                 "[FRAME_1]\nCARD_TYPE=5\n[FRAME_2]\nCARD_TYPE=5\n";

struct WRITE
{
    QString Name;
    int Linear;
    bool operator==(WRITE const &Other) const { return Name == Other.Name && Linear == Other.Linear; }
};
}

Q_DECLARE_METATYPE(CHECKS)

// Plugs of inputs, outputs, monitoring outputs and still slots from the cards
// of settings.ini, and the start-up recall requests.
class TestCardPlugs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { McFixture_Catalogue(); }
    void init() { McFixture_Reset(); }

    void plugs_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<CHECKS>("checks");
        {
            CHECKS C;
            InputPlug(C, 0, 11, 1, AllInput(), AllHdcpModes());
            InputPlug(C, 12, 15, 2, FirstOnly(ENUM_ISIGNAL_TYPE_Desc), FirstOnly(ENUM_HDCP_COMPATIBILITY_Desc));
            InputPlug(C, 16, 23, 0, AllInput(), AllHdcpModes());
            NoInput(C, 24, 31);
            Output(C, 0, 19, true, true, 1, HdmiColors(), AllPolicies(), 0);
            Output(C, 20, 23, false, false, 0, DpColors(), AllPolicies(), 1);
            Monitoring(C, true, 1, HdmiColors(), 0, true);
            Range(C, xSTILL_SLOT_STATUS_AVAILABLE_Desc, 0, 47, true, false);
            QTest::newRow("launcher default cards") << LauncherCards << C;
        }
        {
            // No board at position 1: the last four inputs of the card have no plug.
            CHECKS C;
            InputPlug(C, 0, 3, 1, AllInput(), AllHdcpModes());
            NoInput(C, 4, 31);
            Output(C, 0, 23, false, false, 0, DpColors(), AllPolicies(), 1);
            Monitoring(C, false, 0, DpColors(), 1, false);
            Range(C, xSTILL_SLOT_STATUS_AVAILABLE_Desc, 0, 47, false, false);
            QTest::newRow("input card with one board") << QByteArray("[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\n") << C;
        }
        {
            CHECKS C;
            NoInput(C, 0, 7);
            QTest::newRow("IP and capture input boards")
                << QByteArray("[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=21\nCARD_FEBE_TYPE_1=19\n") << C;
        }
        {
            CHECKS C;
            NoInput(C, 0, 7);
            InputPlug(C, 8, 11, 3, FirstOnly(ENUM_ISIGNAL_TYPE_Desc), FirstOnly(ENUM_HDCP_COMPATIBILITY_Desc));
            Range(C, xIN_PLUG_SFP_SUPPORT_STATUS_Desc, 8, 11, 1);
            InputPlug(C, 12, 15, 4, AllInput(), AllHdcpModes());
            Range(C, xIN_PLUG_SFP_SUPPORT_STATUS_Desc, 12, 15, 0);
            Output(C, 0, 3, true, true, 3, SdiColors(), FirstOnly(ENUM_HDCP_POLICY_Desc), 0);
            Range(C, xOUT_PLUG_SFP_SUPPORT_STATUS_Desc, 0, 3, 1);
            // Capture board: available without a plug, DisplayPort arrays in the second pass.
            Output(C, 4, 7, true, false, 0, DpColors(), AllPolicies(), 1);
            Output(C, 8, 11, true, true, 0, DpColors(), AllPolicies(), 1);
            Range(C, xOUT_STATUS_IS_DP_BOX_READY_Desc, 8, 11, true, false);
            Range(C, xOUT_STATUS_IS_DP_BOX_READY_Desc, 12, 15, false, false);
            Output(C, 12, 15, true, true, 5, HdmiColors(), AllPolicies(), 0);
            Output(C, 16, 19, true, true, 4, HdmiColors(), AllPolicies(), 0);
            // A board that carries no output plug: still available and enabled.
            Output(C, 20, 23, true, false, 0, DpColors(), AllPolicies(), 1);
            Range(C, xOUT_PLUG_SFP_SUPPORT_STATUS_Desc, 4, 23, 0);
            QTest::newRow("SFP, optic, capture, DP, SDVOE and wrong output boards")
                << QByteArray("[IN_2]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=11\nCARD_FEBE_TYPE_1=13\n"
                              "[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=12\n[OUT_2]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=20\n"
                              "[OUT_3]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=6\n[OUT_4]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=18\n"
                              "[OUT_5]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=14\n[OUT_6]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=9\n")
                << C;
        }
        {
            CHECKS C;
            NoInput(C, 0, 15);
            InputPlug(C, 16, 19, 2, FirstOnly(ENUM_ISIGNAL_TYPE_Desc), FirstOnly(ENUM_HDCP_COMPATIBILITY_Desc));
            InputPlug(C, 20, 23, 5, AllInput(), AllHdcpModes());
            NoInput(C, 24, 31);
            Monitoring(C, true, 0, DpColors(), 1, false);
            Range(C, xSTILL_SLOT_STATUS_AVAILABLE_Desc, 0, 23, true, false);
            Range(C, xSTILL_SLOT_STATUS_AVAILABLE_Desc, 24, 47, false, false);
            QTest::newRow("third input card alone, DisplayPort MOC, one frame card")
                << QByteArray("[FRAME_1]\nCARD_TYPE=5\n[IN_3]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=4\nCARD_FEBE_TYPE_1=17\n"
                              "[MOC]\nCARD_TYPE=1\nCARD_FEBE_TYPE_0=16\n")
                << C;
        }
        {
            // A monitoring board other than HDMI or DisplayPort gives no plug and no arrays.
            CHECKS C;
            Range(C, xMONITORING_STATUS_AVAILABLE_Desc, 0, 1, true, false);
            Range(C, xMONITORING_PLUG_AVAILABLE_Desc, 0, 1, false);
            Range(C, xMONITORING_PLUG_TYPE_Desc, 0, 1, 0);
            Range(C, xMONITORING_PLUG_DP_BOX_STATUS_Desc, 0, 1, 1);
            Range(C, xMONITORING_PLUG_SIG_COLORSPACE_VALIDITY_Desc, 0, 1, DpColors());
            C << CHECK{xGENLCK_IN_AVAILABLE_Desc, {}, false};
            QTest::newRow("sync board on the MOC card") << QByteArray("[MOC]\nCARD_TYPE=1\nCARD_FEBE_TYPE_0=10\n") << C;
        }
    }
    void plugs()
    {
        QFETCH(QByteArray, settings);
        QFETCH(CHECKS, checks);
        McSession Session(settings);
        CLASS_MACHINE_CONFIG_DEVICE_INIT Device(QString(), nullptr);
        Device.Init();
        for (CHECK const &Check : checks)
        {
            QVariant const Value = McFixture_Get(Check.Var, Check.Index);
            QString const Where =
                Check.Var->GetVarName() + " at " + QString::number(Check.Index.empty() ? -1 : Check.Index.front());
            if (Check.Expected.type() == QVariant::BitArray)
                QVERIFY2(Value.toBitArray() == Check.Expected.toBitArray(), qPrintable(Where));
            else if (Check.Expected.type() == QVariant::Bool)
                QVERIFY2(Value.toBool() == Check.Expected.toBool(), qPrintable(Where));
            else
                QVERIFY2(Value.toInt() == Check.Expected.toInt(),
                         qPrintable(Where + ": " + QString::number(Value.toInt())));
        }
    }

    // 152 requests in block order, each delivered although it already holds
    // true; two multiviewer recalls at the start-up presets in mode 1.
    void recallRequests_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("blank multiviewer") << 0;
        QTest::newRow("default preset memories") << 1;
    }
    void recallRequests()
    {
        QFETCH(int, mode);
        McSession Session(QByteArray(""));
        xSTARTUP_MEM_MTVW_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, mode, {});
        xSTARTUP_MEM_MTVW_PRESET_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 7, {1});
        QList<CLASS_VARS_BOOL *> const Requests{xIN_PRECONFIG_RECALL_Desc,      xIN_CONFIG_UPDATE_Desc,
                                                xPRECONFIG_RECALL_Desc,         xCONFIGCONFIG_UPDATE_Desc,
                                                xOUT_SLICE_AOI_UPDATE_Desc,     xOUT_SLICE_UPDATE_Desc,
                                                xOUT_AOI_SCREEN_UPDATE_Desc,    xMONITORING_PRECONFIG_RECALL_Desc,
                                                xMONITORING_CONFIG_UPDATE_Desc, xSTILL_SLOT_PRECONFIG_RECALL_Desc,
                                                xSTILL_SLOT_CONFIG_UPDATE_Desc, xMTVW_BANK_RECALL_Desc};
        QList<WRITE> Seen;
        QList<QMetaObject::Connection> Connections;
        for (CLASS_VARS_BOOL *Var : Requests)
            Connections << connect(
                Var, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                [&Seen](CLASS_VARS *Changed, T_VAR_EVT_SRC const &Sources, int Linear, QVariant const &Value) {
                    if (Sources == VAR_EVT_SRC_INTERNAL && Value.toBool())
                        Seen << WRITE{Changed->GetVarName(), Linear};
                },
                Qt::DirectConnection);
        CLASS_MACHINE_CONFIG_DEVICE_INIT Device(QString(), nullptr);
        Device.RecallVariables();
        for (QMetaObject::Connection const &Connection : Connections)
            disconnect(Connection);

        QList<WRITE> Expected{{"xIN_PRECONFIG_RECALL", 0},
                              {"xIN_CONFIG_UPDATE", 0},
                              {"xPRECONFIG_RECALL", 0},
                              {"xCONFIGCONFIG_UPDATE", 0}};
        for (int Output = 0; Output < 24; ++Output)
        {
            for (int Slice = 0; Slice < 4; ++Slice)
                Expected << WRITE{"xOUT_SLICE_AOI_UPDATE", Output * 4 + Slice};
            Expected << WRITE{"xOUT_SLICE_UPDATE", Output} << WRITE{"xOUT_AOI_SCREEN_UPDATE", Output};
        }
        Expected << WRITE{"xMONITORING_PRECONFIG_RECALL", 0} << WRITE{"xMONITORING_CONFIG_UPDATE", 0}
                 << WRITE{"xSTILL_SLOT_PRECONFIG_RECALL", 0} << WRITE{"xSTILL_SLOT_CONFIG_UPDATE", 0};
        QCOMPARE(Expected.size(), 152);
        if (mode == 1) // [bank slot 1 to 50, monitoring output]: slot 1 (default) and 7
            Expected << WRITE{"xMTVW_BANK_RECALL", (1 - 1) * 2 + 0} << WRITE{"xMTVW_BANK_RECALL", (7 - 1) * 2 + 1};
        QCOMPARE(Seen.size(), Expected.size());
        for (int i = 0; i < Seen.size(); ++i)
            QVERIFY2(Seen.at(i) == Expected.at(i),
                     qPrintable(QString("write %1: %2 %3").arg(i).arg(Seen.at(i).Name).arg(Seen.at(i).Linear)));
    }
};

DRX_TEST(TestCardPlugs)
#include "tst_card_plugs.moc"
