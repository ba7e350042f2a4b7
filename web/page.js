"use strict";
// The page's behaviour. Every text and figure it shows comes from the C++
// libraries (web/bindings.cpp, through web/loader.js), but for the one
// sentence that says the libraries could not be loaded, which page.html
// holds; this script only
// reads the fields, keeps the address in step and writes the answers into
// the page.

var Vantorel = (function () {
  const $ = (id) => document.getElementById(id);
  let lib = null;
  // Stryker disable next-line ArrayDeclaration: set by finishStart before anything reads it
  let defaultSpeeds = [];
  let current = null;     // what calculate() gave for the field's text
  let firstListing = true;

  function el(tag, text, className) {
    const node = document.createElement(tag);
    node.textContent = text ?? "";
    if (className) node.className = className;
    return node;
  }

  // --- the address: #crystal=TEXT&speeds=A,B,C -------------------------

  function readAddress() {
    const state = { crystal: null, speeds: null };
    // The hash is empty or starts with "#".
    for (const part of location.hash.slice(1).split("&")) {
      const eq = part.indexOf("=");
      // Stryker disable next-line EqualityOperator: a part that starts with "=" has the empty key, which nothing reads
      if (eq < 0) continue;
      let value;
      try {
        value = decodeURIComponent(part.slice(eq + 1));
      } catch (e) {
        continue;
      }
      const key = part.slice(0, eq);
      if (key === "crystal") state.crystal = value;
      if (key === "speeds") state.speeds = value;
    }
    return state;
  }

  // A text as the address can carry it: a lone surrogate, which no
  // address can hold, becomes U+FFFD as it does on its way to the libraries.
  function addressText(text) {
    return encodeURIComponent(text.toWellFormed ? text.toWellFormed() : text);
  }

  let addressTimer = 0;

  // Keeps the address in step with the fields: a moment after the last
  // change, since browsers throttle a page that rewrites its address on
  // every key.
  function writeAddress() {
    clearTimeout(addressTimer);
    addressTimer = setTimeout(writeAddressNow, 150);
  }

  function writeAddressNow() {
    const words = [];
    for (const box of document.querySelectorAll("#speed-toggles input:checked")) {
      words.push(box.value);
    }
    words.push(...lib.speedWords($("other-speeds").value));
    // The bare page keeps its bare address until something is chosen.
    if (location.hash === "" && $("crystal").value === "" &&
        String(words) === String(lib.finderSpeeds)) {
      return;
    }
    const hash = "#crystal=" + addressText($("crystal").value) +
      "&speeds=" + words.map(addressText).join(",");
    // Stryker disable next-line ConditionalExpression,StringLiteral: the address replaced by itself, or with another title (browsers ignore it), looks the same
    if (hash !== location.hash) history.replaceState(null, "", hash);
  }

  // --- the crystal: status, warnings, listing, report -------------------

  // What the field's text gives, ready to be shown: the part that asks the
  // libraries, kept apart from render() so that the two can be timed alone.
  function model(text) {
    return text === "" ? { empty: true } : lib.calculate(text, false);
  }

  // model() that never leaves a stale answer on show: the module may run
  // out of room for a text longer than the field takes, set from outside.
  function safeModel(text) {
    try {
      return model(text);
    } catch (e) {
      return { ok: false, message: lib.texts.unreadable };
    }
  }

  // Shows `m`; with `listingOnly`, everything but the report and the
  // chart, for the page's first paint.
  function render(m, listingOnly) {
    const field = $("crystal");
    const status = $("crystal-status");
    const warnings = $("warnings");
    current = m.ok ? m : null;
    $("listing-section").hidden = !m.ok;
    $("report-section").hidden = !m.ok || listingOnly;
    status.classList.toggle("error", m.ok === false);
    field.setAttribute("aria-invalid", m.ok === false ? "true" : "false");
    if (m.empty) {
      status.textContent = lib.texts.prompt;
    } else if (!m.ok && m.typed !== undefined) {
      // The typed text exactly as typed, isolated from the sentence.
      status.replaceChildren(m.before, el("bdi", m.typed, "typed"), m.after);
    } else if (!m.ok) {
      status.textContent = m.message;
    } else {
      status.textContent = m.status;
    }
    warnings.replaceChildren();
    if (m.ok) {
      for (const w of m.warnings) warnings.append(el("li", lib.texts.warning + w));
      $("listing").textContent = m.listing;
      // Stryker disable next-line ConditionalExpression: the first paint's full render follows at once and draws the same
      if (!listingOnly) renderReport(m);
    }
    // Stryker disable next-line ConditionalExpression: as above
    if (!listingOnly) markChart(m.ok ? m : null);
    $("action-status").textContent = "";
    announceLater();
    later(updateTabStops);
    if (m.ok && firstListing) {
      firstListing = false;
      performance.mark("listing-shown");
    }
  }

  // --- the selected row's frame -------------------------------------------

  let selectedSpeed = null;
  // Stryker disable next-line BooleanLiteral: set with selectedSpeed, before anything reads it
  let selectedRemedy = false; // the frame of the row's remedy, not of its plain call

  // The rows' speed buttons show which row is selected (aria-pressed); only
  // the selected one is a tab stop, and the arrow keys move between them. A
  // remedy's button shows that the frame is the remedy's.
  function selectRow(tr, focus, remedy) {
    const body = $("report").tBodies[0];
    for (const row of body.rows) {
      row.classList.remove("selected");
      const pick = row.querySelector("button.pick");
      pick.setAttribute("aria-pressed", "false");
      pick.tabIndex = -1;
      row.querySelector("button.remedy")?.setAttribute("aria-pressed", "false");
    }
    tr.classList.add("selected");
    const pick = tr.querySelector("button.pick");
    const chosen = remedy ? tr.querySelector("button.remedy") : null;
    pick.setAttribute("aria-pressed", chosen ? "false" : "true");
    pick.tabIndex = 0;
    chosen?.setAttribute("aria-pressed", "true");
    if (focus) (chosen || pick).focus();
    selectedSpeed = Number(pick.textContent);
    selectedRemedy = chosen !== null;
    later(drawSelectedFrame);
  }

  function drawSelectedFrame() {
    // Stryker disable next-line ConditionalExpression,LogicalOperator: a row is selected before this runs, and without a crystal the hidden report hides the picture alike
    if (current && selectedSpeed !== null) {
      drawFrame(lib.frame($("crystal").value, selectedSpeed, selectedRemedy));
    }
  }

  // Work that only the next frame shows (the picture, which boxes scroll),
  // done once per frame however often the page changed before it.
  const pending = new Set();
  function later(work) {
    // Stryker disable next-line ConditionalExpression: the first frame's callback runs every pending work, leaving the others none
    if (pending.size === 0) {
      requestAnimationFrame(() => {
        const works = [...pending];
        pending.clear();
        for (const w of works) w();
      });
    }
    pending.add(work);
  }

  const SVG = "http://www.w3.org/2000/svg";
  function svg(tag, attributes, text) {
    const node = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    node.textContent = text ?? "";
    return node;
  }

  // Places the module's frame: its edges and samples are in the receiver's
  // bit times, drawn 60 units each; what the sender sends past the
  // receiver's 10 bits is left out of the picture.
  function drawFrame(f) {
    const figure = $("frame-figure");
    figure.hidden = !f;
    if (!f) return;
    const unit = 60, left = 40, sentTop = 8, readTop = 64, lane = 30, end = 10.25;
    const width = left + unit * end + 4;
    const picture = $("frame-svg");
    picture.replaceChildren();
    picture.setAttribute("viewBox", "0 0 " + width + " 112");
    picture.append(svg("text", { x: 2, y: sentTop + 19 }, f.lanes[0]),
      svg("text", { x: 2, y: readTop + 19 }, f.lanes[1]));
    for (let bit = 0; bit < 10; bit++) {
      const from = f.edges[bit], to = Math.min(f.edges[bit + 1], end);
      // Stryker disable next-line EqualityOperator: a bit that starts at the picture's edge is drawn no wide and unnamed
      if (from < end) {
        const x = left + unit * from, w = unit * (to - from);
        picture.append(svg("rect", { x, y: sentTop, width: w, height: lane, class: "sent" }));
        // Stryker disable next-line EqualityOperator: edges come to four places, so a bit is 21.996 or 22.002 wide, never 22
        if (w >= 22) {
          picture.append(svg("text", { x: x + 3, y: sentTop + 13 }, f.names[bit]));
        }
      }
      picture.append(svg("rect", { x: left + unit * bit, y: readTop, width: unit,
        height: lane, class: "read" }),
      svg("text", { x: left + unit * bit + 3, y: readTop + 13 }, f.names[bit]));
    }
    f.right.forEach((right, bit) => {
      const x = left + unit * (bit + 0.5);
      picture.append(svg("line", { x1: x, y1: sentTop, x2: x, y2: readTop + lane }),
        svg("circle", { cx: x, cy: sentTop + lane - 8, r: 4, class: right ? "right" : "wrong" }));
    });
    $("frame-caption").textContent = f.caption;
    $("frame-text").textContent = f.text;
  }

  function renderReport(m) {
    $("report-caption").textContent = m.reportCaption;
    const body = $("report").tBodies[0];
    const rows = m.report;
    while (body.rows.length > rows.length) body.deleteRow(-1);
    // Each cell knows its column's name, which a phone's layout shows
    // beside it; the roles keep the table a table where CSS lays it out
    // otherwise.
    const heads = [...$("report").tHead.rows[0].cells].map((th) => th.textContent);
    while (body.rows.length < rows.length) {
      const tr = body.insertRow();
      tr.setAttribute("role", "row");
      tr.append(el("th"), el("td"), el("td", undefined, "left"), el("td"), el("td"),
        el("td"), el("td", undefined, "left remedy"));
      tr.cells[0].scope = "row";
      [...tr.cells].forEach((cell, i) => {
        cell.dataset.label = heads[i];
        cell.setAttribute("role", i === 0 ? "rowheader" : "cell");
      });
      const pick = el("button", undefined, "pick");
      pick.type = "button";
      tr.cells[0].append(pick);
      tr.addEventListener("click", (e) => {
        selectRow(tr, false, e.target.closest("button.remedy") !== null);
      });
      pick.addEventListener("keydown", (e) => {
        const step = { ArrowDown: 1, ArrowUp: -1 }[e.key];
        const next = step && body.rows[tr.sectionRowIndex + step];
        if (next) {
          e.preventDefault();
          selectRow(next, true);
        }
      });
    }
    rows.forEach((r, i) => {
      const cells = body.rows[i].cells;
      cells[0].firstChild.textContent = r.speed;
      cells[1].textContent = r.divisor;
      cells[2].textContent = r.th1;
      cells[3].textContent = r.actual;
      cells[4].textContent = r.error;
      cells[5].textContent = r.status;
      cells[4].className = "st-" + r.status;
      cells[5].className = "left st-" + r.status;
      body.rows[i].classList.toggle("unusable", !r.usable);
      remedyCell(cells[6], r.remedy);
    });
    // The selection stays on its speed (and on its remedy while it has
    // one), or starts on the speed the finder starts with, or the first.
    const rowOf = (speed) => [...body.rows].find((tr) => Number(tr.cells[0].textContent) === speed);
    // Rows are reused: a focus inside the report follows the selection.
    const focused = body.contains(document.activeElement);
    const kept = rowOf(selectedSpeed);
    selectRow(kept || rowOf(lib.finderSpeeds[0]) || body.rows[0], focused,
      kept !== undefined && selectedRemedy);
  }

  // A remedy's cell: a button that shows the remedy's frame, the words that
  // say there is none, or nothing where the plain call needs none.
  function remedyCell(cell, remedy) {
    cell.replaceChildren();
    if (!remedy) return;
    if (remedy.none !== undefined) {
      cell.textContent = remedy.none;
      return;
    }
    const button = el("button", undefined, "remedy");
    button.type = "button";
    button.title = remedy.title;
    // Stryker disable next-line StringLiteral: selectRow, which ends every render, sets it on every row's remedy
    button.setAttribute("aria-pressed", "false");
    // "serinit(605), SMOD set" breaks after its comma, if anywhere.
    const [call, ...rest] = remedy.call.split(", ");
    button.append(el("span", call, "part"));
    for (const part of rest) button.append(", ", el("span", part, "part"));
    button.append(" ", el("span", remedy.error, "part"));
    cell.append(button);
  }

  // --- the chart: standard crystals x common speeds ---------------------

  function chartRow(row) {
    const tr = document.createElement("tr");
    tr.dataset.crystal = row.crystal;
    const head = el("th", row.mhz);
    head.scope = "row";
    tr.append(head);
    for (const cell of row.cells) {
      const td = el("td", cell.error + " ", "st-" + cell.status);
      // Read once: the word, not the mark that shows it.
      const mark = el("span", lib.marks[cell.status], "mark");
      mark.setAttribute("aria-hidden", "true");
      td.append(mark, el("span", " " + cell.status, "visually-hidden"));
      tr.append(td);
    }
    return tr;
  }

  function buildChart() {
    const head = $("chart").tHead.rows[0];
    for (const speed of defaultSpeeds) {
      const th = el("th", String(speed));
      th.scope = "col";
      head.append(th);
    }
    const body = $("chart").tBodies[0];
    for (const row of lib.chart()) body.append(chartRow(row));
  }

  function markChart(m) {
    const body = $("chart").tBodies[0];
    for (const tr of body.querySelectorAll("tr.extra")) tr.remove();
    for (const tr of body.querySelectorAll("tr.yours")) {
      tr.classList.remove("yours");
      tr.removeAttribute("aria-current");
      tr.cells[0].querySelector(".you").remove();
    }
    if (!m) return;
    let tr = [...body.rows].find((r) => Number(r.dataset.crystal) === m.crystal);
    if (!tr && m.chartRow) {
      tr = chartRow(m.chartRow);
      tr.classList.add("extra");
      // Stryker disable next-line EqualityOperator: no row holds the crystal itself, or it would have been found above
      const after = [...body.rows].find((r) => Number(r.dataset.crystal) > m.crystal);
      body.insertBefore(tr, after || null);
    }
    if (tr) {
      tr.classList.add("yours");
      tr.setAttribute("aria-current", "true");
      tr.cells[0].append(el("span", lib.texts.yours, "you"));
    }
  }

  // --- the finder ---------------------------------------------------------

  function showFinder() {
    const chosen = [];
    for (const box of document.querySelectorAll("#speed-toggles input:checked")) {
      chosen.push(box.value);
    }
    const found = lib.finder(chosen, $("other-speeds").value);
    const status = $("other-speeds-status");
    status.textContent = found.message;
    status.classList.toggle("error", !found.ok);
    $("other-speeds").setAttribute("aria-invalid", found.ok ? "false" : "true");
    $("finder-caption").textContent = found.caption;
    $("finder-count").textContent = found.count;
    $("finder-help").textContent = found.rows.length > 0 ? lib.texts.finderHelp : "";
    const body = $("finder").tBodies[0];
    const heads = [...$("finder").tHead.rows[0].cells].map((th) => th.textContent);
    body.replaceChildren();
    const rows = found.rows;
    // A group of rows only while it has rows: an empty one is no group.
    if (rows.length > 0) body.setAttribute("role", "rowgroup"); else body.removeAttribute("role");
    for (const r of rows) {
      const tr = document.createElement("tr");
      const head = document.createElement("th");
      head.scope = "row";
      const use = el("button", String(r.crystal), "use");
      use.type = "button";
      use.title = r.useTitle;
      use.addEventListener("click", () => {
        $("crystal").value = String(r.crystal);
        update();
        $("crystal").focus();
      });
      head.append(use);
      tr.append(head, el("td", r.mhz), el("td", String(r.constant)), el("td", r.worstError),
        el("td", String(r.worstSpeed)));
      // Each cell knows its column's name, which a phone's card shows.
      // The roles keep the table a table where CSS lays it out otherwise.
      tr.setAttribute("role", "row");
      [...tr.cells].forEach((cell, i) => {
        cell.dataset.label = heads[i];
        cell.setAttribute("role", i === 0 ? "rowheader" : "cell");
      });
      body.append(tr);
    }
    later(updateTabStops);
  }

  // --- copy and download ----------------------------------------------------

  function listingBytes() {
    return $("crlf").checked ? lib.calculate($("crystal").value, true).listing : current.listing;
  }

  async function copy() {
    // Stryker disable next-line ConditionalExpression: Copy is in the listing's section, hidden while there is no listing
    if (!current) return;
    const text = listingBytes();
    let done;
    try {
      await navigator.clipboard.writeText(text);
      done = true;
    } catch (e) {
      // Without the asynchronous clipboard (an older browser, a denied
      // permission) the selection's copy command still works.
      const area = el("textarea");
      area.value = text;
      area.readOnly = true;
      area.style.position = "fixed";
      area.style.opacity = "0";
      document.body.append(area);
      area.select();
      done = document.execCommand("copy");
      area.remove();
      $("copy").focus();
    }
    const crlf = $("crlf").checked;
    $("action-status").textContent = !done ? lib.texts.notCopied
      : crlf ? lib.texts.copiedCrlf : lib.texts.copiedLf;
  }

  function download() {
    // Stryker disable next-line ConditionalExpression: as for Copy
    if (!current) return;
    const blob = new Blob([listingBytes()], { type: "application/octet-stream" });
    const url = URL.createObjectURL(blob);
    const a = el("a");
    a.href = url;
    a.download = "serinit.asm";
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    $("action-status").textContent = $("crlf").checked ? lib.texts.savedCrlf
      : lib.texts.savedLf;
  }

  // --- wiring -----------------------------------------------------------------

  function update() {
    lib.setReportSpeeds($("other-speeds").value);
    render(safeModel($("crystal").value));
    writeAddress();
  }

  // The crystal's status and warnings for assistive technology, once typing
  // has paused rather than on every key.
  let announceTimer = 0;
  let announced; // nothing yet: the first text is always new
  function announceLater() {
    clearTimeout(announceTimer);
    announceTimer = setTimeout(() => {
      const text = [$("crystal-status").textContent,
        ...[...$("warnings").children].map((li) => li.textContent)].join(" ");
      if (text !== announced) {
        announced = text;
        $("crystal-announce").textContent = text;
      }
    }, 700);
  }

  // Only a box that scrolls is a tab stop: the keyboard needs to reach it
  // to scroll it, and nothing else in it takes the focus.
  function updateTabStops() {
    for (const box of [$("listing"), ...document.querySelectorAll(".scroll")]) {
      const scrolls = box.scrollWidth > box.clientWidth + 1 ||
        box.scrollHeight > box.clientHeight + 1;
      if (scrolls) box.tabIndex = 0; else box.removeAttribute("tabindex");
    }
  }

  // Ctrl+A in the listing selects the listing, not the whole page.
  function selectListing(e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== "a") return;
    const listing = $("listing");
    const anchor = getSelection().anchorNode;
    const inListing = document.activeElement === listing ||
      (document.activeElement === document.body && anchor && listing.contains(anchor));
    if (!inListing) return;
    e.preventDefault();
    const range = document.createRange();
    range.selectNodeContents(listing);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }

  function start(module) {
    lib = module;
    $("listing").setAttribute("aria-label", lib.texts.listingLabel);
    const field = $("crystal");
    // Disabled until the libraries are there: without them a field does
    // nothing.
    field.disabled = false;
    $("other-speeds").disabled = false;
    // The listing first: it is what most people came for. The report, the
    // finder and the chart follow once it has been painted.
    const state = readAddress();
    field.value = fieldText(state.crystal);
    // Stryker disable next-line BooleanLiteral: the report would come a frame sooner, in a dearer first paint, and finishStart renders it again at once; the page's benchmark measures that paint
    render(safeModel(field.value), true);
    // After the frame that paints it.
    requestAnimationFrame(() => setTimeout(() => finishStart(state), 0));
  }

  function finishStart(state) {
    defaultSpeeds = lib.defaultSpeeds();
    for (const node of document.querySelectorAll(".limit")) {
      node.textContent = lib.okLimit;
    }
    // Figures that page.html only marks the place of, put in as text that
    // joins the text around it, so that the sentence is laid out as one.
    const place = (node, ...parts) => {
      const parent = node.parentNode;
      node.replaceWith(...parts);
      parent.normalize();
    };
    for (const node of document.querySelectorAll(".timer-set-up")) place(node, lib.timerSetUp);
    $("other-speeds-help").textContent = lib.texts.otherSpeedsHelp;
    // The chart's marks as its cells show them.
    place($("chart-marks"), ...["ok", "off", "unreachable"].flatMap((status, i) =>
      [i === 0 ? "" : ", ", el("span", lib.marks[status], "mark"), " " + status]));
    $("select-help").textContent = lib.texts.selectRow;
    for (const e of lib.explanations) {
      const item = el("div");
      const term = el("dt", e.status, "st-" + e.status);
      item.append(term, el("dd", e.meaning));
      $("legend").append(item);
    }
    // The address holds the fields, so the links to the one legend move
    // the focus there instead of changing it.
    for (const link of document.querySelectorAll("a.to-legend")) {
      link.addEventListener("click", (e) => {
        e.preventDefault();
        $("legend-heading").scrollIntoView();
        $("legend-heading").focus();
      });
    }
    const toggles = $("speed-toggles");
    for (const speed of defaultSpeeds) {
      const label = el("label");
      const box = el("input");
      box.type = "checkbox";
      box.value = String(speed);
      box.addEventListener("change", () => { showFinder(); writeAddress(); });
      label.append(box, document.createTextNode(String(speed)));
      toggles.append(label);
    }
    buildChart();
    applyAddress(state);
    window.addEventListener("hashchange", () => applyAddress(readAddress()));

    const field = $("crystal");
    field.addEventListener("input", () => {
      $("crystal-note").textContent = ""; // it spoke of the link
      update();
    });
    field.addEventListener("keydown", (e) => { if (e.key === "Enter") update(); });
    $("other-speeds").addEventListener("input", () => {
      $("speeds-note").textContent = "";
      showFinder();
      update(); // the report shows the other speeds too
    });
    $("copy").addEventListener("click", copy);
    $("download").addEventListener("click", download);
    $("crlf").addEventListener("change", () => { $("action-status").textContent = ""; });
    document.addEventListener("keydown", selectListing);
    window.addEventListener("resize", updateTabStops);
    updateTabStops();
    document.documentElement.dataset.ready = "true";
  }

  // An address's crystal as the field takes it: no more than a person can
  // type into it.
  function fieldText(text) {
    return text === null ? "" : text.slice(0, $("crystal").maxLength);
  }

  function applyAddress(state) {
    $("crystal").value = fieldText(state.crystal);
    const words = state.speeds === null ? lib.finderSpeeds.map(String)
      : lib.speedWords(state.speeds);
    const other = [];
    const toggles = [...document.querySelectorAll("#speed-toggles input")];
    for (const box of toggles) box.checked = false;
    for (const word of words) {
      const box = toggles.find((b) => b.value === word);
      if (box) box.checked = true; else other.push(word);
    }
    // What the field cannot hold is left out whole, never cut in a number.
    const fitted = lib.fitWords(other, $("other-speeds").maxLength);
    $("other-speeds").value = fitted.text;
    $("speeds-note").textContent = fitted.note;
    // The field may have dropped what it cannot hold (line breaks), so the
    // address is written back as the fields have it, and the page says so.
    update();
    if (state.crystal !== null && $("crystal").value !== state.crystal) {
      $("crystal-note").textContent = lib.texts.linkCrystalChanged;
    }
    showFinder();
  }

  // The page without its libraries: say so instead of showing a form that
  // does nothing.
  function fail() {
    const status = $("crystal-status");
    status.classList.add("error");
    status.textContent = $("no-libraries").content.textContent;
    $("crystal").disabled = true;
    $("other-speeds").disabled = true;
  }

  // For the benchmark: the two halves of update(), each alone.
  return { start, fail, model, render, update };
})();
