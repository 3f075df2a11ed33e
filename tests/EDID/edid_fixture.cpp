/*
 * Builds the EDID environment once per test program and keeps what happened during EDID_Init for
 * later checks. StartUp() prepares the catalogue, the factory files, the current directory, the
 * plugs and the stored EDIDs before it calls EDID_Init, because the managers must find them as a
 * recall would leave them. Only then does Run() process the queued changes, after which the
 * resulting states are read. The remaining functions supply test bytes and event sources.
 */
#include "edid_fixture.h"

#include "drxcatalogue.h"
#include "drxtraces.h"

#include "EDID/EDID_ClassBankManager.h"
#include "EDID/EDID_Init.h"
#include "EDID/EDID_SpecialVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
QString const FactoryDir = QStringLiteral(DRX_SOURCE_DIR "/resources/media/QV_EDID/");

void SetPlug(int Input, int Type)
{
    xIN_PLUG_AVAILABLE_Desc->LinearSetBool(VAR_EVT_SRC_FACTORY, true, Input);
    xIN_PLUG_TYPE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, Type, Input);
}

// Pads with zeros to 512 bytes, whereas the bank tests expect a fill of 0xFF.
void Store(int Input, QByteArray const &Data)
{
    sEDID_IN_DATA_Desc->LinearSetByteArray(VAR_EVT_SRC_MEM, EdidTest::Padded(Data, 0), Input);
}
} // namespace

EdidTest::T_STARTUP const &EdidTest::StartUp()
{
    static T_STARTUP Result;
    static bool Built = false;
    if (Built)
        return Result;
    Built = true;
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Special);
    QDir().mkpath(SessionDir() + "/" + EdidBank_FactoryFolder);
    for (QString const &Name : QDir(FactoryDir).entryList(QDir::Files))
        QFile::copy(FactoryDir + Name, SessionDir() + "/" + EdidBank_FactoryFolder + Name);
    // EdidBank_FactoryFolder is a relative path, so the session folder must be current before
    // EDID_Init runs.
    QDir::setCurrent(SessionDir());
    if (SynchroFinishedObj == nullptr)
        SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);

    for (int Input = 0; Input < 8; ++Input)
        SetPlug(Input, 1);
    for (int Input = 8; Input < 12; ++Input)
        SetPlug(Input, 0);
    for (int Input = 12; Input < 16; ++Input)
        SetPlug(Input, 2);
    SetPlug(OpticInput, 4);
    SetPlug(SdvoeInput, 5);
    SetPlug(SfpInput, 3);
    SetPlug(NdiInput, 6);
    Store(StoredHdmiInput, Factory(105));
    Store(StoredSdiInput, Factory(104));
    Store(StoredNoPlugInput, Factory(105));
    QByteArray BadCount = Factory(101);
    // Byte 126 of an EDID is its number of extension blocks. The 512 stored bytes have room for
    // the base block and three extensions, so 5 can't be true.
    BadCount[126] = 5;
    Store(StoredBadCountInput, BadCount);

    // The connection exists only around EDID_Init, so changes made by the stores above or by later
    // tests don't enter the list.
    QMetaObject::Connection const Spy = QObject::connect(
        xEDID_IN_DATA_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
        [](CLASS_VARS *, QStringList const &, int Index, QVariant const &) { Result.InputDataChanges.append(Index); });
    Result.Traces = DrxTest::ErrorTraces([] {
        static QCoreApplication *App = QCoreApplication::instance();
        EDID_Init(*App);
    });
    QObject::disconnect(Spy);
    Run();
    Result.AreaCheckStatus = xEDID_BANK_REQ_CHECK_STATUS_Desc->LinearGetVarSignedValue(Int(), 0);
    Result.Input0Validity = xEDID_IN_VALIDITY_Desc->LinearGetBoolValue(Int(), 0);
    xEDID_IN_DATA_EXPORT_Desc->LinearGetByteArrayValue(Int(), 0, Result.Input0Export);
    return Result;
}

QString EdidTest::SessionDir()
{
    static QTemporaryDir Dir;
    return Dir.path();
}

QByteArray EdidTest::Factory(int Slot)
{
    QFile File(FactoryDir + EdidBank_FactoryFileName(unsigned(Slot)));
    // A file that can't be opened gives an empty array.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

QByteArray EdidTest::Padded(QByteArray const &Data, char Fill)
{
    return Data + QByteArray(512 - Data.size(), Fill);
}

void EdidTest::FixChecksum(QByteArray &Data, int Offset)
{
    unsigned int Sum = 0;
    for (int i = 0; i < 127; ++i)
        Sum += static_cast<unsigned char>(Data.at(Offset + i));
    // The last byte brings the sum of the block to a multiple of 256. A sum of 0x1234 leaves 0x34
    // (52), so the byte is 204; a remainder of 0 gives 256, which the outer mask turns into 0.
    Data[Offset + 127] = static_cast<char>((256 - (Sum & 0xFF)) & 0xFF);
}

void EdidTest::Run()
{
    // Several passes, so that changes queued by a handler are handled as well.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

QStringList const &EdidTest::Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

QStringList const &EdidTest::Ext()
{
    return VAR_EVT_SRC_EXTERN;
}

QStringList const &EdidTest::Com()
{
    return VAR_EVT_SRC_COM_INTERN;
}
