#ifndef GUI_CLASSSESSIONWIDGET_H
#define GUI_CLASSSESSIONWIDGET_H

// One tile of the session list: name, model, version, address, port and a
// state light; reports clicks and the pointer entering and leaving it.

#include <QFrame>

class QLabel;

class CLASS_SESSION_WIDGET : public QFrame
{
    Q_OBJECT
public:
    CLASS_SESSION_WIDGET(QWidget *Parent, int Number);

    QString GetSessionName() const;
    void SetSessionName(QString const &Name);
    QString GetSessionPort() const;
    void SetSessionPort(int Port);
    void SetMachineType(QString const &Model);
    QString GetMachineType() const;
    void SetSessionVersion(QString const &Version);
    QString GetSessionVersion() const;
    void SetLedIcon(int Led);
    int GetLedIcon() const { return Led; }

signals:
    void SIGNAL_ClickedWithMouse(CLASS_SESSION_WIDGET *session);
    void SIGNAL_HoverEnter(CLASS_SESSION_WIDGET *session);
    void SIGNAL_HoverLeave(CLASS_SESSION_WIDGET *session);

protected:
    bool event(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    QLabel *NameLabel;
    QLabel *LedLabel;
    QLabel *ModelLabel;
    QLabel *VersionLabel;
    QLabel *PortLabel;
    int Led = -1;
};

#endif
