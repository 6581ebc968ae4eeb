"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, plain } = require("./load.js");
const { memoryStorage } = require("./fakes.js");

const PASS = "correct horse battery";
const SECRET = "Client said: I can't sleep since the move.";

function newVault(storage = memoryStorage()) {
  const page = loadPage(["vault.js"]);
  return { storage, vault: page.QuendleVault.create(storage), page };
}

async function rejectsWith(promise, code) {
  await assert.rejects(promise, (err) => err.code === code && typeof err.message === "string" && err.message.length > 0);
}

test("round trip: set up, write, lock, unlock with the passphrase and with the recovery key", async () => {
  const { storage, vault, page } = newVault();
  assert.equal(vault.status(), "empty");
  const { recoveryKey } = await vault.setup(PASS);
  assert.match(recoveryKey, /^([0-9A-Z]{4}-){7}[0-9A-Z]{4}$/);
  await vault.write({ notes: [{ id: "n1", text: SECRET }], draft: { quote: SECRET } });
  vault.lock();
  assert.equal(vault.status(), "locked");

  const raw = storage.getItem("quendle.vault");
  assert.ok(!raw.includes("sleep") && !raw.includes(PASS) && !raw.includes(recoveryKey.replace(/-/g, "")));
  const record = JSON.parse(raw);
  assert.ok(record.pass.iterations >= 600000);

  const contents = plain(await vault.unlock(PASS));
  assert.deepEqual(contents, { notes: [{ id: "n1", text: SECRET }], draft: { quote: SECRET } });
  vault.lock();

  const typed = " " + recoveryKey.toLowerCase().replace(/-/g, " ").replace(/0/g, "o") + " ";
  const again = await page.QuendleVault.create(storage).unlockWithRecovery(typed);
  assert.equal(again.notes[0].text, SECRET);
});

test("every encryption uses a fresh IV, and a passphrase change a fresh salt while the recovery key keeps working", async () => {
  const { storage, vault } = newVault();
  const { recoveryKey } = await vault.setup(PASS);
  const ivs = new Set();
  for (let i = 0; i < 3; i += 1) {
    await vault.write({ notes: [], draft: null });
    ivs.add(JSON.parse(storage.getItem("quendle.vault")).data.iv);
  }
  assert.equal(ivs.size, 3);

  const before = JSON.parse(storage.getItem("quendle.vault")).pass;
  await vault.changePassphrase("a new long passphrase");
  const after = JSON.parse(storage.getItem("quendle.vault")).pass;
  assert.notEqual(after.salt, before.salt);
  assert.notEqual(after.iv, before.iv);
  vault.lock();
  await rejectsWith(vault.unlock(PASS), "wrong-passphrase");
  await vault.unlock("a new long passphrase");
  vault.lock();
  await vault.unlockWithRecovery(recoveryKey);
});

test("wrong passphrase, wrong recovery key or a short passphrase change nothing", async () => {
  const { storage, vault } = newVault();
  const { recoveryKey } = await vault.setup(PASS);
  vault.lock();
  const raw = storage.getItem("quendle.vault");
  await rejectsWith(vault.unlock("wrong horse battery"), "wrong-passphrase");
  const other = recoveryKey[0] === "A" ? "B" + recoveryKey.slice(1) : "A" + recoveryKey.slice(1);
  await rejectsWith(vault.unlockWithRecovery(other), "wrong-recovery-key");
  await rejectsWith(vault.unlockWithRecovery("too short"), "wrong-recovery-key");
  await rejectsWith(vault.setup("another passphrase"), "exists");
  assert.equal(storage.getItem("quendle.vault"), raw);
  assert.equal(vault.status(), "locked");
  await rejectsWith(newVault().vault.setup("short"), "weak-passphrase");
});

test("a damaged or tampered store is reported and never overwritten", async () => {
  const { storage, vault } = newVault();
  await vault.setup(PASS);
  await vault.write({ notes: [{ id: "n1", text: SECRET }], draft: null });
  vault.lock();
  const good = JSON.parse(storage.getItem("quendle.vault"));

  const flip = (b64) => (b64[5] === "A" ? b64.slice(0, 5) + "B" + b64.slice(6) : b64.slice(0, 5) + "A" + b64.slice(6));
  const tampered = [
    ["not json", "{oops", "corrupt"],
    ["notes ciphertext", JSON.stringify({ ...good, data: { ...good.data, ct: flip(good.data.ct) } }), "corrupt"],
    ["notes iv", JSON.stringify({ ...good, data: { ...good.data, iv: flip(good.data.iv) } }), "corrupt"],
    ["weakened iterations", JSON.stringify({ ...good, pass: { ...good.pass, iterations: 1000 } }), "corrupt"],
    ["wrapped key", JSON.stringify({ ...good, pass: { ...good.pass, key: flip(good.pass.key) } }), "wrong-passphrase"],
  ];
  for (const [what, raw, code] of tampered) {
    const s = memoryStorage();
    s.setItem("quendle.vault", raw);
    const v = newVault(s).vault;
    await rejectsWith(v.unlock(PASS), code);
    assert.equal(s.getItem("quendle.vault"), raw, what);
    await rejectsWith(v.setup(PASS), "exists");
    await rejectsWith(v.write({ notes: [], draft: null }), "locked");
    assert.equal(s.getItem("quendle.vault"), raw, what);
  }
});

test("a store changed under an open vault is not written over", async () => {
  const { storage, vault } = newVault();
  await vault.setup(PASS);
  storage.setItem("quendle.vault", "{}");
  await rejectsWith(vault.write({ notes: [], draft: null }), "changed");
  assert.equal(storage.getItem("quendle.vault"), "{}");
});
