#ifndef EDID_CLASSINMANAGER_H
#define EDID_CLASSINMANAGER_H

// The EDID each input plug presents: the plug-type default and the stored
// EDID restored at start-up, and the store requests afterwards, which copy
// the request area into the live and the persistent EDID.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_EDID_IN_MANAGER : public QObject
{
public:
    explicit CLASS_EDID_IN_MANAGER(QObject *Parent = nullptr);

    // Every available plug gets its plug-type default, then its stored EDID.
    void InitEdidIn();
    // Installs an EDID on plug (Input, 0); the size code is its byte 126.
    void CreateEdidInput(int Input, QByteArray const &Edid);
    // The store request of the plug at LinearIndex, whatever the value written.
    void SLOT_NewEdidValueStored(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
};

// The bank slot whose EDID a plug type (ENUM_IN_PLUG_TYPE) gets by default:
// -1 for the types without EDID, -2 for a value outside the enumeration.
int EdidIn_DefaultBankSlot(int PlugType);

#endif
