"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, plain } = require("./load.js");
const { memoryStorage } = require("./fakes.js");

const PASS = "correct horse battery";

function newSession(storage = memoryStorage()) {
  const page = loadPage(["vault.js", "session.js"]);
  const ui = { draft: null };
  const vault = page.QuendleVault.create(storage);
  const session = page.QuendleSession.create({ vault, captureDraft: () => ui.draft });
  return { page, storage, ui, session };
}

test("lock seals the open draft, drops every secret, and unlock brings the draft back", async () => {
  const { storage, ui, session, page } = newSession();
  assert.equal(session.state(), "setup");
  await session.setup(PASS);
  const id = await session.saveNote({ format: "SOAP", title: "", date: "2026-09-03", text: "Saved note text" });
  ui.draft = { quote: "Draft quote words", format: "DAP", sections: ["edited data"] };

  const first = session.lock("native");
  const second = session.lock("native");
  assert.equal(first, second);
  assert.equal(session.state(), "locked");
  assert.throws(() => session.list(), /Unlock/);
  assert.deepEqual(plain(await first), { sealed: true });
  assert.equal(session.holdsSecrets(), false);
  assert.deepEqual(plain(await session.lock("manual")), { sealed: false });
  assert.ok(!storage.getItem("quendle.vault").includes("Draft quote"));

  const fresh = page.QuendleSession.create({ vault: page.QuendleVault.create(storage), captureDraft: () => null });
  assert.deepEqual(plain(await fresh.unlock(PASS)), ui.draft);
  assert.equal(fresh.list()[0].id, id);
  assert.equal(fresh.list()[0].title, "SOAP note 2026-09-03");
  assert.equal(fresh.getNote(id).text, "Saved note text");
});

test("a failed unlock keeps the session locked, and unlock waits for a seal in progress", async () => {
  const { ui, session } = newSession();
  await session.setup(PASS);
  ui.draft = { quote: "q" };
  const sealing = session.lock("manual");
  const restored = session.unlock(PASS);
  await sealing;
  assert.deepEqual(plain(await restored), { quote: "q" });
  session.lock("manual");
  await assert.rejects(session.unlock("nope nope nope"), (e) => e.code === "wrong-passphrase");
  assert.equal(session.state(), "locked");
});

test("when storage refuses the seal, the draft stays encrypted in memory and unlock still restores it", async () => {
  const { storage, ui, session } = newSession();
  await session.setup(PASS);
  const before = storage.getItem("quendle.vault");
  storage.failWrites = true;
  ui.draft = { quote: "not lost" };
  const result = await session.lock("native");
  assert.equal(result.sealed, false);
  assert.equal(result.error.code, "storage-full");
  assert.equal(session.holdsSecrets(), false);
  assert.equal(storage.getItem("quendle.vault"), before);
  assert.deepEqual(plain(await session.unlock(PASS)), { quote: "not lost" });
});

test("notes: save, update, delete and export; a damaged store turns the session to corrupt", async () => {
  const { storage, session, page } = newSession();
  await session.setup(PASS);
  const id = await session.saveNote({ format: "DAP", title: "First", text: "one" });
  await session.saveNote({ id, format: "DAP", title: "First, edited", text: "two" });
  await session.saveNote({ format: "SOAP", title: "Second", text: "three" });
  assert.deepEqual(plain(session.list().map((n) => n.title)), ["Second", "First, edited"]);
  await session.deleteNote(id);
  const exported = session.exportText();
  assert.match(exported, /NOT encrypted/);
  assert.ok(exported.includes("=== Second ===\nthree"));
  assert.ok(!exported.includes("two"));

  await session.lock("manual");
  storage.setItem("quendle.vault", storage.getItem("quendle.vault").replace(/"ct":"(.)/, (m, c) => `"ct":"${c === "A" ? "B" : "A"}`));
  const damaged = page.QuendleSession.create({ vault: page.QuendleVault.create(storage), captureDraft: () => null });
  await assert.rejects(damaged.unlock(PASS), (e) => e.code === "corrupt");
  assert.equal(damaged.state(), "corrupt");
});

test("a lock during set-up or during an unlock, even one waiting for a seal, ends locked with nothing open", async () => {
  const { ui, session, storage } = newSession();
  const setup = session.setup(PASS);
  session.lock("manual");
  await assert.rejects(setup, (e) => e.code === "interrupted");
  assert.equal(session.state(), "setup");
  assert.equal(storage.getItem("quendle.vault"), null);

  await session.setup(PASS);
  ui.draft = { quote: "kept" };
  const cases = [["while deriving the key"], ["while waiting for the seal"]];
  for (const [what] of cases) {
    await session.unlock(PASS);
    const seal = session.lock("manual");
    if (what.includes("deriving")) await seal;
    const opening = session.unlock(PASS);
    session.lock("native");
    await assert.rejects(opening, (e) => e.code === "interrupted", what);
    assert.equal(session.state(), "locked", what);
    assert.equal(session.holdsSecrets(), false, what);
  }
  assert.deepEqual(plain(await session.unlock(PASS)), { quote: "kept" });
});
