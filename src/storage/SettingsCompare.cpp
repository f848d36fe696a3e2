/*
 * Compares a generator reading with a settings file's lines, and gives each setting a readable
 * name and display form. SettingsOf parses either list into the last value per upper-case header,
 * plus the order of first appearance. Compare walks the generator's order, then the keys only the
 * file has, and uses SameValue where both sides hold a key. Judge turns a reading and the file's
 * lines into a CompareOutcome and compares only a complete reading that holds settings.
 * CompareGeneratorWithFile and CompareReadingWithFile both load the file first and differ only in
 * where the reading comes from: the former has the host make a fresh one.
 */
#include "storage/SettingsCompare.h"

#include "link/Communication.h"
#include "model/SpokenNames.h"
#include "settings/TokenTables.h"
#include "settings/WireFormat.h"
#include "storage/SettingsFile.h"
#include "storage/SettingsFileCommands.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace {

struct NamedHeader {
    const char* Header; // upper case; channel headers without ":PULSn"
    const char* Name;
};

constexpr NamedHeader kSystemNames[] = {
    {":PULS0:COUN:STAT", "Shot counter"},
    {":PULS0:PER", "Period"},
    {":PULS0:BCO", "System burst count"},
    {":PULS0:MOD", "System pulse mode"},
    {":PULS0:PCO", "System duty-cycle on count"},
    {":PULS0:OCO", "System duty-cycle off count"},
    {":PULS0:EXT:MODE", "External trigger mode"},
    {":PULS0:EXT:POL", "External trigger polarity"},
    {":PULS0:TRIG:MODE", "Trigger mode"},
    {":PULS0:TRIG:EDG", "Trigger edge"},
    {":PULS0:TRIG:LEV", "Trigger level"},
    {":PULS0:GATE:MOD", "Gate mode"},
    {":PULS0:GATE:LOG", "Gate logic"},
    {":PULS0:GATE:LEV", "Gate level"},
    {":SYST:AUT", "Auto start"},
    {":PULS0:ICL", "Input clock"},
    {":PULS0:ICL:MOD", "Input clock mode"},
    {":PULS0:ICL:RAT", "Input clock rate"},
    {":PULS0:ICL:LEV", "Input clock level"},
    {":PULS0:ICL:OPT", "Input clock option"},
    {":PULS0:OCL", "Output clock"},
};

// Suffixes after ":PULSn"; SettingName strips the channel before matching and puts "Channel X " in
// front of the name.
constexpr NamedHeader kChannelNames[] = {
    {":STAT", "enabled"},
    {":DEL", "delay"},
    {":WIDT", "width"},
    {":CMOD", "mode"},
    {":BCO", "burst count"},
    {":PCO", "duty-cycle on count"},
    {":OCO", "duty-cycle off count"},
    {":SYNC", "sync source"},
    {":POL", "polarity"},
    {":WCO", "wait count"},
    {":CGAT", "gate mode"},
    {":OUTP:MOD", "output mode"},
    {":OUTP:AMPL", "amplitude"},
    {":MUX", "multiplexer"},
};

// One setting line: the header and the value after the first blank.
struct SettingLine {
    QString Header;
    QString Value;
};

// The settings of `lines` by upper-case header, each the last line of its
// header, and the headers in the order they first appear.
struct Settings {
    // A later line of the same key replaces the earlier one here, so the value is the last one
    // sent.
    QHash<QString, SettingLine> ByKey;
    // Each key once, at its first appearance, even when ByKey holds a later line's value.
    QStringList Order;
};

Settings SettingsOf(const QStringList& lines)
{
    Settings settings;
    for (const QString& line : lines) {
        // The restore skips these lines, so they set nothing.
        if (line.contains(QStringLiteral("//")))
            continue;
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        // The header runs to the first whitespace: ":PULS2:DEL  5E-6" gives ":PULS2:DEL" and
        // "5E-6". A line without any gives blank == size and an empty value.
        qsizetype blank = 0;
        while (blank < text.size() && !text.at(blank).isSpace())
            ++blank;
        const SettingLine setting{text.left(blank), text.mid(blank).trimmed()};
        // Upper-case keys make ":puls2:del" and ":PULS2:DEL" one setting; Header keeps the
        // spelling of the last line.
        const QString key = setting.Header.toUpper();
        if (!settings.ByKey.contains(key))
            settings.Order.append(key);
        settings.ByKey.insert(key, setting);
    }
    return settings;
}

// Both values go through the same parser, Communication::ToFloat, on the Latin-1 bytes of the
// text.
bool NumberOf(const QString& text, double& value)
{
    return Communication::ToFloat(text.toLatin1(), value);
}

// The checks run in this order, so a reading stopped by the program ending is reported as Ending
// even though it is also incomplete.
CompareOutcome Judge(CompareOutcome outcome, const ReadingOutcome& reading, const QStringList& snapshot,
                     const QStringList& fileLines)
{
    outcome.Reading = reading;
    if (reading.Stopped == ReadingOutcome::Stop::Ending) {
        outcome.Result = CompareOutcome::Kind::Ending;
        return outcome;
    }
    // Half a reading, or replies that were no values, would pass for the
    // generator's settings: the differences they gave would be made up.
    if (!reading.Complete()) {
        outcome.Result = CompareOutcome::Kind::ReadingIncomplete;
        return outcome;
    }
    // A complete reading without a setting line would list every file line as OnlyInFile.
    if (SettingsOf(snapshot).Order.isEmpty()) {
        outcome.Result = CompareOutcome::Kind::NothingRead;
        return outcome;
    }
    outcome.Result = CompareOutcome::Kind::Compared;
    outcome.Differences = SettingsCompare::Compare(snapshot, fileLines);
    return outcome;
}

// The key of a header for the display tables: a system header as it is,
// a channel header ":PULSn…" as its suffix after the channel (":DEL").
QString DisplayKey(const QString& header)
{
    const QString key = header.toUpper();
    const QLatin1String prefix(":PULS");
    // Only digits 1 to 8 count as channels, so ":PULS0:PER" stays whole for the system tables,
    // while ":puls3:widt" gives ":WIDT".
    if (key.size() >= prefix.size() + 2 && key.startsWith(prefix) && key.at(prefix.size()) >= QLatin1Char('1') &&
        key.at(prefix.size()) <= QLatin1Char('8'))
        return key.mid(prefix.size() + 1);
    return key;
}

// Takes a key in DisplayKey form: seconds for period, delay and width, volts for the levels and
// amplitude, empty for anything else.
QString UnitOfKey(const QString& key)
{
    for (const char* seconds : {":PULS0:PER", ":DEL", ":WIDT"}) {
        if (key == QLatin1String(seconds))
            return QStringLiteral("s");
    }
    for (const char* volts : {":PULS0:TRIG:LEV", ":PULS0:EXT:LEV", ":PULS0:GATE:LEV", ":PULS0:ICL:LEV", ":OUTP:AMPL"}) {
        if (key == QLatin1String(volts))
            return QStringLiteral("V");
    }
    return QString();
}

// The lists a keyword of `key` may come from; where the families' lists
// differ, each family's, since a file does not say its family.
QList<TokenTable> TablesOfKey(const QString& key)
{
    // DisplayValue tries the tables in the order given, so for the input clock a token of the M42
    // list wins over the M43 one.
    if (key == QLatin1String(":PULS0:MOD"))
        return {PulseModeTokens()};
    if (key == QLatin1String(":PULS0:TRIG:MODE"))
        return {TriggerModeTokens(ModelFamily::M41)};
    if (key == QLatin1String(":PULS0:TRIG:EDG"))
        return {TriggerEdgeTokens()};
    if (key == QLatin1String(":PULS0:GATE:MOD"))
        return {GateModeTokens()};
    if (key == QLatin1String(":PULS0:GATE:LOG"))
        return {GateLogicTokens()};
    if (key == QLatin1String(":PULS0:ICL"))
        return {InputClockTokens(ModelFamily::M42), InputClockTokens(ModelFamily::M43)};
    if (key == QLatin1String(":PULS0:ICL:OPT"))
        return {InputClockOptionTokens()};
    if (key == QLatin1String(":CMOD"))
        return {ChannelModeTokens()};
    if (key == QLatin1String(":POL"))
        return {PolarityTokens()};
    if (key == QLatin1String(":CGAT"))
        return {ChannelGateModeTokens()};
    if (key == QLatin1String(":OUTP:MOD"))
        return {OutputModeTokens()};
    return {};
}

bool IsSwitchKey(const QString& key)
{
    return key == QLatin1String(":STAT") || key == QLatin1String(":PULS0:COUN:STAT") ||
           key == QLatin1String(":SYST:AUT");
}

} // namespace

namespace SettingsCompare {

QString DisplayValue(const QString& header, const QString& value)
{
    const QString text = value.trimmed();
    const QString key = DisplayKey(header);
    double number = 0.0;
    // Numeric form only when the setting has wire decimals and the text parses. A text like "NORM"
    // falls through to the keyword tables. WireDecimals gets the full header, not the display key.
    if (const std::optional<int> decimals = WireDecimals(header); decimals && NumberOf(text, number))
        return EngineeringValue(number, *decimals, UnitOfKey(key), UnitWords::Symbols);
    for (const TokenTable& table : TablesOfKey(key)) {
        // Find gets the upper-case text, so "burs" matches as well; EntryAt gives the wording of
        // the drop-down list.
        if (const std::optional<int> index = table.Find(text.toUpper()))
            return table.EntryAt(*index);
    }
    // Switches are tried only after the tables, and only "1", "0", "ON" and "OFF" are mapped; any
    // other text stays as typed.
    if (IsSwitchKey(key)) {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("1") || upper == QLatin1String("ON"))
            return QStringLiteral("On");
        if (upper == QLatin1String("0") || upper == QLatin1String("OFF"))
            return QStringLiteral("Off");
    }
    return text;
}

bool SameValue(const QString& header, const QString& generator, const QString& file)
{
    const QString a = generator.trimmed();
    const QString b = file.trimmed();
    double x = 0.0;
    double y = 0.0;
    const bool xNumber = NumberOf(a, x);
    const bool yNumber = NumberOf(b, y);
    if (xNumber && yNumber) {
        // Near 1000 s a relative tolerance would swallow several wire steps.
        if (const std::optional<int> decimals = WireDecimals(header))
            return FixedText(x, *decimals) == FixedText(y, *decimals);
        // The x == y test covers zeros, where the relative bound is 0. Worked example: 1 and 1 +
        // 1e-13 differ by 1e-13, which is at most 1e-12 × 1, so they count as the same.
        return x == y || std::fabs(x - y) <= kRelativeTolerance * std::fmax(std::fabs(x), std::fabs(y));
    }
    // A number against a keyword is always a difference.
    if (xNumber != yNumber)
        return false;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool SameValue(const QString& generator, const QString& file)
{
    return SameValue(QString(), generator, file);
}

QString SettingName(const QString& header)
{
    // The system table is searched first on the whole header; a ":PULS0…" header it does not hold
    // fails the channel check below, because 0 is not a channel digit.
    const QString key = header.toUpper();
    for (const NamedHeader& named : kSystemNames) {
        if (key == QLatin1String(named.Header))
            return QLatin1String(named.Name);
    }
    // ":PULSn" and the channel's suffix, n from 1 to 8 (channels A to H).
    const QLatin1String prefix(":PULS");
    if (key.size() < prefix.size() + 2 || !key.startsWith(prefix))
        return QString();
    const QChar digit = key.at(prefix.size());
    if (digit < QLatin1Char('1') || digit > QLatin1Char('8'))
        return QString();
    const QString suffix = key.mid(prefix.size() + 1);
    for (const NamedHeader& named : kChannelNames) {
        if (suffix == QLatin1String(named.Header))
            return QStringLiteral("Channel ") + QChar(u'A' + (digit.unicode() - u'1')) + QLatin1Char(' ') +
                   QLatin1String(named.Name);
    }
    return QString();
}

QList<SettingDifference> Compare(const QStringList& generatorLines, const QStringList& fileLines)
{
    const Settings generator = SettingsOf(generatorLines);
    const Settings file = SettingsOf(fileLines);
    QList<SettingDifference> differences;
    for (const QString& key : generator.Order) {
        // The generator's last line of this key; its Header spelling is the one reported.
        const SettingLine& ours = generator.ByKey.value(key);
        const auto theirs = file.ByKey.constFind(key);
        if (theirs == file.ByKey.cend())
            differences.append({SettingDifference::Kind::OnlyInGenerator, ours.Header, SettingName(ours.Header),
                                ours.Value, QString()});
        else if (!SameValue(ours.Header, ours.Value, theirs->Value))
            differences.append(
                {SettingDifference::Kind::Differs, ours.Header, SettingName(ours.Header), ours.Value, theirs->Value});
    }
    // The second pass adds only keys the generator lacks, in the file's order; shared keys were
    // settled in the first pass.
    for (const QString& key : file.Order) {
        if (generator.ByKey.contains(key))
            continue;
        const SettingLine& theirs = file.ByKey.value(key);
        differences.append(
            {SettingDifference::Kind::OnlyInFile, theirs.Header, SettingName(theirs.Header), QString(), theirs.Value});
    }
    return differences;
}

} // namespace SettingsCompare

namespace {

// The file is read before anything is asked of the generator, so that a file
// that cannot be read costs no reading.
bool LoadForCompare(CompareOutcome& outcome, const QString& path, QStringList& fileLines)
{
    // Path is set before loading, so an Unreadable outcome still names the file.
    outcome.Path = path;
    if (SettingsFile::Load(path, fileLines, &outcome.Error))
        return true;
    outcome.Result = CompareOutcome::Kind::Unreadable;
    return false;
}

} // namespace

CompareOutcome CompareGeneratorWithFile(SettingsFileHost& host, const QString& path)
{
    CompareOutcome outcome;
    QStringList fileLines;
    if (!LoadForCompare(outcome, path, fileLines))
        return outcome;
    // Initialize makes the fresh reading; LastReadingOutcome and Snapshot are taken from the host
    // only after it returns.
    host.Initialize();
    return Judge(outcome, host.LastReadingOutcome(), host.Snapshot(), fileLines);
}

CompareOutcome CompareReadingWithFile(const ReadingOutcome& reading, const QStringList& snapshot, const QString& path)
{
    CompareOutcome outcome;
    QStringList fileLines;
    if (!LoadForCompare(outcome, path, fileLines))
        return outcome;
    // No host call here: the reading and snapshot passed in are judged as they are.
    return Judge(outcome, reading, snapshot, fileLines);
}
