// The selected row's frame: one frame as the routine sends it, above, and
// as a receiver at the exact speed samples it, below.

import { $, svg } from "./dom.js";

// Draws the libraries' frame `f`, or hides the picture where there is
// none. Its edges and samples are in the receiver's bit times, drawn 60
// units each; what the sender sends past the receiver's 10 bits is left
// out of the picture.
export function drawFrame(f) {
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
    if (from < end) {
      const x = left + unit * from, w = unit * (to - from);
      picture.append(svg("rect", { x, y: sentTop, width: w, height: lane, class: "sent" }));
      // A bit's name needs 22 units.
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
