"""Prints a workbook as xlrd reads it, one tab-separated line per item:
"PAL idx RRGGBB" for each palette position, "SHEET name nrows ncols" for each
sheet, then "CELL" lines with key=value fields (type, value, number format,
font and cell style). Used by the grid export tests.

usage: xls_dump.py FILE
"""
import sys

import xlrd

TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    lines = []
    for idx, rgb in sorted(book.colour_map.items()):
        if rgb is not None and 8 <= idx < 64:
            lines.append("PAL\t%d\t%02X%02X%02X" % ((idx - 7,) + tuple(rgb)))
    for sh in book.sheets():
        lines.append("SHEET\t%s\t%d\t%d" % (sh.name, sh.nrows, sh.ncols))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY,):
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                fmt = book.format_map.get(xf.format_key)
                value = cell.value
                if cell.ctype == xlrd.XL_CELL_DATE:
                    value = "%04d-%02d-%02d %02d:%02d:%02d" % xlrd.xldate_as_tuple(cell.value, book.datemode)
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    value = repr(cell.value)
                value = str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t")
                fields = {
                    "row": r + 1, "col": c + 1, "type": TYPES[cell.ctype], "value": value,
                    "format": fmt.format_str if fmt else "",
                    "font": font.name, "height": font.height, "bold": font.weight >= 700,
                    "italic": bool(font.italic), "underline": font.underline_type,
                    "struck": bool(font.struck_out), "font_colour": font.colour_index - 7,
                    "wrap": bool(xf.alignment.text_wrapped), "halign": xf.alignment.hor_align,
                    "pattern": xf.background.fill_pattern,
                    "fill": xf.background.pattern_colour_index - 7,
                    "locked": bool(xf.protection.cell_locked),
                }
                lines.append("CELL\t" + "\t".join("%s=%s" % (k, int(v) if isinstance(v, bool) else v)
                                                   for k, v in fields.items()))
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
