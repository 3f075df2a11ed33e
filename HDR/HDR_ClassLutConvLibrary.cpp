#include "HDR/HDR_ClassLutConvLibrary.h"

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
char const SourcePath[] = "HDR/HDR_ClassLutConvLibrary";

// The six side-file keys describing the transform, in file order, with their enumerations.
struct T_SPACE_KEY
{
    char const *Key;
    CLASS_VARS_ENUM const *Enum;
};

QList<T_SPACE_KEY> SpaceKeys()
{
    return {{"Input_Space/ColorSpace/", ENUM_LUT_COLORSPACE_Desc},
            {"Input_Space/Hdr_Type/", ENUM_DYNAMIC_RANGE_MODE_Desc},
            {"Input_Space/Nit_Level/", ENUM_DYNAMIC_RANGE_NIT_Desc},
            {"Output_Space/ColorSpace/", ENUM_LUT_COLORSPACE_Desc},
            {"Output_Space/Hdr_Type/", ENUM_DYNAMIC_RANGE_MODE_Desc},
            {"Output_Space/Nit_Level/", ENUM_DYNAMIC_RANGE_NIT_Desc}};
}
} // namespace

CLASS_LUT_CONV_LIBRARY::CLASS_LUT_CONV_LIBRARY(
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
    CLASS_VARS_INDEX const *libraryIndex, CLASS_VARS_SIGNED<int> *importInHdrTypeVar,
    CLASS_VARS_SIGNED<int> *importInNitLevelVar, CLASS_VARS_SIGNED<int> *importOutHdrTypeVar,
    CLASS_VARS_SIGNED<int> *importOutNitLevelVar, CLASS_VARS_SIGNED<int> *inColorSpaceVar,
    CLASS_VARS_SIGNED<int> *inHdrTypeVar, CLASS_VARS_SIGNED<int> *inNitLevelVar,
    CLASS_VARS_SIGNED<int> *outColorSpaceVar, CLASS_VARS_SIGNED<int> *outHdrTypeVar,
    CLASS_VARS_SIGNED<int> *outNitLevelVar, QObject *parent)
    : CLASS_LUT_GENERIC_LIBRARY(libraryPath, importPathVar, importLabelVar, importDescVar, importStatusVar,
                                importSlotNumberVar, importRequestVar, importColorSpaceVar, importOutColorSpaceVar,
                                importFileTypeVar, exportPathVar, exportStatusVar, exportLutNumberVar, exportedNameVar,
                                exportRequestVar, isUsedVar, fileNameVar, hashNameVar, labelVar, descVar, fileSizeVar,
                                isValidVar, eraseVar, eraseAllVar, crcVar, libraryDim, libraryIndex, parent),
      importInHdrTypeVar(importInHdrTypeVar), importInNitLevelVar(importInNitLevelVar),
      importOutHdrTypeVar(importOutHdrTypeVar), importOutNitLevelVar(importOutNitLevelVar),
      inColorSpaceVar(inColorSpaceVar), inHdrTypeVar(inHdrTypeVar), inNitLevelVar(inNitLevelVar),
      outColorSpaceVar(outColorSpaceVar), outHdrTypeVar(outHdrTypeVar), outNitLevelVar(outNitLevelVar)
{
}

bool CLASS_LUT_CONV_LIBRARY::CheckINIFileOfLut(QFileInfo const &infoFile) const
{
    QStringList keys{"Name", "Label", "Description", "Slot"};
    for (T_SPACE_KEY const &key : SpaceKeys())
        keys << key.Key;
    return CheckIniKeys(infoFile, keys);
}

void CLASS_LUT_CONV_LIBRARY::ParseIniFileAndAddToLib(QSettings const &info, QFileInfo const &lutFile)
{
    int const slot = info.value("Slot").toInt();
    QString const name = info.value("Name").toString();
    QString const label = info.value("Label").toString();
    QString const description = info.value("Description").toString();
    QList<int> values;
    for (T_SPACE_KEY const &key : SpaceKeys())
        values << key.Enum->GetDigitalValue(info.value(key.Key).toString());
    AddInLutLibrary(lutFile, name, slot, label, description, values.at(0), values.at(1), values.at(2), values.at(3),
                    values.at(4), values.at(5));
}

void CLASS_LUT_CONV_LIBRARY::AddToLibAndSaveIniFile(QSettings &info, QFileInfo const &lutFile, QString const &name,
                                                    int slot, QString const &label, QString const &description,
                                                    bool modified)
{
    SaveCommonIniKeys(info, name, slot, label, description, modified);
    CLASS_VARS_SIGNED<int> *const imports[] = {importColorSpaceVar,    importInHdrTypeVar,  importInNitLevelVar,
                                               importOutColorSpaceVar, importOutHdrTypeVar, importOutNitLevelVar};
    QList<T_SPACE_KEY> const keys = SpaceKeys();
    QList<int> values;
    for (int n = 0; n < keys.size(); ++n)
    {
        values << imports[n]->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0);
        info.setValue(keys.at(n).Key, keys.at(n).Enum->GetLiteralValue(values.last()));
    }
    AddInLutLibrary(lutFile, name, slot, label, description, values.at(0), values.at(1), values.at(2), values.at(3),
                    values.at(4), values.at(5));
}

void CLASS_LUT_CONV_LIBRARY::AddInLutLibrary(QFileInfo const &lutFile, QString const &name, int slot,
                                             QString const &label, QString const &description, int inColorSpace,
                                             int inHdrType, int inNitLevel, int outColorSpace, int outHdrType,
                                             int outNitLevel)
{
    int const linear = LineariseSlot(slot, SourcePath);
    if (linear < 0)
        return;
    CommunAddInLutLibrary(lutFile, name, linear, label, description);
    inColorSpaceVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, inColorSpace, linear);
    inHdrTypeVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, inHdrType, linear);
    inNitLevelVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, inNitLevel, linear);
    outColorSpaceVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, outColorSpace, linear);
    outHdrTypeVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, outHdrType, linear);
    outNitLevelVar->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, outNitLevel, linear);
    isValidVar->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, linear);
}
} // namespace LUT
