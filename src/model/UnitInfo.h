#pragma once

#include <QString>

// Everything model-dependent keys on the family; the numeric codes are ours only
// and never reach the wire or a file.
enum class ModelFamily { None = 0, M42 = 1, M43 = 2, M32 = 3, V12 = 4, M41 = 5, V11 = 6 };

// Identity of the connected generator. One instance lives in the main window
// for the whole run and is handed to the parts that read it.
struct UnitInfo {
    QString BrandCode;
    QString Model;
    qint32 SerialNumber = 0;
    QString FirmwareVersion;
    QString FpgaVersion;
    ModelFamily Family = ModelFamily::None;
    int ChannelCount = 0;

    // Family and channel count follow from Model; the reading of the unit's
    // state calls this, discovery does not.
    void DeriveFamilyAndChannels();
};

// Splits an identity reply (already trimmed at the right) into `info`,
// in the comma form 'LK,M424,1234,1.2.3-4.5.6' or the dash form of the
// M41x+ models 'M414+-5678-3.1'. A reply shorter than 11 characters clears
// the identity; a serial field that is not a number stops the parse and the
// later fields keep their previous values.
void ParseIdentityReply(const QString& reply, UnitInfo& info);

ModelFamily FamilyOfModel(const QString& model);
int ChannelCountOfModel(const QString& model);

// "LK" → "Larkspire", "OSV" → "Ostrevan", anything else "Unknown".
QString BrandName(const QString& brandCode);

// The seventeen model texts that discovery accepts as a generator.
bool IsDiscoverableModel(const QString& model);

// "" for None, otherwise the family's name as the panel writes it ("M42" …).
QString FamilyName(ModelFamily family);
