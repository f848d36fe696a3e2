#!/usr/bin/python3
"""pulsetango against pulsegen-sim, through PyTango's DeviceProxy.

Usage: device_test.py PULSETANGO PULSEGEN_SIM PULSECTL

Every program runs on this machine only: the simulator on a pseudo-terminal,
the device server in -nodb mode listening on 127.0.0.1 alone. Every wait is
bounded, and every process started here is ended here.
"""

import math
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

import tango

PULSETANGO, SIM, PULSECTL = sys.argv[1:4]

# The generator's keywords and the words the window shows for them, from the
# generator's manual; the device's enumeration labels must be these words.
PULSE_MODE = {"NORM": "Continuous", "SING": "Single Shot", "BURS": "Burst", "DCYC": "Duty Cycle"}
CHANNEL_MODE = {"NORM": "Normal", "SING": "Single Shot", "BURS": "Burst", "DCYC": "Duty Cycle"}
TRIGGER_MODE = {"DIS": "Disabled", "TRIG": "Triggered", "GAT": "Gate"}
EDGE = {"FALL": "Falling", "RIS": "Rising"}
GATE_MODE = {"DIS": "Disabled", "PULS": "Pulse Inhibit", "OUTP": "Output Inhibit", "CHAN": "Channel"}
LOGIC = {"LOW": "Low", "HIGH": "High"}
INPUT_CLOCK = {"SYS": "System Osc", "EXT10": "10 MHz Ext", "EXT20": "20 MHz Ext", "EXT25": "25 MHz Ext",
               "EXT40": "40 MHz Ext", "EXT50": "50 MHz Ext", "EXT80": "80 MHz Ext", "EXT100": "100 MHz Ext"}
OUTPUT_CLOCK = {"T0": "To Pulse", "10": "10 MHz", "11": "11.11 MHz", "12": "12.5 MHz", "14": "14.2857 MHz",
                "16": "16.67 MHz", "20": "20 MHz", "25": "25 MHz", "33": "33.33 MHz", "50": "50 MHz",
                "100": "100 MHz"}
SYNC = {"T0": "T0", **{"CH" + c: "Ch " + c for c in "ABCDEFGH"}}
POLARITY = {"INV": "Inverted", "NORM": "Normal"}
CHANNEL_GATE = {"DIS": "Disabled", "PULS": "Pulse Inh", "OUTP": "Out Inh"}
OUTPUT_MODE = {"TTL": "TTL/CMOS", "ADJ": "Adjustable"}

# Attribute -> the simulator's dump name and how to compare (M41 names differ).
SYSTEM = {
    "ShotCounter": ("PULS0:COUN:STAT", "flag"),
    "Period": ("PULS0:PER", "real"),
    "BurstCount": ("PULS0:BCO", "int"),
    "PulseMode": ("PULS0:MOD", PULSE_MODE),
    "DutyOnCount": ("PULS0:PCO", "int"),
    "DutyOffCount": ("PULS0:OCO", "int"),
    "TriggerMode": ("PULS0:TRIG:MOD", TRIGGER_MODE),
    "TriggerEdge": ("PULS0:TRIG:EDG", EDGE),
    "TriggerLevel": ("PULS0:TRIG:LEV", "real"),
    "GateMode": ("PULS0:GATE:MOD", GATE_MODE),
    "GateLogic": ("PULS0:GATE:LOG", LOGIC),
    "GateLevel": ("PULS0:GATE:LEV", "real"),
    "AutoStart": ("SYST:AUT", "flag"),
    "InputClock": ("PULS0:ICL", INPUT_CLOCK),
    "OutputClock": ("PULS0:OCL", OUTPUT_CLOCK),
}
SYSTEM_M41 = dict(SYSTEM, TriggerMode=("PULS0:EXT:MOD", TRIGGER_MODE), GateLogic=("PULS0:EXT:POL", LOGIC))
CHANNEL = {
    "Enabled": ("STAT", "flag"),
    "Delay": ("DEL", "real"),
    "Width": ("WIDT", "real"),
    "Mode": ("CMOD", CHANNEL_MODE),
    "BurstCount": ("BCO", "int"),
    "DutyOnCount": ("PCO", "int"),
    "DutyOffCount": ("OCO", "int"),
    "SyncSource": ("SYNC", SYNC),
    "Polarity": ("POL", POLARITY),
    "WaitCount": ("WCO", "int"),
    "GateMode": ("CGAT", CHANNEL_GATE),
    "OutputMode": ("OUTP:MOD", OUTPUT_MODE),
    "Amplitude": ("OUTP:AMPL", "real"),
    "Mux": ("MUX", "int"),
}
IDENTITY = ("Brand", "Model", "SerialNumber", "Firmware", "FpgaVersion", "Family", "ChannelCount")
POLL_LINE = ":PULS0:STAT?"

results = {"passed": 0, "failed": 0}


def check(name, ok, detail=""):
    results["passed" if ok else "failed"] += 1
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + str(detail)), flush=True)
    return ok


def wait_for(condition, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Sim:
    """pulsegen-sim with its control face on a pipe and a transcript."""

    def __init__(self, model, folder, name):
        self.link = os.path.join(folder, name)
        self.transcript = os.path.join(folder, name + ".log")
        self.model = model
        self.start()

    def start(self):
        self.proc = subprocess.Popen([SIM, "--model", self.model, "--link", self.link, "--transcript",
                                      self.transcript], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.proc.stdout.readline()  # the device path
        wait_for(lambda: os.path.exists(self.link), 5)

    def control(self, line, until=("ok", "error")):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        lines = []
        # A bounded read: the simulator answers each control line at once.
        timer = threading.Timer(10, self.proc.kill)
        timer.start()
        try:
            while True:
                text = self.proc.stdout.readline()
                if not text:
                    break
                text = text.rstrip("\n")
                lines.append(text)
                if text.split(" ")[0] in until:
                    break
        finally:
            timer.cancel()
        return lines

    def dump(self):
        values = {}
        for line in self.control("dump", until=("end",)):
            name, _, value = line.partition(" ")
            values[name] = value
        return values

    def lines(self):
        with open(self.transcript, encoding="latin-1") as f:
            return [line.rstrip("\n").split("\t", 2)[2] for line in f if line.count("\t") >= 2]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Server:
    """pulsetango in -nodb mode on loopback, and a proxy to its device."""

    def __init__(self, port_name, member, env=None):
        self.port = free_port()
        self.name = "lab/pulse/" + member
        self.log = tempfile.TemporaryFile(mode="w+")
        args = [PULSETANGO, "test" + member, "-nodb", "-ORBendPoint", "giop:tcp:127.0.0.1:%d" % self.port,
                "-dlist", self.name]
        if port_name:
            args += ["--generator", port_name]
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT,
                                     env=dict(os.environ, **(env or {})))
        self.device = None
        self.device = wait_for(self.connect, 40, step=0.5)
        if self.device is None:
            self.log.seek(0)
            raise RuntimeError("pulsetango did not start: " + self.log.read())

    def proxy(self):
        device = tango.DeviceProxy("tango://127.0.0.1:%d/%s#dbase=no" % (self.port, self.name))
        device.set_timeout_millis(60000)
        return device

    def connect(self):
        if self.proc.poll() is not None:
            return None
        try:
            device = self.proxy()
            device.ping()
            return device
        except tango.DevFailed:
            return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def attribute_map(family_m41, channels):
    table = {}
    for name, (dump, kind) in (SYSTEM_M41 if family_m41 else SYSTEM).items():
        table[name] = (dump, kind)
    for n in range(1, channels + 1):
        for name, (dump, kind) in CHANNEL.items():
            table["Channel%s_%s" % (chr(64 + n), name)] = ("PULS%d:%s" % (n, dump), kind)
    return table


def equals_dump(device, attribute, dump_name, kind, dump):
    """None when the attribute shows the dump's value, else what differs."""
    if dump_name not in dump:
        return "no %s in the dump" % dump_name
    value = device.read_attribute(attribute)
    if value.quality != tango.AttrQuality.ATTR_VALID:
        return "quality %s" % value.quality
    text = dump[dump_name]
    if kind == "real":
        ok = math.isclose(value.value, float(text), rel_tol=1e-12, abs_tol=1e-15)
    elif kind == "int":
        ok = int(value.value) == int(text)
    elif kind == "flag":
        ok = bool(value.value) == (int(text) != 0)
    else:
        labels = device.get_attribute_config(attribute).enum_labels
        ok = 0 <= value.value < len(labels) and labels[value.value] == kind.get(text)
        value = labels[value.value] if 0 <= value.value < len(labels) else value.value
        return None if ok else "%s, the dump %s" % (value, text)
    return None if ok else "%s, the dump %s" % (value.value, text)


def sent_since(sim, mark):
    return [line for line in sim.lines()[mark:] if line != POLL_LINE]


def pulsectl(sim, *args):
    return subprocess.run([PULSECTL, "--device", sim.link, *args], capture_output=True, text=True, timeout=120)


def every_attribute_equals_dump(label, server, sim, m41, channels, invalid=()):
    device = server.device
    table = attribute_map(m41, channels)
    dump = sim.dump()
    names = [a for a in device.get_attribute_list() if a not in IDENTITY and a not in ("State", "Status")]
    check(label + ": an attribute for every setting of the dump, and none else",
          all(name in table for name in names) and len(names) > 10,
          [name for name in names if name not in table])
    wrong = {}
    for name in names:
        if name in invalid:
            quality = device.read_attribute(name).quality
            if quality != tango.AttrQuality.ATTR_INVALID:
                wrong[name] = "quality %s for a setting never read" % quality
            continue
        dump_name, kind = table[name]
        difference = equals_dump(device, name, dump_name, kind, dump)
        if difference:
            wrong[name] = difference
    check(label + ": every attribute equals the simulator's dump (%d attributes)" % len(names), not wrong, wrong)
    check(label + ": identity", device.read_attribute("Model").value == dump["model"] and
          device.read_attribute("ChannelCount").value == channels,
          (device.read_attribute("Model").value, dump["model"]))


def test_m42(folder):
    sim = Sim("M424", folder, "m424")
    server = None
    try:
        # A state other than the power-on one, set before the server starts.
        setup = [":PULS0:PER 0.002", ":PULS0:MOD BURS", ":PULS0:BCO 7", ":PULS0:TRIG:MOD TRIG",
                 ":PULS0:TRIG:LEV 1.25", ":PULS0:GATE:MOD PULS", ":PULS0:ICL EXT20", ":PULS0:OCL 25",
                 ":PULS2:STAT 1", ":PULS2:DEL 0.000000123", ":PULS2:WIDT 0.0000025", ":PULS2:CMOD DCYC",
                 ":PULS2:PCO 3", ":PULS2:SYNC CHA", ":PULS2:POL INV", ":PULS2:WCO 9", ":PULS2:CGAT OUTP",
                 ":PULS2:OUTP:MOD ADJ", ":PULS2:OUTP:AMPL 3.5", ":PULS2:MUX 3"]
        check("setting up the simulator", pulsectl(sim, "send", *setup).returncode == 0)

        # The file and the lines of pulsectl, before the server holds the port.
        ctl_file = os.path.join(folder, "ctl.txt")
        check("pulsectl save", pulsectl(sim, "save", ctl_file).returncode == 0)
        mark = len(sim.lines())
        check("pulsectl restore", pulsectl(sim, "restore", ctl_file).returncode == 0)
        ctl_restore = [line for line in sim.lines()[mark:] if line != "*IDN?"]

        server = Server(sim.link, "1")
        device = server.device
        check("M42: state ON after the start", device.state() == tango.DevState.ON, device.status())
        every_attribute_equals_dump("M42", server, sim, False, 4)

        config = device.get_attribute_config("ChannelB_Delay")
        check("M42: the delay's unit, format and limits from the family's ranges",
              (config.unit, config.format, config.min_value, config.max_value) ==
              ("s", "%.11f", "-999.99999999975", "999.99999999975"),
              (config.unit, config.format, config.min_value, config.max_value))
        check("M42: the pulse mode's labels", list(device.get_attribute_config("PulseMode").enum_labels) ==
              ["Continuous", "Single Shot", "Burst", "Duty Cycle"])

        # Writes: one line each, rounded as the window rounds, read back.
        writes = [("ChannelB_Delay", 1.1e-9, ":PULS2:DEL 0.00000000100", 1e-9),
                  ("ChannelC_Width", 2.5e-6, ":PULS3:WIDT 0.00000250000", 2.5e-6),
                  ("ChannelA_Polarity", 0, ":PULS1:POL INV", 0),
                  ("ChannelD_BurstCount", 42, ":PULS4:BCO 42", 42),
                  ("Period", 0.0012345678, ":PULS0:PER 0.001234570", 0.00123457)]
        for name, value, line, back in writes:
            mark = len(sim.lines())
            device.write_attribute(name, value)
            sent = sent_since(sim, mark)
            read = device.read_attribute(name).value
            check("M42: writing %s sends one line" % name, sent == [line], sent)
            check("M42: %s reads back" % name, math.isclose(read, back, rel_tol=1e-12, abs_tol=1e-15),
                  (read, back))
        every_attribute_equals_dump("M42 after the writes", server, sim, False, 4)

        # Beyond the range: refused by the device, nothing sent.
        mark = len(sim.lines())
        try:
            device.write_attribute("ChannelB_Delay", 2000.0)
            check("M42: a delay beyond the range raises DevFailed", False)
        except tango.DevFailed:
            check("M42: a delay beyond the range raises DevFailed", True)
        check("M42: nothing sent for a value beyond the range", sent_since(sim, mark) == [], sent_since(sim, mark))

        # The generator refuses: the reply is named, the value stays.
        width_before = device.read_attribute("ChannelB_Width").value
        refused = None
        for _ in range(3):
            sim.control("raw 3f320d")  # the next reply is "?2"
            mark = len(sim.lines())
            try:
                device.write_attribute("ChannelB_Width", 3e-6)
            except tango.DevFailed as failure:
                refused = failure.args[0].desc
            if sent_since(sim, mark)[:1] == [":PULS2:WIDT 0.00000300000"] and sim.lines()[mark] != POLL_LINE:
                break
            refused = None  # the poll took the reply; try again
        check("M42: a refused value raises DevFailed naming the reply",
              refused is not None and '"?2"' in refused and ":PULS2:WIDT" in refused, refused)
        check("M42: a refused value is not shown as set",
              math.isclose(device.read_attribute("ChannelB_Width").value, width_before, rel_tol=1e-12),
              (device.read_attribute("ChannelB_Width").value, width_before))

        # A second client's write reaches the first as a change event.
        events = []
        event = device.subscribe_event("ChannelC_Delay", tango.EventType.CHANGE_EVENT,
                                       lambda e: events.append(None if e.err else e.attr_value.value))
        other = server.proxy()
        started = time.monotonic()
        other.write_attribute("ChannelC_Delay", 5e-6)
        got = wait_for(lambda: any(v is not None and math.isclose(v, 5e-6) for v in events), 3)
        check("M42: another client's write arrives as a change event", got, events)
        check("M42: ... within a poll", time.monotonic() - started < 1.5, time.monotonic() - started)
        device.unsubscribe_event(event)

        # Run and stop: from the device, and from the generator's front panel.
        states = []
        event = device.subscribe_event("State", tango.EventType.CHANGE_EVENT,
                                       lambda e: states.append(None if e.err else e.attr_value.value))
        device.command_inout("On")
        check("M42: RUNNING after On", device.state() == tango.DevState.RUNNING and sim.dump()["running"] == "1")
        device.command_inout("Off")
        check("M42: ON after Off", device.state() == tango.DevState.ON and sim.dump()["running"] == "0")
        states.clear()
        sim.control("run")
        got = wait_for(lambda: tango.DevState.RUNNING in states, 3)
        check("M42: a run from the front panel arrives as a State event within a poll", got, states)
        sim.control("stop")
        wait_for(lambda: device.state() == tango.DevState.ON, 3)
        device.unsubscribe_event(event)

        # Bins.
        device.command_inout("Store", 3)
        device.write_attribute("ChannelB_Delay", 7e-6)
        device.command_inout("Recall", 3)
        check("M42: Recall brings the stored value back",
              math.isclose(device.read_attribute("ChannelB_Delay").value, 1e-9, rel_tol=1e-12),
              device.read_attribute("ChannelB_Delay").value)
        try:
            device.command_inout("Store", 13)
            check("M42: Store 13 raises DevFailed", False)
        except tango.DevFailed as failure:
            check("M42: Store 13 raises DevFailed", "13" in failure.args[0].desc, failure.args[0].desc)

        # The settings file: the same file as pulsectl's, the same lines.
        device.command_inout("RestoreSettings", ctl_file)
        tango_file = os.path.join(folder, "tango.txt")
        device.command_inout("SaveSettings", tango_file)
        with open(ctl_file, encoding="latin-1") as a, open(tango_file, encoding="latin-1") as b:
            ctl_lines, tango_lines = a.read().splitlines(), b.read().splitlines()
        # The first line is the date of the reading.
        check("SaveSettings writes pulsectl's file", ctl_lines[1:] == tango_lines[1:] and len(ctl_lines) > 50,
              [x for x in zip(ctl_lines, tango_lines) if x[0] != x[1]][:4])
        mark = len(sim.lines())
        device.command_inout("RestoreSettings", ctl_file)
        check("RestoreSettings sends pulsectl's lines", sent_since(sim, mark) == ctl_restore,
              (len(sent_since(sim, mark)), len(ctl_restore)))
        try:
            device.command_inout("RestoreSettings", os.path.join(folder, "missing.txt"))
            check("RestoreSettings of a missing file raises DevFailed", False)
        except tango.DevFailed as failure:
            check("RestoreSettings of a missing file raises DevFailed", "missing.txt" in failure.args[0].desc,
                  failure.args[0].desc)

        # A reply that is no value: that setting INVALID, the rest VALID.
        sim.control("answer :PULS2:DEL? xyz")
        try:
            device.command_inout("Refresh")
            check("Refresh with a reply that is no value raises DevFailed", False)
        except tango.DevFailed as failure:
            check("Refresh with a reply that is no value raises DevFailed", "xyz" in failure.args[0].desc,
                  failure.args[0].desc)
        check("the setting whose reply was no value is INVALID",
              device.read_attribute("ChannelB_Delay").quality == tango.AttrQuality.ATTR_INVALID)
        check("the others stay VALID",
              device.read_attribute("ChannelB_Width").quality == tango.AttrQuality.ATTR_VALID)
        sim.control("answer :PULS2:DEL?")
        device.command_inout("Refresh")
        check("VALID again after a good reading",
              device.read_attribute("ChannelB_Delay").quality == tango.AttrQuality.ATTR_VALID)
        # A word of the generator's that no label stands for: the reading is
        # complete, but the list shows no entry of its own for it.
        sim.control("answer :PULS0:MOD? XYZ")
        device.command_inout("Refresh")
        check("a word outside the labels is INVALID",
              device.read_attribute("PulseMode").quality == tango.AttrQuality.ATTR_INVALID)
        sim.control("answer :PULS0:MOD?")
        device.command_inout("Refresh")

        # Silence: FAULT within the time-out, nothing vouched for, then back.
        started = time.monotonic()
        sim.control("silent on")
        fault = wait_for(lambda: device.state() == tango.DevState.FAULT, 6)
        check("silence: FAULT within the poll and the time-out", fault, time.monotonic() - started)
        check("silence: Status says since when", "has not answered since" in device.status(), device.status())
        check("silence: settings INVALID",
              device.read_attribute("ChannelB_Delay").quality == tango.AttrQuality.ATTR_INVALID)
        try:
            device.write_attribute("ChannelB_Delay", 2e-9)
            check("silence: a write raises DevFailed", False)
        except tango.DevFailed as failure:
            check("silence: a write raises DevFailed", "not answered" in failure.args[0].desc,
                  failure.args[0].desc)
        mark = len(sim.lines())
        sim.control("silent off")
        back = wait_for(lambda: device.state() == tango.DevState.ON, 12)
        check("silence over: ON again", back, device.status())
        check("silence over: with a reading", ":PULS4:MUX?" in sim.lines()[mark:])
        every_attribute_equals_dump("M42 after the silence", server, sim, False, 4)

        # The port gone: UNKNOWN, then back by itself.
        sim.control("vanish")
        gone = wait_for(lambda: device.state() == tango.DevState.UNKNOWN, 8)
        check("a vanished port: UNKNOWN", gone, device.status())
        sim.stop()
        sim.start()
        back = wait_for(lambda: device.state() == tango.DevState.ON, 15)
        check("a port that is back: ON by itself", back, device.status())
    finally:
        if server:
            server.stop()
        sim.stop()


def test_m41(folder):
    sim = Sim("M414+", folder, "m414")
    server = None
    try:
        setup = [":PULS0:PER 0.0005", ":PULS0:MOD DCYC", ":PULS0:PCO 4", ":PULS0:EXT:MOD TRIG",
                 ":PULS0:EXT:POL HIGH", ":PULS3:STAT 1", ":PULS3:DEL 0.000000777", ":PULS3:OUTP:MOD ADJ",
                 ":PULS3:OUTP:AMPL 4", ":PULS3:SYNC CHB", ":PULS3:MUX 12"]
        check("setting up the M41 simulator", pulsectl(sim, "send", *setup).returncode == 0)
        # Without --generator: the port from the environment.
        server = Server(None, "2", env={"PULSETANGO_PORT": sim.link})
        # The M41 reads an amplitude only where the output is adjustable:
        # the others were never read and must say so.
        unread = ["Channel%s_Amplitude" % c for c in "ABD"]
        every_attribute_equals_dump("M41", server, sim, True, 4, invalid=unread)
    finally:
        if server:
            server.stop()
        sim.stop()


def test_no_port(folder):
    server = Server(os.path.join(folder, "nothing-here"), "3")
    try:
        device = server.device
        state = wait_for(lambda: device.state() == tango.DevState.UNKNOWN, 10)
        check("no generator: UNKNOWN", state, device.status())
        check("no generator: identity INVALID",
              device.read_attribute("Model").quality == tango.AttrQuality.ATTR_INVALID)
    finally:
        server.stop()


def main():
    with tempfile.TemporaryDirectory() as folder:
        for test in (test_m42, test_m41, test_no_port):
            try:
                test(folder)
            except Exception as failure:  # a test that broke counts as failed, the others still run
                check(test.__name__ + " ran to its end", False, repr(failure))
    print("%d passed, %d failed" % (results["passed"], results["failed"]))
    return 1 if results["failed"] or not results["passed"] else 0


if __name__ == "__main__":
    sys.exit(main())
