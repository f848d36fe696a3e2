/*
 * Reads a generator's identity reply into a UnitInfo and maps model texts to a family, a channel
 * count, a brand name and whether discovery accepts them. ParseIdentityReply splits the reply with
 * SplitAtFirst, drops trailing blanks with TrimRightBlanks, and reads the serial with ParseSerial;
 * a serial that fails to read ends the parse early. DeriveFamilyAndChannels fills Family and
 * ChannelCount from Model through FamilyOfModel and ChannelCountOfModel. Family rules match parts
 * of the text; the other tables match the whole model text.
 */
#include "model/UnitInfo.h"

#include <array>

namespace {

struct Split {
    QString before;
    QString rest;
};

// Text before the first separator and the rest after it; without the
// separator the part before is empty and the rest is the whole text.
Split SplitAtFirst(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return {QString(), text};
    return {text.left(at), text.mid(at + 1)};
}

// Only the space character is dropped; a trailing tab stays and makes ParseSerial refuse the
// field.
QString TrimRightBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A signed decimal 32-bit number with optional leading blanks, as the serial
// field holds it. Read digit by digit rather than with a library conversion:
// those skip every kind of white space (tab, line feed, no-break space) and
// some stop at a NUL, and a field like "77<TAB>" or "12<NUL>34" is no whole number.
bool ParseSerial(const QString& field, qint32& out)
{
    qsizetype at = 0;
    while (at < field.size() && field.at(at) == QLatin1Char(' '))
        ++at;
    bool negative = false;
    if (at < field.size() && (field.at(at) == QLatin1Char('+') || field.at(at) == QLatin1Char('-'))) {
        negative = field.at(at) == QLatin1Char('-');
        ++at;
    }
    // An empty field, or one of blanks and a sign only, is no number.
    if (at == field.size())
        return false;
    // Accumulated as a negative number, whose range reaches one further.
    constexpr qint64 kLowest = -2147483648LL;
    // Example: "2147483648" reaches -2147483648 with no '-' sign and is refused below, while
    // "-2147483648" is kept. The check after each digit keeps the qint64 far from its own limits.
    qint64 value = 0;
    for (; at < field.size(); ++at) {
        const char16_t c = field.at(at).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 - (c - u'0');
        if (value < kLowest)
            return false;
    }
    if (!negative && value == kLowest)
        return false;
    out = static_cast<qint32>(negative ? value : -value);
    return true;
}

constexpr std::array<const char*, 17> kDiscoverableModels = {"M322",  "M324",  "M328",  "M412+", "M414+", "M418+",
                                                             "M422",  "M424",  "M428",  "M434",  "M438",  "V11-2",
                                                             "V11-4", "V11-8", "V12-2", "V12-4", "V12-8"};

} // namespace

void UnitInfo::DeriveFamilyAndChannels()
{
    Family = FamilyOfModel(Model);
    ChannelCount = ChannelCountOfModel(Model);
}

void ParseIdentityReply(const QString& reply, UnitInfo& info)
{
    // Family and ChannelCount are left as they are here.
    if (reply.size() < 11) {
        info.BrandCode.clear();
        info.Model.clear();
        info.FirmwareVersion.clear();
        info.FpgaVersion.clear();
        info.SerialNumber = 0;
        return;
    }

    // The dash form is recognised by these model texts anywhere in the reply.
    const bool dashForm = reply.contains(QLatin1String("M412+")) || reply.contains(QLatin1String("M414+")) ||
                          reply.contains(QLatin1String("M418+"));
    if (dashForm) {
        info.BrandCode = QStringLiteral("LK");
        // 'M414+-5678-3.1' gives model "M414+", serial 5678 and firmware "3.1"; FpgaVersion keeps
        // its previous value in this form.
        Split model = SplitAtFirst(reply, QLatin1Char('-'));
        info.Model = TrimRightBlanks(model.before);
        Split serial = SplitAtFirst(model.rest, QLatin1Char('-'));
        qint32 number = 0;
        if (!ParseSerial(TrimRightBlanks(serial.before), number))
            return;
        info.SerialNumber = number;
        info.FirmwareVersion = serial.rest;
        return;
    }

    // 'LK,M424,1234,1.2.3-4.5.6' gives brand "LK", model "M424", serial 1234, firmware "1.2.3" and
    // FPGA "4.5.6". Brand and model are set before the serial is read, so they change even when
    // the serial fails.
    Split brand = SplitAtFirst(reply, QLatin1Char(','));
    info.BrandCode = TrimRightBlanks(brand.before);
    Split model = SplitAtFirst(brand.rest, QLatin1Char(','));
    info.Model = TrimRightBlanks(model.before);
    Split serial = SplitAtFirst(model.rest, QLatin1Char(','));
    qint32 number = 0;
    if (!ParseSerial(TrimRightBlanks(serial.before), number))
        return;
    info.SerialNumber = number;
    // Without a '-', FirmwareVersion becomes empty and the whole remainder goes to FpgaVersion.
    Split versions = SplitAtFirst(serial.rest, QLatin1Char('-'));
    info.FirmwareVersion = TrimRightBlanks(versions.before);
    info.FpgaVersion = versions.rest;
}

ModelFamily FamilyOfModel(const QString& model)
{
    struct Rule {
        const char* part;
        ModelFamily family;
    };
    // The first rule that holds decides, so the order matters.
    static constexpr std::array<Rule, 6> kRules = {{{"M42", ModelFamily::M42},
                                                    {"M43", ModelFamily::M43},
                                                    {"M32", ModelFamily::M32},
                                                    {"V12", ModelFamily::V12},
                                                    {"M41", ModelFamily::M41},
                                                    {"V11", ModelFamily::V11}}};
    // A rule holds when its text appears anywhere in the model, so a model holding two rule texts
    // takes the earlier rule's family.
    for (const Rule& rule : kRules) {
        if (model.contains(QLatin1String(rule.part)))
            return rule.family;
    }
    return ModelFamily::None;
}

int ChannelCountOfModel(const QString& model)
{
    static constexpr std::array<const char*, 5> kTwo = {"M422", "M322", "V12-2", "M412+", "V11-2"};
    static constexpr std::array<const char*, 6> kFour = {"M424", "M324", "M434", "V12-4", "M414+", "V11-4"};
    for (const char* m : kTwo) {
        if (model == QLatin1String(m))
            return 2;
    }
    for (const char* m : kFour) {
        if (model == QLatin1String(m))
            return 4;
    }
    // Any text in neither list, the empty one included, counts as eight channels.
    return 8;
}

QString BrandName(const QString& brandCode)
{
    if (brandCode == QLatin1String("LK"))
        return QStringLiteral("Larkspire");
    if (brandCode == QLatin1String("OSV"))
        return QStringLiteral("Ostrevan");
    return QStringLiteral("Unknown");
}

bool IsDiscoverableModel(const QString& model)
{
    // The comparison is exact and case-sensitive: "m424" or "M424 " is not accepted.
    for (const char* m : kDiscoverableModels) {
        if (model == QLatin1String(m))
            return true;
    }
    return false;
}

QString FamilyName(ModelFamily family)
{
    switch (family) {
    case ModelFamily::M42:
        return QStringLiteral("M42");
    case ModelFamily::M43:
        return QStringLiteral("M43");
    case ModelFamily::M32:
        return QStringLiteral("M32");
    case ModelFamily::V12:
        return QStringLiteral("V12");
    case ModelFamily::M41:
        return QStringLiteral("M41");
    case ModelFamily::V11:
        return QStringLiteral("V11");
    case ModelFamily::None:
        break;
    }
    // None, and any value outside the named ones, gives an empty text.
    return QString();
}
