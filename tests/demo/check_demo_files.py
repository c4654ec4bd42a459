"""The demonstration's files folder is made whole by the program's own target.

./run-demo builds only `qordemo`; the browser tests build everything. Every
file in the build's demo/Files must therefore be made by an edge that
`qordemo` reaches in ninja's graph (order-only edges included), or be a copy
of the source folder made by `qor_demo_files`, which the program depends on.
The pages' side (every picture they name answers 200) is held by the browser
test of the demonstration program."""
import os
import re
import subprocess
import sys

BIN = os.environ.get("QOR_BINARY_DIR", os.getcwd())
SRC = os.environ.get("QOR_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
FILES = os.path.join(BIN, "demo", "Files")


def ninja(*args):
    return subprocess.run(["ninja", "-C", BIN, *args], check=True, capture_output=True, text=True).stdout


def files_name(path):
    """The name under demo/Files of a graph path (relative or absolute), or None."""
    for prefix in ("demo/Files/", os.path.join(BIN, "demo", "Files") + "/"):
        if path.startswith(prefix):
            return path[len(prefix):]
    return None


def main():
    if not os.path.exists(os.path.join(BIN, "build.ninja")):
        print(f"SKIP: {BIN} is not a Ninja build")
        return 0
    graph = ninja("-t", "graph", "qordemo")
    reached = set(re.findall(r'label="([^"]+)"', graph))
    made = {n for n in (files_name(p) for p in reached) if n}
    failures = []
    if "demo/qor_demo_files" not in reached:
        failures.append("qordemo does not depend on qor_demo_files (the copy of demo/Files)")
    copied = set(os.listdir(os.path.join(SRC, "demo", "Files"))) | {"banner.png"}
    # Every edge of the whole build that writes into the files folder.
    every = set()
    for line in ninja("-t", "targets", "all").splitlines():
        name = files_name(line.rsplit(": ", 1)[0])
        if name:
            every.add(name)
    failures += [f"made by the build but not with qordemo: {n}" for n in sorted(every - made)]
    # Files a generator writes without declaring them cannot be vouched for.
    present = set(os.listdir(FILES)) if os.path.isdir(FILES) else set()
    failures += [f"in the files folder, made by no edge qordemo reaches: {n}" for n in sorted(present - made - copied)]
    if len(made) < 60:
        failures.append(f"only {len(made)} generated files reached from qordemo; the graph was not read right")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(made)} generated files and {len(copied)} copied ones reached from qordemo")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
