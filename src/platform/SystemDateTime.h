#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

// The date and time texts of the log header and the settings file's first
// line: the date in the system's short date format, "," and the time in its
// long time format, without the time-zone name that the long format carries
// ("05.03.24,14:07:09" in Germany, "3/5/24,2:07:09 PM" in the USA).
//
// The program fixes its default locale to C so that every number reads the
// same everywhere; dates and times are the one place where the operator's own
// formats belong, so they come from the system locale explicitly.
QString SystemDateTimeText(const QDateTime& when);
QString SystemDateTimeText(const QDateTime& when, const QLocale& locale);

// A time format with its time-zone field removed, together with the blanks
// and brackets around it: "h:mm:ss AP t" → "h:mm:ss AP", "H:mm:ss (t)" →
// "H:mm:ss", "t HH:mm:ss" → "HH:mm:ss". Quoted text stays as it is.
QString WithoutTimeZone(const QString& timeFormat);

} // namespace platform
