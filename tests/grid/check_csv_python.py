"""Python's csv module and the grid agree on delimited text: files that
Python writes are loaded into a grid and saved again (by test_grid's
CSVExchange test), and Python reads the grid's files, in UTF-8 and UTF-16,
with the same values."""
import csv
import os
import subprocess
import sys
import tempfile

BIN = os.environ.get("QOR_BINARY_DIR", "build")
TEST_GRID = os.path.join(BIN, "tests", "test_grid")

# Every field kind that needs care; the last column is never empty, so every
# record reaches it.
ROWS = [
    ["plain", "with, comma", "semi;colon", "tab\there", "end"],
    ["", "say \"hi\"", "\"", "\"\"", "x"],
    ["l1\r\nl2", "l1\nl2", "l1\rl2", "\r\n", "y"],
    [" lead", "trail ", "</script><b>&amp;", "#|@*-+&", "z"],
    ["\u00e9t\u00e9", "\u20ac 5", "\u65e5\u672c", "\U0001F697", "last"],
    ["2026-12-18", "+49 170 1234", "a;b;c,x", "-5", "=1+2"],
]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


with tempfile.TemporaryDirectory() as tmp:
    kinds = {"comma": ",", "semicolon": ";", "tab": "\t", "detected": ","}
    for name, delim in kinds.items():
        with open(os.path.join(tmp, "python_%s.csv" % name), "w", encoding="utf-8", newline="") as f:
            csv.writer(f, delimiter=delim).writerows(ROWS)

    env = dict(os.environ, QOR_CSV_EXCHANGE_DIR=tmp)
    r = subprocess.run([TEST_GRID, "--gtest_filter=CSVExchange.*"], env=env, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("test_grid failed:\n" + r.stdout + r.stderr)
    check("[  SKIPPED ]" not in r.stdout, "the exchange test ran")

    for name, delim in kinds.items():
        for suffix, encoding in (("", "utf-8"), ("_utf16", "utf-16")):
            path = os.path.join(tmp, "echo_%s%s.csv" % (name, suffix))
            check(os.path.exists(path), path + " written")
            if not os.path.exists(path):
                continue
            with open(path, encoding=encoding, newline="") as f:
                got = list(csv.reader(f, delimiter=delim))
            check(got == ROWS, "%s%s reads back the same values: %r" % (name, suffix, got))
            with open(path, "rb") as f:
                raw = f.read()
            if encoding == "utf-16":
                check(raw.startswith(b"\xff\xfe"), name + " UTF-16 has a byte-order mark")
            else:
                check(raw.endswith(b"\r\n"), name + " ends with CR LF")

if failures:
    sys.exit("%d failure(s)" % len(failures))
print("ok")
