/*
 * Each change sets the bit of its widget and starts the timer if it is idle; the tick then copies
 * the current settings of the marked widgets, so the status takes the value at tick time and skips
 * the intermediate ones. The setting and the status of a twin are addressed by the same linear
 * widget index.
 */
#include "MTVW_ClassMtvwWidgetManager.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

namespace
{
constexpr int UpdateIntervalMs = 100;

int WidgetCount()
{
    return IDX_MTVW_OUTPUT_WIDGET_Desc->GetNumberOfItems();
}
}

CLASS_MTVW_WIDGET_MANAGER::CLASS_MTVW_WIDGET_MANAGER(QObject *Parent)
    : QObject(Parent), UpdateTimer(QString(), UpdateIntervalMs, this), PendingWidgets(WidgetCount())
{
    // Show-OSD and source changes mark the widget as well, although Twins holds no pair for them.
    for (CLASS_VARS *Var :
         {static_cast<CLASS_VARS *>(xMTVW_WIDGET_ENABLE_Desc), static_cast<CLASS_VARS *>(xMTVW_WIDGET_SHOW_OSD_Desc),
          static_cast<CLASS_VARS *>(xMTVW_WIDGET_SOURCE_Desc), static_cast<CLASS_VARS *>(xMTVW_WIDGET_POSH_Desc),
          static_cast<CLASS_VARS *>(xMTVW_WIDGET_POSV_Desc), static_cast<CLASS_VARS *>(xMTVW_WIDGET_SIZEH_Desc),
          static_cast<CLASS_VARS *>(xMTVW_WIDGET_SIZEV_Desc)})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_MTVW_WIDGET_MANAGER::SLOT_UpdateStatus,
                Qt::QueuedConnection);
    Twins = {{xMTVW_WIDGET_ENABLE_Desc, xMTVW_WIDGET_STATUS_ENABLE_Desc},
             {xMTVW_WIDGET_POSH_Desc, xMTVW_WIDGET_STATUS_POSH_Desc},
             {xMTVW_WIDGET_POSV_Desc, xMTVW_WIDGET_STATUS_POSV_Desc},
             {xMTVW_WIDGET_SIZEH_Desc, xMTVW_WIDGET_STATUS_SIZEH_Desc},
             {xMTVW_WIDGET_SIZEV_Desc, xMTVW_WIDGET_STATUS_SIZEV_Desc}};
    connect(&UpdateTimer, &CLASS_PRECONFIG_TIMER::timeout, this, &CLASS_MTVW_WIDGET_MANAGER::TimerEvent,
            Qt::QueuedConnection);
    PendingWidgets.fill(true);
    UpdateTimer.start();
}

CLASS_MTVW_WIDGET_MANAGER::~CLASS_MTVW_WIDGET_MANAGER() = default;

void CLASS_MTVW_WIDGET_MANAGER::SLOT_UpdateStatus(CLASS_VARS *, QStringList const &, int linearIndex, QVariant const &)
{
    if (linearIndex < 0 || linearIndex >= PendingWidgets.size())
        return;
    PendingWidgets.setBit(linearIndex);
    // A running timer is not restarted, so steady changes cannot hold back the copy.
    if (!UpdateTimer.isActive())
        UpdateTimer.start();
}

void CLASS_MTVW_WIDGET_MANAGER::TimerEvent()
{
    QStringList const &Src = VAR_EVT_SRC_INTERNAL;
    // The second bound protects PendingWidgets, whose size was fixed at construction while the
    // count is read anew.
    for (int Widget = 0; Widget < WidgetCount() && Widget < PendingWidgets.size(); ++Widget)
    {
        if (!PendingWidgets.testBit(Widget))
            continue;
        // The bit does not tell which setting changed, so every pair is copied.
        for (T_TWIN const &Twin : Twins)
            Twin.Status->LinearSet(Src, Twin.Setting->LinearGet(Src, Widget, QString()), Widget, QString());
        PendingWidgets.clearBit(Widget);
    }
}
