"""The design-view tool paints the navigation bars, the asynchronous
navigator, the time line, the card expiry edit and the protected e-mail
label of the demonstration as their own pictures, not the generic frame;
Pillow (an outside decoder) opens every file and its pixels are probed."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

from designview_probe import TOOL, check, failures, near, share

GENERIC_BOX = (0xF4, 0xF4, 0xF4)
BTN_FACE = (0xF0, 0xF0, 0xF0)


def dark(c):
    return sum(c[:3]) < 300


def paint(tmp, page, control):
    out = os.path.join(tmp, control + ".png")
    r = subprocess.run([TOOL, "--page", page, "--control", control, "--out", out],
                       capture_output=True, text=True, timeout=300)
    check(r.returncode == 0, "%s paints: %s" % (control, r.stderr))
    with Image.open(out) as img:
        img.load()
        check(img.format == "PNG", control + " is a PNG")
        img = img.convert("RGB")
    w, h = img.size
    check(share(img, (0, 0, w, h), lambda c: near(c, GENERIC_BOX, 1)) < 0.3, control + " is no generic frame")
    return img


with tempfile.TemporaryDirectory() as tmp:
    # The side bar: its background, the active panel's button band, the
    # first items' texts under it.
    img = paint(tmp, "TformSideNavBar", "QorSideNavBar1")
    check(near(img.getpixel((2, 2)), (0x69, 0x8C, 0xC8)), "the side bar's background")
    check(near(img.getpixel((16, 16)), (0x1E, 0x58, 0xC7)), "the side bar's active button")
    check(share(img, (14, 44, 206, 100), lambda c: near(c, (0x1E, 0x58, 0xC7), 40)) > 0.02,
          "the side bar's item texts")

    # The exchange bar: the caption band on top, the other panels' buttons
    # at the bottom, the selected item on blue.
    img = paint(tmp, "TformExchangeBar", "QorExchangeBar1")
    w, h = img.size
    check(near(img.getpixel((2, 1)), (0x87, 0xCE, 0xFA), 12), "the exchange bar's caption band")
    check(near(img.getpixel((2, h - 59)), (0x87, 0xCE, 0xEB), 12), "the exchange bar's buttons")
    check(share(img, (0, 30, w, 200), lambda c: near(c, (0, 0, 0xFF))) > 0.02, "the exchange bar's selection")

    # The outlook bar: its black border, the first panel's raised button
    # with its caption, the item pictures of the image list.
    img = paint(tmp, "TformOutlookbar", "IWOutlookBar1")
    w, h = img.size
    check(near(img.getpixel((0, h // 2)), (0, 0, 0)), "the outlook bar's border")
    check(near(img.getpixel((3, 3)), BTN_FACE), "the outlook bar's first button")
    check(share(img, (1, 1, w - 1, 21), dark) > 0.02, "the first button's caption")
    check(len(img.crop((1, 22, w - 1, 60)).getcolors(1 << 16)) > 20, "the first item's picture")

    # The navigator: the built-in pictures in a row, the custom buttons'
    # names after them.
    img = paint(tmp, "TformAsyncNav", "QorDBAsyncNavigator1")
    check(share(img, (0, 0, 24, 24), lambda c: not near(c, (255, 255, 255))) > 0.05, "the first picture")
    check(share(img, (330, 0, 600, 24), dark) > 0.02, "the custom buttons' names")

    # The time line: the served picture, many colours.
    img = paint(tmp, "TformAdvSmooth", "QorSmoothTimeLine1")
    check(len(img.getcolors(1 << 20)) > 200, "the time line is drawn")

    # The card expiry edit: two boxes, each with a drop-down button.
    img = paint(tmp, "TformCreditcards", "QorCCExpEdit1")
    w, h = img.size
    check(near(img.getpixel((w - 5, 4)), BTN_FACE), "the year's drop-down button")
    check(near(img.getpixel((w * 45 // 100 - 5, 4)), BTN_FACE), "the month's drop-down button")
    check(share(img, (2, 2, w - 20, h - 2), dark) > 0.03, "the month and the year")

    # The protected e-mail label: its text, centred.
    img = paint(tmp, "TformEdits", "QorNoSpamEmailLabel1")
    w, h = img.size
    check(share(img, (w // 4, 0, 3 * w // 4, h), dark) > 0.03, "the e-mail label's text")
    check(share(img, (0, 0, 10, h), dark) == 0, "centred, not at the left")

if failures:
    sys.exit(1)
print("ok")
