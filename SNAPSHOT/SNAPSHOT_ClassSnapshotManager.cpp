/*
 * Turns changes of crop, status and capability variables into thumbnail files, one input at a
 * time. The constructor fills the records and name lists, has the start links made and connects
 * the variables. A change then reaches SLOT_UpdateInputThumbnail, which copies the crop settings
 * into their status variables, refreshes the input's record and calls CreateInputThumbnail. A
 * change of the crop finder goes straight to CreateInputThumbnail and so works with the record and
 * crop status of the last update.
 */
#include "SNAPSHOT_ClassSnapshotManager.h"

#include "FRAME_LIBRARY/FRAME_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QDir>
#include <QFileInfo>

#define SNAPSHOT_LOCATION(Function) \
    (QStringLiteral("SNAPSHOT/SNAPSHOT_ClassSnapshotManager " Function "() Line ") + QString::number(__LINE__) + " ")

QString const CLASS_SNAPSHOT_MANAGER::PictureFolder =
    QStringLiteral("QV_APPS/") + "webapp-bundle/dist/server/assets/media/snapshots/";
QString const CLASS_SNAPSHOT_MANAGER::SnapshotFolder =
    QStringLiteral("QV_APPS/") + "webapp-bundle/dist/storage/" + "tmp_ram/" + "Snapshots/";

namespace
{
constexpr int STATUS_USED = 2;

// Streams whose snapshot is not linked at start: inputs 25 to 32 and outputs
// 21 to 24 (first and last stream value of each range).
constexpr int UNLINKED_STREAMS[][2] = {{24, 31}, {52, 55}};

// Both ends of a range count as inside it: streams 24 and 31 get no link, 23 and 32 do.
bool LinkedAtStart(int Stream)
{
    for (auto const &Range : UNLINKED_STREAMS)
        if (Stream >= Range[0] && Stream <= Range[1])
            return false;
    return true;
}

QString Absolute(QString const &Relative)
{
    // A soft link with a relative target is resolved from the link's own folder, so the link calls
    // take paths made absolute here.
    return QDir::currentPath() + "/" + Relative;
}

int Signed(CLASS_VARS_SIGNED<int> *Var, std::vector<int> const &Index)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

// A crop margin of the input signal in picture pixels. A signal size of 0
// (no signal measured) leaves the margin as it is.
int ScaleMargin(int Crop, int Picture, int Signal)
{
    quint32 const Divisor = static_cast<quint32>(Signal);
    if (Divisor == 0)
        return Crop;
    // Multiplying first keeps the precision: a crop of 100 on a signal 1920 wide becomes 100 * 256
    // / 1920 = 13 in a picture 256 wide, while 100 / 1920 alone would already be 0. The product is
    // exact only while it fits in 32 unsigned bits.
    return static_cast<int>(static_cast<quint32>(Crop) * static_cast<quint32>(Picture) / Divisor);
}

void Nothing() {}
}

CLASS_SNAPSHOT_MANAGER::CLASS_SNAPSHOT_MANAGER(QObject *Parent) : QObject(Parent)
{
    // A record is later found by its position, not by its Input field, so the dimension has to
    // list the inputs from 0 upwards without gaps. PlugAvailable starts false, which keeps
    // CreateInputThumbnail from doing anything for an input before its first update.
    for (int Input : IDX_INPUT_Desc->GetDimInList(DIM_INPUT_Desc))
    {
        INPUT_SNAPSHOT_INFO Record;
        Record.Input = Input;
        Record.GlobalStatus = xIN_CONFIG_STATUS_GLOBAL_Desc->GetVarSignedDefaultValue({Input});
        InputRecords.append(Record);
    }

    StreamFileNames(StorageNames, PictureNames);
    for (QString const &Storage : StorageNames)
        if (Storage.isEmpty())
            QvTracesLevelError(SNAPSHOT_LOCATION("CLASS_SNAPSHOT_MANAGER") +
                                   "Unknown snapshot stream flow, unable to create the snapshot file",
                               0);

    for (bool Linked : MakeStartFiles())
        if (!Linked)
            QvTracesLevelError(SNAPSHOT_LOCATION("CLASS_SNAPSHOT_MANAGER") + "Couldn't link image", 0);

    // Queued delivery runs the slot in the thread the manager lives in when the signal is emitted,
    // so connections made here still hold after a later moveToThread.
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
             xSET_CROP_LEFT_Desc, xSET_CROP_TOP_Desc, xSET_CROP_RIGHT_Desc, xSET_CROP_BOTTOM_Desc,
             xIN_CONFIG_STATUS_GLOBAL_Desc, xIN_CONFIG_STATUS_CAPABILITY_Desc})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &CLASS_SNAPSHOT_MANAGER::SLOT_UpdateInputThumbnail,
                Qt::QueuedConnection);
    connect(xIN_PLUG_CROP_FINDER_ENABLE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_SNAPSHOT_MANAGER::SLOT_FinderEnableChangedRequest, Qt::QueuedConnection);
}

// Each translator is taken to answer with the count of its target enum when the stream has no
// match there, so the tests go on until one gives a real value. A stream that is output X yields
// Outputs/OUT_X.png for storage and outputs/OUT_X.png for the picture; only the case of the
// folder's first letter differs.
void CLASS_SNAPSHOT_MANAGER::StreamFileNames(QStringList &Storage, QStringList &Picture)
{
    int const Inputs = ENUM_INPUT_Desc->GetCount();
    int const Outputs = ENUM_OUTPUT_Desc->GetCount();
    int const Multiviewers = ENUM_MOC_OUTPUT_Desc->GetCount();
    Storage.clear();
    Picture.clear();
    for (int Stream : ENUM_STREAM_Desc->GetValues()->keys())
    {
        QString Stored;
        QString Shown;
        if (int const Input = TranslateEnumStreamToEnumInput(Stream); Input != Inputs)
        {
            QString const Name = ENUM_INPUT_Desc->GetLiteralValue(Input);
            Stored = QStringLiteral("Inputs/") + Name + QStringLiteral(".png");
            Shown = QStringLiteral("inputs/") + Name + QStringLiteral(".png");
        }
        else if (int const Output = TranslateEnumStreamToEnumOutput(Stream); Output != Outputs)
        {
            QString const Name = ENUM_OUTPUT_Desc->GetLiteralValue(Output);
            Stored = QStringLiteral("Outputs/OUT_") + Name + QStringLiteral(".png");
            Shown = QStringLiteral("outputs/OUT_") + Name + QStringLiteral(".png");
        }
        else if (int const Moc = TranslateEnumStreamToEnumMocOutput(Stream); Moc != Multiviewers)
        {
            QString const Name = ENUM_MOC_OUTPUT_Desc->GetLiteralValue(Moc);
            Stored = QStringLiteral("Outputs/OUT_MTVW_") + Name + QStringLiteral(".png");
            Shown = QStringLiteral("outputs/OUT_MTVW_") + Name + QStringLiteral(".png");
        }
        // Appended even when empty, so that both lists stay equally long and positions keep
        // matching the streams.
        Storage.append(Stored);
        Picture.append(Shown);
    }
}

std::vector<bool> CLASS_SNAPSHOT_MANAGER::MakeStartFiles()
{
    QStringList StorageNames;
    QStringList PictureNames;
    StreamFileNames(StorageNames, PictureNames);
    QString const Pictures = Absolute(PictureFolder);
    QString const Folder = Absolute(SnapshotFolder);
    for (QString const &Kind : {QStringLiteral("Inputs/"), QStringLiteral("Outputs/")})
        if (!QFileInfo::exists(Folder + Kind))
            QDir().mkpath(Folder + Kind);

    std::vector<bool> Made;
    int const Streams = DIM_STREAM_Desc->GetNumberOfValues();
    // The result has no entry for a skipped stream, so a position in it is not a stream number:
    // streams 0 to 23 fill entries 0 to 23, and entry 24 belongs to stream 32.
    for (int Stream = 0; Stream < Streams && Stream < StorageNames.size(); ++Stream)
        if (LinkedAtStart(Stream))
            Made.push_back(FrameHlp_CreateLinkOfThumbnail(Pictures + PictureNames.at(Stream), StorageNames.at(Stream),
                                                          Folder, Nothing));
    return Made;
}

CLASS_SNAPSHOT_MANAGER::~CLASS_SNAPSHOT_MANAGER() = default;

void CLASS_SNAPSHOT_MANAGER::SLOT_UpdateInputThumbnail(CLASS_VARS *, QStringList const &, int Index, QVariant const &)
{
    if (Index < 0 || Index >= InputRecords.size())
        return;
    std::vector<int> const Plug{Index, 0};
    // Pairs of setting and status. The constructor connects the settings, not the status
    // variables, so writing the status below does not call this slot again. The copy has to come
    // before CreateInputThumbnail, which reads the margins from the status side.
    CLASS_VARS_SIGNED<int> *const Sides[][2] = {{xSET_CROP_TOP_Desc, xSET_CROP_TOP_STATUS_Desc},
                                                {xSET_CROP_LEFT_Desc, xSET_CROP_LEFT_STATUS_Desc},
                                                {xSET_CROP_RIGHT_Desc, xSET_CROP_RIGHT_STATUS_Desc},
                                                {xSET_CROP_BOTTOM_Desc, xSET_CROP_BOTTOM_STATUS_Desc}};
    for (auto const &Side : Sides)
        Side[1]->SetVarSigned(VAR_EVT_SRC_COM_INTERN, Signed(Side[0], Plug), Plug);
    INPUT_SNAPSHOT_INFO &Record = InputRecords[Index];
    Record.PlugAvailable = xIN_PLUG_AVAILABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, Plug);
    Record.GlobalStatus = Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, {Index});
    CreateInputThumbnail(Index);
}

void CLASS_SNAPSHOT_MANAGER::SLOT_FinderEnableChangedRequest(CLASS_VARS *, QStringList const &, int Index,
                                                             QVariant const &)
{
    CreateInputThumbnail(Index);
}

// Failure shows only in the log and in Info: Image ends up null and the sizes keep what the caller
// put there, 0 x 0 for a fresh Info.
void CLASS_SNAPSHOT_MANAGER::LoadNewFrameFromSnap(RAW_FRAME_INFO &Info, QString const &Path)
{
    Info.Image.reset(new QImage);
    if (Info.Image->load(Path))
    {
        Info.ByteCount = Info.Image->sizeInBytes();
        Info.Width = Info.Image->width();
        Info.Height = Info.Image->height();
        Info.CacheKey = QString::number(Info.Image->cacheKey());
        return;
    }
    QvTracesLevelError(SNAPSHOT_LOCATION("LoadNewFrameFromSnap") + "Load slot " + QString::number(Info.SlotNumber) +
                           " from " + Path + " failed",
                       0);
    Info.Image.reset();
}

void CLASS_SNAPSHOT_MANAGER::CreateInputThumbnail(int Input)
{
    if (Input < 0 || Input >= InputRecords.size())
        return;
    INPUT_SNAPSHOT_INFO &Record = InputRecords[Input];
    // An input that fails this test keeps whatever thumbnail file it had.
    if (!Record.PlugAvailable || Record.GlobalStatus != STATUS_USED)
        return;

    // The input number picks the entry in the stream lists, which relies on the inputs being the
    // first streams.
    QString const Source = PictureFolder + PictureNames.at(Input);
    RAW_FRAME_INFO Frame;
    Frame.SlotNumber = static_cast<quint16>(Input);
    LoadNewFrameFromSnap(Frame, Source);
    Record.FrameSize = QSize(Frame.Width, Frame.Height);
    Record.ReferenceSize = Record.FrameSize;

    std::vector<int> const Plug{Input, 0};
    // Margins are set in signal pixels but cut from a stored picture of another size, so left and
    // right are scaled by width, top and bottom by height.
    int const SignalWidth = Signed(xSIG_IMAGE_WIDTH_Desc, Plug);
    int const SignalHeight = Signed(xSIG_IMAGE_HEIGHT_Desc, Plug);
    int const Left = ScaleMargin(Signed(xSET_CROP_LEFT_STATUS_Desc, Plug), Frame.Width, SignalWidth);
    int const Right = ScaleMargin(Signed(xSET_CROP_RIGHT_STATUS_Desc, Plug), Frame.Width, SignalWidth);
    int const Bottom = ScaleMargin(Signed(xSET_CROP_BOTTOM_STATUS_Desc, Plug), Frame.Height, SignalHeight);
    int const Top = ScaleMargin(Signed(xSET_CROP_TOP_STATUS_Desc, Plug), Frame.Height, SignalHeight);

    // A natively shown input stays within its output's area of interest.
    int const Native = Signed(xIN_IS_NATIVE_OF_Desc, {Input});
    QSize Limit(-1, -1);
    if (Native != 0)
    {
        int const Output = TranslateEnumOutputSelectIntoEnumOutput(Native);
        if (Output >= 0)
            Limit = QSize(Signed(xOUT_AOI_STATUS_SIZE_H_Desc, {Output}), Signed(xOUT_AOI_STATUS_SIZE_V_Desc, {Output}));
    }

    // With the finder on, the margins computed above go unused. Returning here keeps the crop step
    // below from replacing the link.
    if (xIN_PLUG_CROP_FINDER_ENABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, Plug))
    {
        if (!FrameHlp_CreateLinkOfThumbnail(Absolute(Source), StorageNames.at(Input), Absolute(SnapshotFolder),
                                            Nothing))
            QvTracesLevelError(SNAPSHOT_LOCATION("CreateInputThumbnail") +
                                   "Failed to create thumbnail soft link of slot " + QString::number(Input),
                               0);
        return;
    }

    QRect const Crop = FrameHlp_ComputeCropedThumbnail(Record.FrameSize, Record.ReferenceSize, Native != 0, Limit, Left,
                                                       Right, Top, Bottom);
    // Margins that leave nothing of the picture can cause an invalid rectangle, so it is logged
    // only when all four are 0. Either way nothing is written and the previous thumbnail stays.
    if (!Crop.isValid())
    {
        bool Cropped = false;
        for (CLASS_VARS_SIGNED<int> *Side : {xSET_CROP_LEFT_STATUS_Desc, xSET_CROP_RIGHT_STATUS_Desc,
                                             xSET_CROP_TOP_STATUS_Desc, xSET_CROP_BOTTOM_STATUS_Desc})
            if (Signed(Side, Plug) != 0)
            {
                Cropped = true;
                break;
            }
        if (!Cropped)
            QvTracesLevelError(SNAPSHOT_LOCATION("CreateInputThumbnail") + "Failed to compute thumbnail  of slot " +
                                   QString::number(Input),
                               0);
        return;
    }

    // A native input keeps this invalid size; for the others the size follows from the cropped
    // area and the aspect ratio settings.
    QSize Output(-1, -1);
    if (Native == 0)
        Output = FrameHlp_ComputeThumbnailAspectRatio(Signed(xSET_ASPECT_RATIO_MODE_Desc, Plug), Crop.size(),
                                                      Signed(xSET_ASPECT_RATIO_CUSTOM_Desc, Plug));
    // A failed write is not logged when Limit is 0 x 0, the case of a native input whose output
    // has an empty area of interest. The initial -1 x -1 does not match, so failures without a
    // limit are logged.
    if (!FrameHlp_CreateCropedThumbnail(QFileInfo(Source), SnapshotFolder + StorageNames.at(Input), Crop, Output,
                                        Nothing) &&
        Limit != QSize(0, 0))
        QvTracesLevelError(SNAPSHOT_LOCATION("CreateInputThumbnail") + "Failed to create thumbnail  of slot " +
                               QString::number(Input),
                           0);
}

#include "moc_SNAPSHOT_ClassSnapshotManager.cpp"
