#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TMainForm;
class TNetworkFace;

// Tools › Network Access: whether and where the panel listens for network
// clients, which clients are connected (address, lines sent, lines waiting,
// the lock), and a button that switches listening on and off. A child window
// of the main window, created on first use.
class TListenerWindow : public QWidget {
    Q_OBJECT

public:
    explicit TListenerWindow(TMainForm& form);

    static TListenerWindow* ShowFor(TMainForm& form);

    // Shows the listener's state now.
    void Refresh();

    QLabel* StateLbl = nullptr;
    QLineEdit* ListenEdit = nullptr;
    QPushButton* ListenBtn = nullptr;
    QTreeWidget* ClientList = nullptr;

public slots:
    void ListenBtnClick();

private:
    TMainForm& fForm;
    TNetworkFace* fFace = nullptr;
    QString fProblem;
    QTimer fRefreshTimer;
};
