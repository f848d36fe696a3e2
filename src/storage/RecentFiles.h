#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The settings files saved or restored last, most recent first, at most five,
// kept in the program's settings so that the next run lists them too. Every
// call reads and writes the store afresh: two panels running side by side
// share one list.
class RecentFiles {
public:
    static constexpr int kMaxFiles = 5;
    // The key in the program's settings: a list of absolute paths.
    static QString Key() { return QStringLiteral("RecentSettingsFiles/Files"); }

    explicit RecentFiles(QSettings& store) : fStore(store) {}

    // The list as stored, most recent first: absolute paths, no empty or
    // repeated entry, at most kMaxFiles (a store edited by hand may hold
    // anything).
    QStringList Files() const;
    // `path` goes to the front (moved there when it is listed already); the
    // oldest beyond kMaxFiles drops out.
    void Add(const QString& path);
    // Takes `path` out; false when it was not listed.
    bool Remove(const QString& path);
    void Clear();
    // Takes `path` out when no file of that name exists any more; true when
    // it was taken out.
    bool DropIfMissing(const QString& path);

    // The form a path is listed in: absolute and clean, in the system's
    // separators as the store keeps it.
    static QString Normalised(const QString& path);
    // A long path shortened in the middle to at most `maxLength` characters:
    // the start of the path, "...", and as many whole trailing parts as fit,
    // the file name always ("/home/ann/.../bench/setup.txt").
    static QString Shortened(const QString& path, int maxLength = 60);
    // The menu entry of file `index` (from 0): "&1 " + the shortened path,
    // with any "&" of the path doubled so that it shows as it is.
    static QString MenuCaption(int index, const QString& path);

private:
    void Store(const QStringList& files);

    QSettings& fStore;
};
