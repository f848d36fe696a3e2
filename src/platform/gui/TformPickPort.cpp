#include "platform/gui/TformPickPort.h"

#include "platform/gui/SystemKeyboard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

TformPickPort::TformPickPort(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      fKeyboard(platform::CreateSystemKeyboardState()), fKeyGuard(*this, 0, false)
{
    setObjectName(QStringLiteral("formPickPort"));
    setWindowTitle(QStringLiteral("Select Serial Port"));
    setFixedSize(240, 93);

    SerialPortGrp = new QGroupBox(QStringLiteral("Serial Port"), this);
    SerialPortGrp->setObjectName(QStringLiteral("SerialPortGrp"));
    SerialPortGrp->setGeometry(8, 8, 130, 67);

    // Selection only: the entries are the ports that opened, nothing else.
    listPorts = new QComboBox(SerialPortGrp);
    listPorts->setObjectName(QStringLiteral("listPorts"));
    listPorts->setEditable(false);
    listPorts->setGeometry(11, 25, 108, listPorts->sizeHint().height());
    // The list is narrower than an entry with its device's description: the
    // chosen entry is shown whole in its tooltip.
    connect(listPorts, &QComboBox::currentTextChanged, listPorts, &QWidget::setToolTip);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(149, 14, 77, 27);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(149, 46, 77, 27);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TformPickPort::~TformPickPort() = default;

void TformPickPort::SetEntries(const QStringList& entries, int selected)
{
    listPorts->clear();
    listPorts->addItems(entries);
    // Without a selection of the caller's (the port in use is not listed, or
    // there is none yet) the first port is selected, so that OK and Enter
    // always take a port rather than end the choice without one.
    listPorts->setCurrentIndex(selected >= 0 && selected < entries.size() ? selected : (entries.isEmpty() ? -1 : 0));
    // An entry with its device may be wider than the list's design width: the
    // drop-down shows it whole.
    // (Measured text by text: the view sizes only the rows it has laid out,
    // and before it is first shown that is not all of them.)
    int widest = 0;
    for (const QString& entry : entries)
        widest = qMax(widest, listPorts->view()->fontMetrics().horizontalAdvance(entry));
    listPorts->view()->setMinimumWidth(widest + 24);
}

int TformPickPort::SelectedEntry() const
{
    return listPorts->currentIndex();
}

void TformPickPort::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    OKBtn->setFocus();
    const platform::KeyboardState* keyboard = fKeyboard.get();
    fKeyGuard.HoldUntilReleased({Qt::Key_Space}, [keyboard](int key) {
        return key == Qt::Key_Space && keyboard != nullptr && keyboard->IsSpaceDown();
    });
    fKeyGuard.Arm();
}
