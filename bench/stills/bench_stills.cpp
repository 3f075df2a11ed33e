// Still library: import time of a wide PNG and of a 4K JPEG, and the start-up
// scan of 200 stills with and without their thumbnails. Still slot format
// configuration: one recompute of the capacity table (84 formats, up to 17
// rates each) and one pending plus applied pass over the 48 slots. Still
// slots: N slots (first argument, default 8) on distinct 9.8-megapixel stills
// (decode time, resident memory, one timer step), and the delay of a slot
// update queued behind a large import on the still library's thread.

#include "benchstats.h"
#include "drxcatalogue.h"

#include "FRAME_LIBRARY/FRAME_ClassFrameBank.h"
#include "FRAME_LIBRARY/FRAME_ClassFrameManager.h"
#include "FRAME_LIBRARY/FRAME_ClassFramePreconfig.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <cstdio>

namespace
{
QString const LIB = "QV_USER_LIB/Frame/FrameLibrary/";
QString const ICONS = "QV_USER_LIB/Frame/IconFrameLibrary/";
QString const CACHE = "QV_USER_LIB/Frame/CacheFrameLibrary/";
// 3620 x 2715: 9,828,300 pixels, just within the import limit.
QSize const LARGEST_STILL(3620, 2715);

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
                static_cast<long long>(Bytes), DrxBench::Median(Times), DrxBench::Minimum(Times), Rounds);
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
                    WithThumbnails ? "with" : "without", DrxBench::Median(Times), DrxBench::Minimum(Times), Rounds);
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
        if (Manager.PendingIsDirty() || Manager.AppliedIsDirty() ||
            xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {0}) != 2)
            return false;
    }
    SynchroFinishedObj = nullptr;
    std::printf("capacity table of 84 formats: median %.3f ms, min %.3f ms over %d runs\n", DrxBench::Median(Table),
                DrxBench::Minimum(Table), Rounds);
    std::printf("pending and applied pass over 48 slots: median %.3f ms, min %.3f ms over %d runs\n",
                DrxBench::Median(Passes), DrxBench::Minimum(Passes), Rounds);
    return true;
}

// Resident memory of the process in MiB.
double ResidentMiB()
{
    return DrxBench::StatusKiB("VmRSS") / 1024.0;
}

void RegisterStill(int N, QString const &Stored)
{
    xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Stored, {N});
    xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {N});
}

// An available slot in use, showing library still N in image mode.
void ConfigureSlot(int Slot, int N)
{
    xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {Slot});
    xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {Slot});
    xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {Slot});
    xSTILL_SLOT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, N, {Slot});
    xSTILL_SLOT_MODE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {Slot});
}

bool SlotsOnDistinctStills(int Count)
{
    ResetEntries();
    QDir(LIB).removeRecursively();
    QDir().mkpath(LIB);
    QDir().mkpath(ICONS);
    for (int N = 1; N <= Count; ++N)
    {
        QString const Stored = QString("large-%1").arg(N);
        if (!Photo(LARGEST_STILL).save(LIB + Stored, "JPEG", 90))
            return false;
        RegisterStill(N, Stored);
    }
    QCoreApplication::sendPostedEvents();
    double const Before = ResidentMiB();
    CLASS_FRAME_BANK Bank(LIB, CACHE, 4294967296LL, nullptr);
    CLASS_FRAME_MANAGER Manager(&Bank, ICONS, nullptr);
    for (int Slot = 0; Slot < Count; ++Slot)
        ConfigureSlot(Slot, Slot + 1);
    QElapsedTimer Clock;
    Clock.start();
    for (int Slot = 0; Slot < Count; ++Slot)
        Manager.NewSlotParams(Slot);
    double const Decode = Clock.nsecsElapsed() / 1e6;
    double const Loaded = ResidentMiB();
    // The timer step's two halves, timed apart.
    Clock.restart();
    for (int Slot = 0; Slot < Count; ++Slot)
        Manager.FrameProcess(Slot);
    double const Frames = Clock.nsecsElapsed() / 1e6;
    double const Peak = ResidentMiB();
    Clock.restart();
    for (int Slot = 0; Slot < Count; ++Slot)
        Manager.CreateFrameThumbnail(Slot);
    double const Thumbnails = Clock.nsecsElapsed() / 1e6;
    bool const Ok = Bank.GetUsedMemorySize() == qint64(Count) * LARGEST_STILL.width() * LARGEST_STILL.height() * 4 &&
                    xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {0}) > 0;
    std::printf("%d slots on distinct %dx%d JPEG stills: decode %.0f ms (%.0f ms per still), frames %.0f MiB, "
                "resident %.0f MiB before, %.0f MiB loaded, %.0f MiB after the frames were cut; frame processing "
                "%.0f ms (%.0f per slot), slot thumbnails %.0f ms (%.0f per slot)\n",
                Count, LARGEST_STILL.width(), LARGEST_STILL.height(), Decode, Decode / Count,
                Bank.GetUsedMemorySize() / 1048576.0, Before, Loaded, Peak, Frames, Frames / Count, Thumbnails,
                Thumbnails / Count);
    for (int Slot = 0; Slot < Count; ++Slot)
    {
        xSTILL_SLOT_MODE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 0, {Slot});
        xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {Slot});
    }
    return Ok;
}

// Waits on the main thread, running its events, until Done holds.
bool WaitUntil(std::atomic<bool> const &Done, int TimeoutMs)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done.load())
    {
        if (Clock.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The still library, the frame bank and the still slots share one thread: a
// slot update written right after an import request waits for the import.
bool SlotUpdateBehindImport(int Rounds)
{
    ResetEntries();
    QDir(LIB).removeRecursively();
    QDir(ICONS).removeRecursively();
    QDir().mkpath(LIB);
    QString const Stored = "small";
    if (!Photo(QSize(320, 180)).save(LIB + Stored, "PNG"))
        return false;
    {
        QSettings Info(LIB + "INFO_" + Stored, QSettings::IniFormat);
        Info.setValue("Name", "small.png");
        Info.setValue("Slot", 1);
    }
    QThread Worker;
    auto *Library = new CLASS_LIBRARY_STORAGE_MANAGER(LIB, ICONS);
    auto *Bank = new CLASS_FRAME_BANK(LIB, CACHE, 4294967296LL, nullptr);
    auto *Manager = new CLASS_FRAME_MANAGER(Bank, ICONS, nullptr);
    for (QObject *Object : std::initializer_list<QObject *>{Library, Bank, Manager})
        Object->moveToThread(&Worker);
    QObject::connect(&Worker, &QThread::started, Library, &CLASS_LIBRARY_STORAGE_MANAGER::StartupInit);
    xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {0});
    xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {0});
    xSTILL_SLOT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {0});
    Worker.start();

    std::atomic<bool> SlotDone{false};
    std::atomic<qint64> SlotAt{0};
    std::atomic<bool> ImportDone{false};
    std::atomic<qint64> ImportAt{0};
    QElapsedTimer Clock;
    QObject Context;
    QObject::connect(
        xSTILL_SLOT_STATUS_SOURCE_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, &Context,
        [&](CLASS_VARS *, QStringList const &, int Index, QVariant const &Value) {
            if (Index == 0 && Value.toBool())
            {
                SlotAt = Clock.nsecsElapsed();
                SlotDone = true;
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        xSTILL_IMPORT_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, &Context,
        [&](CLASS_VARS *, QStringList const &, int, QVariant const &Value) {
            if (Value.toInt() > 1)
            {
                ImportAt = Clock.nsecsElapsed();
                ImportDone = true;
            }
        },
        Qt::DirectConnection);

    QImage const Large = Photo(LARGEST_STILL);
    QList<double> Alone, Imports, Behind;
    bool Ok = true;
    for (int Round = 0; Round < Rounds && Ok; ++Round)
    {
        for (bool WithImport : {false, true})
        {
            xSTILL_SLOT_MODE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 0, {0});
            QThread::msleep(300);
            if (WithImport && !Large.save("QV_APPS/webapp-bundle/up/large", "PNG"))
                return false;
            xSTILL_IMPORT_FILENAME_Desc->SetString(VAR_EVT_SRC_EXTERN, "up/large", {});
            SlotDone = false;
            ImportDone = false;
            Clock.start();
            if (WithImport)
                xSTILL_IMPORT_REQUEST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {});
            xSTILL_SLOT_MODE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {0});
            Ok = WaitUntil(SlotDone, 60000) && (!WithImport || WaitUntil(ImportDone, 60000));
            if (!Ok)
                break;
            (WithImport ? Behind : Alone) << SlotAt / 1e6;
            if (WithImport)
                Imports << ImportAt / 1e6;
        }
    }
    // The objects go on their own thread, where their timers live.
    QMetaObject::invokeMethod(
        Manager,
        [&] {
            delete Manager;
            delete Bank;
            delete Library;
        },
        Qt::BlockingQueuedConnection);
    Worker.quit();
    Worker.wait();
    if (!Ok)
        return false;
    std::printf("slot update on the still thread: median %.1f ms alone; behind a %dx%d PNG import (median %.0f ms) "
                "it lands after median %.0f ms, over %d runs\n",
                DrxBench::Median(Alone), LARGEST_STILL.width(), LARGEST_STILL.height(), DrxBench::Median(Imports),
                DrxBench::Median(Behind), Rounds);
    return true;
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Session;
    QDir::setCurrent(Session.path());
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Internal);
    int const SlotCount = qBound(1, argc > 1 ? atoi(argv[1]) : 8, 48);

    QElapsedTimer Clock;
    Clock.start();
    {
        CLASS_LIBRARY_STORAGE_MANAGER Library(LIB, ICONS);
        std::printf("construction (folders, black picture, 200 links): %.1f ms\n", Clock.nsecsElapsed() / 1e6);
    }
    bool Ok = Preconfig(21) && Import("16384x600 PNG", Photo(QSize(16384, 600)), "PNG", 5) &&
              Import("3840x2160 JPEG", Photo(QSize(3840, 2160)), "JPEG", 5) && Scan(3) &&
              SlotsOnDistinctStills(SlotCount) && SlotUpdateBehindImport(3);
    if (!Ok)
        std::printf("benchmark failed\n");
    QDir::setCurrent(QDir::tempPath());
    return Ok ? 0 : 1;
}
