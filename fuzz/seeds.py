#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/.

The text targets get replies and files in the real formats; the number and
spin-model targets read their input through libFuzzer's FuzzedDataProvider,
so their seeds are encoded here the way the provider takes them apart
(integers from the end of the input, most significant byte first).
Run it again after changing a target's input layout."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


class Provider:
    """Builds an input for FuzzedDataProvider in consumption order."""

    def __init__(self):
        self.chunks = []

    def integral(self, value, low, high):
        span = high - low
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        self.chunks.append((value - low).to_bytes(count, "little"))
        return self

    def boolean(self, value):
        return self.integral(1 if value else 0, 0, 255)

    def data(self):
        return b"".join(reversed(self.chunks))


# --- identity replies -------------------------------------------------------
identities = [
    b"LK,M424,1234,1.2.3-4.5.6", b"OSV,V12-8,77,2.0-1.1", b"M414+-5678-3.1", b"LK,M424,01234,1.0-1.0",
    b"LK, M424,1234,1.0-1.0", b"LK,M424,12A4,1.0-1.0", b"LK,M424,1234,1.0", b"LK,M424,12", b"LK,M424,123",
    b"LK ,M428  ,  42 ,7.0 -8.0", b"LK,M434,+77,1.0-2.0", b"LK,M424,77\t,1.0-2.0", b"LK,M424,12\x0034,1.0-2.0",
    b"LK,M424,\xa077,1.0-2.0", b"M418+-2147483648-9.9", b"XY,M312,1,a-b",
]
for i, reply in enumerate(identities):
    write("fuzz_identity", "idn%02d" % i, reply)

# --- replies as the port hands them over ------------------------------------
replies = [
    b"1\r", b"0\r", b"1.5E-3\r", b"1,5\r", b"0.000000100000\r", b"BURS\r", b"SING\r", b"-7\r\n", b" 42 \r",
    b"9000000000\r", b"4294967295\r", b"1\x00X\r", b"\xa012\r", b"12\x85\r", b"1\r2\r", b"<CR>\r",
    b"LK,M428,1234,1.2.3-4.5.6\r", b"\x1b[2J\xff\r", b"2147483648\r", b"1e400\r",
]
for i, reply in enumerate(replies):
    write("fuzz_replies", "reply%02d" % i, reply)

# --- settings files ----------------------------------------------------------
lines = [
    "// 14/12/2026,10:08:35",
    "// Larkspire Model M422  SW Version: 1.0.0.0 ComPort: 3 Baud: 115200",
    "// Serial Number: 1234", "// Firmware Ver: 1.2.3", "// FPGA Ver: 4.5.6",
    ":PULS0:COUN:STAT 0", ":PULS0:PER 0.001", ":PULS0:BCO 1", ":PULS0:MOD NORM", ":PULS0:PCO 1", ":PULS0:OCO 1",
    ":PULS0:TRIG:MODE DIS", ":PULS0:TRIG:EDG RIS", ":PULS0:TRIG:LEV 2.5", ":PULS0:GATE:MOD DIS",
    ":PULS0:GATE:LOG HIGH", ":PULS0:GATE:LEV 2.5", ":SYST:AUT 0", ":PULS0:ICL SYS", ":PULS0:OCL 10",
]
for n in (1, 2):
    lines += [":PULS%d:STAT 1" % n, ":PULS%d:WIDT 1E-7" % n, ":PULS%d:DEL 2.5E-10" % n, ":PULS%d:SYNC T0" % n,
              ":PULS%d:POL NORM" % n, ":PULS%d:MUX %d" % (n, n)]
saved = "".join(line + "\r\n" for line in lines).encode("latin-1")
write("fuzz_settings_file", "saved_m422", saved)
write("fuzz_settings_file", "lf_only", saved.replace(b"\r\n", b"\n"))
write("fuzz_settings_file", "cr_only", saved.replace(b"\r\n", b"\r"))
write("fuzz_settings_file", "utf8_bom", b"\xef\xbb\xbf" + saved)
write("fuzz_settings_file", "utf16le_bom", b"\xff\xfe" + saved.decode("latin-1").encode("utf-16-le"))
write("fuzz_settings_file", "utf16be_bom", b"\xfe\xff" + saved.decode("latin-1").encode("utf-16-be"))
write("fuzz_settings_file", "demo", b"// 14/12/2026,10:08:35\r\n")
write("fuzz_settings_file", "edited", b":PULS1:WIDT 0.000001 // new width\r\n\r\n:PULS1:DEL 1\xe9")

# --- number texts: raw bits of real values, then the decimals ---------------
values = [0.0, -0.0, 1e-7, 2.5e-10, 0.00005, 0.0001, 0.001, 1e15, 999999999999999.9, 123456789012345.6, -123.456,
          2.5e-9, 0.1 + 0.2, 4000000000.0, 1.7976931348623157e308, 5e-324, float("inf"), float("nan")]
for i, x in enumerate(values):
    bits = struct.unpack("<Q", struct.pack("<d", x))[0]
    p = Provider().boolean(True).integral(bits, 0, 2**64 - 1).integral([9, 11, 2, 0][i % 4], 0, 18)
    write("fuzz_number_text", "value%02d" % i, p.data())

# --- spin model: operation sequences -----------------------------------------
OPS = {"value": 0, "set": 1, "min": 2, "max": 3, "increment": 4, "decimals": 5, "base": 6, "separator": 7,
       "select": 8, "move": 9, "type": 10, "up": 11, "down": 12, "rightzero": 13}
SEPARATORS = [0, ",", "'", " ", ".", "5", "a", "-", "+", "_", 0xA0, "Z"]


def op(p, name):
    return p.integral(OPS[name], 0, 15)


def decimal_value(p, whole, scale):
    p.integral(1, 0, 3).integral(whole, -9999999999, 9999999999).integral(scale, 0, 12)


def spin(decimals, separator, whole, scale, actions):
    p = Provider()
    op(p, "decimals").integral(decimals, -5, 30)
    op(p, "separator").integral(SEPARATORS.index(separator), 0, len(SEPARATORS))
    op(p, "value")
    decimal_value(p, whole, scale)
    for action in actions:
        kind = action[0]
        op(p, kind)
        if kind == "select":
            if -25 <= action[1] <= 25:
                p.boolean(False).integral(action[1], -25, 25)
            else:
                p.boolean(True).integral(action[1], -2**31, 2**31 - 1)
        elif kind == "move":
            p.boolean(action[1] > 0)
        elif kind == "type":
            p.boolean(True).integral(action[1], 0, 9)
        elif kind in ("min", "max", "increment"):
            decimal_value(p, action[1], action[2])
    return p.data()


# A negative grouped value: the sign selected, a digit typed there.
write("fuzz_spin_model", "negative_grouped_sign", spin(2, ",", -123456, 3, [("select", 3), ("type", 5)]))
write("fuzz_spin_model", "negative_whole_groups", spin(0, ",", -123456, 0, [("select", 6), ("type", 7)]))
write("fuzz_spin_model", "left_of_the_sign", spin(2, ",", -9995, 1, [("select", 2), ("move", 1), ("move", 1),
                                                                        ("type", 3)]))
# Positions far outside a double.
write("fuzz_spin_model", "select_int_max", spin(2, ",", 5, 0, [("select", 2**31 - 1), ("up",)]))
write("fuzz_spin_model", "select_past_308", spin(2, 0, 5, 0, [("select", 2**31 - 1), ("down",), ("select", -2**31)]))
# A channel delay: twelve decimals, bounds, a step of 1e-8, typing and zeroing.
write("fuzz_spin_model", "channel_delay", spin(12, ",", 1, 0, [("max", 1000, 0), ("min", -1000, 0),
                                                                ("increment", 1, 8), ("move", 1), ("type", 4),
                                                                ("select", 2), ("rightzero",)]))
write("fuzz_spin_model", "millions_placeholders", spin(2, ",", 12345, 1, [("select", 6), ("type", 2), ("move", -1)]))

# A network client's bytes: the first byte sets the size of the reads.
for name, data in [
    ("idn_crlf", b"\x05*IDN?\r\n"),
    ("mixed_ends", b"\x01*IDN?\r:PULS1:DEL 1e-6\n:PULS2:DEL?\r\n\r\n&STATUS?\n"),
    ("crlf_split", b"\x05*IDN?\r\n:PULS0:PER 0.001\r"),
    ("panel_commands", b"\x03&LOCK 2500\n&WAIT 100\n&DROP\n&UNLOCK\n&HELP?\n&lock 600001\n&\n"),
    ("long_line", b"\x10" + b"A" * 80 + b"\r\n*RCL 3\n"),
    ("long_unfinished", b"\x07:PULSE2:DELAY " + b"9" * 70),
    ("binary", b"\x02" + bytes(range(256))),
    ("long_forms", b"\x0bpulse3:width 2.5e-6;:PULS0:GATE:MODE PULS\n:PULS0:ICL:MOD EXT\n*rst\n"),
]:
    write("fuzz_client_lines", name, data)
