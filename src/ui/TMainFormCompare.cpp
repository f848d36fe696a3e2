// Storage › Compare with File… and Storage › Recent Settings Files: our own
// entries at the end of the Storage menu. Both go through the link's
// file-command queue, so they wait for a free panel as save and restore do.

#include "ui/TMainForm.h"

#include "platform/Dialogs.h"
#include "platform/PanelSettings.h"
#include "storage/RecentFiles.h"
#include "storage/SettingsCompare.h"
#include "storage/SettingsFile.h"
#include "ui/CompareWindow.h"
#include "ui/TMainFormLink.h"
#include "ui/TMessageForm.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

QString TMainForm::MissingRecentFileText(const QString& path)
{
    return QStringLiteral("The settings file \"") + QDir::toNativeSeparators(path) +
           QStringLiteral("\" no longer exists. It has been taken out of the list of recent files.");
}

QString TMainForm::CompareInDemoModeText()
{
    return QStringLiteral("There is no generator to compare with: the panel runs in demonstration mode.");
}

void TMainForm::CompareWithFile1Click()
{
    if (Link != nullptr)
        Link->RunFileCommandWhenFree(TMainFormLink::FileCommand::Compare);
}

void TMainForm::CompareWithFileNow()
{
    if (Link == nullptr)
        return;
    // Demonstration mode reads nothing: every setting would seem to be missing.
    if (Link->Flags.DemoMode) {
        Link->Dialogs.ShowMessage(CompareInDemoModeText());
        return;
    }
    QString name = Link->Dialogs.OpenFileName(QString(), QString());
    if (name.isEmpty())
        return;
    // As in the restore: a name typed without extension means the ".txt"
    // file when only that exists.
    const QString withExtension = SettingsFile::WithDefaultExtension(name);
    if (withExtension != name && !QFileInfo::exists(name) && QFileInfo::exists(withExtension))
        name = withExtension;
    // The reading takes seconds: the message window shows how far it has
    // come, as for a restore, and its Cancel (or Escape) gives the comparison
    // up. The reading itself goes on to its end, so that the window's
    // controls are not left half read.
    bool cancelled = false;
    QMetaObject::Connection cancel;
    if (MessageForm != nullptr) {
        cancel = connect(MessageForm, &TMessageForm::Cancelled, this, [&cancelled] { cancelled = true; });
        MessageForm->OfferReadingCancel(true);
        ShowMessageWindow();
    }
    const CompareOutcome outcome = CompareGeneratorWithFile(*Link, name);
    if (MessageForm != nullptr) {
        disconnect(cancel);
        CloseMessageWindow();
    }
    if (cancelled)
        return;
    switch (outcome.Result) {
    case CompareOutcome::Kind::Ending:
        return;
    case CompareOutcome::Kind::Unreadable:
        Link->Dialogs.MessageDlg(outcome.Error, platform::DialogKind::Error, {platform::DialogButton::Ok});
        return;
    case CompareOutcome::Kind::Compared:
    case CompareOutcome::Kind::ReadingIncomplete:
    case CompareOutcome::Kind::NothingRead:
        TCompareWindow::ShowFor(*this, outcome);
        return;
    }
}

void TMainForm::RestoreNamedFileNow(const QString& path)
{
    if (Link == nullptr)
        return;
    const auto comparing = [this, &path] {
        TCompareWindow* window = TCompareWindow::OpenFor(*this);
        return window != nullptr && window->Path() == path ? window : nullptr;
    };
    // The differences on show are about the generator before the restore.
    if (TCompareWindow* window = comparing())
        window->MarkRestoring();
    const RestoreOutcome outcome = Link->FileCommands.RestoreFile(path);
    NoteSettingsFile(outcome);
    switch (outcome.Result) {
    case RestoreOutcome::Kind::Loaded:
    case RestoreOutcome::Kind::Cancelled:
    case RestoreOutcome::Kind::NoAnswer:
        break;
    case RestoreOutcome::Kind::Unreadable:
        // Nothing was sent: the window tells why instead of waiting.
        if (TCompareWindow* window = comparing()) {
            CompareOutcome unreadable;
            unreadable.Result = CompareOutcome::Kind::Unreadable;
            unreadable.Path = path;
            unreadable.Error = outcome.Error;
            window->Show(unreadable);
        }
        return;
    case RestoreOutcome::Kind::NoFileChosen:
    case RestoreOutcome::Kind::Ending:
        return;
    }
    // The restore ends with a full reading: the comparison shown for this
    // file is brought up to date from it, without a second reading.
    if (TCompareWindow* window = comparing())
        window->Show(CompareReadingWithFile(outcome.Reading, Link->SettingsSnapshot, path));
}

void TMainForm::NoteSettingsFile(const SaveOutcome& Outcome)
{
    if (Outcome.Result != SaveOutcome::Kind::Saved)
        return;
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    RecentFiles(*store).Add(Outcome.Path);
    FillRecentFilesMenu();
}

void TMainForm::NoteSettingsFile(const RestoreOutcome& Outcome)
{
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    RecentFiles recent(*store);
    switch (Outcome.Result) {
    case RestoreOutcome::Kind::Loaded:
    case RestoreOutcome::Kind::Cancelled:
    case RestoreOutcome::Kind::NoAnswer:
        recent.Add(Outcome.Path);
        break;
    case RestoreOutcome::Kind::Unreadable:
        recent.DropIfMissing(Outcome.Path);
        break;
    case RestoreOutcome::Kind::NoFileChosen:
    case RestoreOutcome::Kind::Ending:
        return;
    }
    FillRecentFilesMenu();
}

void TMainForm::OpenRecentFile(const QString& Path)
{
    if (Link == nullptr)
        return;
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    if (RecentFiles(*store).DropIfMissing(Path)) {
        FillRecentFilesMenu();
        Link->Dialogs.MessageDlg(MissingRecentFileText(Path), platform::DialogKind::Warning,
                                 {platform::DialogButton::Ok});
        return;
    }
    Link->RunFileCommandWhenFree(TMainFormLink::FileCommand::RestoreNamed, Path);
}

void TMainForm::ClearRecentFiles1Click()
{
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    RecentFiles(*store).Clear();
    FillRecentFilesMenu();
}

// Built anew whenever the list may have changed and each time the submenu
// opens, so that another panel's files show as well.
void TMainForm::FillRecentFilesMenu()
{
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    ShowRecentFiles(RecentFiles(*store).Files());
}

void TMainForm::ShowRecentFiles(const QStringList& files)
{
    if (RecentSettingsFiles1 == nullptr)
        return;
    RecentSettingsFiles1->clear();
    RecentSettingsFiles1->setToolTipsVisible(true);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        QAction* action = RecentSettingsFiles1->addAction(RecentFiles::MenuCaption(int(i), path));
        action->setObjectName(QStringLiteral("RecentSettingsFile%1").arg(i + 1));
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
    if (files.isEmpty()) {
        QAction* none = RecentSettingsFiles1->addAction(QStringLiteral("No recent files"));
        none->setObjectName(QStringLiteral("NoRecentFiles1"));
        none->setEnabled(false);
    }
    RecentSettingsFiles1->addSeparator();
    QAction* clear = RecentSettingsFiles1->addAction(QStringLiteral("&Clear List"));
    clear->setObjectName(QStringLiteral("ClearRecentFiles1"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, &TMainForm::ClearRecentFiles1Click);
}
