#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A panel that listens on this machine, as its listen record tells:
// where ("127.0.0.1:5025, [::1]:5025") and the device it holds.
struct ListeningPanel {
    QString Endpoints;
    QString Device;
};

// The folder the panel keeps its listen records in: "pulsepanel" in the
// user's runtime folder, as the panel's network face writes it.
QString ListenRecordFolder();

// The records of the panels that listen now; a record whose panel ended
// without removing it is left out (its lock is no longer held).
QList<ListeningPanel> ListeningPanels(const QString& folder);

// For a failure line where `devicesInUse` could not be opened because
// another program holds them: which panel to reach the generator through,
// "the panel listening at 127.0.0.1:5025 holds /dev/ttyUSB0: reach the
// generator through it with pulsectl --panel 5025". A panel that holds one
// of the devices is named first; without one, any panel that listens is
// named as a maybe. Empty when none listens.
QString PanelHint(const QStringList& devicesInUse, const QList<ListeningPanel>& panels);
