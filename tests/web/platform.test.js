"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, evaluate, plain } = require("./load.js");

test("native only once the shell has set its flag and the handler exists; results accepted at any time", () => {
  const posted = [];
  const page = loadPage(["settings.js", "platform.js"]);
  const P = page.QuendlePlatform;
  const seen = [];
  P.on("native", (v) => seen.push(["native", v]));
  P.on("copy", (v) => seen.push(["copy", v]));
  P.on("save", (v) => seen.push(["save", v]));

  assert.equal(P.isNative(), false);
  assert.equal(P.post({ action: "copy", text: "x" }), false);
  page.webkit = { messageHandlers: { ehr: { postMessage: (m) => posted.push(m) } } };
  assert.equal(P.isNative(), false);
  evaluate(page, "window.QUENDLE_NATIVE = true");
  evaluate(page, "window.QUENDLE_NATIVE = true");
  assert.equal(P.isNative(), true);
  assert.equal(P.post({ action: "cancelPaste" }), true);
  assert.equal(posted.length, 1);

  evaluate(page, 'window.QuendlePlatform && window.QuendlePlatform.copyResult(false)');
  evaluate(page, 'window.QuendlePlatform && window.QuendlePlatform.copyResult(true)');
  evaluate(page, 'window.QuendlePlatform && window.QuendlePlatform.saveResult(true, "/home/c/notes.txt", false)');
  evaluate(page, 'window.QuendlePlatform && window.QuendlePlatform.saveResult(false, "", true)');
  P.saveResult("yes", 5);
  assert.deepEqual(plain(seen), [
    ["native", true],
    ["copy", false],
    ["copy", true],
    ["save", { ok: true, message: "/home/c/notes.txt", cancelled: false }],
    ["save", { ok: false, message: "", cancelled: true }],
    ["save", { ok: false, message: "", cancelled: false }],
  ]);
});

test("settings are clamped to what the shell accepts, and slow mode stretches the delays", () => {
  const page = loadPage(["composer.js", "settings.js"]);
  const S = page.QuendleSettings;
  const s = S.normalize({ clearAfterSec: "-3", delayMs: 10, tabDelayMs: "abc", slow: "yes", defaultFormat: "XYZ", idleLockMin: 99999 });
  assert.deepEqual(plain(s), { ...plain(S.DEFAULTS), clearAfterSec: 0, delayMs: 80, idleLockMin: 240 });
  assert.deepEqual(plain(S.pasteOptions({ ...s, slow: true })), { selectAll: true, slow: true, delayMs: 320, tabDelayMs: 280, clearAfterSec: 0 });
  const broken = { getItem: () => "{oops" };
  assert.deepEqual(plain(S.load(broken)), plain(S.DEFAULTS));
});
