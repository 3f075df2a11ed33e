#ifndef FRAME_TIMERTEXT_H
#define FRAME_TIMERTEXT_H

// The text of the timer pictures: Liberation Sans bold, 35 pixels (25 points
// at 100 dpi), drawn with FreeType, so that no GUI application is needed.

#include <QImage>
#include <QString>

// Draws Text in the opaque colour Colour on Image (32 bits per pixel) as the
// pictures have always been laid out: the advance centred across, the
// baseline placed as if the whole ink height stood on it (digits centred
// down, a descender below). False when no font could be loaded (traced
// once, at the first call); Image is left as it was then.
bool FrameHlp_DrawTimerText(QImage &Image, QString const &Text, QRgb Colour);

#endif
