// The identity reply: any text of up to a few hundred characters goes through
// the parser, and the record it leaves is compared with the rules of the two
// reply forms, written again here on plain strings.

#include "FuzzCheck.h"

#include "model/UnitInfo.h"

#include <cstdint>
#include <string>

namespace {

// One cut of a text: the part before the first separator, and everything after it.
struct Split {
    std::u16string before;
    std::u16string rest;
};

// Cuts at the first separator only: "A-B-C" at '-' gives "A" and "B-C". With no separator, the
// part before is empty and the rest is the whole text, so the next cut still sees it.
Split SplitAt(const std::u16string& text, char16_t separator)
{
    const size_t at = text.find(separator);
    if (at == std::u16string::npos)
        return {std::u16string(), text};
    return {text.substr(0, at), text.substr(at + 1)};
}

// Only trailing spaces go; leading blanks and other whitespace stay.
std::u16string RightTrimmed(std::u16string text)
{
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

// Blanks, then an optional sign, then decimal digits only, within 32 bits.
bool Serial(const std::u16string& field, qint32& value)
{
    size_t at = 0;
    while (at < field.size() && field[at] == u' ')
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == u'+' || field[at] == u'-'))
        negative = field[at++] == u'-';
    // A field of only blanks, or only a sign, is no number.
    if (at == field.size())
        return false;
    long long number = 0;
    for (; at < field.size(); ++at) {
        if (field[at] < u'0' || field[at] > u'9')
            return false;
        number = number * 10 + (field[at] - u'0');
        // The bound allows one past the largest positive value, so "-2147483648" passes;
        // "2147483648" without a minus is rejected after the sign is applied.
        if (number > 2147483648LL)
            return false;
    }
    if (negative)
        number = -number;
    if (number > 2147483647LL)
        return false;
    value = static_cast<qint32>(number);
    return true;
}

QString Q(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Longer inputs are skipped: identity replies are short, and the fuzzer's time goes further on
    // short texts.
    if (size > 512)
        return 0;
    // Replies arrive as Latin-1 bytes.
    const QString reply = QString::fromLatin1(fuzzcheck::Bytes(data, size));
    // The record starts filled with values no reply would give, so a field the parser leaves alone
    // shows as its old value surviving.
    UnitInfo info;
    info.BrandCode = QStringLiteral("OLD");
    info.Model = QStringLiteral("OLDMODEL");
    info.SerialNumber = 999;
    info.FirmwareVersion = QStringLiteral("fw-old");
    info.FpgaVersion = QStringLiteral("fpga-old");
    ParseIdentityReply(reply, info);

    UnitInfo expected;
    expected.BrandCode = QStringLiteral("OLD");
    expected.Model = QStringLiteral("OLDMODEL");
    expected.SerialNumber = 999;
    expected.FirmwareVersion = QStringLiteral("fw-old");
    expected.FpgaVersion = QStringLiteral("fpga-old");
    const std::u16string r = reply.toStdU16String();
    // A reply under 11 characters is expected to reset the whole record to defaults, not to keep
    // the old values.
    if (r.size() < 11) {
        expected = UnitInfo();
    } else if (r.find(u"M412+") != std::u16string::npos || r.find(u"M414+") != std::u16string::npos ||
               r.find(u"M418+") != std::u16string::npos) {
        // In the '+' form the brand is fixed. The model is the text before the first '-' and the
        // serial is the text before the second. The firmware is everything after that, untrimmed,
        // and the FPGA version keeps its old value.
        expected.BrandCode = QStringLiteral("LK");
        const Split model = SplitAt(r, u'-');
        expected.Model = Q(RightTrimmed(model.before));
        const Split serial = SplitAt(model.rest, u'-');
        qint32 number = 0;
        // A serial that does not convert leaves the old serial and firmware, while brand and model
        // are already replaced.
        if (Serial(RightTrimmed(serial.before), number)) {
            expected.SerialNumber = number;
            expected.FirmwareVersion = Q(serial.rest);
        }
    } else {
        // In the comma form the fields are brand, model and serial. After these, "firmware-FPGA"
        // is cut at its first '-'.
        const Split brand = SplitAt(r, u',');
        expected.BrandCode = Q(RightTrimmed(brand.before));
        const Split model = SplitAt(brand.rest, u',');
        expected.Model = Q(RightTrimmed(model.before));
        const Split serial = SplitAt(model.rest, u',');
        qint32 number = 0;
        if (Serial(RightTrimmed(serial.before), number)) {
            expected.SerialNumber = number;
            const Split versions = SplitAt(serial.rest, u'-');
            expected.FirmwareVersion = Q(RightTrimmed(versions.before));
            expected.FpgaVersion = Q(versions.rest);
        }
    }
    const std::string note = "reply " + fuzzcheck::Show(reply);
    FUZZ_CHECK(info.BrandCode == expected.BrandCode, note + " brand " + fuzzcheck::Show(info.BrandCode));
    FUZZ_CHECK(info.Model == expected.Model, note + " model " + fuzzcheck::Show(info.Model));
    FUZZ_CHECK(info.SerialNumber == expected.SerialNumber, note + " serial " + std::to_string(info.SerialNumber));
    FUZZ_CHECK(info.FirmwareVersion == expected.FirmwareVersion,
               note + " firmware " + fuzzcheck::Show(info.FirmwareVersion));
    FUZZ_CHECK(info.FpgaVersion == expected.FpgaVersion, note + " FPGA " + fuzzcheck::Show(info.FpgaVersion));

    // What the reading derives from the model: a family whose name the model
    // contains, and 2, 4 or 8 channels.
    info.DeriveFamilyAndChannels();
    const QString family = FamilyName(info.Family);
    // An empty family name means no family was recognised, so only a non-empty one must appear in
    // the model.
    FUZZ_CHECK(family.isEmpty() || info.Model.contains(family), note);
    FUZZ_CHECK(info.ChannelCount == 2 || info.ChannelCount == 4 || info.ChannelCount == 8, note);
    FUZZ_CHECK(!IsDiscoverableModel(info.Model) || info.Model.size() <= 5, note);
    const QString company = BrandName(info.BrandCode);
    FUZZ_CHECK(company == QLatin1String("Larkspire") || company == QLatin1String("Ostrevan") ||
                   company == QLatin1String("Unknown"),
               note);
    return 0;
}
