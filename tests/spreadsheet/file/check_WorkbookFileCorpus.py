"""Workbooks written by other programs (the corpus beside the checkout, at
../shared/corpus/xls, whose README.md lists each file's outcome): each one
opens and survives a plain save cell for cell as xlrd reads it (values,
types, cached formula results, number formats, notes, merged ranges,
hyperlinks, defined names, sheet names), or is refused for the reason the
list gives. xlstool opens and saves them all in one process; xlrd reads
originals and saves in a few processes side by side.

Without the corpus the check is skipped, except on CI (CI=true), where a
missing corpus fails."""
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile

import xlrd

BIN = os.environ.get("QOR_BINARY_DIR", "build")
SRC = os.environ.get("QOR_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
CORPUS = os.path.normpath(os.path.join(SRC, "..", "shared", "corpus", "xls"))
XLSTOOL = os.path.join(BIN, "spreadsheet", "xlstool")

# Files whose listed outcome leaves a choice ("opens, or is refused naming
# ..."), with the choice made: they must keep to it.
OPENS = {
    "wb-164.xls",  # its shared string table declares 1761 strings and holds none; no cell uses one
}

PROTECTED = "File is password protected"
OLDER = "Template file is saved with an invalid Excel version"

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def outcomes():
    """{file: outcome text} from the corpus README's table."""
    out = {}
    with open(os.path.join(CORPUS, "README.md"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\|\s*(\S+\.xls)\s*\|\s*\d+\s*\|\s*(.*?)\s*\|\s*$", line)
            if m:
                out[m.group(1)] = m.group(2)
    return out


def text(v):
    if isinstance(v, float):
        return repr(v)
    return str(v)


def dump(path):
    """A workbook as xlrd reads it, as a list of lines; None when xlrd cannot
    read it."""
    try:
        with open(os.devnull, "w") as quiet:
            book = xlrd.open_workbook(path, formatting_info=True, logfile=quiet)
    except Exception:  # xlrd raises many kinds for files it cannot read
        return None
    lines = []
    for n in book.name_obj_list:
        lines.append("NAME\t%s\t%d\t%d\t%s\t%s" % (n.name, n.scope, n.hidden, n.builtin, n.formula_text
                                                     if hasattr(n, "formula_text") else ""))
        lines.append("NAMEVALUE\t%s\t%s" % (n.name, n.result.__dict__ if n.result is not None else ""))
    for sh in book.sheets():
        lines.append("SHEET\t%s\t%d\t%d\t%d" % (sh.name, sh.nrows, sh.ncols, sh.visibility))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                fmt = ""
                if cell.xf_index is not None and cell.xf_index < len(book.xf_list):
                    f = book.format_map.get(book.xf_list[cell.xf_index].format_key)
                    fmt = f.format_str if f else ""
                lines.append("CELL\t%d\t%d\t%d\t%s\t%s" % (r, c, cell.ctype, text(cell.value), fmt))
        for rng in sorted(sh.merged_cells):
            lines.append("MERGE\t%d\t%d\t%d\t%d" % rng)
        for (r, c), note in sorted(sh.cell_note_map.items()):
            lines.append("NOTE\t%d\t%d\t%s\t%s" % (r, c, note.author, note.text))
        links = []
        for h in sh.hyperlink_list:  # a save writes them in the order of their cells
            links.append("LINK\t%d\t%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s" % (
                h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, h.url_or_path, h.desc, h.target, h.textmark,
                h.quicktip))
        lines += sorted(links)
    return lines


def compare(job):
    name, original, saved = job
    a, b = dump(original), dump(saved)
    if b is None:
        return name, "xlrd cannot read the save"
    if a is None:
        return name, None  # nothing to compare with
    if a != b:
        diff = next((x, y) for x, y in zip(a + [""] * len(b), b + [""] * len(a)) if x != y)
        return name, "differs after a plain save: %r became %r" % diff
    return name, None


def main():
    if not os.path.isfile(os.path.join(CORPUS, "README.md")):
        if os.environ.get("CI") == "true":
            raise SystemExit("FAIL: the corpus of workbooks is missing at " + CORPUS)
        print("SKIP: no corpus of workbooks at " + CORPUS)
        return 77
    expected = outcomes()
    files = sorted(f for f in os.listdir(CORPUS) if f.endswith(".xls"))
    check(sorted(expected) == files, "the README lists the corpus's files")

    with tempfile.TemporaryDirectory() as tmp:
        r = subprocess.run([XLSTOOL, "resave", tmp] + [os.path.join(CORPUS, f) for f in files],
                           capture_output=True, text=True)
        check(r.returncode == 0, "xlstool resave ran: " + r.stderr)
        got = dict(line.split("\t", 1) for line in r.stdout.splitlines())
        to_compare = []
        for name in files:
            want, outcome = expected.get(name, ""), got.get(name, "(no outcome)")
            saved = outcome == "saved"
            if want.startswith("opens;") or want.startswith("opens ("):
                check(saved, "%s opens and saves: %s" % (name, outcome))
                if saved and want.startswith("opens;"):
                    to_compare.append((name, os.path.join(CORPUS, name), os.path.join(tmp, name)))
            elif want.startswith("refused: encrypted"):
                check(outcome.startswith(PROTECTED), "%s is refused as protected: %s" % (name, outcome))
            elif want.startswith("refused: an older version"):
                check(outcome.startswith(OLDER), "%s is refused as an older version: %s" % (name, outcome))
            elif "opens, or is refused naming" in want:
                check(saved or name in outcome and "is invalid" not in outcome and name not in OPENS,
                      "%s opens or is refused naming why: %s" % (name, outcome))
                if saved:
                    to_compare.append((name, os.path.join(CORPUS, name), os.path.join(tmp, name)))
            elif want.startswith("refused: damaged"):
                check(not saved and name in outcome, "%s is refused naming the file: %s" % (name, outcome))
            else:
                check(False, "%s: unknown outcome %r" % (name, want))
        with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
            # A row record at the default height that a save adds ("but for
            # ... added row records") holds no cell: the cells compare alike.
            for name, problem in pool.imap_unordered(compare, to_compare, chunksize=4):
                check(problem is None, "%s: %s" % (name, problem))

    print("%d workbooks, %d compared after a plain save, %d failures" % (len(files), len(to_compare), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
