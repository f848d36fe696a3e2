// The panel's start-up as the program runs it (main window, port directory,
// discovery or picker, retry prompt), with every message box and the picker
// answered as closing them would (the retry prompt: No; the picker:
// cancelled). It prints what the operator was shown as one JSON array and
// ends; the window is never shown. A test runs it as another user (a port
// the user may not open) or beside a program that holds a port, on the
// offscreen platform.

#include "platform/ApplicationControl.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::ScriptedDialogs dialogs;
    platform::SwitchKeyboardState keyboard(QApplication::arguments(), nullptr);
    // Never started: the retry prompt's answer is No.
    platform::SystemApplicationControl control(QStringLiteral("/bin/false"));
    platform::PortDirectory ports;

    TStartupServices services;
    services.Dialogs = &dialogs;
    services.Keyboard = &keyboard;
    services.App = &control;
    services.Ports = &ports;
    services.Arguments = QApplication::arguments();

    TMainForm form;
    form.FormCreate(services);

    QJsonArray shown;
    for (const platform::ScriptedDialogs::Shown& question : dialogs.Questions()) {
        QJsonObject entry;
        entry.insert(QStringLiteral("text"), question.Text);
        entry.insert(QStringLiteral("warning"), question.Kind == platform::DialogKind::Warning);
        entry.insert(QStringLiteral("entries"), QJsonArray::fromStringList(question.Entries));
        shown.append(entry);
    }
    std::fputs(QJsonDocument(shown).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
