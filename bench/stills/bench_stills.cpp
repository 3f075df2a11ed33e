// Still library: import time of a wide PNG and of a 4K JPEG, and the start-up
// scan of 200 stills with and without their thumbnails. Still slot format
// configuration: one recompute of the capacity table (84 formats, up to 17
// rates each) and one pending plus applied pass over the 48 slots.

#include "FRAME_LIBRARY/FRAME_ClassFramePreconfig.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{
QString const LIB = "QV_USER_LIB/Frame/FrameLibrary/";
QString const ICONS = "QV_USER_LIB/Frame/IconFrameLibrary/";

// A gradient with mild noise: compresses like a photograph, not like a flat fill.
QImage Photo(QSize const &Size)
{
    QImage Image(Size, QImage::Format_RGB32);
    QRandomGenerator Noise(42);
    for (int Y = 0; Y < Size.height(); ++Y)
    {
        QRgb *Line = reinterpret_cast<QRgb *>(Image.scanLine(Y));
        for (int X = 0; X < Size.width(); ++X)
        {
            int const N = int(Noise.bounded(16));
            Line[X] = qRgb((X * 255 / Size.width() + N) & 0xFF, (Y * 255 / Size.height() + N) & 0xFF, (X + Y) & 0xFF);
        }
    }
    return Image;
}

void ResetEntries()
{
    for (int N = 1; N <= 200; ++N)
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {N});
}

double Median(QList<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.at(Values.size() / 2);
}

bool Import(char const *Label, QImage const &Picture, char const *Format, int Rounds)
{
    QString const Upload = "QV_APPS/webapp-bundle/up/bench";
    QDir().mkpath("QV_APPS/webapp-bundle/up");
    QList<double> Times;
    qint64 Bytes = 0;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        ResetEntries();
        QDir(LIB).removeRecursively();
        QDir(ICONS).removeRecursively();
        CLASS_LIBRARY_STORAGE_MANAGER Library(LIB, ICONS);
        if (!Picture.save(Upload, Format, 90))
            return false;
        Bytes = QFileInfo(Upload).size();
        xSTILL_IMPORT_FILENAME_Desc->SetString(VAR_EVT_SRC_EXTERN, "up/bench", {});
        QElapsedTimer Clock;
        Clock.start();
        Library.SLOT_NewImportRequest(xSTILL_IMPORT_REQUEST_Desc, VAR_EVT_SRC_EXTERN, 0, 1);
        Times << Clock.nsecsElapsed() / 1e6;
        if (xSTILL_IMPORT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {}) != 2)
            return false;
    }
    std::printf("import of a %s (%lld bytes): median %.1f ms, min %.1f ms over %d runs\n", Label,
                static_cast<long long>(Bytes), Median(Times), *std::min_element(Times.begin(), Times.end()), Rounds);
    return true;
}

bool Scan(int Rounds)
{
    ResetEntries();
    QDir(LIB).removeRecursively();
    QDir(ICONS).removeRecursively();
    QDir().mkpath(LIB);
    QImage const Picture = Photo(QSize(1920, 1080));
    for (int N = 1; N <= 200; ++N)
    {
        QString const Name = QString("still-%1").arg(N, 3, 10, QChar('0'));
        if (!Picture.save(LIB + Name, N % 2 ? "PNG" : "JPEG", 90))
            return false;
        QSettings Info(LIB + "INFO_" + Name, QSettings::IniFormat);
        Info.setValue("Name", Name + ".png");
        Info.setValue("Slot", N);
    }
    for (bool WithThumbnails : {false, true})
    {
        QList<double> Times;
        for (int Round = 0; Round < Rounds; ++Round)
        {
            ResetEntries();
            if (!WithThumbnails)
                QDir(ICONS).removeRecursively();
            CLASS_LIBRARY_STORAGE_MANAGER Library(LIB, ICONS);
            QElapsedTimer Clock;
            Clock.start();
            Library.StartupInit();
            Times << Clock.nsecsElapsed() / 1e6;
            if (Library.GetStillCount() != 200)
                return false;
        }
        std::printf("start-up scan of 200 stills (1920x1080, half PNG, half JPEG) %s thumbnails: median %.1f ms, "
                    "min %.1f ms over %d runs\n",
                    WithThumbnails ? "with" : "without", Median(Times), *std::min_element(Times.begin(), Times.end()),
                    Rounds);
    }
    return true;
}

bool Preconfig(int Rounds)
{
    CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro;
    SynchroFinishedObj = &Synchro;
    Synchro.SetSyncroStatut(true);
    for (int Slot = 0; Slot < 48; ++Slot)
        xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {Slot});
    CLASS_FRAME_PRECONFIG Manager(nullptr);
    for (int Slot = 0; Slot < 48; ++Slot)
        Manager.SLOT_AvailableHasChanged(xSTILL_SLOT_STATUS_AVAILABLE_Desc, VAR_EVT_SRC_FACTORY, Slot, true);
    QList<double> Table, Passes;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        QElapsedTimer Clock;
        Clock.start();
        Manager.UpdateFormatCapacity(Round % 2 ? 50000 : 60000);
        Table << Clock.nsecsElapsed() / 1e6;

        // Every other slot alternates between a one-slot and a two-slot
        // format, so every pass changes what it writes.
        for (int Slot = 0; Slot < 48; Slot += 2)
            xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Round % 2 ? 14 : 17, {Slot});
        Manager.SLOT_PreConfigUpdate(xSTILL_SLOT_PRECONFIG_UPDATE_Desc, VAR_EVT_SRC_FACTORY, 0, true);
        Manager.SLOT_AvailableHasChanged(xSTILL_SLOT_STATUS_AVAILABLE_Desc, VAR_EVT_SRC_FACTORY, 0, true);
        Clock.restart();
        Manager.TimerEvent();
        Passes << Clock.nsecsElapsed() / 1e6;
        if (Manager.PendingIsDirty() || Manager.AppliedIsDirty()
            || xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {0}) != 2)
            return false;
    }
    SynchroFinishedObj = nullptr;
    std::printf("capacity table of 84 formats: median %.3f ms, min %.3f ms over %d runs\n", Median(Table),
                *std::min_element(Table.begin(), Table.end()), Rounds);
    std::printf("pending and applied pass over 48 slots: median %.3f ms, min %.3f ms over %d runs\n", Median(Passes),
                *std::min_element(Passes.begin(), Passes.end()), Rounds);
    return true;
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Session;
    QDir::setCurrent(Session.path());
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
    VarPrefExt_Init();
    for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
        Var->InitVar();
    VarExt_Init();
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->InitVar();

    QElapsedTimer Clock;
    Clock.start();
    {
        CLASS_LIBRARY_STORAGE_MANAGER Library(LIB, ICONS);
        std::printf("construction (folders, black picture, 200 links): %.1f ms\n", Clock.nsecsElapsed() / 1e6);
    }
    bool Ok = Preconfig(21) && Import("16384x600 PNG", Photo(QSize(16384, 600)), "PNG", 5)
              && Import("3840x2160 JPEG", Photo(QSize(3840, 2160)), "JPEG", 5) && Scan(3);
    if (!Ok)
        std::printf("benchmark failed\n");
    QDir::setCurrent(QDir::tempPath());
    return Ok ? 0 : 1;
}
