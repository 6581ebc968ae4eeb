// The clinician's working state behind the lock: saved notes and the open
// draft, held decrypted only while unlocked. Locking seals the draft into the
// encrypted store first, so a lock never costs the clinician their work.
(function (root) {
  "use strict";

  const TITLE_MAX = 60;

  function create({ vault, captureDraft, now = () => new Date() }) {
    let notes = null;
    let sealing = null;
    let corrupt = false;
    // Counts lock requests, so that an unlock that began before one, even
    // one still waiting for an earlier seal, ends locked.
    let locks = 0;

    function state() {
      if (sealing) return "locked";
      const s = vault.status();
      if (s === "corrupt" || corrupt) return "corrupt";
      if (s === "empty") return "setup";
      return s === "unlocked" && notes ? "unlocked" : "locked";
    }

    function takeContents(contents) {
      notes = contents.notes.filter((n) => n && typeof n.id === "string");
      return contents.draft && typeof contents.draft === "object" ? contents.draft : null;
    }

    function remember(err) {
      if (err && err.code === "corrupt") corrupt = true;
      throw err;
    }

    async function setup(passphrase) {
      const { recoveryKey } = await vault.setup(passphrase);
      notes = [];
      return recoveryKey;
    }

    function interrupted() {
      return new root.QuendleVault.VaultError("interrupted", root.QuendleVault.messages.interrupted);
    }

    async function open(opener) {
      const at = locks;
      if (sealing) await sealing;
      if (at !== locks) throw interrupted();
      const contents = await opener().catch(remember);
      if (at !== locks) {
        vault.lock();
        throw interrupted();
      }
      return takeContents(contents);
    }

    const unlock = (passphrase) => open(() => vault.unlock(passphrase));
    const unlockWithRecovery = (code) => open(() => vault.unlockWithRecovery(code));

    function requireUnlocked() {
      if (state() !== "unlocked") throw new root.QuendleVault.VaultError("locked", root.QuendleVault.messages.locked);
    }

    function persist() {
      return vault.write({ notes, draft: captureDraft() });
    }

    function titleOf(note) {
      const given = String(note.title || "").trim();
      if (given) return given.slice(0, TITLE_MAX);
      return note.format + " note " + (note.date || now().toISOString().slice(0, 10));
    }

    async function saveNote(input) {
      requireUnlocked();
      const stamp = now().toISOString();
      const existing = input.id && notes.find((n) => n.id === input.id);
      const note = {
        ...input,
        id: existing ? existing.id : "n-" + stamp.replace(/\D/g, "") + "-" + Math.random().toString(36).slice(2, 6),
        title: titleOf(input),
        createdAt: existing ? existing.createdAt : stamp,
        updatedAt: stamp,
      };
      const before = notes;
      notes = existing ? notes.map((n) => (n.id === note.id ? note : n)) : [note, ...notes];
      try {
        await persist();
      } catch (err) {
        if (err.code !== "storage-full" && notes !== null) notes = before;
        throw err;
      }
      return note.id;
    }

    async function deleteNote(id) {
      requireUnlocked();
      const before = notes;
      notes = notes.filter((n) => n.id !== id);
      try {
        await persist();
      } catch (err) {
        if (err.code !== "storage-full" && notes !== null) notes = before;
        throw err;
      }
    }

    async function saveDraft() {
      if (state() !== "unlocked") return;
      await persist();
    }

    function list() {
      requireUnlocked();
      return notes.map(({ id, title, format, date, choices, updatedAt }) => ({
        id,
        title,
        format,
        date: typeof date === "string" ? date : "",
        clientLabel: choices && typeof choices.clientLabel === "string" ? choices.clientLabel : "",
        updatedAt,
      }));
    }

    function getNote(id) {
      requireUnlocked();
      return notes.find((n) => n.id === id) || null;
    }

    function exportText() {
      requireUnlocked();
      const parts = ["Quendle Redidu notes, exported " + now().toISOString().slice(0, 16).replace("T", " ") + ". This file is NOT encrypted."];
      for (const n of notes) parts.push("=== " + n.title + " ===\n" + n.text);
      return parts.join("\n\n") + "\n";
    }

    // The draft is captured at once and the decrypted notes and the key are
    // dropped before anything else happens; the sealed copy is written after.
    // A second lock while sealing waits on the same seal. A lock while
    // locked still stops an unlock or a set-up that is under way.
    function lock() {
      locks += 1;
      if (sealing) {
        vault.lock();
        return sealing;
      }
      if (!notes) {
        vault.lock();
        return Promise.resolve({ sealed: false });
      }
      const contents = { notes, draft: captureDraft() };
      notes = null;
      sealing = vault
        .seal(contents)
        .then(() => ({ sealed: true }), (err) => ({ sealed: false, error: err }))
        .finally(() => {
          sealing = null;
        });
      return sealing;
    }

    // A new key for everything: the notes and the draft as they are now are
    // encrypted under it.
    function rekey(change) {
      requireUnlocked();
      return change({ notes, draft: captureDraft() });
    }

    return {
      state,
      setup,
      unlock,
      unlockWithRecovery,
      changePassphrase: (p) => rekey((contents) => vault.changePassphrase(p, contents)),
      replaceRecoveryKey: () => rekey((contents) => vault.replaceRecoveryKey(contents)),
      saveNote,
      deleteNote,
      saveDraft,
      list,
      getNote,
      exportText,
      lock,
      holdsSecrets: () => notes !== null || vault.status() === "unlocked",
    };
  }

  root.QuendleSession = { create };
})(globalThis);
