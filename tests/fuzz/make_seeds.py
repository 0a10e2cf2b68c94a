#!/usr/bin/env python3
"""Writes the seed corpus of program_fuzz into corpus/program.

An input is a 7-byte header (machine, display, command tail and cursor
row, NUL device and cursor column, file
kind and size, file content, faults and free space), the bytes of the
faults chosen, then the keys (or the bytes of redirected standard input);
tests/fuzz/fuzz_setup.cpp decodes it.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "program")

STDIN, STDOUT, BASIC_KEYBOARD = 0x10, 0x20, 0x08
SIZES = {194309: 0, 187504: 1, 187509: 6, 187519: 16, 187520: 17, 187503: 19, 0: 21, 1000: 23}
KINDS = {"file": 0, "read-only": 3, "missing": 4, "folder": 5, "held": 6, "locked": 7}
CONTENT = {"pattern": 0, "lower": 3, "patched": 4, "near": 5, "none": 6, "shifted": 7}
FUNCTIONS = {0x3D: 0, 0x3F: 1, 0x40: 2, 0x42: 3, 0x3E: 4, 0x44: 5, 0x47: 6, 0x45: 7}
OPERATIONS = {"open": 0, "read": 1, "write": 2, "seek": 3, "close": 4, "directory": 5, "short-write": 6}


def header(machine=0, display=0, row=0, col=0, kind="file", size=194309, content="pattern",
           detail=0, free=0, critical=None, drive=None, buffers=False, write_protected=False):
    faults = (1 if critical else 0) | (2 if drive else 0) | free << 2 | (0x20 if buffers else 0) | (0x40 if write_protected else 0)
    h = bytes([machine, display, row, col, KINDS[kind] | SIZES[size] << 3,
               CONTENT[content] | detail << 3, faults])
    if critical:
        ah, code, skip = critical
        h += bytes([FUNCTIONS[ah] | skip << 3, code, 0])
    if drive:
        op, value, skip = drive
        h += bytes([OPERATIONS[op] | skip << 3, value, 0])
    return h


def repeat(n, c):
    return bytes([0xFD, n, ord(c)])


ENTER, BREAK, GROUP = b"\r", b"\x00\x00", b"\xff"
HOME, END, LEFT, RIGHT, DEL, INS = b"\x00\x47", b"\x00\x4f", b"\x00\x4b", b"\x00\x4d", b"\x00\x53", b"\x00\x52"

SEEDS = {
    "yes": header() + b"Y" + ENTER,
    "yes-lower": header() + b"y" + ENTER,
    "no": header() + b"N" + ENTER,
    "empty": header() + ENTER,
    "yes-blanks": header() + b"  Y  " + ENTER,
    "yes-quoted": header() + b'" Y "' + ENTER + b'"Y"' + ENTER,
    "redo": header() + b"Y,N" + ENTER + GROUP + b"Y" + ENTER,
    "long-not-y": header() + repeat(240, " ") + repeat(16, "N") + b"Y" + ENTER,
    "long-paste": header() + repeat(255, "a") + repeat(45, "b") + ENTER,
    "typed-one-by-one": header() + b"\xff".join([b" "] * 20) + GROUP + b"Y" + GROUP + ENTER,
    "edited": header() + b"N" + GROUP + HOME + b"Y" + DEL + INS + b"x\x08" + END + ENTER,
    "tab-right-words": header() + b"ab cd\t" + b"\x02\x02\x06" + RIGHT + RIGHT + b"\x05\x1b" + b"Y" + ENTER,
    "break": header() + b"Y" + BREAK,
    "ctrl-c": header() + b"Y\x03",
    "keys-run-out": header() + b"Yes",
    "stdin": header(STDIN) + b"Y\r\n",
    "stdin-no-end": header(STDIN) + b"Y",
    "stdin-control": header(STDIN) + b"\x00\xfe\x07N\x08Y\r",
    "stdout": header(STDOUT) + b"Y" + ENTER,
    "both": header(STDIN | STDOUT) + b" y\r",
    "both-long": header(STDIN | STDOUT) + repeat(250, "x") + repeat(20, "y") + b"\r",
    "stdin-nul": header(STDIN, col=0x80),
    "stdout-nul": header(STDOUT, col=0x80) + b"Y" + ENTER,
    "full-line-refuses-a-batch": header() + repeat(255, "a") + GROUP + b"bc" + GROUP + ENTER,
    "basic-keyboard": header(BASIC_KEYBOARD) + b"Y\xe0\x4b\x00\x85" + ENTER,
    "read-only": header(kind="read-only") + b"Y" + ENTER,
    "read-only-no-pattern": header(kind="read-only", content="none") + b"Y" + ENTER,
    "missing": header(kind="missing") + b"Y" + ENTER,
    "folder": header(kind="folder") + b"Y" + ENTER,
    "held": header(kind="held") + b"Y" + ENTER,
    "locked": header(kind="locked") + b"Y" + ENTER,
    "lower-pattern": header(content="lower") + b"Y" + ENTER,
    "patched-already": header(content="patched") + b"Y" + ENTER,
    "near-miss": header(content="near", detail=2) + b"Y" + ENTER,
    "shifted": header(content="shifted") + b"Y" + ENTER,
    "size-187509": header(size=187509) + b"Y" + ENTER,
    "size-187519": header(size=187519) + b"Y" + ENTER,
    "size-187520": header(size=187520) + b"Y" + ENTER,
    "size-187503": header(size=187503) + b"Y" + ENTER,
    "size-0": header(size=0) + b"Y" + ENTER,
    "full-disk": header(size=187509, free=5) + b"Y" + ENTER,
    "write-protected": header(critical=(0x40, 0x00, 0)) + b"Y" + ENTER,
    "not-ready-at-read": header(critical=(0x3F, 0x02, 0)) + b"Y" + ENTER,
    "critical-at-close": header(critical=(0x3E, 0x0A, 0)) + b"Y" + ENTER,
    "critical-at-open": header(critical=(0x3D, 0x07, 0)) + b"Y" + ENTER,
    "critical-at-commit": header(critical=(0x45, 0x02, 0)) + b"Y" + ENTER,
    "critical-at-end-close": header(critical=(0x3E, 0x02, 1)) + b"Y" + ENTER,
    "critical-at-close-after-report": header(critical=(0x3E, 0x02, 0), drive=("read", 0, 0)) + b"Y" + ENTER,
    "refused-open": header(drive=("open", 0, 0)) + b"Y" + ENTER,
    "short-write": header(drive=("short-write", 3, 0)) + b"Y" + ENTER,
    "failing-close": header(drive=("close", 1, 0)) + b"Y" + ENTER,
    "failing-seek": header(drive=("seek", 0, 1)) + b"Y" + ENTER,
    "no-directory": header(drive=("directory", 0, 0)) + b"Y" + ENTER,
    "disk-buffers": header(buffers=True) + b"Y" + ENTER,
    "disk-buffers-critical-at-commit": header(buffers=True, critical=(0x45, 0x00, 0)) + b"Y" + ENTER,
    "write-protected-floppy": header(buffers=True, write_protected=True) + b"Y" + ENTER,
    "write-protected-read-only": header(kind="read-only", buffers=True, write_protected=True) + b"Y" + ENTER,
    "write-protected-no-pattern": header(buffers=True, write_protected=True, content="none") + b"Y" + ENTER,
    "usage": header(row=0x40) + b"Y" + ENTER,
    "usage-redirected": header(STDOUT, row=0xC0),
    "usage-on-dos-2-05": header(7, row=0x40),
    "not-usage": header(row=0x80) + b"Y" + ENTER,
    "dos-2-05": header(7) + b"Y" + ENTER,
    "dos-1": header(0x87) + b"Y" + ENTER,
    "dos-3-00": header(4, kind="held") + b"Y" + ENTER,
    "dos-2-10": header(6, kind="held") + b"Y" + ENTER,
    "cga-40-columns": header(0, 0x02 | 2 << 2, 5, 39) + b"Y" + ENTER,
    "mda": header(0, 0x03, 24, 79) + b"Y" + ENTER,
    "ega-43-rows": header(0, 0x01 | 1 << 5, 42, 0) + b"Y" + ENTER,
    "vga-50-rows-last-row": header(0, 2 << 5, 49, 10) + b"Y" + ENTER,
    "graphics-mode": header(0, 6 << 2) + b"Y" + ENTER,
    "odd-cursor": header(0, 0x80, 3, 1) + b"N" + ENTER,
    "key-line": header() + b"\x14N\x14" + ENTER,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
