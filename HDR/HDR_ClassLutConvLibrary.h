#ifndef HDR_CLASSLUTCONVLIBRARY_H
#define HDR_CLASSLUTCONVLIBRARY_H

// The conversion LUT library: each LUT describes the transform it performs
// (input and output colour space, HDR type and nit level), kept in its side
// file and published per slot.

#include "HDR/HDR_ClassLutGenericLibrary.h"

namespace LUT
{
class CLASS_LUT_CONV_LIBRARY : public CLASS_LUT_GENERIC_LIBRARY
{
public:
    CLASS_LUT_CONV_LIBRARY(QString const &libraryPath, CLASS_VARS_STRING *importPathVar,
                           CLASS_VARS_STRING *importLabelVar, CLASS_VARS_STRING *importDescVar,
                           CLASS_VARS_SIGNED<int> *importStatusVar, CLASS_VARS_SIGNED<int> *importSlotNumberVar,
                           CLASS_VARS_SIGNED<int> *importRequestVar, CLASS_VARS_SIGNED<int> *importColorSpaceVar,
                           CLASS_VARS_SIGNED<int> *importOutColorSpaceVar, CLASS_VARS_BOOL_ARRAY *importFileTypeVar,
                           CLASS_VARS_STRING *exportPathVar, CLASS_VARS_SIGNED<int> *exportStatusVar,
                           CLASS_VARS_SIGNED<int> *exportLutNumberVar, CLASS_VARS_STRING *exportedNameVar,
                           CLASS_VARS_SIGNED<int> *exportRequestVar, CLASS_VARS_BOOL *isUsedVar,
                           CLASS_VARS_STRING *fileNameVar, CLASS_VARS_STRING *hashNameVar, CLASS_VARS_STRING *labelVar,
                           CLASS_VARS_STRING *descVar, CLASS_VARS_UNSIGNED<unsigned int> *fileSizeVar,
                           CLASS_VARS_BOOL *isValidVar, CLASS_VARS_BOOL *eraseVar, CLASS_VARS_BOOL *eraseAllVar,
                           CLASS_VARS_UNSIGNED<unsigned int> *crcVar, CLASS_VARS_DIM const *libraryDim,
                           CLASS_VARS_INDEX const *libraryIndex, CLASS_VARS_SIGNED<int> *importInHdrTypeVar,
                           CLASS_VARS_SIGNED<int> *importInNitLevelVar, CLASS_VARS_SIGNED<int> *importOutHdrTypeVar,
                           CLASS_VARS_SIGNED<int> *importOutNitLevelVar, CLASS_VARS_SIGNED<int> *inColorSpaceVar,
                           CLASS_VARS_SIGNED<int> *inHdrTypeVar, CLASS_VARS_SIGNED<int> *inNitLevelVar,
                           CLASS_VARS_SIGNED<int> *outColorSpaceVar, CLASS_VARS_SIGNED<int> *outHdrTypeVar,
                           CLASS_VARS_SIGNED<int> *outNitLevelVar, QObject *parent = nullptr);

    int GetLibraryType() const override { return 0; }
    void ParseIniFileAndAddToLib(QSettings const &info, QFileInfo const &lutFile) override;
    void AddToLibAndSaveIniFile(QSettings &info, QFileInfo const &lutFile, QString const &name, int slot,
                                QString const &label, QString const &description, bool modified) override;
    bool CheckINIFileOfLut(QFileInfo const &infoFile) const override;

    void AddInLutLibrary(QFileInfo const &lutFile, QString const &name, int slot, QString const &label,
                         QString const &description, int inColorSpace, int inHdrType, int inNitLevel, int outColorSpace,
                         int outHdrType, int outNitLevel);

private:
    CLASS_VARS_SIGNED<int> *importInHdrTypeVar;
    CLASS_VARS_SIGNED<int> *importInNitLevelVar;
    CLASS_VARS_SIGNED<int> *importOutHdrTypeVar;
    CLASS_VARS_SIGNED<int> *importOutNitLevelVar;
    CLASS_VARS_SIGNED<int> *inColorSpaceVar;
    CLASS_VARS_SIGNED<int> *inHdrTypeVar;
    CLASS_VARS_SIGNED<int> *inNitLevelVar;
    CLASS_VARS_SIGNED<int> *outColorSpaceVar;
    CLASS_VARS_SIGNED<int> *outHdrTypeVar;
    CLASS_VARS_SIGNED<int> *outNitLevelVar;
};
} // namespace LUT

#endif
