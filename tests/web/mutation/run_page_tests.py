"""Stryker's test command for the page: puts the sandbox's scripts, which
carry every mutant, into the built page in place of the originals, switches
on the mutant Stryker names (a browser has no environment to read it from),
and runs the page's tests in Chromium, stopping at the first failure.

Run from the sandbox, which holds web/ (the scripts under test) and
original/ (the scripts as the built page holds them). Environment:
VANTOREL_BUILT_PAGE, the page scripts/web.sh built; the page tests' own
VANTOREL_CLI, AXE_JS and SCREENSHOT_DIR.
"""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    html = Path(os.environ["VANTOREL_BUILT_PAGE"]).read_text(encoding="utf-8")
    for script in ("loader.js", "page.js"):
        original = Path("original", script).read_text(encoding="utf-8")
        if html.count(original) != 1:
            sys.exit(f"the built page does not hold {script} as it stands; rebuild it")
        html = html.replace(original, Path("web", script).read_text(encoding="utf-8"))
    mutant = os.environ.get("__STRYKER_ACTIVE_MUTANT__")
    if mutant is not None:
        switch = f"<script>globalThis.__stryker__ = {{activeMutant: {json.dumps(mutant)}}};</script>\n"
        if html.count("<script>\n") != 1:
            sys.exit("the page's script element is not where it was")
        html = html.replace("<script>\n", switch + "<script>\n")
    with tempfile.TemporaryDirectory() as folder:
        page = Path(folder, "vantorel.html")
        page.write_text(html, encoding="utf-8")
        env = dict(os.environ, VANTOREL_PAGE=str(page), VANTOREL_PAGE_INSTRUMENTED="1",
                   VANTOREL_FAIL_FAST="1")
        return subprocess.run(["/usr/bin/python3", "tests/web/test_page.py"],
                              env=env, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
