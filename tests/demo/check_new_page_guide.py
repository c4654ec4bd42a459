"""The guide for adding a demonstration page (ARCHITECTURE.md, "Demo page")
against what the checks require: every file and name it sends a newcomer to
is there, and a page added by its steps in a scratch copy of the demo folder
passes the folder-README check, which fails while the unit's README line is
missing."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.environ.get("QOR_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return f.read()


def guide():
    text = read("ARCHITECTURE.md")
    start = text.find("- **Demo page**")
    check(start >= 0, 'ARCHITECTURE.md has no "Demo page" step list')
    end = text.find("\n\n", start)
    return text[start:end if end >= 0 else len(text)]


# What the guide must name, and where each name must be found.
NAMED = [
    ("RegisterDemoPage", "demo/LeftFrame.h"),
    ("kUnits", "demo/Units.cpp"),
    ("kEntries", "demo/LeftFrame.cpp"),
    ("kDemoMenuItemCount", "demo/LeftFrame.h"),
    ("DemoMenuCaption", "demo/LeftFrame.h"),
    ("qor_demo_pictures", "demo/CMakeLists.txt"),
    ("leftMenuItems", "tests/e2e/lib/gridpages.mjs"),
]
FILES = ["demo/Units.cpp", "demo/LeftFrame.cpp", "demo/LeftFrame.h", "demo/README.md", "demo/CMakeLists.txt",
         "tools/check-readmes", "tests/e2e/lib/gridpages.mjs"]


def names(steps):
    for name, where in NAMED:
        check(f"`{name}`" in steps, f"the guide does not name `{name}`")
        check(re.search(rf"\b{name}\b", read(where)) is not None, f"`{name}` is not in {where}")
    for rel in FILES:
        check(rel in steps, f"the guide does not name {rel}")
        check(os.path.exists(os.path.join(ROOT, rel)), f"the guide names {rel}, which is not there")


def readme_check(scratch):
    return subprocess.run([sys.executable, os.path.join(scratch, "tools", "check-readmes")], cwd=scratch,
                          capture_output=True, text=True, timeout=120)


def page_by_the_steps():
    """The demo folder's sources and the README check in a git folder of
    their own; a page unit added, then its README line."""
    with tempfile.TemporaryDirectory(prefix="qor-guide-") as scratch:
        os.makedirs(os.path.join(scratch, "tools"))
        shutil.copy2(os.path.join(ROOT, "tools", "check-readmes"), os.path.join(scratch, "tools"))
        for folder, _, files in os.walk(os.path.join(ROOT, "demo")):
            rel = os.path.relpath(folder, ROOT)
            for name in files:
                if name.endswith((".cpp", ".h")) or name in ("CMakeLists.txt", "README.md"):
                    os.makedirs(os.path.join(scratch, rel), exist_ok=True)
                    shutil.copy2(os.path.join(folder, name), os.path.join(scratch, rel, name))
        subprocess.run(["git", "init", "-q", scratch], check=True)
        r = readme_check(scratch)
        check(r.returncode == 0, f"the copy fails the README check before any page is added: {r.stdout}")
        with open(os.path.join(scratch, "demo", "GuidePage.h"), "w") as f:
            f.write("#pragma once\nclass TformGuidePage;\n")
        with open(os.path.join(scratch, "demo", "GuidePage.cpp"), "w") as f:
            f.write('#include "demo/GuidePage.h"\n')
        r = readme_check(scratch)
        check(r.returncode != 0 and "demo/GuidePage.cpp" in r.stdout,
              f"a unit without its README line passes the README check: {r.stdout}")
        readme = os.path.join(scratch, "demo", "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        heading = '## Pages under "Misc Components"\n'
        check(heading in text, "demo/README.md has no heading for the menu's pages")
        text = text.replace(heading, heading + '- `GuidePage`: "Demo Guide": a page added by the guide.\n', 1)
        with open(readme, "w", encoding="utf-8") as f:
            f.write(text)
        r = readme_check(scratch)
        check(r.returncode == 0, f"a page added by the guide's steps fails the README check: {r.stdout}")


def main():
    steps = guide()
    check("demo/README.md" in steps and "check-readmes" in steps,
          "the guide does not say the unit needs its line in demo/README.md")
    names(steps)
    if shutil.which("git"):
        page_by_the_steps()
    else:
        print("SKIP: no git for the scratch copy")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
