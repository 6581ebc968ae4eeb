// The encrypted note store. The notes and the open draft are one record,
// encrypted under a random AES-GCM-256 data key. Two slots open it: the
// passphrase and the recovery key shown at set-up. Each slot is an ECDH key
// pair whose private half is encrypted under a key derived from its secret,
// and the data key is wrapped to each slot's public half. A new data key can
// therefore be wrapped for both slots with neither secret at hand, so
// changing the passphrase or the recovery key makes a new data key and
// re-encrypts everything: an old secret together with an old copy of the
// store opens nothing written after the change. Storage never sees a note, a
// quote or a key in the clear.
(function (root) {
  "use strict";

  const STORAGE_KEY = "quendle.vault";
  const VERSION = 2;
  const MIN_ITERATIONS = 600000;
  const MAX_ITERATIONS = 10000000;
  const MIN_PASSPHRASE = 8;
  const RECOVERY_BYTES = 20;
  const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  const CURVE = { name: "ECDH", namedCurve: "P-256" };
  const AAD = {
    secret: "quendle-vault-v2:secret:",
    wrap: "quendle-vault-v2:wrap:",
    data: "quendle-vault-v2:notes",
  };
  const SLOTS = ["pass", "recovery"];

  class VaultError extends Error {
    constructor(code, message) {
      super(message);
      this.name = "VaultError";
      this.code = code;
    }
  }

  const MESSAGES = {
    "wrong-passphrase": "That passphrase did not unlock your notes. Nothing was changed.",
    "wrong-recovery-key": "That recovery key did not unlock your notes. Nothing was changed.",
    corrupt: "The saved notes cannot be read: the store is damaged or was changed outside Quendle. It has been left exactly as it is.",
    changed: "The saved notes were changed outside this window, so nothing was written over them.",
    locked: "Unlock your notes first.",
    exists: "A passphrase is already set.",
    "weak-passphrase": "Use a passphrase of at least " + MIN_PASSPHRASE + " characters.",
    unavailable: "Encrypted storage is not available here, so notes cannot be saved.",
    "storage-full": "Your notes could not be written to storage. They are kept encrypted in memory until the app closes.",
    "rekey-storage": "The new key could not be written to storage, so the old one stays in use. Nothing was changed.",
    interrupted: "The page locked before this finished, so nothing was changed.",
  };

  function fail(code) {
    return new VaultError(code, MESSAGES[code]);
  }

  const enc = new TextEncoder();
  const dec = new TextDecoder("utf-8", { fatal: true });

  function toB64(bytes) {
    let bin = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(bin);
  }

  function fromB64(text) {
    if (typeof text !== "string" || !/^[A-Za-z0-9+/]*={0,2}$/.test(text)) throw fail("corrupt");
    const bin = atob(text);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i += 1) out[i] = bin.charCodeAt(i);
    return out;
  }

  function randomBytes(n) {
    return root.crypto.getRandomValues(new Uint8Array(n));
  }

  function encodeRecovery(bytes) {
    let bits = 0;
    let value = 0;
    let out = "";
    for (const b of bytes) {
      value = (value << 8) | b;
      bits += 8;
      while (bits >= 5) {
        out += ALPHABET[(value >>> (bits - 5)) & 31];
        bits -= 5;
      }
      value &= (1 << bits) - 1;
    }
    return out.match(/.{1,4}/g).join("-");
  }

  // Typed recovery keys forgive case, spaces, dashes and the letters people
  // confuse with digits.
  function decodeRecovery(text) {
    const clean = String(text ?? "").toUpperCase().replace(/[\s-]/g, "").replace(/O/g, "0").replace(/[IL]/g, "1");
    if (clean.length !== Math.ceil((RECOVERY_BYTES * 8) / 5)) return null;
    const out = [];
    let bits = 0;
    let value = 0;
    for (const ch of clean) {
      const v = ALPHABET.indexOf(ch);
      if (v < 0) return null;
      value = (value << 5) | v;
      bits += 5;
      if (bits >= 8) {
        out.push((value >>> (bits - 8)) & 255);
        bits -= 8;
        value &= (1 << bits) - 1;
      }
    }
    return new Uint8Array(out);
  }

  function subtle() {
    const s = root.crypto && root.crypto.subtle;
    if (!s) throw fail("unavailable");
    return s;
  }

  async function passphraseKey(passphrase, salt, iterations) {
    const material = await subtle().importKey("raw", enc.encode(String(passphrase).normalize("NFC")), "PBKDF2", false, ["deriveKey"]);
    return subtle().deriveKey(
      { name: "PBKDF2", hash: "SHA-256", salt, iterations },
      material,
      { name: "AES-GCM", length: 256 },
      false,
      ["encrypt", "decrypt"],
    );
  }

  async function recoveryKey(bytes, salt) {
    const material = await subtle().importKey("raw", bytes, "HKDF", false, ["deriveKey"]);
    return subtle().deriveKey(
      { name: "HKDF", hash: "SHA-256", salt, info: enc.encode(AAD.secret + "recovery") },
      material,
      { name: "AES-GCM", length: 256 },
      false,
      ["encrypt", "decrypt"],
    );
  }

  // A slot's key pair is made fresh; its private half leaves this function
  // only encrypted under the slot's secret.
  async function makeSlot(name, secretKey) {
    const pair = await subtle().generateKey(CURVE, true, ["deriveBits"]);
    const pkcs8 = new Uint8Array(await subtle().exportKey("pkcs8", pair.privateKey));
    const iv = randomBytes(12);
    try {
      const key = new Uint8Array(await subtle().encrypt({ name: "AES-GCM", iv, additionalData: enc.encode(AAD.secret + name) }, secretKey, pkcs8));
      const pub = new Uint8Array(await subtle().exportKey("raw", pair.publicKey));
      return { iv: toB64(iv), key: toB64(key), pub: toB64(pub) };
    } finally {
      pkcs8.fill(0);
    }
  }

  async function openSlot(name, entry, secretKey) {
    const pkcs8 = new Uint8Array(await subtle().decrypt({ name: "AES-GCM", iv: fromB64(entry.iv), additionalData: enc.encode(AAD.secret + name) }, secretKey, fromB64(entry.key)));
    try {
      return await subtle().importKey("pkcs8", pkcs8, CURVE, false, ["deriveBits"]);
    } finally {
      pkcs8.fill(0);
    }
  }

  async function agreedKey(name, privateKey, publicRaw, epk, usage) {
    const publicKey = await subtle().importKey("raw", publicRaw, CURVE, false, []);
    const bits = await subtle().deriveBits({ name: "ECDH", public: publicKey }, privateKey, 256);
    const material = await subtle().importKey("raw", bits, "HKDF", false, ["deriveKey"]);
    return subtle().deriveKey(
      { name: "HKDF", hash: "SHA-256", salt: epk, info: enc.encode(AAD.wrap + name) },
      material,
      { name: "AES-GCM", length: 256 },
      false,
      [usage],
    );
  }

  // The data key is wrapped to a slot's public half through a one-time key
  // pair, so no secret is needed to add a slot's wrap.
  async function wrapFor(name, dataKey, pubB64) {
    const eph = await subtle().generateKey(CURVE, false, ["deriveBits"]);
    const epk = new Uint8Array(await subtle().exportKey("raw", eph.publicKey));
    const kek = await agreedKey(name, eph.privateKey, fromB64(pubB64), epk, "wrapKey");
    const iv = randomBytes(12);
    const key = new Uint8Array(await subtle().wrapKey("raw", dataKey, kek, { name: "AES-GCM", iv, additionalData: enc.encode(AAD.wrap + name + ":" + pubB64) }));
    return { epk: toB64(epk), iv: toB64(iv), key: toB64(key) };
  }

  async function unwrapFrom(name, slot, privateKey) {
    const epk = fromB64(slot.wrap.epk);
    const kek = await agreedKey(name, privateKey, epk, epk, "unwrapKey");
    return subtle().unwrapKey(
      "raw",
      fromB64(slot.wrap.key),
      kek,
      { name: "AES-GCM", iv: fromB64(slot.wrap.iv), additionalData: enc.encode(AAD.wrap + name + ":" + slot.pub) },
      { name: "AES-GCM", length: 256 },
      false,
      ["encrypt", "decrypt"],
    );
  }

  // The slots' public halves are bound into the notes' encryption, so a
  // store whose public half was swapped for someone else's does not open.
  function dataAad(rec) {
    return enc.encode(AAD.data + ":" + rec.pass.pub + ":" + rec.recovery.pub);
  }

  function parseRecord(raw) {
    let r;
    try {
      r = JSON.parse(raw);
    } catch (_) {
      return null;
    }
    const isString = (v) => typeof v === "string";
    const isSlot = (e) => e && isString(e.iv) && isString(e.key) && isString(e.pub) && isString(e.salt) &&
      e.wrap && isString(e.wrap.epk) && isString(e.wrap.iv) && isString(e.wrap.key);
    const ok =
      r && r.v === VERSION &&
      isSlot(r.pass) && Number.isInteger(r.pass.iterations) && r.pass.iterations >= MIN_ITERATIONS && r.pass.iterations <= MAX_ITERATIONS &&
      isSlot(r.recovery) &&
      r.data && isString(r.data.iv) && isString(r.data.ct);
    return ok ? r : null;
  }

  function create(storage, options = {}) {
    const iterations = Math.max(MIN_ITERATIONS, options.iterations | 0);
    let dataKey = null;
    let record = null;
    let lastRaw = null;
    // A record that storage refused to take; kept encrypted so that a lock
    // during a storage failure still does not lose the clinician's work.
    let unsaved = null;
    // Rises whenever the key in memory goes or changes. Work that began under
    // an earlier epoch (an unlock still deriving its key, a set-up, a re-key,
    // a write) finds it risen and leaves everything as it was: the lock wins.
    let epoch = 0;
    // Writes and re-keys run one after another, never interleaved.
    let queue = Promise.resolve();

    function serial(task) {
      const run = queue.then(task, task);
      queue = run.catch(() => {});
      return run;
    }

    function readRaw() {
      if (unsaved !== null) return unsaved;
      try {
        return storage.getItem(STORAGE_KEY);
      } catch (_) {
        return null;
      }
    }

    function status() {
      const raw = readRaw();
      if (raw === null || raw === undefined) return "empty";
      if (!parseRecord(raw)) return "corrupt";
      return dataKey ? "unlocked" : "locked";
    }

    async function encryptContents(key, rec, contents) {
      const iv = randomBytes(12);
      const plain = enc.encode(JSON.stringify(contents));
      const ct = new Uint8Array(await subtle().encrypt({ name: "AES-GCM", iv, additionalData: dataAad(rec) }, key, plain));
      return { iv: toB64(iv), ct: toB64(ct) };
    }

    async function decryptContents(rec, key) {
      try {
        const plain = await subtle().decrypt({ name: "AES-GCM", iv: fromB64(rec.data.iv), additionalData: dataAad(rec) }, key, fromB64(rec.data.ct));
        const contents = JSON.parse(dec.decode(plain));
        if (!contents || !Array.isArray(contents.notes)) throw new Error("shape");
        return contents;
      } catch (_) {
        throw fail("corrupt");
      }
    }

    // Puts a record into storage, or keeps it encrypted in memory when
    // storage refuses it.
    function store(next) {
      const raw = JSON.stringify(next);
      if (unsaved === null && readRaw() !== lastRaw) throw fail("changed");
      try {
        storage.setItem(STORAGE_KEY, raw);
        unsaved = null;
      } catch (_) {
        unsaved = raw;
        lastRaw = raw;
        throw fail("storage-full");
      }
      lastRaw = raw;
    }

    // A record with a fresh data key that both slots can open, holding the
    // given contents. Slots given as entries are kept; the others are made.
    async function sealedRecord(contents, { pass, recovery }) {
      const key = await subtle().generateKey({ name: "AES-GCM", length: 256 }, true, ["encrypt", "decrypt"]);
      const slots = { pass, recovery };
      const next = { v: VERSION };
      for (const name of SLOTS) next[name] = { ...slots[name], wrap: await wrapFor(name, key, slots[name].pub) };
      next.data = await encryptContents(key, next, contents);
      return { key, next };
    }

    async function newPassSlot(passphrase) {
      const salt = randomBytes(16);
      return { salt: toB64(salt), iterations, ...(await makeSlot("pass", await passphraseKey(passphrase, salt, iterations))) };
    }

    async function newRecoverySlot() {
      const bytes = randomBytes(RECOVERY_BYTES);
      const salt = randomBytes(16);
      const slot = { salt: toB64(salt), ...(await makeSlot("recovery", await recoveryKey(bytes, salt))) };
      return { slot, code: encodeRecovery(bytes) };
    }

    function interruptedSince(at) {
      if (epoch !== at) throw fail("interrupted");
    }

    async function setup(passphrase) {
      if (status() !== "empty") throw fail("exists");
      if (String(passphrase ?? "").length < MIN_PASSPHRASE) throw fail("weak-passphrase");
      const at = epoch;
      const recovery = await newRecoverySlot();
      const { key, next } = await sealedRecord({ notes: [], draft: null }, { pass: await newPassSlot(passphrase), recovery: recovery.slot });
      interruptedSince(at);
      lastRaw = null;
      try {
        store(next);
      } catch (err) {
        unsaved = null;
        lastRaw = null;
        throw err.code === "changed" ? fail("exists") : err;
      }
      dataKey = key;
      record = next;
      return { recoveryKey: recovery.code };
    }

    async function openWith(name, deriveSecretKey, wrongCode) {
      const at = epoch;
      const raw = readRaw();
      if (raw === null || raw === undefined) throw fail("locked");
      const rec = parseRecord(raw);
      if (!rec) throw fail("corrupt");
      let privateKey;
      try {
        privateKey = await openSlot(name, rec[name], await deriveSecretKey(rec));
      } catch (err) {
        throw err instanceof VaultError && err.code === "corrupt" ? err : fail(wrongCode);
      }
      let key;
      try {
        key = await unwrapFrom(name, rec[name], privateKey);
      } catch (_) {
        throw fail("corrupt");
      }
      const contents = await decryptContents(rec, key);
      interruptedSince(at);
      dataKey = key;
      record = rec;
      lastRaw = raw;
      return contents;
    }

    function unlock(passphrase) {
      return openWith("pass", (rec) => passphraseKey(passphrase, fromB64(rec.pass.salt), rec.pass.iterations), "wrong-passphrase");
    }

    function unlockWithRecovery(code) {
      const bytes = decodeRecovery(code);
      if (!bytes) return Promise.reject(fail("wrong-recovery-key"));
      return openWith("recovery", (rec) => recoveryKey(bytes, fromB64(rec.recovery.salt)), "wrong-recovery-key");
    }

    function write(contents) {
      return serial(async () => {
        const at = epoch;
        const key = dataKey;
        const rec = record;
        if (!key) throw fail("locked");
        const next = { ...rec, data: await encryptContents(key, rec, contents) };
        interruptedSince(at);
        try {
          store(next);
        } catch (err) {
          if (err.code === "storage-full") record = next;
          throw err;
        }
        record = next;
      });
    }

    // The key leaves memory at once; the contents are then written under it,
    // after any write already under way, which finds the key gone and stops.
    function seal(contents) {
      const key = dataKey;
      const rec = record;
      epoch += 1;
      dataKey = null;
      record = null;
      if (!key) return Promise.resolve(false);
      return serial(async () => {
        store({ ...rec, data: await encryptContents(key, rec, contents) });
        return true;
      });
    }

    // A new data key for the given contents, wrapped for both slots, one of
    // them new. When storage refuses the new record, the old one stays in
    // use, so a secret nobody has seen never becomes the only way in.
    function rekey(at, contents, slots) {
      return serial(async () => {
        interruptedSince(at);
        const { key, next } = await sealedRecord(contents, { pass: slots.pass || record.pass, recovery: slots.recovery || record.recovery });
        interruptedSince(at);
        const before = { unsaved, lastRaw };
        try {
          store(next);
        } catch (err) {
          unsaved = before.unsaved;
          lastRaw = before.lastRaw;
          throw err.code === "storage-full" ? fail("rekey-storage") : err;
        }
        epoch += 1;
        dataKey = key;
        record = next;
      });
    }

    async function changePassphrase(passphrase, contents) {
      const at = epoch;
      if (!dataKey) throw fail("locked");
      if (String(passphrase ?? "").length < MIN_PASSPHRASE) throw fail("weak-passphrase");
      await rekey(at, contents, { pass: await newPassSlot(passphrase) });
    }

    // For a clinician who lost the recovery key, or never saw it because the
    // page locked while it was on screen: the old one stops working.
    async function replaceRecoveryKey(contents) {
      const at = epoch;
      if (!dataKey) throw fail("locked");
      const recovery = await newRecoverySlot();
      await rekey(at, contents, { recovery: recovery.slot });
      return recovery.code;
    }

    // Drops the key at once and makes any unlock, set-up or re-key still
    // under way end without opening or changing anything.
    function lock() {
      epoch += 1;
      dataKey = null;
      record = null;
    }

    return { status, setup, unlock, unlockWithRecovery, write, seal, changePassphrase, replaceRecoveryKey, lock };
  }

  root.QuendleVault = { create, VaultError, STORAGE_KEY, MIN_ITERATIONS, MIN_PASSPHRASE, messages: MESSAGES };
})(globalThis);
