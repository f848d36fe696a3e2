#pragma once

#include <QWidget>

class QLabel;

// The small "Loading. Please wait..." window shown, without blocking, while
// the generator's state is read or a settings file is replayed. It takes no
// input: it is disabled, and showing it does not take the focus from the
// main window.
class TMessageForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 326;
    static constexpr int ClientHeight = 58;

    explicit TMessageForm(QWidget* parent = nullptr);

    QLabel* MessageLabel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void CentreOnScreen();
};
