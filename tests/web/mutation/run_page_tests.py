"""Stryker's test command for the page: puts the sandbox's modules, which
carry every mutant, into the built page in place of the originals (each
set put together as make_page.py does), switches on the mutant Stryker
names (a browser has no environment to read it from), and runs the page's
tests in Chromium, stopping at the first failure.

Neighbouring mutants tend to fall to the same test, and the whole suite
takes a minute and a half: the tests that killed the last mutants run first,
on their own, and the whole suite only when they all pass. The killers are
kept one a line, latest last, in VANTOREL_KILLERS (shared by the runs side
by side; a line appended at once does not tear).

Run from the sandbox, which holds make_page.py, web/ (the modules under
test) and original/ (the modules as the built page holds them).
Environment: VANTOREL_BUILT_PAGE, the page scripts/web.sh built; VANTOREL_KILLERS; the
page tests' own VANTOREL_CLI, AXE_JS and SCREENSHOT_DIR.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from make_page import bundle


def main():
    html = Path(os.environ["VANTOREL_BUILT_PAGE"]).read_text(encoding="utf-8")
    original = bundle(Path("original", "page.js"))
    if html.count(original) != 1:
        sys.exit("the built page does not hold the modules as they stand; rebuild it")
    html = html.replace(original, bundle(Path("web", "page.js")))
    mutant = os.environ.get("__STRYKER_ACTIVE_MUTANT__")
    if mutant is not None:
        switch = f"<script>globalThis.__stryker__ = {{activeMutant: {json.dumps(mutant)}}};</script>\n"
        if html.count("<script>\n") != 1:
            sys.exit("the page's script element is not where it was")
        html = html.replace("<script>\n", switch + "<script>\n")
    killers = Path(os.environ["VANTOREL_KILLERS"])
    with tempfile.TemporaryDirectory() as folder:
        page = Path(folder, "vantorel.html")
        page.write_text(html, encoding="utf-8")
        env = dict(os.environ, VANTOREL_PAGE=str(page), VANTOREL_FAIL_FAST="1")
        first = recent_killers(killers)
        if first and run_tests(first, env, killers) != 0:
            return 1
        return run_tests([], env, killers)


KILLERS_FIRST = 3
# unittest's report of a failed test: "FAIL: test_name (__main__.Class.test_name)".
FAILED = re.compile(r"^(?:FAIL|ERROR): (test\w+) \(__main__\.(\w+)", re.MULTILINE)


def recent_killers(killers):
    """The last KILLERS_FIRST different tests that killed a mutant, latest first."""
    if not killers.is_file():
        return []
    found = []
    for name in reversed(killers.read_text(encoding="utf-8").split()):
        if name not in found:
            found.append(name)
    return found[:KILLERS_FIRST]


def run_tests(names, env, killers):
    """Runs the named tests (all when none) and notes the one that failed."""
    result = subprocess.run(["/usr/bin/python3", "tests/web/test_page.py", *names], env=env,
                            check=False, stderr=subprocess.PIPE, text=True)
    sys.stderr.write(result.stderr)
    failed = FAILED.search(result.stderr)
    if failed:
        with killers.open("a", encoding="utf-8") as out:
            out.write(f"{failed[2]}.{failed[1]}\n")
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
