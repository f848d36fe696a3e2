#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;
class TMainForm;
class TTimingView;

// The timing diagram window: the pulses of T0, the channels and the outputs
// that the main window's cached settings describe, redrawn when they change.
// Non-modal and resizable, a child of the main window; it keeps its size,
// place and choices between runs. Its Close button and Escape close it.
class TTimingDiagram : public QWidget {
    Q_OBJECT

public:
    explicit TTimingDiagram(TMainForm& form);
    ~TTimingDiagram() override;

    // The window of the main window, created on first use, shown and raised.
    static TTimingDiagram* ShowFor(TMainForm& form);

    // Reads the cached settings and redraws at once.
    void RefreshNow();
    // The picture as it would be saved (PNG) or copied.
    QImage Picture() const;
    // Writes the picture as SVG when the name ends in ".svg", else as PNG.
    bool SavePicture(const QString& fileName) const;
    static QString HelpText();

    TTimingView* View = nullptr;
    QToolBar* Tools = nullptr;
    QComboBox* PeriodsSel = nullptr;
    QCheckBox* OutputsBox = nullptr;
    QCheckBox* HideDisabledBox = nullptr;
    QAction* FitAction = nullptr;
    QAction* ZoomInAction = nullptr;
    QAction* ZoomOutAction = nullptr;
    QAction* SavePictureAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* HelpAction = nullptr;
    QLabel* CursorLbl = nullptr;
    QPushButton* CloseBtn = nullptr;

signals:
    // The diagram took up the cached settings (once per coalesced change).
    void Refreshed();

public slots:
    void SavePictureClick();
    void CopyClick();
    void HelpClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SettingsChanged();
    void RedrawTimerTimer();
    void SaveState() const;
    void RestoreState();
    // Beside the main window, wholly on its screen (model/WindowPlacement).
    void PlaceBesideMainWindow();
    QSize PictureSize() const;

    TMainForm& fForm;
    // Many changes arrive together (a reading writes every control): they are
    // drawn once, after the last, and never while a reading is still filling the cache.
    QTimer fRedrawTimer;
};
