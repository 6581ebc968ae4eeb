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
  await vault.changePassphrase("a new long passphrase", { notes: [], draft: { quote: SECRET } });
  const after = JSON.parse(storage.getItem("quendle.vault")).pass;
  assert.notEqual(after.salt, before.salt);
  assert.notEqual(after.iv, before.iv);
  vault.lock();
  await rejectsWith(vault.unlock(PASS), "wrong-passphrase");
  await vault.unlock("a new long passphrase");
  vault.lock();
  assert.equal((await vault.unlockWithRecovery(recoveryKey)).draft.quote, SECRET);
});

// An attacker holds an old secret and any copy of the store, old or new,
// including a new record spliced with an old slot (the storage engine keeps
// old records in its journal). Nothing written after the change opens.
test("after a re-key the old secret opens nothing written after it, in any copy of the store", async () => {
  const NEW_PASS = "a new long passphrase";
  const changes = [
    ["new recovery key", (vault, contents) => vault.replaceRecoveryKey(contents), "recovery"],
    ["new passphrase", (vault, contents) => vault.changePassphrase(NEW_PASS, contents), "pass"],
  ];
  for (const [what, change, slot] of changes) {
    const { storage, vault, page } = newVault();
    const { recoveryKey } = await vault.setup(PASS);
    await vault.write({ notes: [{ id: "old", text: "before the change" }], draft: null });
    const oldRaw = storage.getItem("quendle.vault");
    const fresh = await change(vault, { notes: [{ id: "old", text: "before the change" }], draft: null });
    await vault.write({ notes: [{ id: "new", text: "after the change" }], draft: null });
    const newRaw = storage.getItem("quendle.vault");
    const oldRecord = JSON.parse(oldRaw);
    const newRecord = JSON.parse(newRaw);
    assert.notEqual(newRecord[slot].pub, oldRecord[slot].pub, what);

    const openWithOld = (raw) => {
      const s = memoryStorage();
      s.setItem("quendle.vault", raw);
      const v = page.QuendleVault.create(s);
      return slot === "pass" ? v.unlock(PASS) : v.unlockWithRecovery(recoveryKey);
    };
    assert.equal((await openWithOld(oldRaw)).notes[0].text, "before the change", what);
    await assert.rejects(openWithOld(newRaw), what);
    const spliced = [
      { ...newRecord, [slot]: oldRecord[slot] },
      { ...oldRecord, data: newRecord.data },
      { ...newRecord, [slot]: { ...newRecord[slot], salt: oldRecord[slot].salt, iv: oldRecord[slot].iv, key: oldRecord[slot].key } },
    ];
    for (const record of spliced) await assert.rejects(openWithOld(JSON.stringify(record)), what);

    vault.lock();
    const other = slot === "pass" ? vault.unlockWithRecovery(recoveryKey) : vault.unlock(PASS);
    assert.equal((await other).notes[0].text, "after the change", what + ": the other secret still opens the store");
    vault.lock();
    const renewed = slot === "pass" ? vault.unlock(NEW_PASS) : vault.unlockWithRecovery(fresh);
    assert.equal((await renewed).notes[0].text, "after the change", what);
  }
});

test("a lock during unlock, set-up or re-key ends locked with nothing opened or changed", async () => {
  const { storage, vault } = newVault();
  const setup = vault.setup(PASS);
  vault.lock();
  await rejectsWith(setup, "interrupted");
  assert.equal(vault.status(), "empty");
  assert.equal(storage.getItem("quendle.vault"), null);

  const { recoveryKey } = await vault.setup(PASS);
  await vault.write({ notes: [{ id: "n1", text: SECRET }], draft: null });
  vault.lock();
  for (const unlock of [() => vault.unlock(PASS), () => vault.unlockWithRecovery(recoveryKey)]) {
    const opening = unlock();
    vault.lock();
    await rejectsWith(opening, "interrupted");
    assert.equal(vault.status(), "locked");
  }

  const raw = storage.getItem("quendle.vault");
  for (const rekey of [(c) => vault.changePassphrase("a new long passphrase", c), (c) => vault.replaceRecoveryKey(c)]) {
    const contents = await vault.unlock(PASS);
    const changing = rekey(contents);
    await vault.seal(contents);
    await rejectsWith(changing, "interrupted");
    assert.equal(vault.status(), "locked");
  }
  await vault.unlock(PASS);
  vault.lock();
  assert.equal((await vault.unlockWithRecovery(recoveryKey)).notes[0].text, SECRET);
  assert.notEqual(storage.getItem("quendle.vault"), raw, "the seals were written");
});

test("a re-key that storage refuses leaves the old secrets in use", async () => {
  const { storage, vault } = newVault();
  const { recoveryKey } = await vault.setup(PASS);
  const raw = storage.getItem("quendle.vault");
  storage.failWrites = true;
  await rejectsWith(vault.replaceRecoveryKey({ notes: [], draft: null }), "rekey-storage");
  await rejectsWith(vault.changePassphrase("a new long passphrase", { notes: [], draft: null }), "rekey-storage");
  storage.failWrites = false;
  assert.equal(storage.getItem("quendle.vault"), raw);
  await vault.write({ notes: [{ id: "n1", text: SECRET }], draft: null });
  vault.lock();
  assert.equal((await vault.unlockWithRecovery(recoveryKey)).notes[0].text, SECRET);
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
    ["sealed private key", JSON.stringify({ ...good, pass: { ...good.pass, key: flip(good.pass.key) } }), "wrong-passphrase"],
    ["wrapped data key", JSON.stringify({ ...good, pass: { ...good.pass, wrap: { ...good.pass.wrap, key: flip(good.pass.wrap.key) } } }), "corrupt"],
    ["recovery public key", JSON.stringify({ ...good, recovery: { ...good.recovery, pub: good.pass.pub } }), "corrupt"],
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
