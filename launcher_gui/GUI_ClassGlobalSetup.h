#ifndef GUI_CLASSGLOBALSETUP_H
#define GUI_CLASSGLOBALSETUP_H

// The setup form of one session: name, description, web port, device type,
// simulator version, card slots and the ordering number. GetConfig and
// SetConfig exchange the session configuration (16 integers: version, device
// type, the 12 slot choices, VPU and IPU counts).

#include "LAUNCHER/DEVICE/DEVICE_WindowInterfaces.h"

#include <QList>
#include <QString>
#include <QWidget>

class CLASS_DEVICE_CONFIGURATION;
class CLASS_SELECT_PLATFORM;
class CLASS_TRV_VERSION_INFO;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;

class CLASS_GLOBAL_SETUP : public QWidget, public CLASS_SESSION_FORM_IF
{
    Q_OBJECT
public:
    enum
    {
        CONFIG_SIZE = 16,
        NAME_MAX_LENGTH = 17,
        DESCRIPTION_MAX_LENGTH = 280
    };

    CLASS_GLOBAL_SETUP(CLASS_TRV_VERSION_INFO *Versions, QWidget *Parent);

    void Init();
    void AddUpdater(QString Name, int VersionEnum) override;
    QList<int> GetConfig() const override;
    void SetConfig(QList<int> Config) override;
    QString GetSessionName() const override;
    void SetSessionName(QString const &Name) override;
    QString GetDescription() const override;
    void SetDescriptionText(QString const &Text) override;
    int GetPortValue() const override;
    void SetPortValue(int Port) override;
    int GetVersion() const override;
    void SetOrderingNumber(QString const &Number) override;
    QString GetOrderingNumber() const { return OrderingNumber; }
    void ShowForm(bool Shown) override { setVisible(Shown); }
    void EnableForm(bool Enabled) override { setEnabled(Enabled); }
    void DeleteForm() override { deleteLater(); }
    void ConnectTypeRequest(CLASS_MAIN_BACKEND *BackEnd) override;
    void ConnectChangeTracking(CLASS_MAIN_BACKEND *BackEnd) override;
    void SLOT_DeviceTypeChanged(int Type);
    void SLOT_UpdateVersionChanged();

    CLASS_DEVICE_CONFIGURATION *DeviceConfiguration() const { return Device; }
    CLASS_SELECT_PLATFORM *Platform() const { return Chooser; }
    QLineEdit *NameField() const { return Name; }
    QLabel *NameLimitLabel() const { return NameLimit; }
    QTextEdit *DescriptionBox() const { return Description; }
    QSpinBox *PortBox() const { return Port; }
    QLabel *OrderingLabel() const { return OrderingValue; }
    QFrame *OrderingRow() const { return Ordering; }
    QPushButton *CopyButton() const { return Copy; }

signals:
    void SIGNAL_TextChangedDevicetype(QString const &newText);
    void SIGNAL_ValueChangedPort(int newValue);
    void SIGNAL_RequestUpdate();
    void SIGNAL_RequestTypeUpdate(int newType);

private:
    void LimitDescription();

    QVBoxLayout *Layout = nullptr;
    QLineEdit *Name = nullptr;
    QLabel *NameLimit = nullptr;
    QSpinBox *Port = nullptr;
    QTextEdit *Description = nullptr;
    CLASS_DEVICE_CONFIGURATION *Device = nullptr;
    CLASS_SELECT_PLATFORM *Chooser = nullptr;
    QString OrderingNumber;
    QLabel *OrderingValue = nullptr;
    QFrame *Ordering = nullptr;
    QVBoxLayout *DeviceLayout = nullptr;
    QPushButton *Copy = nullptr;
    CLASS_TRV_VERSION_INFO *Versions;
};

#endif
