"""Writes the page as one file: the template with its style, its scripts
and the WebAssembly module (as base64) put in their places.

Usage: make_page.py TEMPLATE CSS LOADER_JS PAGE_JS WASM VERSION OUTPUT
"""

import base64
import sys
from pathlib import Path


def main():
    template, css, loader, page, wasm, version, output = sys.argv[1:]
    parts = {
        "{{PAGE_CSS}}": Path(css).read_text(encoding="utf-8"),
        "{{LOADER_JS}}": Path(loader).read_text(encoding="utf-8"),
        "{{PAGE_JS}}": Path(page).read_text(encoding="utf-8"),
        "{{WASM_BASE64}}": base64.b64encode(Path(wasm).read_bytes()).decode("ascii"),
        "{{VERSION}}": version,
    }
    html = Path(template).read_text(encoding="utf-8")
    for placeholder, text in parts.items():
        if html.count(placeholder) != 1:
            sys.exit(f"make_page.py: {template} must hold {placeholder} exactly once")
        html = html.replace(placeholder, text)
    if "</script" in parts["{{LOADER_JS}}"] + parts["{{PAGE_JS}}"]:
        sys.exit("make_page.py: a script may not contain '</script'")
    Path(output).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
