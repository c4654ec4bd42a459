"""The design view of the panel controls, read back with Pillow: the scroll
panel's bands, the ticker's bar, the HTML editor's lines, the pictures of
the image controls and the hot-spot outlines over the map."""
import os
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from designview_probe import BIN, check, failures, near, run, share  # noqa: E402

NAVY = (0, 0, 0x80)
YELLOW = (0xFF, 0xFF, 0)
BLACK = (0, 0, 0)
GENERIC_BOX = (0xF4, 0xF4, 0xF4)  # the generic frame's box


def paint(tmp, page, control):
    path = os.path.join(tmp, control + ".png")
    r = run("--page", page, "--control", control, "--out", path)
    check(r.returncode == 0, control + " paints: " + r.stderr)
    img = Image.open(path)
    img.load()
    check(img.format == "PNG", control + " is a PNG")
    return img.convert("RGB")


with tempfile.TemporaryDirectory() as tmp:
    scroll = paint(tmp, "TformPanels", "QorScrollPanel1")
    w, h = scroll.size
    check(share(scroll, (1, 1, w - 1, 24), NAVY) > 0.6, "the scroll panel's up band is navy")
    check(share(scroll, (1, h - 24, w - 1, h - 1), NAVY) > 0.6, "and its down band")
    middle = scroll.crop((4, 30, w - 4, h - 30)).getcolors(maxcolors=1 << 16) or []
    check(len(middle) > 5, "its text box shows the text")

    ticker = paint(tmp, "TformPanels", "QorTickerPanel1")
    tw, th = ticker.size
    check(share(ticker, (1, 1, tw - 1, 21), YELLOW) > 0.5, "the ticker's bar is yellow")
    check(share(ticker, (1, 1, tw - 1, 21), BLACK) > 0.02, "with the first line on it")

    smart = paint(tmp, "TformPanels", "QorSmartPanel1")
    check(share(smart, (1, 1, smart.width - 60, 21), (0xC0, 0xC0, 0xC0)) > 0.5, "the smart panel's bar is silver")

    edit = paint(tmp, "TformHtmlEdit", "QorHTMLEdit1")
    check(share(edit, (1, 40, edit.width - 1, 41), BLACK) > 0.9, "the HTML editor's toolbar line")
    check(share(edit, (1, 80, edit.width - 1, 81), BLACK) > 0.9, "and the lists' line")

    for name in ("QorFadeImage1", "QorAdvImage1", "QorAdvImageButton1"):
        img = paint(tmp, "TformImages", name)
        check(share(img, (0, 0, img.width, img.height), GENERIC_BOX) < 0.2, name + " shows its picture")

    spots = paint(tmp, "TformImages", "QorHotSpotImage1")
    # The outlines invert the picture under them: every pixel that differs
    # from the bare map is the complement of the map's, and there are many.
    bare_path = os.path.join(BIN, "generated", "imagespics", "IMAGESMAP.gif")
    check(os.path.exists(bare_path), "the bare map is at hand")
    if os.path.exists(bare_path):
        bare = Image.open(bare_path).convert("RGB")
        check(bare.size == spots.size, "the map control has the picture's size")
        a, b = bare.load(), spots.load()
        changed = [(x, y) for y in range(bare.height) for x in range(bare.width) if a[x, y] != b[x, y]]
        inverted = [p for p in changed if near(b[p], tuple(255 - v for v in a[p]), 2)]
        check(len(changed) > 500, "the spots are outlined: %d pixels" % len(changed))
        check(len(inverted) == len(changed), "each outline pixel inverts the map: %d of %d" %
              (len(inverted), len(changed)))

if failures:
    sys.exit(1)
print("ok")
