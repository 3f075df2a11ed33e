#include "APP_PendingInit.h"

#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QThread>

// The correction and keyer LUT libraries (the conversion library, the file
// transfer and the HDR LUT managers come with LUT_LIBRARY_Init).
void APP_Pending_LUT_LIBRARY_Init(QThread *Thread)
{
    QString const Folder = QStringLiteral("QV_USER_LIB/") + "LutLibrary/";
    LutLibCorrMonitorObj = new LUT::CLASS_LUT_CORR_KEYER_LIBRARY(
        Folder + "Corr/", xLUT_CORR_IMPORT_PATH_Desc, xLUT_CORR_IMPORT_LABEL_Desc, xLUT_CORR_IMPORT_DESC_Desc,
        xLUT_CORR_IMPORT_STATUS_Desc, xLUT_CORR_IMPORT_SLOT_NUMBER_Desc, xLUT_CORR_IMPORT_REQUEST_Desc,
        xLUT_CORR_IMPORT_COLORSPACE_Desc, nullptr, xLUT_CORR_IMPORT_FILE_TYPE_Desc, xLUT_CORR_EXPORT_PATH_Desc,
        xLUT_CORR_EXPORT_STATUS_Desc, xLUT_CORR_EXPORT_LUT_NUMBER_Desc, xLUT_CORR_EXPORT_EXPORTED_NAME_Desc,
        xLUT_CORR_EXPORT_REQUEST_Desc, xLUT_CORR_IS_USED_Desc, xLUT_CORR_FILENAME_Desc, xLUT_CORR_HASHNAME_Desc,
        xLUT_CORR_LABEL_Desc, xLUT_CORR_DESC_Desc, xLUT_CORR_FILESIZE_Desc, xLUT_CORR_IS_VALID_Desc,
        xLUT_CORR_ERASE_Desc, xLUT_CORR_ERASE_ALL_Desc, xLUT_CORR_CRC_Desc, DIM_LUT_CORR_LIBRARY_Desc,
        IDX_LUT_CORR_LIBRARY_Desc, xLUT_CORR_COLORSPACE_Desc, nullptr);
    LutLibKeyerMonitorObj = new LUT::CLASS_LUT_CORR_KEYER_LIBRARY(
        Folder + "Keyer/", xLUT_KEYER_IMPORT_PATH_Desc, xLUT_KEYER_IMPORT_LABEL_Desc, xLUT_KEYER_IMPORT_DESC_Desc,
        xLUT_KEYER_IMPORT_STATUS_Desc, xLUT_KEYER_IMPORT_SLOT_NUMBER_Desc, xLUT_KEYER_IMPORT_REQUEST_Desc,
        xLUT_KEYER_IMPORT_COLORSPACE_Desc, nullptr, xLUT_KEYER_IMPORT_FILE_TYPE_Desc, xLUT_KEYER_EXPORT_PATH_Desc,
        xLUT_KEYER_EXPORT_STATUS_Desc, xLUT_KEYER_EXPORT_LUT_NUMBER_Desc, xLUT_KEYER_EXPORT_EXPORTED_NAME_Desc,
        xLUT_KEYER_EXPORT_REQUEST_Desc, xLUT_KEYER_IS_USED_Desc, xLUT_KEYER_FILENAME_Desc, xLUT_KEYER_HASHNAME_Desc,
        xLUT_KEYER_LABEL_Desc, xLUT_KEYER_DESC_Desc, xLUT_KEYER_FILESIZE_Desc, xLUT_KEYER_IS_VALID_Desc,
        xLUT_KEYER_ERASE_Desc, xLUT_KEYER_ERASE_ALL_Desc, xLUT_KEYER_CRC_Desc, DIM_LUT_KEYER_LIBRARY_Desc,
        IDX_LUT_KEYER_LIBRARY_Desc, xLUT_KEYER_COLORSPACE_Desc, nullptr);
    for (LUT::CLASS_LUT_GENERIC_LIBRARY *Library : {LutLibCorrMonitorObj, LutLibKeyerMonitorObj})
    {
        Library->moveToThread(Thread);
        QObject::connect(Thread, &QThread::started, Library, &LUT::CLASS_LUT_GENERIC_LIBRARY::StartupInit);
    }
}
void APP_Pending_PRESETMEMORY_Init(QCoreApplication &) {}
void APP_Pending_INPUT_Init() {}
void APP_Pending_MTVW_Init(QCoreApplication &) {}
