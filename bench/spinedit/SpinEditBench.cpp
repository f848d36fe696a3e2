// Time per step of a focused spin edit, painting included: every step repaints
// at once through the off-screen bitmap, as the operator sees it.
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>

#include <cstdio>

namespace {

// Counts the paint events the control receives, to prove that steps paint.
class PaintCounter : public QObject {
public:
    // Paint events seen since the filter was installed; a step that only schedules a repaint for
    // later adds nothing here, because the timing loop never runs the event loop.
    int Paints = 0;

protected:
    // Returns the base filter's result, which never consumes the event, so the control still
    // paints while it is counted.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication App(argc, argv);
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));

    constexpr int Steps = 10000;
    constexpr double LimitMs = 1.0;

    QWidget Host;
    Host.resize(220, 60);
    auto* Edit = new TPlusSpinEdit(&Host);
    Edit->SetBounds(10, 20, 180, 24);
    Edit->setAutoSize(false);
    Edit->setBorderStyle(TBorderStyle::bsNone);
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPixelSize(15);
    Edit->setFont(Font);
    // A channel delay: twelve decimals, grouped, stepping the eighth decimal.
    Edit->setDecimals(12);
    // With twelve decimals this steps the eighth one: 10000 steps from 0 end at 0.000100000000,
    // far inside the ±1000 bounds.
    Edit->setIncrement(1e-8);
    Edit->setMaxValue(1000);
    Edit->setMinValue(-1000);
    Edit->setValue(0);
    Edit->setThousandSeparator(QLatin1Char(','));
    Host.show();
    Host.activateWindow();
    Edit->setFocus();
    QElapsedTimer Settle;
    Settle.start();
    // Waits up to 5 s for the control to be shown and focused, because the benchmark times the
    // focused control.
    while ((!Edit->isVisible() || !Edit->hasFocus()) && Settle.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();

    PaintCounter Counter;
    // Installed after the settling loop, so the paints from showing the window are not counted.
    Edit->installEventFilter(&Counter);
    int Changes = 0;
    QObject::connect(Edit, &TPlusSpinEdit::OnChange, [&] { ++Changes; });

    QElapsedTimer Clock;
    Clock.start();
    for (int I = 0; I < Steps; ++I) {
        // Every press after the first is marked auto-repeat, as if the key were held down; a
        // single release follows the loop.
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), I > 0);
        QApplication::sendEvent(Edit, &Press);
    }
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(Edit, &Release);
    const double ElapsedMs = static_cast<double>(Clock.nsecsElapsed()) / 1e6;

    const double PerStepMs = ElapsedMs / Steps;
    std::printf("spinedit: %d steps, %d changes, %d paints, %.1f ms total\n", Steps, Changes, Counter.Paints,
                ElapsedMs);
    std::printf("spinedit: %.4f ms per step with painting, limit %.1f ms, ratio %.3f\n", PerStepMs, LimitMs,
                PerStepMs / LimitMs);
    std::printf("spinedit: final value %s\n", qPrintable(Edit->Text()));
    // Each step must raise exactly one change and at least one immediate paint.
    if (Changes != Steps || Counter.Paints < Steps) {
        std::printf("spinedit: FAILED: not every step changed and painted\n");
        return 1;
    }
    // A pass needs 1 ms per step or less: 8000 ms over 10000 steps gives 0.8 ms and passes.
    return PerStepMs <= LimitMs ? 0 : 1;
}
