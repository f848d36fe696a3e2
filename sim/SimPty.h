#pragma once

#include <string>

// The pseudo-terminal the generator sits on. The panel opens the slave side as
// if it were a serial port; the simulator reads and writes the master side.
class TSimPty {
public:
    TSimPty() = default;
    ~TSimPty();
    TSimPty(const TSimPty&) = delete;
    TSimPty& operator=(const TSimPty&) = delete;

    // Creates the pair in raw mode at the given line speed. False with a
    // message in Error() when the system refuses.
    bool Create(int baud);
    // Adds a symbolic link to the slave device, replacing an older symbolic link.
    bool MakeLink(const std::string& path);

    const std::string& SlavePath() const { return FSlavePath; }
    const std::string& Error() const { return FError; }
    int MasterFd() const { return FMaster; }
    bool Present() const { return FMaster >= 0; }
    // The line speed the slave side is set to now, in baud (0 when unknown).
    int LineSpeed() const;
    // Bytes written to the panel that it has not read yet.
    int UnreadByPanel() const;
    // The device disappears: the slave side sees a hang-up and the link goes.
    void Vanish();

    static bool IsSupportedBaud(int baud);

private:
    void RemoveLink();

    int FMaster = -1;
    int FSlave = -1; // held open so the device survives the panel closing its port
    std::string FSlavePath;
    std::string FLinkPath;
    std::string FError;
};
