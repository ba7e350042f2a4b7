"use strict";
// Loads the libraries' WebAssembly module from the base64 text that the
// build put into this page, and gives the page its functions. Every call
// writes its text into the module's input buffer and reads one JSON answer
// back (web/bindings.cpp). The module is small, so it is compiled at once
// rather than in the background: that shows the listing sooner.
function loadVantorel(base64) {
  // Both decoders skip the blanks around the text. Where both exist, either
  // gives the same bytes; the page's tests take each way.
  // Stryker disable next-line ConditionalExpression: either way, the same bytes
  const bytes = Uint8Array.fromBase64
    ? Uint8Array.fromBase64(base64)
    : Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const module = new WebAssembly.Module(bytes);
  // The C library's exit is the module's only import, and nothing calls it.
  const imports = {};
  for (const wanted of WebAssembly.Module.imports(module)) {
    imports[wanted.module] = imports[wanted.module] || {};
    // Stryker disable all: nothing calls it, so no test can tell what its body does
    imports[wanted.module][wanted.name] = () => {
      throw new Error("vantorel: the module called " + wanted.name);
    };
  }
  // Stryker restore all
  const wasm = new WebAssembly.Instance(module, imports).exports;
  wasm._initialize();

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  function write(text) {
    const utf8 = encoder.encode(text);
    const at = wasm.vantorel_input(utf8.length);
    new Uint8Array(wasm.memory.buffer, at, utf8.length).set(utf8);
  }
  function read(at) {
    return JSON.parse(decoder.decode(
      new Uint8Array(wasm.memory.buffer, at, wasm.vantorel_output_size())));
  }
  const constants = read(wasm.vantorel_constants());
  return {
    calculate(text, crlf) { write(text); return read(wasm.vantorel_calculate(crlf ? 1 : 0)); },
    chart() { return read(wasm.vantorel_chart()); },
    speedWords(text) { write(text); return read(wasm.vantorel_speed_words()); },
    setReportSpeeds(text) { write(text); wasm.vantorel_set_report_speeds(); },
    frame(text, speed, remedy) {
      write(text);
      return read(wasm.vantorel_frame(speed, remedy ? 1 : 0));
    },
    fitWords(words, maxLength) {
      write(words.join("\n"));
      return read(wasm.vantorel_fit_words(maxLength));
    },
    finder(chosen, other) {
      write(chosen.join(",") + "\n" + other);
      return read(wasm.vantorel_finder());
    },
    defaultSpeeds() { return constants.speeds; },
    finderSpeeds: constants.finderSpeeds,
    okLimit: constants.okLimit,
    timerSetUp: constants.timerSetUp,
    marks: constants.marks,
    explanations: constants.explanations,
    texts: constants.texts,
  };
}
