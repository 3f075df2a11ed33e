#ifndef MISC_INIT_H
#define MISC_INIT_H

// Start-up of the housekeeping.

#include <functional>
#include <memory>

class CLASS_BANK_FLUSH;
class QCoreApplication;
class QThread;

// Connects the services that earlier start-up code calls: the updater version
// recorded with the main bank and the computer module's name and type.
// Called before the variable manager starts.
void MISC_RegisterServices();

// Registers the services, then creates the start-up synchronisation object,
// the requests handler and the PCIe slot owner, in this order, in the main
// thread. The arguments are not used.
void MISC_Init(bool Updater, QCoreApplication &Application, QThread *Thread);

// Waits for the usage counters' start-up writes, which run in the background
// (called before the program ends).
void MISC_FinishStartWrites();

// A factory reset asked for or running is done now, for a stop (the banks'
// flushes awaited through Wait); false when none was.
// Between is called between the reset's steps.
bool MISC_FinishFactoryReset(std::function<void(std::shared_ptr<CLASS_BANK_FLUSH> const &)> const &Wait,
                             std::function<void()> const &Between = nullptr);
// A factory reset is asked for or runs.
bool MISC_FactoryResetUnderWay();
// What is said of a factory reset that the process's end cuts short (Why:
// how it ends), as the next start finds it (the banks frozen first, see
// VARSMEMFAT_FreezeStores); empty when none is under way.
QString MISC_FactoryResetCutText(QString const &Why);

#endif
