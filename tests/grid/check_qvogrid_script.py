"""The grid's client script parses in node, and the function names that the
server's replies and the grid's markup call are all defined by it."""
import os
import re
import subprocess
import sys

src = os.environ.get("QOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
path = os.path.join(src, "resources", "js", "IW_JS_QVOGRID.js")

subprocess.run(["node", "--check", path], check=True)

with open(path, encoding="utf-8") as f:
    text = f.read()
defined = set(re.findall(r"^function (\w+)\(", text, re.M))
needed = """GASetCell GASetRows GASetRowOffset GASetCellState GASetCtrl GARowChange GASetEditRow GAEdit GAPost
GACancel GAEndEdit GASetDB GAPostValidate GAValidate GAClearEntries GAColClick GASGoto SelectPage RowCountChange FilterChange find
RowMove cellclick cellrowclick editclick RowClick RowCheck CheckAll CToggle Toggle LnkClick BtnClick ImgClick
UpdCombo StartEdit WGUpdEdit UpdDirEdit AsyncUpdate RadioClick SyncScroll DynaEdit UpdCheck DynaCheck
SetEditValue cellhilight cellunselect RowAllClick GARowClick RowHover clientclick gridkeydown DoScrollIntoView
DirEditU DirEditD DirEditL DirEditR CancelDirEdit DirKeyDown gridClick tablekey cellkey KeyPress KeyDown
WGKeyUp HandleMin WGGetSelText NextEdit PrevEdit NextEditH PrevEditH IsComboBoxPrompt DetailOpen ToggleAll
ExpClick ExpClose PopClick PopOk PopCancel colsizedwn colsizedone ImgPopup GetCellValue SetCellValue
GetEditValue SetElText GetEditRow IsEditing ColumnSum ColumnAvg ColumnMin ColumnMax ColumnSumE ColumnAvgE
ColumnMinE ColumnMaxE FormatNum gridDrawShape getScrollBarWidth""".split()
missing = [n for n in needed if n not in defined]
if missing:
    sys.exit("missing functions: " + ", ".join(missing))
for name in ("isIE", "sbw", "WGtempval", "shiftTab", "valeditctrl", "objMyEl"):
    if not re.search(r"^var [^\n]*\b" + name + r"\b", text, re.M):
        sys.exit("missing global: " + name)
print("ok:", len(defined), "functions")
