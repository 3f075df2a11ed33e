#include "hdr_fixture.h"

#include "drxcatalogue.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace
{
QString s_TraceFolder;

QString LinkTarget(QString const &Kind)
{
    return QFileInfo(s_TraceFolder + "/CURRENT_" + Kind + ".lnk").symLinkTarget();
}

qint64 Size(QString const &Kind)
{
    return QFileInfo(LinkTarget(Kind)).size();
}

QStringList Messages(QString const &Kind, std::function<void()> const &F)
{
    HdrTest::StartTraces();
    QCoreApplication::sendPostedEvents();
    qint64 const Before = Size(Kind);
    F();
    QCoreApplication::sendPostedEvents();
    QFile File(LinkTarget(Kind));
    QStringList Result;
    if (!File.open(QIODevice::ReadOnly) || !File.seek(Before))
        return Result;
    for (QByteArray const &Line : File.readAll().split('\n'))
    {
        int const At = Line.indexOf("][M]");
        if (At >= 0)
            Result << QString::fromUtf8(Line.mid(At + 4));
    }
    return Result;
}
} // namespace

void HdrTest::StartTraces()
{
    if (!s_TraceFolder.isEmpty())
        return;
    s_TraceFolder = DrxTest::StartTracesInPlace(QStringLiteral("HDRTEST"));
    QvTracesLevelError("start");
    QvTracesLevelInfo("start");
    QCoreApplication::sendPostedEvents();
}

void HdrTest::BuildCatalogue()
{
    StartTraces();
    DrxCatalogue::Build(DrxCatalogue::External | DrxCatalogue::Callbacks | DrxCatalogue::Internal);
}

QStringList HdrTest::Errors(std::function<void()> const &F)
{
    return Messages("ERROR", F);
}

QStringList HdrTest::Infos(std::function<void()> const &F)
{
    return Messages("INFO", F);
}

void HdrTest::Write(CLASS_VARS *Var, QVariant const &Value, int LinearIndex, QString const &Source)
{
    Var->LinearSet(QStringList{Source}, Value, LinearIndex);
}

QByteArray HdrTest::CubeText(int Size, ENTRY_FCT const &Entry, QByteArray const &Header)
{
    QByteArray Text = Header;
    Text.reserve(Size * Size * Size * 28 + Header.size());
    for (int k = 0; k < Size; ++k)
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
            {
                VALUE const V = Entry(i, j, k);
                Text += QByteArray::number(V.r, 'g', 9) + ' ' + QByteArray::number(V.g, 'g', 9) + ' ' +
                        QByteArray::number(V.b, 'g', 9) + '\n';
            }
    return Text;
}

QByteArray HdrTest::Cube3D(int Size, ENTRY_FCT const &Entry)
{
    return CubeText(Size, Entry, "LUT_3D_SIZE " + QByteArray::number(Size) + "\n");
}

HdrTest::CUBE HdrTest::Table(int Size, ENTRY_FCT const &Entry, CUBE::T_LUT_TYPE Type)
{
    CUBE Cube(Size, Type);
    for (int k = 0; k < Size; ++k)
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
                Cube.SetElt(i, j, k, Entry(i, j, k));
    return Cube;
}

HdrTest::VALUE HdrTest::Identity33(int i, int j, int k)
{
    return {i / 32.0f, j / 32.0f, k / 32.0f, 1.0f};
}

HdrTest::VALUE HdrTest::Warp(float r, float g, float b)
{
    float const Luma = 0.25f * r + 0.6f * g + 0.15f * b;
    return {0.7f * r + 0.3f * Luma * Luma, 0.5f * g + 0.5f * std::sqrt(std::max(0.0f, r * b)), 0.8f * b + 0.2f * g * r,
            1.0f};
}

bool HdrTest::Near(VALUE const &A, VALUE const &B, float Tolerance)
{
    return std::fabs(A.r - B.r) <= Tolerance && std::fabs(A.g - B.g) <= Tolerance &&
           std::fabs(A.b - B.b) <= Tolerance && std::fabs(A.a - B.a) <= Tolerance;
}

QString HdrTest::Text(VALUE const &V)
{
    return QString("(%1, %2, %3, %4)").arg(V.r, 0, 'g', 9).arg(V.g, 0, 'g', 9).arg(V.b, 0, 'g', 9).arg(V.a, 0, 'g', 9);
}

quint32 HdrTest::ZlibCrc32(QByteArray const &Data)
{
    quint32 Crc = 0xFFFFFFFFu;
    for (char C : Data)
    {
        Crc ^= static_cast<quint8>(C);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return Crc ^ 0xFFFFFFFFu;
}
