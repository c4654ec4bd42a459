"""What the design-view tool's checks share: the tool's path, the list of
failed checks and pixel probes on Pillow images."""
import os
import subprocess

BIN = os.environ.get("QOR_BINARY_DIR", "build")
TOOL = os.path.join(BIN, "demo", "qor_designview")

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def near(a, b, tol=8):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


def share(img, box, colour):
    """Share of the pixels in the box that have the colour, or that pass
    the test when a function is given."""
    test = colour if callable(colour) else (lambda c: near(c[:3], colour))
    px = img.load()
    x0, y0, x1, y1 = box
    hits = sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(px[x, y]))
    return hits / max(1, (x1 - x0) * (y1 - y0))


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=600)
