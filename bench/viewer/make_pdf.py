#!/usr/bin/env python3
"""Writes the viewer benchmark's PDF: US-letter pages of distinct lines of text in Helvetica.

    make_pdf.py OUT.pdf PAGES PASSAGE_PAGE

Every line is one text object, so the PDF renderer reports it as one text item. The passage
(printed on stdout as JSON with its page and lines) fills four lines in the middle of
PASSAGE_PAGE; every other line carries its page and line number, so no line repeats.
"""

import json
import sys
import zlib

WIDTH, HEIGHT = 612, 792
FONT_SIZE = 11
LEADING = 15
LEFT = 72
TOP = 720
LINES_PER_PAGE = 42
PASSAGE_AT_LINE = 18

PASSAGE_LINES = [
    "The site superintendent stated under oath that the east hoist gate had been tied open",
    "with wire for most of the week, that nobody from the steel erection crew reported the",
    "condition, and that the daily safety log for the morning of the fall did not mention",
    "the hoist landing at all, although it was signed by the foreman at seven o'clock.",
]

WORDS = (
    "deposition exhibit counsel witness record objection foundation hearsay plaintiff defendant "
    "contractor subcontractor scaffold ladder guardrail inspection invoice warranty schedule "
    "delivery engineer architect specification drawing submittal change order claim notice "
    "insurer adjuster premises liability negligence causation damages testimony transcript"
).split()


def filler_line(page: int, line: int) -> str:
    words = [WORDS[(page * 131 + line * 17 + i * 7) % len(WORDS)] for i in range(8)]
    return f"Page {page} line {line}: " + " ".join(words) + "."


def pdf_string(text: str) -> str:
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def page_lines(page: int, passage_page: int) -> list[str]:
    lines = [filler_line(page, n) for n in range(1, LINES_PER_PAGE + 1)]
    if page == passage_page:
        lines[PASSAGE_AT_LINE : PASSAGE_AT_LINE + len(PASSAGE_LINES)] = PASSAGE_LINES
    return lines


def content_stream(lines: list[str]) -> bytes:
    ops = []
    for row, text in enumerate(lines):
        y = TOP - row * LEADING
        ops.append(f"BT /F1 {FONT_SIZE} Tf 1 0 0 1 {LEFT} {y} Tm {pdf_string(text)} Tj ET")
    return zlib.compress("\n".join(ops).encode("latin-1"))


def write_pdf(path: str, pages: int, passage_page: int) -> None:
    # Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
    objects: dict[int, bytes] = {}
    kids = []
    for n in range(1, pages + 1):
        page_id, content_id = 2 + 2 * n, 3 + 2 * n
        kids.append(f"{page_id} 0 R")
        data = content_stream(page_lines(n, passage_page))
        objects[content_id] = (
            f"<< /Length {len(data)} /Filter /FlateDecode >>\nstream\n".encode()
            + data
            + b"\nendstream"
        )
        objects[page_id] = (
            f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {WIDTH} {HEIGHT}] "
            f"/Resources << /Font << /F1 3 0 R >> >> /Contents {content_id} 0 R >>"
        ).encode()
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>".encode()
    objects[3] = (
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    )

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += f"{number} 0 obj\n".encode() + objects[number] + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += f"xref\n0 {count}\n0000000000 65535 f \n".encode()
    for number in range(1, count):
        out += f"{offsets[number]:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {count} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as file:
        file.write(out)


def main() -> None:
    path, pages, passage_page = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    write_pdf(path, pages, passage_page)
    print(json.dumps({"page": passage_page, "lines": PASSAGE_LINES, "pageWidth": WIDTH}))


if __name__ == "__main__":
    main()
