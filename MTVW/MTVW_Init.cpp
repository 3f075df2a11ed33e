#include "MTVW_Init.h"

#include "MTVW_ClassMtvwMocInfo.h"
#include "MTVW_ClassMtvwWidgetManager.h"

#include "catalogue/internal/CATALOGUE_InternalCallbacks.h"

namespace
{
CLASS_MTVW_WIDGET_MANAGER *WidgetManager = nullptr;
}

void MTVW_Init(QCoreApplication &)
{
    MtvwMonitorObj = new CLASS_MTVW_MOC_INFO(nullptr);
    WidgetManager = new CLASS_MTVW_WIDGET_MANAGER(nullptr);
    // The widget-source callback reaches the information object through its
    // signal, queued to its own slot.
    VarInt_MtvwEnableSource() = [](int Source, int Output, bool Enable) {
        if (MtvwMonitorObj != nullptr)
            emit MtvwMonitorObj->SIGNAL_EnableSource(Source, Output, Enable);
    };
}
