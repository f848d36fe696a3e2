#include "ui/TPlusSpinEdit.h"

#include "settings/SettingControls.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The spin edit's pictures: the arrows on its buttons, the digits drawn
// through an off-screen bitmap, the selected cell and the blinking caret.

namespace {

const QColor DisabledGrey(128, 128, 128);
const QColor SelectedCell(0, 0, 255);

} // namespace

QPixmap TPlusSpinEdit::ArrowPicture(bool Up, int G) const
{
    // White is the button's transparent colour: the picture starts transparent.
    QPixmap Pix(G + 1, G / 2 + 2);
    Pix.fill(Qt::transparent);
    QPainter P(&Pix);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(DrawsDisabled() ? DisabledGrey : QColor(Qt::black));
    QPolygon Triangle;
    if (Up)
        Triangle << QPoint(0, G / 2) << QPoint(G / 2, 0) << QPoint(G, G / 2);
    else
        Triangle << QPoint(0, 1) << QPoint(G / 2, G / 2 + 1) << QPoint(G, 1);
    P.drawPolygon(Triangle);
    return Pix;
}

// ----------------------------------------------------------------------------
// Painting

void TPlusSpinEdit::paintEvent(QPaintEvent* Event)
{
    Q_UNUSED(Event);
    if (!fDisplayFieldsInitialized)
        UpdateDisplayFields();
    QPainter P(this);
    const QPoint O = ClientOrigin();
    const QSize CS = ClientSize();
    if (BorderWidth() > 0) {
        P.setPen(palette().color(QPalette::Shadow));
        P.drawRect(0, 0, width() - 1, height() - 1);
    }

    const int AreaWidth = fUpButton->x() - O.x();
    if (AreaWidth > 0 && CS.height() > 0) {
        const qreal Ratio = devicePixelRatioF();
        const QSize Device(static_cast<int>(std::ceil(AreaWidth * Ratio)),
                           static_cast<int>(std::ceil(CS.height() * Ratio)));
        if (fBitmap.size() != Device) {
            fBitmap = QPixmap(Device);
            fBitmap.setDevicePixelRatio(Ratio);
        }
        fBitmap.fill(Color());

        QPainter B(&fBitmap);
        if (fUnread) {
            PaintUnread(B, AreaWidth);
            B.end();
            P.drawPixmap(O, fBitmap);
            return;
        }
        B.setFont(font());
        B.setPen(DrawsDisabled() ? DisabledGrey : palette().color(QPalette::Text));
        const QFontMetrics FM(font());
        const int Baseline = fCapYStart + FM.ascent();
        const QString Text = fModel.Text();
        int X = fCapXStart;
        QString Run;
        const auto Flush = [&] {
            if (Run.isEmpty())
                return;
            B.drawText(X, Baseline, Run);
            X += FM.horizontalAdvance(Run);
            Run.clear();
        };
        for (QChar C : Text) {
            if (C == QLatin1Char('_')) {
                Flush();
                B.drawText(X, Baseline, QStringLiteral("0"));
                X += fDigitWidth;
            } else {
                Run += C;
            }
        }
        Flush();

        const int F = fModel.FocusIndex();
        if (hasFocus()) {
            // The fill spans the whole cell but its bottom row, which the caret
            // uses. Glyphs of the Tahoma we ship reach into the last column of
            // their advance; leaving that column out would cut the white digit.
            const QRect Cell(fFocusRect.left(), fFocusRect.top(), fFocusRect.width(),
                             fFocusRect.bottom() - fFocusRect.top());
            if (Cell.width() > 0 && Cell.height() > 0)
                B.fillRect(Cell, SelectedCell);
            if (fModel.HasSelectedCharacter()) {
                QChar C = Text.at(F - 1);
                if (C == QLatin1Char('_'))
                    C = QLatin1Char('0');
                B.setPen(Qt::white);
                B.drawText(fFocusRect.left(), Baseline, QString(C));
            }
        } else if (F <= Text.size() && fFocusRect.right() > fFocusRect.left()) {
            B.setPen(Qt::black);
            B.drawLine(fFocusRect.left(), fFocusRect.bottom(), fFocusRect.right() - 1, fFocusRect.bottom());
        }
        B.end();
        P.drawPixmap(O, fBitmap);
    }

    const int CaretWidth = fFocusRect.right() - fFocusRect.left();
    if (fCaretCreated && fCaretShown && fCaretBlinkOn && CaretWidth > 0)
        P.fillRect(O.x() + fFocusRect.left(), O.y() + fFocusRect.bottom(), CaretWidth, 2, Qt::black);
}

// A value that is not the generator's shows no digits at all: a field of
// digits, even greyed, reads as a setting. The words sit where the digits
// end, in the field's own font made italic and, where the field is narrow,
// smaller, so they fit without the control changing its size. No caret and
// no selected cell: a dotted frame shows the focus.
void TPlusSpinEdit::PaintUnread(QPainter& B, int AreaWidth)
{
    const QString Words = NotReadShown();
    QFont Italic = font();
    Italic.setItalic(true);
    const int Room = std::max(1, AreaWidth - 4);
    for (int Pixels = QFontInfo(Italic).pixelSize(); Pixels > 7; --Pixels) {
        if (QFontMetrics(Italic).horizontalAdvance(Words) <= Room)
            break;
        Italic.setPixelSize(Pixels - 1);
    }
    B.setFont(Italic);
    B.setPen(DisabledGrey);
    const QRect Area(0, 0, AreaWidth, ClientSize().height());
    B.drawText(Area.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
               QFontMetrics(Italic).elidedText(Words, Qt::ElideRight, Room));
    if (hasFocus()) {
        B.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        B.drawRect(Area.adjusted(0, 0, -1, -1));
    }
}

void TPlusSpinEdit::SetUnread(bool NewValue)
{
    if (NewValue == fUnread)
        return;
    fUnread = NewValue;
    update();
}

// ----------------------------------------------------------------------------
// Caret

void TPlusSpinEdit::CreateCaret()
{
    fCaretCreated = true;
    fCaretShown = false;
}

void TPlusSpinEdit::DestroyCaret()
{
    fCaretCreated = false;
    fCaretShown = false;
    fCaretTimer->stop();
    update();
}

void TPlusSpinEdit::ShowCaret()
{
    if (!fCaretCreated)
        return;
    fCaretShown = true;
    fCaretBlinkOn = true;
    const int Flash = QApplication::cursorFlashTime();
    if (Flash > 0)
        fCaretTimer->start(Flash / 2);
    update();
}

void TPlusSpinEdit::HideCaret()
{
    fCaretShown = false;
    fCaretTimer->stop();
    update();
}
