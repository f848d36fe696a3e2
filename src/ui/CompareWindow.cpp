/*
 * Builds and fills a child window of the main form that lists the settings on which the generator
 * and a settings file differ, with a summary line and restore and close buttons. ShowFor finds the
 * form's window among its direct children or creates one, and Show fills it from a CompareOutcome,
 * keeping the file path for the restore button. Closing only hides the window, so later ShowFor
 * calls reuse it, while OpenFor answers only while it is visible. A restore starts through the
 * form's Link; MarkRestoring empties the table until Show is called with the next comparison.
 */
#include "ui/CompareWindow.h"

#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TahomaFont.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

TCompareWindow::TCompareWindow(TMainForm& form) : QWidget(&form, Qt::Window), fForm(form)
{
    setObjectName(QStringLiteral("CompareWindow"));
    // Closing only hides the window; it stays a child of the form, so findChild finds it again for
    // reuse.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(TahomaFont::At(12));

    SummaryLbl = new QLabel(this);
    SummaryLbl->setObjectName(QStringLiteral("CompareSummaryLbl"));
    SummaryLbl->setWordWrap(true);
    SummaryLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Starts with no rows; Show sets the row count for each outcome.
    DifferencesTable = new QTableWidget(0, 3, this);
    DifferencesTable->setObjectName(QStringLiteral("CompareTable"));
    DifferencesTable->setHorizontalHeaderLabels(
        {QStringLiteral("Setting"), QStringLiteral("Generator"), QStringLiteral("File")});
    DifferencesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DifferencesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    DifferencesTable->verticalHeader()->hide();
    // The name as wide as it needs; the two values share the rest alike, so
    // they stand side by side at the same width.
    DifferencesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DifferencesTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DifferencesTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    RestoreBtn = new QPushButton(QStringLiteral("&Restore File"), this);
    RestoreBtn->setObjectName(QStringLiteral("CompareRestoreBtn"));
    RestoreBtn->setToolTip(QStringLiteral("Send the file's settings to the generator, as Storage \u203a Restore "
                                          "Settings From File does, then compare again"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CompareCloseBtn"));
    connect(RestoreBtn, &QPushButton::clicked, this, &TCompareWindow::RestoreBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // A window of our own, not a dialog, so Escape is given to it here.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With WindowShortcut, Escape fires from any widget inside this window, the table included.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RestoreBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLbl);
    // Stretch factor 1 gives the table all spare height, while the label and the buttons keep
    // their own heights.
    layout->addWidget(DifferencesTable, 1);
    layout->addLayout(buttons);
    resize(640, 380);
}

TCompareWindow* TCompareWindow::OpenFor(TMainForm& form)
{
    // Only direct children are searched, so the form's single compare window is found whether it
    // is shown or hidden; a hidden one counts as not open.
    auto* window = form.findChild<TCompareWindow*>(QString(), Qt::FindDirectChildrenOnly);
    return window != nullptr && window->isVisible() ? window : nullptr;
}

TCompareWindow* TCompareWindow::ShowFor(TMainForm& form, const CompareOutcome& outcome)
{
    auto* window = form.findChild<TCompareWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr)
        window = new TCompareWindow(form);
    // The window is filled before show(), so it never appears with the old content; raise and
    // activateWindow then bring a reused window to the front.
    window->Show(outcome);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TCompareWindow::Show(const CompareOutcome& outcome)
{
    // Kept for RestoreBtnClick, which restores this same file.
    fPath = outcome.Path;
    setWindowTitle(Caption(fPath));
    SummaryLbl->setText(Summary(outcome));
    // Only a complete reading gives values to put beside the file's.
    const bool compared = outcome.Result == CompareOutcome::Kind::Compared;
    // With any other result, or with no differences, the table is hidden and cut to zero rows, so
    // no rows of an earlier comparison linger.
    DifferencesTable->setVisible(compared && !outcome.Differences.isEmpty());
    DifferencesTable->setRowCount(compared ? int(outcome.Differences.size()) : 0);
    // The loop condition also tests compared, so no row is filled for a reading that did not
    // complete.
    for (int row = 0; compared && row < outcome.Differences.size(); ++row) {
        const SettingDifference& difference = outcome.Differences.at(row);
        // A setting with a name reads as "Name (Header)"; one without a name shows its header
        // alone.
        const QString setting = difference.Name.isEmpty()
                                    ? difference.Header
                                    : difference.Name + QStringLiteral(" (") + difference.Header + QLatin1Char(')');
        auto* name = new QTableWidgetItem(setting);
        // The bare header is kept under Qt::UserRole, so a row can be matched to its setting
        // without parsing the shown text.
        name->setData(Qt::UserRole, difference.Header);
        DifferencesTable->setItem(row, 0, name);
        // The generator side is absent only for OnlyInFile and the file side only for
        // OnlyInGenerator; an absent side reads "(no line)".
        DifferencesTable->setItem(
            row, 1,
            new QTableWidgetItem(ValueText(difference.Header, difference.Generator,
                                           difference.What != SettingDifference::Kind::OnlyInFile)));
        DifferencesTable->setItem(
            row, 2,
            new QTableWidgetItem(ValueText(difference.Header, difference.File,
                                           difference.What != SettingDifference::Kind::OnlyInGenerator)));
    }
    // Restore is offered for every result except Unreadable, an incomplete or empty reading
    // included.
    RestoreBtn->setEnabled(outcome.Result != CompareOutcome::Kind::Unreadable);
}

void TCompareWindow::MarkRestoring()
{
    SummaryLbl->setText(RestoringText());
    // The rows are removed, not just hidden, and the button is disabled, so no restore starts from
    // stale rows until Show runs again.
    DifferencesTable->setRowCount(0);
    DifferencesTable->hide();
    RestoreBtn->setEnabled(false);
}

QString TCompareWindow::RestoringText()
{
    return QStringLiteral("Restoring the file: the comparison follows when the restore has ended.");
}

void TCompareWindow::RestoreBtnClick()
{
    // Nothing happens without a link, or before an outcome has given the window a path; the
    // restore runs once the panel is free.
    if (fForm.Link != nullptr && !fPath.isEmpty())
        fForm.Link->RunFileCommandWhenFree(TMainFormLink::FileCommand::RestoreNamed, fPath);
}

QString TCompareWindow::Caption(const QString& path)
{
    // Only the file name goes into the title, not its folder: a path ending in x.txt gives
    // "Compare with File — x.txt".
    return QStringLiteral("Compare with File \u2014 ") + QFileInfo(path).fileName();
}

QString TCompareWindow::Summary(const CompareOutcome& outcome)
{
    switch (outcome.Result) {
    case CompareOutcome::Kind::Compared:
        if (outcome.Differences.isEmpty())
            return QStringLiteral("The generator and the file agree on every setting.");
        // Exactly one difference takes the singular; 3 give "3 settings differ.".
        if (outcome.Differences.size() == 1)
            return QStringLiteral("1 setting differs.");
        return QString::number(outcome.Differences.size()) + QStringLiteral(" settings differ.");
    case CompareOutcome::Kind::ReadingIncomplete:
        // The reading's own Report() follows on a second line.
        return QStringLiteral("The generator was not compared with the file.\n") + outcome.Reading.Report();
    case CompareOutcome::Kind::NothingRead:
        return QStringLiteral("The generator was not compared with the file: the reading gave no setting.");
    case CompareOutcome::Kind::Unreadable:
        // The outcome's error text is shown as it stands.
        return outcome.Error;
    // Ending has no summary and falls through to an empty string.
    case CompareOutcome::Kind::Ending:
        break;
    }
    return QString();
}

QString TCompareWindow::ValueText(const QString& header, const QString& value, bool present)
{
    // When present is false the cell reads "(no line)" whatever value holds; otherwise the value
    // is formatted by SettingsCompare::DisplayValue for that header.
    return present ? SettingsCompare::DisplayValue(header, value) : QStringLiteral("(no line)");
}
