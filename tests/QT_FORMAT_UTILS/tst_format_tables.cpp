/*
 * Pins the contents of the DMT, SMPTE, COMMON and CEA-861 timing tables and the results of their
 * lookups. Four slots walk a whole table, apply rules that hold across it, such as porches and
 * syncs adding up to the totals, and then compare chosen rows with literal numbers. COMMON rows
 * that follow CVT or GTF are also computed afresh by those routines and compared. Data-driven
 * slots feed the lookups, including inputs that must not match. Frame rates are in mHz, clocks and
 * line rates in Hz: 60000 beside 148500000 means 60 Hz at 148.5 MHz.
 */
#include "drxtest.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Common.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"

namespace
{
// How each CVT row of the COMMON table was made: row, width named by the rule
// (0: the row's own), blanking kind, requested rate, rate kept.
struct CVT_RULE
{
    // Index into the COMMON table, not a position in this list; the numbers have gaps because rows
    // of other origins lie between them.
    int Row;
    // Needed where the requested width is not the stored one: row 8 asks for 1366 and holds 1360,
    // because CVT cuts widths down to a multiple of 8 (170 * 8).
    int Width;
    // Passed on unchanged as REDUCED_BLK. Row 225 is the only rule with 2; the others use 0 or 1.
    quint32 Kind;
    // In mHz, and what was asked for, not always what the row holds: row 1 asks for 50000 and
    // holds 49819.
    quint32 Rate;
    // When true, the clock, line rate and frame rate must match the routine too; when false, only
    // the geometry, width and aspect ratio are compared.
    bool Exact;
};
// A change to a CVT row in the COMMON table needs the matching change here. The number of entries
// is checked as well, so a rule can't be dropped unnoticed.
CVT_RULE const CommonCvtRules[] = {
    {1, 0, 0, 50000, false},     {2, 0, 0, 60000, false},     {8, 1366, 0, 50000, false}, {12, 0, 1, 60000, false},
    {14, 0, 0, 50000, false},    {15, 0, 1, 60000, false},    {16, 0, 1, 120000, false},  {19, 0, 1, 60000, false},
    {23, 1090, 0, 50000, false}, {24, 1090, 0, 60000, false}, {25, 0, 0, 50000, false},   {26, 0, 0, 60000, false},
    {27, 0, 0, 50000, false},    {28, 0, 1, 60000, false},    {29, 0, 0, 50000, false},   {30, 0, 1, 60000, false},
    {31, 0, 0, 50000, false},    {32, 854, 0, 50000, false},  {33, 0, 0, 50000, false},   {34, 0, 0, 50000, false},
    {35, 0, 0, 60000, false},    {36, 0, 0, 50000, false},    {37, 0, 0, 50000, false},   {38, 0, 0, 50000, false},
    {39, 0, 0, 50000, false},    {40, 1366, 0, 50000, false}, {41, 0, 0, 50000, false},   {42, 0, 0, 50000, false},
    {43, 0, 0, 50000, false},    {44, 0, 0, 50000, false},    {45, 0, 0, 50000, false},   {46, 0, 0, 50000, false},
    {47, 0, 0, 50000, false},    {48, 0, 0, 50000, false},    {49, 0, 0, 50000, false},   {76, 0, 0, 50000, false},
    {77, 0, 0, 50000, false},    {109, 0, 0, 23976, false},   {110, 0, 0, 24000, false},  {111, 0, 0, 25000, false},
    {112, 0, 0, 29970, false},   {113, 0, 0, 30000, false},   {114, 0, 0, 47952, false},  {115, 0, 0, 48000, false},
    {116, 0, 0, 50000, false},   {117, 0, 1, 59940, false},   {118, 0, 1, 60000, false},  {119, 0, 0, 100000, false},
    {120, 0, 1, 119880, false},  {121, 0, 1, 120000, false},  {122, 0, 0, 50000, false},  {123, 0, 1, 60000, false},
    {124, 0, 0, 23976, true},    {125, 0, 0, 24000, true},    {126, 0, 0, 25000, true},   {127, 0, 0, 29976, true},
    {128, 0, 0, 30000, true},    {129, 0, 0, 47952, true},    {130, 0, 0, 48000, true},   {131, 0, 0, 50000, true},
    {132, 0, 0, 59940, true},    {133, 0, 0, 60000, true},    {134, 0, 1, 60000, false},  {135, 0, 1, 23976, true},
    {136, 0, 1, 24000, true},    {137, 0, 1, 25000, true},    {138, 0, 1, 29976, true},   {139, 0, 1, 30000, true},
    {140, 0, 1, 47952, true},    {141, 0, 1, 48000, true},    {142, 0, 1, 50000, true},   {143, 0, 1, 59940, true},
    {144, 0, 1, 60000, true},    {145, 0, 1, 23976, true},    {146, 0, 1, 24000, true},   {147, 0, 1, 25000, true},
    {148, 0, 1, 29976, true},    {149, 0, 1, 30000, true},    {150, 0, 1, 47952, true},   {151, 0, 1, 48000, true},
    {152, 0, 1, 50000, true},    {153, 0, 1, 59940, true},    {154, 0, 1, 60000, true},   {155, 0, 1, 23976, true},
    {156, 0, 1, 24000, true},    {157, 0, 1, 25000, true},    {158, 0, 1, 29976, true},   {159, 0, 1, 30000, true},
    {160, 0, 1, 47952, true},    {161, 0, 1, 48000, true},    {162, 0, 1, 50000, true},   {163, 0, 1, 59940, true},
    {164, 0, 1, 60000, true},    {165, 0, 1, 23976, true},    {166, 0, 1, 24000, true},   {167, 0, 1, 25000, true},
    {168, 0, 1, 29976, true},    {169, 0, 1, 30000, true},    {170, 0, 1, 47952, true},   {171, 0, 1, 48000, true},
    {172, 0, 1, 50000, true},    {173, 0, 1, 59940, true},    {174, 0, 1, 60000, true},   {175, 0, 0, 23976, true},
    {176, 0, 0, 24000, true},    {177, 0, 0, 25000, true},    {178, 0, 0, 29976, true},   {179, 0, 0, 30000, true},
    {180, 0, 0, 47952, true},    {181, 0, 0, 48000, true},    {182, 0, 0, 50000, true},   {183, 0, 0, 59940, true},
    {184, 0, 0, 60000, true},    {185, 0, 0, 23976, true},    {186, 0, 0, 24000, true},   {187, 0, 0, 25000, true},
    {188, 0, 0, 29976, true},    {189, 0, 0, 30000, true},    {190, 0, 0, 47952, true},   {191, 0, 0, 48000, true},
    {192, 0, 0, 50000, true},    {193, 0, 0, 59940, true},    {194, 0, 0, 60000, true},   {195, 0, 1, 23976, true},
    {196, 0, 1, 24000, true},    {197, 0, 1, 25000, true},    {198, 0, 1, 29976, true},   {199, 0, 1, 30000, true},
    {200, 0, 1, 47952, true},    {201, 0, 1, 48000, true},    {202, 0, 1, 50000, true},   {203, 0, 1, 59940, true},
    {204, 0, 1, 60000, true},    {205, 0, 1, 23976, true},    {206, 0, 1, 24000, true},   {207, 0, 1, 25000, true},
    {208, 0, 1, 29976, true},    {209, 0, 1, 30000, true},    {210, 0, 1, 47952, true},   {211, 0, 1, 48000, true},
    {212, 0, 1, 50000, true},    {213, 0, 1, 59940, true},    {214, 0, 1, 60000, true},   {215, 0, 1, 23976, true},
    {216, 0, 1, 24000, true},    {217, 0, 1, 25000, true},    {218, 0, 1, 29976, true},   {219, 0, 1, 30000, true},
    {220, 0, 1, 47952, true},    {221, 0, 1, 48000, true},    {222, 0, 1, 50000, true},   {223, 0, 1, 59940, true},
    {224, 0, 1, 60000, true},    {225, 0, 2, 50000, false},   {226, 0, 1, 72000, false},  {230, 0, 1, 144000, false},
};

// Packs the timing shape into one list, so that two rows compare in a single step and a failure
// shows which position differs. The order matters to the literal lists below, and the vertical
// polarity comes before the horizontal one. Active width and the even-field values are left out;
// for a progressive row the width still follows from the rest, as in 2200 - 44 - 148 - 88 = 1920.
QList<int> Geometry(_FORMAT_PARAMETERS const &f)
{
    return {f.TOTAL_PIXELS_PER_LINE, f.TOTAL_LINES, f.H_SYNC,           f.H_BACK_PORCH,
            f.H_FRONT_PORCH,         f.V_SYNC,      f.V_BACK_PORCH_ODD, f.V_ACTIVE_LINES_ODD,
            f.V_FRONT_PORCH_ODD,     f.V_SYNC_POL,  f.H_SYNC_POL};
}

// Checks that the parts of a line and of a frame add up to the stored totals. HalfLines tells how
// the table counts the fields of an interlaced row: true when each field is given in half-lines
// and so reaches the full total by itself, false when the fields are given in whole lines and only
// their sum does. A failing QCOMPARE leaves this helper, not the calling loop, so later rows may
// still be visited.
void CheckSums(_FORMAT_PARAMETERS const &f, bool HalfLines)
{
    // For the 1920-pixel line of 1080p this is 44 + 148 + 1920 + 88 = 2200.
    QCOMPARE(f.H_SYNC + f.H_BACK_PORCH + f.H_ACTIVE_PIXEL_PER_LINE + f.H_FRONT_PORCH, int(f.TOTAL_PIXELS_PER_LINE));
    int const odd = f.V_SYNC + f.V_BACK_PORCH_ODD + f.V_ACTIVE_LINES_ODD + f.V_FRONT_PORCH_ODD;
    if (!FormatIsInterlaced(f.SCAN_TYPE))
    {
        QCOMPARE(odd, int(f.TOTAL_LINES));
        // A progressive row keeps its whole frame in the odd-field members. The even-field members
        // and both field starts must stay zero, so code can't mistake it for a row with two
        // fields.
        QCOMPARE(f.V_BACK_PORCH_EVEN + f.V_ACTIVE_LINES_EVEN + f.V_FRONT_PORCH_EVEN, 0);
        QCOMPARE(f.FIELD_ODD_START + f.FIELD_EVEN_START, 0);
        return;
    }
    // V_SYNC is stored once and counts in both fields, which is why it appears in this sum as well
    // as in the odd one.
    int const even = f.V_SYNC + f.V_BACK_PORCH_EVEN + f.V_ACTIVE_LINES_EVEN + f.V_FRONT_PORCH_EVEN;
    if (HalfLines)
    {
        QCOMPARE(odd, int(f.TOTAL_LINES));
        QCOMPARE(even, int(f.TOTAL_LINES));
    }
    else
        QCOMPARE(odd + even, int(f.TOTAL_LINES));
}
} // namespace

// The slots only read constant tables and share no other state, so they can run singly and in any
// order.
class TestFormatTables : public QObject
{
    Q_OBJECT
private slots:
    void dmtRows()
    {
        // The loop counter is cast to the list enumeration, so this relies on the enumerators
        // running from 0 without gaps; the index check below confirms that each row sits at its
        // own number.
        for (int row = 0; row < DMT_FORMAT_COUNT; ++row)
        {
            _FORMAT_PARAMETERS const &f = *DMTGetFormatParameters(_DMT_FORMAT_LIST(row));
            QCOMPARE(int(f.FORMAT_INDEX), row);
            QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_DMT);
            QCOMPARE(f.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
            QCOMPARE(int(f.SYNC_TRI_LEVEL + f.RESERVED + f.VIC + f.BROAD_PULSE_START + f.BROAD_PULSE_SIZE), 0);
            QCOMPARE(int(f.PIXEL_REPEAT_COEFF), 1);
            // Row 14 is the single DMT row that isn't progressive, hence the exceptions for 14
            // here and further down.
            QCOMPARE(f.SCAN_TYPE == FORMAT_SCAN_TYPE_PROGRESSIVE, row != 14);
            CheckSums(f, false);
            // Line rate is the clock over the line, to the nearest Hz.
            QCOMPARE(quint64(f.HORIZONTAL_FREQ), (f.PIXEL_CLK + f.TOTAL_PIXELS_PER_LINE / 2) / f.TOTAL_PIXELS_PER_LINE);
            // Row 14 states the rate of its fields, 86957 mHz, while clock over total pixels would
            // give the rate of whole frames, about half of that.
            if (row != 14)
            {
                // Adding t / 2 rounds to the nearest mHz. For row 71, t is 2200 * 1125 = 2475000
                // and 148500000 * 1000 / 2475000 = 60000. The product with 1000 passes 32 bits, so
                // the sum has to stay in quint64.
                quint64 const t = quint64(f.TOTAL_PIXELS_PER_LINE) * f.TOTAL_LINES;
                QCOMPARE(quint64(f.VERTICAL_FREQ), (f.PIXEL_CLK * 1000 + t / 2) / t);
            }
        }
        // Two calls must give the same address: the lookup hands out the table's own record, not a
        // fresh copy. The slots here depend on it when they hold references to several rows at
        // once.
        QVERIFY(DMTGetFormatParameters(DMT_FORMAT_5) == DMTGetFormatParameters(DMT_FORMAT_5));
    }

    // Covers literal values that the general rules of dmtRows can't catch, since a row with two
    // wrong porches could still add up. Each porch list reads front, back, vertical front,
    // vertical back.
    void dmtTellingRows()
    {
        _FORMAT_PARAMETERS const &r3 = *DMTGetFormatParameters(DMT_FORMAT_3);
        QCOMPARE(QList<int>({r3.H_FRONT_PORCH, r3.H_BACK_PORCH, r3.V_FRONT_PORCH_ODD, r3.V_BACK_PORCH_ODD}),
                 QList<int>({16, 48, 10, 33}));
        QCOMPARE(r3.PIXEL_CLK, quint64(25175000));
        _FORMAT_PARAMETERS const &r4 = *DMTGetFormatParameters(DMT_FORMAT_4);
        QCOMPARE(QList<int>({r4.H_FRONT_PORCH, r4.H_BACK_PORCH, r4.V_FRONT_PORCH_ODD, r4.V_BACK_PORCH_ODD}),
                 QList<int>({24, 128, 9, 28}));

        // The two fields are one line apart in length, 408 and 409. Field starts count from 1, so
        // the even field begins at 408 + 1 = 409. For this row to pass CheckSums,
        // FormatIsInterlaced has to accept SEGMENTED_FRAME as having two fields.
        _FORMAT_PARAMETERS const &r14 = *DMTGetFormatParameters(DMT_FORMAT_14);
        QCOMPARE(r14.NAME, QString("1024x768i DMT"));
        QCOMPARE(r14.V_SYNC + r14.V_BACK_PORCH_ODD + r14.V_ACTIVE_LINES_ODD + r14.V_FRONT_PORCH_ODD, 408);
        QCOMPARE(r14.V_SYNC + r14.V_BACK_PORCH_EVEN + r14.V_ACTIVE_LINES_EVEN + r14.V_FRONT_PORCH_EVEN, 409);
        QCOMPARE(int(r14.TOTAL_LINES), 817);
        QCOMPARE(r14.SCAN_TYPE, FORMAT_SCAN_TYPE_SEGMENTED_FRAME);
        QCOMPARE(int(r14.FIELD_ODD_START), 1);
        QCOMPARE(int(r14.FIELD_EVEN_START), 409);
        QCOMPARE(int(r14.VERTICAL_FREQ), 86957);

        // The same eleven geometry values are expected of SMPTE row 33 and CEA row 31, so the
        // three tables agree on this timing.
        _FORMAT_PARAMETERS const &r71 = *DMTGetFormatParameters(DMT_FORMAT_71);
        QCOMPARE(r71.NAME, QString("1920x1080 HD1080"));
        QCOMPARE(r71.PIXEL_CLK, quint64(148500000));
        QCOMPARE(Geometry(r71), QList<int>({2200, 1125, 44, 148, 88, 5, 36, 1080, 4, 1, 1}));
        QCOMPARE(r71.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);

        // Rows 86 and 87 differ only in clock, rates and index.
        _FORMAT_PARAMETERS a = *DMTGetFormatParameters(DMT_FORMAT_86);
        // The clocks are a factor of 1.001 apart: 556744000 / 1.001 is about 556187812, held as
        // 556188000, the nearest kHz.
        _FORMAT_PARAMETERS const &b = *DMTGetFormatParameters(DMT_FORMAT_87);
        QCOMPARE(a.PIXEL_CLK, quint64(556744000));
        QCOMPARE(b.PIXEL_CLK, quint64(556188000));
        QCOMPARE(a.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        a.PIXEL_CLK = b.PIXEL_CLK;
        a.HORIZONTAL_FREQ = b.HORIZONTAL_FREQ;
        a.VERTICAL_FREQ = b.VERTICAL_FREQ;
        a.FORMAT_INDEX = b.FORMAT_INDEX;
        QCOMPARE(Geometry(a), Geometry(b));
        QCOMPARE(a.NAME, b.NAME);
        QCOMPARE(QList<int>({a.H_ACTIVE_PIXEL_PER_LINE, a.ASPECT_RATIO, a.SCAN_TYPE, a.V_SYNC_POL}),
                 QList<int>({b.H_ACTIVE_PIXEL_PER_LINE, b.ASPECT_RATIO, b.SCAN_TYPE, b.V_SYNC_POL}));

        QCOMPARE(DMTGetFormatParameters(DMT_FORMAT_0)->ASPECT_RATIO, FORMAT_ASP_RATIO_NONE);
    }

    void dmtReducedBlanking4By3At120()
    {
        // From 800x600 (ID 0Dh) to 1920x1440 (ID 4Bh).
        int const rows[] = {12, 19, 34, 47, 59, 67, 70, 79};
        // The limit below is 119000 and not 120000 because reduced-blanking rates land slightly
        // off the nominal 120 Hz. The sync of 4 lines is CVT's mark for a 4:3 picture, so a wrong
        // aspect ratio and a wrong sync width would show up together.
        for (int row : rows)
        {
            _FORMAT_PARAMETERS const &f = *DMTGetFormatParameters(_DMT_FORMAT_LIST(row));
            QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_4_3);
            QVERIFY2(f.VERTICAL_FREQ > 119000, qPrintable(f.NAME));
            QCOMPARE(int(f.V_FRONT_PORCH_ODD), 3);
            QCOMPARE(int(f.V_SYNC), 4);
        }
        // Only the back porch grows with the picture height. CVT reduced blanking has a minimum
        // duration, and shorter lines need more of them to fill it: the whole vertical blanking
        // here is 3 + 4 + 72 = 79, then 82, then 85 lines.
        QCOMPARE(int(DMTGetFormatParameters(DMT_FORMAT_67)->V_BACK_PORCH_ODD), 72);
        QCOMPARE(int(DMTGetFormatParameters(DMT_FORMAT_70)->V_BACK_PORCH_ODD), 75);
        QCOMPARE(int(DMTGetFormatParameters(DMT_FORMAT_79)->V_BACK_PORCH_ODD), 78);
    }

    // Picks the IDs around the places where table order and ID order part. 15h is row 20, but 55h
    // follows as row 21 and 16h becomes row 22; by 50h the row number is 85, five above the ID. No
    // fixed offset turns one into the other, so the lookup needs a mapping.
    void dmtCodeIds_data()
    {
        QTest::addColumn<int>("codeId");
        QTest::addColumn<int>("row");
        QTest::newRow("01h") << 0x01 << 0;
        QTest::newRow("15h") << 0x15 << 20;
        QTest::newRow("55h") << 0x55 << 21;
        QTest::newRow("16h") << 0x16 << 22;
        QTest::newRow("28h") << 0x28 << 40;
        QTest::newRow("56h") << 0x56 << 41;
        QTest::newRow("51h") << 0x51 << 42;
        QTest::newRow("29h") << 0x29 << 43;
        QTest::newRow("53h") << 0x53 << 53;
        QTest::newRow("43h") << 0x43 << 70;
        QTest::newRow("52h") << 0x52 << 71;
        QTest::newRow("4Bh") << 0x4B << 79;
        QTest::newRow("54h") << 0x54 << 80;
        QTest::newRow("50h") << 0x50 << 85;
        QTest::newRow("57h") << 0x57 << 86;
        QTest::newRow("58h") << 0x58 << 87;
        // Zero, the value just past the last ID 58h and the largest 16-bit value must all be
        // refused; a row of -1 stands for that.
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("59h") << 0x59 << -1;
        QTest::newRow("FFFFh") << 0xFFFF << -1;
    }
    void dmtCodeIds()
    {
        QFETCH(int, codeId);
        QFETCH(int, row);
        // Starts as the opposite of the expected answer, so a lookup that forgets to write the
        // flag fails in both directions.
        bool found = row < 0;
        _FORMAT_PARAMETERS const f = DMTGetFormatParametersWithCodeId(quint16(codeId), &found);
        QCOMPARE(found, row >= 0);
        if (row < 0)
        {
            // A miss returns an empty record and not some neighbouring row. Callers still need the
            // flag, since the record is a value and can't be null.
            QCOMPARE(f.PIXEL_CLK, quint64(0));
            QCOMPARE(int(f.FORMAT_INDEX + f.FORMAT_STANDARD + f.PIXEL_REPEAT_COEFF + f.TOTAL_LINES), 0);
            QVERIFY(f.NAME.isEmpty());
            return;
        }
        QCOMPARE(int(f.FORMAT_INDEX), row);
        QCOMPARE(f.NAME, DMTGetFormatParameters(_DMT_FORMAT_LIST(row))->NAME);
        // The way back from row to ID must agree with the way in.
        QCOMPARE(DMTGetCodeIdFromFormatIndex(row), codeId);
        // 55h sits out of ID order, so its content is checked as well. With 1280 active pixels the
        // line is 40 + 220 + 1280 + 110 = 1650 long, which gives 74250000 / 1650 = 45000 lines per
        // second.
        if (codeId == 0x55)
        {
            QCOMPARE(f.NAME, QString("1280x720 HD720"));
            QCOMPARE(f.PIXEL_CLK, quint64(74250000));
            QCOMPARE(int(f.VERTICAL_FREQ), 60000);
            QCOMPARE(QList<int>({f.H_SYNC, f.H_BACK_PORCH, f.H_FRONT_PORCH}), QList<int>({40, 220, 110}));
        }
    }
    // The two ends differ: a row past the table gives -1, while a negative row gives 0. Neither is
    // a valid ID, so a caller has to test for a value below 1, not just for -1.
    void dmtReverseLookupBounds()
    {
        QCOMPARE(DMTGetCodeIdFromFormatIndex(88), -1);
        QCOMPARE(DMTGetCodeIdFromFormatIndex(1000), -1);
        QCOMPARE(DMTGetCodeIdFromFormatIndex(-1), 0);
        // Every row has exactly one ID, and it leads back to the row.
        QSet<int> ids;
        for (int row = 0; row < DMT_FORMAT_COUNT; ++row)
        {
            // With 88 rows, IDs limited to 1 through 88 (58h) and no repeats in the set, every ID
            // in that range is used exactly once.
            int const id = DMTGetCodeIdFromFormatIndex(row);
            QVERIFY(id >= 1 && id <= 0x58);
            ids.insert(id);
            bool found = false;
            QCOMPARE(int(DMTGetFormatParametersWithCodeId(quint16(id), &found).FORMAT_INDEX), row);
            QVERIFY(found);
        }
        QCOMPARE(ids.size(), 88);
    }

    // Unlike the DMT rows, these line rates aren't held to a rounding rule, so a few of them are
    // pinned as literals further down. Rates just below a whole number, such as 95904 for 96 Hz /
    // 1.001, are pinned in the same way.
    void smpteRows()
    {
        for (int row = 0; row < SMPTE_FORMAT_COUNT; ++row)
        {
            _FORMAT_PARAMETERS const &f = *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST(row));
            QCOMPARE(int(f.FORMAT_INDEX), row);
            QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_SMPTE);
            QCOMPARE(int(f.PIXEL_REPEAT_COEFF), 1);
            QCOMPARE(int(f.VIC), 0);
            QCOMPARE(int(f.RESERVED), (row == 16 || row == 17) ? 1 : 0);
            // The split follows table position: the first eight rows have no tri-level sync and
            // the rest do. A row inserted before row 8 would shift this and the other row numbers
            // in this slot.
            QCOMPARE(int(f.SYNC_TRI_LEVEL), row >= 8 ? 1 : 0);
            // Interlaced SMPTE rows count vertical values in half-lines, so each field must reach
            // the full line total.
            CheckSums(f, true);
        }
        _FORMAT_PARAMETERS const &r33 = *SMPTEGetFormatParameters(SMPTE_FORMAT_33);
        QCOMPARE(r33.NAME, QString("HDTV 1080p"));
        QCOMPARE(r33.PIXEL_CLK, quint64(148500000));
        QCOMPARE(int(r33.VERTICAL_FREQ), 60000);
        QCOMPARE(Geometry(r33), QList<int>({2200, 1125, 44, 148, 88, 5, 36, 1080, 4, 1, 1}));
        QCOMPARE(QList<int>({r33.BROAD_PULSE_START, r33.BROAD_PULSE_SIZE, r33.SYNC_TRI_LEVEL, r33.ASPECT_RATIO}),
                 QList<int>({133, 1980, 1, 4}));
        // Both fields state 486, the active lines of the whole frame, because the values are in
        // half-lines. FIELD_EVEN_START is different: 263 is a line number within the frame.
        _FORMAT_PARAMETERS const &r0 = *SMPTEGetFormatParameters(SMPTE_FORMAT_0);
        QCOMPARE(QList<int>({r0.V_ACTIVE_LINES_ODD, r0.V_ACTIVE_LINES_EVEN, r0.FIELD_EVEN_START, r0.SCAN_TYPE}),
                 QList<int>({486, 486, 263, 2}));
        // The active parts differ by 2 here, yet both fields still have to reach the same total in
        // CheckSums, so the porches make up the difference.
        _FORMAT_PARAMETERS const &r16 = *SMPTEGetFormatParameters(SMPTE_FORMAT_16);
        QCOMPARE(QList<int>({r16.V_ACTIVE_LINES_ODD, r16.V_ACTIVE_LINES_EVEN}), QList<int>({1034, 1036}));
        QCOMPARE(int(SMPTEGetFormatParameters(SMPTE_FORMAT_19)->FIELD_EVEN_START), 564);
        QCOMPARE(int(SMPTEGetFormatParameters(SMPTE_FORMAT_18)->VERTICAL_FREQ), 50000);
        QCOMPARE(SMPTEGetFormatParameters(SMPTE_FORMAT_21)->SCAN_TYPE, FORMAT_SCAN_TYPE_SEGMENTED_FRAME);
        // 29976 and not the usual 29970; smpteCompatible relies on the tolerance to bridge these 6
        // mHz.
        QCOMPARE(int(SMPTEGetFormatParameters(SMPTE_FORMAT_42)->VERTICAL_FREQ), 29976);
        QCOMPARE(int(SMPTEGetFormatParameters(SMPTE_FORMAT_34)->VERTICAL_FREQ), 95904);
        QCOMPARE(int(SMPTEGetFormatParameters(SMPTE_FORMAT_57)->HORIZONTAL_FREQ), 67432);
        QCOMPARE(int(SMPTEGetFormatParameters(SMPTE_FORMAT_62)->HORIZONTAL_FREQ), 134866);
        QCOMPARE(SMPTEGetFormatParameters(SMPTE_FORMAT_64)->ASPECT_RATIO, FORMAT_ASP_RATIO_256_135);
    }

    // Spells out the matching rules: the nearest row is chosen, a later row wins a tie, and the
    // answer is true only if that row is close enough. Rows with equal rates exist, so the order
    // of the SMPTE table decides the result: 67500 with 60000 gives row 48, although 1080p at row
    // 33 fits too.
    void smpteCompatible_data()
    {
        QTest::addColumn<quint32>("lineRate");
        QTest::addColumn<quint32>("frameRate");
        QTest::addColumn<int>("row"); // -1: left untouched
        QTest::addColumn<bool>("compatible");
        QTest::newRow("480i, last of two at distance 0") << 15734u << 59940u << 1 << true;
        QTest::newRow("1035i/1080i/PsF, last wins") << 33716u << 59940u << 22 << true;
        QTest::newRow("24 Hz 2K over 1080p") << 27000u << 24000u << 40 << true;
        QTest::newRow("24 Hz 4K over 2160p") << 54000u << 24000u << 65 << true;
        QTest::newRow("distance 601, 29976 within 15") << 67433u << 29970u << 67 << true;
        QTest::newRow("29.97 1080p at distance 0") << 33716u << 29970u << 27 << true;
        // The nearest row is still written when the answer is false. Callers must look at the
        // return value before using the row.
        QTest::newRow("45000 at 59000") << 45000u << 59000u << 14 << false;
        // The tolerance includes its limit: 59955 is 15 above 59940 and passes, while 59956 is 16
        // above and fails.
        QTest::newRow("59955 within 15") << 15734u << 59955u << 1 << true;
        QTest::newRow("59956 outside") << 15734u << 59956u << 1 << false;
        // A line rate or frame rate below 15 is refused before any row is chosen, so the output
        // keeps its old value. The case with 15 for both passes that gate and gets a nearest row,
        // though no match.
        QTest::newRow("line rate 14") << 14u << 60000u << -1 << false;
        QTest::newRow("frame rate 14") << 67500u << 14u << -1 << false;
        QTest::newRow("15 and 15") << 15u << 15u << 8 << false;
        // Takes both rates to the top of the 32-bit range, where the distances no longer fit; the
        // resulting row is pinned so that a change in the arithmetic shows.
        QTest::newRow("wrapped distances") << 0xFFFFFFFFu << 0xFFFFFFFFu << 53 << false;
        QTest::newRow("60 Hz 2K over 1080p") << 67500u << 60000u << 48 << true;
    }
    void smpteCompatible()
    {
        QFETCH(quint32, lineRate);
        QFETCH(quint32, frameRate);
        QFETCH(int, row);
        QFETCH(bool, compatible);
        // -1 is no row, so an output the function left alone can be told from one set to row 0.
        _SMPTE_FORMAT_LIST found = _SMPTE_FORMAT_LIST(-1);
        QCOMPARE(SMPTEFormatIsCompatible(lineRate, frameRate, &found), compatible);
        QCOMPARE(int(found), row);
        // The row output is optional: with a null pointer the answer must stay the same.
        QCOMPARE(SMPTEFormatIsCompatible(lineRate, frameRate, nullptr), compatible);
    }

    // COMMON rows come from several origins, so there is no single clock rule for them here. This
    // slot checks what they share, counts the odd ones and pins literals; the two slots on CVT and
    // GTF rows recompute the rest.
    void commonRows()
    {
        int tri = 0;
        int hdtv = 0;
        for (int row = 0; row < COM_FRMT_COUNT; ++row)
        {
            _FORMAT_PARAMETERS const &f = *CommonGetFormatParameters(_COM_FRMT_LIST(row));
            QCOMPARE(int(f.FORMAT_INDEX), row);
            QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_COMMON);
            QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_PROGRESSIVE);
            QCOMPARE(int(f.PIXEL_REPEAT_COEFF), 1);
            QCOMPARE(int(f.VIC + f.RESERVED), 0);
            CheckSums(f, false);
            // Adding the flag instead of counting rows also catches a value other than 1: two rows
            // may have it, and the sum has to be 2.
            tri += f.SYNC_TRI_LEVEL;
            hdtv += f.FORMAT_TYPE == FORMAT_TYPE_HDTV ? 1 : 0;
            QCOMPARE(f.SYNC_TRI_LEVEL != 0, row == 21 || row == 22);
            QCOMPARE(f.BROAD_PULSE_START != 0, row == 21 || row == 22);
        }
        QCOMPARE(tri, 2);
        // 47 rows are typed HDTV, which leaves 184 others.
        QCOMPARE(hdtv, 231 - 184);

        _FORMAT_PARAMETERS const &first = *CommonGetFormatParameters(COM_FRMT_0);
        QCOMPARE(first.NAME, QString("800x480 WVGA"));
        QCOMPARE(int(first.VERTICAL_FREQ), 60000);
        QCOMPARE(first.PIXEL_CLK, quint64(31500000));
        // A CVT row without an exact rate: 50 Hz was requested, and the clock CVT settles on gives
        // 49.819 Hz.
        _FORMAT_PARAMETERS const &r1 = *CommonGetFormatParameters(COM_FRMT_1);
        QCOMPARE(r1.PIXEL_CLK, quint64(49500158));
        QCOMPARE(int(r1.VERTICAL_FREQ), 49819);
        QCOMPARE(int(r1.HORIZONTAL_FREQ), 30938);
        QCOMPARE(int(CommonGetFormatParameters(COM_FRMT_2)->VERTICAL_FREQ), 59900);
        _FORMAT_PARAMETERS const &r8 = *CommonGetFormatParameters(COM_FRMT_8);
        QCOMPARE(QList<int>({r8.H_ACTIVE_PIXEL_PER_LINE, r8.ASPECT_RATIO, r8.V_SYNC}), QList<int>({1360, 1, 4}));
        _FORMAT_PARAMETERS const &r4 = *CommonGetFormatParameters(COM_FRMT_4);
        _FORMAT_PARAMETERS const &r5 = *CommonGetFormatParameters(COM_FRMT_5);
        // GTF porches are multiples of 8, so the 2 spare pixels of a 1366-pixel row stand out: row
        // 4 has them in front (56 + 2 = 58), row 5 at the back (216 + 2 = 218).
        QCOMPARE(QList<int>({r4.H_FRONT_PORCH, r4.H_BACK_PORCH, r5.H_FRONT_PORCH, r5.H_BACK_PORCH}),
                 QList<int>({58, 200, 72, 218}));
        // Both clocks are 594 MHz / 1.001 = 593406593 Hz. Row 78 holds it cut to whole kHz and row
        // 61 to the Hz, so the two must not be unified.
        QCOMPARE(CommonGetFormatParameters(COM_FRMT_78)->PIXEL_CLK, quint64(593406000));
        QCOMPARE(CommonGetFormatParameters(COM_FRMT_61)->PIXEL_CLK, quint64(593406593));
        for (int row : {106, 107, 108})
        {
            _FORMAT_PARAMETERS const &f = *CommonGetFormatParameters(_COM_FRMT_LIST(row));
            QCOMPARE(f.NAME, QString("PROJECTOR 1200p"));
            QCOMPARE(f.PIXEL_CLK, row == 107 ? quint64(148351648) : quint64(148500000));
            // The clocks of these three rows deliberately can't be had from totals times rate.
            // They have to be kept as literals and not regenerated.
            QVERIFY(quint64(f.TOTAL_PIXELS_PER_LINE) * f.TOTAL_LINES * f.VERTICAL_FREQ / 1000 != f.PIXEL_CLK);
        }
        QCOMPARE(int(CommonGetFormatParameters(COM_FRMT_108)->VERTICAL_FREQ), 60000);
        _FORMAT_PARAMETERS const &r109 = *CommonGetFormatParameters(COM_FRMT_109);
        QCOMPARE(r109.PIXEL_CLK, quint64(65420979));
        QCOMPARE(int(r109.HORIZONTAL_FREQ), 46729);
        _FORMAT_PARAMETERS const &r124 = *CommonGetFormatParameters(COM_FRMT_124);
        QCOMPARE(r124.PIXEL_CLK, quint64(191999808));
        // Rows with an exact rate get their clock from the totals: 4928 * 1625 = 8008000 pixels,
        // times 23976, over 1000, is 191999808. The first factor is quint64 because the product
        // before the division is about 1.9e11.
        QCOMPARE(r124.PIXEL_CLK, quint64(4928) * 1625 * 23976 / 1000);
        QCOMPARE(int(r124.HORIZONTAL_FREQ), 38947);
        QCOMPARE(int(CommonGetFormatParameters(COM_FRMT_127)->VERTICAL_FREQ), 29976);
        QCOMPARE(int(CommonGetFormatParameters(COM_FRMT_112)->VERTICAL_FREQ), 29970);
        QCOMPARE(int(CommonGetFormatParameters(COM_FRMT_134)->HORIZONTAL_FREQ), 98760);
        QCOMPARE(int(CommonGetFormatParameters(COM_FRMT_133)->HORIZONTAL_FREQ), 99463);
        // 3 + 10 + 7 = 20 blanking lines leave 1440 active ones out of 1460.
        _FORMAT_PARAMETERS const &r165 = *CommonGetFormatParameters(COM_FRMT_165);
        QCOMPARE(QList<int>({r165.TOTAL_LINES, r165.V_FRONT_PORCH_ODD, r165.V_SYNC, r165.V_BACK_PORCH_ODD}),
                 QList<int>({1460, 3, 10, 7}));
        _FORMAT_PARAMETERS const &r225 = *CommonGetFormatParameters(COM_FRMT_225);
        QCOMPARE(r225.ASPECT_RATIO, FORMAT_ASP_RATIO_NONE);
        QCOMPARE(int(r225.HORIZONTAL_FREQ), 110550);
        _FORMAT_PARAMETERS const &r226 = *CommonGetFormatParameters(COM_FRMT_226);
        QCOMPARE(QList<qint64>({r226.VERTICAL_FREQ, qint64(r226.PIXEL_CLK), r226.HORIZONTAL_FREQ}),
                 QList<qint64>({72000, 167250000, 80409}));
        _FORMAT_PARAMETERS const &last = *CommonGetFormatParameters(COM_FRMT_230);
        QCOMPARE(last.NAME, QString("2560x1080 CVTRB"));
        QCOMPARE(int(last.FORMAT_INDEX), 230);
        QCOMPARE(QList<qint64>({last.VERTICAL_FREQ, qint64(last.PIXEL_CLK), last.ASPECT_RATIO, last.V_SYNC}),
                 QList<qint64>({144000, 453173760, 7, 10}));
    }

    void commonDerivedRows()
    {
        // Rows 21/22 are the SMPTE 1080p rows of the same rates but for standard, index and type.
        for (int i = 0; i < 2; ++i)
        {
            // SMPTE rows 29 and 30 pair with COMMON rows 21 and 22, so a row moved in either table
            // breaks the pairing. The values are copied in the table, not linked, and must be
            // changed in both.
            _FORMAT_PARAMETERS c = *CommonGetFormatParameters(_COM_FRMT_LIST(21 + i));
            _FORMAT_PARAMETERS const &s = *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST(29 + i));
            QCOMPARE(c.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
            QCOMPARE(Geometry(c), Geometry(s));
            QCOMPARE(QList<qint64>({qint64(c.PIXEL_CLK), c.VERTICAL_FREQ, c.HORIZONTAL_FREQ, c.BROAD_PULSE_START,
                                    c.BROAD_PULSE_SIZE, c.SYNC_TRI_LEVEL, c.ASPECT_RATIO}),
                     QList<qint64>({qint64(s.PIXEL_CLK), s.VERTICAL_FREQ, s.HORIZONTAL_FREQ, s.BROAD_PULSE_START,
                                    s.BROAD_PULSE_SIZE, s.SYNC_TRI_LEVEL, s.ASPECT_RATIO}));
        }
        // Row 3: the DMT 1366x768 timing at 59.79 Hz, run at 50 Hz.
        _FORMAT_PARAMETERS const &r3 = *CommonGetFormatParameters(COM_FRMT_3);
        // Only the speed differs from the DMT row; the slower rate comes with an unchanged line
        // and frame.
        QCOMPARE(Geometry(r3), Geometry(*DMTGetFormatParameters(DMT_FORMAT_42)));
        QCOMPARE(int(r3.VERTICAL_FREQ), 50000);
    }

    // Every CVT row of the COMMON table has the geometry the CVT routine gives for its rule.
    void commonCvtRowsFollowTheRoutine()
    {
        // Guards the list itself. The loop below would pass happily over a shortened list, so
        // adding or removing a rule means changing this number too.
        QCOMPARE(int(sizeof(CommonCvtRules) / sizeof(CommonCvtRules[0])), 156);
        for (CVT_RULE const &rule : CommonCvtRules)
        {
            _FORMAT_PARAMETERS const &row = *CommonGetFormatParameters(_COM_FRMT_LIST(rule.Row));
            // No initialiser is given, so the inputs are filled in one by one below before the
            // routine reads them.
            T_CVT_CONFIG_DATA c;
            // Feeding row 8 its stored 1360 would not repeat the request it was made from; the
            // rule supplies 1366 instead.
            c.H_ACTIVE = quint16(rule.Width ? rule.Width : row.H_ACTIVE_PIXEL_PER_LINE);
            c.V_ACTIVE = row.V_ACTIVE_LINES_ODD;
            c.RATE = rule.Rate;
            c.REDUCED_BLK = rule.Kind;
            c.EXACT_RATE = rule.Exact ? 1 : 0;
            c.RB_H_BLANK = 80;
            _FORMAT_PARAMETERS f{};
            CVTGetFormatParameters(&c, &f);
            // The loop runs inside one test function, so the message has to carry the row number
            // and name to tell which rule failed.
            QString const what = QString("row %1 %2").arg(rule.Row).arg(row.NAME);
            QVERIFY2(Geometry(f) == Geometry(row), qPrintable(what));
            QVERIFY2(f.H_ACTIVE_PIXEL_PER_LINE == row.H_ACTIVE_PIXEL_PER_LINE, qPrintable(what));
            QVERIFY2(row.FORMAT_TYPE == FORMAT_TYPE_COMPUTER, qPrintable(what));
            if (rule.Row == 225)
                QCOMPARE(row.ASPECT_RATIO, FORMAT_ASP_RATIO_NONE); // the routine gives 256:135
            else
                QVERIFY2(f.ASPECT_RATIO == row.ASPECT_RATIO, qPrintable(what));
            // Without an exact rate the routine's clock and rates are not compared with the row;
            // commonRows pins some of those as literals.
            if (rule.Exact)
            {
                QVERIFY2(f.PIXEL_CLK == row.PIXEL_CLK, qPrintable(what));
                QVERIFY2(f.HORIZONTAL_FREQ == row.HORIZONTAL_FREQ, qPrintable(what));
                QVERIFY2(f.VERTICAL_FREQ == row.VERTICAL_FREQ, qPrintable(what));
            }
        }
    }

    // The GTF rows: the GTF routine on their size and rate gives their totals, syncs and
    // vertical values; 1366-pixel rows keep 1366 and put the 2 spare pixels in a porch.
    void commonGtfRowsFollowTheRoutine()
    {
        // Row numbers are listed by hand, as nothing in the record marks a row as GTF. The porches
        // are compared by their sum, not one by one, because the spare pixels may be on either
        // side.
        for (int rowIndex : {4, 5, 6, 7, 9, 10, 11, 18, 20})
        {
            _FORMAT_PARAMETERS const &row = *CommonGetFormatParameters(_COM_FRMT_LIST(rowIndex));
            T_GTF_CONFIG_DATA c;
            c.H_ACTIVE = row.H_ACTIVE_PIXEL_PER_LINE;
            c.V_ACTIVE = row.V_ACTIVE_LINES_ODD;
            // 72000 would not fit in 16 bits; it would wrap to 6464.
            c.RATE = row.VERTICAL_FREQ; // 72 and 75 Hz need the 32-bit rate
            _FORMAT_PARAMETERS f{};
            GTFGetFormatParameters(c, f);
            QString const what = QString("row %1 %2").arg(rowIndex).arg(row.NAME);
            QVERIFY2(f.TOTAL_PIXELS_PER_LINE == row.TOTAL_PIXELS_PER_LINE, qPrintable(what));
            QVERIFY2(f.TOTAL_LINES == row.TOTAL_LINES, qPrintable(what));
            QVERIFY2(f.H_SYNC == row.H_SYNC, qPrintable(what));
            QVERIFY2(f.V_SYNC == row.V_SYNC && f.V_BACK_PORCH_ODD == row.V_BACK_PORCH_ODD &&
                         f.V_FRONT_PORCH_ODD == row.V_FRONT_PORCH_ODD,
                     qPrintable(what));
            QVERIFY2(f.V_SYNC_POL == row.V_SYNC_POL && f.H_SYNC_POL == row.H_SYNC_POL, qPrintable(what));
            // GTF rounds the width to the nearest multiple of 8, so 1366 becomes 1368 and 2 pixels
            // are left over. CVT, in contrast, takes 1366 down to 1360.
            int const spare = f.H_ACTIVE_PIXEL_PER_LINE - row.H_ACTIVE_PIXEL_PER_LINE;
            QCOMPARE(spare, row.H_ACTIVE_PIXEL_PER_LINE == 1366 ? 2 : 0);
            // The line total is the same on both sides, so pixels missing from the active part
            // must reappear in the porches. For row 4 that is 58 + 200 = 256 + 2.
            QCOMPARE(row.H_BACK_PORCH + row.H_FRONT_PORCH, f.H_BACK_PORCH + f.H_FRONT_PORCH + spare);
            // The compatibility check must accept the stored row as it stands, with the spare
            // pixels in a porch.
            QVERIFY2(GTFFormatIsCompatible(row), qPrintable(what));
        }
    }

    // Beyond the per-row rules, this slot relies on rows with the same VIC being neighbours, lower
    // rate first; the pair check and the count of VICs both compare a row only with the one before
    // it.
    void ceaRows()
    {
        int vics = 0;
        for (int row = 0; row < CEA861_FORMAT_COUNT; ++row)
        {
            _FORMAT_PARAMETERS const &f = CEA861GetFormatParameters(_CEA861_FORMAT_LIST(row));
            QCOMPARE(int(f.FORMAT_INDEX), row);
            QCOMPARE(f.FORMAT_STANDARD, FORMAT_STANDARD_CEA861);
            QCOMPARE(int(f.BROAD_PULSE_START + f.BROAD_PULSE_SIZE + f.SYNC_TRI_LEVEL + f.RESERVED), 0);
            QVERIFY(f.SCAN_TYPE == FORMAT_SCAN_TYPE_PROGRESSIVE ||
                    f.SCAN_TYPE == FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST);
            QCOMPARE(quint64(f.HORIZONTAL_FREQ), (f.PIXEL_CLK + f.TOTAL_PIXELS_PER_LINE / 2) / f.TOTAL_PIXELS_PER_LINE);
            // VIC 39 is left out because its fields are unequal; its sums are checked by hand at
            // the end of this slot.
            if (f.VIC != 39)
                CheckSums(f, true);
            // Polarities: negative for VIC 1 and the 480/576/240/288-line formats, positive
            // elsewhere, but VIC 39 (H positive, V negative).
            int const frameLines = f.V_ACTIVE_LINES_ODD;
            // For interlaced rows the odd-field member holds the line count of the frame, in
            // half-lines, so 480i and 480p both show up as 480 here.
            bool const sd =
                f.VIC == 1 || frameLines == 480 || frameLines == 576 || frameLines == 240 || frameLines == 288;
            QCOMPARE(int(f.H_SYNC_POL), sd ? 0 : 1);
            QCOMPARE(int(f.V_SYNC_POL), (sd || f.VIC == 39) ? 0 : 1);
            // Repetition: 2 on the 1440-pixel and 4 on the 2880-pixel SD rows.
            int const repeat = f.H_ACTIVE_PIXEL_PER_LINE == 1440 ? 2 : f.H_ACTIVE_PIXEL_PER_LINE == 2880 ? 4 : 1;
            QCOMPARE(int(f.PIXEL_REPEAT_COEFF), repeat);
            // Row 0 has no predecessor; testing it first keeps row - 1 from becoming -1.
            if (row == 0 || f.VIC != CEA861GetFormatParameters(_CEA861_FORMAT_LIST(row - 1)).VIC)
                ++vics;
            else
            {
                // Second of a pair: the integer rate; the first holds it / 1.001.
                _FORMAT_PARAMETERS const &first = CEA861GetFormatParameters(_CEA861_FORMAT_LIST(row - 1));
                // Adding 500, half of 1001, rounds to the nearest Hz. For VIC 16, 148500000 * 1000
                // / 1001 gives 148351648, the clock of row 30.
                QCOMPARE(first.PIXEL_CLK, (f.PIXEL_CLK * 1000 + 500) / 1001);
                QVERIFY(first.VERTICAL_FREQ < f.VERTICAL_FREQ);
            }
        }
        // The VICs run from 1 to 127 and from 193 to 219, which makes 127 + 27 = 154.
        QCOMPARE(vics, 154);

        _FORMAT_PARAMETERS const &r31 = CEA861GetFormatParameters(CEA861_FORMAT_31);
        QCOMPARE(r31.PIXEL_CLK, quint64(148500000));
        QCOMPARE(Geometry(r31), QList<int>({2200, 1125, 44, 148, 88, 5, 36, 1080, 4, 1, 1}));
        _FORMAT_PARAMETERS const &r156 = CEA861GetFormatParameters(CEA861_FORMAT_156);
        // The parts agree with each other: 88 + 88 + 128 + 4096 = 4400, and 4400 * 2250 * 60 =
        // 594000000.
        QCOMPARE(
            QList<qint64>({qint64(r156.PIXEL_CLK), r156.VERTICAL_FREQ, r156.TOTAL_PIXELS_PER_LINE, r156.TOTAL_LINES,
                           r156.H_FRONT_PORCH, r156.H_SYNC, r156.H_BACK_PORCH, r156.H_ACTIVE_PIXEL_PER_LINE}),
            QList<qint64>({594000000, 60000, 4400, 2250, 88, 88, 128, 4096}));
        _FORMAT_PARAMETERS const &r25 = CEA861GetFormatParameters(CEA861_FORMAT_25);
        QCOMPARE(r25.NAME, QString("CEA 240p"));
        QCOMPARE(r25.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
        QCOMPARE(r25.PIXEL_CLK, quint64(54156960));
        QCOMPARE(int(r25.PIXEL_REPEAT_COEFF), 4);
        _FORMAT_PARAMETERS const &r63 = CEA861GetFormatParameters(CEA861_FORMAT_63);
        QCOMPARE(QList<int>({r63.VIC, r63.FIELD_ODD_START, r63.FIELD_EVEN_START}), QList<int>({44, 1, 314}));
        // Above 4294967295, so this clock shows that the value survives in more than 32 bits.
        QCOMPARE(CEA861GetFormatParameters(CEA861_FORMAT_212).PIXEL_CLK, quint64(4752000000ULL));
        QCOMPARE(CEA861GetFormatParameters(CEA861_FORMAT_225).PIXEL_CLK, quint64(4752000000ULL));
        // 1440x480i carries every horizontal value of the repeated line.
        _FORMAT_PARAMETERS const &r10 = CEA861GetFormatParameters(CEA861_FORMAT_10);
        // 38 + 124 + 114 + 1440 = 1716, the line with each pixel sent twice. Dividing by
        // PIXEL_REPEAT_COEFF gives the plain line of 858 with 720 active.
        QCOMPARE(QList<int>({r10.H_FRONT_PORCH, r10.H_SYNC, r10.H_BACK_PORCH, r10.TOTAL_PIXELS_PER_LINE,
                             r10.PIXEL_REPEAT_COEFF}),
                 QList<int>({38, 124, 114, 1716, 2}));
        // The 1250-line fields add up to 1249 and 1251 half-lines.
        _FORMAT_PARAMETERS const &r58 = CEA861GetFormatParameters(CEA861_FORMAT_58);
        QCOMPARE(int(r58.VIC), 39);
        // Together 2500 half-lines, which is 1250 whole lines, so the frame is complete even
        // though neither field reaches 1250.
        QCOMPARE(r58.V_SYNC + r58.V_BACK_PORCH_ODD + r58.V_ACTIVE_LINES_ODD + r58.V_FRONT_PORCH_ODD, 1249);
        QCOMPARE(r58.V_SYNC + r58.V_BACK_PORCH_EVEN + r58.V_ACTIVE_LINES_EVEN + r58.V_FRONT_PORCH_EVEN, 1251);
        QCOMPARE(QList<int>({r58.V_SYNC_POL, r58.H_SYNC_POL}), QList<int>({0, 1}));
        QCOMPARE(CEA861GetFormatParameters(CEA861_FORMAT_89).FORMAT_TYPE, FORMAT_TYPE_COMPUTER); // VIC 60
        QCOMPARE(CEA861GetFormatParameters(CEA861_FORMAT_169).FORMAT_TYPE, FORMAT_TYPE_HDTV); // VIC 110
    }

    // Where a VIC has two rows, the lookup gives the first, at the lower rate: VIC 16 gives row 30
    // at 59940. VIC 1 is the exception and gives its second row, at 60000.
    void ceaByVic_data()
    {
        QTest::addColumn<int>("vic");
        QTest::addColumn<int>("row"); // -1: not found
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("rate");
        // Covers zero, the gap between 127 and 193 with both its ends, and numbers past 219 up to
        // the 16-bit limit.
        for (int vic : {0, 128, 150, 192, 220, 236, 255, 65535})
            QTest::newRow(qPrintable(QString("VIC %1").arg(vic))) << vic << -1 << quint64(0) << 0;
        QTest::newRow("VIC 1 gives its 60 Hz row") << 1 << 1 << quint64(25200000) << 60000;
        QTest::newRow("VIC 2") << 2 << 2 << quint64(27000000) << 59940;
        QTest::newRow("VIC 3") << 3 << 4 << quint64(27000000) << 59940;
        QTest::newRow("VIC 16") << 16 << 30 << quint64(148351648) << 59940;
        QTest::newRow("VIC 17") << 17 << 32 << quint64(27000000) << 50000;
        QTest::newRow("VIC 127") << 127 << 199 << quint64(1485000000) << 100000;
        // The numbering jumps from 127 to 193, but the rows go straight on from 199 to 200, so a
        // row can't be worked out from the VIC alone.
        QTest::newRow("VIC 193") << 193 << 200 << quint64(1483516484) << 119880;
        QTest::newRow("VIC 219") << 219 << 242 << quint64(1186813187) << 119880;
    }
    void ceaByVic()
    {
        QFETCH(int, vic);
        QFETCH(int, row);
        QFETCH(quint64, clock);
        QFETCH(int, rate);
        // Set against the expected answer, so the check fails if the lookup never writes the flag.
        bool found = row < 0;
        _FORMAT_PARAMETERS const f = CEA861GetFormatParametersWithVIC(quint16(vic), &found);
        QCOMPARE(found, row >= 0);
        if (row < 0)
        {
            QCOMPARE(f.PIXEL_CLK, quint64(0));
            QCOMPARE(int(f.VIC + f.FORMAT_INDEX + f.FORMAT_STANDARD + f.PIXEL_REPEAT_COEFF + f.TOTAL_LINES), 0);
            QVERIFY(f.NAME.isEmpty());
            return;
        }
        QCOMPARE(int(f.FORMAT_INDEX), row);
        QCOMPARE(int(f.VIC), vic);
        QCOMPARE(f.PIXEL_CLK, clock);
        QCOMPARE(int(f.VERTICAL_FREQ), rate);
        if (vic == 1)
        {
            QCOMPARE(int(f.HORIZONTAL_FREQ), 31500);
            QCOMPARE(f.NAME, QString("640x480 VGA"));
        }
        if (vic == 16)
            QCOMPARE(int(f.HORIZONTAL_FREQ), 67433);
        // VIC 2 and VIC 3 share clock and rate and are told apart by the aspect ratio.
        if (vic == 2)
            QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_4_3);
        if (vic == 3)
            QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
    }

    // Walks the whole number range, while ceaByVic only samples it. The inner comparison makes
    // sure that a hit returns the VIC asked for and not a neighbour's row.
    void everyVicIsFound()
    {
        for (int vic = 1; vic <= 219; ++vic)
        {
            bool found = false;
            _FORMAT_PARAMETERS const f = CEA861GetFormatParametersWithVIC(quint16(vic), &found);
            QCOMPARE(found, vic <= 127 || vic >= 193);
            if (found)
                QCOMPARE(int(f.VIC), vic);
        }
    }
};
DRX_TEST(TestFormatTables)

#include "tst_format_tables.moc"
