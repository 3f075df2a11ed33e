#include "COMMON_ClassQVDial.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#define DIAL_FILE "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassQVDial"

CLASS_QV_DIAL::CLASS_QV_DIAL(QIcon const &Face, QIcon const &Needle, QIcon const &Background, QIcon const &DisabledFace,
                             QIcon const &DisabledNeedle, QIcon const &DisabledBackground, unsigned int SweepDegrees,
                             float Scale, float Inset, float NeedleSize, QWidget *Parent)
    : QDial(Parent), Sweep(SweepDegrees), FaceIcon(Face), DisabledFaceIcon(DisabledFace), NeedleIcon(Needle),
      DisabledNeedleIcon(DisabledNeedle), BackgroundIcon(Background), DisabledBackgroundIcon(DisabledBackground),
      StartAngle(float(90 + int(360 - SweepDegrees) / 2)), FaceScale(Scale), NeedleInset(Inset), NeedleScale(NeedleSize)
{
    if (Face.isNull() || Needle.isNull() || Background.isNull())
        QvTracesLevelError(TRACE_LOCATION(DIAL_FILE) + "Icon(s) enabled state is/are NULL(s)");
}

float CLASS_QV_DIAL::GetDegree() const
{
    if (minimum() >= 0 && maximum() <= 0)
        return 0.0f;
    // A single-value range other than 0..0 has no angle; the needle rests at the start.
    if (maximum() == minimum())
        return StartAngle;
    float const Factor = float(Sweep) / float(maximum() - minimum());
    float const Turn = float(value() - minimum()) * Factor;
    return StartAngle + Turn;
}

void CLASS_QV_DIAL::paintEvent(QPaintEvent *Event)
{
    QIcon const &Face = DisabledFlag ? DisabledFaceIcon : FaceIcon;
    QIcon const &Needle = DisabledFlag ? DisabledNeedleIcon : NeedleIcon;
    QIcon const &Background = DisabledFlag ? DisabledBackgroundIcon : BackgroundIcon;
    FacePixmap = Face.pixmap(QSize(int(float(width()) * FaceScale), int(float(height()) * FaceScale)), QIcon::Normal,
                             QIcon::Off);
    NeedlePixmap = Needle.pixmap(
        QSize(int(float(FacePixmap.width()) * NeedleScale), int(float(FacePixmap.height()) * NeedleScale)),
        QIcon::Normal, QIcon::Off);
    BackgroundPixmap = Background.pixmap(size(), QIcon::Normal, QIcon::Off);

    QPainter Painter(this);
    Painter.drawPixmap(width() / 2 - BackgroundPixmap.width() / 2, height() / 2 - BackgroundPixmap.height() / 2,
                       BackgroundPixmap);
    Painter.drawPixmap(width() / 2 - FacePixmap.width() / 2, height() / 2 - FacePixmap.height() / 2, FacePixmap);
    Painter.translate(width() / 2, height() / 2);
    Painter.rotate(GetDegree());
    double const X = double(FacePixmap.width() / 2 - NeedlePixmap.width()) - double(NeedleInset) * FacePixmap.width();
    Painter.drawPixmap(QPointF(X, -(NeedlePixmap.height() / 2)), NeedlePixmap);
    Event->accept();
}

void CLASS_QV_DIAL::changeEvent(QEvent *Event)
{
    QDial::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
    {
        DisabledFlag = !isEnabled();
        update();
    }
    Event->accept();
}
