#include "model/PlusSpinModel.h"

#include <algorithm>

// What the operator does to the value: a step up or down by the increment, a
// digit typed over the selected one, the digits right of the selection set to
// zero, and the end of a spin.

void PlusSpinModel::StepUp()
{
    if (!fEnabled)
        return;
    WriteValue(fValue + fIncrement);
}

void PlusSpinModel::StepDown()
{
    if (!fEnabled)
        return;
    WriteValue(fValue - fIncrement);
}

PlusSpinModel::TypeResult PlusSpinModel::TypeCharacter(QChar Key)
{
    const int D = DigitValue(Key);
    if (!fEditorEnabled || D < 0 || D >= fBase)
        return TypeResult::Ignored;
    // With the selection right of the last decimal there is no character to
    // overwrite; the key is ignored rather than written past the text.
    if (!HasSelectedCharacter())
        return TypeResult::Ignored;
    QString Copy = fText;
    const qsizetype Pos = fFocusIndex - 1;
    Copy[Pos] = Key;
    for (qsizetype I = Pos + 1; I < Copy.size(); ++I)
        if (Copy.at(I) == Placeholder)
            Copy[I] = QLatin1Char('0');
    if (Grouping())
        Copy.remove(fInternalThousandSep);
    const std::optional<double> Parsed = ParseDigits(Copy, fBase);
    if (!Parsed)
        return TypeResult::Invalid;
    if (fIncExponent > -fDecimals)
        SelectDigit(fIncExponent - 1);
    WriteValue(*Parsed);
    return TypeResult::Taken;
}

void PlusSpinModel::RightZero()
{
    // Twelve significant digits in base ten; other bases use their own digits.
    QString S = fBase == 10 ? FixedText(fValue, 12, fDecimals) : FormatNumber(fValue, fDecimals, fBase, QChar());
    if (fIncExponent < 0) {
        const int N = std::max(0, fDecimals + fIncExponent);
        for (qsizetype I = std::max<qsizetype>(0, S.size() - N); I < S.size(); ++I)
            S[I] = QLatin1Char('0');
    } else {
        if (fDecimals > 0) {
            const qsizetype Point = S.indexOf(QLatin1Char('.'));
            if (Point >= 0)
                S.truncate(Point);
        }
        const qsizetype N = std::min<qsizetype>(S.size(), fIncExponent);
        for (qsizetype I = S.size() - N; I < S.size(); ++I)
            S[I] = QLatin1Char('0');
    }
    if (const std::optional<double> X = ParseDigits(S, fBase))
        WriteValue(*X);
}

void PlusSpinModel::EndSpin()
{
    if (!fSpinning)
        return;
    fSpinning = false;
    if (!fTrackSpin && fModified) {
        CallNotifyChange();
        fModified = false;
    }
}
