/*
 * Gives the still library tests their traces, catalogue and picture files. The two message readers
 * each keep their own position in the trace, and WritePicture makes the folder before saving what
 * Picture paints.
 */
#include "frame_fixture.h"

#include "drxcatalogue.h"
#include "drxtest.h"
#include "drxtraces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

void FrameTest::StartTraces()
{
    DrxTest::StartTracesInPlace();
}

QStringList FrameTest::TakeErrors()
{
    // Lives as long as the program, so a message taken in one test is not reported again in the
    // next.
    static int Seen = 0;
    QCoreApplication::sendPostedEvents();
    return DrxTest::FreshTraceMessages(true, Seen);
}

QStringList FrameTest::TakeInfos()
{
    static int Seen = 0;
    QCoreApplication::sendPostedEvents();
    return DrxTest::FreshTraceMessages(false, Seen);
}

void FrameTest::StartCatalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Internal);
}

QImage FrameTest::Picture(QSize const &Size, QImage::Format Format)
{
    QImage Image(Size, Format);
    for (int Y = 0; Y < Size.height(); ++Y)
    {
        uchar *Line = Image.scanLine(Y);
        int const Bytes = Image.bytesPerLine();
        // Fills whole lines byte by byte, whatever the pixel format; at X 250, Y 10 the sum 260
        // wraps to 4.
        for (int X = 0; X < Bytes; ++X)
            Line[X] = uchar((X + Y) & 0xFF);
    }
    return Image;
}

bool FrameTest::WritePicture(QString const &Path, QSize const &Size, char const *Format, QImage::Format Pixels)
{
    QDir().mkpath(QFileInfo(Path).path());
    QImageWriter Writer(Path, Format);
    return Writer.write(Picture(Size, Pixels));
}
