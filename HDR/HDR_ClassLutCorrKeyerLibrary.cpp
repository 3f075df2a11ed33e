#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"

#include <QSettings>

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassLutCorrKeyerLibrary";
}

CLASS_LUT_CORR_KEYER_LIBRARY::CLASS_LUT_CORR_KEYER_LIBRARY(
    QString const &libraryPath, CLASS_VARS_STRING *importPathVar, CLASS_VARS_STRING *importLabelVar,
    CLASS_VARS_STRING *importDescVar, CLASS_VARS_SIGNED<int> *importStatusVar,
    CLASS_VARS_SIGNED<int> *importSlotNumberVar, CLASS_VARS_SIGNED<int> *importRequestVar,
    CLASS_VARS_SIGNED<int> *importColorSpaceVar, CLASS_VARS_SIGNED<int> *importOutColorSpaceVar,
    CLASS_VARS_BOOL_ARRAY *importFileTypeVar, CLASS_VARS_STRING *exportPathVar, CLASS_VARS_SIGNED<int> *exportStatusVar,
    CLASS_VARS_SIGNED<int> *exportLutNumberVar, CLASS_VARS_STRING *exportedNameVar,
    CLASS_VARS_SIGNED<int> *exportRequestVar, CLASS_VARS_BOOL *isUsedVar, CLASS_VARS_STRING *fileNameVar,
    CLASS_VARS_STRING *hashNameVar, CLASS_VARS_STRING *labelVar, CLASS_VARS_STRING *descVar,
    CLASS_VARS_UNSIGNED<unsigned int> *fileSizeVar, CLASS_VARS_BOOL *isValidVar, CLASS_VARS_BOOL *eraseVar,
    CLASS_VARS_BOOL *eraseAllVar, CLASS_VARS_UNSIGNED<unsigned int> *crcVar, CLASS_VARS_DIM const *libraryDim,
    CLASS_VARS_INDEX const *libraryIndex, CLASS_VARS_SIGNED<int> *colorSpaceVar, QObject *parent)
    : CLASS_LUT_GENERIC_LIBRARY(libraryPath, importPathVar, importLabelVar, importDescVar, importStatusVar,
                                importSlotNumberVar, importRequestVar, importColorSpaceVar, importOutColorSpaceVar,
                                importFileTypeVar, exportPathVar, exportStatusVar, exportLutNumberVar, exportedNameVar,
                                exportRequestVar, isUsedVar, fileNameVar, hashNameVar, labelVar, descVar, fileSizeVar,
                                isValidVar, eraseVar, eraseAllVar, crcVar, libraryDim, libraryIndex, parent),
      colorSpaceVar(colorSpaceVar)
{
}

bool CLASS_LUT_CORR_KEYER_LIBRARY::CheckINIFileOfLut(QFileInfo const &infoFile) const
{
    return CheckIniKeys(infoFile, {"Name", "Label", "Description", "Slot", "ColorSpace/"});
}

void CLASS_LUT_CORR_KEYER_LIBRARY::ParseIniFileAndAddToLib(QSettings const &info, QFileInfo const &lutFile)
{
    int const slot = info.value("Slot").toInt();
    QString const name = info.value("Name").toString();
    QString const label = info.value("Label").toString();
    QString const description = info.value("Description").toString();
    int const colorSpace = ENUM_LUT_COLORSPACE_Desc->GetDigitalValue(info.value("ColorSpace/").toString());
    AddInLutLibrary(lutFile, name, slot, label, description, colorSpace);
}

void CLASS_LUT_CORR_KEYER_LIBRARY::AddToLibAndSaveIniFile(QSettings &info, QFileInfo const &lutFile,
                                                          QString const &name, int slot, QString const &label,
                                                          QString const &description, bool modified)
{
    SaveCommonIniKeys(info, name, slot, label, description, modified);
    int const colorSpace = importColorSpaceVar->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0);
    info.setValue("ColorSpace/", ENUM_LUT_COLORSPACE_Desc->GetLiteralValue(colorSpace));
    AddInLutLibrary(lutFile, name, slot, label, description, colorSpace);
}

void CLASS_LUT_CORR_KEYER_LIBRARY::AddInLutLibrary(QFileInfo const &lutFile, QString const &name, int slot,
                                                   QString const &label, QString const &description, int colorSpace)
{
    int const linear = LineariseSlot(slot, SourcePath);
    if (linear < 0)
        return;
    CommunAddInLutLibrary(lutFile, name, linear, label, description);
    colorSpaceVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, colorSpace, linear);
    isValidVar->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, linear);
}
} // namespace LUT
