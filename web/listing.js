// The crystal's part of the page: its status and warnings, the listing,
// and copying or saving the listing.

import { $, el } from "./dom.js";

// The crystal's status as the page says it for `answer`.
function statusText(answer, texts) {
  if (answer.empty) return texts.prompt;
  return answer.ok ? answer.status : answer.message;
}

// The status with the warnings, as one announcement.
function announcement(answer, texts) {
  const warnings = answer.ok ? answer.warnings.map((w) => texts.warning + w) : [];
  return [statusText(answer, texts), ...warnings].join(" ");
}

// Shows `state.answer`: the status, the warnings and the listing, the
// report's section once the page is ready, and the message of Copy or
// Download.
export function renderAnswer(state, texts) {
  const m = state.answer;
  const status = $("crystal-status");
  $("listing-section").hidden = !m.ok;
  $("report-section").hidden = !m.ok || !state.ready;
  status.classList.toggle("error", m.ok === false);
  $("crystal").setAttribute("aria-invalid", m.ok === false ? "true" : "false");
  if (m.ok === false && m.typed !== undefined) {
    // The typed text exactly as typed, isolated from the sentence.
    status.replaceChildren(m.before, el("bdi", m.typed, "typed"), m.after);
  } else {
    status.textContent = statusText(m, texts);
  }
  $("warnings").replaceChildren(
    ...(m.ok ? m.warnings.map((w) => el("li", texts.warning + w)) : []));
  if (m.ok) $("listing").textContent = m.listing;
  $("action-status").textContent = state.action;
}

// Says the status and the warnings to assistive technology when they are
// new: setting the same text again would have it read out again.
export function announce(state, texts) {
  const text = announcement(state.answer, texts);
  if (text !== state.announced) {
    state.announced = text;
    $("crystal-announce").textContent = text;
  }
}

// Puts `text` on the clipboard, and says whether that worked. `button`,
// which asked for it, keeps the focus.
export async function copyText(text, button) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (e) {
    // Without the asynchronous clipboard (an older browser, a denied
    // permission) the selection's copy command still works. The text area
    // is read only, so that no phone opens its keyboard, and fixed, so
    // that the page does not scroll to it.
    const area = el("textarea");
    area.value = text;
    area.readOnly = true;
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.append(area);
    area.select();
    const done = document.execCommand("copy");
    area.remove();
    button.focus();
    return done;
  }
}

// Saves `text` as the file `name`.
export function saveFile(name, text) {
  // A type that no browser shows, so that every one saves it.
  const blob = new Blob([text], { type: "application/octet-stream" });
  const url = URL.createObjectURL(blob);
  const a = el("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  // The download takes the data in its own time.
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// Ctrl+A where the focus or the caret is in the listing selects the
// listing, not the whole page.
export function selectListing(e) {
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
