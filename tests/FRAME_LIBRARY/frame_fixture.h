#ifndef FRAME_FIXTURE_H
#define FRAME_FIXTURE_H

// Shared by the still library tests: the trace module writing into a
// temporary folder, the real external catalogue, and pictures made with QImage.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace FrameTest
{
// Starts the trace module once per program.
void StartTraces();
// Messages (text after "[M]") written to the error or info trace since the
// last call of the same function.
QStringList TakeErrors();
QStringList TakeInfos();

// Builds the foundations, the external and the internal catalogue once per
// program.
void StartCatalogue();

// A picture of Size; a grey gradient so that encoders have work to do.
QImage Picture(QSize const &Size, QImage::Format Format = QImage::Format_RGB32);
// Saves Picture(Size, Pixels) in Format ("PNG", "JPEG", "TIFF", ...) at
// Path (folders made); false when the writer failed.
bool WritePicture(QString const &Path, QSize const &Size, char const *Format = "PNG",
                  QImage::Format Pixels = QImage::Format_RGB32);
}

#endif
