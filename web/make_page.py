"""Writes the page as one file: the template with its style, its script
and the WebAssembly module (as base64) put in their places.

The script is the page's ES modules as one classic script, which works
from a file:// address where modules do not load: each module in a
function of its own, so that its names stay its own, after the modules it
imports; an import takes the names from the result of that function.
Modules import by relative path, one `import { a, b } from "./file.js";`
each, and export declarations only (`export function`, `export const`).

Usage: make_page.py TEMPLATE CSS ENTRY_JS WASM VERSION TITLE SUMMARY OUTPUT
"""

import base64
import re
import sys
from pathlib import Path

IMPORT = re.compile(r'^import \{([^}]*)\} from "\./([\w-]+)\.js";[ \t]*$', re.MULTILINE)
EXPORT = re.compile(r"^export (?:async function|function|const|let|class) +([\w$]+)", re.MULTILINE)


class BundleError(Exception):
    pass


def html_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def module_name(path):
    return "module_" + path.stem.replace("-", "_")


def bundle(entry):
    """The module `entry` and every module it imports, as one script."""
    order, exports, visiting = [], {}, []

    def visit(path):
        if path in exports:
            return
        if path in visiting:
            cycle = " -> ".join(p.name for p in visiting[visiting.index(path):] + [path])
            raise BundleError(f"modules import each other: {cycle}")
        visiting.append(path)
        text = path.read_text(encoding="utf-8")
        for names, stem in IMPORT.findall(text):
            imported = path.parent / f"{stem}.js"
            visit(imported)
            for name in names.replace(",", " ").split():
                if name not in exports[imported]:
                    raise BundleError(
                        f"{path.name} imports {name}, which {imported.name} does not export")
        if re.search(r"^(import|export)\b", IMPORT.sub("", EXPORT.sub("", text)), re.MULTILINE):
            raise BundleError(f"{path.name}: an import or export this bundler does not read")
        exports[path] = EXPORT.findall(text)
        visiting.pop()
        order.append((path, text))

    visit(entry)
    parts = ['"use strict";']
    for path, text in order:
        body = IMPORT.sub(
            lambda m: f"const {{{m[1]}}} = {module_name(path.parent / (m[2] + '.js'))};", text)
        body = re.sub(r"^export ", "", body, flags=re.MULTILINE)
        names = "".join(f" {name}," for name in exports[path]).rstrip(",")
        parts.append(f"// {path.name}\nconst {module_name(path)} = (() => {{\n{body}\n"
                     f"return {{{names} }};\n}})();")
    return "\n".join(parts) + "\n"


def main():
    template, css, entry, wasm, version, title, summary, output = sys.argv[1:]
    try:
        script = bundle(Path(entry))
    except BundleError as e:
        sys.exit(f"make_page.py: {e}")
    if "</script" in script:
        sys.exit("make_page.py: a script may not contain '</script'")
    parts = {
        "{{PAGE_CSS}}": Path(css).read_text(encoding="utf-8"),
        "{{PAGE_JS}}": script,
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
    Path(output).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
