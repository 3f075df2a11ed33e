// The settings.ini parser over the input as the session's settings file,
// writing the chassis, model, version and card variables it names.

#include "fuzz_harness.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassIniFileParser.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_External.h"

#include <QFile>
#include <QSettings>


namespace
{
// The variables the parser writes, reached through their typed globals.
struct SETTINGS_VARS
{
    CLASS_VARS_DIM Slots{"DIM_FUZZ_SLOT", 0, 20, nullptr, 0};
    CLASS_VARS_DIM Boards{"DIM_FUZZ_BOARD", 0, 1, nullptr, 0};
    CLASS_VARS_INDEX SlotIndex{"IDX_FUZZ_SLOT", {&Slots}, 0};
    CLASS_VARS_INDEX BoardIndex{"IDX_FUZZ_SLOT_BOARD", {&Slots, &Boards}, 0};
    QList<CLASS_VARS *> List;

    static CLASS_VARS *Signed(QString const &Name, int Max, CLASS_VARS_INDEX const *Index)
    {
        return new CLASS_VARS_SIGNED<int>(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", Name, 0, 0, Max, 0, true, Index, nullptr,
                                          "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, "SDWORD");
    }
    SETTINGS_VARS()
    {
        List << Signed("xDEVICE_CHASSIS_TYPE", 2, nullptr) << Signed("xDEV", 13, nullptr)
             << Signed("xCARD_TYPE", 10, &SlotIndex) << Signed("xCARD_FEBE_TYPE", 22, &BoardIndex)
             << new CLASS_VARS_STRING(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xVER_UPDATER", 0, QString(), true, nullptr,
                                      nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      16, "STRING");
        xDEVICE_CHASSIS_TYPE_Desc = static_cast<CLASS_VARS_SIGNED<int> *>(List.at(0));
        xDEV_Desc = static_cast<CLASS_VARS_SIGNED<int> *>(List.at(1));
        xCARD_TYPE_Desc = static_cast<CLASS_VARS_SIGNED<int> *>(List.at(2));
        xCARD_FEBE_TYPE_Desc = static_cast<CLASS_VARS_SIGNED<int> *>(List.at(3));
        xVER_UPDATER_Desc = static_cast<CLASS_VARS_STRING *>(List.at(4));
    }
};
} // namespace

DRX_FUZZ_TARGET
{
    static SETTINGS_VARS *const Vars = [] {
        DrxFuzz::WorkFolder();
        return new SETTINGS_VARS;
    }();
    if (DrxFuzz::InputFile("settings.ini", Data, Size).isEmpty())
        return 0;
    CLASS_INI_FILE_PARSER Parser(QStringLiteral("settings.ini"));
    Parser.ParseFile();
    Parser.GetPortNumber();
    Parser.GetQvTK880Port();
    // Each input starts from the defaults, and Qt keeps a file's settings
    // after reading them until they are read again: read once more empty,
    // they are dropped. What the input made goes with it, so that no leak
    // check of the whole heap follows every input.
    for (CLASS_VARS *Var : Vars->List)
        Var->ResetVar(VAR_EVT_SRC_INTERNAL);
    if (QFile(QStringLiteral("settings.ini")).resize(0))
        QSettings(QStringLiteral("settings.ini"), QSettings::IniFormat).status();
    return 0;
}
