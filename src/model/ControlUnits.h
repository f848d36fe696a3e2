#pragma once

#include <QString>
#include <QStringView>

// The unit a numeric control of the main window holds its value in, by the
// control's name (a channel control's name ends in its channel number):
// "s" for periods, delays and widths, "V" for thresholds, amplitudes and the
// input clock level, "MHz" for the input clock rate, and "" for counts.
// The wire and the files carry bare numbers in these units; the unit only
// tells the operator (tooltips, typed values, screen readers) what they mean.
QString ControlUnit(QStringView controlName);
