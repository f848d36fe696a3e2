#!/usr/bin/python3
"""pulsetango's latencies against the serial exchange.

Usage: tango_bench.py PULSETANGO PULSEGEN_SIM [ROUNDS]

The exchange: one line and its reply on a simulated M424's line at 115200
baud, measured on a simulator of its own, plus the 30 ms pause every line of
the program keeps after the previous exchange. Figures, each with its limit
and a verdict:
- a write: from the client's write_attribute to its line in the simulator's
  transcript (the simulator stamps each line with the same monotonic clock);
  limit 1.05 x the exchange, median of ROUNDS writes spread over the poll;
- a poll's event: from a run on the simulator's front panel to the State
  change event at the client; limit one poll (1 s) plus one exchange, the
  worst of ROUNDS;
- a write's event at a second client: from write_attribute to the change
  event; limit two exchanges (the write's own and one more), median.
Exit code 0 only when every verdict passes. Everything runs on this machine:
the server listens on 127.0.0.1 only.
"""

import os
import select
import socket
import statistics
import subprocess
import sys
import tempfile
import termios
import threading
import time

import tango

PULSETANGO, SIM = sys.argv[1:3]
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 20
PAUSE_S = 0.030
POLL_S = 1.0
verdicts = {"pass": 0, "FAIL": 0}


def figure(name, measured, limit, context=False):
    if context:
        print("%-44s %9.2f ms  (context)" % (name, measured * 1e3))
        return
    ok = measured is not None and measured <= limit
    verdict = "pass" if ok else "FAIL"
    verdicts[verdict] += 1
    shown = "not measured" if measured is None else "%9.2f ms" % (measured * 1e3)
    print("%-44s %s  limit %9.2f ms  ratio %5.3f  %s" % (name, shown, limit * 1e3,
                                                           (measured or 0) / limit, verdict), flush=True)


def start_sim(folder, name):
    link = os.path.join(folder, name)
    transcript = link + ".log"
    proc = subprocess.Popen([SIM, "--model", "M424", "--link", link, "--transcript", transcript],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    proc.stdout.readline()
    deadline = time.monotonic() + 5
    while not os.path.exists(link) and time.monotonic() < deadline:
        time.sleep(0.05)
    return proc, link, transcript


def control(proc, line):
    proc.stdin.write(line + "\n")
    proc.stdin.flush()
    proc.stdout.readline()


def wire_exchange(link, rounds):
    """Median time of one query and its reply on the line, at 115200 baud, raw."""
    fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
    try:
        attrs = termios.tcgetattr(fd)
        attrs[0] = attrs[1] = attrs[3] = 0
        attrs[2] = termios.CS8 | termios.CREAD | termios.CLOCAL
        attrs[4] = attrs[5] = termios.B115200
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        times = []
        for _ in range(rounds):
            started = time.monotonic()
            os.write(fd, b":PULS1:DEL?\r\n")
            reply = b""
            while not reply.endswith(b"\r") and time.monotonic() - started < 3:
                ready, _, _ = select.select([fd], [], [], 0.5)
                if ready:
                    reply += os.read(fd, 256)
            times.append(time.monotonic() - started)
            time.sleep(PAUSE_S)
        return statistics.median(times)
    finally:
        os.close(fd)


def transcript_times(transcript, text):
    """Monotonic times (s) of the lines that are `text`."""
    stamps = []
    with open(transcript, encoding="latin-1") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t", 2)
            if len(parts) == 3 and parts[2] == text:
                stamps.append(float(parts[0]) / 1e3)
    return stamps


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    procs = []
    with tempfile.TemporaryDirectory() as folder:
        try:
            base, base_link, _ = start_sim(folder, "baseline")
            procs.append(base)
            exchange = wire_exchange(base_link, ROUNDS) + PAUSE_S
            figure("the exchange (wire + 30 ms pause)", exchange, 0, context=True)

            sim, link, transcript = start_sim(folder, "generator")
            procs.append(sim)
            port = free_port()
            server = subprocess.Popen([PULSETANGO, "bench", "-nodb", "-ORBendPoint", "giop:tcp:127.0.0.1:%d" % port,
                                       "-dlist", "lab/pulse/1", "--generator", link],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            procs.append(server)
            name = "tango://127.0.0.1:%d/lab/pulse/1#dbase=no" % port
            device = None
            deadline = time.monotonic() + 40
            while device is None and time.monotonic() < deadline:
                try:
                    device = tango.DeviceProxy(name)
                    device.ping()
                except tango.DevFailed:
                    device = None
                    time.sleep(0.5)
            if device is None:
                figure("the server started", None, 1)
                return 1
            wait_on = time.monotonic() + 20
            while device.state() != tango.DevState.ON and time.monotonic() < wait_on:
                time.sleep(0.2)

            # Writes, each at another point of the poll's second.
            latencies = []
            for k in range(ROUNDS):
                delay = (k + 1) * 1e-6
                line = ":PULS2:DEL %.11f" % delay
                started = time.monotonic()
                device.write_attribute("ChannelB_Delay", delay)
                on_wire = transcript_times(transcript, line)
                if on_wire:
                    latencies.append(on_wire[-1] - started)
                time.sleep(POLL_S / ROUNDS * 1.7)
            figure("write_attribute to its line on the wire (median)",
                   statistics.median(latencies) if len(latencies) == ROUNDS else None, 1.05 * exchange)
            figure("write_attribute to its line on the wire (worst)", max(latencies), 0, context=True)

            # Events of the poll: a run from the front panel.
            states = []
            lock = threading.Lock()

            def on_state(event):
                if not event.err:
                    with lock:
                        states.append((time.monotonic(), event.attr_value.value))

            subscription = device.subscribe_event("State", tango.EventType.CHANGE_EVENT, on_state)
            worst = 0.0
            measured = 0
            for k in range(max(3, ROUNDS // 4)):
                for command, state in (("run", tango.DevState.RUNNING), ("stop", tango.DevState.ON)):
                    time.sleep(0.37 * (k % 3))
                    started = time.monotonic()
                    control(sim, command)
                    deadline = started + 5
                    arrived = None
                    while arrived is None and time.monotonic() < deadline:
                        with lock:
                            arrived = next((t for t, s in states if t >= started and s == state), None)
                        time.sleep(0.005)
                    if arrived is not None:
                        worst = max(worst, arrived - started)
                        measured += 1
            device.unsubscribe_event(subscription)
            figure("front-panel run to the State event (worst)", worst if measured else None, POLL_S + exchange)

            # A write's event at another client.
            values = []
            other = tango.DeviceProxy(name)

            def on_delay(event):
                if not event.err and event.attr_value is not None:
                    values.append((time.monotonic(), event.attr_value.value))

            subscription = other.subscribe_event("ChannelC_Delay", tango.EventType.CHANGE_EVENT, on_delay)
            event_latencies = []
            for k in range(ROUNDS):
                delay = (k + 1) * 2e-6
                started = time.monotonic()
                device.write_attribute("ChannelC_Delay", delay)
                deadline = started + 3
                arrived = None
                while arrived is None and time.monotonic() < deadline:
                    arrived = next((t for t, v in values if t >= started and abs(v - delay) < 1e-12), None)
                    time.sleep(0.002)
                if arrived is not None:
                    event_latencies.append(arrived - started)
                time.sleep(0.05)
            other.unsubscribe_event(subscription)
            figure("write to the change event at another client (median)",
                   statistics.median(event_latencies) if len(event_latencies) == ROUNDS else None,
                   2 * exchange)
        finally:
            for proc in reversed(procs):
                if proc.poll() is None:
                    proc.terminate()
                    try:
                        proc.wait(10)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
    print("%d passed, %d failed" % (verdicts["pass"], verdicts["FAIL"]))
    return 0 if verdicts["FAIL"] == 0 and verdicts["pass"] > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
