// The comparison's values as the window shows them: the file's and the
// generator's spellings in the window's own form, with units and the names
// the drop-down lists give their entries.
#include "storage/SettingsCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DisplayCase {
    const char* Header;
    const char* Value;
    const char* Shown;
};

class CompareDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(CompareDisplayTest, ShowsTheValueInTheWindowsForm)
{
    const DisplayCase& C = GetParam();
    EXPECT_EQ(SettingsCompare::DisplayValue(QString::fromLatin1(C.Header), QString::fromUtf8(C.Value)).toStdString(),
              C.Shown)
        << C.Header << " " << C.Value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareDisplayTest,
    ::testing::Values(
        // Times in engineering form at the wire's decimals, however the file spells them.
        DisplayCase{":PULS2:DEL", "5E-6", "5 \u00B5s"}, DisplayCase{":puls2:del", "0.00000500000", "5 \u00B5s"},
        DisplayCase{":PULS8:WIDT", "2.5e-10", "250 ps"}, DisplayCase{":PULS0:PER", "0.001000000", "1 ms"},
        DisplayCase{":PULS1:DEL", "-1E-3", "-1 ms"},
        // Beyond the wire's decimals nothing is shown: 10 ps for a delay, 1 ns for the period.
        DisplayCase{":PULS1:DEL", "1.000000000004E-6", "1 \u00B5s"},
        DisplayCase{":PULS0:PER", "0.0010000000004", "1 ms"},
        // Levels in volts and millivolts.
        DisplayCase{":PULS0:TRIG:LEV", "2.50", "2.5 V"}, DisplayCase{":PULS3:OUTP:AMPL", "0.5", "500 mV"},
        // Keywords as the lists name them, in any case, for every family's list.
        DisplayCase{":PULS0:MOD", "BURS", "Burst"}, DisplayCase{":PULS2:CMOD", "dcyc", "Duty Cycle"},
        DisplayCase{":PULS1:POL", "INV", "Inverted"}, DisplayCase{":PULS0:TRIG:MODE", "GAT", "Gate"},
        DisplayCase{":PULS0:ICL", "EXT10", "10 MHz Ext"}, DisplayCase{":PULS0:ICL", "XPL", "Ext w/PLL"},
        DisplayCase{":PULS4:OUTP:MOD", "ADJ", "Adjustable"}, DisplayCase{":PULS0:GATE:LOG", "HIGH", "High"},
        // Switches.
        DisplayCase{":PULS2:STAT", "1", "On"}, DisplayCase{":PULS2:STAT", "OFF", "Off"},
        DisplayCase{":PULS0:COUN:STAT", "0", "Off"},
        // Anything else as it stands: counts, masks, words of no list, a
        // number where a keyword belongs, text where a number belongs.
        DisplayCase{":PULS0:BCO", " 250 ", "250"}, DisplayCase{":PULS4:MUX", "5", "5"},
        DisplayCase{":PULS0:MOD", "XYZ", "XYZ"}, DisplayCase{":PULS2:DEL", "soon", "soon"},
        DisplayCase{":PULS9:DEL", "5E-6", "5E-6"}, DisplayCase{":PULS2:STAT", "2", "2"}));

} // namespace
