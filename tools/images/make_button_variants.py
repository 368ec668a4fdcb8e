#!/usr/bin/env python3
"""Writes the normal, pressed and disabled images of the address-list editor's
add and delete buttons from one template. The output is committed, so the
build needs no generator: run this only after changing the template.

    python3 tools/images/make_button_variants.py
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "src" / "dialogs" / "IPListForm" / "resources"

TEMPLATE = """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <rect x="1.5" y="1.5" width="29" height="29" rx="4" fill="{fill}" stroke="{edge}" stroke-width="1"/>
  <path d="{glyph}" stroke="{mark}" stroke-width="3" stroke-linecap="round"/>
</svg>
"""

GLYPHS = {
    "add32": "M16 9 V23 M9 16 H23",
    "delete32": "M9 16 H23",
}

# (suffix, fill, edge, mark)
STATES = [
    ("", "rgb(156, 185, 225)", "rgb(255, 255, 255)", "rgb(46, 49, 146)"),
    ("_pressed", "rgb(46, 49, 146)", "rgb(255, 255, 255)", "rgb(255, 255, 255)"),
    ("_disabled", "rgb(224, 224, 224)", "rgb(242, 242, 242)", "rgb(160, 160, 160)"),
]


def main():
    for name, glyph in GLYPHS.items():
        for suffix, fill, edge, mark in STATES:
            text = TEMPLATE.format(fill=fill, edge=edge, mark=mark, glyph=glyph)
            (OUT / f"{name}{suffix}.svg").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
