// Times the page's hot paths in node and reports each against a baseline
// measured in the same run (a JSON round trip of the same quote), so the
// numbers compare across machines. Run: node bench/web/compose.bench.js
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { performance } = require("node:perf_hooks");

const WEB = path.join(__dirname, "..", "..", "web");
const SCRIPTS = ["composer.js", "ehrs.js", "payload.js", "vault.js", "session.js", "settings.js", "platform.js"];
const SENTENCE = "I've been waking up at 3am and work is a mess, and I snapped at my kid again yesterday. ";

function quoteOf(length) {
  return SENTENCE.repeat(Math.ceil(length / SENTENCE.length)).slice(0, length);
}

function loadPage() {
  const context = vm.createContext({ crypto: globalThis.crypto, TextEncoder, TextDecoder, btoa, atob, setTimeout, clearTimeout });
  context.globalThis = context;
  for (const f of SCRIPTS) vm.runInContext(fs.readFileSync(path.join(WEB, f), "utf8"), context, { filename: f });
  return context;
}

function time(fn, minMs = 300) {
  for (let i = 0; i < 20; i += 1) fn();
  let runs = 0;
  const start = performance.now();
  while (performance.now() - start < minMs) {
    fn();
    runs += 1;
  }
  return (performance.now() - start) / runs;
}

async function timeAsync(fn, runs) {
  await fn();
  const start = performance.now();
  for (let i = 0; i < runs; i += 1) await fn();
  return (performance.now() - start) / runs;
}

function memoryStorage() {
  const items = new Map();
  return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)) };
}

async function main() {
  const page = loadPage();
  const quote = quoteOf(2000);
  const options = { quote, format: "SOAP", visitType: "follow-up", setting: "in-person", clientLabel: "example", date: "2026-09-03", mse: {} };
  const baseline = time(() => JSON.parse(JSON.stringify(options)));
  const model = page.QuendleComposer.compose(options);

  const rows = [
    ["compose, 2,000-character quote", time(() => page.QuendleComposer.compose(options))],
    ["compose, 100,000-character quote", time(() => page.QuendleComposer.compose({ ...options, quote: quoteOf(100000) }))],
    ["payloads of every profile, one note", time(() => { for (const e of page.QuendleEHRs) page.QuendleEHR.payload(e, model, "auto"); })],
    ["runImportTests", time(() => page.QuendleEHR.runImportTests())],
    ["load every script (parse and run)", time(() => loadPage(), 500)],
  ];

  const vault = page.QuendleVault.create(memoryStorage());
  await vault.setup("benchmark passphrase");
  const notes = Array.from({ length: 200 }, (_, i) => ({ id: "n" + i, text: model.text }));
  rows.push(["seal 200 notes (encrypt and store)", await timeAsync(() => vault.write({ notes, draft: null }), 20)]);
  rows.push(["new recovery key, 200 notes re-encrypted", await timeAsync(() => vault.replaceRecoveryKey({ notes, draft: null }), 5)]);
  vault.lock();
  rows.push(["unlock (600,000 PBKDF2 rounds)", await timeAsync(() => vault.unlock("benchmark passphrase"), 3)]);

  console.log("baseline (JSON round trip of the options): " + (baseline * 1000).toFixed(2) + " µs");
  for (const [name, ms] of rows) {
    console.log(name.padEnd(40) + (ms.toFixed(3) + " ms").padStart(12) + ("x" + (ms / baseline).toFixed(0)).padStart(10));
  }
}

main();
