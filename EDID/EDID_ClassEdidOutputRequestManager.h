#ifndef EDID_CLASSEDIDOUTPUTREQUESTMANAGER_H
#define EDID_CLASSEDIDOUTPUTREQUESTMANAGER_H

// The decoded EDIDs of the plugs of the 24 outputs.

#include "EDID/EDID_ClassEdidPlugRequestManager.h"

class CLASS_EDID_OUTPUT_REQUEST_MANAGER : public CLASS_EDID_PLUG_REQUEST_MANAGER
{
public:
    explicit CLASS_EDID_OUTPUT_REQUEST_MANAGER(QObject *Parent = nullptr);
};

// Decodes one plug's EDID into its status variables.
void EdidOut_UpdatePlugInfo(QByteArray const &Data, int Output, int Plug, int SizeCode);

#endif
