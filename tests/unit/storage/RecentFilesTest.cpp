// The list of recent settings files, kept in an INI file of the test's own:
// the order, the cap, what survives a hand-edited store, and the menu's texts.

#include "storage/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh temporary directory for the INI store and the listed files, removed with
// the fixture.
class RecentFilesList : public ::testing::Test {
protected:
    // Builds paths with native separators, the form the list is compared in.
    QString File(const char* name) const { return QDir::toNativeSeparators(fDir.filePath(QLatin1String(name))); }

    QTemporaryDir fDir;
};

} // namespace

TEST_F(RecentFilesList, MostRecentFirstAMovedEntryOnceAndFiveAtMost)
{
    QSettings store(fDir.filePath(QStringLiteral("pulsepanel.ini")), QSettings::IniFormat);
    RecentFiles recent(store);
    EXPECT_TRUE(recent.Files().isEmpty());

    recent.Add(File("a.txt"));
    recent.Add(File("b.txt"));
    recent.Add(File("c.txt"));
    // Each Add puts its file at the front.
    EXPECT_EQ(recent.Files(), (QStringList{File("c.txt"), File("b.txt"), File("a.txt")}));

    // Used again: to the front, not listed twice; the same file by another spelling too.
    recent.Add(File("a.txt"));
    // The sub directory does not exist, yet "sub/.." still counts as b.txt and moves that entry to
    // the front.
    recent.Add(fDir.path() + QStringLiteral("/sub/../b.txt"));
    EXPECT_EQ(recent.Files(), (QStringList{File("b.txt"), File("a.txt"), File("c.txt")}));

    recent.Add(File("d.txt"));
    recent.Add(File("e.txt"));
    recent.Add(File("f.txt"));
    // Before these adds the order is b, a, c. Three more make six, so c, the oldest, falls off
    // past the fifth place.
    EXPECT_EQ(recent.Files(), (QStringList{File("f.txt"), File("e.txt"), File("d.txt"), File("b.txt"), File("a.txt")}));

    // The list is in the store: another reader of it (the next run) sees the same.
    const QSettings later(fDir.filePath(QStringLiteral("pulsepanel.ini")), QSettings::IniFormat);
    // A second QSettings on the same file reads the list under Key() in the same order.
    EXPECT_EQ(later.value(RecentFiles::Key()).toStringList(), recent.Files());

    EXPECT_TRUE(recent.Remove(File("d.txt")));
    // Remove reports whether the entry was there, so the second call finds nothing.
    EXPECT_FALSE(recent.Remove(File("d.txt")));
    EXPECT_EQ(recent.Files(), (QStringList{File("f.txt"), File("e.txt"), File("b.txt"), File("a.txt")}));

    recent.Clear();
    EXPECT_TRUE(recent.Files().isEmpty());
    // Clear removes the key from the store, not just its entries.
    EXPECT_FALSE(
        QSettings(fDir.filePath(QStringLiteral("pulsepanel.ini")), QSettings::IniFormat).contains(RecentFiles::Key()));
}

TEST_F(RecentFilesList, OnlyAMissingFileIsDropped)
{
    QSettings store(fDir.filePath(QStringLiteral("pulsepanel.ini")), QSettings::IniFormat);
    RecentFiles recent(store);
    QFile there(File("there.txt"));
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    there.close();
    recent.Add(File("gone.txt"));
    recent.Add(File("there.txt"));

    EXPECT_FALSE(recent.DropIfMissing(File("there.txt")));
    EXPECT_TRUE(recent.DropIfMissing(File("gone.txt")));
    EXPECT_EQ(recent.Files(), QStringList{File("there.txt")});
}

TEST_F(RecentFilesList, AHandEditedStoreGivesAListThatKeepsTheRules)
{
    {
        QSettings store(fDir.filePath(QStringLiteral("pulsepanel.ini")), QSettings::IniFormat);
        store.setValue(RecentFiles::Key(),
                       QStringList{File("a.txt"), QString(), QStringLiteral("  "), File("a.txt"), File("b.txt"),
                                   File("c.txt"), File("d.txt"), File("e.txt"), File("f.txt")});
    }
    QSettings store(fDir.filePath(QStringLiteral("pulsepanel.ini")), QSettings::IniFormat);
    RecentFiles recent(store);
    // The empty entry, the blank entry and the repeated a.txt are dropped, and the cap of five
    // then cuts f.txt.
    EXPECT_EQ(recent.Files(), (QStringList{File("a.txt"), File("b.txt"), File("c.txt"), File("d.txt"), File("e.txt")}));

    // A single text where a list belongs is a list of one.
    store.setValue(RecentFiles::Key(), File("only.txt"));
    // Files reads the store on each call, so the direct write shows at once.
    EXPECT_EQ(recent.Files(), QStringList{File("only.txt")});
    // An empty path is not added.
    recent.Add(QString());
    EXPECT_EQ(recent.Files(), QStringList{File("only.txt")});
}

TEST(RecentFilesTexts, LongPathsAreShortenedInTheMiddleAndMenuLettersSurvive)
{
    struct Case {
        QString Path;
        int Max;
        QString Shown;
    };
    const QString sep = QDir::separator();
    // Writes the sample paths with the platform separator so the expected texts match on any
    // system.
    const auto p = [&sep](const char* path) { return QString::fromLatin1(path).replace(QLatin1Char('/'), sep); };
    const QList<Case> cases = {
        {p("/home/ann/setup.txt"), 60, p("/home/ann/setup.txt")},
        {p("/home/ann/projects/laser/bench/2026/december/setup.txt"), 40, p("/home/.../bench/2026/december/setup.txt")},
        {p("/home/ann/projects/laser/bench/2026/december/setup.txt"), 30, p("/home/.../december/setup.txt")},
        {p("/home/ann/projects/laser/bench/2026/december/setup.txt"), 20, p("/home/.../setup.txt")},
        // A file name longer than the room: its end.
        {p("/home/ann/a-very-long-name-of-a-settings-file.txt"), 20, QStringLiteral("...settings-file.txt")},
    };
    for (const Case& c : cases) {
        // Shortened keeps the root directory and as many trailing parts as fit, with "..." for the
        // rest: at 40, three directories and the file fit in 39 characters, while at 20 only the
        // file name does. A file name too long on its own keeps its end behind "...".
        const QString shown = RecentFiles::Shortened(c.Path, c.Max);
        EXPECT_EQ(shown, c.Shown) << c.Path.toStdString();
        EXPECT_LE(shown.size(), c.Max) << c.Path.toStdString();
    }
    // The caption numbers from 1 with '&' marking the menu's shortcut letter. Each '&' in the path
    // is doubled so it shows as written.
    EXPECT_EQ(RecentFiles::MenuCaption(0, p("/tmp/R&D/setup.txt")), QStringLiteral("&1 ") + p("/tmp/R&&D/setup.txt"));
    EXPECT_EQ(RecentFiles::MenuCaption(4, p("/tmp/x.txt")), QStringLiteral("&5 ") + p("/tmp/x.txt"));
}
