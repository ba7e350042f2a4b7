// What every part of the page draws with.

// The page's element called `id`.
export const $ = (id) => document.getElementById(id);

// A new element holding `text`, of the class `className` where one is given.
export function el(tag, text, className) {
  const node = document.createElement(tag);
  node.textContent = text ?? "";
  if (className) node.className = className;
  return node;
}

const SVG = "http://www.w3.org/2000/svg";

// A new SVG element with `attributes`, holding `text`.
export function svg(tag, attributes, text) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  node.textContent = text ?? "";
  return node;
}

// The names of a table's columns, as its head shows them.
export function columnNames(table) {
  return [...table.tHead.rows[0].cells].map((th) => th.textContent);
}

// Makes `tr` a row of `names`' columns for a screen reader even where the
// style lays it out otherwise (a phone's cards), and gives each cell its
// column's name, which those cards show beside it.
export function labelCells(tr, names) {
  tr.setAttribute("role", "row");
  [...tr.cells].forEach((cell, i) => {
    cell.dataset.label = names[i];
    cell.setAttribute("role", i === 0 ? "rowheader" : "cell");
  });
}

const pending = new Set();

// Runs `work` before the next frame is painted, once however often it was
// asked for since the last: for what only the next frame shows (the
// picture, which boxes scroll).
export function later(work) {
  if (pending.size === 0) {
    requestAnimationFrame(() => {
      const works = [...pending];
      pending.clear();
      for (const w of works) w();
    });
  }
  pending.add(work);
}

// A function that runs `work` `ms` milliseconds after the last of a run
// of calls, once.
export function debounced(ms, work) {
  let timer = 0;
  return () => {
    clearTimeout(timer);
    timer = setTimeout(work, ms);
  };
}

// Makes a box that scrolls a tab stop, and only such a box: the keyboard
// needs to reach it to scroll it, and nothing else in it takes the focus.
export function updateTabStops() {
  for (const box of [$("listing"), ...document.querySelectorAll(".scroll")]) {
    // A pixel more is rounding, not something to scroll to.
    const scrolls = box.scrollWidth > box.clientWidth + 1 ||
      box.scrollHeight > box.clientHeight + 1;
    if (scrolls) box.tabIndex = 0; else box.removeAttribute("tabindex");
  }
}
