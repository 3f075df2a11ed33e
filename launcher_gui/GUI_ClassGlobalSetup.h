#ifndef GUI_CLASSGLOBALSETUP_H
#define GUI_CLASSGLOBALSETUP_H

// The setup form of one session: name, description, web port, device type,
// simulator version, card slots and the ordering number. GetConfig and
// SetConfig exchange the session configuration (16 integers: version, device
// type, the 12 slot choices, VPU and IPU counts).
//
// Its widgets are built when it is first shown (or a widget of it is asked
// for); until then it holds the values they would show. With many sessions
// saved this is what keeps the launcher's start short: the forms not shown
// cost nothing (bench/launcher/start, results in its results folder).

#include "LAUNCHER/DEVICE/DEVICE_WindowInterfaces.h"

#include <QList>
#include <QPointer>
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
        DESCRIPTION_MAX_LENGTH = 280,
        // What the port field takes: more than the ports, so that what the
        // user typed stays in sight for Save to refuse.
        PORT_FIELD_MIN = 0,
        PORT_FIELD_MAX = 99999,
        DEFAULT_PORT = 3000
    };

    CLASS_GLOBAL_SETUP(CLASS_TRV_VERSION_INFO *Versions, QWidget *Parent);

    void Init();
    // Builds the widgets (once) with the values held so far.
    void Build();
    bool IsBuilt() const { return Built; }
    // Laid out for a narrow window (now and once built).
    void SetNarrow(bool Narrow);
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
    void ShowForm(bool Shown) override;
    void TakeFocus() override;
    void EnableForm(bool Enabled) override;
    void DeleteForm() override { deleteLater(); }
    void ConnectTypeRequest(CLASS_MAIN_BACKEND *BackEnd) override;
    void ConnectChangeTracking(CLASS_MAIN_BACKEND *BackEnd) override;
    void SLOT_DeviceTypeChanged(int Type);
    void SLOT_UpdateVersionChanged();

    // The widgets (built when asked for).
    CLASS_DEVICE_CONFIGURATION *DeviceConfiguration() { return Built_(Device); }
    CLASS_SELECT_PLATFORM *Platform() { return Built_(Chooser); }
    QLineEdit *NameField() { return Built_(Name); }
    QLabel *NameLimitLabel() { return Built_(NameLimit); }
    QTextEdit *DescriptionBox() { return Built_(Description); }
    QSpinBox *PortBox() { return Built_(Port); }
    QLabel *OrderingLabel() { return Built_(OrderingValue); }
    QFrame *OrderingRow() { return Built_(Ordering); }
    QPushButton *CopyButton() { return Built_(Copy); }

signals:
    void SIGNAL_TextChangedDevicetype(QString const &newText);
    void SIGNAL_ValueChangedPort(int newValue);
    void SIGNAL_RequestUpdate();
    void SIGNAL_RequestTypeUpdate(int newType);

private:
    void LimitDescription();
    template <typename T> T *Built_(T *&Widget)
    {
        Build();
        return Widget;
    }
    // The plain text and length the description box makes of Text.
    static QString DescriptionOf(QString const &Text);

    // Before the widgets are built: what they would show.
    struct T_HELD
    {
        QList<QPair<QString, int>> Versions;
        QList<int> Config;
        bool ConfigSet = false;
        QString Name;
        QString Description;
        int Port = DEFAULT_PORT;
    };
    T_HELD Held;
    bool Built = false;
    // The field that had the focus when the form was disabled (a save), and
    // where the focus went then: it comes back unless the user moved it.
    QPointer<QWidget> Refocus;
    QPointer<QWidget> FocusMeanwhile;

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
    bool Narrow = false;
    QPushButton *Copy = nullptr;
    CLASS_TRV_VERSION_INFO *Versions;
};

#endif
