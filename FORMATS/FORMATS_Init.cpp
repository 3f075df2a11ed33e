#include "FORMATS/FORMATS_Init.h"

#include "FORMATS/FORMATS_ClassCustomFormatsMonitor.h"

namespace
{
CLASS_CUSTOMFORMATS_MONITOR *CustomFormatsMonitorObj = nullptr;
}

void FORMATS_Init(QCoreApplication &)
{
    CustomFormatsMonitorObj = new CLASS_CUSTOMFORMATS_MONITOR(nullptr);
}

void FORMATS_Del(QCoreApplication &)
{
    delete CustomFormatsMonitorObj;
    CustomFormatsMonitorObj = nullptr;
}
