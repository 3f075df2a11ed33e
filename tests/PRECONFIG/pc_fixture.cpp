/*
 * Prepares one catalogue per process and gives tests short ways to write variables, run queued
 * handlers and read back traces. Catalogue() has to come first, as it sets the trace folder that
 * the info reader uses. The trace readers keep static positions, so a message is handed out once
 * and then counts as seen for the tests that follow.
 */
#include "pc_fixture.h"

#include "drxcatalogue.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "PRECONFIG/PRECONFIG_ClassTimer.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
QString TraceFolder;
}

void PcFixture::Catalogue()
{
    static bool Built = false;
    if (Built)
        return;
    Built = true;
    // Traces start before the build, so messages from the build are caught too; the TakeErrors()
    // call at the end drops them, and the first test starts with none.
    TraceFolder = DrxTest::StartTracesInPlace();

    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal);
    PRECONFIG_ClockSetManual(true);
    TakeErrors();
}

namespace
{
// The lines of a trace file written since the last call for it.
QStringList FreshLines(QString const &Kind, qsizetype &Seen)
{
    PcFixture::Settle();
    // The link is resolved again on each call. If it leads nowhere, the open fails and the
    // position stays as it was.
    QFile File(QFileInfo(TraceFolder + "/CURRENT_" + Kind + ".lnk").symLinkTarget());
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QString const All = QString::fromUtf8(File.readAll());
    // The position counts decoded characters, not bytes: after 120 were seen, a text of 150 yields
    // the last 30.
    QString const Fresh = All.mid(Seen);
    Seen = All.size();
    return Fresh.split('\n', Qt::SkipEmptyParts);
}
}

QStringList PcFixture::TakeErrors()
{
    static int Seen = 0;
    PcFixture::Settle();
    return DrxTest::FreshTraceMessages(true, Seen);
}

QStringList PcFixture::TakeInfos(QString const &Prefix)
{
    // The position moves past all fresh lines, including those without the prefix, so a later call
    // with another prefix no longer finds them.
    static qsizetype Seen = 0;
    QStringList Texts;
    for (QString const &Line : FreshLines("INFO", Seen))
    {
        // "[time][thread][type]text"
        int const At = Line.indexOf("][", Line.indexOf("][") + 1);
        // In "[10:00][main][I]x" the second "][" is at 12, and adding 4 skips it, the type letter
        // and its bracket. Lines without two such marks give -1 and are passed over.
        if (At >= 0 && Line.midRef(At + 4).startsWith(Prefix))
            Texts << Line.mid(At + 4);
    }
    return Texts;
}

void PcFixture::Settle()
{
    for (int Pass = 0; Pass < 20; ++Pass)
        QCoreApplication::sendPostedEvents();
}

void PcFixture::Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value)
{
    Var->Set(VAR_EVT_SRC_INIT, Value, Index);
}

void PcFixture::SetInternal(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value)
{
    Var->Set(VAR_EVT_SRC_INTERNAL, Value, Index);
}

QVariant PcFixture::Get(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return Var->Get(VAR_EVT_SRC_INTERNAL, Index);
}

void PcFixture::ResetAll()
{
    // Handlers still queued from earlier writes run first, or they could overwrite the defaults
    // restored below.
    Settle();
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_INIT);
    Settle();
}

void PcFixture::Outputs(QList<int> const &List, int PlugType)
{
    for (int Output : List)
    {
        Set(xOUT_PLUG_TYPE_Desc, {Output, 0}, PlugType);
        Set(xOUT_STATUS_AVAILABLE_Desc, {Output}, true);
    }
}

QList<int> PcFixture::Bits(QVariant const &Value)
{
    QBitArray const Array = Value.toBitArray();
    QList<int> Set;
    for (int Bit = 0; Bit < Array.size(); ++Bit)
        if (Array.testBit(Bit))
            Set << Bit;
    return Set;
}

CHANGE_COUNTER::CHANGE_COUNTER(CLASS_VARS *Var, int LinearIndex)
{
    Connection =
        QObject::connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent,
                         [this, LinearIndex](CLASS_VARS *, QStringList const &, int Index, QVariant const &Value) {
                             if (LinearIndex < 0 || Index == LinearIndex)
                             {
                                 ++Count;
                                 Last = Value;
                             }
                         });
}

CHANGE_COUNTER::~CHANGE_COUNTER()
{
    // The lambda holds this object's address, so the connection must end with the object.
    QObject::disconnect(Connection);
}
