/*
 * Drives the output, still and input LUT managers through every combination of a fixed set of
 * settings and checks that the factory files they choose are exactly the generated ones. Walk
 * writes one combination, lets the caller's Derive step update what depends on it, asks the
 * manager to decide, and adds the chosen path to a set shared by the three passes. Each pass owns
 * its manager for one block and makes the tested slot available only for that time. The set is
 * then compared with the list from FactoryFiles, in both directions.
 */
#include "drxtest.h"
#include "factory_formula.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassInputHdrLutManager.h"
#include "HDR/HDR_ClassOutputHdrLutManager.h"
#include "HDR/HDR_ClassStillHdrLutManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

using namespace HdrTest;
typedef LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER BASE;

namespace
{
QString const Prefix = "media/QV_LUT/";
int const Slot = 2;

// Every setting that changes a factory file's name, for one slot of each kind.
struct T_SLOT_VARS
{
    // The braces in everyChosenFileExists fill these members by position, and as they all have the
    // same type, a swapped pair would still compile. The pointers are borrowed and never deleted
    // through this struct.
    CLASS_VARS *cfg;
    CLASS_VARS *space; // null for stills
    CLASS_VARS *userNit;
    CLASS_VARS *reference;
    CLASS_VARS *mapping;
    CLASS_VARS *oetf;
};
} // namespace

// The factory file of every decision the input, output and still managers can
// make lies in the generated folders, and every generated file is chosen by one.
class TestFactoryNames : public QObject
{
    Q_OBJECT

    // Walks the settings of one slot, evaluating after each step, and
    // gathers the factory paths chosen.
    void Walk(BASE *Manager, T_SLOT_VARS const &V, std::function<void()> const &Derive, QSet<QString> &Paths)
    {
        // The single value -1 makes the loop body run once for stills; it is never written,
        // because the write is skipped when there is no such variable.
        QList<int> const Spaces = V.space != nullptr ? QList<int>{0, 28} : QList<int>{-1};
        for (int Cfg = 0; Cfg <= 3; ++Cfg)
            for (int Proc = 1; Proc <= 3; ++Proc)
                for (int ProcCs : {0, 1})
                    for (int Space : Spaces)
                        for (int Nit : {0, 1, 10, 17})
                            for (int Bbc = 0; Bbc < 8; ++Bbc)
                            {
                                Write(V.cfg, Cfg, Slot);
                                if (V.space != nullptr)
                                    Write(V.space, Space, Slot);
                                Write(V.userNit, Nit, Slot);
                                // Bbc packs three two-way settings into its bits: 5 is binary 101,
                                // so reference is 1, mapping 0 and OETF 1.
                                Write(V.reference, Bbc & 1, Slot);
                                Write(V.mapping, (Bbc >> 1) & 1, Slot);
                                Write(V.oetf, (Bbc >> 2) & 1, Slot);
                                Write(xINT_PROC_HDR_STATUS_MODE_Desc, Proc);
                                Write(xINT_PROC_COLORSPACE_Desc, ProcCs);
                                // The processing nit level depends on the mode: Proc 2 repeats Nit
                                // but not below 1, so 0 becomes 1 and 17 stays 17; Proc 3 takes 10
                                // and Proc 1 takes 1.
                                Write(xINT_PROC_HDR_STATUS_NIT_LEVEL_Desc, Proc == 2   ? qMax(Nit, 1)
                                                                           : Proc == 3 ? 10
                                                                                       : 1);
                                // Change events queued for the manager by the writes are dropped,
                                // which leaves the direct calls below to evaluate this
                                // combination.
                                QCoreApplication::removePostedEvents(Manager);
                                Derive();
                                Manager->NewSlotParam(Slot);
                                BASE::T_LUT_SLOT_INFO const R = Manager->GetCurrentLutSlotInfo().at(Slot);
                                // The path is stored relative to the prefix, the form FactoryFiles
                                // uses, and the set absorbs combinations that choose the same
                                // file.
                                if (R.lutEnabled && R.convLutPath.startsWith(Prefix))
                                    Paths.insert(R.convLutPath.mid(Prefix.size()));
                            }
    }

private slots:
    void initTestCase() { BuildCatalogue(); }

    void everyChosenFileExists()
    {
        QSet<QString> Paths;
        {
            LUT::CLASS_OUTPUT_HDR_LUT_MANAGER Outputs(nullptr);
            Write(xOUT_PLUG_AVAILABLE_Desc, true, Slot);
            Walk(
                &Outputs,
                {xOUT_HDR_CFG_Desc, xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, xOUT_HDR_NIT_LEVEL_Desc,
                 xOUT_HDR_BBC_REFERENCE_Desc, xOUT_HDR_BBC_MAPPING_Desc, xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc},
                [&] { Outputs.OutHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), Slot, QVariant()); }, Paths);
            Write(xOUT_PLUG_AVAILABLE_Desc, false, Slot);
        }
        {
            LUT::CLASS_STILL_HDR_LUT_MANAGER Stills(nullptr);
            Write(xSTILL_SLOT_STATUS_AVAILABLE_Desc, true, Slot);
            Walk(
                &Stills,
                {xSTILL_SLOT_HDR_CFG_Desc, nullptr, xSTILL_SLOT_HDR_NIT_LEVEL_Desc, xSTILL_SLOT_HDR_BBC_REFERENCE_Desc,
                 xSTILL_SLOT_HDR_BBC_MAPPING_Desc, xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_Desc},
                [&] { Stills.StillHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), Slot, QVariant()); }, Paths);
            Write(xSTILL_SLOT_STATUS_AVAILABLE_Desc, false, Slot);
        }
        {
            LUT::CLASS_INPUT_HDR_LUT_MANAGER Inputs(nullptr);
            Write(xIN_PLUG_AVAILABLE_Desc, true, Slot);
            // "AUTO" inputs follow the signal's type: walk it with the configuration.
            Walk(
                &Inputs,
                {xIN_PLUG_HDR_CFG_Desc, xSIG_COLOR_SPACE_Desc, xIN_PLUG_HDR_NIT_LEVEL_Desc,
                 xIN_PLUG_HDR_BBC_REFERENCE_Desc, xIN_PLUG_HDR_BBC_MAPPING_Desc,
                 xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_Desc},
                [&] {
                    // Walk has already written the configuration, so it is read back here: 0 gives
                    // signal type 2, the others give 0.
                    int const Cfg = xIN_PLUG_HDR_CFG_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Slot);
                    Write(xSIG_DYNAMIC_RANGE_TYPE_Desc, Cfg == 0 ? 2 : 0, Slot);
                    // The write above comes after Walk's own clearing, so events have to be
                    // dropped again before the direct call.
                    QCoreApplication::removePostedEvents(&Inputs);
                    Inputs.InPlugHdrConfigHasChanged(nullptr, T_VAR_EVT_SRC(), Slot, QVariant());
                },
                Paths);
            Write(xIN_PLUG_AVAILABLE_Desc, false, Slot);
        }
        for (QString const &Path : Paths)
            QVERIFY2(QFileInfo::exists(QString(FACTORY_LUT_DIR) + "/" + Path), qPrintable(Path));
        // QSet has no defined order, so both lists are sorted first. A generated file that no
        // combination chose fails here; the loop above only finds chosen files that are missing.
        QStringList Chosen = Paths.values();
        QStringList Generated = FactoryTest::FactoryFiles();
        Chosen.sort();
        Generated.sort();
        QCOMPARE(Chosen, Generated);
    }
};

DRX_TEST(TestFactoryNames)
#include "tst_factory_names.moc"
