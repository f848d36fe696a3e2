#include "model/PlusSpinModel.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr QChar Placeholder = QLatin1Char('_');

// Base raised to C, built by repeated multiplication or division so that the
// steps of one position are the same wherever they are computed.
double PowerOf(int Base, int C)
{
    double X = 1.0;
    for (int I = 0; I < C; ++I)
        X *= Base;
    for (int I = 0; I > C; --I)
        X /= Base;
    return X;
}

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

QChar DigitChar(int D)
{
    return D < 10 ? QChar(u'0' + D) : QChar(u'A' + (D - 10));
}

// Fixed-point digits of |X| in a base other than ten: integer part, '.',
// exactly Decimals fraction digits, rounded to the last one.
QString FormatInBase(double AbsX, int Decimals, int Base)
{
    const double Scale = PowerOf(Base, Decimals);
    double N = std::nearbyint(AbsX * Scale);
    if (!std::isfinite(N))
        N = 0;
    QString Digits;
    do {
        const double D = std::fmod(N, Base);
        Digits.prepend(DigitChar(static_cast<int>(D)));
        N = std::floor(N / Base);
    } while (N >= 1);
    while (Digits.size() < Decimals + 1)
        Digits.prepend(QLatin1Char('0'));
    if (Decimals > 0)
        Digits.insert(Digits.size() - Decimals, QLatin1Char('.'));
    return Digits;
}

bool AllZeroDigits(const QString& S)
{
    for (QChar C : S)
        if (C.isDigit() && C != QLatin1Char('0'))
            return false;
        else if (C.isLetter())
            return false;
    return true;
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

PlusSpinModel::PlusSpinModel()
{
    FormatValueText();
    LocateSelection();
}

// ----------------------------------------------------------------------------
// Pure helpers

int PlusSpinModel::DigitValue(QChar C)
{
    const char16_t U = C.unicode();
    if (U >= u'0' && U <= u'9')
        return U - u'0';
    if (U >= u'A' && U <= u'Z')
        return U - u'A' + 10;
    if (U >= u'a' && U <= u'z')
        return U - u'a' + 10;
    return -1;
}

std::optional<double> PlusSpinModel::ParseDigits(const QString& S, int Base)
{
    qsizetype I = 0;
    bool Negative = false;
    if (S.size() > 1 && S.at(0) == QLatin1Char('-')) {
        Negative = true;
        I = 1;
    }
    QString Plain; // decimal digits and '.', for an exact conversion in base ten
    double Whole = 0;
    double Fraction = 0;
    double Weight = 1;
    bool Point = false;
    for (; I < S.size(); ++I) {
        const QChar C = S.at(I);
        if (C == QLatin1Char('.')) {
            if (Point)
                return std::nullopt;
            Point = true;
            Plain += C;
            continue;
        }
        const int D = C == Placeholder ? 0 : DigitValue(C);
        if (D < 0 || D >= Base)
            return std::nullopt;
        Plain += DigitChar(D);
        if (Point) {
            Weight /= Base;
            Fraction += D * Weight;
        } else {
            Whole = Whole * Base + D;
        }
    }
    double X = Whole + Fraction;
    if (Base == 10 && !Plain.isEmpty() && Plain != QLatin1String(".")) {
        // The C locale converts a decimal text to the nearest double, which a
        // digit-by-digit sum does not always reach.
        bool Ok = false;
        const double Exact = QLocale::c().toDouble(Plain, &Ok);
        if (Ok)
            X = Exact;
    }
    return Negative ? -X : X;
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

QString PlusSpinModel::FormatNumber(double X, int Decimals, int Base, QChar Sep)
{
    Decimals = std::clamp(Decimals, 0, MaxDecimals);
    QString Body =
        Base == 10 ? QString::number(std::fabs(X), 'f', Decimals) : FormatInBase(std::fabs(X), Decimals, Base);
    // A value that rounds to zero shows no sign: "-0.00" would only confuse.
    const bool Negative = X < 0 && !AllZeroDigits(Body);
    if (!Sep.isNull()) {
        const int G = GroupSize(Base);
        const qsizetype PointPos = Body.indexOf(QLatin1Char('.'));
        const qsizetype IntLen = PointPos < 0 ? Body.size() : PointPos;
        QString Grouped;
        for (qsizetype I = 0; I < IntLen; ++I) {
            if (I > 0 && (IntLen - I) % G == 0)
                Grouped += Sep;
            Grouped += Body.at(I);
        }
        if (PointPos >= 0) {
            Grouped += QLatin1Char('.');
            const qsizetype FracLen = Body.size() - PointPos - 1;
            for (qsizetype K = 0; K < FracLen; ++K) {
                if (K > 0 && K % G == 0)
                    Grouped += Sep;
                Grouped += Body.at(PointPos + 1 + K);
            }
        }
        Body = Grouped;
    }
    return Negative ? QLatin1Char('-') + Body : Body;
}

QString PlusSpinModel::FixedText(double X, int Precision, int Decimals)
{
    Decimals = std::clamp(Decimals, 0, MaxDecimals);
    if (!std::isfinite(X) || X == 0)
        return QString::number(0.0, 'f', Decimals);
    // The leading digit's exponent after rounding to Precision digits.
    const QString Sci = QString::number(X, 'e', Precision - 1);
    const qsizetype EPos = Sci.indexOf(QLatin1Char('e'));
    const int E = Sci.mid(EPos + 1).toInt();
    if (Decimals <= Precision - 1 - E)
        return QString::number(X, 'f', Decimals); // Decimals is the coarser limit
    // Precision is the coarser limit: lay the significant digits out in fixed
    // form and pad with zeros.
    QString Digits;
    for (qsizetype I = 0; I < EPos; ++I)
        if (Sci.at(I).isDigit())
            Digits += Sci.at(I);
    QString IntPart;
    QString FracPart;
    if (E >= 0) {
        IntPart = Digits.left(E + 1);
        while (IntPart.size() < E + 1)
            IntPart += QLatin1Char('0');
        FracPart = Digits.mid(E + 1);
    } else {
        IntPart = QStringLiteral("0");
        FracPart = QString(-E - 1, QLatin1Char('0')) + Digits;
    }
    FracPart = FracPart.left(Decimals);
    while (FracPart.size() < Decimals)
        FracPart += QLatin1Char('0');
    QString Result = IntPart;
    if (Decimals > 0)
        Result += QLatin1Char('.') + FracPart;
    return X < 0 ? QLatin1Char('-') + Result : Result;
}

// ----------------------------------------------------------------------------
// State

QString PlusSpinModel::ShownText() const
{
    QString T = fText;
    T.replace(Placeholder, QLatin1Char('0'));
    return T;
}

qint64 PlusSpinModel::IntValue() const
{
    if (std::isnan(fValue))
        return 0;
    const double R = std::nearbyint(fValue); // the default rounding mode ties to even
    if (R >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (R <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(R);
}

double PlusSpinModel::ClampValue(double X) const
{
    if (fMinValue != fMaxValue) {
        if (X < fMinValue)
            X = fMinValue;
        if (X > fMaxValue)
            X = fMaxValue;
    }
    return X;
}

QString PlusSpinModel::TextFor(double X) const
{
    return FormatNumber(X, fDecimals, fBase, fInternalThousandSep);
}

void PlusSpinModel::FormatValueText()
{
    fText = TextFor(fValue);
}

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

// ----------------------------------------------------------------------------
// Writers

bool PlusSpinModel::StoreValue(double NewValue)
{
    // A value that is no number cannot be shown, compared or sent; keep the old one.
    if (std::isnan(NewValue))
        return false;
    NewValue = ClampValue(NewValue);
    if (!std::isfinite(NewValue))
        return false;
    NewValue += 0.0; // no negative zero
    if (NewValue == fValue)
        return false;
    fValue = NewValue;
    FormatValueText();
    UpdateDisplayFields();
    CallRepaint();
    return true;
}

void PlusSpinModel::Announce()
{
    if (!fSpinning || fTrackSpin) {
        CallNotifyChange();
        fModified = false;
    } else {
        fModified = true;
    }
}

void PlusSpinModel::WriteValue(double NewValue)
{
    if (StoreValue(NewValue))
        Announce();
}

void PlusSpinModel::SetValue(double NewValue)
{
    StoreValue(NewValue);
}

void PlusSpinModel::WriteIntValue(qint64 NewValue)
{
    WriteValue(static_cast<double>(NewValue));
}

void PlusSpinModel::WriteMinValue(double NewValue)
{
    if (NewValue == fMinValue || std::isnan(NewValue))
        return;
    fMinValue = NewValue;
    WriteValue(fValue);
    CallAutoSize();
}

void PlusSpinModel::WriteMaxValue(double NewValue)
{
    if (NewValue == fMaxValue || std::isnan(NewValue))
        return;
    fMaxValue = NewValue;
    WriteValue(fValue);
    CallAutoSize();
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

void PlusSpinModel::WriteDecimals(int NewValue)
{
    fDecimals = std::clamp(NewValue, 0, MaxDecimals);
    if (!CallAutoSize()) {
        FormatValueText();
        UpdateDisplayFields();
        CallRepaint();
    }
}

void PlusSpinModel::WriteLeadingDigits(int NewValue)
{
    fLeading = std::clamp(NewValue, 0, MaxDecimals);
    FormatValueText();
    UpdateDisplayFields();
    CallRepaint();
}

void PlusSpinModel::WriteBase(int NewValue)
{
    NewValue = std::clamp(NewValue, MinBase, MaxBase);
    if (NewValue == fBase)
        return;
    fBase = NewValue;
    SelectDigit(fIncExponent);
    FormatValueText();
    if (!CallAutoSize())
        UpdateDisplayFields();
    CallRepaint();
}

void PlusSpinModel::WriteThousandSeparator(QChar NewValue)
{
    if (NewValue == fThousandSep)
        return;
    fThousandSep = NewValue;
    const char16_t U = NewValue.unicode();
    // The placeholder '_' is reserved as well: as a separator it would be
    // taken for a placeholder, turned into a '0' when a digit is typed, and
    // "1_234.50" would become 70234.5 at a '7' on the thousands digit.
    const bool Reserved = U == u'+' || U == u'-' || U == u'.' || U == u'_' || (U >= u'0' && U <= u'9') ||
                          (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z');
    fInternalThousandSep = Reserved ? QChar(u' ') : NewValue;
    FormatValueText();
    UpdateDisplayFields();
    CallRepaint();
}

// ----------------------------------------------------------------------------
// Operations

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

void PlusSpinModel::CallNotifyChange()
{
    if (NotifyChangeHook)
        NotifyChangeHook();
}

void PlusSpinModel::CallSetIncrement()
{
    if (SetIncrementHook)
        SetIncrementHook();
}

void PlusSpinModel::CallRepaint()
{
    if (RepaintHook)
        RepaintHook();
}

bool PlusSpinModel::CallAutoSize()
{
    return AutoSizeHook ? AutoSizeHook() : false;
}
