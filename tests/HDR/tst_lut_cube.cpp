/*
 * Checks the .cube reader, the writer and the element access of CUBE, through small files in a
 * temporary folder. Read() turns a text into a file, lets the constructor parse it and hands back
 * the table together with the error traces, and the rows of reads_data() pin down what is
 * accepted, dropped silently, reported or fatal. The write tests go the other way: a table is
 * written, its text compared row by row, then parsed again. Only the trace module is started,
 * since no catalogue variable is used here.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/LUT_LutHelperFunctions.h"

#include <QFile>
#include <QTemporaryDir>

using namespace HdrTest;

namespace
{
// Looks for one message from the given function, comparing the start and the end of each trace and
// leaving out the source line number between them. Other messages in the list do not matter.
bool HasMessage(QStringList const &Messages, QString const &Function, QString const &Text)
{
    QString const Start = QString("HDR/HDR_ClassLutCube ") + Function + "() Line ";
    for (QString const &M : Messages)
        if (M.startsWith(Start) && M.endsWith(" " + Text))
            return true;
    return false;
}

// Gives Count equal data lines, each with its newline; Lines(8) is a complete table of size 2.
QByteArray Lines(int Count, QByteArray const &Line = "0.25 0.5 0.75")
{
    QByteArray Text;
    for (int n = 0; n < Count; ++n)
        Text += Line + '\n';
    return Text;
}

// Each colour depends on one index alone, with its own slope or offset, so swapped axes show up:
// (32, 0, 0) gives 1, 0.25, 1, while (0, 32, 0) gives 0, 0.75, 1 and (0, 0, 32) gives 0, 0.25, 0.
VALUE Ramp(int i, int j, int k)
{
    return {i / 32.0f, j / 64.0f + 0.25f, 1.0f - k / 32.0f, 1.0f};
}
} // namespace

// The .cube reader and writer and the element access of a table.
class TestLutCube : public QObject
{
    Q_OBJECT
    QTemporaryDir Dir;

    // Every call reuses the same path, so the file is truncated first, and it is closed before the
    // constructor opens it so that the buffered text is on disk.
    CUBE Read(QByteArray const &Text, QStringList *Traces = nullptr)
    {
        QString const Path = Dir.filePath("t.cube");
        QFile File(Path);
        File.open(QIODevice::WriteOnly | QIODevice::Truncate);
        File.write(Text);
        File.close();
        // A pointer, because the table has to be constructed inside the lambda that captures the
        // traces and used after it.
        CUBE *Result = nullptr;
        QStringList const Messages = Errors([&] { Result = new CUBE(Path); });
        if (Traces != nullptr)
            *Traces = Messages;
        CUBE Copy(*Result);
        delete Result;
        return Copy;
    }

private slots:
    void initTestCase() { StartTraces(); }

    // The type column is 0 without a size line, 1 for 1D, 2 for 3D and 3 for 3D4. The count is the
    // number of data lines stored, not the cube of the size, and an empty trace means that no
    // error at all may be traced.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("trace");

        QByteArray const Full = Cube3D(33, Ramp);
        QByteArray Crlf = Full;
        Crlf.replace("\n", "\r\n");
        QByteArray CrOnly = Full;
        CrOnly.replace("\n", "\r");
        // The three values take 3 + 81, 4 + 79 and 4 + 79 bytes: 84 + 83 + 83 = 250, the longest
        // line accepted.
        QByteArray const Data250 =
            "0.5" + QByteArray(81, '0') + " 0.5" + QByteArray(79, '0') + " 0.5" + QByteArray(79, '0');
        // One more trailing zero leaves the value the same, so only the length can explain a
        // different result.
        QByteArray const Data251 = Data250 + "0";
        QCOMPARE(Data250.size(), 250);
        QByteArray const None;

        QTest::newRow("33 points") << Full << true << 2 << 33 << 35937 << ""
                                   << "";
        QTest::newRow("CR LF ends") << Crlf << true << 2 << 33 << 35937 << ""
                                    << "";
        // Without a line feed the whole text is a single line, and a carriage return inside it
        // ends the reading before any size or entry is stored.
        QTest::newRow("CR-only ends") << CrOnly << false << 0 << 0 << 0 << "CLASS_LUT_CUBE"
                                      << "Line contains \r(0x0D) caracters";
        // The second blank keeps the size line from being recognised, without any trace. The eight
        // entries are still stored, but with no kind the table is invalid.
        QTest::newRow("two spaces in size line") << "LUT_3D_SIZE  2\n" + Lines(8) << false << 0 << 0 << 8 << ""
                                                 << "";
        // A refused size still sets the kind: type 2 with size 0, and the table counts as valid as
        // soon as it has one data line.
        QTest::newRow("3D size 1") << "LUT_3D_SIZE 1\n" + Lines(1) << true << 2 << 0 << 1 << "ParseCommonKeyword"
                                   << "Invalid LUT3D size : 1";
        QTest::newRow("3D size 257") << "LUT_3D_SIZE 257\n" + Lines(1) << true << 2 << 0 << 1 << "ParseCommonKeyword"
                                     << "Invalid LUT3D size : 257";
        // The largest 3D size accepted. One data line is enough, so validity does not promise
        // size^3 entries.
        QTest::newRow("3D size 256") << "LUT_3D_SIZE 256\n" + Lines(1) << true << 2 << 256 << 1 << ""
                                     << "";
        // The 1D limit is separate from the 3D one: 65536 passes and 65537 is refused.
        QTest::newRow("1D size 65536") << "LUT_1D_SIZE 65536\n" + Lines(1) << true << 1 << 65536 << 1 << ""
                                       << "";
        QTest::newRow("1D size 65537") << "LUT_1D_SIZE 65537\n" + Lines(1) << true << 1 << 0 << 1
                                       << "ParseCommonKeyword"
                                       << "Invalid LUT1D size : 65537";
        QTest::newRow("3D4 size 1") << "LUT_3D4_SIZE 1\n" + Lines(1) << true << 3 << 0 << 1 << "ParseCommonKeyword"
                                    << "Invalid LUT3D4 size : 1";
        // A word that does not convert is reported as size 0, by the same message as a number out
        // of range.
        QTest::newRow("size not a number")
            << "LUT_3D_SIZE big\n" + Lines(1) << true << 2 << 0 << 1 << "ParseCommonKeyword"
            << "Invalid LUT3D size : 0";
        // The second size line replaces the first, so the size is 3, and the two entries are kept
        // as they are.
        QTest::newRow("later size line wins")
            << "LUT_3D_SIZE 2\nLUT_3D_SIZE 3\n" + Lines(2) << true << 2 << 3 << 2 << ""
            << "";
        // The hash sign and 249 letters make 250 bytes: the length limit applies to comments just
        // as to data.
        QTest::newRow("comment of 250 bytes")
            << "#" + QByteArray(249, 'x') + "\nLUT_3D_SIZE 2\n" + Lines(8) << true << 2 << 2 << 8 << ""
            << "";
        // A line that is too long ends the reading: the 3 entries before it stay, the 5 after it
        // are not read, and the table is invalid although its size is known.
        QTest::newRow("comment of 251 bytes stops")
            << "LUT_3D_SIZE 2\n" + Lines(3) + "#" + QByteArray(250, 'x') + "\n" + Lines(5) << false << 2 << 2 << 3
            << "CLASS_LUT_CUBE"
            << "Line size exceed 250 caracters";
        QTest::newRow("data line of 250 bytes") << "LUT_3D_SIZE 2\n" + Data250 + "\n"
                                                << true << 2 << 2 << 1 << ""
                                                << "";
        QTest::newRow("data line of 251 bytes") << "LUT_3D_SIZE 2\n" + Data251 + "\n"
                                                << false << 2 << 2 << 0 << "CLASS_LUT_CUBE"
                                                << "Line size exceed 250 caracters";
        // Lines longer than one read: blanks around a value, and a long line ending the file.
        QTest::newRow("data line within 1,000 blanks")
            << "LUT_3D_SIZE 2\n" + QByteArray(600, ' ') + "0 0 0" + QByteArray(600, ' ') + "\n" + Lines(7) << true << 2
            << 2 << 8 << ""
            << "";
        // The last line is 1,024 bytes with no newline, so the limit must also be noticed when the
        // end of the file closes the line. The 8 complete entries do not save the table.
        QTest::newRow("long last line without end")
            << "LUT_3D_SIZE 2\n" + Lines(8) + "#" + QByteArray(1023, 'x') << false << 2 << 2 << 8 << "CLASS_LUT_CUBE"
            << "Line size exceed 250 caracters";
        // A line that is neither keyword nor data is reported and skipped; reading goes on, and
        // the next line is stored as the first entry.
        QTest::newRow("two values") << "LUT_3D_SIZE 2\n0 0\n" + Lines(1) << true << 2 << 2 << 1 << "CLASS_LUT_CUBE"
                                    << "Unknow keyword or data";
        // Only blanks separate values. Tabs between them make the line unknown, although tabs
        // around a line are trimmed, as the "blanks and comments" row shows.
        QTest::newRow("tab separated") << "LUT_3D_SIZE 2\n0\t0\t0\n" + Lines(1) << true << 2 << 2 << 1
                                       << "CLASS_LUT_CUBE"
                                       << "Unknow keyword or data";
        // Three fields of which one is not a number: unlike a line with too few fields, this one
        // disappears without a trace.
        QTest::newRow("no float dropped") << "LUT_3D_SIZE 2\n0 x 0\n" + Lines(1) << true << 2 << 2 << 1 << ""
                                          << "";
        // A known kind and size are not enough; at least one entry is needed.
        QTest::newRow("no data") << QByteArray("LUT_3D_SIZE 2\n") << false << 2 << 2 << 0 << ""
                                 << "";
        QTest::newRow("no kind") << Lines(8) << false << 0 << 0 << 8 << ""
                                 << "";
        QTest::newRow("blanks and comments")
            << QByteArray("  # note\n\n\t LUT_3D_SIZE 2 \t\n   0 0 0  \n") << true << 2 << 2 << 1 << ""
            << "";
        QTest::newRow("empty file") << None << false << 0 << 0 << 0 << ""
                                    << "";
        // Values that are not finite leave the table invalid, naming the line.
        QByteArray const NanInf =
            DrxTest::ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/cube/lut-nan-inf-size2.cube"));
        QVERIFY(NanInf.startsWith("LUT_3D_SIZE 2\n"));
        QTest::newRow("nan inf -inf") << NanInf << false << 2 << 2 << 0 << "CLASS_LUT_CUBE"
                                      << "Value not finite at line 2";
        QTest::newRow("inf after finite lines")
            << "LUT_3D_SIZE 2\n" + Lines(5) + "0 +inf 0\n" + Lines(2) << false << 2 << 2 << 5 << "CLASS_LUT_CUBE"
            << "Value not finite at line 7";
        // The fourth value is checked as well, not just the three colours.
        QTest::newRow("-inf alpha") << "LUT_3D4_SIZE 2\n" + Lines(1) + "0 0 0 -inf\n"
                                    << false << 3 << 2 << 1 << "CLASS_LUT_CUBE"
                                    << "Value not finite at line 3";
        QTest::newRow("nan domain") << "# c\nDOMAIN_MIN 0 nan 0\nLUT_3D_SIZE 2\n" + Lines(8) << false << 0 << 0 << 0
                                    << "CLASS_LUT_CUBE"
                                    << "Value not finite at line 2";
        // The word is plain text in a title, so the check for finite values does not apply.
        QTest::newRow("nan title kept") << "TITLE nan\nLUT_3D_SIZE 2\n" + Lines(8) << true << 2 << 2 << 8 << ""
                                        << "";
        // 1e39 is above the largest float, about 3.4e38. The conversion fails and the line is
        // dropped like one with a word in it, rather than reported as not finite.
        QTest::newRow("out of float range dropped")
            << "LUT_3D_SIZE 2\n1e39 0 0\n" + Lines(1) << true << 2 << 2 << 1 << ""
            << "";
    }
    void reads()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, count);
        QFETCH(QString, function);
        QFETCH(QString, trace);
        QStringList Traces;
        CUBE const Cube = Read(text, &Traces);
        QCOMPARE(Cube.IsValid(), valid);
        QCOMPARE(int(Cube.GetLutType()), type);
        QCOMPARE(Cube.GetLutSize(), size);
        QCOMPARE(Cube.GetEltCount(), count);
        // With no expected trace the list must be empty; otherwise the expected message must be
        // among the traces and others are tolerated.
        if (trace.isEmpty())
            QVERIFY2(Traces.isEmpty(), qPrintable(Traces.join('|')));
        else
            QVERIFY2(HasMessage(Traces, function, trace), qPrintable(Traces.join('|')));
    }

    void entriesInFileOrder()
    {
        // Samples the two ends and a middle value of each axis, which is enough to notice an order
        // other than i fastest, then j, then k.
        CUBE const Cube = Read(Cube3D(33, Ramp));
        for (int k : {0, 7, 32})
            for (int j : {0, 13, 32})
                for (int i : {0, 1, 32})
                    QVERIFY2(Near(Cube.GetElt(i, j, k), Ramp(i, j, k), 1e-6f), qPrintable(Text(Cube.GetElt(i, j, k))));
        // A table with fewer data lines than size^3 answers the default beyond them.
        CUBE const Short = Read("LUT_3D_SIZE 4\n" + Lines(5));
        QVERIFY(Short.IsValid());
        // With size 4 and i fastest, (0, 1, 0) is entry 4, the fifth and last one read; (1, 1, 0)
        // is entry 5, the first one missing.
        QVERIFY(Near(Short.GetElt(0, 1, 0), {0.25f, 0.5f, 0.75f, 1.0f}));
        QVERIFY(Near(Short.GetElt(1, 1, 0), {0.0f, 0.0f, 0.0f, 1.0f}));
    }

    void keywords()
    {
        CUBE const Titled = Read("TITLE \"My LUT\"\nTITLE \"Other\"\nLUT_3D_SIZE 2\n" + Lines(8));
        // The first title wins, its quotes are kept and its blank is lost: seven characters,
        // quotes included.
        QCOMPARE(Titled.GetTitle(), QString("\"MyLUT\""));
        QCOMPARE(Titled.GetTitle().size(), 7);

        // The two lines fail differently. In the minimum only the unreadable third value keeps its
        // default 0, while the maximum with two values is ignored as a whole and stays at 1.
        CUBE const Domains = Read("DOMAIN_MIN 0.1 0.2 x\nDOMAIN_MAX 2 3\nLUT_3D_SIZE 2\n" + Lines(8));
        QVERIFY(Near(Domains.GetDomainMin(), {0.1f, 0.2f, 0.0f, 1.0f}));
        QVERIFY(Near(Domains.GetDomainMax(), {1.0f, 1.0f, 1.0f, 1.0f}));

        // The kind comes from the size line, not from the number of values: a fourth value in a 3D
        // table is stored as alpha without making it 3D4, and a 3D4 line with three values gets
        // alpha 1.
        CUBE const Four = Read("LUT_3D_SIZE 2\n0.1 0.2 0.3 0.4\n");
        QVERIFY(!Four.Is3D4());
        QVERIFY(Near(Four.GetElt(0, 0, 0), {0.1f, 0.2f, 0.3f, 0.4f}));
        CUBE const Three = Read("LUT_3D4_SIZE 2\n0.1 0.2 0.3\n");
        QVERIFY(Three.Is3D4());
        QCOMPARE(int(Three.GetLutType()), int(CUBE::LUT_TYPE_3D4));
        QVERIFY(Near(Three.GetElt(0, 0, 0), {0.1f, 0.2f, 0.3f, 1.0f}));
        // A 1D size line leaves the 3D4 flag as it was.
        QVERIFY(Read("LUT_3D4_SIZE 2\nLUT_1D_SIZE 8\n" + Lines(1)).Is3D4());
    }

    void missingFile()
    {
        QString const Path = Dir.filePath("none.cube");
        QStringList const Traces = Errors([&] { QVERIFY(!CUBE(Path).IsValid()); });
        QVERIFY2(HasMessage(Traces, "CLASS_LUT_CUBE", "Failed to open file " + Path), qPrintable(Traces.join('|')));
    }

    void elementAccess()
    {
        // A table built by size is valid at once, with its 35937 entries at the default 0, 0, 0,
        // 1.
        CUBE Cube(33, CUBE::LUT_TYPE_3D4);
        QVERIFY(Cube.IsValid());
        QVERIFY(Cube.Is3D4());
        QCOMPARE(Cube.GetEltCount(), 35937);
        QVERIFY(Near(Cube.GetElt(5, 6, 7), {0, 0, 0, 1}));
        Cube.SetElt(32, 0, 1, {0.5f, 0.25f, 0.125f, 0.75f});
        QVERIFY(Near(Cube.GetElt(32, 0, 1), {0.5f, 0.25f, 0.125f, 0.75f}));
        // Each index has to be checked on its own axis: counted in file order (33, 0, 0) would be
        // entry 33, which is (0, 1, 0), and a check of the total alone would let it through.
        // Reading outside gives the default quietly, writing outside is traced.
        for (auto const &Index :
             {std::array<int, 3>{-1, 0, 0}, std::array<int, 3>{33, 0, 0}, std::array<int, 3>{0, 0, 33}})
        {
            QVERIFY(Near(Cube.GetElt(Index[0], Index[1], Index[2]), {0, 0, 0, 1}));
            QStringList const Traces = Errors([&] { Cube.SetElt(Index[0], Index[1], Index[2], {1, 1, 1, 1}); });
            QVERIFY(HasMessage(Traces, "SetElt", "LUT index out of range"));
        }
        // The corners of the last cell reach outside the table.
        CUBE::T_LUT_CUBE_TETRAHEDRA R, A;
        // The two channels that are not wanted are passed as null.
        Cube.GetEltTetra(32, 0, 0, &R, nullptr, nullptr, &A);
        QCOMPARE(R.corner[0], 0.0f);
        QCOMPARE(R.corner[1], 0.5f); // (32, 0, 1)
        QCOMPARE(R.corner[4], 0.0f); // (33, 0, 0): the default
        // Corner 5 is (33, 0, 1), outside the table, so its alpha is the default 1 and not the
        // 0.75 stored at (32, 0, 1).
        QCOMPARE(A.corner[5], 1.0f);

        Cube.SetLutType(CUBE::LUT_TYPE_3D);
        QVERIFY(!Cube.Is3D4());
        QCOMPARE(int(Cube.GetLutType()), int(CUBE::LUT_TYPE_3D));
        // Setting no kind is ignored: the table keeps the 3D it had.
        Cube.SetLutType(CUBE::LUT_TYPE_NONE);
        QCOMPARE(int(Cube.GetLutType()), int(CUBE::LUT_TYPE_3D));
        Cube.SetLutType(CUBE::LUT_TYPE_3D4);
        QVERIFY(Cube.Is3D4());
    }

    void writes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("3D 33") << int(CUBE::LUT_TYPE_3D) << 33;
        QTest::newRow("3D4 33") << int(CUBE::LUT_TYPE_3D4) << 33;
        QTest::newRow("3D 17") << int(CUBE::LUT_TYPE_3D) << 17;
    }
    // The writer puts out a 33-point grid whatever the size of the table, so the 17-point row
    // checks both the copied entries and the filling around them.
    void writes()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        // The values are multiples of 1/64, exact in a float, so the ten decimals can be compared
        // as text. The offset makes the first one negative, and i = 16 gives 0.5 - 0.015625 =
        // 0.484375.
        auto const Entry = [](int i, int j, int k) { return VALUE{i / 32.0f - 0.015625f, j / 32.0f, k / 32.0f, 0.5f}; };
        CUBE Cube = Table(size, Entry, CUBE::T_LUT_TYPE(type));
        QString const Path = Dir.filePath("w.cube");
        QVERIFY(LUT::LutHlp_WriteLutCube(&Cube, Path));
        QByteArray const Written = DrxTest::ReadFile(Path);
        QVERIFY(Written.endsWith('\n'));
        // The final newline is cut off first, otherwise split() would add an empty row. What
        // remains is the size line, an empty line and 35937 entries: 35939 rows.
        QList<QByteArray> const Rows = Written.left(Written.size() - 1).split('\n');
        QCOMPARE(Rows.size(), 35939);
        QCOMPARE(Rows.at(0), QByteArray(type == CUBE::LUT_TYPE_3D4 ? "LUT_3D4_SIZE 33" : "LUT_3D_SIZE 33"));
        QCOMPARE(Rows.at(1), QByteArray());
        QByteArray const Alpha = type == CUBE::LUT_TYPE_3D4 ? " 0.5000000000" : "";
        QCOMPARE(Rows.at(2), "-0.0156250000 0.0000000000 0.0000000000" + Alpha);
        QCOMPARE(Rows.at(2 + 16), "0.4843750000 0.0000000000 0.0000000000" + Alpha);
        // Row 33 + 1 after the two header rows is entry 34, which is i = 1, j = 1, k = 0.
        QCOMPARE(Rows.at(2 + 33 + 1), "0.0156250000 0.0312500000 0.0000000000" + Alpha);
        // Positions outside a smaller table are the default entry.
        if (size == 17)
        {
            // The first entry past the table along i, then one with k = 20 and i = 3, outside only
            // along k.
            QCOMPARE(Rows.at(2 + 17), QByteArray("0.0000000000 0.0000000000 0.0000000000"));
            QCOMPARE(Rows.at(2 + 33 * 33 * 20 + 3), QByteArray("0.0000000000 0.0000000000 0.0000000000"));
        }
        CUBE const Back(Path);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.GetLutSize(), 33);
        QCOMPARE(Back.GetEltCount(), 35937);
        for (int n : {0, 16, 1000, 35936})
        {
            // Splits an entry number into its indexes, with 1089 = 33 * 33: 1000 is (10, 30, 0)
            // and 35936 is (32, 32, 32). Both lie outside the 17-point table, so the default is
            // expected there.
            int const i = n % 33, j = n / 33 % 33, k = n / 1089;
            VALUE Expected = i < size && j < size && k < size ? Entry(i, j, k) : VALUE{0, 0, 0, 1};
            // A 3D file holds three values per line, so the alpha 0.5 of the table is not written
            // and reads back as 1.
            if (type != CUBE::LUT_TYPE_3D4)
                Expected.a = 1.0f;
            QVERIFY2(Near(Back.GetElt(i, j, k), Expected, 1e-9f), qPrintable(Text(Back.GetElt(i, j, k))));
        }
    }

    void writesOther()
    {
        // Values are the floats widened to double: -0.01f prints as -0.0099999998.
        CUBE Small = Table(2, [](int, int, int) { return VALUE{-0.01f, 0.1f, 1.0f, 1.0f}; });
        QString const SmallPath = Dir.filePath("small.cube");
        QVERIFY(LUT::LutHlp_WriteLutCube(&Small, SmallPath));
        QVERIFY(DrxTest::ReadFile(SmallPath).startsWith(
            "LUT_3D_SIZE 33\n\n-0.0099999998 0.1000000015 1.0000000000\n-0.0099999998 0.1000000015 1.0000000000\n"
            "0.0000000000 0.0000000000 0.0000000000\n"));

        // A 1D table has no grid to write: the call succeeds and leaves a file with a single
        // newline.
        CUBE OneD(33, CUBE::LUT_TYPE_1D);
        QString const Path = Dir.filePath("1d.cube");
        QVERIFY(LUT::LutHlp_WriteLutCube(&OneD, Path));
        QCOMPARE(DrxTest::ReadFile(Path), QByteArray("\n"));

        QString const Bad = Dir.filePath("missing/folder/x.cube");
        QStringList const Traces = Errors([&] { QVERIFY(!LUT::LutHlp_WriteLutCube(&OneD, Bad)); });
        QVERIFY2(Traces.size() == 1 &&
                     Traces.first().startsWith("HDR/LUT_LutHelperFunctions LutHlp_WriteLutCube() Line ") &&
                     Traces.first().endsWith(" Unable to open file at path: " + Bad),
                 qPrintable(Traces.join('|')));
    }
};

DRX_TEST(TestLutCube)
#include "tst_lut_cube.moc"
