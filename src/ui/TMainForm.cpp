#include "ui/TMainForm.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("M3xx M4xx Pulse Generator"));
    resize(622, 710);
}
