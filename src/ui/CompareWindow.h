#pragma once

#include "storage/SettingsCompare.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class TMainForm;

// Storage › Compare with File…: the settings on which the generator and a
// settings file differ, one row each (Setting, Generator, File), a line that
// says how many, a button that restores the file and one that closes the
// window, as Escape does. A child window of the main window, created on first use; a reading
// that did not complete shows its reason and no table. Values are shown in
// the window's own form, with units and as the drop-down lists name them
// (SettingsCompare::DisplayValue), not as the file spells them. While the
// file is restored, the rows of before are taken away: the summary says the
// comparison follows the restore.
class TCompareWindow : public QWidget {
    Q_OBJECT

public:
    explicit TCompareWindow(TMainForm& form);

    // Shows `outcome` in the window of `form`, creating it the first time.
    static TCompareWindow* ShowFor(TMainForm& form, const CompareOutcome& outcome);
    // The window of `form` when it is open; none otherwise.
    static TCompareWindow* OpenFor(TMainForm& form);

    void Show(const CompareOutcome& outcome);
    // A restore of the window's file has begun: the differences shown are
    // no longer true, so they go until the comparison after it.
    void MarkRestoring();
    static QString RestoringText();
    // The file the window compares with.
    const QString& Path() const { return fPath; }

    // "Compare with File — setup.txt".
    static QString Caption(const QString& path);
    // The line above the table: the agreement, the number of differences, or
    // why nothing was compared.
    static QString Summary(const CompareOutcome& outcome);
    // A value cell's text, in the window's form; a side that has no line for
    // the setting says so.
    static QString ValueText(const QString& header, const QString& value, bool present);

    QLabel* SummaryLbl = nullptr;
    QTableWidget* DifferencesTable = nullptr;
    QPushButton* RestoreBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

public slots:
    // Restores the file through the Storage menu's restore, once the panel is
    // free; the window then shows the generator as that restore read it back.
    void RestoreBtnClick();

private:
    TMainForm& fForm;
    QString fPath;
};
