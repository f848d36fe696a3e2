#include "model/PlusSpinModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The value and its writers. The number texts are in PlusSpinModelText.cpp,
// the digit positions and the selection in PlusSpinModelDigits.cpp, stepping,
// typing and zeroing in PlusSpinModelStep.cpp.

PlusSpinModel::PlusSpinModel()
{
    FormatValueText();
    LocateSelection();
}

// ----------------------------------------------------------------------------
// State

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
// Hooks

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
