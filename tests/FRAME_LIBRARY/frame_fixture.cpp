#include "frame_fixture.h"

#include "drxcatalogue.h"
#include "drxtest.h"
#include "drxtraces.h"


#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

namespace
{
QString TraceFolder;

QStringList Take(char const *Link, int &Seen)
{
    QCoreApplication::sendPostedEvents();
    QFile File(QFileInfo(TraceFolder + "/" + Link).symLinkTarget());
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QString const All = QString::fromUtf8(File.readAll());
    QString const Fresh = All.mid(Seen);
    Seen = All.size();
    QStringList Result;
    for (QString const &Line : Fresh.split('\n', Qt::SkipEmptyParts))
    {
        int const At = Line.indexOf("][M]");
        if (At < 0 || Line.contains("PROGRAM START") || Line.contains("[M]Version "))
            continue;
        Result << Line.mid(At + 4);
    }
    return Result;
}
}

void FrameTest::StartTraces()
{
    TraceFolder = DrxTest::StartTracesInPlace();
}

QStringList FrameTest::TakeErrors()
{
    static int Seen = 0;
    return Take("CURRENT_ERROR.lnk", Seen);
}

QStringList FrameTest::TakeInfos()
{
    static int Seen = 0;
    return Take("CURRENT_INFO.lnk", Seen);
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
