// An uploaded picture through the still import's limits (file size, the
// format read from the content, the size its header declares) and, within
// them, the thumbnail the import makes from it.

#include "fuzz_harness.h"

#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "FRAME_LIBRARY/FRAME_Helpers.h"

#include <QFileInfo>
#include <QSize>

#include <cstdlib>

DRX_FUZZ_TARGET
{
    QString const Path = DrxFuzz::InputFile("upload", Data, Size);
    if (Path.isEmpty())
        return 0;
    QSize Declared;
    if (CLASS_LIBRARY_STORAGE_MANAGER::CheckImportLimits(Path, qint64(Size), Declared) != 2)
        return 0;
    // Within the limits: what the thumbnail may decode at most.
    if (Declared.width() < 0 || Declared.height() < 0 || Declared.width() > 16384 || Declared.height() > 8192 ||
        qint64(Declared.width()) * Declared.height() > 9830400)
        std::abort();
    FrameHlp_CreateThumbnail(QFileInfo(Path), DrxFuzz::WorkFolder() + "/thumbnail");
    return 0;
}
