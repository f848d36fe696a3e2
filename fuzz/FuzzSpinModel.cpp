// The spin edit's value model driven by a sequence of operator and program
// operations. After each one: the value is a finite number inside its bounds,
// the display text is the formatted value with placeholders and separators in
// front, the selected character is the one at the selected digit position
// (the sign of a negative value counts as the position left of its leading
// digit), separators sit only at group boundaries, a typed digit gives the
// value of the text it makes, and a step adds exactly the increment.

#include "FuzzCheck.h"

#include "model/PlusSpinModel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr QChar kPlaceholder = QLatin1Char('_');

std::string State(const PlusSpinModel& m)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "value %.17g min %.17g max %.17g inc %.17g exp %d dec %d base %d sep U+%04x focus %d ", m.Value(),
                  m.MinValue(), m.MaxValue(), m.Increment(), m.IncExponent(), m.Decimals(), m.Base(),
                  unsigned(m.InternalThousandSeparator().unicode()), m.FocusIndex());
    return buffer + fuzzcheck::Show(m.Text());
}

double PickDouble(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        const uint64_t bits = input.ConsumeIntegral<uint64_t>();
        double x = 0;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    case 1:
        return double(input.ConsumeIntegralInRange<int64_t>(-9999999999LL, 9999999999LL)) /
               std::pow(10.0, input.ConsumeIntegralInRange<int>(0, 12));
    case 2:
        return std::pow(10.0, input.ConsumeIntegralInRange<int>(-22, 20)) * (input.ConsumeBool() ? -1 : 1);
    default:
        return double(input.ConsumeIntegralInRange<int>(-2000, 2000));
    }
}

QChar PickSeparator(FuzzedDataProvider& input)
{
    static constexpr char16_t kChoices[] = {0, u',', u'\'', u' ', u'.', u'5', u'a', u'-', u'+', u'_', 0xA0, u'Z'};
    const size_t index = input.ConsumeIntegralInRange<size_t>(0, std::size(kChoices));
    if (index == std::size(kChoices))
        return QChar(input.ConsumeIntegral<char16_t>());
    return QChar(kChoices[index]);
}

// The digit position of every character of the display text, as the
// operator reads it: fraction digits -1, -2, … right of the point, integer
// digits 0, 1, … leftward from it, the sign and the placeholders left of it
// continuing the count; separators and the point have none.
struct Layout {
    std::vector<std::optional<int>> position;
    bool ok = true;
    std::string problem;
};

Layout PositionsOf(const QString& text, QChar sep, int base)
{
    Layout layout;
    layout.position.assign(size_t(text.size()), std::nullopt);
    const int group = PlusSpinModel::GroupSize(base);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype integerEnd = point < 0 ? text.size() : point;
    // Fraction.
    int p = -1;
    int sinceSeparator = 0;
    for (qsizetype i = integerEnd + 1; i < text.size(); ++i) {
        if (!sep.isNull() && text.at(i) == sep) {
            if (sinceSeparator != group) {
                layout.ok = false;
                layout.problem = "fraction separator off its group";
            }
            sinceSeparator = 0;
            continue;
        }
        layout.position[size_t(i)] = p--;
        ++sinceSeparator;
    }
    // Integer part, leftward.
    p = 0;
    bool separatorPending = false;
    for (qsizetype i = integerEnd - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!sep.isNull() && c == sep) {
            if (p % group != 0 || p == 0 || separatorPending) {
                layout.ok = false;
                layout.problem = "integer separator off its group";
            }
            separatorPending = true;
            continue;
        }
        // A separator belongs in front of every full group, except between a
        // sign and its first digit.
        const bool boundary = p > 0 && p % group == 0 && !sep.isNull();
        if (boundary && !separatorPending && c != QLatin1Char('-')) {
            layout.ok = false;
            layout.problem = "missing separator";
        }
        if (separatorPending && c == QLatin1Char('-')) {
            layout.ok = false;
            layout.problem = "separator right of the sign";
        }
        separatorPending = false;
        layout.position[size_t(i)] = p++;
    }
    return layout;
}

std::optional<double> ParseText(QString text, QChar sep, int base)
{
    if (!sep.isNull())
        text.remove(sep);
    text.replace(kPlaceholder, QLatin1Char('0'));
    return PlusSpinModel::ParseDigits(text, base);
}

void CheckInvariants(const PlusSpinModel& m)
{
    const std::string note = State(m);
    FUZZ_CHECK(std::isfinite(m.Value()), note);
    FUZZ_CHECK(std::isfinite(m.Increment()) && m.Increment() >= 0, note);
    if (std::isfinite(m.MinValue()) && std::isfinite(m.MaxValue()))
        FUZZ_CHECK(m.ClampValue(m.Value()) == m.Value(), note + " outside its bounds");
    // The longest text: a double's 1024 integer digits in base 2 with their
    // separators, 18 decimals, the sign and the placeholders up to the
    // highest position.
    FUZZ_CHECK(m.Text().size() <= 1400, note + " text too long");

    // The text is the formatted value with placeholders and separators in front.
    const QString formatted = m.TextFor(m.Value());
    const QChar sep = m.InternalThousandSeparator();
    FUZZ_CHECK(m.Text().endsWith(formatted), note + " formatted " + fuzzcheck::Show(formatted));
    const QString front = m.Text().left(m.Text().size() - formatted.size());
    for (const QChar c : front)
        FUZZ_CHECK(c == kPlaceholder || (!sep.isNull() && c == sep), note);
    FUZZ_CHECK(sep != kPlaceholder, note + " the placeholder is used as the separator");

    const Layout layout = PositionsOf(m.Text(), sep, m.Base());
    FUZZ_CHECK(layout.ok, note + " " + layout.problem);
    if (m.IncExponent() < -m.Decimals()) {
        FUZZ_CHECK(!m.HasSelectedCharacter(), note);
        return;
    }
    FUZZ_CHECK(m.HasSelectedCharacter(), note + " nothing selected");
    const auto& at = layout.position[size_t(m.FocusIndex() - 1)];
    FUZZ_CHECK(at.has_value() && *at == m.IncExponent(), note + " the selected character is at another position");
    // No placeholder further left than the selection needs.
    if (m.FocusIndex() > 1)
        FUZZ_CHECK(!front.startsWith(kPlaceholder) && !(!sep.isNull() && front.startsWith(sep)), note);
}

void TypeAndCheck(PlusSpinModel& m, QChar key)
{
    const std::string note = State(m) + " key U+" + std::to_string(unsigned(key.unicode()));
    const int digit = PlusSpinModel::DigitValue(key);
    const double before = m.Value();
    const int exponent = m.IncExponent();
    const QString text = m.Text();
    const bool selected = m.HasSelectedCharacter();
    const qsizetype focus = m.FocusIndex() - 1;
    const PlusSpinModel::TypeResult result = m.TypeCharacter(key);
    if (!m.EditorEnabled() || digit < 0 || digit >= m.Base() || !selected) {
        FUZZ_CHECK(result == PlusSpinModel::TypeResult::Ignored, note);
        FUZZ_CHECK(m.Value() == before, note);
        return;
    }
    FUZZ_CHECK(focus >= 0, note);
    QString copy = text;
    copy[focus] = key;
    for (qsizetype i = focus + 1; i < copy.size(); ++i)
        if (copy.at(i) == kPlaceholder)
            copy[i] = QLatin1Char('0');
    const std::optional<double> parsed = ParseText(copy, m.InternalThousandSeparator(), m.Base());
    const bool leftOfSign = text.at(focus) == kPlaceholder && text.indexOf(QLatin1Char('-'), focus) > focus;
    FUZZ_CHECK(parsed.has_value() == !leftOfSign, note + " typed into " + fuzzcheck::Show(copy));
    if (!parsed) {
        FUZZ_CHECK(result == PlusSpinModel::TypeResult::Invalid && m.Value() == before && m.Text() == text, note);
        return;
    }
    FUZZ_CHECK(result == PlusSpinModel::TypeResult::Taken, note);
    const double expected = m.ClampValue(*parsed) + 0.0;
    if (std::isfinite(expected))
        FUZZ_CHECK(m.Value() == expected, note + " typed into " + fuzzcheck::Show(copy));
    // The selection moves one position right, as far as the bounds let a
    // selection go (a selection made before the bounds changed may lie past them).
    if (exponent > -m.Decimals()) {
        int right = exponent - 1;
        if (m.MinValue() != m.MaxValue())
            right = std::min(right, std::max(PlusSpinModel::LeadingExponent(m.MinValue(), m.Base()),
                                             PlusSpinModel::LeadingExponent(m.MaxValue(), m.Base())));
        FUZZ_CHECK(m.IncExponent() == std::max(right, -m.Decimals()), note);
    }
}

void StepAndCheck(PlusSpinModel& m, bool up)
{
    const std::string note = State(m) + (up ? " step up" : " step down");
    const double before = m.Value();
    const double expected = m.ClampValue(up ? before + m.Increment() : before - m.Increment()) + 0.0;
    up ? m.StepUp() : m.StepDown();
    if (!m.Enabled() || !std::isfinite(expected))
        FUZZ_CHECK(m.Value() == before, note);
    else
        FUZZ_CHECK(m.Value() == expected, note);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    PlusSpinModel m;
    int changes = 0;
    m.NotifyChangeHook = [&changes] { ++changes; };
    CheckInvariants(m);
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        const double changedFrom = m.Value();
        const int changesBefore = changes;
        bool announces = false;
        bool spinEnd = false;
        switch (input.ConsumeIntegralInRange<int>(0, 15)) {
        case 0:
            m.WriteValue(PickDouble(input));
            announces = true;
            break;
        case 1:
            m.SetValue(PickDouble(input));
            break;
        case 2:
            m.WriteMinValue(PickDouble(input));
            announces = true;
            break;
        case 3:
            m.WriteMaxValue(PickDouble(input));
            announces = true;
            break;
        case 4:
            m.WriteIncrement(PickDouble(input));
            break;
        case 5:
            m.WriteDecimals(input.ConsumeIntegralInRange<int>(-5, 30));
            break;
        case 6:
            m.WriteBase(input.ConsumeIntegralInRange<int>(0, 25));
            break;
        case 7:
            m.WriteThousandSeparator(PickSeparator(input));
            break;
        case 8:
            m.SelectDigit(input.ConsumeBool() ? input.ConsumeIntegral<int>()
                                              : input.ConsumeIntegralInRange<int>(-25, 25));
            break;
        case 9:
            m.SelectDigit(m.IncExponent() + (input.ConsumeBool() ? 1 : -1));
            break;
        case 10: {
            const QChar key = input.ConsumeBool() ? QChar(u'0' + input.ConsumeIntegralInRange<int>(0, 9))
                                                  : QChar(input.ConsumeIntegral<char16_t>());
            TypeAndCheck(m, key);
            announces = true;
            break;
        }
        case 11:
            StepAndCheck(m, true);
            announces = true;
            break;
        case 12:
            StepAndCheck(m, false);
            announces = true;
            break;
        case 13:
            m.RightZero();
            announces = true;
            break;
        case 14:
            m.WriteEnabled(input.ConsumeBool());
            m.WriteEditorEnabled(input.ConsumeBool());
            break;
        default:
            m.WriteTrackSpin(input.ConsumeBool());
            spinEnd = !input.ConsumeBool();
            spinEnd ? m.EndSpin() : m.BeginSpin();
            break;
        }
        CheckInvariants(m);
        // A change of the value is announced once, at once, unless a spin
        // without TrackSpin holds it back for its end; nothing else announces.
        if (!spinEnd) {
            const bool tracked = !m.Spinning() || m.TrackSpin();
            const int expected = announces && tracked && m.Value() != changedFrom ? 1 : 0;
            FUZZ_CHECK(changes - changesBefore == expected,
                       State(m) + " announcements " + std::to_string(changes - changesBefore));
        }
    }
    return 0;
}
