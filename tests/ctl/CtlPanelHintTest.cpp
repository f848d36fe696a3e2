// The listen record as the panel's network face writes it and as pulsectl
// reads it for the --panel hint: one folder rule, one format, and the hint's
// words for the device held, for another name of it, and for a device the
// panel does not hold.

#include "CtlPanelHint.h"

#include "network/ListenRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RuntimeFolder {
public:
    RuntimeFolder() : fOld(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", Dir.path().toLocal8Bit()); }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", fOld); }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    QTemporaryDir Dir;

private:
    QByteArray fOld;
};

} // namespace

TEST(CtlPanelHint, WhatThePanelRecordsPulsectlReadsUntilItIsRemoved)
{
    RuntimeFolder runtime;
    EXPECT_EQ(ListenRecordFolder(), ListenRecord::Folder());
    EXPECT_TRUE(ListenRecordFolder().startsWith(runtime.Dir.path()));
    EXPECT_TRUE(ListeningPanels(ListenRecordFolder()).isEmpty());

    ListenRecord record;
    ASSERT_TRUE(record.Write(QStringLiteral("127.0.0.1:5025, [::1]:5025"), QStringLiteral("/dev/pts/7")));
    QList<ListeningPanel> panels = ListeningPanels(ListenRecordFolder());
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.first().Endpoints, QStringLiteral("127.0.0.1:5025, [::1]:5025"));
    EXPECT_EQ(panels.first().Device, QStringLiteral("/dev/pts/7"));

    // Listening elsewhere after a change at the network window: the record follows.
    ASSERT_TRUE(record.Write(QStringLiteral("127.0.0.1:6000"), QStringLiteral("/dev/pts/7")));
    panels = ListeningPanels(ListenRecordFolder());
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.first().Endpoints, QStringLiteral("127.0.0.1:6000"));

    record.Remove();
    EXPECT_TRUE(ListeningPanels(ListenRecordFolder()).isEmpty());
    EXPECT_TRUE(QDir(ListenRecordFolder()).entryList(QDir::Files).isEmpty());
}

TEST(CtlPanelHint, NamesThePanelThatHoldsTheDeviceUnderAnyOfItsNames)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    const QString link = dir.filePath(QStringLiteral("by-id-generator"));
    QFile(device).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(device, link));

    const QList<ListeningPanel> panels = {
        {QStringLiteral("127.0.0.1:6001"), dir.filePath(QStringLiteral("ttyUSB1"))},
        {QStringLiteral("127.0.0.1:5025, [::1]:5025"), device},
        {QStringLiteral("[::1]:7000"), dir.filePath(QStringLiteral("ttyUSB2"))},
    };
    struct Case {
        QStringList InUse;
        QList<ListeningPanel> Panels;
        QString Hint;
    };
    const QList<Case> cases = {
        {{device},
         panels,
         "the panel listening at 127.0.0.1:5025 holds " + device +
             ": reach the generator through it with pulsectl --panel 5025"},
        {{link},
         panels,
         "the panel listening at 127.0.0.1:5025 holds " + link +
             ": reach the generator through it with pulsectl --panel 5025"},
        {{dir.filePath(QStringLiteral("ttyUSB2"))},
         panels,
         "the panel listening at [::1]:7000 holds " + dir.filePath(QStringLiteral("ttyUSB2")) +
             ": reach the generator through it with pulsectl --panel [::1]:7000"},
        // No panel holds it: one that listens may still be the way in.
        {{dir.filePath(QStringLiteral("ttyS0"))},
         panels,
         "a panel listens at 127.0.0.1:6001: if it holds the generator, reach it with pulsectl --panel 6001"},
        {{device}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.InUse.join(' ').toStdString());
        EXPECT_EQ(PanelHint(c.InUse, c.Panels), c.Hint);
    }
}
