#ifndef MTVW_CLASSMTVWWIDGETMANAGER_H
#define MTVW_CLASSMTVWWIDGETMANAGER_H

// Copies the settings of the multiviewer widgets (enable, position, size)
// into their status twins, 100 ms after the first change of a burst; every
// widget is copied once 100 ms after construction.

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "PRECONFIG/PRECONFIG_ClassTimer.h"

class CLASS_VARS;

class CLASS_MTVW_WIDGET_MANAGER : public QObject
{
public:
    explicit CLASS_MTVW_WIDGET_MANAGER(QObject *Parent = nullptr);
    ~CLASS_MTVW_WIDGET_MANAGER() override;

    void SLOT_UpdateStatus(CLASS_VARS *Var, QStringList const &Sources, int linearIndex, QVariant const &Value);
    void TimerEvent();

    CLASS_PRECONFIG_TIMER const &GetUpdateTimer() const { return UpdateTimer; }

private:
    struct T_TWIN
    {
        CLASS_VARS *Setting;
        CLASS_VARS *Status;
    };

    CLASS_PRECONFIG_TIMER UpdateTimer;
    QBitArray PendingWidgets; // one bit per linear index of IDX_MTVW_OUTPUT_WIDGET
    QVector<T_TWIN> Twins; // in copy order
};

#endif
