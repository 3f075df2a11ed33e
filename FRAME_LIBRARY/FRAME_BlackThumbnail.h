#ifndef FRAME_BLACK_THUMBNAIL_H
#define FRAME_BLACK_THUMBNAIL_H

#include <QByteArray>

class QImage;

// The black placeholder: 256 x 256 opaque black ARGB picture.
QImage FrameHlp_BlackThumbnailImage();
// Its PNG bytes as Qt encodes them, made at build time from
// FrameHlp_BlackThumbnailImage() by the same encoder call the device uses.
QByteArray FrameHlp_BlackThumbnailPng();
// Encodes Image as the device saves thumbnails (PNG, default quality).
bool FrameHlp_EncodeThumbnailPng(QImage const &Image, QByteArray &Bytes);

#endif
