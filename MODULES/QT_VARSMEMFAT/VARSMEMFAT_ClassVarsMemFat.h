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
#include <QThread>

class CLASS_ABSTRACT_VARS_BANK;
class CLASS_VARS;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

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
    // Exit path: every pending save and erase of every bank is written, then
    // the bank thread is quit and waited for. Safe to call more than once.
    void FlushAndStopBanks();
    void EraseBanks(QString const &BankName);
    bool BanksHaveBeenErased(QString const &BankName) const;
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
