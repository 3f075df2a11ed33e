/*
 * Declares a timing block that handles its own walking and writing, since its descriptors do not
 * share one size as the fixed-size template base requires. Raw and simplified entries correspond
 * by index after construction and after SaveVideoTiming, but the setters replace one list without
 * updating the other.
 */
#ifndef EDID_CLASSVIDEOTIMINGBLOCKTYPE6_H
#define EDID_CLASSVIDEOTIMINGBLOCKTYPE6_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

struct _FORMAT_PARAMETERS;

// Type VI detailed timing block (tag 0x13): 14-byte descriptors, 17 bytes
// when they carry an aspect byte and an image size.
class CLASS_VIDEO_TIMING_BLOCK_TYPE6 : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_TYPE6_DETAILED_TIMING
    {
        // Sized for the long form; in a short descriptor the last three bytes are zero and are not
        // written to the block.
        unsigned char bytes[17];
    };
    struct T_TYPE_6_DETAILED_TIMING_SIMPLIFIED
    {
        // Stored in steps of 1000 Hz, so a finer value is rounded down on encoding.
        unsigned int pixelClock; // Hz
        unsigned char preferred;
        int stereoMode;
        unsigned char interlaced;
        float aspectRatio; // -1 without additional bytes
        unsigned int hActive;
        unsigned int hSync;
        unsigned int hFrontPorch;
        // Derived on reading from total blanking less sync and front porch.
        unsigned int hBackPorch;
        unsigned int vActive;
        unsigned int vSync;
        unsigned int vFrontPorch;
        unsigned int vBackPorch;
        unsigned char vSyncPositive;
        unsigned char hSyncPositive;
        int sizeMultiplier; // -1 without additional bytes
        int imageSize; // -1 without additional bytes
        // The stored form of aspectRatio, and the one used for encoding.
        int aspectByte; // -1 without additional bytes
        // Selects the 17-byte form; when it is set, aspectByte, imageSize and sizeMultiplier need
        // real values, not -1.
        unsigned char additionalInfo;
    };

    explicit CLASS_VIDEO_TIMING_BLOCK_TYPE6(QByteArray const &Block);
    CLASS_VIDEO_TIMING_BLOCK_TYPE6();
    ~CLASS_VIDEO_TIMING_BLOCK_TYPE6() override;

    QList<T_TYPE6_DETAILED_TIMING> GetListVideoTiming() const { return rawList; }
    QList<T_TYPE_6_DETAILED_TIMING_SIMPLIFIED> GetListVideoTimingSimplified() const { return simplifiedList; }
    // Saving overwrites this list from the simplified one, so edits meant to be saved belong
    // there.
    void SetListVideoTiming(QList<T_TYPE6_DETAILED_TIMING> const &List) { rawList = List; }
    void SetListVideoTimingSimplified(QList<T_TYPE_6_DETAILED_TIMING_SIMPLIFIED> const &List) { simplifiedList = List; }
    T_TYPE_6_DETAILED_TIMING_SIMPLIFIED GetType6SimplifiedTiming(T_TYPE6_DETAILED_TIMING const *Raw) const;
    QList<T_TYPE6_DETAILED_TIMING> EncodeVideoTimingDesc();
    void SaveVideoTiming();
    void GetPreferredFormat(_FORMAT_PARAMETERS *Format) const;

private:
    QList<T_TYPE6_DETAILED_TIMING> rawList;
    QList<T_TYPE_6_DETAILED_TIMING_SIMPLIFIED> simplifiedList;
};

#endif
