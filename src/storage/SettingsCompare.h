#pragma once

#include "settings/TStateReader.h"

#include <QList>
#include <QString>
#include <QStringList>

class SettingsFileHost;

// One setting on which the generator and a settings file do not agree.
struct SettingDifference {
    enum class Kind : quint8 {
        Differs,         // both have the setting, with other values
        OnlyInGenerator, // the file has no line for it (a file of a unit with fewer channels)
        OnlyInFile,      // the generator's reading has no line for it
    };
    Kind What = Kind::Differs;
    // The command header as the generator's line has it (the file's when
    // only the file has the setting): ":PULS2:DEL".
    QString Header;
    // "Channel B delay"; empty for a header the panel does not know.
    QString Name;
    QString Generator; // the value text; empty when only in the file
    QString File;      // the value text; empty when only in the generator
    bool operator==(const SettingDifference&) const = default;
};

// The generator's settings against a settings file's, line by line, as the
// restore would send the file: a line with "//" anywhere is skipped, and of
// two lines of one setting the later one counts, because the generator keeps
// the last value it was sent.
namespace SettingsCompare {

// Two values of the setting `header` are the same when the generator would
// be sent the same line for them: numbers of a setting with decimals on the
// wire (delay, width, period, levels: WireDecimals) are the same at those
// decimals ("1.25E-5" and "0.0000125"; at 1000 s, 10 ps apart is a
// difference, and what lies beyond the eleventh decimal is none). Other
// numbers ("0001" and "1") are compared as doubles with a relative tolerance
// of 1e-12, which a value that went through a file's 15 significant digits
// and back keeps. Where either is no number, the same keyword in any case
// ("NORM", "norm").
bool SameValue(const QString& header, const QString& generator, const QString& file);
// The same for a setting without decimals on the wire (or none known).
bool SameValue(const QString& generator, const QString& file);
inline constexpr double kRelativeTolerance = 1e-12;

// "Channel B delay" for ":PULS2:DEL", "Period" for ":PULS0:PER", in any
// case; empty for a header the panel does not know.
QString SettingName(const QString& header);

// A value of the setting `header` as the window shows it, not as the file
// spells it: a time or a level in engineering form with its unit, to the
// decimals of the wire ("5E-6" for a delay is "5 µs", "0.50" for a level
// "500 mV"); a keyword as its drop-down list shows it ("BURS" is "Burst", in
// any case); a switch as "On" or "Off". Anything else, and a value that is no
// value of its setting, is shown as it stands (trimmed).
QString DisplayValue(const QString& header, const QString& value);

// The differences, in the order of the generator's lines, then the settings
// only the file has, in its order. Headers are matched in any case (the
// generator takes ":puls2:del" as ":PULS2:DEL"). Empty lines and comment
// lines name no setting; a line without a blank is a setting without value.
QList<SettingDifference> Compare(const QStringList& generatorLines, const QStringList& fileLines);

} // namespace SettingsCompare

// What comparing the generator with a settings file came to. Every face turns
// it into its own words: the window into its table or a box, pulsectl into
// lines and an exit code.
struct CompareOutcome {
    enum class Kind : quint8 {
        Compared,          // a complete reading against the file: Differences says where they differ
        ReadingIncomplete, // the reading did not complete (Reading says why): nothing was compared
        NothingRead,       // the reading gave no setting (demonstration mode): nothing was compared
        Unreadable,        // the file is missing, a folder, unreadable or too large (Error names it)
        Ending,            // the program is ending: nothing more was read or shown
    };
    Kind Result = Kind::Ending;
    QString Path;
    QString Error;
    ReadingOutcome Reading;
    QList<SettingDifference> Differences;

    bool Agree() const { return Result == Kind::Compared && Differences.isEmpty(); }
};

// Loads the file as the restore reads it (an unreadable one costs no
// reading), reads the generator completely through the host, as a save does,
// and compares a complete reading with the file.
CompareOutcome CompareGeneratorWithFile(SettingsFileHost& host, const QString& path);
// The same against a reading already made (the one that ends a restore).
CompareOutcome CompareReadingWithFile(const ReadingOutcome& reading, const QStringList& snapshot, const QString& path);
