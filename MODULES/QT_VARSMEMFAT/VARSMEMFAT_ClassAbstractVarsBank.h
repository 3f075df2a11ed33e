#ifndef VARSMEMFAT_CLASSABSTRACTVARSBANK_H
#define VARSMEMFAT_CLASSABSTRACTVARSBANK_H

// Base of the memory banks that keep persistent variables: a name, a validity
// flag and the slots the memory directory drives.

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>

class CLASS_VARS;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

class CLASS_ABSTRACT_VARS_BANK : public QObject
{
    Q_OBJECT
public:
    CLASS_ABSTRACT_VARS_BANK(QString const &BankName, QObject *Parent);
    ~CLASS_ABSTRACT_VARS_BANK() override;

    QString const &GetBankName() const { return BankName; }
    bool GetBankValidity() const { return BankValidity.load(std::memory_order_acquire); }
    void SetBankValidity(bool Valid) { BankValidity.store(Valid, std::memory_order_release); }

    // A variable's save request, in the requester's thread: notes it and
    // queues SaveVar to the bank unless a save of it is already on its way.
    void RequestSave(CLASS_VARS *Var);
    // Called in the requester's thread the moment a variable asks for a save,
    // before the queued SaveVar reaches the bank; must be thread-safe. False
    // when the bank will write the request without another SaveVar.
    virtual bool NoteSaveRequest(CLASS_VARS *Var);
    // Called in the requester's thread when an erase is queued: saves asked
    // for after it need a SaveVar behind the erase.
    virtual void NoteEraseRequest(CLASS_VARS *Var);
    // A flush is on its way to the bank (from any thread): work that can
    // wait (the descriptions) does not start before it. FlushPendingSaves
    // clears it.
    void NoteFlushRequest() { FlushAsked.store(true); }
    bool IsFlushAsked() const { return FlushAsked.load(); }
    // The variable of this bank was asked to be stored and is not in place
    // yet (from any thread).
    virtual bool IsUnstored(CLASS_VARS *) const { return false; }
    // An erase has put the bank's settings away: a start finds none.
    virtual bool SettingsPutAway() const { return false; }
    // The first step of an erase: its settings renamed out of the way, not
    // synced (EraseAll does the rest); on the bank's thread. 0 or the error.
    virtual int PutSettingsAway() { return 0; }

public slots:
    virtual bool EraseAll() = 0;
    virtual bool LoadAll(QHash<QString, CLASS_VARS_INDEX const *> const *IndexList = nullptr,
                         QHash<QString, CLASS_VARS_ENUM const *> const *EnumList = nullptr) = 0;
    virtual bool RecallDone() = 0;
    virtual bool AddVar(CLASS_VARS *VarToAdd) = 0;
    virtual void EraseVar(CLASS_VARS *VarToErase) = 0;
    virtual bool RecallVar(CLASS_VARS *VarToRecall) = 0;
    virtual void SaveVar(CLASS_VARS *VarToSave) = 0;
    // Writes every pending save and erase at once, whatever the intervals.
    virtual void FlushPendingSaves();

signals:
    void EraseVarRequest(CLASS_VARS *varToErase);
    void EraseAllRequest();
    void EraseAllIsDone(QString const &bankName, bool status);
    void LoadAllIsDone(QString const &bankName, bool status);
    void RecallVarIsDone(QString const &bankName, bool status);
    void SaveVarIsDone(QString const &bankName, bool status);

protected:
    std::atomic<bool> FlushAsked{false};

private:
    QString BankName;
    std::atomic<bool> BankValidity{false};
};

#endif
