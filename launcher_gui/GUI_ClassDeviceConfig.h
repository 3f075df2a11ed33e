#ifndef GUI_CLASSDEVICECONFIG_H
#define GUI_CLASSDEVICECONFIG_H

// The "Configuration" block of a setup form: the card slots of one device
// type, its fixed slots and the two processing-unit counts.

#include <QBitArray>
#include <QList>
#include <QWidget>

class QComboBox;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

// Enables (and makes selectable) or disables one item of a combo box.
void SetComboBoxItemEnabled(QComboBox *Combo, int Row, bool Enabled);

class CLASS_DEVICE_CONFIGURATION : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        SLOT_COUNT = 12,
        INPUT_SLOTS = 6,
        OUTPUT_SLOTS = 5,
        MOC_SLOT = 11
    };

    CLASS_DEVICE_CONFIGURATION(QWidget *Parent, int DeviceType);

    // The number of card choices of each of the 12 slots of a device type
    // (0 for a slot that offers none).
    static QList<int> SlotChoices(int DeviceType);
    // What a freshly built configuration of DeviceType holds: the 12 slot
    // indexes, then the VPU and IPU counts.
    static QList<int> Defaults(int DeviceType);
    // Values as such a configuration takes them: Applied(DeviceType, State,
    // Values) is State after SetSelectedCards with the first 12 of Values,
    // SetVPUValue with the 13th and SetIPUValue with the 14th, each when
    // there.
    static QList<int> Applied(int DeviceType, QList<int> State, QList<int> const &Values);

    void Init();
    // In a narrow window the caption, the cards and the unit counts go one
    // below the other.
    void SetNarrow(bool Narrow);
    void ChooseConfig(int DeviceType);
    void InitConnectors(int DeviceType);
    void CreateConnector(QString const &Title, int Slot, QVBoxLayout *Layout, bool Multiviewer);
    void CreateEmptyConnector(QVBoxLayout *Layout);
    void CreateFixedConnector(int Row, bool SixInputs);
    void SetStyleLabel(QLabel *Label);

    QList<int> GetListOfSelectedCardsTypes() const;
    int GetVPUValue() const;
    int GetIPUValue() const;
    void SetSelectedCards(QList<int> const &Cards);
    void SetVPUValue(int Value);
    void SetIPUValue(int Value);
    void SetInputPlugValidity(QBitArray const &Bits);
    void SetOutputPlugValidity(QBitArray const &Bits);
    void SetMocPlugValidity(QBitArray const &Bits);

    QComboBox *SlotCombo(int Slot) const { return Combos.value(Slot); }
    QSpinBox *VpuSpinBox() const { return Vpu; }
    QSpinBox *IpuSpinBox() const { return Ipu; }

signals:
    void SIGNAL_RequestUpdate();

private:
    void SetGroupValidity(int First, int Last, QBitArray const &Bits);
    QVBoxLayout *CreateSlotFrame(int Row, int Column);

    QBoxLayout *Layout = nullptr;
    QGridLayout *Grid;
    QList<QComboBox *> Combos;
    QList<QWidget *> Frames;
    QList<QVBoxLayout *> SlotLayouts;
    QVBoxLayout *LayoutOfSlot[SLOT_COUNT] = {};
    QSpinBox *Vpu = nullptr;
    QSpinBox *Ipu = nullptr;
};

#endif
