"""The design-view tool renders every demonstration page to a PNG that
Pillow (an outside decoder) opens, and single controls whose pictures are
probed: the grid's header row, a calendar's title bar and a gauge's face."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

from designview_probe import TOOL, check, failures, share

BTN_FACE = (0xF0, 0xF0, 0xF0)  # the grid's default header colour
SKY_BLUE = (0xA6, 0xCA, 0xF0)  # the first calendar's month colour


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=600)


with tempfile.TemporaryDirectory() as tmp:
    pages = run("--list").stdout.split()
    check(len(pages) >= 20, "the tool lists the demonstration pages: %r" % pages)

    out = os.path.join(tmp, "all")
    r = run("--all", "--out", out)
    check(r.returncode == 0, "every page paints: " + r.stderr)
    for name in pages:
        path = os.path.join(out, name + ".png")
        check(os.path.exists(path), name + " has a picture")
        if not os.path.exists(path):
            continue
        with Image.open(path) as img:
            img.load()
            check(img.format == "PNG" and img.width >= 200 and img.height >= 100, name + " is a PNG of page size")
            colours = img.convert("RGB").getcolors(maxcolors=1 << 20)
            check(colours is not None and len(colours) > 10, name + " shows more than a blank page")

    grid = os.path.join(tmp, "grid.png")
    r = run("--page", "Grid", "--control", "QorAdvWebGrid1", "--out", grid)
    check(r.returncode == 0, "the grid paints alone: " + r.stderr)
    with Image.open(grid) as img:
        img = img.convert("RGB")
        check(img.size == (640, 450), "the grid's picture has its size: %r" % (img.size,))
        # Some 20-pixel band near the top (under the pager when there is
        # one) is the header row: mostly the header colour.
        rows = [share(img, (0, y, img.width, y + 1), BTN_FACE) for y in range(0, 80)]
        check(sum(1 for s in rows if s > 0.6) >= 10, "the grid's header row is painted: %r" % rows[:40])

    cal = os.path.join(tmp, "cal.png")
    r = run("--page", "TformCalendars", "--control", "QorCalendar1", "--out", cal)
    check(r.returncode == 0, "the calendar paints alone: " + r.stderr)
    with Image.open(cal) as img:
        img = img.convert("RGB")
        bar = img.height // 8
        check(share(img, (0, 0, img.width, bar), SKY_BLUE) > 0.6, "the calendar's title bar is sky blue")
        check(share(img, (0, bar, img.width, img.height), SKY_BLUE) < 0.2, "only the title bar is")

    if "TformAdvSmooth" in pages:
        gauge = os.path.join(tmp, "gauge.png")
        r = run("--page", "TformAdvSmooth", "--control", "QorSmoothGauge1", "--out", gauge)
        check(r.returncode == 0, "the gauge paints alone: " + r.stderr)
        with Image.open(gauge) as img:
            img = img.convert("RGB")
            w, h = img.size
            # The face: many colours (gradients, needle, digits) around the
            # centre, none of them the generic frame's light grey box.
            face = img.crop((w // 4, h // 4, 3 * w // 4, 3 * h // 4))
            colours = face.getcolors(maxcolors=1 << 20) or []
            check(len(colours) > 50, "the gauge's face is drawn: %d colours" % len(colours))
            check(share(img, (w // 4, h // 4, 3 * w // 4, 3 * h // 4), (0xF4, 0xF4, 0xF4)) < 0.2,
                  "the gauge is no generic frame")

    r = run("--page", "NoSuchPage", "--out", os.path.join(tmp, "x.png"))
    check(r.returncode != 0 and "no page" in r.stderr, "an unknown page is refused")
    r = run("--page", "Grid", "--control", "Nothing", "--out", os.path.join(tmp, "x.png"))
    check(r.returncode != 0, "an unknown control is refused")

if failures:
    sys.exit(1)
print("ok")
