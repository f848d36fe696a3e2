#pragma once

#include "TPulseLink.h"

#include <tango.h>

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The generator as a Tango device: State and Status from the link's view,
// the identity, one attribute per setting of the family's reading, and the
// commands of the window's Storage and Run controls. Every request goes to
// the link's thread and waits there for its outcome; reads are served from
// the link's last view and never wait for the wire.
class TPulseDevice : public Tango::Device_5Impl {
public:
    TPulseDevice(Tango::DeviceClass* deviceClass, const std::string& name);
    ~TPulseDevice() override;

    void init_device() override;
    void delete_device() override;
    void always_executed_hook() override;
    Tango::DevState dev_state() override;
    Tango::ConstDevString dev_status() override;

    TPulseLink& Link() { return *fLink; }
    TLinkView View() const { return fLink->View(); }
    // Turns a failure of the link into the client's DevFailed.
    static void ThrowIfFailed(const TPulseLink::Failure& failure, const char* origin);

    // The generator's port: the command line's, else the device property
    // Port, else PULSETANGO_PORT. Set by main before the server starts.
    static QString CommandLinePort;

private:
    QString PortName();
    // The setting attributes, once the family is known (at start, or when
    // the generator first answers later).
    void AddSettingAttributes(const TLinkView& view);
    // Pushes a change event for every attribute whose value or quality
    // changed since the last view; runs on a thread of its own.
    void PushChanges();

    std::unique_ptr<TPulseLink> fLink;
    std::string fStatus;
    std::atomic<bool> fSettingsAdded{false};
    std::atomic<bool> fStopPushing{false};
    std::thread fPusher;
    std::vector<TSettingAttribute> fSettings;
};

// The class of the device: its identity attributes and its commands.
class TPulseDeviceClass : public Tango::DeviceClass {
public:
    static TPulseDeviceClass* Init(const char* name);

protected:
    explicit TPulseDeviceClass(std::string& name);
    void attribute_factory(std::vector<Tango::Attr*>& attributes) override;
    void command_factory() override;
    void device_factory(const Tango::DevVarStringArray* names) override;
};
