#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/.

The loaders and visit targets read their input through libFuzzer's
FuzzedDataProvider, which takes strings from the front of the input and
numbers from the back; Seed builds inputs in that layout."""
import json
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
        self.integral(value, -32768, 2)

    def integral(self, value, low, size):  # ConsumeIntegralInRange(low, ..) over `size` bytes
        raw = value - low
        self.back += [(raw >> (8 * i)) & 0xFF for i in reversed(range(size))]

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


def repairseed(name, players, objects, squels):
    """Each file: None (missing), bytes (arbitrary), an int (the base image cut
    to that size) or a list of (offset, byte) changes to the base image."""
    seed = Seed()
    for spec, size in zip((players, objects, squels), (4141, 7562, 60)):
        if spec is None:
            seed.byte(0)
        elif isinstance(spec, bytes):
            seed.byte(1)
            seed.string(spec)
        elif isinstance(spec, int):
            seed.byte(2)
            seed.integral(spec, 0, 2 if size > 255 else 1)
        else:
            seed.byte(3)
            seed.byte(len(spec))
            for offset, value in spec:
                seed.integral(offset, 0, 2 if size > 256 else 1)
                seed.byte((value + 128) & 0xFF)  # ConsumeIntegral<char>
    seed.integral(1_000_000, -(2**31), 4)  # the clock
    write("repair", name, seed.data())


def repairs():
    slot = lambda n, field: n * 101 + field  # location 0, kills 4, weop 6, used 18, name 20
    obj = lambda n, field: (n - 1) * 38 + field  # select 2, name 4
    repairseed("whole_game", [], [], [])
    repairseed("control_bytes_in_names", [(slot(2, 20), 0x1B), (slot(2, 21), 0x07)], [(obj(5, 4), 0x1B)], [])
    repairseed("out_of_range_fields",
               [(slot(3, 6), 9), (slot(4, 0), 0xFF), (slot(4, 1), 0x7F), (slot(1, 5), 0x80), (slot(6, 18), 0)],
               [(obj(7, 2), 5), (obj(30, 0), 0x44)], [(2, 77)])
    repairseed("cut_files", 4040, 100, 7)
    repairseed("missing_squel_file", [], [], None)
    repairseed("missing_players_file", None, [], [])
    repairseed("arbitrary_bytes", b"P" * 300, b"\x1b" * 50, b"S" * 80)


KINDS = [("pistol", 0, 1), ("flamethrower", 0, 2), ("gas sprayer", 0, 3), ("knife", 0, 4),
         ("shield", 1, 4), ("gas mask", 1, 3), ("asbestos suit", 1, 2), ("flak jacket", 1, 1)]


def freshexport():
    """The export of a fresh game, as initgs makes one."""
    players = []
    for n in range(41):
        p = dict(slot=n, location=0, target=0, kills=0, weop=0, defs=0, status=0, moves=0, day=0, stop=0, used=0,
                 playername="", playername_rest="")
        if n < 2:
            p.update(location=(31, 48)[n], target=1 - n, status=1, moves=50, used=1,
                     playername=("Big Bomber", "Red Ryder")[n])
        players.append(p)
    objects = []
    for n in range(1, 200):
        name, kind, ident = KINDS[n // 25]
        objects.append(dict(number=n, location=n * 7 % 97, select=0, objname=name, objname_rest="", type=kind, ID=ident))
    squeals = [dict(entry=n, decision=0, player=0, location=0) for n in range(1, 11)]
    game = {"format": "grimstay-game", "version": 1, "players": players, "objects": objects, "squeals": squeals}
    return json.dumps(game, separators=(",", ":")).encode()


def importseed(name, edits=None, text=None):
    """edits: (list, record, field, op, value kind, value) for the base game's
    export; text: the file as it is."""
    seed = Seed()
    seed.bool(text is None)
    if text is not None:
        seed.string(text)
    else:
        seed.byte(len(edits))
        for table, record, field, op, kind, value in edits:
            seed.byte(table)
            seed.byte(record)
            seed.byte(field)
            seed.byte(op)
            if op == 0:
                continue
            seed.byte(kind)
            if kind == 0:
                seed.int16(value)
            elif kind == 1:
                seed.integral(value, -2, 1)
            elif kind == 2:
                seed.integral(value, -(2**63), 8)
            elif kind == 3:
                seed.string(value)
            elif kind == 4:
                seed.byte(len(value))
                for digit in value:
                    seed.byte("0123456789abcdef".index(digit))
            elif kind == 5:
                seed.bool(value)
    write("import", name, seed.data())


def imports():
    players, objects, squeals = 0, 1, 2
    importseed("export_unchanged", [])
    importseed("moves_and_decision_changed", [(players, 2, 7, 2, 0, 33), (squeals, 3, 1, 2, 1, 1)])
    importseed("out_of_16_bits", [(players, 3, 3, 2, 2, 40000)])
    importseed("name_given_twice", [(players, 4, 11, 1, 4, "41")])
    importseed("field_taken_away", [(objects, 10, 2, 0, 0, 0)])
    importseed("control_byte_in_a_name", [(players, 2, 11, 2, 3, b"\x1b[2JEvil\x07")])
    importseed("fresh_game_export", text=freshexport())
    importseed("cut_short", text=freshexport()[:5000])
    importseed("empty_object", text=b"{}")
    importseed("field_twice", text=b'{"format":"grimstay-game","format":"grimstay-game"}')


if __name__ == "__main__":
    dropfiles()
    dropfileformats()
    telnetstreams()
    numbers()
    loaders()
    visits()
    repairs()
    imports()
