#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/.

The loaders and visit targets read their input through libFuzzer's
FuzzedDataProvider, which takes strings from the front of the input and
numbers from the back; Seed builds inputs in that layout."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.front = b""
        self.back = []  # in the order they are consumed

    def string(self, text):  # ConsumeRandomLengthString, ended by a backslash and another byte
        self.front += text.replace(b"\\", b"\\\\") + b"\\x"

    def byte(self, value):  # ConsumeIntegralInRange over a range of at most 256 values (value - min)
        self.back.append(value & 0xFF)

    def bool(self, value):
        self.byte(1 if value else 0)

    def int16(self, value):  # ConsumeIntegral<int16_t>: most significant byte first
        raw = (value + 32768) & 0xFFFF
        self.back += [raw >> 8, raw & 0xFF]

    def data(self):
        return self.front + bytes(reversed(self.back))


def write(target, name, data):
    directory = os.path.join(HERE, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def chain(alias, level, ansi, end=b"\r\n"):
    lines = [b"0"] * 21
    lines[1], lines[10], lines[13] = alias, str(level).encode(), str(ansi).encode()
    return end.join(lines) + end


def dropfiles():
    write("dropfile", "chain_crlf", chain(b"Big Bomber", 10, 1))
    write("dropfile", "chain_lf", chain(b"Red Ryder", 254, 0, b"\n"))
    write("dropfile", "chain_long_alias", chain(b"X" * 120, -5, 7))
    doorsys = [b"0"] * 52
    doorsys[9], doorsys[14], doorsys[19], doorsys[35] = b"Real Name", b"30", b"GR", b"Alias"
    write("dropfile", "doorsys", b"\r\n".join(doorsys) + b"\r\n\x1a")
    door32 = [b"2", b"5", b"38400", b"BBS", b"1", b"Real Name", b"Handle", b"100", b"60", b"1", b"1"]
    write("dropfile", "door32", b"\r\n".join(door32) + b"\r\n")
    dorinfo = [b"BBS", b"SYSOP", b"", b"COM0", b"0", b"0", b"JOHN", b"SMITH", b"TOWN", b"1", b"50", b"60", b"-1"]
    write("dropfile", "dorinfo", b"\r\n".join(dorinfo) + b"\r\n")
    write("dropfile", "empty", b"")


def dropfileformats():
    doorsys = [b"0"] * 52
    doorsys[9], doorsys[14], doorsys[19], doorsys[35] = b"Real Name", b"254", b"GR", b"Alias"
    doorsys[32], doorsys[33] = b"C:\\" + b"P" * 900, b"D:\\" + b"Q" * 900  # the alias lands past byte 1024
    write("dropfile_formats", "doorsys_long_paths", b"\r\n".join(doorsys) + b"\r\n")
    door32 = [b"2", b"7", b"38400", b"Mystic", b"1", b"Real Name", b"", b"100", b"60", b"1", b"1"]
    write("dropfile_formats", "door32_socket", b"\n".join(door32) + b"\x1a")
    dorinfo = [b"BBS", b"SYSOP", b"", b"COM0", b"0", b"0", b"JOHN", b"DOE", b"TOWN", b"1", b"50", b"60", b"-1"]
    write("dropfile_formats", "dorinfo_cr", b"\r".join(dorinfo))
    write("dropfile_formats", "past_4096", b"\r\n".join([b"x" * 500] * 9) + b"\r\nlate\r\n")


def telnetstreams():
    iac = b"\xff"
    write("telnet", "clean", b"Big Bomber\r\n8")
    write("telnet", "negotiations", iac + b"\xfb\x01" + iac + b"\xfb\x03" + iac + b"\xfd\x18" + iac + b"\xfd\x1f\r\x00")
    write("telnet", "window_size", iac + b"\xfa\x1f\x00\x50\x00\x18" + iac + b"\xf0[")
    write("telnet", "escaped_255", b"31" + iac + iac + b"\r\n")
    write("telnet", "unclosed_subnegotiation", iac + b"\xfa\x18\x00ANSI" + iac + b"\xfb\x01k")
    write("telnet", "commands_alone", iac + b"\xf1" + iac + b"\xf6" + iac + b"\xf9")


def numbers():
    for name, text in [("negative", b"  -123"), ("largest", b"+32767"), ("wraps", b"65536"), ("huge", b"9" * 40),
                       ("words", b"abc"), ("blanks", b"\t\n 7x"), ("sign_only", b"-"), ("lowest", b"-32768")]:
        write("toint16", name, text)


def loaders():
    for name, present, sizes in [("all_whole", 7, (4141, 7562, 60)), ("no_squels", 3, (4141, 7562, 0)),
                                 ("short", 7, (4040, 100, 7)), ("long", 7, (4200, 7600, 80)),
                                 ("no_players", 2, (0, 7562, 60))]:
        seed = Seed()
        seed.byte(present)
        for size, fill in zip(sizes, (b"P", b"O", b"S")):
            seed.string((fill * size)[:size])
        write("loaders", name, seed.data())


def visit(name, keys, who=2, level=10, ansi=False, day=15, kinds=(3, 3, 3), consistent=True, alias=None):
    seed = Seed()
    seed.bool(consistent)
    for kind in kinds:
        seed.byte(kind)
        if kind >= 3:
            seed.byte(0)  # no bytes changed
    seed.byte(who)
    if alias is not None:
        seed.string(alias)
    if level == 254:
        seed.bool(True)
    else:
        seed.bool(False)
        seed.int16(level)
    seed.bool(ansi)
    seed.byte(day - 1)
    for key in keys:
        seed.byte(key)
    write("visit", name, seed.data())


def visits():
    menu = b"\r\r"  # title, top killers
    visit("leave_at_once", menu + b"8")
    # Bob stands with his target Cat, beside pistol #10; he carries two flamethrowers.
    visit("hotel_take_kill_leave", menu + b"7" + b"T10\r\r" + b"I\r" + b"K24\r\r\r" + b"Lyn\r\r" + b"Q8", who=3)
    visit("hotel_walk", menu + b"7" + b"W" + b"N" + b"S" + b"E" + b"U\r" + b"D\r" + b"x\r" + b"Q8", who=4)
    visit("operator", menu + b"]\r[500\r\r4\r6\r8", who=0, level=254, ansi=True)
    visit("register", menu + b"3y\r\r7\rQ8", who=8, alias=b"Newcomer")
    visit("squeals", menu + b"51\r\r52y1\r55\r\r\r3" + b"8", who=2)
    visit("texts", menu + b"1\r\r\r2" + b"1\r2\r3\r4\r" + b"5\r" + b"8", who=4)
    visit("idle_timeout", menu + bytes([0xFF, 119]), who=1)
    visit("hang_up_in_the_hotel", menu + b"7\rN", who=6)
    visit("no_objects_file", b"", kinds=(3, 0, 3))
    visit("no_squel_file", menu + b"8", kinds=(3, 3, 0))
    visit("cut_files", menu + b"7\rNT", kinds=(2, 2, 2), consistent=False)


if __name__ == "__main__":
    dropfiles()
    dropfileformats()
    telnetstreams()
    numbers()
    loaders()
    visits()
