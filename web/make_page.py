"""Writes the page as one file: the template with its style, its scripts
and the WebAssembly module (as base64) put in their places.

Usage: make_page.py TEMPLATE CSS LOADER_JS PAGE_JS WASM VERSION TITLE SUMMARY OUTPUT
"""

import base64
import sys
from pathlib import Path


def html_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def main():
    template, css, loader, page, wasm, version, title, summary, output = sys.argv[1:]
    parts = {
        "{{PAGE_CSS}}": Path(css).read_text(encoding="utf-8"),
        "{{LOADER_JS}}": Path(loader).read_text(encoding="utf-8"),
        "{{PAGE_JS}}": Path(page).read_text(encoding="utf-8"),
        "{{WASM_BASE64}}": base64.b64encode(Path(wasm).read_bytes()).decode("ascii"),
        "{{VERSION}}": version,
        "{{TITLE}}": title,
        "{{SUMMARY}}": html_text(summary),
    }
    html = Path(template).read_text(encoding="utf-8")
    for placeholder, text in parts.items():
        # The title may stand in several places; the rest belong in one.
        wanted = html.count(placeholder) >= 1 if placeholder == "{{TITLE}}" else \
            html.count(placeholder) == 1
        if not wanted:
            sys.exit(f"make_page.py: {template} must hold {placeholder} exactly once")
        html = html.replace(placeholder, text)
    if "</script" in parts["{{LOADER_JS}}"] + parts["{{PAGE_JS}}"]:
        sys.exit("make_page.py: a script may not contain '</script'")
    Path(output).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
