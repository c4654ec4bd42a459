"""Outside readers (olefile, xlrd) open what the container and the template
generator write: the empty workbook, a foreign document rewritten with one
stream replaced, and a rewrite whose stream needs DIFAT sectors."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import olefile
import xlrd

BIN = os.environ.get("QOR_BINARY_DIR", "build")
XLSTOOL = os.path.join(BIN, "spreadsheet", "xlstool")
# LibreOffice, started in a profile made ready for it (see the script).
SOFFICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "soffice")
GENERATED = os.path.join(BIN, "generated", "ZUDORORIDODAZEROZO.xls")

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def xlstool(*args):
    r = subprocess.run([XLSTOOL, *args], capture_output=True)
    if r.returncode != 0:
        raise SystemExit("xlstool %s failed: %s" % (args, r.stderr.decode()))
    return r.stdout


def xlstool_run(*args):
    r = subprocess.run([XLSTOOL, *args], capture_output=True)
    return r.returncode, r.stderr.decode("utf-8", "replace")


def dir_entry_offsets(doc):
    """Byte offsets of the directory entries of a version 3 document, along
    the directory chain."""
    fat_sectors = [v for v in struct.unpack_from("<109I", doc, 76) if v < 0xFFFFFFFA]
    fat = []
    for s in fat_sectors:
        fat += struct.unpack_from("<128I", doc, 512 + 512 * s)
    out, sect = [], struct.unpack_from("<I", doc, 48)[0]
    while sect < 0xFFFFFFFA and len(out) < 4096:
        out += [512 + 512 * sect + 128 * i for i in range(4)]
        sect = fat[sect]
    return out


def patch_links(doc, changes):
    """changes: {entry: {"left"|"right"|"child": entry or -1, "color": 0|1, "name": text}}"""
    doc = bytearray(doc)
    offsets = dir_entry_offsets(doc)
    for k, fields in changes.items():
        o = offsets[k]
        for field, at in (("left", 68), ("right", 72), ("child", 76)):
            if field in fields:
                struct.pack_into("<i", doc, o + at, fields[field])
        if "color" in fields:
            doc[o + 67] = fields["color"]
        if "name" in fields:
            enc = fields["name"].encode("utf-16-le")
            doc[o:o + 64] = enc.ljust(64, b"\0")
            struct.pack_into("<H", doc, o + 64, len(enc) + 2)
    return bytes(doc)


def entry_links(doc):
    offsets = dir_entry_offsets(doc)
    return [struct.unpack_from("<iii", doc, o + 68) for o in offsets]


def pattern(n, seed):
    x = (seed * 2654435761 + 1) & 0xFFFFFFFF
    out = bytearray(n)
    for i in range(n):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = (x >> 16) & 0xFF
    return bytes(out)


def build_document(entries, shift=9):
    """A compound document (version 3, or 4 with shift 12) written
    independently of the engine.
    entries: (name, 'storage'|'stream', parent index (0 = root), data)."""
    P = 1 << shift
    E = P // 4
    EOC, FREE, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    sectors, fat = [], []

    def chain(data):
        if not data:
            return EOC
        first = len(sectors)
        for ofs in range(0, len(data), P):
            sectors.append(data[ofs:ofs + P].ljust(P, b"\0"))
            fat.append(EOC if ofs + P >= len(data) else len(sectors))
        return first

    n = len(entries) + 1
    start, size = [EOC] * n, [0] * n
    mini, minifat = bytearray(), []
    for i, (name, kind, parent, data) in enumerate(entries, 1):
        size[i] = len(data)
        if kind == "stream" and 0 < len(data) < 4096:
            start[i] = len(mini) // 64
            for ofs in range(0, len(data), 64):
                mini += data[ofs:ofs + 64].ljust(64, b"\0")
                minifat.append(EOC if ofs + 64 >= len(data) else len(mini) // 64)
    for i, (name, kind, parent, data) in enumerate(entries, 1):
        if kind == "stream" and len(data) >= 4096:
            start[i] = chain(data)
    start[0], size[0] = chain(bytes(mini)), len(mini)
    mf_start, mf_count = EOC, 0
    if minifat:
        raw = b"".join(struct.pack("<I", v) for v in minifat)
        raw = raw.ljust(-(-len(raw) // P) * P, b"\xff")
        mf_start, mf_count = chain(raw), len(raw) // P

    def key(i):
        name = entries[i - 1][0]
        return (len(name), name.upper())

    links = {k: [0xFFFFFFFF] * 3 for k in range(n)}  # left, right, child

    def tree(kids):
        if not kids:
            return 0xFFFFFFFF
        mid = len(kids) // 2
        links[kids[mid]][0] = tree(kids[:mid])
        links[kids[mid]][1] = tree(kids[mid + 1:])
        return kids[mid]

    for p in range(n):
        kids = sorted((i for i in range(1, n) if entries[i - 1][2] == p), key=key)
        links[p][2] = tree(kids)
    dirdata = bytearray()
    per_dir = P // 128
    for k in range(-(-n // per_dir) * per_dir):
        if k >= n:
            dirdata += b"\0" * 64 + struct.pack("<HBB3I", 0, 0, 0, FREE, FREE, FREE) + b"\0" * 36 + struct.pack("<III", 0, 0, 0)
            continue
        name = "Root Entry" if k == 0 else entries[k - 1][0]
        kind = 5 if k == 0 else (1 if entries[k - 1][1] == "storage" else 2)
        enc = name.encode("utf-16-le")
        dirdata += enc.ljust(64, b"\0") + struct.pack("<HBB3I", len(enc) + 2, kind, 1, *links[k])
        dirdata += b"\0" * 36 + struct.pack("<III", start[k], size[k], 0)
    dir_start = chain(bytes(dirdata))
    F = 1
    while -(-(len(sectors) + F) // E) > F:
        F += 1
    fat_start = len(sectors)
    fat += [FATSECT] * F
    fat += [FREE] * (F * E - len(fat))
    header = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 4 if shift == 12 else 3, 0xFFFE, shift, 6) + b"\0" * 6
    dir_sectors = len(dirdata) // P if shift == 12 else 0
    header += struct.pack("<9I", dir_sectors, F, dir_start, 0, 4096, mf_start, mf_count, EOC, 0)
    header += b"".join(struct.pack("<I", fat_start + i if i < F else FREE) for i in range(109))
    header = header.ljust(P, b"\0")
    return header + b"".join(sectors) + b"".join(struct.pack("<I", v) for v in fat)


def read_streams(path):
    ole = olefile.OleFileIO(path)
    out = {"/".join(p): ole.openstream(p).read() for p in ole.listdir(streams=True, storages=False)}
    ole.close()
    return out


with tempfile.TemporaryDirectory() as tmp:
    # --- The empty workbook ---
    template = os.path.join(tmp, "template.xls")
    xlstool("template", template)
    data = open(template, "rb").read()
    check(len(data) == 13824, "template is 13,824 bytes")
    check(data == open(GENERATED, "rb").read(), "embedded template equals the generated file")
    ole = olefile.OleFileIO(template)
    check(sorted(ole.listdir()) == [["\x05DocumentSummaryInformation"], ["\x05SummaryInformation"], ["Workbook"]],
          "template has the three streams")
    check(all(ole.get_size(s) == 4096 for s in ole.listdir()), "template streams are 4096 bytes")
    meta = ole.get_metadata()
    # A new workbook names no author, company or user.
    check(meta.codepage == 1252 and meta.author is None and meta.last_saved_by is None and meta.company is None,
          "summary properties")
    check(xlrd.open_workbook(template).user_name == "", "no user name")
    ole.close()
    book = xlrd.open_workbook(template, formatting_info=True)
    check(book.sheet_names() == ["Sheet1"], "one sheet Sheet1")
    sheet = book.sheet_by_index(0)
    check(sheet.nrows == 0 and sheet.ncols == 0, "the sheet is empty")
    check(len(book.xf_list) == 21, "21 XF records")
    check(book.datemode == 0, "1900 date system")
    formats = {
        5: '"$U"\\ #,##0;"$U"\\ \\-#,##0',
        6: '"$U"\\ #,##0;[Red]"$U"\\ \\-#,##0',
        7: '"$U"\\ #,##0.00;"$U"\\ \\-#,##0.00',
        8: '"$U"\\ #,##0.00;[Red]"$U"\\ \\-#,##0.00',
        42: '_ "$U"\\ * #,##0_ ;_ "$U"\\ * \\-#,##0_ ;_ "$U"\\ * "-"_ ;_ @_ ',
        41: '_ * #,##0_ ;_ * \\-#,##0_ ;_ * "-"_ ;_ @_ ',
        44: '_ "$U"\\ * #,##0.00_ ;_ "$U"\\ * \\-#,##0.00_ ;_ "$U"\\ * "-"??_ ;_ @_ ',
        43: '_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * "-"??_ ;_ @_ ',
    }
    for index, text in formats.items():
        check(book.format_map[index].format_str == text, "number format %d" % index)
    check([(f.name, f.height, f.weight) for f in book.font_list] == [("Arial", 200, 400)] * 4, "four Arial fonts")
    check(set(book.style_name_map) == {"Normal", "Comma", "Comma [0]", "Currency", "Currency [0]", "Percent"},
          "six built-in styles")
    records = xlstool("records", template).decode()
    check("BOUNDSHEET" in records and records.count("EOF") == 2, "xlstool lists the records")

    workbook_stream = xlstool("cat", template, "Workbook")
    check(len(workbook_stream) == 4096, "xlstool cat gives the stream")

    # --- A foreign document rewritten with one stream replaced ---
    entries = [
        ("Workbook", "stream", 0, pattern(6000, 1)),
        ("\x05SummaryInformation", "stream", 0, pattern(300, 2)),
        ("\x05DocumentSummaryInformation", "stream", 0, pattern(5000, 3)),
        ("_MACROS", "storage", 0, b""),
        ("Code", "storage", 4, b""),
        ("dir", "stream", 5, pattern(700, 4)),
        ("Module1", "stream", 5, pattern(9000, 5)),
        ("PROJECT", "stream", 4, pattern(65, 6)),
        ("ObjectPool", "storage", 0, b""),
        ("Ole", "stream", 9, pattern(20, 7)),
    ]
    foreign = os.path.join(tmp, "foreign.xls")
    open(foreign, "wb").write(build_document(entries))
    before = read_streams(foreign)
    check(len(before) == 7, "the hand-made document opens in olefile")
    listing = xlstool("streams", foreign).decode()
    check("/_MACROS/Code/Module1" in listing, "xlstool lists nested streams")
    wb_data = os.path.join(tmp, "wb.bin")
    open(wb_data, "wb").write(workbook_stream)
    rewritten = os.path.join(tmp, "rewritten.xls")
    xlstool("replace", foreign, "Workbook", wb_data, rewritten)
    after = read_streams(rewritten)
    check(set(after) == set(before), "every stream survives the rewrite")
    for name in before:
        if name != "Workbook":
            check(after[name] == before[name], "stream %s is byte-identical" % name)
    check(after["Workbook"] == workbook_stream, "the replaced stream holds the new data")
    book = xlrd.open_workbook(rewritten)
    check(book.sheet_names() == ["Sheet1"], "xlrd opens the rewritten document")

    # Deleting a storage takes its contents with it.
    pruned = os.path.join(tmp, "pruned.xls")
    xlstool("replace", foreign, "Workbook", wb_data, pruned, "_MACROS")
    left = read_streams(pruned)
    check(sorted(left) == sorted(n for n in before if not n.startswith("_MACROS")),
          "deleted storage is gone, the rest stays")
    check(all(left[n] == before[n] for n in left if n != "Workbook"), "remaining streams unchanged")

    # Version 4 (4096-byte sectors) is read and rewritten too.
    foreign4 = os.path.join(tmp, "foreign4.xls")
    open(foreign4, "wb").write(build_document(entries, 12))
    check(read_streams(foreign4) == before, "the version 4 document opens in olefile")
    rewritten4 = os.path.join(tmp, "rewritten4.xls")
    xlstool("replace", foreign4, "Workbook", wb_data, rewritten4)
    after4 = read_streams(rewritten4)
    check(all(after4[n] == before[n] for n in before if n != "Workbook"), "version 4 rewrite keeps the other streams")
    check(after4["Workbook"] == workbook_stream, "version 4 rewrite holds the new workbook")
    # (xlrd places version 4 sectors as if the header were 512 bytes long, so
    # only olefile judges these.)

    # --- An 8 MB stream needs DIFAT sectors ---
    big_data = os.path.join(tmp, "big.bin")
    big_payload = workbook_stream + pattern(8 << 20, 9)
    open(big_data, "wb").write(big_payload)
    big = os.path.join(tmp, "big.xls")
    xlstool("replace", template, "Workbook", big_data, big)
    raw = open(big, "rb").read()
    csect_fat, csect_dif = struct.unpack_from("<I", raw, 44)[0], struct.unpack_from("<I", raw, 72)[0]
    check(csect_fat > 109 and csect_dif >= 1, "the FAT needs DIFAT sectors (%d FAT, %d DIFAT)" % (csect_fat, csect_dif))
    streams = read_streams(big)
    check(streams["Workbook"] == big_payload, "8 MB stream reads back")
    check(streams["\x05SummaryInformation"] == read_streams(template)["\x05SummaryInformation"],
          "summary stream survives")
    check(xlrd.open_workbook(big).sheet_names() == ["Sheet1"], "xlrd opens the 8 MB document")


    # --- Files that are no compound document, or hold another format version ---
    not_ole = os.path.join(tmp, "not-ole.xls")
    open(not_ole, "w").write("plain text, not a workbook\n")
    for args in (("streams", not_ole), ("records", not_ole), ("cat", not_ole, "Workbook"),
                 ("replace", not_ole, "Workbook", not_ole, os.path.join(tmp, "never.xls")),
                 ("settings", not_ole)):
        rc, err = xlstool_run(*args)
        check(rc == 1 and err.strip() == 'xlstool: The file "%s" is invalid' % not_ole,
              "xlstool %s names the file it cannot read: %r" % (args[0], err))
    old_version = os.path.join(tmp, "old-version.xls")
    old_data = os.path.join(tmp, "old.bin")
    open(old_data, "wb").write(workbook_stream[:4] + b"\x00\x05" + workbook_stream[6:])
    xlstool("replace", template, "Workbook", old_data, old_version)
    rc, err = xlstool_run("settings", old_version)
    check(rc == 1 and err.strip() == 'xlstool: Template file is saved with an invalid Excel version (file "%s")'
          % old_version, "a user's file of another format version is named as such: %r" % err)

    # --- Damaged and unusual directories: every file the engine accepts and
    # saves opens in xlrd (and LibreOffice, below); the rest are refused with
    # the engine's message ---
    base_entries = [
        ("Workbook", "stream", 0, workbook_stream),
        ("\x05SummaryInformation", "stream", 0, pattern(300, 2)),
        ("\x05DocumentSummaryInformation", "stream", 0, pattern(5000, 3)),
        ("_MACROS", "storage", 0, b""),
        ("Module1", "stream", 4, pattern(9000, 5)),
        ("dir", "stream", 4, pattern(700, 4)),
    ]
    base = build_document(base_entries)
    links = entry_links(base)  # (left, right, child) per entry
    root_child = links[0][2]
    # The tree as built: root -> SummaryInformation (2); its left Workbook (1)
    # with left _MACROS (4); its right DocumentSummaryInformation (3).
    check(root_child == 2 and links[2][:2] == (1, 3) and links[1][0] == 4, "the base tree is as expected")
    bad_bom = bytearray(base)
    bad_bom[28:30] = b"\xff\xfe"
    major4 = bytearray(base)
    struct.pack_into("<H", major4, 26, 4)
    embedded = build_document([
        ("Inner", "storage", 0, b""),
        ("Workbook", "stream", 1, pattern(5000, 11)),
        ("Workbook", "stream", 0, workbook_stream),
    ])
    cases = [
        # name, document, accepted
        ("sound", base, True),
        ("sibling is itself", patch_links(base, {1: {"right": 1}}), False),
        ("two-entry cycle", patch_links(base, {4: {"right": 1}}), False),
        ("root is its own child", patch_links(base, {2: {"right": 0}}), False),
        ("root is the child of a storage", patch_links(base, {4: {"child": 0}}), False),
        ("storage contains itself", patch_links(base, {5: {"left": 4}}), False),
        ("entry reached twice", patch_links(base, {3: {"left": 1}}), False),
        ("link to an unused entry", patch_links(base, {3: {"left": 7}}), False),
        ("workbook not in the tree", patch_links(base, {2: {"left": 4}}), False),
        ("wrong byte-order mark", bytes(bad_bom), False),
        ("every entry red", patch_links(base, {k: {"color": 0} for k in range(7)}), True),
        ("siblings out of order", patch_links(base, {4: {"name": "_MACROSXY"}}), True),
        ("stream with a child link", patch_links(base, {3: {"child": 5}}), True),
        ("unlinked storage", patch_links(base, {1: {"left": -1}}), True),
        ("major version 4 with 512-byte sectors", bytes(major4), True),
        ("a workbook inside a storage listed first", embedded, True),
    ]
    accepted = []
    for name, doc, expect_accepted in cases:
        src = os.path.join(tmp, "dir-" + name.replace(" ", "-") + ".xls")
        out = src[:-4] + "-saved.xls"
        open(src, "wb").write(doc)
        rc, err = xlstool_run("set", src, out, "1")
        if rc == 0:
            check(expect_accepted, "%s: accepted, though damaged" % name)
            try:
                book = xlrd.open_workbook(out)
                check(book.sheet_names() == ["Sheet1"], "%s: xlrd reads the saved file" % name)
            except Exception as e:  # xlrd's own errors are many kinds
                check(False, "%s: xlrd refuses the saved file: %s" % (name, e))
            accepted.append(out)
        else:
            check(not expect_accepted, "%s: refused, though sound: %s" % (name, err.strip()))
            check(rc == 1 and ("is invalid" in err or "File invalid" in err),
                  "%s: refused with the engine's message: %r" % (name, err))
    # The inner workbook is kept as it was, the one in the root replaced.
    inner = os.path.join(tmp, "dir-a-workbook-inside-a-storage-listed-first-saved.xls")
    check(os.path.exists(inner) and read_streams(inner).get("Inner/Workbook") == pattern(5000, 11),
          "a workbook inside a storage is kept")

    # --- LibreOffice opens the empty workbook and the rewritten document ---
    if shutil.which("soffice"):
        outdir = os.path.join(tmp, "csv")
        r = subprocess.run([SOFFICE, "--headless", "-env:UserInstallation=file://" + os.path.join(tmp, "lo"),
                            "--convert-to", "csv", "--outdir", outdir, template, rewritten, *accepted],
                           capture_output=True, timeout=300, env=dict(os.environ, HOME=tmp))
        for name in ("template.csv", "rewritten.csv"):
            path = os.path.join(outdir, name)
            check(os.path.exists(path) and open(path, "rb").read().strip() == b"",
                  "LibreOffice reads %s as an empty sheet" % name)
        for saved in accepted:
            name = os.path.basename(saved)[:-4] + ".csv"
            check(os.path.exists(os.path.join(outdir, name)), "LibreOffice opens %s" % name)
    else:
        print("soffice not found; LibreOffice check skipped")

if failures:
    sys.exit("%d check(s) failed" % len(failures))
print("all checks passed")
