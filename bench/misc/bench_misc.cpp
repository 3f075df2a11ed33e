// Housekeeping on the whole catalogue in process: the first step of a
// filtered factory reset with every valid module selected (every selected
// variable first moved off its default), and the component version pass of
// the end of the start-up synchronisation (84 checks).
#include "drxcatalogue.h"

#include "MISC/MISC_ComponentVersionManager.h"
#include "MISC/MISC_FactoryResetManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
QStringList const Init{QStringLiteral("INIT")};
QStringList const ComIntern{QStringLiteral("COM INTERN")};

void BuildCatalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal | DrxCatalogue::Public);
}

// Moves the selected variables off their defaults, resets them, then counts those still different.
// The count is printed, not enforced.
void FactoryResetStep()
{
    // The same bits choose the variables to move, go to the reset as its filter and choose the
    // variables checked afterwards, so the three sets agree.
    QBitArray const Valid = xFACTORY_RESET_FILTER_VALIDITY_Desc->GetBoolArray(Init, {});
    int Selected = 0;
    int Moved = 0;
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
    {
        CLASS_ABSTRACT_VARSMEM_INFO const *Info = Var->GetMemInfo();
        int const Module = CLASS_FACTORY_RESET_MANAGER::ModuleOf(Var);
        if (Info == nullptr || Info->IsProtected() || !Valid.testBit(Module))
            continue;
        ++Selected;
        QVariant const Max = Var->GetMaxValue();
        // Variables without a maximum, already at it by default, or refusing it, stay where they
        // are; they count as selected but not as moved.
        if (Max.isValid() && Max != Var->LinearGetDefaultValue(0) && Var->CheckValue(Max))
        {
            Var->LinearSet(Init, Max, 0);
            // Read back because a write may be refused or altered; only a variable that now holds
            // the maximum counts. Only index 0 is moved.
            Moved += Var->LinearGetValue(Init, 0, QString()) == Max;
        }
    }
    CLASS_FACTORY_RESET_MANAGER Manager(nullptr);
    Manager.ResetRequest(false, false, false, Valid);
    Manager.ResetRequestDone();
    QElapsedTimer Timer;
    Timer.start();
    // The second call is the timed one; the request and the first call stay outside the figure.
    Manager.ResetRequestDone();
    qint64 const Us = Timer.nsecsElapsed() / 1000;
    int Left = 0;
    // Looks at all indexes, not just the one moved above, but counts a variable once however many
    // of its indexes differ.
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetMemInfo() != nullptr && !Var->GetMemInfo()->IsProtected() &&
            Valid.testBit(CLASS_FACTORY_RESET_MANAGER::ModuleOf(Var)) &&
            !Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty())
            ++Left;
    std::printf("factory reset step 1, %d valid modules: %d variables reset (%d moved off their default first, "
                "%d left off it) in %.2f ms\n",
                Valid.count(true), Selected, Moved, Left, Us / 1000.0);
}

void VersionPass()
{
    QFile Ini("system.ini");
    Ini.open(QIODevice::WriteOnly);
    QByteArray Text;
    // Every FPGA design name gets a section with CRC 7, and every micro design name below gets one
    // with CRC 5.
    for (QString const &Name : *ENUM_FPGA_DESIGN_ID_Desc->GetValues())
        Text += "[" + Name.toUtf8() + "]\nCRC=7\n";
    for (QString const &Name : *ENUM_MICRO_DESIGN_ID_Desc->GetValues())
        Text += "[" + Name.toUtf8() + "]\nCRC=5\n";
    Ini.write(Text);
    // Closing flushes the text to disk before the manager is given the file name.
    Ini.close();
    // 21 cards with two indexes and two component kinds make the 84 checks.
    for (int Card = 0; Card <= 20; ++Card)
        for (int Index = 0; Index <= 1; ++Index)
        {
            xVER_FPGA_AVAILABLE_Desc->SetBool(ComIntern, true, {Card, Index});
            // Card + Index is at most 21, so these ids run from 3 to 24 without wrapping. The
            // micro ids below do wrap: card 6, index 1 gives 3 again.
            xVER_FPGA_DESIGN_ID_Desc->SetVarSigned(ComIntern, 3 + (Card + Index) % 39, {Card, Index});
            // Odd cards carry the 7 written to the file and even cards 8; below, cards divisible
            // by 3 carry 6 instead of 5. The pass thus meets both equal and different values.
            xVER_FPGA_TIMESTAMP_Desc->SetVarUnsigned(ComIntern, Card % 2 ? 7 : 8, {Card, Index});
            xVER_MICRO_AVAILABLE_Desc->SetBool(ComIntern, true, {Card, Index});
            xVER_MICRO_DESIGN_ID_Desc->SetVarSigned(ComIntern, 3 + (Card + Index) % 7, {Card, Index});
            xVER_MICRO_Desc->SetVarUnsigned(ComIntern, Card % 3 ? 5 : 6, {Card, Index});
        }
    // Set before the manager is constructed, so the object is already there if the constructor
    // needs it.
    SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    CLASS_COMPONENT_VERSION_MANAGER Manager("system.ini", nullptr);
    int const Passes = 200;
    QElapsedTimer Timer;
    Timer.start();
    // There is no warm-up here, so the first pass is part of the mean.
    for (int i = 0; i < Passes; ++i)
        Manager.SLOT_SynchroFinished();
    qint64 const Us = Timer.nsecsElapsed() / 1000;
    std::printf("component version pass (84 checks): %.1f us per pass over %d passes, device outdated %d\n",
                double(Us) / Passes, Passes, int(xVER_DEVICE_OUTDATED_Desc->GetBool(QStringList{"INTERNAL"}, {})));
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Session;
    // VersionPass creates system.ini by relative name, so it lands in the temporary folder.
    QDir::setCurrent(Session.path());
    QElapsedTimer Timer;
    Timer.start();
    // Both steps work on catalogue descriptors, so the build must come first.
    BuildCatalogue();
    std::printf("catalogue built in %lld ms\n", static_cast<long long>(Timer.elapsed()));
    FactoryResetStep();
    VersionPass();
    std::fflush(stdout);
    return 0;
}
