#ifndef GUI_CLASSSTARTWINDOW_H
#define GUI_CLASSSTARTWINDOW_H

// The Save / Discard / Start Session / Open Web Tavi buttons under the setup
// area. Clicks become signals; the owner enables and relabels the buttons.

#include <QWidget>

class QPushButton;

class CLASS_START_WINDOW : public QWidget
{
    Q_OBJECT
public:
    explicit CLASS_START_WINDOW(QWidget *Parent);

    void EnableSaveButton(bool Enable);
    void EnableDiscardButton(bool Enable);
    void EnableStartButton(bool Enable);
    void EnableLinkButton(bool Enable);
    void ChangeStartButtonName(QString const &Text);
    void ChangeSaveButtonText(QString const &Text);

    QPushButton *SaveButton() const { return Save; }
    QPushButton *DiscardButton() const { return Discard; }
    QPushButton *StartButton() const { return Start; }
    QPushButton *LinkButton() const { return Link; }

signals:
    void SIGNAL_RequestToSaveSession();
    void SIGNAL_RequestToDiscardSession();
    void SIGNAL_RequestImportSession();
    void SIGNAL_RequestExportSession();
    void SIGNAL_RequestStartOrStopSession();
    void SIGNAL_OpenWebTavi();

private:
    // Enables or disables Button; the focus of one disabled is held by the
    // row until one of its buttons can take it (Start first), not sent on
    // to the next control of the window.
    void SetEnabled(QPushButton *Button, bool Enable);
    QPushButton *Save = nullptr;
    QPushButton *Discard = nullptr;
    QPushButton *Start = nullptr;
    QPushButton *Link = nullptr;
};

#endif
