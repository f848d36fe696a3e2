#pragma once

#include "platform/gui/KeyGuard.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace platform {
class KeyboardState;
}

// "Select Serial Port": a fixed dialog without title-bar buttons, centred on
// the screen, with the list of ports that opened and OK / Cancel.
//
// It is asked for by holding the space bar while the program starts, so the
// space bar is usually still down when it opens: until that key has really
// been let go, its auto-repeat and its release are not the operator pressing
// the focused button.
class TformPickPort : public QDialog {
    Q_OBJECT

public:
    explicit TformPickPort(QWidget* parent = nullptr);
    ~TformPickPort() override;

    // `selected` outside the entries selects the first one.
    void SetEntries(const QStringList& entries, int selected);
    // The selected entry, -1 when none.
    int SelectedEntry() const;

    QGroupBox* SerialPortGrp = nullptr;
    QComboBox* listPorts = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<platform::KeyboardState> fKeyboard;
    platform::KeyGuard fKeyGuard;
};
