#include "platform/SystemDateTime.h"

namespace platform {

namespace {

bool IsBlank(QChar c)
{
    return c.isSpace();
}

} // namespace

QString WithoutTimeZone(const QString& timeFormat)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < timeFormat.size(); ++i) {
        const QChar c = timeFormat.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            continue;
        }
        if (quoted || c != QLatin1Char('t')) {
            result += c;
            continue;
        }
        while (i + 1 < timeFormat.size() && timeFormat.at(i + 1) == QLatin1Char('t'))
            ++i;
        // The field goes with the blanks before it and, when it stands in
        // brackets of its own, with those and the blanks before them.
        while (!result.isEmpty() && IsBlank(result.back()))
            result.chop(1);
        if (!result.isEmpty() && result.back() == QLatin1Char('(') && i + 1 < timeFormat.size() &&
            timeFormat.at(i + 1) == QLatin1Char(')')) {
            result.chop(1);
            ++i;
            while (!result.isEmpty() && IsBlank(result.back()))
                result.chop(1);
        }
        // A field at the start leaves the blanks after it.
        if (result.isEmpty())
            while (i + 1 < timeFormat.size() && IsBlank(timeFormat.at(i + 1)))
                ++i;
    }
    return result;
}

QString SystemDateTimeText(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), locale.dateFormat(QLocale::ShortFormat)) + QLatin1Char(',') +
           locale.toString(when.time(), WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

QString SystemDateTimeText(const QDateTime& when)
{
    return SystemDateTimeText(when, QLocale::system());
}

} // namespace platform
