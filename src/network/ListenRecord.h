#pragma once

#include <QString>

#include <memory>

class QLockFile;

// While the panel listens, a small file in the user's runtime folder says
// where ("127.0.0.1:5025, [::1]:5025" on its first line) and which device it
// holds (the second line). pulsectl, finding that device in use, reads it to
// name --panel in its failure line. A lock file beside the record tells a
// live panel from one that ended without removing it.
class ListenRecord {
public:
    ListenRecord();
    ~ListenRecord();
    ListenRecord(const ListenRecord&) = delete;
    ListenRecord& operator=(const ListenRecord&) = delete;

    // "<runtime folder>/pulsepanel"; empty where the system has none.
    static QString Folder();
    // The record's file name for this process: "listen-<pid>".
    static QString FileName();

    // Writes (or rewrites) the record; false when it could not be written,
    // which costs only the hint.
    bool Write(const QString& endpoints, const QString& device);
    void Remove();

private:
    QString fPath;
    std::unique_ptr<QLockFile> fLock;
};
