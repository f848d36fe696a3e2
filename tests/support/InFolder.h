#pragma once

// Runs a test in a folder of its own (the panel writes its log, capture and
// settings files into the current folder) and goes back afterwards.

#include <QDir>
#include <QString>

class InFolder {
public:
    explicit InFolder(const QString& folder) : fOld(QDir::currentPath()) { fEntered = QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(fOld); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    bool Entered() const { return fEntered; }

private:
    QString fOld;
    bool fEntered = false;
};
