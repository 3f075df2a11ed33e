#ifndef FRAME_CLASSLIBRARYSTORAGEMANAGER_H
#define FRAME_CLASSLIBRARYSTORAGEMANAGER_H

// The still library on disk: up to 200 pictures in the library folder, each
// with an "INFO_" side file ("Name", "Slot"), a PNG thumbnail and a web link
// "<n>.png". Rebuilds the library entry variables at start, imports, exports
// and removes stills on request, and follows the internal frame rate.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class CLASS_VARS;
class QFileInfo;
class QImage;
class QSize;

class CLASS_LIBRARY_STORAGE_MANAGER : public QObject
{
    Q_OBJECT
public:
    enum T_LIB_IMPORT_IMAGE_STATUS
    {
        LIB_IMPORT_IMAGE_OK = 0,
        LIB_IMPORT_IMAGE_NO_SLOT = 1,
        LIB_IMPORT_IMAGE_HEIGHT_MAX = 2,
        LIB_IMPORT_IMAGE_WIDTH_MAX = 3,
        LIB_IMPORT_IMAGE_PIXEL_SIZE_MAX = 4,
        LIB_IMPORT_IMAGE_NO_FREE_SPACE = 5,
        LIB_IMPORT_IMAGE_WRITE_FAILED = 6,
    };
    Q_ENUM(T_LIB_IMPORT_IMAGE_STATUS)

    // File operations the library relies on; tests replace them.
    struct T_FILE_OPERATIONS
    {
        std::function<bool(QString const &Source, QString const &Destination)> Copy;
        std::function<qint64(QString const &Path)> FreeSpace;
    };

    // Makes the start-up files: the folders, the black picture, a link of
    // every number to it.
    CLASS_LIBRARY_STORAGE_MANAGER(QString const &LibraryPath, QString const &IconsPath);
    ~CLASS_LIBRARY_STORAGE_MANAGER() override;

    QString const &GetLibraryPath() const { return LibraryPath; }
    QString const &GetIconsFolderPath() const { return IconsFolderPath; }
    QString GetPrependNameInfo() const;
    int GetStillCount() const { return StillCount; }

    // Start-up scan of the library folder.
    void StartupInit();
    void AddInStillLibrary(QFileInfo const &Picture, QString const &Name, int Number, int Width, int Height,
                           unsigned int FrameRate);
    QString CreateNewHashnameToImport(QString const &FileName) const;
    void RemoveStill(int Number);
    void RemoveAll();
    void DisconnectFrameStorage();

    void SetFileOperations(T_FILE_OPERATIONS const &Operations);

    static QString BlackPicturePath();
    // The files the constructor makes, one result per step: the library, icon
    // and link folders, the black picture, then the link of every library
    // number to it.
    static std::vector<bool> MakeStartFiles(QString const &LibraryPath, QString const &IconsPath);
    static QString LinkFolderPath();
    // The import's checks of a picture's file size and of the size its header
    // declares: 2 (FINISH) within the limits, Size set; otherwise the
    // import status of the limit passed (5, 7, 8, 9 or 10).
    static int CheckImportLimits(QString const &Path, qint64 FileSize, QSize &Size);

public slots:
    void SLOT_NewImportRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                               QVariant const &TypeOfRequest);
    CLASS_LIBRARY_STORAGE_MANAGER::T_LIB_IMPORT_IMAGE_STATUS ImportImageFromQImage(QImage const &RawImage,
                                                                                   QString const &ImageName,
                                                                                   bool IsSpecificSlot, int StillIndex);
    void SLOT_RemoveStill(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_RemoveAll(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_NewExportRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_VirChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

private:
    void TakeStartFiles();
    bool HasRoomFor(qint64 Size) const;
    QString NewStoredName() const;
    // Syncs a picture just placed in the library; false (traced) when the
    // disk cannot.
    bool PictureOnDisk(QString const &Picture, char const *Function);
    bool WriteSideFile(QString const &Stored, QString const &Name, int Number, char const *Function);
    void RegisterImported(int Number, QString const &Stored, QString const &Name, QSize const &Size, bool Replaces,
                          char const *Function);
    void DeleteStillFiles(QString const &StoredName, char const *Function);
    void RemoveFiles(QStringList const &Paths, bool OnlyExisting, char const *Function);
    void SetImportStatus(int Status);

    QString LibraryPath;
    QString IconsFolderPath;
    int StillCount = 0;
    T_FILE_OPERATIONS Files;
};

// Lowest library number without a valid still, -1 when the library is full.
int GetFirstFreeStillIndex();

extern CLASS_LIBRARY_STORAGE_MANAGER *FrameLibMonitorObj;

#endif
