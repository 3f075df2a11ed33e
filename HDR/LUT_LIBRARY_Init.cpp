/*
 * Builds the LUT objects on the calling thread, binds the three libraries by argument position to
 * catalogue variables and hands each object to the worker thread. Start-up work hangs on that
 * thread's started signal and runs in the order of the connect calls, so the managers find the
 * libraries already scanned. The call has to come before Thread starts, because a started signal
 * already emitted is not repeated for later connections.
 */
#include "HDR/LUT_LIBRARY_Init.h"

#include "HDR/HDR_ClassFileTransfert.h"
#include "HDR/HDR_ClassHdrInfoframeLibrary.h"
#include "HDR/HDR_ClassHdrLutManagers.h"
#include "HDR/HDR_ClassLutConvLibrary.h"
#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QThread>

namespace
{
LUT::CLASS_HDR_INFOFRAME_LIBRARY *InfoframeLibrary = nullptr;
// The trailing slash is needed, since each subfolder is simply appended: the first library gets
// QV_USER_LIB/LutLibrary/Conv/.
QString const LUT_FOLDER = QStringLiteral("QV_USER_LIB/LutLibrary/");
}

void LUT_LIBRARY_Init(QThread *Thread)
{
    QString const &Folder = LUT_FOLDER;
    // Up to the library index, the arguments follow the same sequence as in the two calls below.
    // Two neighbours of the same type swapped here would still compile and bind the library to the
    // wrong variable.
    LutLibConvMonitorObj = new LUT::CLASS_LUT_CONV_LIBRARY(
        Folder + "Conv/", xLUT_CONV_IMPORT_PATH_Desc, xLUT_CONV_IMPORT_LABEL_Desc, xLUT_CONV_IMPORT_DESC_Desc,
        xLUT_CONV_IMPORT_STATUS_Desc, xLUT_CONV_IMPORT_SLOT_NUMBER_Desc, xLUT_CONV_IMPORT_REQUEST_Desc,
        xLUT_CONV_IMPORT_IN_COLORSPACE_Desc, xLUT_CONV_IMPORT_OUT_COLORSPACE_Desc, xLUT_CONV_IMPORT_FILE_TYPE_Desc,
        xLUT_CONV_EXPORT_PATH_Desc, xLUT_CONV_EXPORT_STATUS_Desc, xLUT_CONV_EXPORT_LUT_NUMBER_Desc,
        xLUT_CONV_EXPORT_EXPORTED_NAME_Desc, xLUT_CONV_EXPORT_REQUEST_Desc, xLUT_CONV_IS_USED_Desc,
        xLUT_CONV_FILENAME_Desc, xLUT_CONV_HASHNAME_Desc, xLUT_CONV_LABEL_Desc, xLUT_CONV_DESC_Desc,
        xLUT_CONV_FILESIZE_Desc, xLUT_CONV_IS_VALID_Desc, xLUT_CONV_ERASE_Desc, xLUT_CONV_ERASE_ALL_Desc,
        xLUT_CONV_CRC_Desc, DIM_LUT_CONV_LIBRARY_Desc, IDX_LUT_CONV_LIBRARY_Desc, xLUT_CONV_IMPORT_IN_HDR_TYPE_Desc,
        xLUT_CONV_IMPORT_IN_HDR_NIT_LEVEL_Desc, xLUT_CONV_IMPORT_OUT_HDR_TYPE_Desc,
        xLUT_CONV_IMPORT_OUT_HDR_NIT_LEVEL_Desc, xLUT_CONV_IN_COLORSPACE_Desc, xLUT_CONV_IN_HDR_TYPE_Desc,
        xLUT_CONV_IN_HDR_NIT_LEVEL_Desc, xLUT_CONV_OUT_COLORSPACE_Desc, xLUT_CONV_OUT_HDR_TYPE_Desc,
        xLUT_CONV_OUT_HDR_NIT_LEVEL_Desc, nullptr);
    // A single colour space describes a correction or keyer LUT, so nullptr takes the place where
    // the conversion library passes its output colour space.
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
    for (LUT::CLASS_LUT_GENERIC_LIBRARY *Library : {LutLibConvMonitorObj, LutLibCorrMonitorObj, LutLibKeyerMonitorObj})
    {
        // moveToThread refuses an object that has a parent and must be called from the thread the
        // object lives in, hence here, right after creation.
        Library->moveToThread(Thread);
        // started is emitted from the new thread, where the receiver now lives, so StartupInit
        // runs there as a direct call, one library after another.
        QObject::connect(Thread, &QThread::started, Library, &LUT::CLASS_LUT_GENERIC_LIBRARY::StartupInit);
    }

    LutFileTransfer = new LUT::CLASS_FILE_TRANSFERT(nullptr);
    LutFileTransfer->moveToThread(Thread);

    LutManagerObj = new LUT::CLASS_HDR_LUT_MANAGERS(LutFileTransfer, nullptr);
    LutManagerObj->moveToThread(Thread);
    // Connected after the libraries, so this start-up begins once their three StartupInit calls
    // have returned.
    QObject::connect(Thread, &QThread::started, LutManagerObj, &LUT::CLASS_HDR_LUT_MANAGERS::StartupInit);

    InfoframeLibrary = new LUT::CLASS_HDR_INFOFRAME_LIBRARY(nullptr);
    InfoframeLibrary->moveToThread(Thread);
}
