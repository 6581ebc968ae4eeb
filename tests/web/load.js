// Loads the page's classic scripts into a fresh global scope, the way the
// browser runs them, so each test starts from a clean page.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const WEB = path.join(__dirname, "..", "..", "web");

function loadPage(files, extra = {}) {
  const context = vm.createContext({
    crypto: globalThis.crypto,
    TextEncoder,
    TextDecoder,
    setTimeout,
    clearTimeout,
    btoa,
    atob,
    ...extra,
  });
  context.globalThis = context;
  context.window = context;
  for (const file of files) {
    const source = fs.readFileSync(path.join(WEB, file), "utf8");
    vm.runInContext(source, context, { filename: file });
  }
  return context;
}

const CORE = ["composer.js", "ehrs.js", "payload.js"];

// Values made inside the page's scope have that scope's prototypes; strict
// deep equality wants plain copies.
const plain = (value) => JSON.parse(JSON.stringify(value));

// Runs script text in the page, as the shell's evaluate call does.
const evaluate = (context, code) => vm.runInContext(code, context);

module.exports = { loadPage, evaluate, plain, CORE, WEB };
