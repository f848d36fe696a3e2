#include "TPulseDevice.h"

#include "model/UnitInfo.h"

#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

QString TPulseDevice::CommandLinePort;

namespace {

// How long a client's request may wait for the link: one line (with a
// silence's time-out and the pause before it), or a whole reading.
constexpr int kLineWaitMs = 8000;
constexpr int kReadingWaitMs = 120000;

std::string Std(const QString& text)
{
    return text.toStdString();
}

// A setting's value as the device shows it, or none where the device does
// not know the generator's value (not read, no value in the reply, nothing
// accepted since, or no link at all).
std::optional<double> Reading(const TSettingAttribute& setting, const TLinkView& view)
{
    // A generator that does not answer, or no port at all: whatever it held
    // may have changed meanwhile (a power cycle), so nothing is vouched for
    // until the reading after its return.
    if (view.State == TLinkState::Unknown || view.State == TLinkState::Fault ||
        !view.Known.Known(setting.Item, setting.Channel))
        return std::nullopt;
    // A word of the generator's that no label stands for: the record still
    // holds the entry before it, which is not the generator's value.
    if (!view.Known.Word(setting.Item, setting.Channel).isEmpty())
        return std::nullopt;
    const double value = SettingValue(setting, view.Records);
    if (setting.Kind == TSettingKind::Choice && (value < 0 || value >= setting.Labels.size()))
        return std::nullopt;
    return value;
}

Tango::DevState StateOf(TLinkState state)
{
    switch (state) {
    case TLinkState::Init:
        return Tango::INIT;
    case TLinkState::On:
        return Tango::ON;
    case TLinkState::Running:
        return Tango::RUNNING;
    case TLinkState::Fault:
        return Tango::FAULT;
    case TLinkState::Unknown:
        return Tango::UNKNOWN;
    }
    return Tango::UNKNOWN;
}

long TangoType(TSettingKind kind)
{
    switch (kind) {
    case TSettingKind::Real:
        return Tango::DEV_DOUBLE;
    case TSettingKind::Count:
        return Tango::DEV_LONG64;
    case TSettingKind::Flag:
        return Tango::DEV_BOOLEAN;
    case TSettingKind::Choice:
        return Tango::DEV_ENUM;
    case TSettingKind::Mask:
        return Tango::DEV_LONG;
    }
    return Tango::DEV_DOUBLE;
}

// The value of one attribute in the type Tango carries it in.
struct TypedValue {
    Tango::DevDouble Real = 0;
    Tango::DevLong64 Count = 0;
    Tango::DevBoolean Flag = false;
    Tango::DevShort Choice = 0;
    Tango::DevLong Mask = 0;

    void Set(TSettingKind kind, double value)
    {
        Real = value;
        Count = Tango::DevLong64(std::llround(value));
        Flag = value != 0.0;
        Choice = Tango::DevShort(value);
        Mask = Tango::DevLong(value);
        (void)kind;
    }
};

class TSettingAttr : public Tango::Attr {
public:
    explicit TSettingAttr(const TSettingAttribute& setting)
        : Tango::Attr(Std(setting.Name).c_str(), TangoType(setting.Kind), Tango::READ_WRITE), fSetting(setting)
    {
        Tango::UserDefaultAttrProp prop;
        prop.set_label(Std(setting.Name).c_str());
        if (!setting.Unit.isEmpty())
            prop.set_unit(Std(setting.Unit).c_str());
        if (setting.Kind == TSettingKind::Real)
            prop.set_format(Std(QStringLiteral("%.") + QString::number(setting.Decimals) + QLatin1Char('f')).c_str());
        else if (setting.Kind == TSettingKind::Count)
            prop.set_format("%d");
        if (setting.Limits.has_value() && setting.Limits->Min != setting.Limits->Max) {
            const bool whole = setting.Kind == TSettingKind::Count;
            const auto text = [whole](double v) {
                return whole ? Std(QString::number(qint64(v))) : Std(QString::number(v, 'g', 17));
            };
            prop.set_min_value(text(setting.Limits->Min).c_str());
            prop.set_max_value(text(setting.Limits->Max).c_str());
        }
        if (setting.Kind == TSettingKind::Choice) {
            std::vector<std::string> labels;
            for (const QString& label : setting.Labels)
                labels.push_back(Std(label));
            prop.set_enum_labels(labels);
        }
        set_default_properties(prop);
        set_change_event(true, false);
    }

    void read(Tango::DeviceImpl* device, Tango::Attribute& attribute) override
    {
        const std::optional<double> value = Reading(fSetting, static_cast<TPulseDevice*>(device)->View());
        if (!value.has_value()) {
            attribute.set_quality(Tango::ATTR_INVALID);
            return;
        }
        fValue.Set(fSetting.Kind, *value);
        switch (fSetting.Kind) {
        case TSettingKind::Real:
            attribute.set_value(&fValue.Real);
            break;
        case TSettingKind::Count:
            attribute.set_value(&fValue.Count);
            break;
        case TSettingKind::Flag:
            attribute.set_value(&fValue.Flag);
            break;
        case TSettingKind::Choice:
            attribute.set_value(&fValue.Choice);
            break;
        case TSettingKind::Mask:
            attribute.set_value(&fValue.Mask);
            break;
        }
        attribute.set_quality(Tango::ATTR_VALID);
    }

    void write(Tango::DeviceImpl* device, Tango::WAttribute& attribute) override
    {
        double value = 0;
        switch (fSetting.Kind) {
        case TSettingKind::Real: {
            Tango::DevDouble v = 0;
            attribute.get_write_value(v);
            value = v;
            break;
        }
        case TSettingKind::Count: {
            Tango::DevLong64 v = 0;
            attribute.get_write_value(v);
            value = double(v);
            break;
        }
        case TSettingKind::Flag: {
            Tango::DevBoolean v = false;
            attribute.get_write_value(v);
            value = v ? 1 : 0;
            break;
        }
        case TSettingKind::Choice: {
            Tango::DevShort v = 0;
            attribute.get_write_value(v);
            if (v < 0 || v >= fSetting.Labels.size())
                TPulseDevice::ThrowIfFailed(fSetting.Name + QStringLiteral(": ") + QString::number(v) +
                                                QStringLiteral(" is no entry of the list (0 to ") +
                                                QString::number(fSetting.Labels.size() - 1) +
                                                QStringLiteral("); nothing was sent"),
                                            "write");
            value = v;
            break;
        }
        case TSettingKind::Mask: {
            Tango::DevLong v = 0;
            attribute.get_write_value(v);
            value = v;
            break;
        }
        }
        if (!std::isfinite(value))
            TPulseDevice::ThrowIfFailed(fSetting.Name + QStringLiteral(": no finite number; nothing was sent"),
                                        "write");
        TPulseLink& link = static_cast<TPulseDevice*>(device)->Link();
        const TSettingAttribute setting = fSetting;
        TPulseDevice::ThrowIfFailed(
            link.Call([&link, setting, value] { return link.WriteSetting(setting, value); }, kLineWaitMs), "write");
    }

private:
    const TSettingAttribute fSetting;
    TypedValue fValue;
};

// The identity the generator gave, as text or as a number.
enum class IdentityPart { Brand, Model, SerialNumber, Firmware, Fpga, Family, ChannelCount };

struct IdentityFace {
    IdentityPart Part;
    const char* Name;
};

constexpr IdentityFace kIdentity[] = {
    {IdentityPart::Brand, "Brand"},
    {IdentityPart::Model, "Model"},
    {IdentityPart::SerialNumber, "SerialNumber"},
    {IdentityPart::Firmware, "Firmware"},
    {IdentityPart::Fpga, "FpgaVersion"},
    {IdentityPart::Family, "Family"},
    {IdentityPart::ChannelCount, "ChannelCount"},
};

bool IsNumber(IdentityPart part)
{
    return part == IdentityPart::SerialNumber || part == IdentityPart::ChannelCount;
}

QString IdentityText(IdentityPart part, const UnitInfo& info)
{
    switch (part) {
    case IdentityPart::Brand:
        return BrandName(info.BrandCode);
    case IdentityPart::Model:
        return info.Model;
    case IdentityPart::Firmware:
        return info.FirmwareVersion;
    case IdentityPart::Fpga:
        return info.FpgaVersion;
    case IdentityPart::Family:
        return FamilyName(info.Family);
    default:
        return {};
    }
}

Tango::DevLong IdentityNumber(IdentityPart part, const UnitInfo& info)
{
    return part == IdentityPart::SerialNumber ? info.SerialNumber : info.ChannelCount;
}

class TIdentityAttr : public Tango::Attr {
public:
    explicit TIdentityAttr(const IdentityFace& face)
        : Tango::Attr(face.Name, IsNumber(face.Part) ? Tango::DEV_LONG : Tango::DEV_STRING, Tango::READ),
          fPart(face.Part)
    {
        set_change_event(true, false);
    }

    void read(Tango::DeviceImpl* device, Tango::Attribute& attribute) override
    {
        const TLinkView view = static_cast<TPulseDevice*>(device)->View();
        // Before the generator said who it is there is nothing to show.
        if (view.Records.Info.Model.isEmpty()) {
            attribute.set_quality(Tango::ATTR_INVALID);
            return;
        }
        if (IsNumber(fPart)) {
            fNumber = IdentityNumber(fPart, view.Records.Info);
            attribute.set_value(&fNumber);
            return;
        }
        // The dash form of the identity carries no FPGA version.
        fText = Std(IdentityText(fPart, view.Records.Info));
        if (fText.empty()) {
            attribute.set_quality(Tango::ATTR_INVALID);
            return;
        }
        fTextPointer = fText.data();
        attribute.set_value(&fTextPointer);
    }

private:
    IdentityPart fPart;
    Tango::DevLong fNumber = 0;
    std::string fText;
    Tango::DevString fTextPointer = nullptr;
};

// A command of the device; the action runs the link's job and names its failure.
struct CommandArgument {
    Tango::DevLong Number = 0;
    QString Text;
};

class TPulseCommand : public Tango::Command {
public:
    using Action = std::function<TPulseLink::Failure(TPulseLink&, const CommandArgument&)>;

    TPulseCommand(const char* name, Tango::CmdArgType in, const char* description, Action action)
        : Tango::Command(name, in, Tango::DEV_VOID, description, ""), fIn(in), fAction(std::move(action))
    {}

    CORBA::Any* execute(Tango::DeviceImpl* device, const CORBA::Any& in) override
    {
        CommandArgument argument;
        if (fIn == Tango::DEV_LONG) {
            extract(in, argument.Number);
        } else if (fIn == Tango::DEV_STRING) {
            const char* text = nullptr;
            extract(in, text);
            argument.Text = QString::fromLocal8Bit(text);
        }
        TPulseDevice::ThrowIfFailed(fAction(static_cast<TPulseDevice*>(device)->Link(), argument), get_name().c_str());
        return insert();
    }

private:
    Tango::CmdArgType fIn;
    Action fAction;
};

} // namespace

TPulseDevice::TPulseDevice(Tango::DeviceClass* deviceClass, const std::string& name)
    : Tango::Device_5Impl(deviceClass, name.c_str())
{
    init_device();
}

TPulseDevice::~TPulseDevice()
{
    delete_device();
}

void TPulseDevice::ThrowIfFailed(const TPulseLink::Failure& failure, const char* origin)
{
    if (!failure.has_value())
        return;
    Tango::Except::throw_exception("PulseGenerator_Failed", Std(*failure), origin);
}

QString TPulseDevice::PortName()
{
    if (!CommandLinePort.isEmpty())
        return CommandLinePort;
    if (Tango::Util::_UseDb || Tango::Util::_FileDb) {
        try {
            Tango::DbData data;
            data.push_back(Tango::DbDatum("Port"));
            get_db_device()->get_property(data);
            std::string port;
            if (!data[0].is_empty()) {
                data[0] >> port;
                return QString::fromStdString(port);
            }
        } catch (const Tango::DevFailed&) {
            // No database to ask: the environment may still name the port.
        }
    }
    return QString::fromLocal8Bit(qgetenv("PULSETANGO_PORT"));
}

void TPulseDevice::init_device()
{
    const QString port = PortName();
    set_change_event("State", true, false);
    set_change_event("Status", true, false);
    if (port.isEmpty()) {
        set_state(Tango::FAULT);
        fStatus = "No port: set the device property Port (a COM name, a device path or tcp://HOST:PORT), "
                  "or PULSETANGO_PORT";
        return;
    }
    fLink = std::make_unique<TPulseLink>(port);
    fLink->start();
    // A generator that answers at once has its attributes before the first
    // client asks; one that does not gets them when it first answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    TLinkView view = fLink->View();
    while (view.Records.Info.Family == ModelFamily::None && std::chrono::steady_clock::now() < deadline)
        view = fLink->WaitForChange(view.Version, 500);
    AddSettingAttributes(view);
    fStopPushing = false;
    fPusher = std::thread([this] { PushChanges(); });
}

void TPulseDevice::delete_device()
{
    fStopPushing = true;
    if (fPusher.joinable())
        fPusher.join();
    if (fLink != nullptr) {
        fLink->Finish();
        fLink->wait();
    }
    fLink.reset();
}

void TPulseDevice::always_executed_hook()
{
    if (fLink != nullptr && !fSettingsAdded)
        AddSettingAttributes(fLink->View());
}

void TPulseDevice::AddSettingAttributes(const TLinkView& view)
{
    if (fSettingsAdded || view.Records.Info.Family == ModelFamily::None)
        return;
    ModelRanges ranges;
    FillModelRanges(ranges, view.Records.Info.Family);
    for (const TSettingAttribute& setting : SettingAttributes(view.Records.Info, ranges, view.Records.Settings)) {
        add_attribute(new TSettingAttr(setting));
        fSettings.push_back(setting);
    }
    fSettingsAdded = true;
}

Tango::DevState TPulseDevice::dev_state()
{
    const Tango::DevState state = fLink == nullptr ? Tango::FAULT : StateOf(fLink->View().State);
    set_state(state);
    return state;
}

Tango::ConstDevString TPulseDevice::dev_status()
{
    if (fLink != nullptr)
        fStatus = Std(fLink->View().Status);
    return fStatus.c_str();
}

void TPulseDevice::PushChanges()
{
    // Tango's event calls want an omniORB thread; this one is made ours.
    omni_thread::ensure_self self;
    TLinkView last;
    std::map<std::string, std::optional<double>> pushed;
    bool first = true;
    while (!fStopPushing) {
        const TLinkView view = fLink->WaitForChange(last.Version, 200);
        if (!first && view.Version == last.Version)
            continue;
        try {
            Tango::AutoTangoMonitor sync(this);
            if (!fSettingsAdded)
                AddSettingAttributes(view);
            timeval now{};
            gettimeofday(&now, nullptr);
            // State and Status events carry the device's stored values.
            set_state(StateOf(view.State));
            fStatus = Std(view.Status);
            set_status(fStatus);
            if (first || view.State != last.State)
                push_change_event("State");
            if (first || view.Status != last.Status)
                push_change_event("Status");
            for (const TSettingAttribute& setting : fSettings) {
                const std::string name = Std(setting.Name);
                const std::optional<double> value = Reading(setting, view);
                const auto known = pushed.find(name);
                if (known != pushed.end() && known->second == value)
                    continue;
                pushed[name] = value;
                const Tango::AttrQuality quality = value.has_value() ? Tango::ATTR_VALID : Tango::ATTR_INVALID;
                TypedValue typed;
                typed.Set(setting.Kind, value.value_or(0.0));
                switch (setting.Kind) {
                case TSettingKind::Real:
                    push_change_event(name, &typed.Real, now, quality);
                    break;
                case TSettingKind::Count:
                    push_change_event(name, &typed.Count, now, quality);
                    break;
                case TSettingKind::Flag:
                    push_change_event(name, &typed.Flag, now, quality);
                    break;
                case TSettingKind::Choice:
                    push_change_event(name, &typed.Choice, now, quality);
                    break;
                case TSettingKind::Mask:
                    push_change_event(name, &typed.Mask, now, quality);
                    break;
                }
            }
            if (first || !(view.Records.Info.Model == last.Records.Info.Model &&
                           view.Records.Info.SerialNumber == last.Records.Info.SerialNumber)) {
                const bool valid = !view.Records.Info.Model.isEmpty();
                for (const IdentityFace& face : kIdentity) {
                    if (IsNumber(face.Part)) {
                        Tango::DevLong number = IdentityNumber(face.Part, view.Records.Info);
                        push_change_event(face.Name, &number, now, valid ? Tango::ATTR_VALID : Tango::ATTR_INVALID);
                    } else {
                        std::string text = Std(IdentityText(face.Part, view.Records.Info));
                        Tango::DevString pointer = text.data();
                        push_change_event(face.Name, &pointer, now,
                                          valid && !text.empty() ? Tango::ATTR_VALID : Tango::ATTR_INVALID);
                    }
                }
            }
        } catch (const Tango::DevFailed& failure) {
            // Ending (Init, or the server's end) holds the device while it
            // waits for this thread: the monitor's time-out is expected then.
            if (!fStopPushing)
                Tango::Except::print_exception(failure);
        }
        last = view;
        first = false;
    }
}

TPulseDeviceClass::TPulseDeviceClass(std::string& name) : Tango::DeviceClass(name) {}

TPulseDeviceClass* TPulseDeviceClass::Init(const char* name)
{
    std::string text(name);
    return new TPulseDeviceClass(text);
}

void TPulseDeviceClass::attribute_factory(std::vector<Tango::Attr*>& attributes)
{
    for (const IdentityFace& face : kIdentity)
        attributes.push_back(new TIdentityAttr(face));
}

void TPulseDeviceClass::command_factory()
{
    using Argument = CommandArgument;
    command_list.push_back(new TPulseCommand("On", Tango::DEV_VOID, "", [](TPulseLink& link, const Argument&) {
        return link.Call([&link] { return link.Run(true); }, kLineWaitMs);
    }));
    command_list.push_back(new TPulseCommand("Off", Tango::DEV_VOID, "", [](TPulseLink& link, const Argument&) {
        return link.Call([&link] { return link.Run(false); }, kLineWaitMs);
    }));
    command_list.push_back(new TPulseCommand(
        "Recall", Tango::DEV_LONG, "memory bin (0: the defaults, 1 to 12)", [](TPulseLink& link, const Argument& a) {
            return link.Call([&link, bin = a.Number] { return link.Recall(bin); }, kReadingWaitMs);
        }));
    command_list.push_back(
        new TPulseCommand("Store", Tango::DEV_LONG, "memory bin (1 to 12)", [](TPulseLink& link, const Argument& a) {
            return link.Call([&link, bin = a.Number] { return link.Store(bin); }, kLineWaitMs);
        }));
    command_list.push_back(new TPulseCommand("Refresh", Tango::DEV_VOID, "", [](TPulseLink& link, const Argument&) {
        return link.Call([&link] { return link.Refresh(); }, kReadingWaitMs);
    }));
    command_list.push_back(new TPulseCommand(
        "SaveSettings", Tango::DEV_STRING, "settings file to write", [](TPulseLink& link, const Argument& a) {
            return link.Call([&link, path = a.Text] { return link.SaveSettings(path); }, kReadingWaitMs);
        }));
    command_list.push_back(new TPulseCommand(
        "RestoreSettings", Tango::DEV_STRING, "settings file to replay", [](TPulseLink& link, const Argument& a) {
            return link.Call([&link, path = a.Text] { return link.RestoreSettings(path); }, kReadingWaitMs);
        }));
}

void TPulseDeviceClass::device_factory(const Tango::DevVarStringArray* names)
{
    for (CORBA::ULong i = 0; i < names->length(); ++i)
        device_list.push_back(new TPulseDevice(this, std::string((*names)[i])));
    for (Tango::DeviceImpl* device : device_list) {
        if (Tango::Util::_UseDb && !Tango::Util::_FileDb)
            export_device(device);
        else
            export_device(device, device->get_name().c_str());
    }
}
