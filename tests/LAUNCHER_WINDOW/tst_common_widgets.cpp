// The common painted widgets, on grab() images and getters.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassFilterLineEdit.h"
#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassLabel.h"
#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassMoveRectanglesWidget.h"
#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassQVBargraphSound.h"
#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassQVDial.h"
#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassQVGraduation.h"
#include "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassWidgetToggle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>

using namespace LauncherTest;

namespace
{
// Renders the widget without needing it on screen. The fixed RGB32 format has no transparency, so
// pixels compare directly with opaque colours.
QImage Grab(QWidget *Widget)
{
    return Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// An icon of one flat colour, so that a single pixel tells which icon a widget has drawn.
QIcon Solid(QColor const &Colour, QSize const &Size = QSize(64, 64))
{
    QPixmap Pixmap(Size);
    Pixmap.fill(Colour);
    return QIcon(Pixmap);
}

// The rows of column x whose colour is Colour.
int RowsOf(QImage const &Image, int x, QColor const &Colour)
{
    int Rows = 0;
    for (int y = 0; y < Image.height(); ++y)
        if (QColor(Image.pixel(x, y)) == Colour)
            ++Rows;
    return Rows;
}

// First and Second are passed on unsorted, as bargraphBounds needs them reversed. The three chunk
// colours are the same green, so counting green rows measures the whole lit part whatever level it
// reaches; the three greys do the same for the disabled state. The caller owns the widget.
CLASS_QV_BARGRAPH_SOUND *Bargraph(int First, int Second)
{
    QColor const Chunk(Qt::green);
    return new CLASS_QV_BARGRAPH_SOUND(First, Second, Qt::black, Qt::black, Chunk, Chunk, Chunk, Qt::darkGray,
                                       Qt::darkGray, Qt::gray, Qt::gray, Qt::gray);
}
}

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test it is named after. Each test builds its own widgets, so no widget state passes from
// one to the next.
class TestCommonWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, so TraceFolder() has run before any widget
    // is built.
    void initTestCase() { TraceFolder(); }

    void toggleKnob_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QRect>("knob");
        // Worked out for the 60 x 20 toggle of the test: the knob takes half the width, 30, and
        // keeps 2 pixels from the edges, so its height is 20 - 4 = 16. Switched on, it starts at
        // 60 - 30 - 2 = 28.
        QTest::newRow("off") << false << QRect(2, 2, 30, 16);
        QTest::newRow("on") << true << QRect(28, 2, 30, 16);
    }

    void toggleKnob()
    {
        QFETCH(bool, checked);
        QFETCH(QRect, knob);
        CLASS_WIDGET_TOGGLE Toggle(Qt::blue, Qt::red, "", "", Qt::red, 2, 0.0f, 0.5f);
        Toggle.resize(60, 20);
        QCOMPARE(Toggle.minimumSizeHint(), QSize(60, 20));
        QVERIFY(Toggle.isCheckable());
        Toggle.setChecked(checked);
        QCOMPARE(Toggle.KnobRect(), knob);
        QImage const Image = Grab(&Toggle);
        QCOMPARE(QColor(Image.pixel(knob.center())), QColor(Qt::red));
        // A point on the side the knob has left: it covers x 2 to 31 when off and 28 to 57 when
        // on, so 50 and 10 show the background.
        QPoint const Outside = checked ? QPoint(10, 10) : QPoint(50, 10);
        QCOMPARE(QColor(Image.pixel(Outside)), QColor(Qt::blue));
    }

    void bargraphRows_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rows");
        // A full bar is 116 rows, two less than the height of 118, and -30, halfway in -60..0,
        // gives 58. The height is not a plain ratio: value 1 expects 23 rows, where a ninth of 116
        // would be about 13. A value over the maximum is held at it, so 50 fills the bar as 9
        // does.
        QTest::newRow("0 of 0..9") << 0 << 9 << 0 << 0;
        QTest::newRow("1 of 0..9") << 0 << 9 << 1 << 23;
        QTest::newRow("8 of 0..9") << 0 << 9 << 8 << 104;
        QTest::newRow("9 of 0..9") << 0 << 9 << 9 << 116;
        QTest::newRow("-30 of -60..0") << -60 << 0 << -30 << 58;
        QTest::newRow("above the maximum") << 0 << 9 << 50 << 116;
    }

    void bargraphRows()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(int, rows);
        std::unique_ptr<CLASS_QV_BARGRAPH_SOUND> Bar(Bargraph(minimum, maximum));
        Bar->resize(24, 118);
        Bar->SetCurrentValue(value);
        QCOMPARE(Bar->ChunkHeight(), rows);
        // The computed height and the painted rows are checked apart, so an error in either shows.
        // Column 12 is the middle of the 24 pixel width, as column 24 is after the resize.
        QCOMPARE(RowsOf(Grab(Bar.get()), 12, Qt::green), rows);
        // Twice the size: every unit covers 2 x 2 pixels.
        Bar->resize(48, 236);
        QCOMPARE(RowsOf(Grab(Bar.get()), 24, Qt::green), 2 * rows);
    }

    void bargraphBounds()
    {
        // Reversed bounds are sorted, and the value starts at the lower one.
        std::unique_ptr<CLASS_QV_BARGRAPH_SOUND> Bar(Bargraph(100, 0));
        QCOMPARE(Bar->GetMinValue(), 0);
        QCOMPARE(Bar->GetMaxValue(), 100);
        QCOMPARE(Bar->GetCurrentValue(), 0);
        Bar->SetRange(10, 0);
        QCOMPARE(QList<int>({Bar->GetMinValue(), Bar->GetMaxValue(), Bar->GetCurrentValue()}), QList<int>({0, 10, 0}));
        // A minimum set above the maximum swaps the two: 50 against 0..10 gives 10..50, and the
        // value moves to the new minimum, 10. SetMaxValue(-5) below mirrors this with -5..0 and
        // the value at -5.
        Bar->SetMinValue(50);
        QCOMPARE(QList<int>({Bar->GetMinValue(), Bar->GetMaxValue(), Bar->GetCurrentValue()}),
                 QList<int>({10, 50, 10}));
        Bar->SetRange(0, 10);
        Bar->SetMaxValue(-5);
        QCOMPARE(QList<int>({Bar->GetMinValue(), Bar->GetMaxValue(), Bar->GetCurrentValue()}), QList<int>({-5, 0, -5}));
        Bar->SetRange(0, 10);
        Bar->SetCurrentValue(4);
        // Equal bounds are not a crossing: the range becomes 10..10 and the value stays 4, outside
        // it, until the next SetCurrentValue, which brings -3 up to 10.
        Bar->SetMinValue(10);
        QCOMPARE(QList<int>({Bar->GetMinValue(), Bar->GetMaxValue(), Bar->GetCurrentValue()}), QList<int>({10, 10, 4}));
        Bar->SetCurrentValue(-3);
        QCOMPARE(Bar->GetCurrentValue(), 10);
        QCOMPARE(Bar->sizeHint(), QSize(24, 118));
        QCOMPARE(Bar->minimumSizeHint(), QSize(20, 80));
    }

    void bargraphDisabledColours()
    {
        std::unique_ptr<CLASS_QV_BARGRAPH_SOUND> Bar(Bargraph(0, 9));
        Bar->resize(24, 118);
        // The maximum lights all 116 rows, so each of the level colours would show in the count if
        // it were not replaced by its disabled one.
        Bar->SetCurrentValue(9);
        Bar->setEnabled(false);
        QCOMPARE(Bar->CurrentColor(2), QColor(Qt::gray));
        QCOMPARE(RowsOf(Grab(Bar.get()), 12, Qt::gray), 116);
        Bar->setEnabled(true);
        QCOMPARE(RowsOf(Grab(Bar.get()), 12, Qt::green), 116);
    }

    void graduationMarks_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("y");
        // Both rows fit a scale that gives every value a band of equal height, counted from the
        // top. 0..9 has 10 values, so 200 / 10 = 20 pixels each and mark 4 lies at (9 - 4) * 20 =
        // 100. -60..0 has 61 values, 2 pixels each in 122, so -30 lies at 60.
        QTest::newRow("4 in 0..9") << 0 << 9 << 200 << 4 << 100;
        QTest::newRow("-30 in -60..0") << -60 << 0 << 122 << -30 << 60;
    }

    void graduationMarks()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, height);
        QFETCH(int, mark);
        QFETCH(int, y);
        CLASS_QV_GRADUATION Scale(minimum, "min", maximum, "max", Qt::red, Qt::gray);
        Scale.resize(60, height);
        QVERIFY(Scale.DisplayGraduationMark(mark, ""));
        QCOMPARE(Scale.MarkY(mark), y);
        // The column is taken from the widest label so that it falls on the tick, past the text,
        // whatever font the machine has.
        int const Tick = Scale.GetBiggestFontWidth() + 9;
        QImage const Image = Grab(&Scale);
        // Antialiasing blends the tick with the background, so red only has to exceed green
        // clearly; an exact comparison would fail.
        auto Red = [&Image](int x, int Row) {
            QColor const C(Image.pixel(x, Row));
            return C.red() > C.green() + 60;
        };
        // The antialiased tick covers the row of its y and the one above.
        QVERIFY(Red(Tick, y) || Red(Tick, y - 1));
        // Three rows further out on either side must be free of red, which limits the thickness of
        // the tick and proves it is centred near y.
        QVERIFY(!Red(Tick, y + 3) && !Red(Tick, y - 4));
        Scale.setEnabled(false);
        QCOMPARE(Scale.CurrentColor(), QColor(Qt::gray));
    }

    void graduationRangeAndHint()
    {
        // The bounds come reversed, and each label must follow its value when they are sorted.
        CLASS_QV_GRADUATION Scale(100, "top", 0, "bottom", Qt::white, Qt::gray);
        QCOMPARE(Scale.GetMinValue(), 0);
        QCOMPARE(Scale.GetMinLabel(), QString("bottom"));
        QCOMPARE(Scale.GetMaxLabel(), QString("top"));
        // The bounds have labels of their own, so a mark on either is refused.
        QVERIFY(!Scale.DisplayGraduationMark(0, "x"));
        QVERIFY(!Scale.DisplayGraduationMark(100, "x"));
        QVERIFY(Scale.DisplayGraduationMark(50, "fifty"));
        QVERIFY(Scale.DisplayGraduationMark(20, "20"));
        // The same mark is accepted twice and counts twice in the height hint: two bound labels
        // and the marks 50, 20 and 20 make the five text lines expected below.
        QVERIFY(Scale.DisplayGraduationMark(20, "20"));
        QFontMetrics const Metrics(Scale.font());
        int const Widest = qMax(Metrics.horizontalAdvance("bottom"), Metrics.horizontalAdvance("fifty"));
        QCOMPARE(Scale.sizeHint(), QSize(Widest + 14, Metrics.height() * 5 + 100));
        // The minimum may equal the maximum. 100 is then still a bound, so a mark there stays
        // refused.
        Scale.SetMinValue(100, "hundred");
        QCOMPARE(Scale.GetMinValue(), 100);
        QVERIFY(!Scale.DisplayGraduationMark(100, "x"));
        Scale.ClearGraduationMark();
        // Without marks only the two bound labels are left in the height.
        QCOMPARE(Scale.sizeHint().height(), Metrics.height() * 2 + 100);
        QCOMPARE(Scale.minimumSizeHint(), QSize(20, 80));
    }

    void dialAngles_data()
    {
        QTest::addColumn<unsigned int>("sweep");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("degree");
        // The sweep is centred on 270 degrees, so it starts at 270 minus half of it: 135 for a
        // sweep of 270. The value adds its share of the sweep: 50 of 0..100 gives 135 + 135 = 270.
        // Angles are not wrapped at 360, hence 405 and 450.
        QTest::newRow("270 at minimum") << 270u << 0 << 100 << 0 << 135.0f << 135.0f;
        QTest::newRow("270 middle") << 270u << 0 << 100 << 50 << 135.0f << 270.0f;
        QTest::newRow("270 maximum") << 270u << 0 << 100 << 100 << 135.0f << 405.0f;
        // An odd sweep is rounded down: 270 - 135.5 = 134.5 becomes 134.
        QTest::newRow("271") << 271u << 0 << 100 << 0 << 134.0f << 134.0f;
        QTest::newRow("360") << 360u << 0 << 100 << 100 << 90.0f << 450.0f;
        QTest::newRow("0") << 0u << 0 << 100 << 70 << 270.0f << 270.0f;
        QTest::newRow("-50..50") << 270u << -50 << 50 << 0 << 135.0f << 270.0f;
        // An empty range has no share to compute; the expected degree is then 0, not the start
        // angle.
        QTest::newRow("0..0") << 270u << 0 << 0 << 0 << 135.0f << 0.0f;
    }

    void dialAngles()
    {
        QFETCH(unsigned int, sweep);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(float, start);
        QFETCH(float, degree);
        QIcon const Icon = Solid(Qt::red);
        CLASS_QV_DIAL Dial(Icon, Icon, Icon, Icon, Icon, Icon, sweep, 0.8f, 0.1f, 0.3f);
        // The range goes in before the value, which could otherwise be cut to fit another range.
        Dial.setRange(minimum, maximum);
        Dial.setValue(value);
        QCOMPARE(Dial.GetStartAngle(), start);
        // QCOMPARE allows floats a small relative error, but where 0 is expected only an exact 0
        // passes.
        QCOMPARE(Dial.GetDegree(), degree);
    }

    void dialImagesAndNullIcons()
    {
        QIcon const Red = Solid(Qt::red);
        QIcon const Blue = Solid(Qt::blue);
        // The first three icons serve the enabled state, the last three the disabled one, so the
        // centre pixel tells which set is in use.
        CLASS_QV_DIAL Dial(Red, Red, Red, Blue, Blue, Blue, 270, 1.0f, 0.0f, 0.5f);
        Dial.resize(64, 64);
        QCOMPARE(QColor(Grab(&Dial).pixel(32, 32)), QColor(Qt::red));
        Dial.setEnabled(false);
        QVERIFY(Dial.IsDisabledLook());
        QCOMPARE(QColor(Grab(&Dial).pixel(32, 32)), QColor(Qt::blue));
        Dial.setEnabled(true);
        QCOMPARE(QColor(Grab(&Dial).pixel(32, 32)), QColor(Qt::red));

        // A null icon is reported by the constructor but does not stop the dial from painting: the
        // remaining red icon still covers the corner tested below.
        CLASS_QV_DIAL NoNeedle(Red, QIcon(), Red, Blue, Blue, Blue, 270, 1.0f, 0.0f, 0.5f);
        QVERIFY(
            WaitTrace("ERROR", "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassQVDial CLASS_QV_DIAL() Line "));
        QVERIFY(Traces("ERROR").contains("Icon(s) enabled state is/are NULL(s)"));
        NoNeedle.resize(64, 64);
        QCOMPARE(QColor(Grab(&NoNeedle).pixel(5, 5)), QColor(Qt::red));
    }

    void canvasOrderAndSelection()
    {
        QColor const Normal(Qt::white);
        QColor const Selection(Qt::yellow);
        CLASS_MOVE_RECTANGLES_WIDGET Canvas(Normal, Selection, QSize(160, 90), false);
        QCOMPARE(Canvas.size(), QSize(160, 90));
        QCOMPARE(Canvas.minimumSizeHint(), QSize(160, 90));
        Canvas.AddNewRectangleItem(QRectF(10, 10, 60, 40), true, false, Qt::red, "");
        Canvas.AddNewRectangleItem(QRectF(40, 20, 60, 40), true, false, Qt::blue, "");
        // The point 55,35 lies in both rectangles, so its colour tells which is on top;
        // unselected, it is the one added last.
        QCOMPARE(QColor(Grab(&Canvas).pixel(55, 35)), QColor(Qt::blue));
        // A selected rectangle is drawn on top, outlined in the selection colour.
        Canvas.SelectNewRectangle(0);
        QImage Image = Grab(&Canvas);
        QCOMPARE(QColor(Image.pixel(55, 35)), QColor(Qt::red));
        QCOMPARE(QColor(Image.pixel(11, 30)), Selection);
        // Hidden, it stays selected and is not drawn.
        Canvas.ChangeRectangleVisibility(0, false);
        QCOMPARE(QColor(Grab(&Canvas).pixel(55, 35)), QColor(Qt::blue));
        QCOMPARE(Canvas.SelectedRectangle(), 0);
        Canvas.ChangeRectangleVisibility(0, true);
        Canvas.AddNewRectangleItem(QRectF(100, 60, 20, 20), true, false, Qt::green, "");
        QCOMPARE(Canvas.SelectedRectangle(), 0);
        // Passing false for the selected flag does not deselect: rectangle 0 stays the selected
        // one after all its parameters are rewritten.
        Canvas.ChangeAllParameters(0, QPointF(10, 10), QSizeF(60, 40), true, false, Qt::red, "");
        QCOMPARE(Canvas.SelectedRectangle(), 0);
        // Added hidden but selected: it takes the selection over from 0 as the fourth rectangle,
        // index 3.
        Canvas.AddNewRectangleItem(QRectF(0, 0, 5, 5), false, true, Qt::green, "");
        QCOMPARE(Canvas.SelectedRectangle(), 3);
        // Lines lie over rectangles.
        Canvas.AddNewLineItem(QLineF(0, 35, 160, 35), true, false, Qt::black);
        // The line runs through the test point at y 35. An unselected line shows the canvas's
        // normal colour there, not the black it was given.
        QCOMPARE(QColor(Grab(&Canvas).pixel(55, 35)), Normal);
        Canvas.AddNewTextItem(QPoint(5, 80), true, "T");
        QCOMPARE(Canvas.SelectedTextIndex(), -1);
    }

    void canvasRefusedIndexes_data()
    {
        QTest::addColumn<int>("index");
        // The canvas of this test holds a line but no rectangle and no text, so even index 0 is
        // past the end.
        QTest::newRow("0 of none") << 0;
        QTest::newRow("minus one") << -1;
    }

    void canvasRefusedIndexes()
    {
        QFETCH(int, index);
        CLASS_MOVE_RECTANGLES_WIDGET Canvas(Qt::white, Qt::yellow, QSize(160, 90), true);
        Canvas.AddNewLineItem(QLineF(0, 0, 10, 10), true, true, Qt::black);
        Canvas.ChangeRectangleSize(index, QSizeF(5, 5));
        QVERIFY(WaitTrace("ERROR", "COMMON_ClassMoveRectanglesWidget ChangeRectangleSize() Line "));
        QVERIFY(WaitTrace("ERROR", "Unable to find a rectangle at index: " + QString::number(index)));
        Canvas.SelectNewLine(1);
        QVERIFY(WaitTrace("ERROR", "Unable to find a line at index: 1"));
        QCOMPARE(Canvas.SelectedLineIndex(), 0);
        Canvas.ChangeTextString(index, "x");
        QVERIFY(WaitTrace("ERROR", "Unable to find a text at index: " + QString::number(index)));
        // The moving area frames the canvas in the normal colour.
        QCOMPARE(QColor(Grab(&Canvas).pixel(80, 0)), QColor(Qt::white));
    }

    void labelElisionAndColour()
    {
        CLASS_COMMON_LABEL Label("A rather long text that does not fit");
        Label.resize(60, 20);
        Label.show();
        // The label is shown and exposed first, so that it has its real width when the text is
        // shortened to fit.
        QVERIFY(QTest::qWaitForWindowExposed(&Label));
        QCOMPARE(Label.GetWholeText(), QString("A rather long text that does not fit"));
        Label.RefreshText();
        // The shortened text ends with the single ellipsis character U+2026, while the whole text
        // is kept apart and stays unchanged.
        QVERIFY(Label.GetDisplayedText().endsWith(QChar(0x2026)));
        QCOMPARE(Label.GetWholeText(), QString("A rather long text that does not fit"));
        Label.SetTextColor(QColor(Qt::red));
        QVERIFY(Label.GetDisplayedText().startsWith("<font color = '#ff0000'>"));
        QVERIFY(Label.GetDisplayedText().endsWith("</font>"));
        // Switching the colour off does not rewrite the displayed text at once. The next resize
        // does, a little later, hence the wait before the markup is expected to be gone.
        Label.EnableTextColor(false);
        QVERIFY(Label.GetDisplayedText().startsWith("<font"));
        Label.resize(70, 20);
        QTest::qWait(50);
        QVERIFY(!Label.GetDisplayedText().startsWith("<font"));
        Label.EnableTextColor(true);
        // An empty text stays empty even with the colour on: no font tags are put around it.
        Label.SetWholeText(QString());
        QCOMPARE(Label.GetDisplayedText(), QString());
        // The qualified call bypasses the label's own override and asks QLabel, whose width is the
        // least the label may hint.
        QVERIFY(Label.sizeHint().width() >= Label.QLabel::sizeHint().width());
        QSignalSpy Resized(&Label, &CLASS_COMMON_LABEL::SIGNAL_Resize);
        Label.resize(90, 20);
        // The signal may come after resize() has returned, so the test waits for it; one resize
        // must give exactly one signal.
        QVERIFY(WaitFor([&] { return Resized.size() == 1; }, 2000));
    }

    void labelFontSizes()
    {
        CLASS_COMMON_LABEL Label("Fits");
        // A minimum under 1 is raised to 1 and reported, and the valid maximum is still taken.
        Label.SetFontSize(0, 12);
        QCOMPARE(Label.GetMinFontSize(), 1);
        QCOMPARE(Label.GetMaxFontSize(), 12);
        QVERIFY(WaitTrace("ERROR", "COMMON_ClassLabel SetFontSize() Line "));
        QVERIFY(WaitTrace("ERROR", "Min font size wanted < 1 :0"));
        // A maximum below the minimum is stored as the minimum, 10, yet the font itself takes the
        // 5 that was asked for.
        Label.SetFontSize(10, 5);
        QCOMPARE(Label.GetMinFontSize(), 10);
        QCOMPARE(Label.GetMaxFontSize(), 10);
        QCOMPARE(Label.font().pointSize(), 5);
        QVERIFY(WaitTrace("ERROR", "Max font size wanted less than min size : max size = 5min size = 10"));
        Label.SetFontSize(3, 0);
        QVERIFY(WaitTrace("ERROR", "Max font size wanted < 1 :0"));
        // A maximum under 1 becomes 1 and is not raised to the minimum of 3 passed with it.
        QCOMPARE(Label.GetMaxFontSize(), 1);
        // Adaptive: a text that fits at the maximum takes the maximum.
        Label.SetFontSize(4, 14);
        Label.resize(400, 40);
        Label.UseAdaptiveFontSize(true);
        QCOMPARE(Label.font().pointSize(), 14);
    }

    void filterEdit()
    {
        CLASS_FILTER_LINE_EDIT Edit;
        QCOMPARE(Edit.GetPattern(), QRegExp::RegExp2);
        QCOMPARE(Edit.GetCaseSensitivity(), Qt::CaseInsensitive);
        QSignalSpy Spy(&Edit, &CLASS_FILTER_LINE_EDIT::SIGNAL_FilterChanged);
        QTest::keyClick(&Edit, Qt::Key_A);
        // Typing does not emit at once: the signal needs the event loop, which the short wait
        // below runs, and arrives a single time.
        QCOMPARE(Spy.size(), 0);
        QTest::qWait(20);
        QCOMPARE(Spy.size(), 1);
        Edit.SetCaseSensivity(Qt::CaseSensitive);
        QCOMPARE(Spy.size(), 2);
        // Setting the value it already has emits nothing, so the count stays at 2.
        Edit.SetCaseSensivity(Qt::CaseSensitive);
        QCOMPARE(Spy.size(), 2);
        QCOMPARE(Edit.GetCaseSensitivity(), Qt::CaseSensitive);
        // Changing the pattern from code is silent, unlike the case setter; choosing it through
        // its action, further down, does emit.
        Edit.SetPattern(QRegExp::Wildcard);
        QCOMPARE(Edit.GetPattern(), QRegExp::Wildcard);
        QCOMPARE(Spy.size(), 2);
        int Checked = 0;
        for (QAction *Action : Edit.PatternGroup()->actions())
            Checked += Action->isChecked() ? 1 : 0;
        // The actions must follow a pattern set from code, with exactly one of them checked.
        QCOMPARE(Checked, 1);
        // The first action stands for FixedString, so the order in the group matters to this test.
        Edit.PatternGroup()->actions().first()->trigger();
        QCOMPARE(Spy.size(), 3);
        QCOMPARE(Edit.GetPattern(), QRegExp::FixedString);
        auto *Button = Edit.findChild<QToolButton *>();
        QVERIFY(Button != nullptr);
        QCOMPARE(Button->popupMode(), QToolButton::InstantPopup);
        QVERIFY(!Button->icon().isNull());
    }
};

// The .moc file is included after the class because Q_OBJECT is used in a .cpp: the code moc
// generates needs the complete class declaration above it.
DRX_TEST(TestCommonWidgets)
#include "tst_common_widgets.moc"
