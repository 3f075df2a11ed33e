#include "GUI_ClassGlobalSetup.h"

#include "GUI_ClassDeviceConfig.h"
#include "GUI_ClassSelectPlatform.h"

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_ClassTrvVersionInfo.h"
#include "LAUNCHER/DEVICE/DEVICE_Tables.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
char const CaptionStyle[] = "QLabel {color: #E6FFFFFF; font-size: 12px; font: bold;}";
int const DefaultDeviceType = 6;
int const OrderingRefreshMs = 250;

QLabel *Caption(QString const &Text, QWidget *Parent)
{
    auto *Label = new QLabel(Text, Parent);
    Label->setFixedWidth(100);
    Label->setStyleSheet(CaptionStyle);
    return Label;
}

QString CopyStyle()
{
    QString const Gap(45, ' ');
    return "QPushButton {background-color: rgba(255, 255, 255, 0); background-image: url(\":/css_icons/copy.svg\"); "
           "background-position: center; background-repeat: no-repeat;}" +
           Gap +
           "QPushButton:hover {background-image: url(\":/css_icons/copy-hover.svg\"); background-position: center; "
           "background-repeat: no-repeat;}" +
           Gap +
           "QPushButton:focus {background-image: url(\":/css_icons/copy-focus.svg\"); background-position: center; "
           "background-repeat: no-repeat;}";
}
}

CLASS_GLOBAL_SETUP::CLASS_GLOBAL_SETUP(CLASS_TRV_VERSION_INFO *VersionTable, QWidget *Parent)
    : QWidget(Parent), Versions(VersionTable)
{
}

void CLASS_GLOBAL_SETUP::Init()
{
    // A fresh form: the first version, the default device type once a
    // version is added, the default type's cards.
    Held.Config = QList<int>{0, 0} + CLASS_DEVICE_CONFIGURATION::Defaults(DefaultDeviceType);
}

void CLASS_GLOBAL_SETUP::Build()
{
    if (Built)
        return;
    Built = true;
    Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(3);
    auto *Identification = new QGroupBox("Identification", this);
    auto *Network = new QGroupBox("Network", this);
    auto *DeviceGroup = new QGroupBox("Device", this);
    Layout->addWidget(Identification, 0);
    Layout->addWidget(Network, 0);
    Layout->addWidget(DeviceGroup, 10);

    auto *IdLayout = new QVBoxLayout(Identification);
    IdLayout->setContentsMargins(10, 3, 10, 3);
    auto *NameRow = new QHBoxLayout;
    Name = new QLineEdit(this);
    Name->setMaxLength(NAME_MAX_LENGTH);
    // Named by their labels: a screen reader would read the group's title.
    Name->setAccessibleName("Label");
    NameRow->addWidget(Caption("Label", this));
    NameRow->addWidget(Name, 10);
    NameLimit = new QLabel(QString("%1 characters at most").arg(NAME_MAX_LENGTH), this);
    NameLimit->setObjectName("NameLimit");
    NameLimit->setVisible(false);
    NameRow->addWidget(NameLimit, 10);
    connect(Name, &QLineEdit::textChanged, NameLimit,
            [this](QString const &Text) { NameLimit->setVisible(Text.size() >= NAME_MAX_LENGTH); });
    IdLayout->addLayout(NameRow);
    auto *DescriptionRow = new QHBoxLayout;
    Description = new QTextEdit(this);
    Description->setFixedHeight(50);
    Description->setTabChangesFocus(true);
    Description->setAccessibleName("Description");
    DescriptionRow->addWidget(Caption("Description", this), 0, Qt::AlignTop);
    DescriptionRow->addWidget(Description, 10);
    DescriptionRow->addWidget(new QWidget(this), 10);
    IdLayout->addLayout(DescriptionRow);

    auto *NetLayout = new QHBoxLayout(Network);
    NetLayout->setContentsMargins(10, 3, 10, 3);
    Port = new QSpinBox(this);
    Port->setRange(PORT_FIELD_MIN, PORT_FIELD_MAX);
    Port->setValue(DEFAULT_PORT);
    Port->setObjectName("Port");
    Port->setAccessibleName("Port");
    NetLayout->addWidget(Caption("Port", this));
    NetLayout->addWidget(Port, 10);
    NetLayout->addWidget(new QWidget(this), 10);

    DeviceLayout = new QVBoxLayout(DeviceGroup);
    DeviceLayout->setContentsMargins(10, 3, 10, 3);
    Chooser = new CLASS_SELECT_PLATFORM(this);
    DeviceLayout->addWidget(Chooser, 0, Qt::AlignTop);
    Device = new CLASS_DEVICE_CONFIGURATION(this, DefaultDeviceType);
    DeviceLayout->addWidget(Device);
    SetNarrow(Narrow);
    DeviceLayout->addStretch();
    Ordering = new QFrame(this);
    auto *OrderingLayout = new QHBoxLayout(Ordering);
    OrderingLayout->setAlignment(Qt::AlignTop);
    OrderingLayout->setContentsMargins(0, 0, 0, 0);
    OrderingValue = new QLabel(OrderingNumber, this);
    OrderingValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OrderingValue->setStyleSheet(CaptionStyle);
    Copy = new QPushButton(this);
    Copy->setStyleSheet(CopyStyle());
    Copy->setObjectName("CopyOrdering");
    Copy->setAccessibleName("Copy the ordering number");
    Copy->setToolTip("Copy the ordering number");
    OrderingLayout->addWidget(Caption(QString::fromUtf8("Ordering N\u00B0"), this));
    OrderingLayout->addWidget(OrderingValue);
    OrderingLayout->addWidget(Copy);
    OrderingLayout->addWidget(new QWidget(this), 50);
    DeviceLayout->addWidget(Ordering, 0, Qt::AlignTop);

    auto const Queued = Qt::QueuedConnection;
    connect(Name, &QLineEdit::textChanged, this, &CLASS_GLOBAL_SETUP::SIGNAL_TextChangedDevicetype, Queued);
    connect(Port, QOverload<int>::of(&QSpinBox::valueChanged), this, &CLASS_GLOBAL_SETUP::SIGNAL_ValueChangedPort,
            Queued);
    connect(Description, &QTextEdit::textChanged, this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestUpdate, Queued);
    connect(Chooser, &CLASS_SELECT_PLATFORM::SIGNAL_RequestUpdate, this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestUpdate,
            Queued);
    connect(Device, &CLASS_DEVICE_CONFIGURATION::SIGNAL_RequestUpdate, this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestUpdate,
            Queued);
    connect(Chooser, &CLASS_SELECT_PLATFORM::SIGNAL_RequestTypeUpdate, this,
            &CLASS_GLOBAL_SETUP::SIGNAL_RequestTypeUpdate, Queued);
    connect(Chooser, &CLASS_SELECT_PLATFORM::SIGNAL_SelectedDeviceType, this,
            &CLASS_GLOBAL_SETUP::SLOT_DeviceTypeChanged, Qt::DirectConnection);
    connect(Chooser, &CLASS_SELECT_PLATFORM::SIGNAL_UpdateVersionChanged, this,
            &CLASS_GLOBAL_SETUP::SLOT_UpdateVersionChanged, Queued);
    connect(
        Copy, &QPushButton::clicked, this,
        [this]() { QApplication::clipboard()->setText(OrderingNumber, QClipboard::Clipboard); }, Queued);
    connect(Description, &QTextEdit::textChanged, this, &CLASS_GLOBAL_SETUP::LimitDescription, Queued);
    connect(
        this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestUpdate, this,
        [this]() { QTimer::singleShot(OrderingRefreshMs, this, [this]() { OrderingValue->setText(OrderingNumber); }); },
        Queued);

    // What was held goes into the widgets; their change signals say nothing
    // changed.
    for (auto const &Version : Held.Versions)
        AddUpdater(Version.first, Version.second);
    if (Held.ConfigSet)
        SetConfig(Held.Config);
    SetSessionName(Held.Name);
    SetDescriptionText(Held.Description);
    SetPortValue(Held.Port);
    OrderingValue->setText(OrderingNumber);
    Held = T_HELD();
}

void CLASS_GLOBAL_SETUP::SetNarrow(bool Value)
{
    Narrow = Value;
    if (!Built)
        return;
    Chooser->SetNarrow(Narrow);
    Device->SetNarrow(Narrow);
}

void CLASS_GLOBAL_SETUP::EnableForm(bool Enabled)
{
    if (!Enabled)
    {
        QWidget *const Focus = QApplication::focusWidget();
        Refocus = Focus != nullptr && isAncestorOf(Focus) ? Focus : nullptr;
        setEnabled(false);
        FocusMeanwhile = QApplication::focusWidget();
        return;
    }
    setEnabled(true);
    if (Refocus != nullptr && isVisible() && QApplication::focusWidget() == FocusMeanwhile)
        Refocus->setFocus(Qt::OtherFocusReason);
    Refocus = nullptr;
    FocusMeanwhile = nullptr;
}

void CLASS_GLOBAL_SETUP::TakeFocus()
{
    Build();
    Name->setFocus(Qt::OtherFocusReason);
    Name->selectAll();
}

void CLASS_GLOBAL_SETUP::ShowForm(bool Shown)
{
    if (Shown)
        Build();
    setVisible(Shown);
}

void CLASS_GLOBAL_SETUP::AddUpdater(QString VersionName, int VersionEnum)
{
    if (!Built)
    {
        Held.Versions.append({VersionName, VersionEnum});
        // The chooser takes the default device type with its first version.
        Held.Config[1] = DefaultDeviceType;
        return;
    }
    Chooser->AddUpdater(VersionName.replace("_", "."), DEVICE_ModelNameTable, DefaultDeviceType, VersionEnum);
}

QList<int> CLASS_GLOBAL_SETUP::GetConfig() const
{
    if (!Built)
        return Held.Config;
    QList<int> Config;
    Config << Chooser->GetUpdaterVersion() << Chooser->GetDeviceType();
    Config << Device->GetListOfSelectedCardsTypes();
    Config << Device->GetVPUValue() << Device->GetIPUValue();
    return Config;
}

void CLASS_GLOBAL_SETUP::SetConfig(QList<int> Config)
{
    int const Count = Config.size();
    if (!Built)
    {
        // As the widgets take it: a device type applied starts from its defaults.
        Held.ConfigSet = true;
        QList<int> &Shown = Held.Config;
        if (Count > 0)
            Shown[0] = Config.at(0);
        if (Count > 1)
        {
            Shown[1] = Config.at(1);
            Shown = Shown.mid(0, 2) + CLASS_DEVICE_CONFIGURATION::Defaults(Shown.at(1));
        }
        if (Count > 2)
            Shown = Shown.mid(0, 2) + CLASS_DEVICE_CONFIGURATION::Applied(Shown.at(1), Shown.mid(2), Config.mid(2));
        return;
    }
    if (Count > 0)
        Chooser->SetUpdaterVersion(Config.at(0));
    if (Count > 1)
        Chooser->SetDeviceType(Config.at(1));
    if (Count > 2)
        Device->SetSelectedCards(Config.mid(2, CLASS_DEVICE_CONFIGURATION::SLOT_COUNT));
    if (Count > 14)
        Device->SetVPUValue(Config.at(14));
    if (Count > 15)
        Device->SetIPUValue(Config.at(15));
}

QString CLASS_GLOBAL_SETUP::GetSessionName() const
{
    return Built ? Name->text() : Held.Name;
}

void CLASS_GLOBAL_SETUP::SetSessionName(QString const &Text)
{
    if (!Built)
    {
        Held.Name = Text.left(NAME_MAX_LENGTH);
        return;
    }
    Name->clear();
    Name->insert(Text);
}

QString CLASS_GLOBAL_SETUP::GetDescription() const
{
    return Built ? Description->toPlainText() : Held.Description;
}

QString CLASS_GLOBAL_SETUP::DescriptionOf(QString const &Text)
{
    // QTextEdit::setText's reading: rich text when it looks so.
    QTextDocument Document;
    if (Qt::mightBeRichText(Text))
        Document.setHtml(Text);
    else
        Document.setPlainText(Text);
    return Document.toPlainText().left(DESCRIPTION_MAX_LENGTH);
}

void CLASS_GLOBAL_SETUP::SetDescriptionText(QString const &Text)
{
    if (!Built)
    {
        Held.Description = DescriptionOf(Text);
        return;
    }
    Description->setText(Text);
    // A longer text set keeps its beginning (the limit of typing removes
    // what was just typed).
    if (Description->toPlainText().size() > DESCRIPTION_MAX_LENGTH)
        Description->setPlainText(Description->toPlainText().left(DESCRIPTION_MAX_LENGTH));
}

int CLASS_GLOBAL_SETUP::GetPortValue() const
{
    return Built ? Port->value() : Held.Port;
}

void CLASS_GLOBAL_SETUP::SetPortValue(int Value)
{
    if (!Built)
    {
        Held.Port = qBound(int(PORT_FIELD_MIN), Value, int(PORT_FIELD_MAX));
        return;
    }
    Port->setValue(Value);
}

int CLASS_GLOBAL_SETUP::GetVersion() const
{
    return Built ? Chooser->GetUpdaterVersion() : Held.Config.at(0);
}

void CLASS_GLOBAL_SETUP::SetOrderingNumber(QString const &Number)
{
    OrderingNumber = Number;
}

void CLASS_GLOBAL_SETUP::SLOT_DeviceTypeChanged(int Type)
{
    delete Device;
    Device = new CLASS_DEVICE_CONFIGURATION(this, Type);
    Device->SetNarrow(Narrow);
    SLOT_UpdateVersionChanged();
    DeviceLayout->insertWidget(1, Device);
    Ordering->setVisible(Type == 5 || Type == 6);
    connect(Device, &CLASS_DEVICE_CONFIGURATION::SIGNAL_RequestUpdate, this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestUpdate,
            Qt::QueuedConnection);
}

void CLASS_GLOBAL_SETUP::SLOT_UpdateVersionChanged()
{
    if (Versions == nullptr)
        return;
    int const Version = Chooser->GetUpdaterVersion();
    Device->SetInputPlugValidity(Versions->GetVersionInputPlugSupport(Version));
    Device->SetOutputPlugValidity(Versions->GetVersionOutputPlugSupport(Version));
    Device->SetMocPlugValidity(Versions->GetVersionMocPlugSupport(Version));
}

void CLASS_GLOBAL_SETUP::LimitDescription()
{
    QString Text = Description->toPlainText();
    if (Text.size() <= DESCRIPTION_MAX_LENGTH)
        return;
    int const Excess = Text.size() - DESCRIPTION_MAX_LENGTH;
    int const Cursor = Description->textCursor().position();
    // The characters just typed or pasted end at the cursor.
    int const Start = qMax(0, Cursor - Excess);
    Text.remove(Start, Excess);
    Description->setPlainText(Text);
    QTextCursor NewCursor = Description->textCursor();
    NewCursor.setPosition(qMin(Start, Text.size()));
    Description->setTextCursor(NewCursor);
}

void CLASS_GLOBAL_SETUP::ConnectTypeRequest(CLASS_MAIN_BACKEND *BackEnd)
{
    connect(
        this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestTypeUpdate, BackEnd,
        [this, BackEnd](int Row) { BackEnd->SLOT_TypeRequested(Row, this); }, Qt::QueuedConnection);
}

void CLASS_GLOBAL_SETUP::ConnectChangeTracking(CLASS_MAIN_BACKEND *BackEnd)
{
    auto const Modified = [this, BackEnd] { BackEnd->SLOT_ConfigModified(this); };
    connect(this, &CLASS_GLOBAL_SETUP::SIGNAL_RequestUpdate, BackEnd, Modified, Qt::QueuedConnection);
    connect(this, &CLASS_GLOBAL_SETUP::SIGNAL_ValueChangedPort, BackEnd, Modified, Qt::QueuedConnection);
    connect(this, &CLASS_GLOBAL_SETUP::SIGNAL_TextChangedDevicetype, BackEnd, Modified, Qt::QueuedConnection);
}
