#include "FRAME_Helpers.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTime>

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
        QPainter Painter;
        if (!Painter.begin(&Image))
        {
            QvTracesLevelError(TIMER_THUMBNAIL_LOCATION("FrameHlp_CreateTimerThumbnail") + "Painter Association", 0);
        }
        else
        {
            Image.fill(Background);
            QFont Font(QStringLiteral("Liberation Sans"), 25, QFont::Bold, false);
            Painter.setFont(Font);
            QFontMetrics const Metrics = Painter.fontMetrics();
            int const Advance = Metrics.horizontalAdvance(Text);
            int const TightHeight = Metrics.tightBoundingRect(Text).height();
            Painter.setPen(QPen(QBrush(TextColor), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            int const X = (TimerThumbnailWidth - Advance) >> 1;
            int const Y = TimerThumbnailHeight - ((TimerThumbnailHeight - TightHeight) >> 1);
            Painter.drawText(QPoint(X, Y), Text);
            Painter.end();
        }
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
    QFile::remove(LinkPath);
    if (!QFile::link(Picture.absoluteFilePath(), LinkPath))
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
