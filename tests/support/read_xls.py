#!/usr/bin/python3
"""Prints every text cell of an .xls workbook, read with xlrd (an independent reader).

Output: one line "sheet<TAB>NAME<TAB>ROWS<TAB>COLUMNS" per sheet, then one line
"ROW<TAB>COLUMN<TAB>VALUE" per non-empty cell; backslashes, tabs and line
breaks in names and values are written as \\\\, \\t, \\n and \\r.
"""
import sys

import xlrd


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(path):
    book = xlrd.open_workbook(path)
    out = sys.stdout
    for sheet in book.sheets():
        out.write("sheet\t%s\t%d\t%d\n" % (escaped(sheet.name), sheet.nrows, sheet.ncols))
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                out.write("%d\t%d\t%s\n" % (row, column, escaped(str(cell.value))))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    main(sys.argv[1])
