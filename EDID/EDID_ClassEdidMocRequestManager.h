#ifndef EDID_CLASSEDIDMOCREQUESTMANAGER_H
#define EDID_CLASSEDIDMOCREQUESTMANAGER_H

// The decoded EDIDs of the plugs of the two monitoring outputs.

#include "EDID/EDID_ClassEdidPlugRequestManager.h"

class CLASS_EDID_MOC_REQUEST_MANAGER : public CLASS_EDID_PLUG_REQUEST_MANAGER
{
public:
    explicit CLASS_EDID_MOC_REQUEST_MANAGER(QObject *Parent = nullptr);
};

// Decodes one plug's EDID into its status variables.
void EdidMoc_UpdatePlugInfo(QByteArray const &Data, int MocOutput, int Plug, int SizeCode);

#endif
