#include "model/PlusSpinModel.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

// The number texts: digits of any base from 2 to 20, grouping, fixed-point
// forms, and the display text of the value.

namespace {

QChar DigitChar(int D)
{
    return D < 10 ? QChar(u'0' + D) : QChar(u'A' + (D - 10));
}

// Fixed-point digits of |X| in a base other than ten: integer part, '.',
// exactly Decimals fraction digits, rounded to the last one.
QString FormatInBase(double AbsX, int Decimals, int Base)
{
    const double Scale = PlusSpinModel::PowerOf(Base, Decimals);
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

} // namespace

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
// The display text

QString PlusSpinModel::ShownText() const
{
    QString T = fText;
    T.replace(Placeholder, QLatin1Char('0'));
    return T;
}

QString PlusSpinModel::TextFor(double X) const
{
    return FormatNumber(X, fDecimals, fBase, fInternalThousandSep);
}

void PlusSpinModel::FormatValueText()
{
    fText = TextFor(fValue);
}
