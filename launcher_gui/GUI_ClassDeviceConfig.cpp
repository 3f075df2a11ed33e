#include "GUI_ClassDeviceConfig.h"

#include "LAUNCHER/DEVICE/DEVICE_Tables.h"
#include "LAUNCHER/DEVICE/DEVICE_TablesData.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace
{
char const FrameStyle[] = " .QWidget {border-radius: 10px; background-color: #0AFFFFFF; border: 1px solid #26000000;}";
char const TitleStyle[] = "QLabel {color: #E6FFFFFF; font-family: 'Open Sans'; font-size: 12px; font-weight: 400; "
                          "font-style: blod; line-height: 16px;}";
char const FixedStyle[] = "QLabel {color: #E6FFFFFF; font-family: 'Open Sans'; font-size: 12px; font-weight: 400; "
                          "font-style: blod; line-height: 16px; background-color: #0AFFFFFF; border-radius: 10px; "
                          "border: 1px solid #26000000;}";
int const FiberItem = 4;
int const SlotHeight = 50;
}

void SetComboBoxItemEnabled(QComboBox *Combo, int Row, bool Enabled)
{
    auto *Model = qobject_cast<QStandardItemModel *>(Combo->model());
    QStandardItem *Item = Model == nullptr ? nullptr : Model->item(Row, 0);
    if (Item == nullptr)
        return;
    Qt::ItemFlags Flags = Item->flags();
    if (Enabled)
        Flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    else
        Flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Item->setFlags(Flags);
}

CLASS_DEVICE_CONFIGURATION::CLASS_DEVICE_CONFIGURATION(QWidget *Parent, int DeviceType)
    : QWidget(Parent), Grid(new QGridLayout)
{
    Init();
    ChooseConfig(DeviceType);
}

void CLASS_DEVICE_CONFIGURATION::Init()
{
    Layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    Layout->setAlignment(Qt::AlignTop);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Title = new QLabel("Configuration", this);
    Title->setAlignment(Qt::AlignTop);
    Title->setFixedWidth(100);
    Layout->addWidget(Title);

    auto *Frame = new QFrame(this);
    Frame->setFixedHeight(310);
    Grid->setAlignment(Qt::AlignTop);
    Frame->setLayout(Grid);
    Layout->addWidget(Frame, 30);

    auto *Units = new QVBoxLayout;
    Units->setAlignment(Qt::AlignCenter);
    Vpu = new QSpinBox(this);
    Ipu = new QSpinBox(this);
    QList<QPair<QString, QSpinBox *>> const Groups = {{"Video Processing Unit", Vpu}, {"Image Processing Unit", Ipu}};
    for (auto const &Group : Groups)
    {
        Group.second->setObjectName(Group.first);
        Group.second->setAccessibleName(Group.first);
        auto *Column = new QVBoxLayout;
        Column->addWidget(new QLabel(Group.first, this));
        Column->addWidget(Group.second);
        Units->addLayout(Column);
        connect(Group.second, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &CLASS_DEVICE_CONFIGURATION::SIGNAL_RequestUpdate, Qt::QueuedConnection);
    }
    Layout->addLayout(Units, 5);
}

void CLASS_DEVICE_CONFIGURATION::SetNarrow(bool Narrow)
{
    Layout->setDirection(Narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

QList<int> CLASS_DEVICE_CONFIGURATION::SlotChoices(int DeviceType)
{
    DEVICE_T_DEVICE_CONFIG const &Config = DEVICE_DeviceConfig(DeviceType);
    bool const Six = Config.SixInputGrid != 0;
    QList<int> Counts;
    for (int i = 0; i < INPUT_SLOTS; ++i)
        Counts << ((i < (Six ? INPUT_SLOTS : 4) && (Config.InputSlots & (1 << i))) ? DEVICE_InputCardChoices.size()
                                                                                   : 0);
    for (int j = 0; j < OUTPUT_SLOTS; ++j)
        Counts << ((j < (Six ? OUTPUT_SLOTS : 4) && (Config.OutputSlots & (1 << j))) ? DEVICE_OutputCardChoices.size()
                                                                                     : 0);
    Counts << DEVICE_MocCardChoices.size();
    return Counts;
}

QList<int> CLASS_DEVICE_CONFIGURATION::Defaults(int DeviceType)
{
    DEVICE_T_DEVICE_CONFIG const &Config = DEVICE_DeviceConfig(DeviceType);
    QList<int> Initial;
    for (int i = 0; i < INPUT_SLOTS; ++i)
        Initial << Config.InitialInputs[i];
    for (int j = 0; j < OUTPUT_SLOTS; ++j)
        Initial << Config.InitialOutputs[j];
    Initial << Config.InitialMultiviewer << Config.VpuInitial << Config.IpuInitial;
    QList<int> Empty;
    for (int i = 0; i < SLOT_COUNT + 2; ++i)
        Empty << -1;
    return Applied(DeviceType, Empty, Initial);
}

QList<int> CLASS_DEVICE_CONFIGURATION::Applied(int DeviceType, QList<int> State, QList<int> const &Values)
{
    DEVICE_T_DEVICE_CONFIG const &Config = DEVICE_DeviceConfig(DeviceType);
    QList<int> const Counts = SlotChoices(DeviceType);
    // A combo box takes an index of one of its items, else none (-1).
    for (int i = 0; i < SLOT_COUNT && i < Values.size(); ++i)
        State[i] = Values.at(i) >= 0 && Values.at(i) < Counts.at(i) ? Values.at(i) : -1;
    // A spin box keeps its value within its range.
    if (Values.size() > SLOT_COUNT)
        State[SLOT_COUNT] = qBound(Config.VpuMin, Values.at(SLOT_COUNT), Config.VpuMax);
    if (Values.size() > SLOT_COUNT + 1)
        State[SLOT_COUNT + 1] = qBound(Config.IpuMin, Values.at(SLOT_COUNT + 1), Config.IpuMax);
    return State;
}

void CLASS_DEVICE_CONFIGURATION::ChooseConfig(int DeviceType)
{
    DEVICE_T_DEVICE_CONFIG const &Config = DEVICE_DeviceConfig(DeviceType);
    InitConnectors(DeviceType);
    Vpu->setRange(Config.VpuMin, Config.VpuMax);
    Vpu->setValue(Config.VpuInitial);
    Ipu->setRange(Config.IpuMin, Config.IpuMax);
    Ipu->setValue(Config.IpuInitial);

    QList<int> const Counts = SlotChoices(DeviceType);
    for (int Slot = 0; Slot < MOC_SLOT; ++Slot)
    {
        int const Number = Slot < INPUT_SLOTS ? Slot + 1 : Slot - INPUT_SLOTS + 1;
        if (Counts.at(Slot) > 0)
            CreateConnector(
                QString(Slot < INPUT_SLOTS ? "Input Connector Card %1" : "Output Connector Card %1").arg(Number), Slot,
                LayoutOfSlot[Slot], false);
        else
            CreateEmptyConnector(LayoutOfSlot[Slot]);
    }
    CreateConnector("Framelock + LAN + MVW 1 & 2", MOC_SLOT, LayoutOfSlot[MOC_SLOT], true);
    // A slot without a choice shows no combo box (its index stays -1).
    for (int Slot = 0; Slot < SLOT_COUNT; ++Slot)
        if (Counts.at(Slot) == 0)
            Combos.at(Slot)->hide();

    for (int Slot = 0; Slot < MOC_SLOT; ++Slot)
    {
        QComboBox *Combo = Combos.at(Slot);
        if (Combo->count() == 0)
            continue;
        if (Config.HdmiFiberDisabled)
            SetComboBoxItemEnabled(Combo, FiberItem, false);
        int const Initial = Slot < INPUT_SLOTS ? Config.InitialInputs[Slot] : Config.InitialOutputs[Slot - INPUT_SLOTS];
        Combo->setCurrentIndex(Initial);
    }
    Combos.at(MOC_SLOT)->setCurrentIndex(Config.InitialMultiviewer);
    Vpu->setEnabled(Config.UnitsEditable != 0);
    Ipu->setEnabled(Config.UnitsEditable != 0);
}

QVBoxLayout *CLASS_DEVICE_CONFIGURATION::CreateSlotFrame(int Row, int Column)
{
    auto *Frame = new QWidget(this);
    Frame->setAttribute(Qt::WA_StyledBackground);
    auto *Layout = new QVBoxLayout(Frame);
    Frame->setStyleSheet(FrameStyle);
    Frame->setFixedHeight(SlotHeight);
    Grid->addWidget(Frame, Row, Column);
    Frames.append(Frame);
    SlotLayouts.append(Layout);
    return Layout;
}

void CLASS_DEVICE_CONFIGURATION::InitConnectors(int DeviceType)
{
    bool const Six = DEVICE_DeviceConfig(DeviceType).SixInputGrid != 0;
    int const PlacedInputs = Six ? INPUT_SLOTS : 4;
    for (int i = 0; i < INPUT_SLOTS; ++i)
    {
        Combos.append(new QComboBox(this));
        // The four-input grid has no place for input slots 5 and 6.
        if (i < PlacedInputs)
            LayoutOfSlot[i] = CreateSlotFrame(i / 2, i % 2);
    }
    CreateFixedConnector(3, Six);
    for (int j = 0; j < OUTPUT_SLOTS; ++j)
    {
        Combos.append(new QComboBox(this));
        if (!Six && j == OUTPUT_SLOTS - 1)
            break;
        LayoutOfSlot[INPUT_SLOTS + j] = CreateSlotFrame(j, 3);
    }
    Combos.append(new QComboBox(this));
    LayoutOfSlot[MOC_SLOT] = CreateSlotFrame(Six ? 3 : 2, 1);
}

void CLASS_DEVICE_CONFIGURATION::CreateConnector(QString const &Title, int Slot, QVBoxLayout *Layout, bool Multiviewer)
{
    QComboBox *Combo = Combos.at(Slot);
    // Named by its slot, not by the card it shows.
    Combo->setAccessibleName(Title);
    if (Layout != nullptr)
    {
        auto *Label = new QLabel(Title, this);
        Label->setStyleSheet(TitleStyle);
        Layout->addSpacing(5);
        Layout->addWidget(Label, 0, Qt::AlignHCenter);
        Layout->setSpacing(0);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->addWidget(Combo, 5, Qt::AlignHCenter);
        Layout->addSpacing(5);
    }
    Combo->setStyleSheet("QComboBox {font-size: 12px;}");
    connect(Combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLASS_DEVICE_CONFIGURATION::SIGNAL_RequestUpdate, Qt::QueuedConnection);
    QStringList const &Items =
        Multiviewer ? DEVICE_MocCardChoices : (Slot < INPUT_SLOTS ? DEVICE_InputCardChoices : DEVICE_OutputCardChoices);
    Combo->addItems(Items);
}

void CLASS_DEVICE_CONFIGURATION::CreateEmptyConnector(QVBoxLayout *Layout)
{
    if (Layout == nullptr)
        return;
    auto *Label = new QLabel("Not Available", this);
    Label->setStyleSheet(TitleStyle);
    Layout->addWidget(Label, 0, Qt::AlignCenter);
}

void CLASS_DEVICE_CONFIGURATION::CreateFixedConnector(int Row, bool SixInputs)
{
    int const LabelRow = SixInputs ? Row : Row - 1;
    auto *Usb = new QLabel("USB + Sync", this);
    SetStyleLabel(Usb);
    Grid->addWidget(Usb, LabelRow, 0);

    auto *Power = new QHBoxLayout;
    auto *Psu1 = new QLabel(QString("PSU %1").arg(1), this);
    auto *Psu2 = new QLabel(SixInputs ? QString("PSU %1").arg(2) : QString(), this);
    SetStyleLabel(Psu1);
    if (SixInputs)
        SetStyleLabel(Psu2);
    Power->addWidget(Psu1);
    Power->addWidget(Psu2);
    Grid->addLayout(Power, LabelRow + 1, 0);

    auto *Other = new QHBoxLayout;
    auto *Psu3 = new QLabel(QString("PSU %1").arg(3), this);
    auto *Gpio = new QLabel("GPIO + DANTE", this);
    SetStyleLabel(Psu3);
    SetStyleLabel(Gpio);
    Other->addWidget(Psu3);
    Other->addWidget(Gpio);
    Grid->addLayout(Other, LabelRow + 1, 1);
}

void CLASS_DEVICE_CONFIGURATION::SetStyleLabel(QLabel *Label)
{
    Label->setFixedHeight(SlotHeight);
    Label->setStyleSheet(FixedStyle);
    Label->setAlignment(Qt::AlignCenter);
}

QList<int> CLASS_DEVICE_CONFIGURATION::GetListOfSelectedCardsTypes() const
{
    QList<int> Cards;
    for (QComboBox *Combo : Combos)
        Cards.append(Combo->currentIndex());
    return Cards;
}

int CLASS_DEVICE_CONFIGURATION::GetVPUValue() const
{
    return Vpu->value();
}

int CLASS_DEVICE_CONFIGURATION::GetIPUValue() const
{
    return Ipu->value();
}

void CLASS_DEVICE_CONFIGURATION::SetSelectedCards(QList<int> const &Cards)
{
    for (int i = 0; i < Cards.size() && i < Combos.size(); ++i)
        Combos.at(i)->setCurrentIndex(Cards.at(i));
}

void CLASS_DEVICE_CONFIGURATION::SetVPUValue(int Value)
{
    Vpu->setValue(Value);
}

void CLASS_DEVICE_CONFIGURATION::SetIPUValue(int Value)
{
    Ipu->setValue(Value);
}

void CLASS_DEVICE_CONFIGURATION::SetGroupValidity(int First, int Last, QBitArray const &Bits)
{
    for (int Slot = First; Slot <= Last; ++Slot)
    {
        QComboBox *Combo = Combos.at(Slot);
        if (Combo->currentIndex() == -1)
            continue;
        for (int j = 0; j < Bits.size() && j < Combo->count(); ++j)
            SetComboBoxItemEnabled(Combo, j, Bits.testBit(j));
    }
}

void CLASS_DEVICE_CONFIGURATION::SetInputPlugValidity(QBitArray const &Bits)
{
    SetGroupValidity(0, INPUT_SLOTS - 1, Bits);
}

void CLASS_DEVICE_CONFIGURATION::SetOutputPlugValidity(QBitArray const &Bits)
{
    SetGroupValidity(INPUT_SLOTS, MOC_SLOT - 1, Bits);
}

void CLASS_DEVICE_CONFIGURATION::SetMocPlugValidity(QBitArray const &Bits)
{
    SetGroupValidity(MOC_SLOT, MOC_SLOT, Bits);
}
