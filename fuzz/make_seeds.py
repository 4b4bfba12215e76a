#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora fuzz/corpus/<target>/: frames, replies, INI files,
tables and command lines as the tests and the simulated sensor use them.
Run it again after changing a target's input format: python3 fuzz/make_seeds.py
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def words(*ws):
    return b"".join(struct.pack(">H", w & 0xFFFF) for w in ws)


def frame(code, arg=0, data=()):
    """A 36-byte frame: sync 85, code, argument, 15 data words."""
    data = list(data)[:15] + [0] * (15 - len(data))
    return words(85, code, arg, *data)


# --- The far end's replies as fuzz/fuzz_line.h reads them ------------------

def reply(*pieces):
    """count, then per piece: kind, delay (x 10 ms), length, bytes."""
    out = bytes([len(pieces)])
    for kind, delay, body in pieces:
        out += bytes([kind, delay, len(body)]) + body
    return out


SILENCE = reply()


def frame_reply(code, arg=0, data=(), delay=0):
    # kind 1: the sync word 00 55, then the rest of the frame.
    return reply((1, delay, frame(code, arg, data)[2:]))


def in_pieces(code, data, cut, delay=3):
    """A frame cut in two raw pieces, the second one later."""
    f = frame(code, 0, data)
    return reply((0, 0, f[:cut]), (0, delay, f[cut:]))


PARA0 = [500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 1, 25]
PARA1 = [256, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 32767, 0]
FIRMWARE = b"K-VOR-MX Firmware V3.16 model 80 (simulated)".ljust(72, b"\0")
FOREIGN = b"K-VOR-PQ Firmware V3.16 model 80 (simulated)".ljust(72, b"\0")
HARDWARE = [1, 0, 0, 0, 1024, 2048, 0, 0, 316, 80, 1024]  # words 2..12
OLD_HARDWARE = [1, 0, 0, 0, 1024, 2048, 0, 0, 309, 80, 1024]
CL_HARDWARE = [4, 0, 0, 0, 512, 2048, 0, 0, 316, 20020, 1024]
MEASUREMENT = [1, 0, 1234, 1200, 1300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]


MEASURE_CSV = (
    b"seconds,leftEdge,rightEdge,measValue,measValueUm,hwTolerance,edgeCount,sideLevelA,"
    b"sideLevelB,actualPower,maxValue,minValue,outputState,aux14,aux15,millimetres\n"
    b"0.000153,299,505,505,50500,10,2,0,0,0,0,0,0,1,0,50.500\n"
    b"0.006421,300,506,506,50600,10,2,0,0,0,0,0,0,1,0,50.600\n")


def recorder(mode, increment, samples):
    """A recorder file as the Recorder page writes it: single-byte, CR LF."""
    columns = {2: "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES", 3: "M-VAL[\xb5m]\tM-VALUE\tEDGES"}
    lines = ["Date:\t18.12.2026", "Time:\t09:41:07", "Time-Increment[s]:\t%.6f" % increment,
             "Number of Samples:\t%d" % len(samples), "Offset-Value [\xb5m]:\t0",
             "Slope-Value [\xb5m/pixel]:\t1.000000",
             columns.get(mode, "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xb5m]")]
    lines += ["\t".join(str(v) for v in s) for s in samples]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def video_block(offset):
    return words(*[(offset + i) * 3 % 1024 for i in range(64)])


def connect(hardware=HARDWARE, blocks=True):
    """A connect sequence: dummy, echo, firmware, hardware, both blocks."""
    return (SILENCE + frame_reply(0x00AA) + reply((0, 0, FIRMWARE)) +
            frame_reply(10, hardware[0], hardware[1:]) +
            (frame_reply(2, 0, PARA0) + frame_reply(2, 1, PARA1) if blocks else b""))


# --- Seeds per target --------------------------------------------------------

def ini(*lines):
    return "".join(l + "\r\n" for l in lines).encode("cp1252")


STD_KEYS0 = ["Power", "Power-Mode", "Polarity", "Eval-Mode", "Eval-Begin", "Eval-End",
             "Teach-Value", "Upper-Tolerance", "Lower-Tolerance", "Average", "Trigger-Mode",
             "Analog-Out-Mode", "CCD-OP-Mode", "Hardware-Mode", "Video-Threshold"]
STD_KEYS1 = ["Trigger-Threshold", "RS-232-Mode", "RS-232-Baudrate", "Analog-Zoom-Mode",
             "Para5", "Para6", "Para7", "Para8", "Para9", "Para10", "Para11", "um-Slope",
             "um-Offset"]
CL_KEYS0 = STD_KEYS0[:12] + ["Analog-Zoom-Mode", "Video-Threshold", "Para15"]
CL_KEYS1 = STD_KEYS1[:3] + ["Para4"] + STD_KEYS1[4:]


def blocks(cl=False):
    k0, k1 = (CL_KEYS0, CL_KEYS1) if cl else (STD_KEYS0, STD_KEYS1)
    s0, s1 = ("PARA0-CL", "PARA1-CL") if cl else ("PARA0", "PARA1")
    lines = ["[%s]" % s0] + ["%s = %d" % (k, 10 * i + 1) for i, k in enumerate(k0)]
    lines += ["", "[%s]" % s1]
    lines += ["%s = %d" % (k, -5 if k == "um-Offset" else 1024 if k == "um-Slope" else i)
              for i, k in enumerate(k1)]
    return lines


def settings(hardware_type, cl=False, addresses=("192.168.3.100",)):
    history = ['IP History %d = "%s"' % (i, addresses[i] if i < len(addresses) else "")
               for i in range(10)]
    return ini("[CONNECTION]", "COM Port = 1", "BAUDRATE = 1", *history, "",
               "[APPLICATION]", "Panel max = 0", "Panel pos. x = 120", "Panel pos. y = 80", "",
               "[HARDWAREINFO]", "Hardware-Type = %d" % hardware_type, "", *blocks(cl))


def trace_line(seconds, direction, data, what):
    """A line as --trace writes it."""
    return b"%.6f %s %s  # %s\n" % (seconds, direction.encode(),
                                     " ".join("%02X" % b for b in data).encode(), what.encode())


def trace(*steps):
    return b"".join(trace_line(0.05 * i, d, data, what) for i, (d, data, what) in enumerate(steps))


TRACE_CONNECT = trace(
    ("TX", frame(0), "dummy frame"),
    ("TX", frame(5, 0, PARA0), "echo check"),
    ("RX", frame(0xAA, 0, PARA0), "reply to echo check: echo mark"),
    ("TX", frame(7), "firmware request"),
    ("RX", FIRMWARE, 'firmware text "K-VOR-MX Firmware V3.16 model 80 (simulated)"'),
    ("TX", frame(10), "hardware request"),
    ("RX", frame(10, CL_HARDWARE[0], CL_HARDWARE[1:]), "reply to hardware request"),
    ("TX", frame(2, 1, PARA1), "read PARA1 from RAM"),
    ("RX", frame(2, 1, PARA1), "reply to read PARA1 from RAM"))

TRACE_VIDEO = trace(
    ("TX", frame(8, 0, PARA0), "measurement request"),
    ("RX", b"\xff\x01", "no frame start: skipped"),
    ("RX", words(85, 8, *MEASUREMENT, 0), "measurement frame"),
    ("TX", frame(9, 64), "video block request, offset 64"),
    ("RX", video_block(64), "video block, offset 64"),
    ("TX", frame(18, 0, PARA0), "recorder request"),
    ("RX", frame(19, 0, MEASUREMENT), "recorder frame, triggered"))

SEEDS = {
    "fuzz_ini": {
        "settings.ini": settings(1),
        "long-value.ini": ini("[CONNECTION]", 'Address = "' + "a" * 80 + '"',
                              'Address Line0002 = "' + "b" * 20 + '"'),
        "damaged.ini": b"\xef\xbb\xbf; comment\r\n[PARA0\r\nPower = 1\r\n[PARA0]\nPower=\"42\"\r"
                       b"# x\n= 3\nPower = 7\n",
    },
    "fuzz_sensor_model": {
        "identify": frame(0) + frame(5) + frame(7) + frame(10) + frame(2, 0) + frame(2, 1),
        "live": frame(8, 0, PARA0) + frame(9, 0) + frame(9, 64) + frame(9, 128) + frame(9, 192),
        "settings": frame(1, 0, PARA0) + frame(3, 1, PARA1) + frame(6) + frame(11) +
                    frame(18, 0, PARA0),
        "flash": frame(101) + frame(102, 0, range(15)) + frame(190, 4),
    },
    "fuzz_receive": {
        # step 2: echo check, answered with the echo mark
        "echo": bytes([2]) + frame_reply(0x00AA),
        # step 1: a measurement frame behind 5 bytes of noise, 20 bytes of
        # surplus, in 3 pieces (delay, then cut and delay of the others): at
        # once, from 1/4 on 0.3 s late, from 3/4 on 0.6 s late
        "frame-in-pieces": bytes([1, 5]) + b"\x01\x02\x00\x03\x00" + bytes([0]) +
                           frame(8, 0, MEASUREMENT)[2:] + bytes([20]) + b"\xff" * 20 +
                           bytes([2, 0, 64, 30, 192, 60]),
        # steps 3, 4: GET RAM block 0 and SEND EEPROM block 1
        "get-send": bytes([3, 0, 0]) + frame_reply(2, 0, PARA0) + bytes([4, 1, 1]) +
                    frame_reply(3, 1, PARA1),
        # steps 6, 7: firmware text, hardware; 10, 8: notification off, video
        # block at 64
        "identify": bytes([6]) + reply((0, 0, FIRMWARE)) + bytes([7]) +
                    frame_reply(10, HARDWARE[0], HARDWARE[1:]) + bytes([10, 0, 8, 72]) +
                    reply((0, 1, video_block(64))),
        # step 5: a measurement frame in two pieces; step 9: idle 1 s
        "measure": bytes([5]) + in_pieces(8, MEASUREMENT, 17) + bytes([9, 50]),
        # step 0: a raw request of 72 bytes with the notification off (step 10)
        "raw": bytes([10, 0, 0, 7, 0, 4, 72, 0, 0]) + reply((0, 0, FIRMWARE[:40]),
                                                            (0, 5, FIRMWARE[40:])),
        # steps 11, 12: teach (with its two reads), reset
        "teach-reset": bytes([11]) + frame_reply(6, 0, PARA0) + frame_reply(2, 0, PARA0) +
                       frame_reply(2, 1, PARA1) + bytes([12]) + frame_reply(11),
    },
    "fuzz_identification": {
        "connect": connect(),
        "connect-cl": connect(CL_HARDWARE),
        "old-firmware": connect(OLD_HARDWARE, blocks=False),
        "foreign": SILENCE + frame_reply(0x00AA) + reply((0, 0, FOREIGN)),
        "echo-fails": SILENCE + frame_reply(5, 0, [1, 2, 3]),
        # then VIDEO (step 3): a measurement, four blocks, then silence
        "video": connect() + bytes([3]) + frame_reply(8, 0, MEASUREMENT) +
                 b"".join(reply((0, 0, video_block(o))) for o in (0, 64, 128, 192)),
        # then RUN (step 4): two measurements, the second in pieces
        "run": connect() + bytes([4]) + frame_reply(8, 0, MEASUREMENT) +
               in_pieces(8, MEASUREMENT, 20),
    },
    "fuzz_parameter_file": {
        "standard.ini": bytes([1]) + ini(*blocks()),
        "cl.ini": bytes([0x83]) + ini(*blocks(cl=True)),
        "partial.ini": bytes([2]) + ini("[para0]", "teach-value = 70000", '"Power" = 3',
                                        "Power = \"42\"", "[PARA1]", "um-Slope = -1"),
    },
    "fuzz_settings_file": {
        "standard.ini": settings(1),
        "cl.ini": settings(3, cl=True, addresses=("192.168.3.100", "10.1.2.3", "h\xb5st")),
        "no-type.ini": ini("[CONNECTION]", "COM Port = 300", "baudrate = 4",
                           'IP History 5 = "x"', "[PARA0]", "Teach-Value = 300"),
    },
    "fuzz_linearisation_file": {
        "eight": words(8) + b"".join(b"%d\r\n" % (1000 * i) for i in range(8)),
        "blanks-bom": words(4) + b"\xef\xbb\xbf 1\t\n\n65535\r2 \r\n3\nrest",
        "bad": words(3) + b"1\n-2\n3\n",
        "too-few": words(5) + b"1\n2\n",
    },
    "fuzz_series_file": {
        # byte 0: bit 0 set reads the bytes through a file on disk
        "recorder-mode0": b"\x01" + recorder(0, 0.01, [(505, 405, 605, 2, 5050), (507, 407, 607, 2, 5070)]),
        "recorder-mode1": b"\x00" + recorder(1, 0, [(505, 405, 605, 2, 5050)] * 3),
        "recorder-mode2": b"\x00" + recorder(2, 0.5, [(500, 400, 600, 2, 0), (498, 398, 598, 2, 0)]),
        "recorder-mode3": b"\x01" + recorder(3, 1, [(512, 412, 612, 1, 5120)]),
        "recorder-utf8-lf": b"\x00" + recorder(0, 0.25, [(1, 2, 3, 4, 5)]).decode("cp1252").encode("utf-8").replace(b"\r\n", b"\n"),
        "recorder-cut": b"\x00" + recorder(0, 0.01, [(505, 405, 605, 2, 5050), (507, 407, 607, 2, 5070)])[:-6],
        "measure-csv": b"\x01" + MEASURE_CSV,
        "roll-csv": b"\x00" + b"x,upperLimit,lowerLimit,setPoint,measValue,analog1,analog2\n"
        + b"3,0,0,0,0,0,0\n2,600,400,500,505,505,505\n1,600,400,500,512,512,512\n0,610,410,510,498,498,498\n",
        "video-csv": b"\x00" + b"x,intensity,videoThreshold\n0,12,100\n4,15,100\n",
        "garbage": b"\x00\x7fELF\x02\x01\x01\x00\x00\x00",
    },
    "fuzz_cp1252": {
        "latin": "K-VOR µm 192.168.3.100 €".encode("cp1252"),
        "utf8": "K-VOR µm € ‰ – ÿ".encode("utf-8"),
        "malformed": b"\xc0\xaf\xe0\x80\xed\xa0\x80\xf4\x90\x80\x80\xf0\x9f\x98",
    },
    "fuzz_command_line": {
        "port": b"--port\x001=/dev/ttyUSB0\x00--port=2=/dev/ttyS1",
        "simulate": b"--simulate=model=20020,pixels=512\x00--settings\x00/tmp/x.ini",
        "flags": b"--version\x00-h\x00--simulate",
    },
    "fuzz_trace_reader": {
        "connect.txt": TRACE_CONNECT,
        "video.txt": TRACE_VIDEO,
        # CRLF line ends, a blank line, a note, and a cut last line
        "damaged.txt": TRACE_CONNECT.replace(b"\n", b"\r\n", 3) + b"\n  \nnote\n" +
                       TRACE_VIDEO[:150],
        # as a script: a request, its reply, a raw block of 300 bytes
        "script": bytes([0, 0, 5]) + frame(10)[:36] + bytes([1, 0, 6]) + frame(10, 4)[:36] +
                  bytes([0x82, 0, 7, 1, 44]) + bytes(range(256)) + bytes(44),
    },
    "fuzz_sim_options": {
        "model": b"model=10080,pixels=4096,firmware=316",
        "faults": b"fault=silent-after:10,fault=garbage,baud=4,line-speed,delay-ms=5",
        "list": b"text=K-VOR-PQ\x00fault=video-short\x00trigger-hz=2.5\x00seed=7",
    },
}


def main():
    for target, files in SEEDS.items():
        folder = os.path.join(CORPUS, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
