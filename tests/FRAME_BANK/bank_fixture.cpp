/*
 * Builds the temporary session in which the frame bank tests run and fills it with stills. The
 * Workspace constructor resets the catalogue and makes its own folder current, so the relative
 * library paths resolve inside it until the destructor restores the previous folder.
 */
#include "bank_fixture.h"

#include "frame_fixture.h"

#include "FRAME_LIBRARY/FRAME_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

BankTest::Workspace::Workspace()
{
    FrameTest::StartTraces();
    FrameTest::StartCatalogue();
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_INIT);
    for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        Var->ResetVar(VAR_EVT_SRC_FACTORY);
    // The changes caused by the resets are delivered here, before a test has built objects that
    // could react to them.
    Deliver();
    Previous = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    // CACHE is not made here, because the bank creates it when constructed.
    QDir().mkpath(LIB);
    QDir().mkpath(ICONS);
    QDir().mkpath(SLOT_LINKS);
    FrameHlp_GenerateBlackThumbnail(Absolute("QV_USER_LIB/Frame/NO_FRAME.png"));
    // Drops the traces of the set-up, so a test sees only its own.
    Errors();
}

void BankTest::Deliver()
{
    // Each pass leaves the events posted during it for the next one.
    for (int Pass = 0; Pass < 8; ++Pass)
        QCoreApplication::sendPostedEvents();
}

BankTest::Workspace::~Workspace()
{
    Deliver();
    QDir::setCurrent(Previous);
}

QString BankTest::Workspace::Absolute(QString const &Relative) const
{
    return QDir::currentPath() + "/" + Relative;
}

QImage BankTest::PutStill(int N, QSize const &Size, QImage::Format Pixels)
{
    QString const Stored = "still-" + QString::number(N);
    QImage const Picture = FrameTest::Picture(Size, Pixels);
    Picture.save(LIB + Stored, "PNG");
    FrameHlp_CreateThumbnail(QFileInfo(LIB + Stored), ICONS + Stored);
    // The name is stored before the valid flag, so it is already there for whoever reacts to the
    // flag.
    xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Stored, {N});
    xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {N});
    return Picture;
}

QStringList BankTest::Errors()
{
    return FrameTest::TakeErrors();
}

bool BankTest::Traced(QStringList const &Messages, QString const &Text)
{
    for (QString const &Message : Messages)
        if (Message.contains(Text))
            return true;
    return false;
}
