/*
 * Compares the version number each available FPGA and microcontroller reports with the one a
 * settings file gives for its design, and publishes the result as outdated flags. The constructor
 * fills the two tables and connects the signals only when everything parsed, otherwise the object
 * stays idle. The end of the synchronisation starts a pass over all cards, and later availability
 * changes recheck a single component. Both routes end in one shared check, which gets its
 * variables, table and messages from the FPGA or the microcontroller caller.
 */
#include "MISC_ComponentVersionManager.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QFileInfo>
#include <QSettings>

namespace
{
QString const Source = QStringLiteral("MISC/MISC_ComponentVersionManager ");
std::vector<int> const NoIndex;
// Design ids 0, 1 and 2 are reported as unrecognized without a table lookup; the lookup starts at
// id 3.
unsigned int const FirstDesign = 3;

QString Located(char const *Function, int Line, QString const &Message)
{
    return Source + Function + "() Line " + QString::number(Line) + " " + Message;
}

void Trace(char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(Located(Function, Line, Message), 0);
}

QString Quoted(QString const &Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// The component's outcome, for an FPGA or a microcontroller.
struct T_COMPONENT
{
    CLASS_VARS_BOOL *Available;
    CLASS_VARS_SIGNED<int> *Design;
    CLASS_VARS_ENUM const *Designs;
    QHash<QString, quint32> const *Expected;
    CLASS_VARS_BOOL *Outdated;
    char const *Function;
};

bool Check(T_COMPONENT const &C, std::vector<int> const &Index, quint32 Reported, QString const &Unrecognized,
           QString const &NotListed)
{
    // An absent component is left alone: its outdated flag keeps the value it had, since nothing
    // is written before this return.
    if (!C.Available->GetBool(VAR_EVT_SRC_INTERNAL, Index))
        return false;
    int const Id = C.Design->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
    QString const Literal = C.Designs->GetLiteralValue(Id);
    // Starts as true so that an unrecognized or unlisted design counts as outdated. Only a listed
    // value equal to the reported one clears it: 1200 listed and 1200 reported gives false, 1201
    // reported gives true.
    bool Outdated = true;
    if (static_cast<unsigned int>(Id) < FirstDesign)
        Trace(C.Function, __LINE__, Unrecognized.arg(Quoted(Literal)));
    else
    {
        // Zero stands for a missing entry, so a design listed with the value 0 is handled like one
        // that is not in the file.
        quint32 const Expected = C.Expected->value(Literal, 0);
        if (Expected == 0)
            Trace(C.Function, __LINE__, NotListed.arg(Quoted(Literal)));
        else
            Outdated = Expected != Reported;
    }
    // The component's own flag follows each check both ways, while the device-wide flag is only
    // raised here: one outdated component is enough to set it, and a later match of that component
    // leaves it set.
    C.Outdated->SetBool(VAR_EVT_SRC_INTERNAL, Outdated, Index);
    if (Outdated)
        xVER_DEVICE_OUTDATED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, NoIndex);
    return true;
}
}

CLASS_COMPONENT_VERSION_MANAGER::CLASS_COMPONENT_VERSION_MANAGER(QString const &configurationFileArg, QObject *parent)
    : QObject(parent), configurationFile(configurationFileArg)
{
    char const *const Function = "CLASS_COMPONENT_VERSION_MANAGER";
    QFileInfo const Info(configurationFile);
    QString const NoFile =
        QStringLiteral("The configuration file for component version doesn't exists or is not readable!");
    // A session without the file is the usual one (the simulator's sessions
    // have none): said in the info trace; a file there that cannot be read
    // is an error.
    if (!Info.exists())
    {
        QvTracesLevelInfo(Located(Function, __LINE__, NoFile), 0);
        return;
    }
    if (!Info.isReadable())
    {
        Trace(Function, __LINE__, NoFile);
        return;
    }
    if (!ParseSystemConfigurationFile())
    {
        Trace(Function, __LINE__, "An error occured when parsing the configuration file");
        return;
    }
    if (SynchroFinishedObj == nullptr)
    {
        Trace(Function, __LINE__, "Cannot connect on Synchro finished signal, obj is nullptr.");
        return;
    }
    // Connected last, after the tables are filled, so a slot cannot run against missing data. The
    // queued connections make the slots run from this object's event loop, not inside the code
    // that changed the variable.
    connect(xVER_FPGA_AVAILABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_COMPONENT_VERSION_MANAGER::SLOT_NewFpgaAvailable, Qt::QueuedConnection);
    connect(xVER_MICRO_AVAILABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_COMPONENT_VERSION_MANAGER::SLOT_NewMicroAvailable, Qt::QueuedConnection);
    connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this,
            &CLASS_COMPONENT_VERSION_MANAGER::SLOT_SynchroFinished, Qt::QueuedConnection);
    active = true;
}

bool CLASS_COMPONENT_VERSION_MANAGER::ParseSystemConfigurationFile()
{
    QSettings Settings(configurationFile, QSettings::IniFormat);
    // Both kinds are parsed before the verdict, so a bad FPGA value does not hide the traces about
    // the microcontrollers. Success also needs at least one entry in each table; a file that lists
    // FPGA designs alone leaves the manager idle.
    bool const Fpga = ParseFpgaInformations(Settings);
    if (!Fpga)
        Trace(__func__, __LINE__, "Unable to parse FPGA version informations");
    bool const Micro = ParseMicroInformations(Settings);
    if (!Micro)
        Trace(__func__, __LINE__, "Unable to parse micros version informations");
    bool const Filled = !fpgaVersions.isEmpty() && !microVersions.isEmpty();
    if (!Filled)
        Trace(__func__, __LINE__, "One or more informations container is empty");
    return Fpga && Micro && Filled;
}

bool CLASS_COMPONENT_VERSION_MANAGER::ParseInformations(QSettings const &settings, CLASS_VARS_ENUM const *designs,
                                                        QHash<QString, quint32> &map, char const *function)
{
    bool Result = true;
    for (QString const &Literal : *designs->GetValues())
    {
        QString const Key = Literal + QStringLiteral("/CRC");
        // A design missing from the file is no parse error. It shows up later, in the check, if a
        // component reports that design.
        if (!settings.contains(Key))
            continue;
        QString const Text = settings.value(Key).toString();
        bool Ok = false;
        // Decimal only and limited to 32 bits: "4294967295" is accepted, while "0x1F", "-1" and
        // "4294967296" are refused. The loop goes on after a refusal so that every bad value is
        // traced, but the false result then keeps the manager idle.
        quint32 const Value = Text.toUInt(&Ok, 10);
        if (Ok)
            map.insert(Literal, Value);
        else
        {
            Trace(function, __LINE__,
                  "The component version value " + Quoted(Text) + " for " + Quoted(Literal) + " is not a number!");
            Result = false;
        }
    }
    return Result;
}

bool CLASS_COMPONENT_VERSION_MANAGER::ParseFpgaInformations(QSettings const &settings)
{
    return ParseInformations(settings, ENUM_FPGA_DESIGN_ID_Desc, fpgaVersions, __func__);
}

bool CLASS_COMPONENT_VERSION_MANAGER::ParseMicroInformations(QSettings const &settings)
{
    return ParseInformations(settings, ENUM_MICRO_DESIGN_ID_Desc, microVersions, __func__);
}

void CLASS_COMPONENT_VERSION_MANAGER::CheckFpgaDesign(int card, int fpga)
{
    std::vector<int> const Index{card, fpga};
    QString const Where = " card " + ENUM_CARD_Desc->GetLiteralValue(card) + " and fpga index " + QString::number(fpga);
    // The messages keep their %1 until the check fills in the quoted design name, which it reads
    // itself from the design variable.
    Check({xVER_FPGA_AVAILABLE_Desc, xVER_FPGA_DESIGN_ID_Desc, ENUM_FPGA_DESIGN_ID_Desc, &fpgaVersions,
           xVER_FPGA_OUTDATED_Desc, __func__},
          Index, xVER_FPGA_TIMESTAMP_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, Index),
          "Unrecognized fpga design %1 for version checking for" + Where,
          "Unable to find a corresponding fpga design %1 in the file for" + Where);
}

void CLASS_COMPONENT_VERSION_MANAGER::CheckMicroDesign(int card, int micro)
{
    std::vector<int> const Index{card, micro};
    Check({xVER_MICRO_AVAILABLE_Desc, xVER_MICRO_DESIGN_ID_Desc, ENUM_MICRO_DESIGN_ID_Desc, &microVersions,
           xVER_MICRO_OUTDATED_Desc, __func__},
          Index, xVER_MICRO_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, Index),
          "Unrecognized micro design %1 for version checking",
          "Unable to find a corresponding micro design %1 in the file");
}

void CLASS_COMPONENT_VERSION_MANAGER::SLOT_NewFpgaAvailable(CLASS_VARS *variable, QStringList const &, int index,
                                                            QVariant const &)
{
    // Changes seen before the synchronisation ends are dropped, because the full pass that follows
    // it checks every component anyway.
    if (SynchroFinishedObj == nullptr || !SynchroFinishedObj->SyncroIsFinished())
        return;
    QList<int> Pair;
    // Turns the variable's flat index back into card and FPGA numbers. A change to unavailable
    // also arrives here and ends at the availability test of the check.
    variable->GetIndexInList(index, Pair);
    CheckFpgaDesign(Pair.value(0), Pair.value(1));
}

void CLASS_COMPONENT_VERSION_MANAGER::SLOT_NewMicroAvailable(CLASS_VARS *variable, QStringList const &, int index,
                                                             QVariant const &)
{
    if (SynchroFinishedObj == nullptr || !SynchroFinishedObj->SyncroIsFinished())
        return;
    QList<int> Pair;
    // Same conversion as for the FPGAs, giving card and microcontroller numbers.
    variable->GetIndexInList(index, Pair);
    CheckMicroDesign(Pair.value(0), Pair.value(1));
}

void CLASS_COMPONENT_VERSION_MANAGER::SLOT_SynchroFinished()
{
    // Both bounds are inclusive. Absent components need no filter here, since the check skips
    // them.
    for (int Card = DIM_CARD_Desc->GetMinValue(); Card <= DIM_CARD_Desc->GetMaxValue(); ++Card)
    {
        for (int Fpga = DIM_CARD_FPGA_Desc->GetMinValue(); Fpga <= DIM_CARD_FPGA_Desc->GetMaxValue(); ++Fpga)
            CheckFpgaDesign(Card, Fpga);
        for (int Micro = DIM_CARD_MICRO_Desc->GetMinValue(); Micro <= DIM_CARD_MICRO_Desc->GetMaxValue(); ++Micro)
            CheckMicroDesign(Card, Micro);
    }
}

#include "moc_MISC_ComponentVersionManager.cpp"
