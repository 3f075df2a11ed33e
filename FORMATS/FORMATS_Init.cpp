/*
 * Creates the long-lived objects of the format module and holds them in file-local pointers: the
 * custom-format monitor, then a pair of mode objects for the outputs and another pair for the
 * monitoring outputs. FORMATS_Init overwrites the pointers without looking at them, so it must run
 * once before each FORMATS_Del, which clears them again.
 */
#include "FORMATS/FORMATS_Init.h"

#include "FORMATS/FORMATS_ClassCustomFormatsMonitor.h"
#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatFramelockMode.h"
#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatMasterMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatMasterMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode.h"

namespace
{
CLASS_CUSTOMFORMATS_MONITOR *CustomFormatsMonitorObj = nullptr;
// The creation order of the mode objects of one side is the order in which
// they receive the change signals they share.
CLASS_OUTPUT_FORMAT_MASTER_MODE *OutputFormatMasterModeObj = nullptr;
CLASS_OUTPUT_FORMAT_VIR_MODE *OutputFormatVirModeObj = nullptr;
CLASS_MONITORING_FORMAT_MASTER_MODE *MonitoringFormatMasterModeObj = nullptr;
CLASS_MONITORING_FORMAT_FRAMELOCK_MODE *MonitoringFormatFramelockModeObj = nullptr;

// Takes the pointer by reference so that it ends up null; as delete accepts null, FORMATS_Del may
// run twice or before FORMATS_Init.
template <typename T> void Delete(T *&Object)
{
    delete Object;
    Object = nullptr;
}
}

void FORMATS_Init(QCoreApplication &)
{
    CustomFormatsMonitorObj = new CLASS_CUSTOMFORMATS_MONITOR(nullptr);
    OutputFormatMasterModeObj = new CLASS_OUTPUT_FORMAT_MASTER_MODE(nullptr);
    OutputFormatVirModeObj = new CLASS_OUTPUT_FORMAT_VIR_MODE(nullptr);
    MonitoringFormatMasterModeObj = new CLASS_MONITORING_FORMAT_MASTER_MODE(nullptr);
    MonitoringFormatFramelockModeObj = new CLASS_MONITORING_FORMAT_FRAMELOCK_MODE(nullptr);
}

void FORMATS_Del(QCoreApplication &)
{
    Delete(CustomFormatsMonitorObj);
    Delete(OutputFormatMasterModeObj);
    Delete(OutputFormatVirModeObj);
    Delete(MonitoringFormatMasterModeObj);
    Delete(MonitoringFormatFramelockModeObj);
}
