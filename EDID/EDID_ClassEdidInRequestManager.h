#ifndef EDID_CLASSEDIDINREQUESTMANAGER_H
#define EDID_CLASSEDIDINREQUESTMANAGER_H

// The input EDIDs once installed: preferred-timing rewrites from a custom
// format or a template (through the store request), the templates no EDID
// can hold, the archive copy of every input EDID and its decoded status, from
// the end of the start-up synchronisation on.

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
struct _FORMAT_PARAMETERS;

class CLASS_EDID_IN_REQUEST_MANAGER : public QObject
{
public:
    explicit CLASS_EDID_IN_REQUEST_MANAGER(QObject *Parent = nullptr);

    // Change handlers (the arguments of CLASS_VARS::SIGNAL_NewValueEvent).
    void EditEdidPrefFormatFromCustomSlotRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                 QVariant const &Value);
    void EditEdidPrefFormatFromTemplateRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                               QVariant const &Value);
    void NewEdidDataStatusAvailable(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                    QVariant const &Value);
    void NewEdidDataSizeStatus(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    // The templates 4096 pixels wide or more are marked unusable on every plug.
    void UpdateEdidPrefFormatFromTemplate();
    // Archive copy and decoding of every plug.
    void SLOT_SynchroFinished() const;

private:
    // Hands the plug's EDID, rewritten from Format, to the store request.
    void StoreRewrite(int Input, int Plug, _FORMAT_PARAMETERS const &Format);
};

// Decodes an input plug's EDID into its status variables and validity.
void EdidIn_UpdatePlugInfo(QByteArray const &Data, int Input, int Plug, int SizeCode);

#endif
