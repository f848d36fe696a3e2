#include "model/PlusSpinModel.h"

#include <algorithm>
#include <cmath>

// Digit positions: the step is the base raised to the selected position, and
// the selection is found in the display text, with placeholders and
// separators put in front of the digits or taken away as the position moves.

namespace {

// The highest digit position whose step, built as PowerOf builds it, is
// still finite: 308 in base ten, 1023 in base two.
int HighestPosition(int Base)
{
    int C = 0;
    double X = 1.0;
    while (std::isfinite(X * Base)) {
        X *= Base;
        ++C;
    }
    return C;
}

// The digit position of a minus sign: the count of integer digits after it
// (placeholders and separators in front of the sign do not count); -1 when
// the text has no sign.
int SignPosition(const QString& Text)
{
    const qsizetype Sign = Text.indexOf(QLatin1Char('-'));
    if (Sign < 0)
        return -1;
    int Digits = 0;
    for (qsizetype I = Sign + 1; I < Text.size() && Text.at(I) != QLatin1Char('.'); ++I)
        if (PlusSpinModel::DigitValue(Text.at(I)) >= 0)
            ++Digits;
    return Digits;
}

} // namespace

// ----------------------------------------------------------------------------
// Pure helpers

double PlusSpinModel::PowerOf(int Base, int C)
{
    double X = 1.0;
    for (int I = 0; I < C; ++I)
        X *= Base;
    for (int I = 0; I > C; --I)
        X /= Base;
    return X;
}

int PlusSpinModel::LeadingExponent(double X, int Base)
{
    const double A = std::fabs(X);
    int E = 0;
    double P = 1.0;
    // Repeated multiplication keeps exact powers of the base exact.
    while (std::isfinite(P * Base) && P * Base <= A) {
        P *= Base;
        ++E;
    }
    E = std::max(E, 1);
    if (X < 0)
        ++E;
    return E;
}

// ----------------------------------------------------------------------------
// Selection

void PlusSpinModel::LocateSelection()
{
    const int G = GroupSize(fBase);
    const int E = fIncExponent;
    const int D = fDecimals;
    // A minus sign counts as the digit position left of the leading digit;
    // positions further left are placeholders in front of it.
    int F = static_cast<int>(fText.size()) - E - D;
    if (E >= 0 && D > 0)
        F -= 1;
    if (Grouping()) {
        F -= (D - 1) / G;
        if (E < 0)
            F += (-E - 1) / G;
        else
            F -= E / G;
        // The count above assumes a separator in front of every full group.
        // When the integer digits fill whole groups, the position left of
        // them holds the sign, and the formatting never writes a separator
        // between a sign and its first digit: that one is not in the text.
        // The placeholders left of the sign then follow the sign as they
        // would follow a digit, so the rule below that places their
        // separators stays as it is.
        const int Sign = SignPosition(fText);
        if (Sign > 0 && Sign % G == 0 && E >= Sign)
            F += 1;
    }
    if (F <= 0) {
        for (int I = F; I <= 0; ++I) {
            const bool SepHere = Grouping() && (I + E + E / G + 1) % (G + 1) == 0;
            fText.prepend(SepHere ? fInternalThousandSep : Placeholder);
        }
        F = 1;
    }
    while (F > 1 && (fText.at(0) == Placeholder || (Grouping() && fText.at(0) == fInternalThousandSep))) {
        fText.remove(0, 1);
        --F;
    }
    fFocusIndex = F;
}

void PlusSpinModel::UpdateDisplayFields()
{
    LocateSelection();
    if (DisplayFieldsHook)
        DisplayFieldsHook();
}

void PlusSpinModel::SelectDigit(int C)
{
    C = std::max(C, -fDecimals);
    if (fMinValue != fMaxValue)
        C = std::min(C, std::max(LeadingExponent(fMinValue, fBase), LeadingExponent(fMaxValue, fBase)));
    // A position whose step is no longer a finite double selects nothing that
    // could be stepped or shown; the window never asks for one, but the model
    // must not depend on that.
    C = std::min(C, HighestPosition(fBase));
    const double X = PowerOf(fBase, C);
    if (C == fIncExponent && std::fabs(X - fIncrement) <= 1e-7 * fIncrement)
        return;
    fIncrement = X < fSavedIncrement ? fSavedIncrement : X;
    fIncExponent = C;
    CallSetIncrement();
    UpdateDisplayFields();
    CallRepaint();
}

void PlusSpinModel::WriteIncrement(double NewValue)
{
    // An endless or undefined step would never find its digit position.
    if (!std::isfinite(NewValue))
        return;
    fSavedIncrement = NewValue;
    const double X = std::fabs(NewValue);
    // The relative comparison is written as a product: a zero step compares
    // without a division.
    if (std::fabs(X - fIncrement) < 1e-7 * fIncrement)
        return;
    if (X > 1e-20) {
        const double Y = 1.0001 * X;
        int E = 0;
        double P = 1.0;
        if (Y >= 1.0) {
            while (std::isfinite(P * fBase) && P * fBase <= Y) {
                P *= fBase;
                ++E;
            }
        } else {
            while (P > Y) {
                P /= fBase;
                --E;
            }
        }
        fIncExponent = E;
    } else {
        fIncExponent = -fDecimals - 1;
    }
    UpdateDisplayFields();
    CallRepaint();
    fIncrement = X;
    CallSetIncrement();
}
