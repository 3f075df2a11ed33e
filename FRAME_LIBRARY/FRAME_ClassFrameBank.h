#ifndef FRAME_CLASSFRAMEBANK_H
#define FRAME_CLASSFRAMEBANK_H

// Decoded pictures of the library stills that the still slots show: one frame
// per library number, decoded once and shared by its holders, kept in memory
// within a byte budget and parked in the cache folder as a BMP file beyond
// it. Hands out cropped and scaled copies, follows the validity of the stills
// it holds and publishes xSTILL_IS_USED. Lives on one thread; the still slot
// manager calls it directly from there.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
class QImage;
class QSize;

class CLASS_FRAME_BANK : public QObject
{
    Q_OBJECT
public:
    struct RAW_FRAME_INFO
    {
        quint32 FrameUseCount = 0;
        unsigned short StillIndex = 0;
        QString HashFrame;
        QImage *Frame = nullptr;
        int Width = 0;
        int Height = 0;
        qint64 FrameSize = 0;
        bool IsInCache = false;
    };

    CLASS_FRAME_BANK(QString const &LibraryPath, QString const &CachePath, long long MaxMemorySize, QObject *Parent);
    ~CLASS_FRAME_BANK() override;

    void LoadFrameInBank(unsigned short Still);
    void RemoveFrameFromBank(unsigned short Still);
    QString GetHashFrame(unsigned short Still) const;
    bool GetRawFrameSize(unsigned short Still, QSize &Size);
    bool GetFrameCopyAndScale(unsigned short Still, unsigned int X, unsigned int Y, unsigned int Width,
                              unsigned int Height, unsigned int OutWidth, unsigned int OutHeight, QImage &Out);
    void LoadNewFrameFromStill(RAW_FRAME_INFO &Info, QString const &Path);

    void SLOT_StillValidityHasChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                      QVariant const &Value);
    void SLOT_DebugFrameWriteRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                     QVariant const &Value);
    void SLOT_DebugFrameReadRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                    QVariant const &Value);
    void SLOT_DebugFrameLoadFileRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                        QVariant const &Value);

    QString const &GetCachePath() const { return CachePath; }
    qint64 GetUsedMemorySize() const { return UsedMemorySize; }
    // A copy of the record of a held still; false when it is not held.
    bool GetRecord(unsigned short Still, RAW_FRAME_INFO &Info) const;

signals:
    void SIGNAL_StillValidityHasChanged(unsigned short frameSlotValue);

private:
    void ConvertFrame(QImage &Frame) const;
    void DropFrame(RAW_FRAME_INFO &Info);

    QString LibraryPath;
    QString CachePath;
    qint64 MaxMemorySize = 0;
    QHash<unsigned short, RAW_FRAME_INFO> FrameTable;
    qint64 UsedMemorySize = 0;
};

#endif
