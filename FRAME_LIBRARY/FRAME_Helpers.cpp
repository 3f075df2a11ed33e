#include "FRAME_Helpers.h"

#include "FRAME_BlackThumbnail.h"
#include "FRAME_TimerText.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QThread>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

// ---- Still thumbnails, links and frame capability -------------------------

#define FRAME_HLP_LOCATION(Function)                                                                         \
    (QStringLiteral("FRAME_LIBRARY/FRAME_Helpers ") + QLatin1String(Function) + QStringLiteral("() Line ") + \
     QString::number(__LINE__) + QStringLiteral(" "))

namespace
{
int const THUMBNAIL_SIDE = 256;
int const OPEN_ATTEMPTS = 20;
int const OPEN_RETRY_MS = 50;

void DefaultSleep(int Milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(Milliseconds));
}

FrameHlp_Detail::T_SLEEP RetrySleep = DefaultSleep;

// Units needed for Width pixels per line at Rate, or no budget (<= 0).
double LineBudget(unsigned int FrameRate, QSize const &Size)
{
    unsigned int const Hz = FrameRate / 1000;
    int const Lines = Size.height() + 20;
    if (Hz == 0 || Lines <= 0)
        return 0.0;
    double const CyclesPerLine = std::trunc((312500000.0 / Hz - 14000.0) / Lines);
    return CyclesPerLine - 108.0;
}

quint64 PixelBudgetOfRate(unsigned int FrameRate)
{
    int const Class = FormatGetRoundedNormalizedRate(FrameRate);
    if (Class < FORMAT_FIELDRATE_47_952)
        return 9830400;
    if (Class <= FORMAT_FIELDRATE_60)
        return 4915200;
    return 2457600;
}

// The format comes from the content: stored pictures have no extension.
void OpenReader(QFileInfo const &Source, QImageReader &Reader)
{
    Reader.setDecideFormatFromContent(true);
    Reader.setFileName(Source.absoluteFilePath());
}
}

QSize FrameHlp_Detail::ThumbnailReadingSize(QSize const &Source)
{
    // A side that would shrink to nothing keeps one pixel: a 1 x 8192
    // picture still gets a thumbnail.
    if (Source.width() < Source.height())
        return QSize(
            std::max(1, static_cast<int>(double(Source.width()) / double(Source.height()) * double(THUMBNAIL_SIDE))),
            THUMBNAIL_SIDE);
    return QSize(THUMBNAIL_SIDE,
                 Source.width() != 0 ? std::max(1, Source.height() * THUMBNAIL_SIDE / Source.width()) : 1);
}

bool FrameHlp_Detail::OpenWrittenThumbnail(QFile &File, char const *Function)
{
    for (int Attempt = 1; Attempt <= OPEN_ATTEMPTS; ++Attempt)
    {
        if (File.open(QIODevice::ReadOnly))
            return true;
        RetrySleep(OPEN_RETRY_MS);
        QvTracesLevelInfo(FRAME_HLP_LOCATION(Function) + "Cannot open thumbnail, go to sleep and retry", 0);
    }
    QvTracesLevelError(FRAME_HLP_LOCATION(Function) + "Thumbnail " + File.fileName() + " cannot be opened", 0);
    return false;
}

void FrameHlp_Detail::SetRetrySleep(T_SLEEP Sleep)
{
    RetrySleep = Sleep != nullptr ? Sleep : DefaultSleep;
}

bool FrameHlp_CreateThumbnail(QFileInfo const &Source, QString const &ThumbnailPath)
{
    QImageReader Reader;
    OpenReader(Source, Reader);
    QSize const Reported = Reader.size();
    bool const KnownSize = Reported.width() > 0 && Reported.height() > 0;
    if (KnownSize)
        Reader.setScaledSize(FrameHlp_Detail::ThumbnailReadingSize(Reported));
    QImage Image = Reader.read();
    // A reader that cannot tell the size beforehand decodes the whole picture.
    if (!Image.isNull() && !KnownSize)
        Image = Image.scaled(FrameHlp_Detail::ThumbnailReadingSize(Image.size()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    if (Image.isNull())
    {
        QvTracesLevelError(
            FRAME_HLP_LOCATION("FrameHlp_CreateThumbnail") + "Thumbnail " + ThumbnailPath + " failed to read", 0);
        return false;
    }
    if (!Image.save(ThumbnailPath, "PNG", -1))
    {
        QvTracesLevelError(
            FRAME_HLP_LOCATION("FrameHlp_CreateThumbnail") + "Thumbnail " + ThumbnailPath + " wasn't created", 0);
        return false;
    }
    QFile Written(ThumbnailPath);
    if (!FrameHlp_Detail::OpenWrittenThumbnail(Written, "FrameHlp_CreateThumbnail"))
        return false;
    Written.close();
    return true;
}

bool FrameHlp_CreateCropedThumbnail(QFileInfo const &Source, QString const &ThumbnailPath, QRect const &Crop,
                                    QSize const &Size, std::function<void()> const &Done)
{
    QImageReader Reader;
    OpenReader(Source, Reader);
    QFile::remove(ThumbnailPath);
    Reader.setClipRect(Crop);
    if (Crop.width() > 0 && Crop.height() > 0)
        Reader.setScaledSize(FrameHlp_Detail::ThumbnailReadingSize(Crop.size()));
    QImage Image = Reader.read();
    if (Image.isNull())
    {
        QvTracesLevelError(FRAME_HLP_LOCATION("FrameHlp_CreateCropedThumbnail") + "Thumbnail " + ThumbnailPath +
                               " failed to read: " + Reader.errorString(),
                           0);
        return false;
    }
    if (Size.isValid() && Size != Crop.size())
        Image = Image.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!Image.save(ThumbnailPath, "PNG", -1))
    {
        QvTracesLevelError(
            FRAME_HLP_LOCATION("FrameHlp_CreateCropedThumbnail") + "Thumbnail " + ThumbnailPath + " wasn't created", 0);
        return false;
    }
    QFile Written(ThumbnailPath);
    if (!FrameHlp_Detail::OpenWrittenThumbnail(Written, "FrameHlp_CreateCropedThumbnail"))
        return false;
    if (Done)
        Done();
    Written.close();
    return true;
}

bool FrameHlp_GenerateBlackThumbnail(QString const &Path)
{
    // The encoder's bytes are built in (encoding at run time loads every image
    // plugin); a writable file that already holds them is left as it is.
    QByteArray const Png = FrameHlp_BlackThumbnailPng();
    QFileInfo const Existing(Path);
    if (Existing.isFile() && Existing.isWritable() && Existing.size() == Png.size())
    {
        QFile File(Path);
        if (File.open(QIODevice::ReadOnly) && File.readAll() == Png)
            return true;
    }
    QFile File(Path);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write(Png) == Png.size() && File.flush();
}

namespace
{
// What Path holds compared with the link wanted.
enum T_LINK_STATE
{
    LINK_SAME,
    LINK_MISSING,
    LINK_OTHER,
};

// Whether Path is a symbolic link whose stored target is exactly Wanted (both
// in the file system's encoding), is missing, or holds anything else. One
// byte more than Wanted is asked for, so a longer stored target is told apart.
T_LINK_STATE LinkState(QByteArray const &Path, QByteArray const &Wanted)
{
    QVarLengthArray<char, 512> Stored(Wanted.size() + 1);
    ssize_t const Length = ::readlink(Path.constData(), Stored.data(), size_t(Stored.size()));
    if (Length < 0)
        return errno == ENOENT ? LINK_MISSING : LINK_OTHER;
    return Length == Wanted.size() && std::memcmp(Stored.constData(), Wanted.constData(), size_t(Length)) == 0
               ? LINK_SAME
               : LINK_OTHER;
}

// Makes Path a symbolic link to Target in one step, a new link under a hidden
// name renamed over what Path held: a reader never finds it missing.
bool ReplaceLink(QByteArray const &Path, QByteArray const &Target)
{
    int const Slash = Path.lastIndexOf('/');
    QByteArray const Hidden = Path.left(Slash + 1) + '.' + Path.mid(Slash + 1) + ".new";
    ::unlink(Hidden.constData());
    if (::symlink(Target.constData(), Hidden.constData()) == 0 && ::rename(Hidden.constData(), Path.constData()) == 0)
        return true;
    ::unlink(Hidden.constData());
    return false;
}
}

QString FrameHlp_LinkText(QString const &Target, QString const &Link)
{
    if (!QDir::isAbsolutePath(Target))
        return Target;
    // As the system resolves them: ".." from the link's folder climbs its
    // real parent. A target not there yet is named as spelt below its folder.
    QString const Session = QFileInfo(QDir::currentPath()).canonicalFilePath();
    QString const Folder = QFileInfo(QFileInfo(QDir::current().absoluteFilePath(Link)).path()).canonicalFilePath();
    QFileInfo const To(QDir::cleanPath(Target));
    QString const ToFolder = QFileInfo(To.path()).canonicalFilePath();
    auto const Inside = [&Session](QString const &Path) { return Path.startsWith(Session + "/"); };
    if (Session.isEmpty() || Session == "/" || !Inside(Folder) || !Inside(ToFolder + "/"))
        return Target;
    return QDir(Folder).relativeFilePath(ToFolder + "/" + To.fileName());
}

bool FrameHlp_ReplaceLink(QString const &Target, QString const &Link)
{
    return ReplaceLink(QFile::encodeName(Link), QFile::encodeName(FrameHlp_LinkText(Target, Link)));
}

bool FrameHlp_LinkNames(QString const &Link, QString const &Target)
{
    return LinkState(QFile::encodeName(Link), QFile::encodeName(FrameHlp_LinkText(Target, Link))) == LINK_SAME;
}

bool FrameHlp_CreateLinkOfThumbnail(QString const &Target, QString const &Name, QString const &Folder,
                                    std::function<void()> const &Done)
{
    QByteArray const LinkPath = QFile::encodeName(Folder + Name);
    QByteArray const Wanted = QFile::encodeName(FrameHlp_LinkText(Target, Folder + Name));
    // A link that already names Target is kept: the same link, without
    // removing and making it again; a missing one is made without a removal.
    T_LINK_STATE const State = LinkState(LinkPath, Wanted);
    if (State == LINK_MISSING && ::symlink(Wanted.constData(), LinkPath.constData()) != 0)
        return false;
    if (State == LINK_OTHER && !ReplaceLink(LinkPath, Wanted))
        return false;
    if (Done)
        Done();
    return true;
}

std::function<void()> FrameHlp_LinkChangeCounter(CLASS_VARS_SIGNED<int> *Counter, int Index)
{
    return [Counter, Index] {
        int const Value = Counter->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Index});
        Counter->SetVarSigned(VAR_EVT_SRC_INTERNAL, (Value + 1) % 255, {Index});
    };
}

QRect FrameHlp_ComputeCropedThumbnail(QSize const &Frame, QSize const &Reference, bool UseLimit, QSize const &Limit,
                                      int Left, int Right, int Top, int Bottom)
{
    auto Ratio = [](int Held, int Ref) {
        unsigned int const H = static_cast<unsigned int>(Held);
        unsigned int const R = static_cast<unsigned int>(Ref);
        return (H == 0 || R == 0) ? 1.0f : float(H) / float(R);
    };
    float const Rv = Ratio(Frame.height(), Reference.height());
    float const Rh = Ratio(Frame.width(), Reference.width());
    if (Top + Bottom == Reference.height() || Left + Right == Reference.width())
        return QRect();
    QRect const Crop(QPoint(static_cast<int>(float(Left) * Rh), static_cast<int>(float(Top) * Rv)),
                     QPoint(Frame.width() - static_cast<int>(float(Right) * Rh) - 1,
                            Frame.height() - static_cast<int>(float(Bottom) * Rv) - 1));
    if (!UseLimit)
        return Crop;
    int const LimitWidth = static_cast<int>(float(Limit.width()) * Rh);
    int const LimitHeight = static_cast<int>(float(Limit.height()) * Rv);
    QRect const Bound(Crop.left(), Crop.top(), LimitWidth, LimitHeight);
    if (Crop.bottom() > Crop.top() + LimitHeight || Crop.right() > Crop.left() + LimitWidth)
        return Crop & Bound;
    return Crop;
}

QSize FrameHlp_ComputeThumbnailAspectRatio(int Mode, QSize const &Size, int CustomRatio)
{
    // Width : height of modes 1 to 6 of ENUM_FILL_RATIO_MODE.
    static unsigned int const Ratios[6][2] = {{5, 4}, {4, 3}, {16, 10}, {15, 9}, {16, 9}, {21, 9}};
    unsigned int const Height = static_cast<unsigned int>(Size.height());
    if (Mode == 0)
        return Size;
    if (Mode >= 1 && Mode <= 6)
    {
        unsigned int const N = Ratios[Mode - 1][0];
        unsigned int const D = Ratios[Mode - 1][1];
        unsigned int const NewHeight = (Height / D + 1) * D;
        return QSize(static_cast<int>(N * NewHeight / D), static_cast<int>(NewHeight));
    }
    if (Mode == 7)
        return QSize(qRound(double(Height) * CustomRatio / 1000.0), Size.height());
    QvTracesLevelError(FRAME_HLP_LOCATION("FrameHlp_ComputeThumbnailAspectRatio") + "Unknow aspect ratio mode", 0);
    return Size;
}

float FrameHlp_GetFrameRatio(unsigned int From, unsigned int To)
{
    if (From == 0 || To == 0)
        return 1.0f;
    return float(To) / float(From);
}

int FrameHlp_GetCropRescalingValue(float Ratio, unsigned int Value)
{
    return static_cast<int>(float(Value) * Ratio);
}

int FrameHlp_CalculateFrameCapability(unsigned int FrameRate, QSize const &Size)
{
    double const Budget = LineBudget(FrameRate, Size);
    int const ByLine = Budget > 0.0 ? static_cast<int>(std::ceil(double(Size.width()) / Budget)) : 0;
    int const ByWidth = static_cast<int>(std::ceil(float(Size.width()) * 0.000244140625f));
    return std::max(ByLine, ByWidth);
}

double FrameHlp_CalculateExactFramePixelCapability(unsigned int FrameRate, QSize const &Size)
{
    double const Budget = LineBudget(FrameRate, Size);
    return Budget > 0.0 ? double(Size.width()) / Budget : 1.0;
}

unsigned int FrameHlp_GetFrameCapability(unsigned int FrameRate, QSize const &Size)
{
    quint64 const Budget = PixelBudgetOfRate(FrameRate);
    quint64 const Width = static_cast<unsigned int>(Size.width());
    quint64 const Pixels = static_cast<quint32>(Width * static_cast<unsigned int>(Size.height()));
    quint64 const ByWidth = (Width + 4095) / 4096;
    quint64 const ByPixels = (Pixels + Budget - 1) / Budget;
    if (ByWidth > 8 || ByPixels > 8)
        return 0;
    return static_cast<unsigned int>(std::max(ByWidth, ByPixels));
}

double FrameHlp_GetExactFramePixelCapability(unsigned int FrameRate, QSize const &Size)
{
    return double(Size.width()) * double(Size.height()) / double(PixelBudgetOfRate(FrameRate));
}

// ---- end of still thumbnails, links and frame capability ------------------

// Timer pictures

namespace
{
constexpr int TimerThumbnailWidth = 256;
constexpr int TimerThumbnailHeight = 128;
constexpr unsigned int TimerThumbnailMsPerDay = 86400000u;

#define TIMER_THUMBNAIL_LOCATION(Function) \
    (QStringLiteral("FRAME_LIBRARY/FRAME_Helpers " Function "() Line ") + QString::number(__LINE__) + " ")

// "#" and the red, green and blue digits of an alpha-first colour text.
QColor TimerThumbnailColor(QString const &Text)
{
    return QColor(QLatin1Char('#') + Text.right(6));
}

QString TimerThumbnailTimeText(unsigned int ValueMs, QString const &Format)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ValueMs % TimerThumbnailMsPerDay)).toString(Format);
}

// Whether Target is an earlier picture of the timer whose picture is Picture.
bool TimerThumbnailIsEarlierPicture(QString const &Target, QFileInfo const &Picture, QString const &TimerName)
{
    QFileInfo const Info(Target);
    if (!Info.isFile() || Info.canonicalFilePath() == Picture.canonicalFilePath())
        return false;
    if (QDir(Info.absolutePath()).canonicalPath() != QDir(Picture.absolutePath()).canonicalPath())
        return false;
    QRegularExpression const Name(QLatin1Char('^') + QRegularExpression::escape(TimerName) +
                                  QStringLiteral("_[0-9]+\\.png$"));
    return Name.match(Info.fileName()).hasMatch();
}
}

QString FrameHlp_TimerThumbnailText(unsigned int ValueMs, int Type, int UnitMode, int CurrentTimeMode)
{
    // ENUM_TIMER_TYPE 1 COUNTDOWN, 2 STOPWATCH; ENUM_TIME_UNIT_MODE 1 IN_MINUTES,
    // 2 IN_SECONDS; ENUM_TIME_CURRENT_TIME_MODE 1 12H_AM_PM.
    if (Type == 1 || Type == 2)
    {
        if (UnitMode == 2)
            return QString::number(ValueMs / 1000);
        if (UnitMode == 1)
            return QString::number(ValueMs / 60000) + QLatin1Char(':') +
                   QStringLiteral("%1").arg((ValueMs / 1000) % 60, 2, 10, QLatin1Char('0'));
        return TimerThumbnailTimeText(ValueMs, QStringLiteral("hh:mm:ss"));
    }
    if (CurrentTimeMode == 1)
        return TimerThumbnailTimeText(ValueMs, QStringLiteral("h:mm:ss ap"));
    return TimerThumbnailTimeText(ValueMs, QStringLiteral("hh:mm:ss"));
}

bool FrameHlp_CreateTimerCroppedThumbnail(QString const &Prefix, int Timer, std::function<void()> Done)
{
    QStringList const &Read = VAR_EVT_SRC_INTERNAL;
    QImage Image(TimerThumbnailWidth, TimerThumbnailHeight, QImage::Format_ARGB32);
    QColor const Background = TimerThumbnailColor(nTIMER_BACKGROUND_COLOR_Desc->LinearGetString(Read, Timer));
    QColor const TextColor = TimerThumbnailColor(nTIMER_TEXT_COLOR_Desc->LinearGetString(Read, Timer));
    unsigned int const Value = nTIMER_VALUE_Desc->InternalGet(Read, Timer, QString());
    int const Type = xTIMER_TYPE_Desc->LinearGetVarSigned(Read, Timer);
    int UnitMode = 0;
    int CurrentTimeMode = 0;
    if (Type == 1 || Type == 2)
        UnitMode = xTIMER_UNIT_MODE_Desc->LinearGetVarSigned(Read, Timer);
    else
        CurrentTimeMode = xTIMER_CURRENT_TIME_MODE_Desc->LinearGetVarSigned(Read, Timer);
    QString const Text = FrameHlp_TimerThumbnailText(Value, Type, UnitMode, CurrentTimeMode);

    if (Image.isNull())
    {
        QvTracesLevelError(TIMER_THUMBNAIL_LOCATION("FrameHlp_CreateTimerThumbnail") + "NULL image", 0);
    }
    else
    {
        Image.fill(Background);
        FrameHlp_DrawTimerText(Image, Text, TextColor.rgb());
    }

    QString const PicturePath =
        Prefix + QLatin1Char('_') + QString::number(QTime::currentTime().msecsSinceStartOfDay()) + ".png";
    QString const LinkPath = Prefix + ".png";
    if (!Image.save(PicturePath, "PNG", -1))
    {
        QvTracesLevelError(TIMER_THUMBNAIL_LOCATION("FrameHlp_CreateTimerCroppedThumbnail") + "Thumbnail " +
                               PicturePath + " wasn't created",
                           0);
        return false;
    }

    QString Previous;
    QFileInfo const Link(LinkPath);
    if (Link.isSymLink() && QFileInfo::exists(Link.symLinkTarget()))
        Previous = Link.symLinkTarget();
    QFileInfo const Picture(PicturePath);
    if (!FrameHlp_ReplaceLink(Picture.absoluteFilePath(), LinkPath))
    {
        QvTracesLevelInfo(TIMER_THUMBNAIL_LOCATION("FrameHlp_CreateTimerCroppedThumbnail") +
                              "Failed to create link for timer file: " + LinkPath,
                          0);
        return false;
    }
    // Only an earlier picture of this timer goes; whatever else the link
    // designated (the web application's own picture) stays.
    if (!Previous.isEmpty() && TimerThumbnailIsEarlierPicture(Previous, Picture, QFileInfo(Prefix).fileName()))
        QFile::remove(Previous);
    if (Done)
        Done();
    return true;
}
