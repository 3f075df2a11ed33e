#ifndef HDR_CLASSLUTCORRKEYERLIBRARY_H
#define HDR_CLASSLUTCORRKEYERLIBRARY_H

// The correction and keyer LUT libraries: one colour space per LUT.

#include "HDR/HDR_ClassLutGenericLibrary.h"

namespace LUT
{
class CLASS_LUT_CORR_KEYER_LIBRARY : public CLASS_LUT_GENERIC_LIBRARY
{
public:
    CLASS_LUT_CORR_KEYER_LIBRARY(QString const &libraryPath, CLASS_VARS_STRING *importPathVar,
                                 CLASS_VARS_STRING *importLabelVar, CLASS_VARS_STRING *importDescVar,
                                 CLASS_VARS_SIGNED<int> *importStatusVar, CLASS_VARS_SIGNED<int> *importSlotNumberVar,
                                 CLASS_VARS_SIGNED<int> *importRequestVar, CLASS_VARS_SIGNED<int> *importColorSpaceVar,
                                 CLASS_VARS_SIGNED<int> *importOutColorSpaceVar,
                                 CLASS_VARS_BOOL_ARRAY *importFileTypeVar, CLASS_VARS_STRING *exportPathVar,
                                 CLASS_VARS_SIGNED<int> *exportStatusVar, CLASS_VARS_SIGNED<int> *exportLutNumberVar,
                                 CLASS_VARS_STRING *exportedNameVar, CLASS_VARS_SIGNED<int> *exportRequestVar,
                                 CLASS_VARS_BOOL *isUsedVar, CLASS_VARS_STRING *fileNameVar,
                                 CLASS_VARS_STRING *hashNameVar, CLASS_VARS_STRING *labelVar,
                                 CLASS_VARS_STRING *descVar, CLASS_VARS_UNSIGNED<unsigned int> *fileSizeVar,
                                 CLASS_VARS_BOOL *isValidVar, CLASS_VARS_BOOL *eraseVar, CLASS_VARS_BOOL *eraseAllVar,
                                 CLASS_VARS_UNSIGNED<unsigned int> *crcVar, CLASS_VARS_DIM const *libraryDim,
                                 CLASS_VARS_INDEX const *libraryIndex, CLASS_VARS_SIGNED<int> *colorSpaceVar,
                                 QObject *parent = nullptr);

    int GetLibraryType() const override { return 1; }
    void ParseIniFileAndAddToLib(QSettings const &info, QFileInfo const &lutFile) override;
    void AddToLibAndSaveIniFile(QSettings &info, QFileInfo const &lutFile, QString const &name, int slot,
                                QString const &label, QString const &description, bool modified) override;
    bool CheckINIFileOfLut(QFileInfo const &infoFile) const override;

    void AddInLutLibrary(QFileInfo const &lutFile, QString const &name, int slot, QString const &label,
                         QString const &description, int colorSpace);

protected:
    CLASS_VARS_SIGNED<int> *colorSpaceVar;
};
} // namespace LUT

#endif
