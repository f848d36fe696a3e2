#include <gtest/gtest.h>

#include "model/UnitInfo.h"

namespace {

// The record every parse starts from, so "keeps its previous value" is visible.
UnitInfo Previous()
{
    UnitInfo info;
    info.BrandCode = QStringLiteral("OLD");
    info.Model = QStringLiteral("OLDMODEL");
    info.SerialNumber = 999;
    info.FirmwareVersion = QStringLiteral("fw-old");
    info.FpgaVersion = QStringLiteral("fpga-old");
    return info;
}

struct IdnCase {
    const char* reply;
    const char* brand;
    const char* model;
    qint32 serial;
    const char* firmware;
    const char* fpga;
};

class ParseIdentity : public ::testing::TestWithParam<IdnCase> {};

TEST_P(ParseIdentity, SplitsTheReplyIntoTheRecord)
{
    const IdnCase& c = GetParam();
    UnitInfo info = Previous();
    ParseIdentityReply(QString::fromLatin1(c.reply), info);
    EXPECT_EQ(info.BrandCode, QString::fromLatin1(c.brand));
    EXPECT_EQ(info.Model, QString::fromLatin1(c.model));
    EXPECT_EQ(info.SerialNumber, c.serial);
    EXPECT_EQ(info.FirmwareVersion, QString::fromLatin1(c.firmware));
    EXPECT_EQ(info.FpgaVersion, QString::fromLatin1(c.fpga));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ParseIdentity,
    ::testing::Values(IdnCase{"LK,M424,1234,1.2.3-4.5.6", "LK", "M424", 1234, "1.2.3", "4.5.6"},
                      IdnCase{"OSV,V12-8,77,2.0-1.1", "OSV", "V12-8", 77, "2.0", "1.1"},
                      // dash form: no brand in the reply, FPGA version untouched
                      IdnCase{"M414+-5678-3.1", "LK", "M414+", 5678, "3.1", "fpga-old"},
                      IdnCase{"LK,M424,01234,1.0-1.0", "LK", "M424", 1234, "1.0", "1.0"},
                      // a blank after a separator stays at the front of the next field
                      IdnCase{"LK, M424,1234,1.0-1.0", "LK", " M424", 1234, "1.0", "1.0"},
                      // serial not a number: brand and model set, the rest keeps its values
                      IdnCase{"LK,M424,12A4,1.0-1.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      // no "-" in the version part: the text before it is empty
                      IdnCase{"LK,M424,1234,1.0", "LK", "M424", 1234, "", "1.0"},
                      // ten characters clear the identity, eleven are parsed
                      IdnCase{"LK,M424,12", "", "", 0, "", ""},
                      // eleven characters are parsed; without a comma after the serial its field is empty
                      IdnCase{"LK,M424,123", "LK", "M424", 999, "fw-old", "fpga-old"}, IdnCase{"", "", "", 0, "", ""},
                      // trailing blanks of a field go, leading blanks of the serial are allowed
                      IdnCase{"LK ,M428  ,  42 ,7.0 -8.0", "LK", "M428", 42, "7.0", "8.0"},
                      // a signed decimal: a leading "+" or "-" belongs to the number
                      IdnCase{"LK,M424,+77,1.0-2.0", "LK", "M424", 77, "1.0", "2.0"},
                      IdnCase{"LK,M424,-77,1.0-2.0", "LK", "M424", -77, "1.0", "2.0"},
                      // any other white space around the digits makes the field no whole number
                      IdnCase{"LK,M424,77\t,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,\t77,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,77\n,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,\v77,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,77\f,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,77\r,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,7 7,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,\xA0"
                              "77,1.0-2.0",
                              "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,+,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,2147483648,1.0-2.0", "LK", "M424", 999, "fw-old", "fpga-old"},
                      IdnCase{"LK,M424,-2147483648,1.0-2.0", "LK", "M424", -2147483648, "1.0", "2.0"},
                      IdnCase{"M414+-56\t-3.1", "LK", "M414+", 999, "fw-old", "fpga-old"}));

// A NUL byte has no place in a C string literal, so these replies are built from pieces.
struct NulCase {
    QByteArray reply;
    qint32 serial;
};

class ParseIdentityWithNul : public ::testing::TestWithParam<NulCase> {};

TEST_P(ParseIdentityWithNul, AFieldWithANulIsNoWholeNumber)
{
    UnitInfo info = Previous();
    ParseIdentityReply(QString::fromLatin1(GetParam().reply), info);
    EXPECT_EQ(info.Model, QStringLiteral("M424"));
    EXPECT_EQ(info.SerialNumber, GetParam().serial);
    EXPECT_EQ(info.FirmwareVersion, QStringLiteral("fw-old"));
}

INSTANTIATE_TEST_SUITE_P(Replies, ParseIdentityWithNul,
                         ::testing::Values(NulCase{QByteArray("LK,M424,12\0"
                                                              "34,1.0-2.0",
                                                              21),
                                                   999},
                                           NulCase{QByteArray("LK,M424,12\0,1.0-2.0", 19), 999},
                                           NulCase{QByteArray("LK,M424,\0"
                                                              "12,1.0-2.0",
                                                              19),
                                                   999}));

struct ModelCase {
    const char* model;
    ModelFamily family;
    int channels;
    bool discoverable;
};

class ModelRules : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelRules, FamilyChannelsAndDiscovery)
{
    const ModelCase& c = GetParam();
    const QString model = QString::fromLatin1(c.model);
    EXPECT_EQ(FamilyOfModel(model), c.family);
    EXPECT_EQ(ChannelCountOfModel(model), c.channels);
    EXPECT_EQ(IsDiscoverableModel(model), c.discoverable);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelRules,
    ::testing::Values(ModelCase{"M322", ModelFamily::M32, 2, true}, ModelCase{"M324", ModelFamily::M32, 4, true},
                      ModelCase{"M328", ModelFamily::M32, 8, true}, ModelCase{"M412+", ModelFamily::M41, 2, true},
                      ModelCase{"M414+", ModelFamily::M41, 4, true}, ModelCase{"M418+", ModelFamily::M41, 8, true},
                      ModelCase{"M422", ModelFamily::M42, 2, true}, ModelCase{"M424", ModelFamily::M42, 4, true},
                      ModelCase{"M428", ModelFamily::M42, 8, true}, ModelCase{"M434", ModelFamily::M43, 4, true},
                      ModelCase{"M438", ModelFamily::M43, 8, true}, ModelCase{"V11-2", ModelFamily::V11, 2, true},
                      ModelCase{"V11-4", ModelFamily::V11, 4, true}, ModelCase{"V11-8", ModelFamily::V11, 8, true},
                      ModelCase{"V12-2", ModelFamily::V12, 2, true}, ModelCase{"V12-4", ModelFamily::V12, 4, true},
                      ModelCase{"V12-8", ModelFamily::V12, 8, true}, ModelCase{"M312", ModelFamily::None, 8, false},
                      ModelCase{" M424", ModelFamily::M42, 8, false}, ModelCase{"m424", ModelFamily::None, 8, false},
                      ModelCase{"", ModelFamily::None, 8, false},
                      // the first rule that holds decides: "M42" is tested before "M41"
                      ModelCase{"M41M42", ModelFamily::M42, 8, false}));

TEST(BrandName, ExactCaseSensitiveCodes)
{
    EXPECT_EQ(BrandName(QStringLiteral("LK")), QStringLiteral("Larkspire"));
    EXPECT_EQ(BrandName(QStringLiteral("OSV")), QStringLiteral("Ostrevan"));
    EXPECT_EQ(BrandName(QStringLiteral("lk")), QStringLiteral("Unknown"));
    EXPECT_EQ(BrandName(QStringLiteral("XY")), QStringLiteral("Unknown"));
    EXPECT_EQ(BrandName(QString()), QStringLiteral("Unknown"));
}

} // namespace
