#include "VARSMEMFAT_ClassVarsMemFat.h"

#include "FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "FILE/VARSMEMFAT_ResetIntent.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMEMFAT_ClassAbstractVarsBank.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

static char const MemFatPath[] = "MODULES/QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat";

CLASS_VARS_MEM_FAT *VarsMemFatObj = nullptr;

static void TraceError(char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(MemFatPath) + " " + QString::fromLatin1(Function) + "() Line " +
                           QString::number(Line) + " " + Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

CLASS_VARS_MEM_FAT::CLASS_VARS_MEM_FAT(QObject *Parent) : QObject(Parent)
{
    BankThread.setObjectName(QStringLiteral("THREAD_VARS_MEMFAT_BANKS"));
}

CLASS_VARS_MEM_FAT::~CLASS_VARS_MEM_FAT()
{
    BankThread.quit();
    BankThread.wait();
}

int CLASS_VARS_MEM_FAT::BankPosition(QString const &BankName) const
{
    for (int i = 0; i < Banks.size(); ++i)
        if (Banks.at(i)->GetBankName() == BankName)
            return i;
    return -1;
}

void CLASS_VARS_MEM_FAT::AddBank(CLASS_ABSTRACT_VARS_BANK *Bank)
{
    if (Bank == nullptr)
        return;
    Banks.append(Bank);
    EraseDone.resize(Banks.size());
    EraseDone.clearBit(Banks.size() - 1);
    connect(Bank, &CLASS_ABSTRACT_VARS_BANK::EraseAllIsDone, this, &CLASS_VARS_MEM_FAT::BankEraseDone);
}

void CLASS_VARS_MEM_FAT::AddVar(CLASS_VARS *Var)
{
    if (Var == nullptr)
        return;
    CLASS_ABSTRACT_VARSMEM_INFO const *Info = Var->GetMemInfo();
    if (Info == nullptr)
    {
        TraceError("AddVar", __LINE__, "Can't add variable " + Var->GetVarName() + " because it has no MemInfo");
        return;
    }
    Vars.append(Var);
    for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
        if (Info->IsSupportedBank(Bank->GetBankName()))
            Bank->AddVar(Var);
}

void CLASS_VARS_MEM_FAT::LoadBank(QString const &BankName, QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                                  QHash<QString, CLASS_VARS_ENUM const *> const *EnumList)
{
    int const Position = BankPosition(BankName);
    if (Position >= 0)
        Banks.at(Position)->LoadAll(IndexList, EnumList);
}

void CLASS_VARS_MEM_FAT::LoadAllBank(QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                                     QHash<QString, CLASS_VARS_ENUM const *> const *EnumList)
{
    for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
        Bank->LoadAll(IndexList, EnumList);
}

void CLASS_VARS_MEM_FAT::RecallBank(QString const &BankName)
{
    int const Position = BankPosition(BankName);
    if (Position < 0)
        return;
    CLASS_ABSTRACT_VARS_BANK *Bank = Banks.at(Position);
    for (CLASS_VARS *Var : qAsConst(Vars))
        if (Var->GetMemInfo()->IsSupportedBank(BankName))
            Bank->RecallVar(Var);
}

void CLASS_VARS_MEM_FAT::RecallAll()
{
    for (CLASS_VARS *Var : qAsConst(Vars))
        for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
            if (Var->GetMemInfo()->IsSupportedBank(Bank->GetBankName()) && Bank->RecallVar(Var))
                break;
}

void CLASS_VARS_MEM_FAT::ConnectSaveRequest(CLASS_VARS *Var, CLASS_ABSTRACT_VARS_BANK *Bank)
{
    // Marks the save as pending in the requester's thread and carries the
    // request to the bank thread when no save of the variable is on its way.
    connect(Var, &CLASS_VARS::SIGNAL_SaveVarRequest, Bank, &CLASS_ABSTRACT_VARS_BANK::RequestSave,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
}

void CLASS_VARS_MEM_FAT::SwitchToSaveMode()
{
    for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
    {
        Bank->RecallDone();
        Bank->moveToThread(&BankThread);
        for (CLASS_VARS *Var : qAsConst(Vars))
            if (Var->GetMemInfo()->IsSupportedBank(Bank->GetBankName()))
                ConnectSaveRequest(Var, Bank);
    }
    BankThread.start();
}

void CLASS_VARS_MEM_FAT::SetVarSaveState(CLASS_VARS *Var, bool Save)
{
    if (Var == nullptr || Var->GetMemInfo() == nullptr)
        return;
    for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
    {
        if (!Var->GetMemInfo()->IsSupportedBank(Bank->GetBankName()))
            continue;
        if (Save)
            ConnectSaveRequest(Var, Bank);
        else
        {
            disconnect(Var, &CLASS_VARS::SIGNAL_SaveVarRequest, Bank, &CLASS_ABSTRACT_VARS_BANK::RequestSave);
            emit Bank->EraseVarRequest(Var);
        }
    }
}

void CLASS_VARS_MEM_FAT::StopBankOperation()
{
    BankThread.quit();
}

CLASS_BANK_FLUSH::CLASS_BANK_FLUSH(int Banks) : Left(Banks), Fd(::eventfd(Banks <= 0 ? 1 : 0, EFD_CLOEXEC)) {}

CLASS_BANK_FLUSH::~CLASS_BANK_FLUSH()
{
    if (Fd >= 0)
        ::close(Fd);
}

void CLASS_BANK_FLUSH::BankDone()
{
    if (Left.fetch_sub(1) != 1 || Fd < 0)
        return;
    eventfd_t const One = 1;
    ssize_t const Written = ::write(Fd, &One, sizeof One);
    (void)Written;
}

void CLASS_BANK_FLUSH::Wait() const
{
    while (!IsDone())
    {
        if (Fd < 0)
        {
            QThread::msleep(1);
            continue;
        }
        struct pollfd Done = {Fd, POLLIN, 0};
        ::poll(&Done, 1, -1);
    }
}

std::shared_ptr<CLASS_BANK_FLUSH> CLASS_VARS_MEM_FAT::StartFlush()
{
    QList<CLASS_ABSTRACT_VARS_BANK *> Queued;
    for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
        if (Bank->thread() == &BankThread && BankThread.isRunning())
            Queued.append(Bank);
    auto Flush = std::make_shared<CLASS_BANK_FLUSH>(Queued.size());
    // A bank's part is done once its call has run, or has been dropped
    // undelivered (no application any more): when the call goes.
    class T_BANK_DONE
    {
    public:
        explicit T_BANK_DONE(std::shared_ptr<CLASS_BANK_FLUSH> Of) : Flush(std::move(Of)) {}
        T_BANK_DONE(T_BANK_DONE const &) = delete;
        T_BANK_DONE &operator=(T_BANK_DONE const &) = delete;
        ~T_BANK_DONE() { Flush->BankDone(); }

    private:
        std::shared_ptr<CLASS_BANK_FLUSH> const Flush;
    };
    for (CLASS_ABSTRACT_VARS_BANK *Bank : qAsConst(Banks))
    {
        if (Queued.contains(Bank))
        {
            auto Done = std::make_shared<T_BANK_DONE>(Flush);
            Bank->NoteFlushRequest();
            // Runs after every request already queued to the bank.
            QMetaObject::invokeMethod(
                Bank, [Bank, Done] { Bank->FlushPendingSaves(); }, Qt::QueuedConnection);
        }
        else if (Bank->thread() == QThread::currentThread() || !Bank->thread()->isRunning())
            Bank->FlushPendingSaves();
    }
    return Flush;
}

void CLASS_VARS_MEM_FAT::FlushBanks()
{
    StartFlush()->Wait();
}

void CLASS_VARS_MEM_FAT::StopBankThread()
{
    BankThread.quit();
    BankThread.wait();
}

void CLASS_VARS_MEM_FAT::FlushAndStopBanks()
{
    FlushBanks();
    StopBankThread();
}

void CLASS_VARS_MEM_FAT::EraseBanks(QString const &BankName)
{
    int const Position = BankPosition(BankName);
    if (Position < 0 || EraseDone.testBit(Position))
        return;
    emit Banks.at(Position)->EraseAllRequest();
}

bool CLASS_VARS_MEM_FAT::EraseBanksNow(QString const &BankName)
{
    int const Position = BankPosition(BankName);
    if (Position < 0)
        return false;
    if (EraseDone.testBit(Position))
        return true;
    CLASS_ABSTRACT_VARS_BANK *Bank = Banks.at(Position);
    bool Status = false;
    QMetaObject::Connection const Told = connect(
        Bank, &CLASS_ABSTRACT_VARS_BANK::EraseAllIsDone, Bank,
        [&Status](QString const &, bool Erased) { Status = Erased; }, Qt::DirectConnection);
    if (Bank->thread() == &BankThread && BankThread.isRunning() && QThread::currentThread() != &BankThread)
        QMetaObject::invokeMethod(
            Bank, [Bank] { Bank->EraseAll(); }, Qt::BlockingQueuedConnection);
    else
        Bank->EraseAll();
    disconnect(Told);
    EraseDone.setBit(Position, Status);
    return Status;
}

std::shared_ptr<CLASS_BANK_FLUSH> CLASS_VARS_MEM_FAT::StartReset(QStringList const &BankNames, quint32 Group)
{
    // The erased banks put away and the reset's values of the others, as
    // one intent that a start finds whole or not at all; then each erase.
    QList<CLASS_ABSTRACT_VARS_BANK *> Erased;
    QList<CLASS_VARS_BANK_FILE *> ErasedFiles;
    QList<CLASS_VARS_BANK_FILE *> KeptFiles;
    for (int Position = 0; Position < Banks.size(); ++Position)
    {
        auto *File = qobject_cast<CLASS_VARS_BANK_FILE *>(Banks.at(Position));
        bool const Erase = BankNames.contains(Banks.at(Position)->GetBankName());
        if (Erase && !EraseDone.testBit(Position))
            Erased.append(Banks.at(Position));
        if (File != nullptr && Erase && !EraseDone.testBit(Position))
            ErasedFiles.append(File);
        else if (File != nullptr && !Erase)
            KeptFiles.append(File);
    }
    auto const Reset = [Erased, ErasedFiles, KeptFiles, Group] {
        // A reset held (its intent not stored) erases no bank on disk
        // either: a start finds the settings as they were, not half a reset.
        bool const Stored = CLASS_VARS_BANK_FILE::CommitReset(ErasedFiles, KeptFiles, Group);
        for (CLASS_ABSTRACT_VARS_BANK *Bank : Erased)
        {
            auto *File = qobject_cast<CLASS_VARS_BANK_FILE *>(Bank);
            if (!Stored && File != nullptr && ErasedFiles.contains(File))
                emit Bank->EraseAllIsDone(Bank->GetBankName(), false);
            else
                Bank->EraseAll();
        }
    };
    bool const Queued =
        BankThread.isRunning() && QThread::currentThread() != &BankThread && !Banks.isEmpty() &&
        std::all_of(Banks.cbegin(), Banks.cend(), [this](auto *Bank) { return Bank->thread() == &BankThread; });
    if (Queued)
        QMetaObject::invokeMethod(Banks.first(), Reset, Qt::QueuedConnection);
    else
        Reset();
    return StartFlush();
}

int CLASS_VARS_MEM_FAT::ResetState() const
{
    return BankFile::ResetIntentState();
}

bool CLASS_VARS_MEM_FAT::SettingsPutAway(QString const &BankName) const
{
    int const Position = BankPosition(BankName);
    return Position >= 0 && Banks.at(Position)->SettingsPutAway();
}

bool CLASS_VARS_MEM_FAT::IsUnstored(CLASS_VARS *Var) const
{
    for (CLASS_ABSTRACT_VARS_BANK const *Bank : Banks)
        if (Bank->IsUnstored(Var))
            return true;
    return false;
}

bool CLASS_VARS_MEM_FAT::BanksHaveBeenErased(QString const &BankName) const
{
    int const Position = BankPosition(BankName);
    return Position >= 0 && EraseDone.testBit(Position);
}

void CLASS_VARS_MEM_FAT::EraseAllBanks()
{
    for (int i = 0; i < Banks.size(); ++i)
        if (!EraseDone.testBit(i))
            emit Banks.at(i)->EraseAllRequest();
}

bool CLASS_VARS_MEM_FAT::AllBanksHaveBeenErased() const
{
    return EraseDone.count(true) == EraseDone.size();
}

void CLASS_VARS_MEM_FAT::BankEraseDone(QString const &BankName, bool Status)
{
    int const Position = BankPosition(BankName);
    if (Position < 0)
    {
        TraceError("BankEraseDone", __LINE__, "Unknown bank " + BankName);
        return;
    }
    EraseDone.setBit(Position, Status);
}
