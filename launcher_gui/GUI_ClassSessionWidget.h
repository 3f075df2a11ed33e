#ifndef GUI_CLASSSESSIONWIDGET_H
#define GUI_CLASSSESSIONWIDGET_H

// One tile of the session list: name, model, version, address, port and a
// state light; reports clicks and the pointer entering and leaving it.

#include "LAUNCHER/DEVICE/DEVICE_WindowInterfaces.h"

#include <QFrame>

class QLabel;

class CLASS_SESSION_WIDGET : public QFrame, public CLASS_SESSION_TILE_IF
{
    Q_OBJECT
public:
    CLASS_SESSION_WIDGET(QWidget *Parent, int Number);

    QString GetSessionName() const override;
    void SetSessionName(QString const &Name) override;
    QString GetSessionPort() const override;
    void SetSessionPort(int Port) override;
    void SetMachineType(QString const &Model) override;
    QString GetMachineType() const;
    void SetSessionVersion(QString const &Version) override;
    QString GetSessionVersion() const;
    void SetLedIcon(int Led) override;
    int GetLedIcon() const { return Led; }

signals:
    void SIGNAL_ClickedWithMouse(CLASS_SESSION_WIDGET *session);
    void SIGNAL_HoverEnter(CLASS_SESSION_WIDGET *session);
    void SIGNAL_HoverLeave(CLASS_SESSION_WIDGET *session);
    // Up, Down, Home or End on the tile: the tile Step places away is to be
    // selected (clamped to the list).
    void SIGNAL_StepRequested(CLASS_SESSION_WIDGET *session, int step);
    // Page Up or Page Down on the tile: a view's worth up (-1) or down (1).
    void SIGNAL_PageRequested(CLASS_SESSION_WIDGET *session, int direction);
    // Text typed on the tile: a search of the list by the names' beginnings.
    void SIGNAL_TextTyped(CLASS_SESSION_WIDGET *session, QString const &text);

protected:
    bool event(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The name shown whole when it fits, elided otherwise (whole in the tooltip).
    void ShowName();

    QString Name;
    QLabel *NameLabel;
    QLabel *LedLabel;
    QLabel *ModelLabel;
    QLabel *VersionLabel;
    QLabel *PortLabel;
    int Led = -1;
};

#endif
