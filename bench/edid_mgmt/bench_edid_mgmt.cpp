// Time of the bank refresh (the factory files loaded, the 122 slots decoded)
// and of the end-of-synchronisation pass (32 input, 2 monitoring-output and 24
// output plugs decoded), on the real catalogue, in a temporary session folder
// with the factory EDIDs: once from the start-up state, where every status
// changes, then repeated, where the values stay and nothing is announced; and
// one decode that changes every status of a slot.
// Usage: bench_edid_mgmt [rounds]

#include "drxcatalogue.h"

#include "EDID/EDID_ClassBankManager.h"
#include "EDID/EDID_ClassEdidInRequestManager.h"
#include "EDID/EDID_ClassEdidMocRequestManager.h"
#include "EDID/EDID_ClassEdidOutputRequestManager.h"
#include "EDID/EDID_ClassInManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace
{
void BuildCatalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Special);
}

// Inputs 0-7 HDMI, 8-11 DisplayPort, 12-15 SDI, as two input cards give them.
void SetPlugs()
{
    for (int Input = 0; Input < 16; ++Input)
    {
        xIN_PLUG_AVAILABLE_Desc->LinearSetBool(VAR_EVT_SRC_FACTORY, true, Input);
        xIN_PLUG_TYPE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, Input < 8 ? 1 : Input < 12 ? 0 : 2, Input);
    }
}

void CopyFactoryFiles(QString const &Session)
{
    QString const Source = QStringLiteral(DRX_SOURCE_DIR "/resources/media/QV_EDID/");
    QString const Target = Session + "/" + EdidBank_FactoryFolder;
    QDir().mkpath(Target);
    for (QString const &Name : QDir(Source).entryList(QDir::Files))
        QFile::copy(Source + Name, Target + Name);
}

// Queued change handlers are dropped between measures.
void Drain()
{
    QCoreApplication::removePostedEvents(nullptr);
}

double Microseconds(std::function<void()> const &Run, int Rounds)
{
    QElapsedTimer Timer;
    qint64 Total = 0;
    for (int i = 0; i < Rounds; ++i)
    {
        Timer.start();
        Run();
        Total += Timer.nsecsElapsed();
        Drain();
    }
    return double(Total) / 1000.0 / double(Rounds);
}

void Report(char const *What, double Us)
{
    std::printf("%-58s %12.1f us\n", What, Us);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 50;
    QTemporaryDir Session;
    CopyFactoryFiles(Session.path());
    QDir::setCurrent(Session.path());
    BuildCatalogue();
    SetPlugs();
    SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);

    CLASS_EDID_BANK_MANAGER Bank;
    CLASS_EDID_IN_REQUEST_MANAGER InRequests;
    CLASS_EDID_MOC_REQUEST_MANAGER MocRequests;
    CLASS_EDID_OUTPUT_REQUEST_MANAGER OutRequests;
    auto const SynchroPass = [&] {
        InRequests.SLOT_SynchroFinished();
        MocRequests.SLOT_SynchroFinished();
        OutRequests.SLOT_SynchroFinished();
    };

    Report("Refresh, from the start-up state", Microseconds([&] { Bank.Refresh(); }, 1));
    Report("Refresh, repeated", Microseconds([&] { Bank.Refresh(); }, Rounds));

    CLASS_EDID_IN_MANAGER Inputs;
    Inputs.InitEdidIn();
    Drain();
    Report("End-of-synchronisation pass, first", Microseconds(SynchroPass, 1));
    Report("End-of-synchronisation pass, repeated", Microseconds(SynchroPass, Rounds));

    QByteArray A, B;
    xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 113, A);
    xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 104, B);
    int Turn = 0;
    Report("One slot decode, every status changing", Microseconds(
                                                         [&] {
                                                             EdidBank_UpdateSlotInfo(Turn % 2 ? A : B, 50, 1);
                                                             ++Turn;
                                                         },
                                                         Rounds * 10));
    return 0;
}
