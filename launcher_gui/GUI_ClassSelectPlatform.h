#ifndef GUI_CLASSSELECTPLATFORM_H
#define GUI_CLASSSELECTPLATFORM_H

// Device-type buttons (one highlighted) and the simulator version list of a
// setup form.

#include "LAUNCHER/LAUNCHER_Types.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QComboBox;
class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class CLASS_SELECT_PLATFORM : public QWidget
{
    Q_OBJECT
public:
    explicit CLASS_SELECT_PLATFORM(QWidget *Parent);

    void AddUpdater(QString const &Name, QMap<int, QString> const &Types, int DefaultType, int VersionEnum);
    int GetUpdaterVersion() const { return Version; }
    int GetDeviceType() const { return DeviceType; }
    void SetUpdaterVersion(int Position);
    void SetDeviceType(int Type);
    // In a narrow window the type buttons go below their caption.
    void SetNarrow(bool Narrow);
    void SLOT_TypeChanged();
    void SLOT_UpdaterChanged(int Position);
    int GetSelectedButton() const;
    void CreateType(QString const &Text);
    void UnselectButton(QPushButton *Button);
    void HighlightSelectedButton(QPushButton *Button);

    QComboBox *VersionList() const { return Versions; }
    QPushButton *TypeButton(int Index) const;

protected:
    // Left and Right (Up and Down) on a type button choose its neighbour.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

signals:
    void SIGNAL_SelectedDeviceType(SDWord selectedDevice);
    void SIGNAL_RequestUpdate();
    void SIGNAL_UpdateVersionChanged();
    void SIGNAL_RequestTypeUpdate(int machineType);

private:
    // Only the chosen type's button is reached by Tab.
    void KeepOneTabStop();

    struct T_TYPE_BUTTON
    {
        int Index;
        QString Text;
        QPushButton *Button;
    };

    QVBoxLayout *Layout;
    int Version = 0;
    int DeviceType = 0;
    int ButtonCount = 0;
    QHBoxLayout *VersionRow;
    // The caption and the row of type buttons: side by side, or the
    // caption above in a narrow window.
    QBoxLayout *TypeBox;
    QHBoxLayout *TypeRow;
    QComboBox *Versions;
    QList<T_TYPE_BUTTON> Buttons;
};

#endif
