"""./run-demo as a newcomer meets it on a fresh checkout: a bad option is
refused, and --help answered, before the set-up and the build (no build
folder appears, the set-up never runs), with exit code 2 and the option
named; a relative --files-dir reaches the program as the folder where it was
typed. The checkout is a copy of the script and what it reads, whose set-up,
CMake and program are stand-ins that record how they were called."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

SOURCE = os.environ.get("QOR_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def script(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def checkout(folder):
    """The scripts of the checkout, and a set-up that only records its run."""
    for name in ("run-demo", "tools/demo-options"):
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        shutil.copy2(os.path.join(SOURCE, name), os.path.join(folder, name))
    script(os.path.join(folder, "setup"), 'touch "$(dirname "$0")/setup-ran"\nexit 1\n')
    return os.path.join(folder, "run-demo")


def run(cmd, cwd, env=None):
    # The limit only keeps a broken script from hanging the test run.
    return subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True, timeout=120)


def refused_before_anything(folder):
    run_demo = checkout(folder)
    with open(os.path.join(folder, "plain.txt"), "w") as f:
        f.write("x")
    refused = [
        (["--port", "8x"], "--port"),
        (["--port", ""], "--port"),
        (["--port"], "--port"),
        (["--bogus"], "--bogus"),
        (["--host", "notanaddress"], "--host"),
        (["--host", "999.1.1.1"], "--host"),
        (["--host", ""], "--host"),
        (["--files-dir", "missing"], "--files-dir"),
        (["--files-dir", "plain.txt"], "--files-dir"),
        (["--quiet", "--help", "--port", "x"], "--port"),
    ]
    for args, named in refused:
        r = run([run_demo, *args], folder)
        check(r.returncode == 2, f"{args}: exit {r.returncode}")
        check(named in r.stderr and "--help" in r.stderr, f"{args}: {named} not named: {r.stderr!r}")
        check(r.stdout == "", f"{args}: printed {r.stdout!r}")
    r = run([run_demo, "--help"], folder)
    check(r.returncode == 0, f"--help: exit {r.returncode}")
    for option in ("--port N", "--host ADDRESS", "--files-dir DIR", "--quiet", "--help"):
        check(any(line.strip().startswith(option) for line in r.stdout.splitlines()),
              f"--help has no line for {option}: {r.stdout!r}")
    check(not os.path.exists(os.path.join(folder, "setup-ran")), "the set-up ran for a refused option or --help")
    check(not os.path.exists(os.path.join(folder, "build")), "a build folder was made")


def options_reach_the_program(folder):
    run_demo = checkout(folder)
    # Set-up, CMake and the program stand in: the program prints its options.
    script(os.path.join(folder, "setup"), "exit 0\n")
    tools = os.path.join(folder, "bin")
    script(os.path.join(tools, "cmake"), "exit 0\n")
    script(os.path.join(folder, "build", "demo", "qordemo"), 'for a in "$@"; do echo "$a"; done\n')
    where = os.path.join(folder, "elsewhere")
    os.makedirs(os.path.join(where, "myfiles"))
    env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"])
    r = run([run_demo, "--port", "0", "--files-dir", "myfiles", "--quiet"], where, env)
    check(r.returncode == 0, f"the stand-in program was not reached: exit {r.returncode}, {r.stderr!r}")
    check(r.stdout.splitlines() == ["--port", "0", "--files-dir", os.path.join(where, "myfiles"), "--quiet"],
          f"the program was given {r.stdout.splitlines()}")
    absolute = os.path.join(where, "myfiles")
    r = run([run_demo, "--files-dir", absolute], where, env)
    check(r.stdout.splitlines() == ["--files-dir", absolute], f"the program was given {r.stdout.splitlines()}")


def main():
    for case in (refused_before_anything, options_reach_the_program):
        with tempfile.TemporaryDirectory(prefix="qor-run-demo-") as folder:
            print("--", case.__name__)
            case(folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
