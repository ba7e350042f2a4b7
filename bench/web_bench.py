"""The page's two speed goals, each as a ratio against a floor measured in
the same run, in the same headless Chromium:

- load: navigation start to the listing shown, against a floor page of the
  same size that shows the same listing as static text. The floor is the
  page itself with the listing written into it and its scripts made inert
  (type="text/plain", every byte kept), so that both parse the same bytes
  and lay out the same elements; only the code and its start differ. The
  two load in alternation, and each side's median is taken.
- typing: a typed crystal to the page updated (the libraries asked and the
  answer written), against writing the same prepared answer into the same
  elements; the median of rounds of alternating batches.

And the page's size against its budget of 300 KB.

Usage: web_bench.py PAGE [LOADS]; needs python3-selenium and
chromium-driver (Debian's /usr/bin/python3).
"""

import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

LOAD_TARGET = 1.3
TYPING_TARGET = 2.0
SIZE_BUDGET = 300 * 1024


def floor_page(page_html, listing):
    """The page with the listing as static text, its sections shown and its
    scripts kept as inert text, cut or padded to the page's size."""
    html = page_html.replace("<script>", '<script type="text/plain">')
    html = html.replace('<section id="listing-section" aria-labelledby="listing-heading" hidden>',
                        '<section id="listing-section" aria-labelledby="listing-heading">')
    escaped = listing.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    pre = re.search(r'<pre id="listing"[^>]*>(?=</pre>)', html)
    assert pre and "hidden" not in html[html.index('id="listing-section"'):pre.start()][:90], \
        "the page's markup changed"
    html = (html[:pre.end()] + escaped + "</pre><script>performance.mark('listing-shown');"
            "document.documentElement.dataset.ready='true'</script>" +
            html[pre.end() + len("</pre>"):])
    excess = len(html.encode()) - len(page_html.encode())
    wasm = re.search(r'(<script id="vantorel-wasm"[^>]*>)([A-Za-z0-9+/=]+)', html)
    if excess > 0:
        html = html[:wasm.start(2)] + wasm.group(2)[excess:] + html[wasm.end(2):]
    elif excess < 0:
        html = html.replace("</body>", "<!--" + "x" * max(0, -excess - 7) + "-->\n</body>")
    return html


SHOWN_SCRIPT = """
const done = arguments[0];
new PerformanceObserver((list, observer) => {
  const entry = list.getEntries().find(e => e.identifier === 'listing');
  if (entry) {
    observer.disconnect();
    done([entry.renderTime, performance.getEntriesByName('listing-shown')[0].startTime]);
  }
}).observe({type: 'element', buffered: true});
"""


def listing_shown(driver, uri):
    """Milliseconds from navigation start to the listing's first paint (the
    browser's element timing of the <pre>), and to the end of the script
    that wrote it."""
    driver.get("about:blank")
    driver.get(uri)
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("return document.documentElement.dataset.ready === 'true'"))
    return driver.execute_async_script(SHOWN_SCRIPT)


TYPING_SCRIPT = """
const [rounds, batch] = arguments;
const texts = ['11059200', '12000000', '11059201', '$A8C000', '14745600', '33000000', '12ab'];
const models = texts.map(t => Vantorel.model(t));
const field = document.getElementById('crystal');
const page = [], floor = [];
for (let r = 0; r < rounds; r++) {
  let t = performance.now();
  for (let i = 0; i < batch; i++) {
    field.value = texts[i % texts.length];
    Vantorel.render(Vantorel.model(field.value));
  }
  page.push((performance.now() - t) / batch);
  t = performance.now();
  for (let i = 0; i < batch; i++) {
    field.value = texts[i % texts.length];
    Vantorel.render(models[i % texts.length]);
  }
  floor.push((performance.now() - t) / batch);
}
return [page, floor];
"""


def main():
    page = Path(sys.argv[1]).resolve()
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,800"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        address = "#crystal=11059200&speeds=9600,19200"
        listing_shown(driver, page.as_uri() + address)
        listing = driver.execute_script("return document.getElementById('listing').textContent")
        with tempfile.TemporaryDirectory() as folder:
            floor = Path(folder) / "floor.html"
            floor.write_text(floor_page(page.read_text(), listing))
            page_ms, floor_ms = [], []
            listing_shown(driver, floor.as_uri() + address)  # warm both once
            for _ in range(loads):
                page_ms.append(listing_shown(driver, page.as_uri() + address))
                floor_ms.append(listing_shown(driver, floor.as_uri() + address))
            page_paint, page_script = zip(*page_ms)
            floor_paint, floor_script = zip(*floor_ms)
            sizes = (page.stat().st_size, floor.stat().st_size)

        listing_shown(driver, page.as_uri() + address)
        typing_page, typing_floor = driver.execute_script(TYPING_SCRIPT, 31, 200)
    finally:
        driver.quit()

    def report(name, page_values, floor_values, unit, target):
        p, f = statistics.median(page_values), statistics.median(floor_values)
        ratio = p / f
        verdict = "met" if ratio <= target else "NOT met"
        print(f"{name:<7} page {p:8.3f} {unit}  floor {f:8.3f} {unit}  ratio {ratio:5.2f}"
              f"  (target {target}: {verdict}; spread of the page {min(page_values):.3f} to"
              f" {max(page_values):.3f})")

    print(f"page {sizes[0]} bytes, floor {sizes[1]} bytes; {loads} alternating loads;"
          f" Chromium {chromium_version()}")
    report("paint", page_paint, floor_paint, "ms", LOAD_TARGET)
    report("script", page_script, floor_script, "ms", LOAD_TARGET)
    report("typing", typing_page, typing_floor, "ms", TYPING_TARGET)
    size = sizes[0] / SIZE_BUDGET
    print(f"size    page {sizes[0]} bytes  budget {SIZE_BUDGET} bytes  ratio {size:5.2f}"
          f"  (target 1: {'met' if size <= 1 else 'NOT met'})")


def chromium_version():
    try:
        out = subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout
        return re.sub(r"^Chromium\s+", "", out.strip())
    except OSError:
        return "?"


if __name__ == "__main__":
    main()
