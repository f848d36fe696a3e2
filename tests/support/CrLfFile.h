#pragma once

// The lines of a text file the panel wrote (Latin-1, CR LF line ends), without
// the last line end; no lines when the file cannot be read.

#include <QFile>
#include <QString>
#include <QStringList>

inline QStringList CrLfFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(file.readAll());
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}
