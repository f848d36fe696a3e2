#include "storage/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QStringList RecentFiles::Files() const
{
    const QStringList stored = fStore.value(Key()).toStringList();
    QStringList files;
    for (const QString& entry : stored) {
        if (entry.trimmed().isEmpty())
            continue;
        const QString path = Normalised(entry);
        if (!files.contains(path))
            files.append(path);
        if (files.size() == kMaxFiles)
            break;
    }
    return files;
}

void RecentFiles::Add(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    const QString entry = Normalised(path);
    QStringList files = Files();
    files.removeAll(entry);
    files.prepend(entry);
    Store(files.mid(0, kMaxFiles));
}

bool RecentFiles::Remove(const QString& path)
{
    QStringList files = Files();
    if (files.removeAll(Normalised(path)) == 0)
        return false;
    Store(files);
    return true;
}

void RecentFiles::Clear()
{
    fStore.remove(Key());
    fStore.sync();
}

bool RecentFiles::DropIfMissing(const QString& path)
{
    if (QFileInfo::exists(path))
        return false;
    return Remove(path);
}

QString RecentFiles::Normalised(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString RecentFiles::Shortened(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const QString ellipsis = QStringLiteral("...");
    const QChar separator = QDir::separator();
    // The root and the first folder ("/home/", "C:\Users\") say which disk
    // or home the file is on; the file name says which file.
    const qsizetype first = path.indexOf(separator, 1);
    const QString head = first < 0 ? QString() : path.left(first + 1);
    qsizetype tailStart = path.lastIndexOf(separator);
    if (tailStart < 0 || head.isEmpty() || tailStart < head.size()) {
        // No folder to leave out: the end of the name, as much as fits.
        return ellipsis + path.right(qMax(1, maxLength - int(ellipsis.size())));
    }
    // Whole trailing parts, as many as fit beside the head.
    for (;;) {
        const qsizetype previous = path.lastIndexOf(separator, tailStart - 1);
        if (previous < head.size() - 1)
            break;
        if (head.size() + ellipsis.size() + (path.size() - previous) > maxLength)
            break;
        tailStart = previous;
    }
    const QString shortened = head + ellipsis + path.mid(tailStart);
    if (shortened.size() <= maxLength)
        return shortened;
    // The file name alone is too long: keep its end.
    return ellipsis + path.right(qMax(1, maxLength - int(ellipsis.size())));
}

QString RecentFiles::MenuCaption(int index, const QString& path)
{
    QString shown = Shortened(path);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + QString::number(index + 1) + QLatin1Char(' ') + shown;
}

void RecentFiles::Store(const QStringList& files)
{
    if (files.isEmpty())
        fStore.remove(Key());
    else
        fStore.setValue(Key(), files);
    fStore.sync();
}
