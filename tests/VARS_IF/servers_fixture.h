/*
 * Builds a set of variables, publishes them through the process-wide VARS_IF_Catalogue and
 * VarsExtDieseManager, and talks to the servers under test over loopback sockets. The tests create
 * a ServersFixture before the servers that read those globals, and one fixture at a time, since
 * each constructor overwrites them and each destructor clears them. Clients and servers share one
 * thread, so Client does its waiting through PumpUntil, which runs the event loop that lets the
 * servers work.
 */
#ifndef SERVERS_FIXTURE_H
#define SERVERS_FIXTURE_H

// Hand-built external variables, a small device-object tree and socket
// clients that pump the event loop while they wait.

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNode.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARSMANAGER/VARSMANAGER_ClassDieseManager.h"
#include "VARS_IF/VARS_IF_Catalogue.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

// Setter hook of xDIESE: the value goes to the manager and not into the variable passed in. It
// needs a living fixture, because VarsExtDieseManager is null otherwise.
inline void SetDieseCache(CLASS_VARS_SIGNED<int> *, QStringList *Sources, int New, int, int Index)
{
    // Only the low byte is handed over; the 0 to 3 range of xDIESE fits in it unchanged.
    VarsExtDieseManager->SetCacheValue(static_cast<unsigned int>(Index), static_cast<unsigned char>(New & 0xFF),
                                       Sources);
}
inline int GetDieseCache(CLASS_VARS_SIGNED<int> *, QStringList *Sources, int Index)
{
    return VarsExtDieseManager->GetCacheValue(static_cast<unsigned int>(Index), Sources);
}

// Members are destroyed in reverse order of declaration, so the manager, the tree and the lists go
// before the variables they point to. Keep the variables declared first.
struct ServersFixture
{
    // Read and written by INTERNAL and external clients.
    static constexpr unsigned int ReadWrite =
        VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;
    // The same, an equal value being no change.
    static constexpr unsigned int Setting = VAR_FLAG_COMPARE | ReadWrite;
    // The flag word of xDIESE's catalogue row.
    static constexpr unsigned int DieseFlags = VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN |
                                               VAR_FLAG_WRITE_EXTERN | VAR_FLAG_READ_COM_INTERN |
                                               VAR_FLAG_WRITE_COM_INTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 |
                                               VAR_FLAG_UPDATE_LCD | VAR_FLAG_MOC | VAR_FLAG_UPDATE_MTVW |
                                               VAR_FLAG_READ_MTVW | VAR_FLAG_WRITE_MTVW | VAR_FLAG_UPDATE_CUEDECK;

    // The caller owns the result, which joins no list or tree by itself; a test can thus add a
    // variable late. Id and Code each fill two constructor arguments, and the range is fixed at
    // -100 to 100.
    static CLASS_VARS_SIGNED<int> *MakeSigned(unsigned int Id, QString const &Name, unsigned int Flags,
                                              QString const &Code, int Default)
    {
        return new CLASS_VARS_SIGNED<int>(Id, Id, "VAR_TYPE_EXTERNAL", "G", "S", Name, Flags, -100, 100, Default, true,
                                          nullptr, nullptr, Code, Code, 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                          nullptr, &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
    }

    // Writable by clients; an equal value is not stored again.
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Level{MakeSigned(101, "xLEVEL", Setting, "LVval", 0)};
    // Not writable by clients.
    std::unique_ptr<CLASS_VARS_SIGNED<int>> ReadOnly{
        MakeSigned(102, "xREADONLY", Setting & ~VAR_FLAG_WRITE_EXTERN, "ROval", 7)};
    // Bound to no leaf of the tree.
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Orphan{MakeSigned(103, "xORPHAN", Setting, "ORval", 0)};
    // Unlike the variables from MakeSigned, this one has get and set hooks, which lead to
    // DieseManager.
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Diese{new CLASS_VARS_SIGNED<int>(
        10003, 10003, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDIESE", DieseFlags, 0, 3, 0, true, nullptr, nullptr, "#",
        "#", 0, 0, "", GetDieseCache, SetDieseCache, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "BYTE")};
    // Starts false; setting it to true makes the tools server register its internal senders.
    std::unique_ptr<CLASS_VARS_BOOL> DbgInternal{new CLASS_VARS_BOOL(
        104, 104, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDBG_EN_INTERNAL", ReadWrite, false, true, nullptr, nullptr,
        "SYint", "SYint", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL")};
    std::unique_ptr<CLASS_VARS_BOOL> DbgPublic{new CLASS_VARS_BOOL(
        105, 105, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDBG_EN_PUBLIC", ReadWrite, false, true, nullptr, nullptr,
        "SYpub", "SYpub", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL")};
    // Described by VAR_INTERNAL_VarsFctDesc, and so listed in InternalList and not in External.
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Internal{new CLASS_VARS_SIGNED<int>(
        106, 106, "VAR_TYPE_INTERNAL", "G", "S", "nLEVEL", Setting, -100, 100, 0, true, nullptr, nullptr, "INval",
        "INval", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_INTERNAL_VarsFctDesc, nullptr, "SDWORD")};

    // These initialisers call get() on the members above, which must already be constructed.
    QList<CLASS_VARS *> External{Diese.get(),  Level.get(),       ReadOnly.get(),
                                 Orphan.get(), DbgInternal.get(), DbgPublic.get()};
    // Stays empty, but the catalogue still gets a valid list to point to.
    QList<CLASS_VARS *> Public;
    QList<CLASS_VARS *> InternalList{Internal.get()};
    // The root's name is the first part of each path, as in "DeviceObject/system/level".
    std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Root{new CLASS_VARS_TREE_ITEM_ROOT("DeviceObject")};
    std::unique_ptr<CLASS_DIESE_MANAGER> DieseManager;

    ServersFixture()
    {
        // An item is linked both ways: it is given its parent, then appended to it.
        auto *System = new CLASS_VARS_TREE_ITEM_NODE("system", CLASS_VARS_TREE_ITEM::NODE, Root.get());
        Root->AppendChild(System);
        System->AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("level", Level.get(), System));
        System->AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("readonly", ReadOnly.get(), System));
        DieseManager.reset(new CLASS_DIESE_MANAGER(Diese.get(), External, {"DIESE EXTERN"}));
        VarsExtDieseManager = DieseManager.get();
        // The catalogue holds the addresses of the lists, so a later change to External shows
        // through it.
        VARS_IF_Catalogue.ExternalList = &External;
        VARS_IF_Catalogue.PublicList = &Public;
        VARS_IF_Catalogue.InternalList = &InternalList;
        VARS_IF_Catalogue.DebugEnableInternal = DbgInternal.get();
        VARS_IF_Catalogue.DebugEnablePublic = DbgPublic.get();
        VARS_IF_Catalogue.DeviceObjectRoot = Root.get();
    }
    ~ServersFixture()
    {
        // Runs before any member is destroyed, so the globals never point to freed variables.
        VARS_IF_Catalogue = T_VARS_IF_CATALOGUE();
        VarsExtDieseManager = nullptr;
    }
};

// Pumps the event loop until the condition holds or the time is over.
template <typename COND> bool PumpUntil(COND Condition, int Ms = 5000)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Condition())
    {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // time of 0.
        if (Timer.elapsed() > Ms)
            return false;
        // The 5 ms bound returns control regularly, to test the condition and the deadline again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A socket client whose received bytes are cut into messages at a terminator.
struct Client
{
    QTcpSocket Socket;
    QByteArray Buffer;
    QByteArray Term;

    explicit Client(char Terminator) : Term(1, Terminator) {}

    bool Open(quint16 Port)
    {
        Socket.connectToHost(QHostAddress(QHostAddress::LocalHost), Port);
        // True means connected on the client's side only; the server may not have counted the
        // connection yet.
        return PumpUntil([this] { return Socket.state() == QAbstractSocket::ConnectedState; });
    }
    void Send(QByteArray const &Message)
    {
        Socket.write(Message + Term);
        Socket.flush();
    }
    // Next message, or a null array when none came in time.
    QByteArray Next(int Ms = 5000)
    {
        bool Got = PumpUntil(
            [this] {
                // Bytes are added to what earlier calls left, so a message may arrive in pieces or
                // several at once.
                Buffer.append(Socket.readAll());
                return Buffer.contains(Term);
            },
            Ms);
        // An incomplete message stays in Buffer for the next call.
        if (!Got)
            return QByteArray();
        int End = Buffer.indexOf(Term);
        QByteArray Message = Buffer.left(End);
        // Drops the message with its terminator: "LVval5\nROval7\n" gives "LVval5" and leaves
        // "ROval7\n".
        Buffer.remove(0, End + Term.size());
        return Message;
    }
    // Messages received until the given one (excluded); null entry when it never came.
    QList<QByteArray> Until(QByteArray const &Wanted)
    {
        QList<QByteArray> Seen;
        for (;;)
        {
            // The time limit applies to each message, not to the whole wait.
            QByteArray Message = Next();
            if (Message.isNull())
            {
                Seen.append(QByteArray());
                return Seen;
            }
            if (Message == Wanted)
                return Seen;
            Seen.append(Message);
        }
    }
};

#endif
