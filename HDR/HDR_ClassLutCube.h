#ifndef HDR_CLASSLUTCUBE_H
#define HDR_CLASSLUTCUBE_H

// A colour look-up table in memory: 1D, 3D, or 3D with four components per
// entry (3D4). Read from a .cube file or built at a size with every entry
// (0, 0, 0, 1); a plain value type, copied freely.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

namespace LUT
{
class CLASS_LUT_CUBE
{
public:
    enum T_LUT_TYPE : qint32
    {
        LUT_TYPE_NONE = 0,
        LUT_TYPE_1D = 1,
        LUT_TYPE_3D = 2,
        LUT_TYPE_3D4 = 3,
    };

    struct T_LUT_VALUE
    {
        float r;
        float g;
        float b;
        float a;
    };

    // One component at the eight corners of a cell; corner n lies at
    // ((n >> 2) & 1, (n >> 1) & 1, n & 1) from the cell's lowest corner.
    struct T_LUT_CUBE_TETRAHEDRA
    {
        float corner[8];
    };

    // Reads a .cube file; check IsValid() afterwards.
    explicit CLASS_LUT_CUBE(QString const &path);
    // size^3 entries (0, 0, 0, 1), valid at once.
    CLASS_LUT_CUBE(int size, T_LUT_TYPE const &type);

    bool IsValid() const { return valid; }
    T_LUT_TYPE GetLutType() const { return lutType; }
    int GetLutSize() const { return lutSize; }
    int GetEltCount() const { return elements.size(); }
    QString const &GetTitle() const { return title; }
    T_LUT_VALUE const &GetDomainMin() const { return domainMin; }
    T_LUT_VALUE const &GetDomainMax() const { return domainMax; }
    bool Is3D4() const { return is3D4; }
    // Every component of every entry is finite.
    bool IsFinite() const;

    // The entry at (i, j, k), or the default entry (0, 0, 0, 1) outside the table.
    T_LUT_VALUE const &GetElt(int i, int j, int k) const;
    // The eight corners of the cell at (i, j, k), one output per component; null outputs are skipped.
    void GetEltTetra(int i, int j, int k, T_LUT_CUBE_TETRAHEDRA *r, T_LUT_CUBE_TETRAHEDRA *g, T_LUT_CUBE_TETRAHEDRA *b,
                     T_LUT_CUBE_TETRAHEDRA *a) const;
    void SetLutType(T_LUT_TYPE const &type);
    void SetElt(int i, int j, int k, T_LUT_VALUE const &v);

    // The packed image of the table for the processing FPGAs; a 1D table as
    // its entries in order.
    void BinaryFpgaConversion(QByteArray &out);
    // True when the tokens of a line form a keyword line.
    bool ParseCommonKeyword(QList<QByteArray> const &tokens);

private:
    // Linear position of (i, j, k), -1 outside the table.
    qint64 Position(int i, int j, int k) const;

    bool valid = false;
    qint32 lutSize = 0;
    T_LUT_TYPE lutType = LUT_TYPE_NONE;
    QString title;
    T_LUT_VALUE domainMin{0.0f, 0.0f, 0.0f, 1.0f};
    T_LUT_VALUE domainMax{1.0f, 1.0f, 1.0f, 1.0f};
    QVector<T_LUT_VALUE> elements;
    T_LUT_VALUE defaultElt{0.0f, 0.0f, 0.0f, 1.0f};
    bool is3D4 = false;
};

// The 39-bit FPGA word of one entry (3D4 encoding when is3D4).
quint64 ComputeFpgaWord(CLASS_LUT_CUBE::T_LUT_VALUE const &value, bool is3D4);
// Appends the 8 bytes of one entry.
void AppendFpgaEntry(CLASS_LUT_CUBE::T_LUT_VALUE const &value, QByteArray &out, bool is3D4);
} // namespace LUT

#endif
