"""The demonstration program's start, as a newcomer meets it: the command
line is answered or refused before anything is built, broken database
files beside the program (empty, without tables, a start killed while it
built them) are healed at the next start, and one that another process holds
locked is kept with its rows; the sqlite3 module reads them."""
import glob
import os
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

BIN = os.environ.get("QOR_BINARY_DIR", os.getcwd())
DEMO = os.path.join(BIN, "demo", "qordemo")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def program_in(folder):
    """The program in a folder of its own: its databases are built beside it."""
    exe = os.path.join(folder, "qordemo")
    try:
        os.link(DEMO, exe)
    except OSError:
        shutil.copy2(DEMO, exe)
    return exe


def databases(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.db*")))


def start(exe):
    return subprocess.Popen([exe, "--port", "0", "--host", "127.0.0.1", "--quiet"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def serving_line(proc, seconds=60):
    """The line the program prints once it serves, or None when it ends first."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.5)
        if ready:
            line = proc.stdout.readline()
            if not line:
                return None
            if "serving http://" in line:
                return line
        elif proc.poll() is not None:
            return None
    return None


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()


def rows(path, table):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        return db.execute(f'select count(*) from "{table}"').fetchone()[0]


def command_line(folder):
    exe = program_in(folder)
    r = subprocess.run([exe, "--help"], capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, f"--help exits {r.returncode}")
    for option in ("--port N", "--host ADDRESS", "--files-dir DIR", "--quiet", "--help"):
        check(any(line.strip().startswith(option) for line in r.stdout.splitlines()),
              f"--help has no line for {option}: {r.stdout!r}")
    check(r.stderr == "", f"--help writes to standard error: {r.stderr!r}")
    refused = [
        (["--port", ""], 'invalid port: ""'),
        (["--port", "abc"], "invalid port"),
        (["--port", " 8080"], "invalid port"),
        (["--port", "-1"], "invalid port"),
        (["--files-dir", os.path.join(folder, "missing")], "no such folder"),
        (["--bogus"], "unknown option: --bogus"),
        (["--host", "notanaddress"], "--host: not an address"),
        (["--host", "999.1.1.1"], "--host: not an address"),
    ]
    for args, says in refused:
        r = subprocess.run([exe, *args], capture_output=True, text=True, timeout=60)
        check(r.returncode == 2 and says in r.stderr and "--help" in r.stderr,
              f"{args}: exit {r.returncode}, said {r.stderr!r}")
    check(databases(folder) == [], f"the command line alone built {databases(folder)}")


def broken_files(folder):
    exe = program_in(folder)
    open(os.path.join(folder, "cars.db"), "wb").close()
    with sqlite3.connect(os.path.join(folder, "demos.db")) as db:
        db.execute("pragma user_version = 7")
    proc = start(exe)
    line = serving_line(proc)
    check(line is not None, "no start beside an empty and a table-less database")
    if line:
        check(rows(os.path.join(folder, "cars.db"), "CARS") == 24, "cars.db was not built again")
        check(rows(os.path.join(folder, "demos.db"), "biolife") == 22, "demos.db was not built again")
    stop(proc)
    # A file that cannot be replaced: the start stops and says how to reset.
    for f in glob.glob(os.path.join(folder, "cars.db*")):
        os.remove(f)
    os.mkdir(os.path.join(folder, "cars.db"))
    open(os.path.join(folder, "cars.db", "x"), "w").close()
    proc = start(exe)
    _, err = proc.communicate(timeout=60)
    check(proc.returncode == 1, f"a database that cannot be built still starts (exit {proc.returncode})")
    check("cars.db" in err and "rm -f " in err, f"the refusal names neither the file nor the reset: {err!r}")


def killed_start(folder):
    exe = program_in(folder)
    # Killed while the databases are built: caught in the act when the
    # build is slow enough, else a leftover of a process that is gone.
    proc = start(exe)
    caught = False
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and proc.poll() is None:
        if glob.glob(os.path.join(folder, "*.tmp-*")):
            proc.kill()
            caught = True
            break
        time.sleep(0.001)
    if not caught:
        stop(proc)
    proc.wait()
    with open("/proc/sys/kernel/pid_max") as f:
        gone = int(f.read()) + 1
    open(os.path.join(folder, f"demos.db.tmp-{gone}-1"), "w").close()
    print("killed while building:", caught, "left:", sorted(os.path.basename(p) for p in glob.glob(folder + "/*.tmp-*")))
    proc = start(exe)
    check(serving_line(proc) is not None, "no start after a killed one")
    stop(proc)
    left = glob.glob(os.path.join(folder, "*.tmp-*"))
    check(left == [], f"temporary files left after the next start: {left}")
    check(rows(os.path.join(folder, "demos.db"), "parts") == 30, "demos.db incomplete after a killed start")


# Holds the database locked (every reader and writer of another process
# refused) until its standard input closes.
HOLD_LOCK = """
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("pragma locking_mode = exclusive")
db.execute("begin exclusive")
db.execute("create table held(x)")
print("held", flush=True)
sys.stdin.read()
"""


def locked_database(folder):
    exe = program_in(folder)
    proc = start(exe)
    check(serving_line(proc) is not None, "no first start")
    stop(proc)
    demos = os.path.join(folder, "demos.db")
    with sqlite3.connect(demos) as db:
        db.execute("create table kept(x)")
        db.execute("insert into kept values ('a saved row')")
    db.close()
    holder = subprocess.Popen([sys.executable, "-c", HOLD_LOCK, demos], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        check(holder.stdout.readline().strip() == "held", "the lock was not taken")
        try:
            sqlite3.connect(demos, timeout=0).execute("select count(*) from sqlite_master").fetchone()
            check(False, "the lock does not keep another process out")
        except sqlite3.OperationalError:
            pass
        # Held for as long as the start takes: it waits, then stops and names
        # the file; serving meanwhile is a failure, not a way out.
        proc = start(exe)
        line = serving_line(proc, 120)
        check(line is None, f"the start served while demos.db was locked: {line!r}")
        if line:
            stop(proc)
        else:
            _, err = proc.communicate(timeout=60)
            check(proc.returncode == 1, f"a locked database: exit {proc.returncode}")
            check("demos.db" in err and "in use" in err and "rm -f" not in err,
                  f"the refusal does not name the busy file, or says to remove it: {err!r}")
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    with sqlite3.connect(f"file:{demos}?mode=ro", uri=True) as db:
        check(db.execute("select x from kept").fetchall() == [("a saved row",)], "the saved row is gone")
    db.close()
    check(rows(demos, "parts") == 30, "demos.db lost its tables")
    proc = start(exe)
    check(serving_line(proc) is not None, "no start once the lock is gone")
    stop(proc)
    check(rows(os.path.join(folder, "demos.db"), "kept") == 1, "the saved row is gone after the next start")


def main():
    if not os.path.exists(DEMO):
        print("SKIP: no", DEMO)
        return 0
    for case in (command_line, broken_files, killed_start, locked_database):
        with tempfile.TemporaryDirectory(prefix="qor-start-") as folder:
            print("--", case.__name__)
            case(folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
