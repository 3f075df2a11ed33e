#include "GUI_ClassSessionWidget.h"

#include "LAUNCHER/DEVICE/DEVICE_Tables.h"
#include "LAUNCHER/DEVICE/DEVICE_TablesData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace
{
QString const ModelPrefix = QStringLiteral("Castrel ");
int const LedRed = 2;
}

CLASS_SESSION_WIDGET::CLASS_SESSION_WIDGET(QWidget *Parent, int Number)
    : QFrame(Parent), Name(QString("Session %1").arg(Number)), NameLabel(new QLabel(Name, this)),
      LedLabel(new QLabel(this)), ModelLabel(new QLabel(ModelPrefix + DEVICE_ModelNameTable.value(6), this)),
      VersionLabel(new QLabel(this)), PortLabel(new QLabel("3000", this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setLineWidth(2);
    setAttribute(Qt::WA_Hover);
    // Reached by Tab; Space or Enter selects it as a click does.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(Name);
    // A long name of wide letters does not widen the list.
    NameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    NameLabel->installEventFilter(this);
    auto *Grid = new QGridLayout(this);
    Grid->addWidget(NameLabel, 0, 0);
    Grid->addWidget(LedLabel, 0, 1, Qt::AlignCenter);
    Grid->addWidget(ModelLabel, 1, 0);
    Grid->addWidget(VersionLabel, 1, 1);
    Grid->addWidget(new QLabel("IP address :", this), 2, 0);
    Grid->addWidget(new QLabel("127.0.0.1", this), 2, 1);
    Grid->addWidget(new QLabel("Port :", this), 3, 0);
    Grid->addWidget(PortLabel, 3, 1);
    SetLedIcon(LedRed);
}

QString CLASS_SESSION_WIDGET::GetSessionName() const
{
    return Name;
}

void CLASS_SESSION_WIDGET::SetSessionName(QString const &NewName)
{
    Name = NewName;
    ShowName();
}

void CLASS_SESSION_WIDGET::ShowName()
{
    QString const Shown = NameLabel->fontMetrics().elidedText(Name, Qt::ElideRight, NameLabel->width());
    NameLabel->setText(Shown);
    NameLabel->setToolTip(Shown == Name ? QString() : Name);
    // A screen reader names the tile by its session.
    setAccessibleName(Name);
}

bool CLASS_SESSION_WIDGET::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == NameLabel && (Event->type() == QEvent::Resize || Event->type() == QEvent::FontChange))
        ShowName();
    return QFrame::eventFilter(Watched, Event);
}

QString CLASS_SESSION_WIDGET::GetSessionPort() const
{
    return PortLabel->text();
}

void CLASS_SESSION_WIDGET::SetSessionPort(int Port)
{
    PortLabel->setText(QString("%1").arg(Port));
}

void CLASS_SESSION_WIDGET::SetMachineType(QString const &Model)
{
    ModelLabel->setText(ModelPrefix + Model);
}

QString CLASS_SESSION_WIDGET::GetMachineType() const
{
    return ModelLabel->text();
}

void CLASS_SESSION_WIDGET::SetSessionVersion(QString const &Version)
{
    VersionLabel->setText(Version);
}

QString CLASS_SESSION_WIDGET::GetSessionVersion() const
{
    return VersionLabel->text();
}

void CLASS_SESSION_WIDGET::SetLedIcon(int Value)
{
    for (int i = 0; i < DEVICE_DATA_LedIcons_Count; ++i)
    {
        if (DEVICE_DATA_LedIcons[i].Key != Value)
            continue;
        LedLabel->setPixmap(QPixmap(QString::fromLatin1(DEVICE_DATA_LedIcons[i].Text)));
        Led = Value;
        return;
    }
}

bool CLASS_SESSION_WIDGET::event(QEvent *Event)
{
    if (Event->type() == QEvent::HoverEnter)
    {
        emit SIGNAL_HoverEnter(this);
        return true;
    }
    if (Event->type() == QEvent::HoverLeave)
    {
        emit SIGNAL_HoverLeave(this);
        return true;
    }
    return QWidget::event(Event);
}

void CLASS_SESSION_WIDGET::mousePressEvent(QMouseEvent *)
{
    emit SIGNAL_ClickedWithMouse(this);
}

void CLASS_SESSION_WIDGET::keyPressEvent(QKeyEvent *Event)
{
    int const Key = Event->key();
    // A space within a name being typed goes on with it ("Fifty 05"); a
    // space alone selects, as a click does.
    static QElapsedTimer Typing;
    bool const Plain = !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (Key == Qt::Key_Space && Plain && Typing.isValid() && Typing.elapsed() < QApplication::keyboardInputInterval())
    {
        Typing.start();
        emit SIGNAL_TextTyped(this, Event->text().isEmpty() ? QString(" ") : Event->text());
        return;
    }
    if (Key == Qt::Key_Space || Key == Qt::Key_Return || Key == Qt::Key_Enter)
    {
        Typing.invalidate();
        emit SIGNAL_ClickedWithMouse(this);
        return;
    }
    // The arrows move the selection (the list's view follows), not the view alone.
    int const Far = 1 << 20;
    int const Step = Key == Qt::Key_Up     ? -1
                     : Key == Qt::Key_Down ? 1
                     : Key == Qt::Key_Home ? -Far
                     : Key == Qt::Key_End  ? Far
                                           : 0;
    if (Step != 0 && Event->modifiers() == Qt::NoModifier)
    {
        emit SIGNAL_StepRequested(this, Step);
        return;
    }
    if ((Key == Qt::Key_PageUp || Key == Qt::Key_PageDown) && Event->modifiers() == Qt::NoModifier)
    {
        emit SIGNAL_PageRequested(this, Key == Qt::Key_PageUp ? -1 : 1);
        return;
    }
    QString const Text = Event->text();
    bool const Typed = !Text.isEmpty() && Text.at(0).isPrint() && Plain;
    if (Typed)
    {
        Typing.start();
        emit SIGNAL_TextTyped(this, Text);
        return;
    }
    QWidget::keyPressEvent(Event);
}
