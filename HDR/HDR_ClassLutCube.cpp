#include "HDR/HDR_ClassLutCube.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QFile>

#include <cmath>

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/HDR_ClassLutCube";
int const MaxLineSize = 250;

// A size keyword: kind recorded, size taken when inside [2, Max].
struct T_SIZE_KEYWORD
{
    char const *Keyword;
    CLASS_LUT_CUBE::T_LUT_TYPE Type;
    int Max;
    char const *Message;
};

T_SIZE_KEYWORD const SizeKeywords[] = {
    {"LUT_1D_SIZE", CLASS_LUT_CUBE::LUT_TYPE_1D, 65536, "Invalid LUT1D size : "},
    {"LUT_3D_SIZE", CLASS_LUT_CUBE::LUT_TYPE_3D, 256, "Invalid LUT3D size : "},
    {"LUT_3D4_SIZE", CLASS_LUT_CUBE::LUT_TYPE_3D4, 256, "Invalid LUT3D4 size : "},
};

// floor(min(v * scale + 0.5, max)) with v * scale in single precision; NaN
// and negative values give 0.
quint64 Code(float v, float scale, double max)
{
    double const d = static_cast<double>(v * scale);
    if (!(d >= 0.0))
        return 0;
    return static_cast<quint64>(std::floor(std::min(d + 0.5, max)));
}

// False when a token from the first one on reads as nan or an infinity.
bool AllFinite(QList<QByteArray> const &tokens, int first)
{
    for (int n = first; n < tokens.size(); ++n)
    {
        bool ok = false;
        float const v = tokens[n].toFloat(&ok);
        if (ok && !std::isfinite(v))
            return false;
    }
    return true;
}

quint64 Code9(float a)
{
    if (std::isnan(a))
        return 0;
    double const m = static_cast<double>(std::max(a, -0.5f));
    return static_cast<quint64>(std::floor(std::min(m * 256.0 + 128.0, 511.0)));
}

// The next line of File, with its end, into Line (whose memory is kept).
void ReadWholeLine(QFile &File, QByteArray &Line)
{
    Line.resize(0);
    char Chunk[512];
    for (;;)
    {
        qint64 const Read = File.readLine(Chunk, sizeof Chunk);
        if (Read <= 0)
            return;
        Line.append(Chunk, int(Read));
        if (Read < qint64(sizeof Chunk) - 1 || Chunk[Read - 1] == '\n')
            return;
    }
}
} // namespace

CLASS_LUT_CUBE::CLASS_LUT_CUBE(QString const &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Failed to open file " + path, 0);
        return;
    }
    int lineNumber = 0;
    // One buffer for every line: QIODevice::readLine() without a size takes
    // 16 KiB for each line and gives it back, 35,937 times for a 33-point table.
    QByteArray raw;
    raw.reserve(512);
    while (!file.atEnd())
    {
        ReadWholeLine(file, raw);
        ++lineNumber;
        // Text-mode reading: a CR LF end is read as LF.
        if (raw.endsWith("\r\n"))
            raw.remove(raw.size() - 2, 1);
        if (raw.contains('\r'))
        {
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Line contains \r(0x0D) caracters", 0);
            return;
        }
        QByteArray const line = raw.trimmed();
        if (line.size() > MaxLineSize)
        {
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Line size exceed 250 caracters", 0);
            return;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QList<QByteArray> const tokens = line.split(' ');
        bool const keyword = ParseCommonKeyword(tokens);
        // A value that is not finite (data or domain) leaves the table invalid.
        bool const values = !keyword || tokens.first().startsWith("DOMAIN_");
        if (values && !AllFinite(tokens, keyword ? 1 : 0))
        {
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Value not finite at line " + QString::number(lineNumber),
                               0);
            return;
        }
        if (keyword)
            continue;
        if (tokens.size() == 3 || tokens.size() == 4)
        {
            bool ok[4] = {true, true, true, true};
            T_LUT_VALUE v;
            v.r = tokens[0].toFloat(&ok[0]);
            v.g = tokens[1].toFloat(&ok[1]);
            v.b = tokens[2].toFloat(&ok[2]);
            v.a = tokens.size() == 4 ? tokens[3].toFloat(&ok[3]) : 1.0f;
            if (ok[0] && ok[1] && ok[2] && ok[3])
                elements.append(v);
        }
        else
            QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unknow keyword or data", 0);
    }
    valid = lutType != LUT_TYPE_NONE && !elements.isEmpty();
}

CLASS_LUT_CUBE::CLASS_LUT_CUBE(int size, T_LUT_TYPE const &type)
    : valid(true), lutSize(size), lutType(type), is3D4(type == LUT_TYPE_3D4)
{
    qint64 const count = size > 0 ? static_cast<qint64>(size) * size * size : 0;
    elements.fill(defaultElt, static_cast<int>(count));
}

bool CLASS_LUT_CUBE::ParseCommonKeyword(QList<QByteArray> const &tokens)
{
    if (tokens.isEmpty())
        return false;
    QByteArray const &keyword = tokens.first();
    if (keyword == "TITLE")
    {
        if (title.isEmpty())
            for (int n = 1; n < tokens.size(); ++n)
                title += QString::fromUtf8(tokens[n]);
        return true;
    }
    if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX")
    {
        if (tokens.size() == 4)
        {
            T_LUT_VALUE &domain = keyword == "DOMAIN_MIN" ? domainMin : domainMax;
            domain.r = tokens[1].toFloat();
            domain.g = tokens[2].toFloat();
            domain.b = tokens[3].toFloat();
        }
        return true;
    }
    for (T_SIZE_KEYWORD const &size : SizeKeywords)
    {
        if (keyword != size.Keyword)
            continue;
        if (tokens.size() == 2)
        {
            lutType = size.Type;
            int const n = tokens[1].toInt();
            if (n >= 2 && n <= size.Max)
                lutSize = n;
            else
                QvTracesLevelError(TRACE_LOCATION(SourcePath) + size.Message + QString::number(n), 0);
            if (size.Type != LUT_TYPE_1D)
                is3D4 = size.Type == LUT_TYPE_3D4;
        }
        return true;
    }
    return false;
}

qint64 CLASS_LUT_CUBE::Position(int i, int j, int k) const
{
    if (i < 0 || j < 0 || k < 0 || i >= lutSize || j >= lutSize || k >= lutSize)
        return -1;
    qint64 const n = lutSize;
    qint64 const position = i + n * (j + n * k);
    return position < elements.size() ? position : -1;
}

CLASS_LUT_CUBE::T_LUT_VALUE const &CLASS_LUT_CUBE::GetElt(int i, int j, int k) const
{
    qint64 const position = Position(i, j, k);
    return position < 0 ? defaultElt : elements.at(static_cast<int>(position));
}

void CLASS_LUT_CUBE::GetEltTetra(int i, int j, int k, T_LUT_CUBE_TETRAHEDRA *r, T_LUT_CUBE_TETRAHEDRA *g,
                                 T_LUT_CUBE_TETRAHEDRA *b, T_LUT_CUBE_TETRAHEDRA *a) const
{
    for (int n = 0; n < 8; ++n)
    {
        T_LUT_VALUE const &v = GetElt(i + ((n >> 2) & 1), j + ((n >> 1) & 1), k + (n & 1));
        if (r != nullptr)
            r->corner[n] = v.r;
        if (g != nullptr)
            g->corner[n] = v.g;
        if (b != nullptr)
            b->corner[n] = v.b;
        if (a != nullptr)
            a->corner[n] = v.a;
    }
}

bool CLASS_LUT_CUBE::IsFinite() const
{
    for (T_LUT_VALUE const &v : elements)
        if (!std::isfinite(v.r) || !std::isfinite(v.g) || !std::isfinite(v.b) || !std::isfinite(v.a))
            return false;
    return true;
}

void CLASS_LUT_CUBE::SetLutType(T_LUT_TYPE const &type)
{
    if (type == LUT_TYPE_NONE || type == lutType)
        return;
    lutType = type;
    if (type == LUT_TYPE_1D || type == LUT_TYPE_3D)
        is3D4 = false;
    else if (type == LUT_TYPE_3D4)
        is3D4 = true;
}

void CLASS_LUT_CUBE::SetElt(int i, int j, int k, T_LUT_VALUE const &v)
{
    qint64 const position = Position(i, j, k);
    if (position < 0)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "LUT index out of range", 0);
        return;
    }
    elements[static_cast<int>(position)] = v;
}

void CLASS_LUT_CUBE::BinaryFpgaConversion(QByteArray &out)
{
    // Block corners beyond the table (and entries missing from a short
    // table) are eight zero bytes.
    QByteArray const filler(8, '\0');
    out.clear();
    // A 1D table is packed as its entries in order: never more than was read.
    if (lutType == LUT_TYPE_1D)
    {
        out.reserve(elements.size() * 8);
        for (T_LUT_VALUE const &value : elements)
            AppendFpgaEntry(value, out, is3D4);
        return;
    }
    int const e = (lutSize + 1) & ~1;
    if (e <= 0)
        return;
    out.reserve(static_cast<int>(static_cast<qint64>(e) * e * e * 8));
    for (int kb = 0; kb <= e - 2; kb += 2)
        for (int jb = 0; jb <= e - 2; jb += 2)
            for (int ib = 0; ib <= e - 2; ib += 2)
                for (int n = 0; n < 8; ++n)
                {
                    qint64 const position = Position(ib + (n & 1), jb + ((n >> 1) & 1), kb + ((n >> 2) & 1));
                    if (position < 0)
                        out.append(filler);
                    else
                        AppendFpgaEntry(elements.at(static_cast<int>(position)), out, is3D4);
                }
}

quint64 ComputeFpgaWord(CLASS_LUT_CUBE::T_LUT_VALUE const &value, bool is3D4)
{
    if (is3D4)
        return Code(value.r, 1023.0f, 1023.0) | (Code(value.g, 1023.0f, 1023.0) << 10) |
               (Code(value.b, 1023.0f, 1023.0) << 20) | (Code9(value.a) << 30);
    return Code(value.r, 4096.0f, 4096.0) | (Code(value.g, 4096.0f, 4096.0) << 13) |
           (Code(value.b, 4096.0f, 4096.0) << 26);
}

void AppendFpgaEntry(CLASS_LUT_CUBE::T_LUT_VALUE const &value, QByteArray &out, bool is3D4)
{
    quint64 const u = ComputeFpgaWord(value, is3D4);
    char const bytes[8] = {static_cast<char>((u >> 20) & 0xFF), static_cast<char>((u >> 28) & 0xFF),
                           static_cast<char>((u >> 36) & 0xFF), static_cast<char>((u >> 44) & 0xFF),
                           static_cast<char>(u & 0xFF),         static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0x0F), 0};
    out.append(bytes, 8);
}
} // namespace LUT
