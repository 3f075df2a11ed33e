#ifndef VARSMEMFAT_CLASSVARSMEMFAT_H
#define VARSMEMFAT_CLASSVARSMEMFAT_H

// Memory directory: knows every bank and every persistent variable, hands each
// variable to the banks its persistence description supports, drives loading
// and recall at start-up and owns the thread the banks save on afterwards.

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class CLASS_ABSTRACT_VARS_BANK;
class CLASS_VARS;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

// A flush of every bank on its way: done once each bank has written what it
// had to write.
class CLASS_BANK_FLUSH
{
public:
    explicit CLASS_BANK_FLUSH(int Banks);
    ~CLASS_BANK_FLUSH();
    CLASS_BANK_FLUSH(CLASS_BANK_FLUSH const &) = delete;
    CLASS_BANK_FLUSH &operator=(CLASS_BANK_FLUSH const &) = delete;

    bool IsDone() const { return Left.load() <= 0; }
    // Readable (poll(2)) once the flush is done.
    int DoneFd() const { return Fd; }
    // Returns once it is done.
    void Wait() const;
    // One bank has written what it had to.
    void BankDone();

private:
    std::atomic<int> Left;
    int Fd;
};

class CLASS_VARS_MEM_FAT : public QObject
{
public:
    explicit CLASS_VARS_MEM_FAT(QObject *Parent = nullptr);
    // Quits and waits the bank thread; the banks must still exist.
    ~CLASS_VARS_MEM_FAT() override;

    void AddBank(CLASS_ABSTRACT_VARS_BANK *Bank);
    void AddVar(CLASS_VARS *Var);
    void LoadBank(QString const &BankName, QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                  QHash<QString, CLASS_VARS_ENUM const *> const *EnumList);
    void LoadAllBank(QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                     QHash<QString, CLASS_VARS_ENUM const *> const *EnumList);
    void RecallBank(QString const &BankName);
    void RecallAll();
    void SwitchToSaveMode();
    void SetVarSaveState(CLASS_VARS *Var, bool Save);
    void StopBankOperation();
    // Writes every pending save and erase of every bank now and returns when
    // they are on disk (before reboot, shutdown and erase).
    void FlushBanks();
    // The same, left to run: each bank's flush is queued behind what its
    // thread has to do already (a bank not on a running thread is flushed
    // before this returns).
    std::shared_ptr<CLASS_BANK_FLUSH> StartFlush();
    // Quits and waits the bank thread. Safe to call more than once.
    void StopBankThread();
    // Exit path: every pending save and erase of every bank is written, then
    // the bank thread is quit and waited for. Safe to call more than once.
    void FlushAndStopBanks();
    void EraseBanks(QString const &BankName);
    // Erases the bank now, on its thread, and returns once it is done:
    // whether it was erased (BanksHaveBeenErased tells it as well).
    bool EraseBanksNow(QString const &BankName);
    bool BanksHaveBeenErased(QString const &BankName) const;
    // A factory reset's commit queued to the banks' thread (done now when it
    // does not run): the banks of BankNames put away and the settings of
    // the held store group Group in the others stored, as one intent a
    // start finds whole or not at all; then the erase of each bank of
    // BankNames, and a flush behind them: once it is done, so are they
    // (BanksHaveBeenErased tells it once the main thread has taken their
    // word).
    std::shared_ptr<CLASS_BANK_FLUSH> StartReset(QStringList const &BankNames, quint32 Group);
    // Where the reset's intent is: 0 not written, 1 written and its sync
    // not answered, 2 synced (the next start finds the reset done).
    int ResetState() const;
    // Whether the bank's settings are out of the way (its erase renamed
    // them): a start finds none of them. From any thread.
    bool SettingsPutAway(QString const &BankName) const;
    // Whether the variable was asked to be stored and is not in place in one
    // of its banks yet (from any thread).
    bool IsUnstored(CLASS_VARS *Var) const;
    void EraseAllBanks();
    bool AllBanksHaveBeenErased() const;
    void BankEraseDone(QString const &BankName, bool Status);

    QThread *GetBankThread() { return &BankThread; }

private:
    void ConnectSaveRequest(CLASS_VARS *Var, CLASS_ABSTRACT_VARS_BANK *Bank);
    int BankPosition(QString const &BankName) const;

    QList<CLASS_ABSTRACT_VARS_BANK *> Banks;
    QList<CLASS_VARS *> Vars;
    QBitArray EraseDone;
    QThread BankThread;
};

extern CLASS_VARS_MEM_FAT *VarsMemFatObj;

#endif
