/*
 * Runs the diff command. It compares the generator with a settings file, turns each comparison
 * result into an exit code and message, and prints the differences as text lines or as a JSON
 * array. The helpers format one difference each; which sides a difference has follows from its
 * kind. A comparison that finds differences still ends as a Differs failure, after they are
 * printed.
 */
#include "CtlDiff.h"

#include "CtlConsole.h"
#include "CtlSession.h"

#include "storage/SettingsCompare.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString KindName(SettingDifference::Kind kind)
{
    switch (kind) {
    case SettingDifference::Kind::Differs:
        return QStringLiteral("differs");
    case SettingDifference::Kind::OnlyInGenerator:
        return QStringLiteral("only-in-generator");
    case SettingDifference::Kind::OnlyInFile:
        return QStringLiteral("only-in-file");
    }
    // Returns an empty kind only for a value outside the three listed enumerators.
    return QString();
}

bool HasGeneratorSide(const SettingDifference& difference)
{
    return difference.What != SettingDifference::Kind::OnlyInFile;
}

bool HasFileSide(const SettingDifference& difference)
{
    return difference.What != SettingDifference::Kind::OnlyInGenerator;
}

// An only-in-file difference gives "<header> file=<value>" with no generator part.
QString Line(const SettingDifference& difference)
{
    QString line = difference.Header;
    if (HasGeneratorSide(difference))
        line += QStringLiteral(" generator=") + difference.Generator;
    if (HasFileSide(difference))
        line += QStringLiteral(" file=") + difference.File;
    return line;
}

QJsonObject Object(const SettingDifference& difference)
{
    QJsonObject object;
    object.insert(QStringLiteral("setting"), difference.Header);
    object.insert(QStringLiteral("name"), difference.Name);
    object.insert(QStringLiteral("kind"), KindName(difference.What));
    // A missing side is written as JSON null rather than left out, so every object carries both
    // keys.
    object.insert(QStringLiteral("generator"),
                  HasGeneratorSide(difference) ? QJsonValue(difference.Generator) : QJsonValue());
    object.insert(QStringLiteral("file"), HasFileSide(difference) ? QJsonValue(difference.File) : QJsonValue());
    return object;
}

} // namespace

std::optional<CtlFailure> CtlDiff(const QString& path, bool json, CtlConsole& console, CtlSession& session)
{
    const CompareOutcome outcome = CompareGeneratorWithFile(session, path);
    // A link failure is checked first and takes precedence over the file or reading results.
    if (auto failure = session.LinkFailure())
        return failure;
    switch (outcome.Result) {
    case CompareOutcome::Kind::Unreadable:
        return CtlFailure{CtlExit::FileError, outcome.Error};
    case CompareOutcome::Kind::ReadingIncomplete:
    case CompareOutcome::Kind::Ending:
        // For an incomplete reading, the session's own failure is reported when it has one;
        // otherwise the generic StoppedAnswering line is used.
        if (auto failure = session.ReadingFailure(QStringLiteral("the reading")))
            return failure;
        return CtlFailure{CtlExit::StoppedAnswering, QStringLiteral("the reading of the generator on ") +
                                                         session.PortText() + QStringLiteral(" did not complete")};
    case CompareOutcome::Kind::NothingRead:
        return CtlFailure{CtlExit::InvalidReplies, QStringLiteral("the reading of the generator on ") +
                                                       session.PortText() + QStringLiteral(" gave no setting")};
    case CompareOutcome::Kind::Compared:
        break;
    }
    if (json) {
        QJsonArray array;
        for (const SettingDifference& difference : outcome.Differences)
            array.append(Object(difference));
        // Qt writes an empty array over two lines; scripts look for "[]".
        console.Out(array.isEmpty()
                        ? QStringLiteral("[]")
                        : QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        for (const SettingDifference& difference : outcome.Differences)
            console.Out(Line(difference));
    }
    // No differences means success, with exit code Done.
    if (outcome.Differences.isEmpty())
        return std::nullopt;
    const qsizetype count = outcome.Differences.size();
    // One difference reads "1 setting of the generator on … differs from"; three read "3 settings
    // … differ from".
    return CtlFailure{CtlExit::Differs,
                      QString::number(count) +
                          (count == 1 ? QStringLiteral(" setting of the generator on ")
                                      : QStringLiteral(" settings of the generator on ")) +
                          session.PortText() +
                          (count == 1 ? QStringLiteral(" differs from \"") : QStringLiteral(" differ from \"")) +
                          QDir::toNativeSeparators(path) + QLatin1Char('"')};
}
