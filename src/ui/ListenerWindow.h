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
// clients, an address that could not be opened (as an error, apart from the
// state), which clients are connected (address, lines sent, lines waiting,
// the lock), a button that switches listening on and off, and the
// operator's hand on the clients: drop the one selected, break the lock. A
// child window of the main window, created on first use; Escape or Close
// hides it.
class TListenerWindow : public QWidget {
    Q_OBJECT

public:
    explicit TListenerWindow(TMainForm& form);

    static TListenerWindow* ShowFor(TMainForm& form);

    // Shows the listener's state now.
    void Refresh();

    QLabel* StateLbl = nullptr;
    QLabel* ErrorLbl = nullptr;
    QLineEdit* ListenEdit = nullptr;
    QPushButton* ListenBtn = nullptr;
    QTreeWidget* ClientList = nullptr;
    QPushButton* DropClientBtn = nullptr;
    QPushButton* BreakLockBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

public slots:
    void ListenBtnClick();
    void DropClientBtnClick();
    void BreakLockBtnClick();

private:
    // The client selected in the list, 0 for none.
    int SelectedClient() const;
    void EnableClientButtons();

    TMainForm& fForm;
    TNetworkFace* fFace = nullptr;
    QString fProblem;
    QTimer fRefreshTimer;
};
