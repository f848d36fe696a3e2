#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

// "Select Serial Port": a fixed dialog without title-bar buttons, centred on
// the screen, with the list of ports that opened and OK / Cancel.
class TformPickPort : public QDialog {
    Q_OBJECT

public:
    explicit TformPickPort(QWidget* parent = nullptr);

    void SetEntries(const QStringList& entries, int selected);
    // The selected entry, -1 when none.
    int SelectedEntry() const;

    QGroupBox* SerialPortGrp = nullptr;
    QComboBox* listPorts = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
