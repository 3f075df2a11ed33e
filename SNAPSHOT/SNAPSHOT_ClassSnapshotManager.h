#ifndef SNAPSHOT_CLASSSNAPSHOTMANAGER_H
#define SNAPSHOT_CLASSSNAPSHOTMANAGER_H

// Snapshots of the device's streams for the web interface: at start a link
// to each stream's picture shipped with the web application; afterwards, for
// an input in use, a PNG thumbnail of its picture cropped like the input (or,
// while its crop finder is on, a link to the whole picture). Lives on the
// "THREAD_BLOCKING" worker.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class CLASS_VARS;

class CLASS_SNAPSHOT_MANAGER : public QObject
{
    Q_OBJECT
public:
    struct INPUT_SNAPSHOT_INFO
    {
        int Input = 0;
        int GlobalStatus = 0;
        bool PlugAvailable = false;
        QSize FrameSize;
        QSize ReferenceSize;
    };

    struct RAW_FRAME_INFO
    {
        quint16 SlotNumber = 0;
        QString CacheKey;
        std::unique_ptr<QImage> Image;
        int Width = 0;
        int Height = 0;
        qint64 ByteCount = 0;
    };

    // Relative to the session folder.
    static QString const PictureFolder;
    static QString const SnapshotFolder;

    // The snapshot file of every stream value in its folder (Storage) and the
    // web application's picture of it (Picture); empty for an unknown stream.
    static void StreamFileNames(QStringList &Storage, QStringList &Picture);
    // The files the constructor makes: the input and output folders, and the
    // link of every stream linked at start to its picture, one result per
    // link.
    static std::vector<bool> MakeStartFiles();

    explicit CLASS_SNAPSHOT_MANAGER(QObject *Parent = nullptr);
    ~CLASS_SNAPSHOT_MANAGER() override;

    void SLOT_UpdateInputThumbnail(CLASS_VARS *Var, QStringList const &Sources, int Index, QVariant const &Value);
    void SLOT_FinderEnableChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Index, QVariant const &Value);

    void CreateInputThumbnail(int Input);
    void LoadNewFrameFromSnap(RAW_FRAME_INFO &Info, QString const &Path);

    // Per stream value of ENUM_STREAM: the name below the snapshot folder and
    // the name below the picture folder.
    QStringList const &GetStorageNames() const { return StorageNames; }
    QStringList const &GetPictureNames() const { return PictureNames; }
    QList<INPUT_SNAPSHOT_INFO> const &GetInputRecords() const { return InputRecords; }

private:
    QStringList StorageNames;
    QStringList PictureNames;
    QList<INPUT_SNAPSHOT_INFO> InputRecords;
};

#endif
