"""Sheet settings written through the file interface (by xlstool) as outside
readers see them: xlrd for panes, outline levels, grid and zoom; LibreOffice,
converting to xlsx, for the page set-up, header, footer, margins and the
automatic filter. Files written by xlwt and by LibreOffice load with their
settings and keep them when saved again."""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

import xlrd
import xlwt

BIN = os.environ.get("QOR_BINARY_DIR", "build")
XLSTOOL = os.path.join(BIN, "spreadsheet", "xlstool")
# LibreOffice, started in a profile made ready for it (see the script).
SOFFICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "soffice")
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def eq(what, got, want):
    check(got == want, "%s: got %r, want %r" % (what, got, want))


def xlstool(*args):
    r = subprocess.run([XLSTOOL, *args], capture_output=True)
    if r.returncode != 0:
        raise SystemExit("xlstool %s failed: %s" % (args, r.stderr.decode()))
    return r.stdout.decode()


def settings(path, sheet):
    return dict(line.split("=", 1) for line in xlstool("settings", path, str(sheet)).splitlines())


def soffice(tmp, src, fmt):
    out = os.path.join(tmp, "lo-" + fmt.split(":")[0])
    os.makedirs(out, exist_ok=True)
    subprocess.run([SOFFICE, "-env:UserInstallation=file://" + os.path.join(tmp, "lo-profile"), "--headless",
                    "--convert-to", fmt, "--outdir", out, src], capture_output=True, timeout=300)
    path = os.path.join(out, os.path.splitext(os.path.basename(src))[0] + "." + fmt.split(":")[0])
    if not os.path.exists(path):
        raise SystemExit("LibreOffice did not convert " + src)
    return path


def xlsx_sheets(path):
    """The worksheet XML roots of an xlsx, in sheet order."""
    with zipfile.ZipFile(path) as z:
        names = sorted((n for n in z.namelist() if n.startswith("xl/worksheets/sheet")),
                       key=lambda n: int(n[len("xl/worksheets/sheet"):-4]))
        return [ET.fromstring(z.read(n)) for n in names]


def defined_names(path):
    with zipfile.ZipFile(path) as z:
        wb = ET.fromstring(z.read("xl/workbook.xml"))
    return {(d.get("name"), d.get("localSheetId")): d.text for d in wb.iter("{%s}definedName" % NS["m"])}


def find(root, path):
    return root.find(path, NS)


def view_attrs(s):
    """What xlrd makes of a sheet's window, panes and outlines."""
    return {
        "frozen": s.panes_are_frozen, "grid": s.show_grid_lines, "headers": s.show_sheet_headers,
        "horz": s.horz_split_pos, "vert": s.vert_split_pos, "pane": s.has_pane_record, "scl": s.scl_mag_factor,
        "rows": {r: i.outline_level for r, i in s.rowinfo_map.items() if i.outline_level},
        "cols": {c: i.outline_level for c, i in s.colinfo_map.items() if i.outline_level},
    }


def ours(tmp):
    """A file of ours: sheet 1 split, sheet 2 frozen with outlines, filter and
    page set-up, and open on sheet 2 (LibreOffice keeps the view settings of
    the sheet a file opens on)."""
    a = os.path.join(tmp, "a.xls")
    ours = os.path.join(tmp, "ours.xls")
    xlstool("set", "new:2", a, "1", "split=1500,600", "cell=1,1,first")
    xlstool("set", a, ours, "2", "freeze=4,3", "rowlevel=2,5,2", "rowlevel=3,3,3", "collevel=2,4,1",
            "zoom=150", "gridlines=0", "gridheaders=0", "cell=1,1,Name", "cell=1,2,Size", "cell=1,3,Kind",
            "cell=2,1,apple", "cell=2,2,3", "autofilter=1,1,3", "header=&CKopf Ω", "footer=&RPage &P",
            "margins=0.5,1,0.75,1.25,0.3,0.4", "scale=80", "paper=9", "hcenter=1", "vcenter=1",
            "printgridlines=1", "rowsbelow=0", "colsright=0", "selected=1")
    return ours


def check_ours_with_xlrd(path):
    b = xlrd.open_workbook(path, formatting_info=True)
    s1, s2 = b.sheet_by_index(0), b.sheet_by_index(1)
    v1 = view_attrs(s1)
    eq("split: pane record", v1["pane"], 1)
    eq("split: not frozen", v1["frozen"], 0)
    eq("split: offsets", (v1["vert"], v1["horz"]), (1500, 600))
    v2 = view_attrs(s2)
    eq("frozen", v2["frozen"], 1)
    eq("frozen rows and columns", (v2["horz"], v2["vert"]), (3, 2))
    eq("row outline levels", v2["rows"], {1: 2, 2: 3, 3: 2, 4: 2})
    eq("column outline levels", v2["cols"], {1: 1, 2: 1, 3: 1})
    eq("grid lines hidden", v2["grid"], 0)
    eq("headers hidden", v2["headers"], 0)
    eq("zoom", v2["scl"], 150)
    eq("cell", s2.cell_value(1, 0), "apple")


def check_ours_with_libreoffice(tmp, path):
    x = soffice(tmp, path, "xlsx")
    sheets = xlsx_sheets(x)
    s1, s2 = sheets[0], sheets[1]
    pane1 = find(s1, "m:sheetViews/m:sheetView/m:pane")
    check(pane1 is not None and pane1.get("state") in (None, "split"), "sheet 1 split pane: %r" %
          (pane1.attrib if pane1 is not None else None))
    pane = find(s2, "m:sheetViews/m:sheetView/m:pane")
    check(pane is not None, "sheet 2 has a pane")
    if pane is not None:
        eq("pane state", pane.get("state"), "frozen")
        eq("pane split", (pane.get("xSplit"), pane.get("ySplit")), ("2", "3"))
        eq("pane top left", pane.get("topLeftCell"), "C4")
    view = find(s2, "m:sheetViews/m:sheetView")
    eq("zoom", view.get("zoomScale"), "150")
    eq("grid lines", view.get("showGridLines"), "false")
    eq("row and column headers", view.get("showRowColHeaders"), "false")
    af = find(s2, "m:autoFilter")
    eq("auto filter", af.get("ref") if af is not None else None, "A1:C1")
    hf = find(s2, "m:headerFooter")
    header = find(hf, "m:oddHeader").text if hf is not None and find(hf, "m:oddHeader") is not None else ""
    footer = find(hf, "m:oddFooter").text if hf is not None and find(hf, "m:oddFooter") is not None else ""
    check("Kopf Ω" in header and "&C" in header, "header: %r" % header)
    check("Page &P" in footer and "&R" in footer, "footer: %r" % footer)
    m = find(s2, "m:pageMargins")
    got = {k: round(float(m.get(k)), 4) for k in ("left", "top", "right", "bottom", "header", "footer")}
    eq("margins", got, {"left": 0.5, "top": 1.0, "right": 0.75, "bottom": 1.25, "header": 0.3, "footer": 0.4})
    ps = find(s2, "m:pageSetup")
    eq("print scale", ps.get("scale"), "80")
    eq("paper size", ps.get("paperSize"), "9")
    po = find(s2, "m:printOptions")
    eq("centred", (po.get("horizontalCentered"), po.get("verticalCentered")), ("true", "true"))
    eq("print grid lines", po.get("gridLines") in ("true", "1"), True)
    levels = {int(r.get("r")): int(r.get("outlineLevel", "0")) for r in s2.iter("{%s}row" % NS["m"])}
    eq("LibreOffice row levels", {r: l for r, l in levels.items() if l}, {2: 2, 3: 3, 4: 2, 5: 2})
    cols = {}
    for c in s2.iter("{%s}col" % NS["m"]):
        for i in range(int(c.get("min")), int(c.get("max")) + 1):
            if int(c.get("outlineLevel", "0")):
                cols[i] = int(c.get("outlineLevel"))
    eq("LibreOffice column levels", cols, {2: 1, 3: 1, 4: 1})
    check(any(n == "_xlnm._FilterDatabase" and sheet == "1" for n, sheet in defined_names(x)),
          "filter range name: %r" % defined_names(x))


def check_xlwt_file(tmp):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Data")
    for r in range(8):
        ws.write(r, 0, "row %d" % r)
        ws.write(r, 1, r * 1.5)
    ws.panes_frozen = True
    ws.horz_split_pos = 2
    ws.vert_split_pos = 1
    ws.show_grid = False
    ws.header_str = b"&LLinks &RRechts"
    ws.footer_str = b"&CFuss"
    ws.left_margin = 0.6
    ws.right_margin = 0.65
    ws.top_margin = 1.1
    ws.bottom_margin = 1.2
    ws.print_scaling = 70
    ws.paper_size_code = 9
    ws.copies_num = 3
    ws.print_centered_vert = True
    ws.print_centered_horz = False
    ws.row(3).level = 1
    ws.row(4).level = 2
    ws.col(1).level = 1
    ws.scl_magn = 125
    ws.normal_magn = 125
    src = os.path.join(tmp, "xlwt.xls")
    wb.save(src)

    got = settings(src, 1)
    eq("xlwt: frozen", got["freeze"], "3,2")
    eq("xlwt: grid", got["gridlines"], "0")
    eq("xlwt: header", got["header"], "&LLinks &RRechts")
    eq("xlwt: footer", got["footer"], "&CFuss")
    eq("xlwt: margins", [round(float(v), 4) for v in got["margins"].split(",")[:4]], [0.6, 1.1, 0.65, 1.2])
    eq("xlwt: scale", got["scale"], "70")
    eq("xlwt: paper", got["paper"], "9")
    eq("xlwt: copies", got["copies"], "3")
    eq("xlwt: centred", (got["hcenter"], got["vcenter"]), ("0", "1"))
    eq("xlwt: row levels", got["rowlevels"], "4:1,5:2")
    eq("xlwt: column levels", got["collevels"], "2:1")
    eq("xlwt: zoom", got["zoom"], "125")

    # Saved again with one cell changed: every setting stays as it was.
    out = os.path.join(tmp, "xlwt-resaved.xls")
    xlstool("set", src, out, "1", "cell=10,1,changed")
    after = settings(out, 1)
    eq("xlwt resaved: settings", after, got)
    a = xlrd.open_workbook(src, formatting_info=True).sheet_by_index(0)
    b = xlrd.open_workbook(out, formatting_info=True).sheet_by_index(0)
    eq("xlwt resaved: xlrd view", view_attrs(b), view_attrs(a))
    eq("xlwt resaved: changed cell", b.cell_value(9, 0), "changed")
    eq("xlwt resaved: other cells", [b.cell_value(r, 1) for r in range(8)], [r * 1.5 for r in range(8)])


def check_libreoffice_file(tmp, ours):
    """LibreOffice writes the settings into a file of its own; we read them
    and keep them through a save."""
    lo = soffice(tmp, ours, "xls:MS Excel 97")
    got = settings(lo, 2)
    eq("LibreOffice file: frozen", got["freeze"], "4,3")
    eq("LibreOffice file: filter", got["autofilter"], "1,1,3,1")
    check("Kopf" in got["header"], "LibreOffice file: header %r" % got["header"])
    eq("LibreOffice file: zoom", got["zoom"], "150")
    eq("LibreOffice file: scale", got["scale"], "80")
    eq("LibreOffice file: row levels", got["rowlevels"], "2:2,3:3,4:2,5:2")
    eq("LibreOffice file: margins", [round(float(v), 2) for v in got["margins"].split(",")[:4]],
       [0.5, 1.0, 0.75, 1.25])
    out = os.path.join(tmp, "lo-resaved.xls")
    xlstool("set", lo, out, "2", "cell=20,1,changed")
    eq("LibreOffice file resaved: settings", settings(out, 2), got)
    a = xlrd.open_workbook(lo, formatting_info=True).sheet_by_index(1)
    b = xlrd.open_workbook(out, formatting_info=True).sheet_by_index(1)
    eq("LibreOffice file resaved: xlrd view", view_attrs(b), view_attrs(a))
    # LibreOffice reads both the same way.
    before = xlsx_sheets(soffice(os.path.join(tmp, "before"), lo, "xlsx"))[1]
    after = xlsx_sheets(soffice(os.path.join(tmp, "after"), out, "xlsx"))[1]
    for path in ("m:sheetViews/m:sheetView/m:pane", "m:autoFilter", "m:headerFooter/m:oddHeader",
                 "m:pageMargins", "m:pageSetup", "m:printOptions"):
        x, y = find(before, path), find(after, path)
        eq("LibreOffice file resaved: " + path, (y.attrib, y.text) if y is not None else None,
           (x.attrib, x.text) if x is not None else None)


def check_xlstool(tmp, path):
    """A sheet the file does not have is refused with the engine's message
    and exit status 1; the records the engine handles are listed by name."""
    for args in (["settings", path, "9"], ["settings", path, "0"], ["set", path, os.path.join(tmp, "x.xls"), "7",
                                                                    "zoom=120"]):
        r = subprocess.run([XLSTOOL, *args], capture_output=True)
        eq("xlstool %s: exit status" % args[0], r.returncode, 1)
        check(b"Sheet number" in r.stderr, "xlstool %s: message %r" % (args[0], r.stderr))
    check(not os.path.exists(os.path.join(tmp, "x.xls")), "xlstool set: nothing written")
    listed = xlstool("records", path)
    for name in ("PANE", "SCL", "AUTOFILTERINFO", "LEFTMARGIN", "SETUP", "WINDOW2"):
        check(" " + name + "\n" in listed, "xlstool records: %s named" % name)


def main():
    tmp = tempfile.mkdtemp(prefix="qor-sheetsetup-")
    try:
        path = ours(tmp)
        check_xlstool(tmp, path)
        check_ours_with_xlrd(path)
        check_ours_with_libreoffice(tmp, path)
        check_xlwt_file(tmp)
        check_libreoffice_file(tmp, path)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("ok")


main()
