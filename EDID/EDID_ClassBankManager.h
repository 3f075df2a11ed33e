#ifndef EDID_CLASSBANKMANAGER_H
#define EDID_CLASSBANKMANAGER_H

// The EDID bank: 100 user slots and 22 protected slots refilled from the
// factory files at every start. Serves the delete requests and decodes a slot
// into its status variables whenever its bytes change.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_EDID_BANK_MANAGER : public QObject
{
public:
    explicit CLASS_EDID_BANK_MANAGER(QObject *Parent = nullptr);

    // Request handlers (the arguments of CLASS_VARS::SIGNAL_NewValueEvent).
    void DeleteRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void DeleteAllRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void NewEdidSavedRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    // Loads the factory files into the protected slots, then decodes every slot.
    void Refresh();
};

// Folder of the factory files, relative to the session folder.
extern QString const EdidBank_FactoryFolder;
// File name of a protected slot's factory EDID; empty for a slot without one.
QString EdidBank_FactoryFileName(unsigned int Slot);

// Empties a slot: not available, 512 bytes 0xFF, empty label; the size code stays.
void EdidBank_ClearSlot(unsigned int Slot);
// Decodes the leading bytes that the size code gives into the slot's status.
void EdidBank_UpdateSlotInfo(QByteArray const &Data, int Slot, int SizeCode);

#endif
