#!/usr/bin/python3
"""Checks that an HTML fragment's elements nest: every end tag closes the
element opened last (within its table cell), table cells sit in rows and rows
in tables. An end tag with nothing to close in its cell is ignored, as an
HTML5 parser ignores it. Prints the first fault and exits 1; exits 0 when the
fragment is balanced."""
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
        "track", "wbr"}
SCOPE = {"td", "th", "table"}


class Checker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.fault = None
        self.tables = 0

    def fail(self, text):
        if self.fault is None:
            line, col = self.getpos()
            self.fault = "%s at %d:%d (open: %s)" % (text, line, col, "/".join(self.stack[-6:]))

    def handle_starttag(self, tag, attrs):
        # An option's end tag may be left out: the next option closes it.
        if tag == "option" and self.stack and self.stack[-1] == "option":
            self.stack.pop()
        parent = self.stack[-1] if self.stack else ""
        if tag in ("td", "th") and parent != "tr":
            self.fail("<%s> outside a row" % tag)
        if tag == "tr" and parent not in ("table", "tbody", "thead", "tfoot"):
            self.fail("<tr> outside a table")
        if parent == "table" and tag not in ("tr", "tbody", "thead", "tfoot", "caption", "colgroup", "style", "script"):
            self.fail("<%s> directly inside a table" % tag)
        if parent == "tr" and tag not in ("td", "th", "style", "script"):
            self.fail("<%s> directly inside a row" % tag)
        if tag == "table":
            self.tables += 1
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID and self.stack and self.stack[-1] == tag:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if tag == "select" and self.stack and self.stack[-1] == "option":
            self.stack.pop()
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i] == tag:
                if i != len(self.stack) - 1:
                    self.fail("</%s> closes <%s> too" % (tag, self.stack[-1]))
                del self.stack[i:]
                return
            if self.stack[i] in SCOPE:
                break
        if tag in SCOPE or tag == "tr":
            self.fail("</%s> without its start" % tag)


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    c = Checker()
    c.feed(text)
    c.close()
    if c.fault is None and c.stack:
        c.fault = "unclosed: " + "/".join(c.stack)
    if c.fault is None and len(sys.argv) > 2 and c.tables < int(sys.argv[2]):
        c.fault = "only %d tables" % c.tables
    if c.fault:
        print(c.fault)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
