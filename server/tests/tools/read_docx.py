"""Opens each .docx with python-docx, an independent reader, and prints what it found as JSON:
paragraph texts (table cells included), footnotes, highlighted runs, page margins and sizes.
Exits non-zero when a file does not open."""

import json
import sys

import docx
from docx.oxml.ns import qn


def read(path):
    d = docx.Document(path)
    texts = [p.text for p in d.paragraphs]
    for table in d.tables:
        for row in table.rows:
            for cell in row.cells:
                texts.extend(p.text for p in cell.paragraphs)
    highlighted = [
        r.text for p in d.paragraphs for r in p.runs if r.font.highlight_color is not None
    ]
    footnotes = []
    for rel in d.part.rels.values():
        if rel.reltype.endswith("/footnotes"):
            root = rel.target_part.blob
            from lxml import etree

            tree = etree.fromstring(root)
            for fn in tree.iter(qn("w:footnote")):
                if int(fn.get(qn("w:id"))) > 0:
                    footnotes.append("".join(t.text or "" for t in fn.iter(qn("w:t"))))
    section = d.sections[0]
    sizes = set()
    for p in d.paragraphs:
        if p.style.font.size is not None:
            sizes.add(p.style.font.size.pt)
    footnote_style = d.styles["footnote text"].font.size
    return {
        "file": path,
        "paragraphs": texts,
        "footnotes": footnotes,
        "highlighted": highlighted,
        "margins_in": [
            section.top_margin.inches,
            section.bottom_margin.inches,
            section.left_margin.inches,
            section.right_margin.inches,
        ],
        "footnote_pt": footnote_style.pt if footnote_style is not None else None,
        "has_footer_page_field": "PAGE" in "".join(
            t.text or "" for t in section.footer._element.iter(qn("w:instrText"))
        ),
    }


if __name__ == "__main__":
    print(json.dumps([read(p) for p in sys.argv[1:]]))
