// The spin edit as a widget under Xvfb: keys, mouse, spin buttons with
// auto-repeat, disabled state, auto size and what it paints.
#include "ui/TPlusSpinEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Sets the size in pixels rather than points, so the metrics the tests compute from this font stay
// the same whatever the screen's DPI; the tests then compare those metrics with the control's own.
QFont Tahoma(int PixelSize)
{
    QFont F(QStringLiteral("Tahoma"));
    F.setPixelSize(PixelSize);
    return F;
}

// These are the stored properties that Make applies. Min and Max both default to 0, and the
// keyboard rows that keep that pair still expect Up to climb past 0, to 3 for example. The ','
// separator is why a value of 1234.56 shows as "1,234.56".
struct Setup {
    int Decimals = 2;
    QChar Sep = QLatin1Char(',');
    double Increment = 1;
    double Min = 0;
    double Max = 0;
    double Value = 0;
};

// Sends a key the way X11 reports a held key: a press, then pairs of
// auto-repeated release and press, then the real release.
void HoldKey(QWidget* W, Qt::Key Key, int Repeats)
{
    // This first press carries no auto-repeat flag. With Repeats = 10 the loop adds 9
    // release/press pairs, which makes ten presses in all, and from 0 with a step of 1 the value
    // ends at 10. No real release is sent here, so the key stays held until the caller calls
    // ReleaseKey.
    QKeyEvent First(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &First);
    for (int I = 1; I < Repeats; ++I) {
        // Both events of each pair are flagged as auto-repeat, so the control can tell them from
        // the final release, which is not flagged.
        QKeyEvent Up(QEvent::KeyRelease, Key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(W, &Up);
        QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(W, &Down);
    }
}

// This is the unflagged release that ends a key held by HoldKey.
void ReleaseKey(QWidget* W, Qt::Key Key)
{
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}

// A mouse move with the left button held, as the grabbing button receives it.
void DragTo(QWidget* W, QPoint Pos)
{
    // The changed button is NoButton and the held buttons are LeftButton, as for a drag. The event
    // goes straight to the button, because a pressed button grabs the mouse. Pos is therefore in
    // the button's own coordinates and may lie outside it, as (-30, 40) does.
    QMouseEvent Move(QEvent::MouseMove, QPointF(Pos), W->mapToGlobal(QPointF(Pos)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(W, &Move);
}

QColor PixelAt(const QImage& Image, QPoint P)
{
    return Image.pixelColor(P);
}

// The darkest pixel of a rectangle of an image: the colour of the glyph stems.
QColor Darkest(const QImage& Image, const QRect& R)
{
    // Starting from white means a rectangle with nothing darker returns white. Only a strictly
    // lower lightness replaces the current best, so on a tie the first pixel found wins. Both
    // edges of R are included.
    QColor Best(Qt::white);
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X) {
            const QColor C = Image.pixelColor(X, Y);
            if (C.lightness() < Best.lightness())
                Best = C;
        }
    return Best;
}

} // namespace

class TPlusSpinEditTest : public QObject {
    Q_OBJECT

private:
    // Owns the host window and, through Qt parenting, every widget a test puts in it. Make
    // replaces it, and cleanup deletes it after each test function and each data row.
    std::unique_ptr<QWidget> fHost;

    // A control as the main window builds it: 180 x 24 at (10, 20), Tahoma
    // 15 px, no border, no auto size, then the stored properties in order.
    TPlusSpinEdit* Make(const Setup& S, QSize Size = QSize(180, 24))
    {
        // Assigning a new host deletes any earlier host together with its controls.
        fHost = std::make_unique<QWidget>();
        fHost->resize(420, 120);
        auto* E = new TPlusSpinEdit(fHost.get());
        E->setObjectName(QStringLiteral("ChDelayAdj1"));
        // By default this gives the 180 x 24 geometry that the pixel expectations in the geometry,
        // border and painting tests are computed from.
        E->SetBounds(10, 20, Size.width(), Size.height());
        E->setAutoSize(false);
        E->setBorderStyle(TBorderStyle::bsNone);
        // Properties are applied in the main window's stored order: the bounds are set before the
        // value, and the separator and font come last.
        E->setDecimals(S.Decimals);
        E->setIncrement(S.Increment);
        E->setMaxValue(S.Max);
        E->setMinValue(S.Min);
        E->setValue(S.Value);
        E->setThousandSeparator(S.Sep);
        // DigitWidth and DigitHeight, and from them the button and text geometry, are checked
        // against metrics of this same font.
        E->setFont(Tahoma(15));
        // Another control holds the focus first, as in a window of many controls.
        auto* Other = new QLineEdit(fHost.get());
        Other->setGeometry(10, 60, 100, 24);
        fHost->show();
        // Only warnings are possible here: QVERIFY expands to a plain return, so it cannot be used
        // in a function that returns a pointer.
        if (!QTest::qWaitForWindowExposed(fHost.get()))
            qWarning("host window not exposed");
        fHost->activateWindow();
        if (!QTest::qWaitForWindowActive(fHost.get()))
            qWarning("host window not active");
        Other->setFocus();
        return E;
    }

    // Focus can arrive later through the window system, so QTRY_VERIFY keeps processing events
    // until the control holds it or the wait times out.
    void Focus(TPlusSpinEdit* E)
    {
        E->setFocus();
        QTRY_VERIFY(E->hasFocus());
    }

    // The centre of character I (0-based) of the shown text, in control pixels.
    static QPoint CharCentre(TPlusSpinEdit* E, int I)
    {
        // Each '_' placeholder is measured as a '0', so these positions assume a placeholder is as
        // wide as a digit.
        const QString T = E->Text().replace(QLatin1Char('_'), QLatin1Char('0'));
        const QFontMetrics FM(E->font());
        const int Left = E->CapXStart() + FM.horizontalAdvance(T.left(I));
        return {Left + FM.horizontalAdvance(T.mid(I, 1)) / 2, E->CapYStart() + E->DigitHeight() / 2};
    }

private slots:
    // Every pixel expectation depends on Tahoma. If fontconfig does not list it, the font file is
    // loaded directly; if the family still does not resolve, the whole run fails here.
    void initTestCase()
    {
        // Debian keeps Wine's Tahoma outside fontconfig's path.
        if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
        // QFontInfo reports the family actually matched, so a substituted font gives a different
        // name and the comparison fails.
        QCOMPARE(QFontInfo(Tahoma(15)).family(), QStringLiteral("Tahoma"));
    }

    // Runs after each test function and after each data row, so no host, control or focus carries
    // over into the next test.
    void cleanup() { fHost.reset(); }

    // --- keyboard ------------------------------------------------------------

    void keyboard_data()
    {
        // In these columns, exponent is the IncExponent expected after the keys (the power of ten
        // of the selected digit), and changes is the expected number of OnChange emissions.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("increment");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<int>("changes");

        QTestEventList Up3;
        Up3.addKeyClick(Qt::Key_Up);
        Up3.addKeyClick(Qt::Key_Up);
        Up3.addKeyClick(Qt::Key_Up);
        // From 0 with a step of 1, three Ups give 3 and one change each. The selection stays on
        // the units, exponent 0.
        QTest::newRow("up steps by the increment") << 2 << 1.0 << 0.0 << 0.0 << 0.0 << Up3 << 3.0 << 0 << 3;

        QTestEventList Down;
        Down.addKeyClick(Qt::Key_Down);
        // The value already sits on the lower bound 0, so Down leaves it unchanged and emits
        // nothing.
        QTest::newRow("down at the lower bound changes nothing")
            << 0 << 1.0 << 0.0 << 10.0 << 0.0 << Down << 0.0 << 0 << 0;

        QTestEventList LeftUp;
        LeftUp.addKeyClick(Qt::Key_Left);
        LeftUp.addKeyClick(Qt::Key_Up);
        // Left moves the selection from the units (0) to the tens (1), so Up adds 10 and 5 becomes
        // 15.
        QTest::newRow("left selects the tens") << 2 << 1.0 << 0.0 << 0.0 << 5.0 << LeftUp << 15.0 << 1 << 1;

        QTestEventList RightUp;
        RightUp.addKeyClick(Qt::Key_Right);
        RightUp.addKeyClick(Qt::Key_Up);
        // Right selects the first decimal (-1), but because the written increment is 1, Up still
        // adds 1 and 5 becomes 6.
        QTest::newRow("right keeps a written step of 1 as the floor")
            << 2 << 1.0 << 0.0 << 0.0 << 5.0 << RightUp << 6.0 << -1 << 1;

        QTestEventList LeftFromHundredths;
        LeftFromHundredths.addKeyClick(Qt::Key_Left);
        LeftFromHundredths.addKeyClick(Qt::Key_Up);
        // An increment of 0.01 starts the selection at -2. Left raises it to -1, so Up adds 0.1
        // and 5 becomes 5.1.
        QTest::newRow("left from a written 0.01 selects the first decimal")
            << 2 << 0.01 << 0.0 << 0.0 << 5.0 << LeftFromHundredths << 5.1 << -1 << 1;

        QTestEventList RightPastEnd;
        for (int I = 0; I < 5; ++I)
            RightPastEnd.addKeyClick(Qt::Key_Right);
        // With two decimals, Right stops at -2, and the extra presses change neither the value nor
        // the signal count.
        QTest::newRow("right stops at the last decimal")
            << 2 << 1.0 << 0.0 << 0.0 << 5.0 << RightPastEnd << 5.0 << -2 << 0;

        QTestEventList Type125;
        Type125.addKeyClick(Qt::Key_Left);
        Type125.addKeyClick(Qt::Key_Left);
        Type125.addKeyClicks(QStringLiteral("125"));
        // Two Lefts select the hundreds (2). Each typed digit replaces the selected one and moves
        // the selection right: 2, then 1, then 0, ending at -1. That is three changes, giving 125.
        QTest::newRow("digits typed on the hundreds") << 2 << 1.0 << 0.0 << 0.0 << 0.0 << Type125 << 125.0 << -1 << 3;

        QTestEventList TypeOnHundreds;
        TypeOnHundreds.addKeyClick(Qt::Key_Left);
        TypeOnHundreds.addKeyClick(Qt::Key_Left);
        TypeOnHundreds.addKeyClick(Qt::Key_7);
        // 7 replaces the 2 of the hundreds, so 1234.56 becomes 1734.56, and the selection moves on
        // to the tens (1).
        QTest::newRow("7 on the hundreds of 1,234.56")
            << 2 << 1.0 << 0.0 << 0.0 << 1234.56 << TypeOnHundreds << 1734.56 << 1 << 1;

        // The hundreds digit of -123.46, then Left: the sign itself is selected
        // (no placeholder in front of it), and a digit typed there makes the value positive.
        QTestEventList TypeOnSign;
        // Starting on the units of -123.46, three Lefts pass the tens and the hundreds and reach
        // the sign at exponent 3. The 5 replaces the sign, giving 5123.46, and the selection moves
        // right to the hundreds (2).
        for (int I = 0; I < 3; ++I)
            TypeOnSign.addKeyClick(Qt::Key_Left);
        TypeOnSign.addKeyClick(Qt::Key_5);
        // With two decimals the value -123.456 is expected to show as -123.46, which is why the
        // row expects 5123.46 rather than 5123.456.
        QTest::newRow("5 on the sign of -123.46")
            << 2 << 1.0 << 0.0 << 0.0 << -123.456 << TypeOnSign << 5123.46 << 2 << 1;

        QTestEventList KeypadDigit;
        KeypadDigit.addKeyClick(Qt::Key_4, Qt::KeypadModifier);
        // A keypad digit counts as a typed digit: 4 replaces the units of 1, and the selection
        // moves to -1.
        QTest::newRow("keypad digit") << 2 << 1.0 << 0.0 << 0.0 << 1.0 << KeypadDigit << 4.0 << -1 << 1;

        QTestEventList CtrlZero;
        CtrlZero.addKeyClick(Qt::Key_Left);
        CtrlZero.addKeyClick(Qt::Key_0, Qt::ControlModifier);
        // Ctrl+0 with the tens selected clears every digit right of the tens, so 1234.56 becomes
        // 1230. The selection stays at 1.
        QTest::newRow("ctrl+0 zeroes right of the tens")
            << 2 << 1.0 << 0.0 << 0.0 << 1234.56 << CtrlZero << 1230.0 << 1 << 1;

        QTestEventList CtrlKeypadZero;
        CtrlKeypadZero.addKeyClick(Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        // On the units, 1234.56 becomes 1234. The keypad flag does not change the result.
        QTest::newRow("ctrl+keypad 0") << 2 << 1.0 << 0.0 << 0.0 << 1234.56 << CtrlKeypadZero << 1234.0 << 0 << 1;

        // Enter is left out: it opens the whole-value entry (SpinEditEntryTest).
        QTestEventList Inert;
        // These keys and the typed characters "-.x " must leave 12.5, the selection and the signal
        // count as they were.
        for (Qt::Key K : {Qt::Key_Minus, Qt::Key_Period, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
                          Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Escape})
            Inert.addKeyClick(K);
        Inert.addKeyClicks(QStringLiteral("-.x "));
        QTest::newRow("no other key does anything") << 2 << 1.0 << 0.0 << 0.0 << 12.5 << Inert << 12.5 << 0 << 0;

        QTestEventList FineStep;
        FineStep.addKeyClick(Qt::Key_Right);
        FineStep.addKeyClick(Qt::Key_Up);
        // Nine decimals with a written step of 1e-8 start the selection at -8. Right goes to -9,
        // but Up still adds 1e-8, the written step, so the value becomes 1e-8.
        QTest::newRow("right under a written 1e-8 keeps the step")
            << 9 << 1e-8 << 0.0 << 0.0 << 0.0 << FineStep << 1e-8 << -9 << 1;

        QTestEventList FineBack;
        FineBack.addKeyClick(Qt::Key_Right);
        FineBack.addKeyClick(Qt::Key_Left);
        // Right and then Left return the selection to -8 without touching the value.
        QTest::newRow("left moves back to the eighth decimal")
            << 9 << 1e-8 << 0.0 << 0.0 << 0.0 << FineBack << 0.0 << -8 << 0;

        QTestEventList FarLeft;
        for (int I = 0; I < 15; ++I)
            FarLeft.addKeyClick(Qt::Key_Left);
        // With bounds of -1000..1000, fifteen Lefts stop at exponent 4 rather than running on.
        QTest::newRow("left stops at the ten-thousands for -1000..1000")
            << 2 << 0.01 << -1000.0 << 1000.0 << 1000.0 << FarLeft << 1000.0 << 4 << 0;
    }

    // Each row builds a fresh control, focuses it, sends the row's keys straight to the control
    // and checks the value, the selection, the number of OnChange emissions and that the keys kept
    // the focus.
    void keyboard()
    {
        QFETCH(int, decimals);
        QFETCH(double, increment);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QFETCH(QTestEventList, keys);
        QFETCH(double, expected);
        QFETCH(int, exponent);
        QFETCH(int, changes);
        Setup S;
        S.Decimals = decimals;
        S.Increment = increment;
        S.Min = min;
        S.Max = max;
        S.Value = value;
        TPlusSpinEdit* E = Make(S);
        Focus(E);
        QSignalSpy Changes(E, &TPlusSpinEdit::OnChange);
        keys.simulate(E);
        // QCOMPARE compares doubles fuzzily, so results such as 5.1 and 1e-8 match despite binary
        // rounding.
        QCOMPARE(E->Value(), expected);
        QCOMPARE(E->IncExponent(), exponent);
        QCOMPARE(Changes.count(), changes);
        QVERIFY(E->hasFocus());
    }

    // With no decimals on an 80-pixel control, forty Lefts must stop while the selected cell still
    // starts inside the control: its left edge must lie between 0 and DigitWidth - 2. One Right
    // afterwards must lower the exponent by exactly one.
    void leftStopsAtTheControlsLeftEdge()
    {
        Setup S;
        S.Decimals = 0;
        TPlusSpinEdit* E = Make(S, QSize(80, 24));
        Focus(E);
        for (int I = 0; I < 40; ++I)
            QTest::keyClick(E, Qt::Key_Left);
        QVERIFY2(E->IncExponent() < 40, "the selection ran off the control");
        QVERIFY(E->FocusRect().left() <= E->DigitWidth() - 2);
        QVERIFY(E->FocusRect().left() >= 0);
        const int Stopped = E->IncExponent();
        QTest::keyClick(E, Qt::Key_Right);
        QCOMPARE(E->IncExponent(), Stopped - 1);
    }

    // Keys go to whichever widget holds the focus, so moving it takes the real focus chain. Tab
    // enters the control, the four arrows stay inside it, and the next Tab leaves it for the
    // following line edit.
    void tabMovesTheFocusAndArrowsStayInTheControl()
    {
        fHost = std::make_unique<QWidget>();
        auto* Layout = new QVBoxLayout(fHost.get());
        auto* Before = new QLineEdit(fHost.get());
        auto* E = new TPlusSpinEdit(fHost.get());
        auto* After = new QLineEdit(fHost.get());
        Layout->addWidget(Before);
        Layout->addWidget(E);
        Layout->addWidget(After);
        fHost->show();
        QVERIFY(QTest::qWaitForWindowExposed(fHost.get()));
        fHost->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fHost.get()));
        Before->setFocus();
        QTRY_VERIFY(Before->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(E->hasFocus());
        for (Qt::Key K : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
            QTest::keyClick(QApplication::focusWidget(), K);
        QVERIFY(E->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(After->hasFocus());
    }

    // With TrackSpin off, nothing is announced while the key is held and a single OnChange comes
    // at the release. With it on, each of the ten steps announces itself and the release adds
    // none.
    void heldKeyAnnouncesAtReleaseWithoutTrackSpin_data()
    {
        QTest::addColumn<bool>("track");
        QTest::addColumn<int>("beforeRelease");
        QTest::addColumn<int>("afterRelease");
        QTest::newRow("TrackSpin off") << false << 0 << 1;
        QTest::newRow("TrackSpin on") << true << 10 << 10;
    }

    // Ten presses from 0 give 10. The spin lasts until the real release, the caret is hidden while
    // it runs, and afterwards Modified must be clear in both rows.
    void heldKeyAnnouncesAtReleaseWithoutTrackSpin()
    {
        QFETCH(bool, track);
        QFETCH(int, beforeRelease);
        QFETCH(int, afterRelease);
        TPlusSpinEdit* E = Make(Setup{});
        E->setTrackSpin(track);
        Focus(E);
        QSignalSpy Changes(E, &TPlusSpinEdit::OnChange);
        HoldKey(E, Qt::Key_Up, 10);
        QCOMPARE(E->Value(), 10.0);
        QVERIFY(E->Spinning());
        QVERIFY(!E->CaretVisible());
        QCOMPARE(Changes.count(), beforeRelease);
        ReleaseKey(E, Qt::Key_Up);
        QVERIFY(!E->Spinning());
        QVERIFY(E->CaretVisible());
        QCOMPARE(Changes.count(), afterRelease);
        QVERIFY(!E->Modified());
    }

    // With no decimals and a null separator, -123 shows ungrouped. Four Lefts pass the tens, the
    // hundreds and the sign and reach a placeholder at exponent 4, shown as "_-123". A 5 there
    // would put a digit in front of the minus sign, so OnError must be emitted once with the
    // message, and the value, text, selection and signal count must all stay unchanged.
    void invalidDigitReportsTheError()
    {
        Setup S;
        S.Decimals = 0;
        S.Value = -123;
        S.Sep = QChar();
        TPlusSpinEdit* E = Make(S);
        Focus(E);
        for (int I = 0; I < 4; ++I)
            QTest::keyClick(E, Qt::Key_Left);
        QCOMPARE(E->IncExponent(), 4);
        QCOMPARE(E->Text(), QStringLiteral("_-123"));
        QSignalSpy Errors(E, &TPlusSpinEdit::OnError);
        QSignalSpy Changes(E, &TPlusSpinEdit::OnChange);
        QTest::keyClick(E, Qt::Key_5);
        QCOMPARE(Errors.count(), 1);
        // This takes the first argument of the first emission.
        QCOMPARE(Errors.at(0).at(0).toString(), QStringLiteral("Not a valid number"));
        QCOMPARE(E->Value(), -123.0);
        QCOMPARE(E->Text(), QStringLiteral("_-123"));
        QCOMPARE(E->IncExponent(), 4);
        QCOMPARE(Changes.count(), 0);
    }

    // With nothing connected to OnError, the error appears as a critical message box. The box runs
    // its own modal loop inside keyClick, so a timer firing every 50 ms finds it, records its
    // text, checks its icon and presses Ok so that keyClick can return. Two Lefts from the units
    // of -7 pass the sign and reach the placeholder.
    void invalidDigitWithoutReceiverShowsAnErrorBox()
    {
        Setup S;
        S.Decimals = 0;
        S.Value = -7;
        TPlusSpinEdit* E = Make(S);
        Focus(E);
        QTest::keyClick(E, Qt::Key_Left);
        QTest::keyClick(E, Qt::Key_Left);
        QString Shown;
        QTimer Closer;
        connect(&Closer, &QTimer::timeout, this, [&] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Shown = Box->text();
                QCOMPARE(Box->icon(), QMessageBox::Critical);
                Box->button(QMessageBox::Ok)->click();
            }
        });
        Closer.start(50);
        QTest::keyClick(E, Qt::Key_3);
        // keyClick has returned by this point, which means the box has been closed.
        Closer.stop();
        QCOMPARE(Shown, QStringLiteral("Not a valid number"));
        QCOMPARE(E->Value(), -7.0);
    }

    // --- geometry and mouse ---------------------------------------------------

    void geometryOfA180By24Control()
    {
        // DigitHeight is the font's height and DigitWidth is the advance of '0'. The buttons are
        // max(1.5 x DigitWidth + 8, 10) wide, in integer maths, and share the 24-pixel height as
        // 12 + 12 at the right edge; a DigitWidth of 8 gives 8 + 4 + 8 = 20.
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        QCOMPARE(E->DigitHeight(), QFontMetrics(Tahoma(15)).height());
        QCOMPARE(E->DigitWidth(), QFontMetrics(Tahoma(15)).horizontalAdvance(QLatin1Char('0')));
        const int BW = std::max(E->DigitWidth() + E->DigitWidth() / 2 + 8, 10);
        QCOMPARE(E->UpButton()->geometry(), QRect(180 - BW, 0, BW, 12));
        QCOMPARE(E->DownButton()->geometry(), QRect(180 - BW, 12, BW, 12));
        // The text ends half a digit left of the buttons and is centred vertically.
        QCOMPARE(E->CapXStop(), 180 - BW - E->DigitWidth() / 2);
        QCOMPARE(E->CapYStart(), (24 - E->DigitHeight()) / 2);
        // The text is right-aligned at CapXStop, so it starts its own width further left.
        QCOMPARE(E->CapXStart(), E->CapXStop() - QFontMetrics(E->font()).horizontalAdvance(E->Text()));
        // The units are selected, so the cell ends one pixel before the width of ".56".
        QCOMPARE(E->FocusRect().right(),
                 E->CapXStop() - QFontMetrics(E->font()).horizontalAdvance(QStringLiteral(".56")) - 1);
    }

    void arrowsForADigitWidthOf8()
    {
        // A font whose "0" is 8 pixels wide gives 20-pixel buttons and 11 x 7 arrows.
        int Px = 0;
        // This searches pixel sizes 10 to 20 for a '0' exactly 8 pixels wide, and the test fails
        // if there is none.
        for (int P = 10; P <= 20 && Px == 0; ++P)
            if (QFontMetrics(Tahoma(P)).horizontalAdvance(QLatin1Char('0')) == 8)
                Px = P;
        QVERIFY2(Px != 0, "no Tahoma size with a digit width of 8");
        TPlusSpinEdit* E = Make(Setup{});
        E->setFont(Tahoma(Px));
        QCOMPARE(E->DigitWidth(), 8);
        QCOMPARE(E->UpButton()->width(), 20);
        QCOMPARE(E->UpButton()->iconSize(), QSize(11, 7));
        QCOMPARE(E->DownButton()->iconSize(), QSize(11, 7));
    }

    void mouseSelectsTheDigitUnderThePointer_data()
    {
        // '1,234.56': characters 0..7.
        QTest::addColumn<int>("character");
        // In "1,234.56", a separator click selects the digit on its right (hundreds, 2) and a
        // decimal-point click selects the units (0).
        QTest::addColumn<int>("exponent");
        QTest::newRow("thousands") << 0 << 3;
        QTest::newRow("separator belongs to the digit on its right") << 1 << 2;
        QTest::newRow("hundreds") << 2 << 2;
        QTest::newRow("tens") << 3 << 1;
        QTest::newRow("units") << 4 << 0;
        QTest::newRow("decimal point belongs to the units") << 5 << 0;
        QTest::newRow("first decimal") << 6 << -1;
        QTest::newRow("last decimal") << 7 << -2;
    }

    void mouseSelectsTheDigitUnderThePointer()
    {
        QFETCH(int, character);
        QFETCH(int, exponent);
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        QCOMPARE(E->Text(), QStringLiteral("1,234.56"));
        // The control is unfocused before the click, and the click must also give it the focus.
        QTest::mouseClick(E, Qt::LeftButton, {}, CharCentre(E, character));
        QCOMPARE(E->IncExponent(), exponent);
        QTRY_VERIFY(E->hasFocus());
    }

    void mouseOutsideTheText()
    {
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        // The gap between the text and the spin buttons selects the last decimal.
        QTest::mouseClick(E, Qt::LeftButton, {}, QPoint(E->CapXStop() + 2, 12));
        QCOMPARE(E->IncExponent(), -2);
        // Left of the text: one position left of the leftmost character.
        QTest::mouseClick(E, Qt::LeftButton, {}, QPoint(E->CapXStart() - 3, 12));
        QCOMPARE(E->IncExponent(), 4);
        QCOMPARE(E->Text(), QStringLiteral("_1,234.56"));
    }

    // The right click lands on the thousands, yet the selection stays on the units (0); only the
    // focus changes.
    void rightClickOnlyFocuses()
    {
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        QVERIFY(!E->hasFocus());
        QTest::mouseClick(E, Qt::RightButton, {}, CharCentre(E, 0));
        QTRY_VERIFY(E->hasFocus());
        QCOMPARE(E->IncExponent(), 0);
    }

    // The first click selects the tens (1). The double click then zeroes everything right of them,
    // so 1234.56 becomes 1230, and OnDblClick is emitted once.
    void doubleClickZeroesRightOfTheClickedDigit()
    {
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        QSignalSpy DblClicks(E, &TPlusSpinEdit::OnDblClick);
        const QPoint Tens = CharCentre(E, 3);
        QTest::mouseClick(E, Qt::LeftButton, {}, Tens);
        QTest::mouseDClick(E, Qt::LeftButton, {}, Tens);
        QCOMPARE(E->Value(), 1230.0);
        QCOMPARE(DblClicks.count(), 1);
    }

    // --- spin buttons ---------------------------------------------------------

    void holdingTheUpperButtonRepeats()
    {
        // Each OnChange is one step up from 0, so the value must equal the number of changes. The
        // gap checks allow 20 ms and 15 ms below the 500 ms first delay and the 150 ms repeat
        // interval. After the release no more steps may come within 400 ms, and the press must
        // leave the control focused.
        TPlusSpinEdit* E = Make(Setup{});
        QSignalSpy Changes(E, &TPlusSpinEdit::OnChange);
        QList<qint64> Times;
        QElapsedTimer Clock;
        // Clock starts just before the press, so Times records when each step arrived; the first
        // entry comes from the immediate step.
        connect(E, &TPlusSpinEdit::OnChange, this, [&] { Times << Clock.elapsed(); });
        Clock.start();
        QTest::mousePress(E->UpButton(), Qt::LeftButton);
        QCOMPARE(Changes.count(), 1); // the first step comes at once
        QTRY_VERIFY_WITH_TIMEOUT(Changes.count() >= 5, 10000);
        QTest::mouseRelease(E->UpButton(), Qt::LeftButton);
        const int Steps = static_cast<int>(Changes.count());
        QCOMPARE(E->Value(), static_cast<double>(Steps));
        // Five steps take at least 500 + 3 x 150 ms: no more than five fit in
        // about a second. Timers never fire early; a loaded machine only delays them.
        QVERIFY2(Times.at(1) - Times.at(0) >= 480, qPrintable(QString::number(Times.at(1) - Times.at(0))));
        for (int I = 2; I < Times.size(); ++I)
            QVERIFY2(Times.at(I) - Times.at(I - 1) >= 135, qPrintable(QString::number(Times.at(I) - Times.at(I - 1))));
        QVERIFY(!E->Spinning());
        QTest::qWait(400);
        QCOMPARE(Changes.count(), Steps);
        QVERIFY(E->hasFocus());
    }

    // Reaching 8 or less means at least two steps down from 10. With TrackSpin off, Modified stays
    // set and nothing is announced until the release, which emits once and clears Modified.
    void lowerButtonStepsDownAndAnnouncesAtReleaseWithoutTrackSpin()
    {
        Setup S;
        S.Value = 10;
        TPlusSpinEdit* E = Make(S);
        E->setTrackSpin(false);
        QSignalSpy Changes(E, &TPlusSpinEdit::OnChange);
        QTest::mousePress(E->DownButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(E->Value() <= 8.0, 10000);
        QCOMPARE(Changes.count(), 0);
        QVERIFY(E->Modified());
        QTest::mouseRelease(E->DownButton(), Qt::LeftButton);
        QCOMPARE(Changes.count(), 1);
        QVERIFY(!E->Modified());
    }

    // Dragging off the pressed button releases its down state and pauses the stepping, although
    // the spin itself goes on. Going back over resumes it. A release made off the button still
    // ends the spin, and after that moving back over the button steps nothing.
    void draggingOffTheButtonPausesStepping()
    {
        TPlusSpinEdit* E = Make(Setup{});
        QAbstractButton* Up = E->UpButton();
        QTest::mousePress(Up, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(E->Value() >= 2.0, 10000);
        DragTo(Up, QPoint(-30, 40));
        QVERIFY(!Up->isDown());
        const double Paused = E->Value();
        // 700 ms is longer than both the first delay and the repeat interval, so a step would have
        // shown up if stepping were still running.
        QTest::qWait(700);
        QCOMPARE(E->Value(), Paused);
        QVERIFY(E->Spinning());
        // Back over the button: stepping resumes.
        DragTo(Up, QPoint(Up->width() / 2, Up->height() / 2));
        QVERIFY(Up->isDown());
        QTRY_VERIFY_WITH_TIMEOUT(E->Value() > Paused, 10000);
        // Off again and released there: the spin ends all the same.
        DragTo(Up, QPoint(-30, 40));
        QTest::mouseRelease(Up, Qt::LeftButton, {}, QPoint(-30, 40));
        QVERIFY(!E->Spinning());
        const double Final = E->Value();
        DragTo(Up, QPoint(Up->width() / 2, Up->height() / 2));
        QTest::qWait(500);
        QCOMPARE(E->Value(), Final);
    }

    // --- disabled ---------------------------------------------------------------

    void disabledControlIgnoresInputButAnnouncesProgramWrites()
    {
        // The control's own setEnabled leaves Qt's enabled state on. Clicks, double clicks, keys,
        // Ctrl+0 and the spin button must all be ignored, and focus comes only from setFocus. A
        // write by the program through setValue must still announce one change.
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        E->setEnabled(false);
        QVERIFY(E->isEnabled()); // the window itself stays enabled
        QSignalSpy Changes(E, &TPlusSpinEdit::OnChange);
        QTest::mouseClick(E, Qt::LeftButton, {}, CharCentre(E, 0));
        QVERIFY(!E->hasFocus()); // a click does not focus a disabled control
        QCOMPARE(E->IncExponent(), 0);
        QTest::mouseDClick(E, Qt::LeftButton, {}, CharCentre(E, 3));
        E->setFocus(); // as Tab would
        QTRY_VERIFY(E->hasFocus());
        for (Qt::Key K : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_7})
            QTest::keyClick(E, K);
        QTest::keyClick(E, Qt::Key_0, Qt::ControlModifier);
        // The button must not even show as pressed, and the 700 ms wait gives a repeat enough time
        // to appear if one were running.
        QTest::mousePress(E->UpButton(), Qt::LeftButton);
        QVERIFY(!E->UpButton()->isDown());
        QTest::qWait(700);
        QTest::mouseRelease(E->UpButton(), Qt::LeftButton);
        QCOMPARE(E->Value(), 1234.56);
        QCOMPARE(E->IncExponent(), 0);
        QCOMPARE(Changes.count(), 0);
        E->setValue(5);
        QCOMPARE(Changes.count(), 1);
    }

    // However the control is disabled, its field stays as white as an enabled
    // one and only the digits turn grey, as a disabled edit field of the
    // window does. Disabled through Qt, the palette's disabled base used to
    // paint the field grey.
    void disabledKeepsItsFieldAndGreysTheDigits_data()
    {
        // The three rows disable the control through its own flag, through Qt's setEnabled, or by
        // disabling its parent group box.
        QTest::addColumn<QString>("how");
        QTest::newRow("its own flag") << QStringLiteral("own");
        QTest::newRow("Qt's enabled state") << QStringLiteral("qt");
        QTest::newRow("its group box") << QStringLiteral("group");
    }

    void disabledKeepsItsFieldAndGreysTheDigits()
    {
        QFETCH(QString, how);
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        // The field colour is sampled while the control is enabled, and it must be white.
        const QColor Field = E->grab().toImage().pixelColor(2, 2);
        QCOMPARE(Field, QColor(Qt::white));
        auto* Group = new QGroupBox(QStringLiteral("Period"), fHost.get());
        Group->setGeometry(0, 0, 200, 50);
        if (how == QLatin1String("group")) {
            // Changing the parent hides a widget in Qt, so the control is moved, given its bounds
            // again and shown before the group is disabled, which disables it through Qt.
            E->setParent(Group);
            E->SetBounds(10, 20, 180, 24);
            Group->show();
            E->show();
            Group->setEnabled(false);
        } else if (how == QLatin1String("qt")) {
            // Casting to QWidget calls QWidget::setEnabled, which is not virtual, rather than the
            // control's own setEnabled of the same name.
            static_cast<QWidget*>(E)->setEnabled(false);
        } else {
            E->setEnabled(false);
        }
        const QImage Image = E->grab().toImage();
        QCOMPARE(Image.pixelColor(2, 2), Field);
        // The field must stay its enabled colour both at the corner and just left of the text.
        QCOMPARE(Image.pixelColor(E->CapXStart() - 2, E->CapYStart() + 1), Field);
        // The digits left of the selected one (which is underlined in black).
        const QRect Digits(E->CapXStart(), E->CapYStart(), E->FocusRect().left() - E->CapXStart(), E->DigitHeight());
        // The rectangle covers the digits left of the selected cell and so leaves out its black
        // underline. The darkest pixel there must be exactly grey 128.
        QCOMPARE(Darkest(Image, Digits), QColor(128, 128, 128));
    }

    // --- auto size ----------------------------------------------------------------

    void autoSizeHeightFromTheDigitHeight()
    {
        // This searches sizes 10 to 24 for a font height of 18, and the test fails if there is
        // none.
        int Px = 0;
        for (int P = 10; P <= 24 && Px == 0; ++P)
            if (QFontMetrics(Tahoma(P)).height() == 18)
                Px = P;
        QVERIFY2(Px != 0, "no Tahoma size with a digit height of 18");
        Setup S;
        S.Min = -1000;
        S.Max = 1000;
        S.Decimals = 3;
        TPlusSpinEdit* E = Make(S);
        E->setFont(Tahoma(Px));
        E->setAutoSize(true);
        QCOMPARE(E->DigitHeight(), 18);
        // A digit height of 18 gives a control height of 25. The width fits the text of the wider
        // bound, '-1,000.000', plus that height, while the value itself still shows only "0.000".
        QCOMPARE(E->height(), 25);
        // The width holds the wider bound's text ('-1,000.000') plus the height.
        QCOMPARE(E->width(), QFontMetrics(E->font()).horizontalAdvance(QStringLiteral("-1,000.000")) + 25);
        QCOMPARE(E->Text(), QStringLiteral("0.000"));
        E->setDecimals(6);
        // Six decimals widen the text to '-1,000.000,000', with the decimals grouped as well, and
        // the width follows.
        QCOMPARE(E->width(), QFontMetrics(E->font()).horizontalAdvance(QStringLiteral("-1,000.000,000")) + 25);
    }

    // --- painting -------------------------------------------------------------

    void paintsSelectionUnderlineAndGrey()
    {
        // The units cell is selected throughout. Each stage grabs a fresh image: unfocused with a
        // black underline on the cell's bottom row, then focused, then disabled, then enabled
        // again.
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        const QRect Cell = E->FocusRect();

        // Unfocused: the selected digit is underlined in black.
        QImage Image = E->grab().toImage();
        QCOMPARE(PixelAt(Image, QPoint(Cell.left(), Cell.bottom())), QColor(Qt::black));
        QCOMPARE(PixelAt(Image, QPoint(Cell.right() - 1, Cell.bottom())), QColor(Qt::black));
        // The darkest pixel in the top four rows of the text must be pure black, showing that
        // enabled digits are drawn black.
        QCOMPARE(Darkest(Image, QRect(E->CapXStart(), E->CapYStart(), E->CapXStop() - E->CapXStart(), 4)).lightness(),
                 0);

        // Focused: the cell is filled blue, its bottom row left out.
        Focus(E);
        // When focused, the cell is filled with pure blue from its top row down to the row above
        // its bottom, and not one pixel beyond either side.
        Image = E->grab().toImage();
        QCOMPARE(PixelAt(Image, Cell.topLeft()), QColor(0, 0, 255));
        QCOMPARE(PixelAt(Image, QPoint(Cell.right(), Cell.top())), QColor(0, 0, 255));
        QVERIFY(PixelAt(Image, QPoint(Cell.left() - 1, Cell.top())) != QColor(0, 0, 255));
        QVERIFY(PixelAt(Image, QPoint(Cell.right() + 1, Cell.top())) != QColor(0, 0, 255));
        QVERIFY(PixelAt(Image, QPoint(Cell.left(), Cell.bottom())) != QColor(0, 0, 255));
        // At least one white pixel inside the blue part shows that the selected character is drawn
        // in white.
        bool White = false;
        for (int X = Cell.left(); X <= Cell.right(); ++X)
            for (int Y = Cell.top(); Y < Cell.bottom(); ++Y)
                White = White || PixelAt(Image, QPoint(X, Y)) == QColor(Qt::white);
        QVERIFY2(White, "the selected character is drawn in white");

        // Disabled: grey digits and grey arrows.
        E->setEnabled(false);
        // When disabled, both the digits and the centre of the up arrow's icon turn grey 128.
        Image = E->grab().toImage();
        const QRect Digits(E->CapXStart(), E->CapYStart(), Cell.left() - E->CapXStart(), E->DigitHeight());
        QCOMPARE(Darkest(Image, Digits), QColor(128, 128, 128));
        const QImage Arrow = E->UpButton()->icon().pixmap(E->UpButton()->iconSize()).toImage();
        QCOMPARE(Arrow.pixelColor(Arrow.width() / 2, Arrow.height() / 2), QColor(128, 128, 128));
        E->setEnabled(true);
        // Once enabled again, the arrow's centre is black and its corner is transparent, so the
        // icon covers only the arrow.
        const QImage Black = E->UpButton()->icon().pixmap(E->UpButton()->iconSize()).toImage();
        QCOMPARE(Black.pixelColor(Black.width() / 2, Black.height() / 2), QColor(Qt::black));
        QCOMPARE(Black.pixelColor(0, 0).alpha(), 0);
    }

    void caretIsABarUnderTheSelectedDigit()
    {
        // The caret shows only while the control is focused.
        Setup S;
        S.Value = 1234.56;
        TPlusSpinEdit* E = Make(S);
        QVERIFY(!E->CaretVisible());
        Focus(E);
        QVERIFY(E->CaretVisible());
        const QRect Cell = E->FocusRect();
        QImage Image;
        // The caret blinks: catch it in its visible phase.
        QTRY_VERIFY(
            (Image = E->grab().toImage(), PixelAt(Image, QPoint(Cell.left(), Cell.bottom() + 1)) == QColor(Qt::black)));
        // The caret lies on the row just below the cell and spans from its left edge to right - 1,
        // stopping before right + 1.
        QCOMPARE(PixelAt(Image, QPoint(Cell.right() - 1, Cell.bottom() + 1)), QColor(Qt::black));
        QVERIFY(PixelAt(Image, QPoint(Cell.right() + 1, Cell.bottom() + 1)) != QColor(Qt::black));
        // A spin hides the caret until the button is released, and losing the focus hides it
        // again.
        QTest::mousePress(E->UpButton(), Qt::LeftButton);
        QVERIFY(!E->CaretVisible()); // hidden during a spin
        QTest::mouseRelease(E->UpButton(), Qt::LeftButton);
        QVERIFY(E->CaretVisible());
        E->clearFocus();
        QVERIFY(!E->CaretVisible());
    }

    void borderTakesOnePixel()
    {
        // With a single border the up button moves one pixel left and one down and shrinks to 11
        // high, because the inner height of 22 splits into 11 + 11.
        TPlusSpinEdit* E = Make(Setup{});
        const QRect Without = E->UpButton()->geometry();
        E->setBorderStyle(TBorderStyle::bsSingle);
        QCOMPARE(E->UpButton()->geometry(), QRect(Without.left() - 1, 1, Without.width(), 11));
        const QImage Image = E->grab().toImage();
        // The frame is drawn in the palette's Shadow colour on the outermost ring only: both
        // corners carry it and (1, 1) does not.
        const QRgb Frame = E->palette().color(QPalette::Shadow).rgb();
        QCOMPARE(PixelAt(Image, QPoint(0, 0)).rgb(), Frame);
        QCOMPARE(PixelAt(Image, QPoint(E->width() - 1, E->height() - 1)).rgb(), Frame);
        QVERIFY(PixelAt(Image, QPoint(1, 1)).rgb() != Frame);
    }

    // A picture of a few controls in their states, for a person to compare
    // with the intended look. Written when SPINEDIT_SCREENSHOT names a file.
    void screenshot()
    {
        // Six controls with no, one and two-decimal values, a disabled one and bordered ones are
        // grabbed into one picture. Without the variable the test is skipped.
        const QString Path = qEnvironmentVariable("SPINEDIT_SCREENSHOT");
        if (Path.isEmpty())
            QSKIP("SPINEDIT_SCREENSHOT not set");
        fHost = std::make_unique<QWidget>();
        fHost->resize(220, 230);
        fHost->setAutoFillBackground(true);
        const auto Add = [&](int Y, int Decimals, double Value, bool Border) {
            auto* E = new TPlusSpinEdit(fHost.get());
            E->SetBounds(10, Y, 180, 24);
            E->setAutoSize(false);
            E->setBorderStyle(Border ? TBorderStyle::bsSingle : TBorderStyle::bsNone);
            E->setDecimals(Decimals);
            // Controls with more than two decimals get a written step of 1e-8, so their selection
            // starts on the eighth decimal.
            E->setIncrement(Decimals > 2 ? 1e-8 : 1);
            E->setValue(Value);
            E->setThousandSeparator(QLatin1Char(','));
            E->setFont(Tahoma(15));
            return E;
        };
        TPlusSpinEdit* Focused = Add(10, 12, 1000, false);
        Add(45, 9, 0.000001, false);
        TPlusSpinEdit* Disabled = Add(80, 2, 2.5, false);
        Disabled->setEnabled(false);
        Add(115, 12, -123, true);
        TPlusSpinEdit* Placeholders = Add(150, 2, 1234.5, false);
        // A step of 1e6 selects the millions of 1234.5, so placeholders and a separator fill the
        // text up to that digit, giving "_,__1,234.50".
        Placeholders->setIncrement(1e6);
        // This is a whole-number control whose value and upper bound are 4e9, above the range of a
        // 32-bit int, with a lower bound of 1.
        TPlusSpinEdit* Counts = Add(185, 0, 4000000000.0, true);
        Counts->setMaxValue(4000000000.0);
        Counts->setMinValue(1);
        fHost->show();
        QVERIFY(QTest::qWaitForWindowExposed(fHost.get()));
        fHost->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fHost.get()));
        Focus(Focused);
        QVERIFY(fHost->grab().save(Path));
        QCOMPARE(Placeholders->Text(), QStringLiteral("_,__1,234.50"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The moc file
// gives this class, declared in a .cpp file, its meta-object.
QTEST_MAIN(TPlusSpinEditTest)
#include "TPlusSpinEditTest.moc"
