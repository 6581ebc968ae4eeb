// The encrypted note store. One random AES-GCM-256 data key encrypts the
// notes; that key is kept only wrapped, once under a key derived from the
// passphrase and once under the recovery key shown at set-up. Storage never
// sees a note, a quote or a key in the clear.
(function (root) {
  "use strict";

  const STORAGE_KEY = "quendle.vault";
  const VERSION = 1;
  const MIN_ITERATIONS = 600000;
  const MAX_ITERATIONS = 10000000;
  const MIN_PASSPHRASE = 8;
  const RECOVERY_BYTES = 20;
  const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  const AAD = {
    pass: "quendle-vault-v1:passphrase-wrap",
    recovery: "quendle-vault-v1:recovery-wrap",
    data: "quendle-vault-v1:notes",
  };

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
      ["wrapKey", "unwrapKey"],
    );
  }

  async function recoveryKey(bytes, salt) {
    const material = await subtle().importKey("raw", bytes, "HKDF", false, ["deriveKey"]);
    return subtle().deriveKey(
      { name: "HKDF", hash: "SHA-256", salt, info: enc.encode(AAD.recovery) },
      material,
      { name: "AES-GCM", length: 256 },
      false,
      ["wrapKey", "unwrapKey"],
    );
  }

  async function wrap(dataKey, kek, aad) {
    const iv = randomBytes(12);
    const key = new Uint8Array(await subtle().wrapKey("raw", dataKey, kek, { name: "AES-GCM", iv, additionalData: enc.encode(aad) }));
    return { iv: toB64(iv), key: toB64(key) };
  }

  async function unwrap(entry, kek, aad) {
    return subtle().unwrapKey(
      "raw",
      fromB64(entry.key),
      kek,
      { name: "AES-GCM", iv: fromB64(entry.iv), additionalData: enc.encode(aad) },
      { name: "AES-GCM", length: 256 },
      true,
      ["encrypt", "decrypt"],
    );
  }

  function parseRecord(raw) {
    let r;
    try {
      r = JSON.parse(raw);
    } catch (_) {
      return null;
    }
    const isEntry = (e) => e && typeof e.iv === "string" && typeof e.key === "string";
    const ok =
      r && r.v === VERSION &&
      isEntry(r.pass) && typeof r.pass.salt === "string" &&
      Number.isInteger(r.pass.iterations) && r.pass.iterations >= MIN_ITERATIONS && r.pass.iterations <= MAX_ITERATIONS &&
      isEntry(r.recovery) && typeof r.recovery.salt === "string" &&
      r.data && typeof r.data.iv === "string" && typeof r.data.ct === "string";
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

    async function encryptContents(contents) {
      const iv = randomBytes(12);
      const plain = enc.encode(JSON.stringify(contents));
      const ct = new Uint8Array(await subtle().encrypt({ name: "AES-GCM", iv, additionalData: enc.encode(AAD.data) }, dataKey, plain));
      return { iv: toB64(iv), ct: toB64(ct) };
    }

    async function decryptContents(rec, key) {
      try {
        const plain = await subtle().decrypt(
          { name: "AES-GCM", iv: fromB64(rec.data.iv), additionalData: enc.encode(AAD.data) },
          key,
          fromB64(rec.data.ct),
        );
        const contents = JSON.parse(dec.decode(plain));
        if (!contents || !Array.isArray(contents.notes)) throw new Error("shape");
        return contents;
      } catch (_) {
        throw fail("corrupt");
      }
    }

    function store(next) {
      const raw = JSON.stringify(next);
      if (unsaved === null && readRaw() !== lastRaw) throw fail("changed");
      try {
        storage.setItem(STORAGE_KEY, raw);
        unsaved = null;
      } catch (_) {
        unsaved = raw;
        record = next;
        lastRaw = raw;
        throw fail("storage-full");
      }
      record = next;
      lastRaw = raw;
    }

    async function setup(passphrase) {
      if (status() !== "empty") throw fail("exists");
      if (String(passphrase ?? "").length < MIN_PASSPHRASE) throw fail("weak-passphrase");
      const key = await subtle().generateKey({ name: "AES-GCM", length: 256 }, true, ["encrypt", "decrypt"]);
      const recoveryBytes = randomBytes(RECOVERY_BYTES);
      const passSalt = randomBytes(16);
      const recSalt = randomBytes(16);
      const pass = await wrap(key, await passphraseKey(passphrase, passSalt, iterations), AAD.pass);
      const recovery = await wrap(key, await recoveryKey(recoveryBytes, recSalt), AAD.recovery);
      dataKey = key;
      const next = {
        v: VERSION,
        pass: { salt: toB64(passSalt), iterations, ...pass },
        recovery: { salt: toB64(recSalt), ...recovery },
        data: await encryptContents({ notes: [], draft: null }),
      };
      lastRaw = null;
      try {
        store(next);
      } catch (err) {
        dataKey = null;
        record = null;
        unsaved = null;
        throw err.code === "changed" ? fail("exists") : err;
      }
      return { recoveryKey: encodeRecovery(recoveryBytes) };
    }

    async function openWith(deriveKek, entryName, wrongCode) {
      const raw = readRaw();
      if (raw === null || raw === undefined) throw fail("locked");
      const rec = parseRecord(raw);
      if (!rec) throw fail("corrupt");
      let key;
      try {
        key = await unwrap(rec[entryName], await deriveKek(rec), AAD[entryName]);
      } catch (err) {
        throw err instanceof VaultError && err.code === "corrupt" ? err : fail(wrongCode);
      }
      const contents = await decryptContents(rec, key);
      dataKey = key;
      record = rec;
      lastRaw = raw;
      return contents;
    }

    function unlock(passphrase) {
      return openWith((rec) => passphraseKey(passphrase, fromB64(rec.pass.salt), rec.pass.iterations), "pass", "wrong-passphrase");
    }

    function unlockWithRecovery(code) {
      const bytes = decodeRecovery(code);
      if (!bytes) return Promise.reject(fail("wrong-recovery-key"));
      return openWith((rec) => recoveryKey(bytes, fromB64(rec.recovery.salt)), "recovery", "wrong-recovery-key");
    }

    async function write(contents) {
      if (!dataKey) throw fail("locked");
      store({ ...record, data: await encryptContents(contents) });
    }

    // A new passphrase gets a new salt; the data key and the recovery key
    // stay as they are, so the recovery key the clinician wrote down still works.
    async function changePassphrase(passphrase) {
      if (!dataKey) throw fail("locked");
      if (String(passphrase ?? "").length < MIN_PASSPHRASE) throw fail("weak-passphrase");
      const salt = randomBytes(16);
      const pass = await wrap(dataKey, await passphraseKey(passphrase, salt, iterations), AAD.pass);
      store({ ...record, pass: { salt: toB64(salt), iterations, ...pass } });
    }

    // For a clinician who lost the recovery key, or never saw it because the
    // page locked while it was on screen: the old one stops working.
    async function replaceRecoveryKey() {
      if (!dataKey) throw fail("locked");
      const bytes = randomBytes(RECOVERY_BYTES);
      const salt = randomBytes(16);
      const recovery = await wrap(dataKey, await recoveryKey(bytes, salt), AAD.recovery);
      store({ ...record, recovery: { salt: toB64(salt), ...recovery } });
      return encodeRecovery(bytes);
    }

    function lock() {
      dataKey = null;
      record = null;
    }

    return { status, setup, unlock, unlockWithRecovery, write, changePassphrase, replaceRecoveryKey, lock };
  }

  root.QuendleVault = { create, VaultError, STORAGE_KEY, MIN_ITERATIONS, MIN_PASSPHRASE, messages: MESSAGES };
})(globalThis);
