// Decoding time of the factory EDIDs: each EDID is built into an EDID object
// and the facts the device publishes are read from it (validity, identity,
// product name, preferred format, and per extension HDMI, audio and HDR).
// Usage: bench_edid [folder of .bin files] [rounds]

#include "QT_EDID/EDID_Class.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace
{
int DecodeFacts(QByteArray const &data)
{
    CLASS_EDID edid(data);
    int facts = edid.IsValid() ? 1 : 0;
    facts += edid.GetManufacturerId().size() + edid.GetProductId().size() + edid.GetProductSerialNumber().size();
    for (CLASS_EDID::T_18_BYTES_DESCRIPTOR_BLOCK block :
         edid.GetBlockDescriptorIndex(CLASS_EDID::DESCRIPTOR_PRODUCT_NAME))
    {
        QString name;
        if (edid.GetDisplayProductName(name, block))
            facts += name.size();
        break;
    }
    facts += edid.GetPreferredFormatName().size();
    for (CLASS_EXTENSION_CEA_861 *cea : edid.GetCeaExtensions())
    {
        if (!cea->IsValid())
            continue;
        facts += cea->GetPreferredFormatName().size();
        CLASS_EXTENSION_CEA_861::T_MONITOR_SUPPORT support;
        cea->GetMonitorSupport(support);
        facts += support.basicAudio ? 1 : 0;
        facts += cea->HasHDMI() ? 1 : 0;
        CLASS_EXTENSION_CEA_861::T_HDR_STATIC_METADATA metadata;
        if (cea->GetHdrStaticMetadata(metadata, 0))
            facts += (metadata.eotf.testBit(2) || metadata.eotf.testBit(3)) ? 1 : 0;
        else
        {
            QList<CLASS_EXTENSION_CEA_861::T_HDR_DYNAMIC_METADATA> dynamic;
            facts += cea->GetHdrDynamicMetadata(dynamic, 0) ? 1 : 0;
        }
    }
    for (CLASS_EXTENSION_DISPLAY_ID *displayId : edid.GetDisplayIDExtensions())
        if (displayId->IsValid())
            facts += displayId->GetPreferredFormatName().size();
    return facts;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString const folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(DRX_SOURCE_DIR "/resources/media/QV_EDID");
    int const rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    QList<QByteArray> edids;
    for (QString const &file : QDir(folder).entryList({"*.bin"}, QDir::Files, QDir::Name))
    {
        QFile f(QDir(folder).filePath(file));
        if (f.open(QIODevice::ReadOnly))
            edids.append(f.readAll());
    }
    if (edids.isEmpty() || rounds <= 0)
    {
        std::fprintf(stderr, "no EDID in %s\n", qPrintable(folder));
        return 1;
    }
    long long checksum = 0;
    for (QByteArray const &data : edids) // warm-up
        checksum += DecodeFacts(data);
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        for (QByteArray const &data : edids)
            checksum += DecodeFacts(data);
    qint64 const ns = timer.nsecsElapsed();
    double const perEdid = static_cast<double>(ns) / (static_cast<double>(rounds) * edids.size());
    std::printf("EDIDs: %d, rounds: %d, total: %.1f ms, per EDID: %.2f us (facts %lld)\n", edids.size(), rounds,
                ns / 1e6, perEdid / 1000.0, checksum);
    return 0;
}
