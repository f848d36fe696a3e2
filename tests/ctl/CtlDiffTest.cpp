// pulsectl diff: the generator's settings against a settings file, as a
// separate process against the simulator: what it prints, its exit codes, and
// that it only ever asks the generator.

#include "CtlRig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kIdentify = {QStringLiteral("*IDN?"), QStringLiteral("*IDN?")};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The value of `header`'s line in a settings file; empty when it has none.
QString FileValue(const QString& path, const QString& header)
{
    for (const QString& line : QString::fromLatin1(ReadAll(path)).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(header + QLatin1Char(' ')))
            return line.mid(header.size() + 1);
    }
    return QString();
}

} // namespace

TEST(CtlDiff, SavedFileAgreesAChangedSettingIsItsOneLineAndNothingIsSent)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M422")});
    const QString ports = PortsOf(sim, 5);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.txt"));
    ASSERT_EQ(RunCtl({QStringLiteral("send"), QStringLiteral(":PULS2:DEL 0.0000125")}, ports).Code, 0);
    ASSERT_EQ(RunCtl({QStringLiteral("save"), file}, ports).Code, 0);
    ASSERT_TRUE(ReadAll(file).contains("\r\n:PULS2:DEL 1.25E-5\r\n"));

    // Right after the save: the same settings, nothing printed.
    qsizetype mark = sim.TranscriptTexts().size();
    const CtlResult same = RunCtl({QStringLiteral("diff"), file}, ports);
    EXPECT_EQ(same.Code, 0) << same.Err.toStdString();
    EXPECT_EQ(same.Out, QString());
    EXPECT_EQ(same.Err, QString());
    const QStringList wire = ReceivedSince(sim, mark);
    EXPECT_GT(wire.size(), 30) << "the whole reading";
    EXPECT_EQ(SetLines(wire), QStringList()) << "diff only asks";

    // The same value written another way in the file is the same setting.
    QByteArray bytes = ReadAll(file);
    bytes.replace("\r\n:PULS2:DEL 1.25E-5\r\n", "\r\n:PULS2:DEL 0.0000125\r\n");
    ASSERT_TRUE(WriteAll(file, bytes));
    const CtlResult otherForm = RunCtl({QStringLiteral("diff"), file}, ports);
    EXPECT_EQ(otherForm.Code, 0) << otherForm.Err.toStdString();
    EXPECT_EQ(otherForm.Out, QString());

    // One setting changed on the generator: exactly its line, and code 7.
    const QString savedWidth = FileValue(file, QStringLiteral(":PULS1:WIDT"));
    ASSERT_FALSE(savedWidth.isEmpty());
    ASSERT_NE(savedWidth, QStringLiteral("0.000002"));
    ASSERT_EQ(RunCtl({QStringLiteral("send"), QStringLiteral(":PULS1:WIDT 0.000002")}, ports).Code, 0);
    mark = sim.TranscriptTexts().size();
    const CtlResult changed = RunCtl({QStringLiteral("diff"), file}, ports);
    EXPECT_EQ(changed.Code, 7) << changed.Err.toStdString();
    EXPECT_EQ(changed.OutLines(), QStringList{QStringLiteral(":PULS1:WIDT generator=2E-6 file=") + savedWidth});
    ASSERT_EQ(changed.ErrLines().size(), 1) << changed.Err.toStdString();
    EXPECT_EQ(changed.ErrLines().first(), QStringLiteral("pulsectl: 1 setting of the generator on COM5 (") +
                                              sim.Device() + QStringLiteral(") differs from \"") + file +
                                              QLatin1Char('"'));
    EXPECT_EQ(SetLines(ReceivedSince(sim, mark)), QStringList()) << "diff only asks";

    // The same as JSON: an array of one object.
    const CtlResult json = RunCtl({QStringLiteral("diff"), QStringLiteral("--json"), file}, ports);
    EXPECT_EQ(json.Code, 7) << json.Err.toStdString();
    const QJsonDocument document = QJsonDocument::fromJson(json.Out.toUtf8());
    ASSERT_TRUE(document.isArray()) << json.Out.toStdString();
    ASSERT_EQ(document.array().size(), 1);
    const QJsonObject only = document.array().first().toObject();
    EXPECT_EQ(only.value(QStringLiteral("setting")).toString(), QStringLiteral(":PULS1:WIDT"));
    EXPECT_EQ(only.value(QStringLiteral("name")).toString(), QStringLiteral("Channel A width"));
    EXPECT_EQ(only.value(QStringLiteral("kind")).toString(), QStringLiteral("differs"));
    EXPECT_EQ(only.value(QStringLiteral("generator")).toString(), QStringLiteral("2E-6"));
    EXPECT_EQ(only.value(QStringLiteral("file")).toString(), savedWidth);

    // Restored, they agree again; JSON then says so with an empty array.
    ASSERT_EQ(RunCtl({QStringLiteral("restore"), file}, ports).Code, 0);
    const CtlResult restored = RunCtl({QStringLiteral("diff"), QStringLiteral("--json"), file}, ports);
    EXPECT_EQ(restored.Code, 0) << restored.Err.toStdString();
    EXPECT_EQ(restored.Out.trimmed(), QStringLiteral("[]"));
}

// A file saved from a four-channel unit against a two-channel one: the other
// channels' lines are only in the file, and nothing fails.
TEST(CtlDiff, AnotherModelsFileShowsItsExtraChannelsAsOnlyInTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("four.txt"));
    {
        SimPeer four({QStringLiteral("--model"), QStringLiteral("M424")});
        ASSERT_EQ(RunCtl({QStringLiteral("save"), file}, PortsOf(four, 2)).Code, 0);
    }
    SimPeer two({QStringLiteral("--model"), QStringLiteral("M422")});
    const CtlResult run = RunCtl({QStringLiteral("diff"), file}, PortsOf(two, 2));
    EXPECT_EQ(run.Code, 7) << run.Err.toStdString();
    const QStringList lines = run.OutLines();
    EXPECT_EQ(lines.size(), 28) << run.Out.toStdString(); // 14 lines for each of channels C and D
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral(":PULS3:")) || line.startsWith(QStringLiteral(":PULS4:")))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(" file="))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("generator="))) << line.toStdString();
    }
}

// Nothing is printed when there is nothing true to compare: each failure has
// its own code and its one line.
TEST(CtlDiff, FailuresKeepTheirCodesAndPrintNoDifference)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.txt"));
    ASSERT_TRUE(WriteAll(file, "// a file\r\n:PULS1:DEL 0.001\r\n"));

    SimPeer missingFile({QStringLiteral("--model"), QStringLiteral("M422")});
    SimPeer silent({QStringLiteral("--model"), QStringLiteral("M422"), QStringLiteral("--silent")});
    SimPeer vanishing(
        {QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--vanish-after"), QStringLiteral("42")});
    SimPeer garbled({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--garbage-after"),
                     QStringLiteral("41:?1")});
    struct Case {
        const char* Name;
        QString File;
        QString Ports;
        int Code;
        QString Mentions;
    };
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    const QList<Case> cases = {
        {"missing file", missing, PortsOf(missingFile, 3), 4, QStringLiteral("\"") + missing + QStringLiteral("\"")},
        {"a folder", dir.path(), PortsOf(missingFile, 3), 4, QStringLiteral("it is a folder")},
        {"no generator", file, PortsOf(silent, 3), 2, QStringLiteral("COM3")},
        {"stopped answering", file, PortsOf(vanishing, 3), 3, QStringLiteral("vanished")},
        {"replies that are no values", file, PortsOf(garbled, 3), 5, QStringLiteral("no values")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CtlResult run = RunCtl({QStringLiteral("diff"), c.File}, c.Ports);
        EXPECT_EQ(run.Code, c.Code) << run.Err.toStdString();
        EXPECT_EQ(run.Out, QString());
        ASSERT_EQ(run.ErrLines().size(), 1) << run.Err.toStdString();
        EXPECT_TRUE(run.ErrLines().first().contains(c.Mentions)) << run.Err.toStdString();
    }
    // An unreadable file costs no reading.
    EXPECT_EQ(missingFile.TranscriptTexts(), kIdentify + kIdentify);
}
