// The clinician's page: compose, edit, copy, send to the EHR, save, lock.
// Every request to the shell is a bridge message; every result the shell
// sends back is accepted at any time, repeatedly.
(function (root) {
  "use strict";

  const doc = root.document;
  const $ = (id) => doc.getElementById(id);
  const C = root.QuendleComposer;
  const P = root.QuendleEHRProfiles;
  const S = root.QuendleSettings;
  const platform = root.QuendlePlatform;
  const HELP_URL = "https://quendle.app/help";
  const EXPORT_NAME = "Quendle Redidu notes.txt";
  const AUTOSAVE_MS = 2000;
  const IDLE_CHECK_MS = 15000;
  const STATUS_MS = 10000;
  const UNDO_HINT = " The draft it replaced is one Undo away.";
  const MSE_FIELDS = [
    ["appearance", "Appearance"],
    ["behavior", "Behavior"],
    ["speech", "Speech"],
    ["mood", "Mood (client's words)"],
    ["affect", "Affect"],
    ["thoughtProcess", "Thought process"],
    ["insight", "Insight"],
    ["judgment", "Judgment"],
  ];

  const storage = (() => {
    try {
      return root.localStorage;
    } catch (_) {
      return null;
    }
  })();
  const memory = new Map();
  const store = storage || { getItem: (k) => memory.get(k) ?? null, setItem: (k, v) => memory.set(k, String(v)) };

  let settings = S.load(store);
  let model = null;
  let noteId = null;
  let pendingQuote = null;
  let pastePending = false;
  let saveEnabled = true;
  let autosaveTimer = null;
  let lastActivity = Date.now();
  let unlockWithKey = false;
  let statusTimer = null;
  let copyHint = "";
  let riskTimer = null;
  // The recovery key screen follows either the set-up or a replacement made
  // from Settings; after a replacement the workspace comes back untouched.
  let recoveryAfterSetup = false;
  const drafts = root.QuendleDrafts.create();

  const vault = root.QuendleVault.create(store);
  const session = root.QuendleSession.create({ vault, captureDraft });

  // ---- status line -------------------------------------------------------

  // A message goes when what it describes is over: after `ttl` milliseconds
  // (ten seconds unless told), or, with a ttl of 0, when the result that
  // ends the action replaces it. Errors stay until the next message.
  function say(text, tone, ttl) {
    const status = $("status");
    clearTimeout(statusTimer);
    status.textContent = text;
    status.dataset.tone = tone || "";
    const life = ttl ?? (tone === "error" ? 0 : STATUS_MS);
    if (life > 0) {
      statusTimer = setTimeout(() => {
        status.textContent = "";
        status.dataset.tone = "";
      }, life);
    }
  }

  function takeCopyHint() {
    const hint = copyHint;
    copyHint = "";
    return hint;
  }

  function refreshUndo() {
    $("undo").hidden = $("workspace").hidden || !drafts.canUndo();
  }

  function errorText(err) {
    return (err && err.code && root.QuendleVault.messages[err.code]) || "Something went wrong. Nothing was changed.";
  }

  // Work that a lock cut short needs no message: the lock sealed everything.
  function sayFailure(err) {
    if (!err || err.code !== "interrupted") say(errorText(err), "error");
  }

  // ---- screens -----------------------------------------------------------

  function show(screen) {
    for (const id of ["gate-setup", "gate-recovery", "gate-lock", "gate-corrupt", "workspace"]) $(id).hidden = id !== screen;
    $("lock-now").hidden = screen !== "workspace";
    $("open-settings").hidden = screen !== "workspace";
    const focusable = { "gate-setup": "setup-pass", "gate-recovery": "recovery-done", "gate-lock": "unlock-secret", "gate-corrupt": "corrupt-continue", workspace: "quote" };
    const target = $(focusable[screen]);
    if (target) target.focus();
    refreshUndo();
  }

  function showGate() {
    const state = session.state();
    if (state === "setup") show("gate-setup");
    else if (state === "corrupt") {
      $("corrupt-message").textContent = root.QuendleVault.messages.corrupt;
      show("gate-corrupt");
    } else if (state === "locked") show("gate-lock");
    else show("workspace");
  }

  // ---- choices -----------------------------------------------------------

  function fillSelect(select, items, value) {
    select.replaceChildren(...items.map(([v, text]) => Object.assign(doc.createElement("option"), { value: v, textContent: text })));
    if (items.some(([v]) => v === value)) select.value = value;
  }

  function refreshProfiles() {
    const items = root.QuendleEHRs.map((e) => [e.id, e.name]);
    fillSelect($("ehr"), items, $("ehr").value || settings.defaultEhr);
    fillSelect($("set-ehr"), items, settings.defaultEhr);
  }

  function currentEhr() {
    return P.byId($("ehr").value) || root.QuendleEHRs[0];
  }

  function today() {
    const d = new Date();
    return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
  }

  function choices() {
    const mse = {};
    for (const [key] of MSE_FIELDS) mse[key] = $("mse-" + key).value;
    return {
      visitType: $("visit-type").value,
      setting: $("setting").value,
      clientLabel: $("client-label").value,
      date: $("date").value,
      mse,
    };
  }

  function setChoices(c) {
    const given = c || {};
    $("visit-type").value = given.visitType || "follow-up";
    $("setting").value = given.setting || "in-person";
    $("client-label").value = given.clientLabel || "";
    $("date").value = given.date || today();
    for (const [key] of MSE_FIELDS) $("mse-" + key).value = (given.mse && given.mse[key]) || "";
  }

  // ---- the note ----------------------------------------------------------

  function renderNote() {
    const box = $("note-sections");
    box.replaceChildren();
    $("note-empty").hidden = Boolean(model);
    $("note-actions").hidden = !model;
    renderRiskFlag();
    markOpenNote();
    if (!model) return;
    // The heading is the first line of every copy and paste, so it is shown
    // and editable like the sections.
    const heading = Object.assign(doc.createElement("input"), { id: "note-header", type: "text", autocomplete: "off", value: model.header || "" });
    heading.addEventListener("input", scheduleAutosave);
    box.append(Object.assign(doc.createElement("label"), { htmlFor: "note-header", textContent: "Heading" }), heading);
    model.sections.forEach((s, i) => {
      const id = "section-" + i;
      const label = Object.assign(doc.createElement("label"), { htmlFor: id, textContent: s.label });
      const area = Object.assign(doc.createElement("textarea"), { id, value: s.text, rows: Math.min(14, Math.max(3, s.text.split("\n").length + Math.ceil(s.text.length / 80))) });
      area.dataset.index = String(i);
      area.addEventListener("input", scheduleAutosave);
      box.append(label, area);
    });
    refreshNativeControls();
  }

  // The model always reflects what the clinician sees in the boxes.
  function editedModel() {
    if (!model) return null;
    const texts = Array.from($("note-sections").querySelectorAll("textarea"), (a) => a.value);
    const heading = $("note-header");
    const header = heading ? C.cleanText(heading.value).replace(/\s*\n\s*/g, " ") : model.header;
    model = C.withSections({ ...model, header }, texts);
    return model;
  }

  // Sentences of the client's quote that speak of risk, shown above the
  // note in the client's words whenever the quote holds any.
  function renderRiskFlag() {
    const words = C.riskWords($("quote").value);
    const flag = $("risk-flag");
    flag.hidden = words.length === 0;
    $("risk-words").replaceChildren(...words.map((w) => Object.assign(doc.createElement("li"), { textContent: C.cite(w) })));
  }

  // The one rule for every action that replaces what is in the workspace:
  // the draft it replaces is set aside first, one Undo away. Returns whether
  // something was set aside.
  function replaceWork(apply) {
    const before = workDraft();
    apply();
    const after = workDraft();
    // A quote not yet composed that is still there afterwards lost nothing.
    const kept = before && !before.model && after && after.quote === before.quote;
    const replaced = !kept && !root.QuendleDrafts.same(before, after) && drafts.setAside(before);
    refreshUndo();
    return replaced;
  }

  // A note composed from a quote is a new note: saving it never writes over
  // the saved note that was open before.
  function compose(incoming) {
    const replaced = replaceWork(() => {
      if (incoming) {
        $("quote").value = incoming.quote;
        $("format").value = C.normalizeFormat(incoming.format);
      }
      model = C.compose({ quote: $("quote").value, format: $("format").value, ...choices() });
      noteId = null;
      $("note-name").value = "";
      renderNote();
    });
    const drafted = C.cleanText($("quote").value) ? "Drafted. Check every bracketed part before you send it." : "No quote yet: the draft is all placeholders.";
    say(drafted + (replaced ? UNDO_HINT : ""));
    scheduleAutosave();
    return { model, replaced };
  }

  function undo() {
    if (!drafts.canUndo() || (session.state() !== "unlocked" && saveEnabled)) return;
    showDraft(drafts.undo(workDraft()));
    refreshUndo();
    scheduleAutosave();
    say(drafts.canUndo() ? "The draft is back. Undo again to return to the one it replaced." : "The draft is back.");
  }

  function clearWork() {
    model = null;
    noteId = null;
    $("quote").value = "";
    $("note-name").value = "";
    setChoices(null);
    renderNote();
  }

  // What is in the workspace now, or null when it is empty.
  function workDraft() {
    const quote = $("quote").value;
    if (!quote && !model) return null;
    const m = editedModel();
    return {
      quote,
      format: $("format").value,
      ehrId: $("ehr").value,
      choices: choices(),
      title: $("note-name").value,
      noteId,
      model: m && { format: m.format, header: m.header, sections: m.sections },
    };
  }

  // What the lock seals: the workspace and every draft set aside.
  function captureDraft() {
    const draft = workDraft();
    const setAside = drafts.list();
    if (!draft && !setAside.length) return null;
    return { ...(draft || {}), setAside };
  }

  function restoreDraft(draft) {
    drafts.restore(draft && draft.setAside);
    showDraft(draft);
  }

  function showDraft(draft) {
    clearWork();
    if (!draft) return;
    $("quote").value = typeof draft.quote === "string" ? draft.quote : "";
    if (C.formats.includes(draft.format)) $("format").value = draft.format;
    if (P.byId(draft.ehrId)) $("ehr").value = draft.ehrId;
    setChoices(draft.choices);
    $("note-name").value = typeof draft.title === "string" ? draft.title : "";
    noteId = typeof draft.noteId === "string" ? draft.noteId : null;
    if (draft.model && Array.isArray(draft.model.sections)) {
      model = { format: draft.model.format, header: draft.model.header, sections: draft.model.sections };
      model.text = C.render(model);
    }
    renderNote();
  }

  function scheduleAutosave() {
    if (!saveEnabled || session.state() !== "unlocked") return;
    clearTimeout(autosaveTimer);
    autosaveTimer = setTimeout(() => {
      session.saveDraft().catch(sayFailure);
    }, AUTOSAVE_MS);
  }

  // ---- native and browser ------------------------------------------------

  function refreshNativeControls() {
    const native = platform.isNative();
    for (const id of ["send-all", "send-fields", "practice"]) $(id).disabled = !native;
    $("native-why").textContent = native
      ? ""
      : "Send to EHR and the practice chart need the Quendle Redidu app. In a browser, use Copy and paste it yourself.";
  }

  function markOpenNote() {
    $("save").textContent = noteId ? "Save changes" : "Save as new note";
    for (const li of $("notes-list").children) {
      if (li.dataset.id === noteId) li.setAttribute("aria-current", "true");
      else li.removeAttribute("aria-current");
    }
  }

  function ensureModel() {
    if (model) return editedModel();
    if (C.cleanText($("quote").value)) return compose().model;
    say("Compose a note first.", "error");
    return null;
  }

  function copyAll() {
    if (session.state() !== "unlocked" && saveEnabled) return;
    const m = ensureModel();
    if (!m) return;
    if (platform.isNative()) {
      say("Copying…", "", 0);
      platform.post({ action: "copy", text: m.text, clearAfterSec: settings.clearAfterSec });
      return;
    }
    const clip = root.navigator && root.navigator.clipboard;
    if (!clip) {
      say("This browser does not allow copying from the page. Select the text and copy it yourself.", "error");
      return;
    }
    clip.writeText(m.text).then(
      () => say("Copied. A browser cannot clear the clipboard later; copy something else when you are done." + takeCopyHint()),
      () => say("The browser refused the copy. Select the text and copy it yourself.", "error"),
    );
  }

  function pasteIntoEHR(mode) {
    if (session.state() !== "unlocked" && saveEnabled) return;
    if (!platform.isNative()) {
      refreshNativeControls();
      say("Send to EHR needs the Quendle Redidu app. Use Copy instead.", "error");
      return;
    }
    const m = ensureModel();
    if (!m) return;
    const ehr = currentEhr();
    const p = root.QuendleEHR.payload(ehr, m, mode === "fields" ? "fields" : "all");
    const options = { ehr: ehr.name, ...S.pasteOptions(settings) };
    const message = p.mode === "fields"
      ? { action: "pasteFields", sections: p.sections, ...options }
      : { action: "pasteAll", text: p.text, sections: [p.text], ...options };
    platform.post(message);
    const fallback = mode === "fields" && p.mode !== "fields" ? ehr.name + " takes " + m.format + " in one box, so the whole note goes. " : "";
    pastePending = true;
    $("paste-pending-text").textContent = fallback + "Switch to " + ehr.name + " and click its first note field.";
    $("paste-pending").hidden = false;
    say("Waiting for " + ehr.name + "…", "", 0);
  }

  function endPending() {
    pastePending = false;
    $("paste-pending").hidden = true;
  }

  function cancelPaste() {
    if (pastePending) platform.post({ action: "cancelPaste" });
    endPending();
    say("Paste cancelled.");
  }

  function pasteResult(ok, message) {
    endPending();
    const text = typeof message === "string" && message ? message : ok ? "Pasted." : "The paste did not finish.";
    say(text, ok === true ? "" : "error");
  }

  function openPractice() {
    if (!platform.isNative()) {
      refreshNativeControls();
      return;
    }
    const ehr = currentEhr();
    const layout = P.layoutFor(ehr, C.normalizeFormat($("format").value)) || { labels: ["Progress note"] };
    if (!platform.post({ action: "openLab", ehr: ehr.name, labels: layout.labels.slice() })) {
      say("The practice chart could not be opened.", "error");
      return;
    }
    say("Practice chart opened for " + ehr.name + ".");
  }

  // ---- notes -------------------------------------------------------------

  function renderNotes() {
    const list = $("notes-list");
    list.replaceChildren();
    const notes = session.state() === "unlocked" ? session.list() : [];
    $("notes-empty").hidden = notes.length > 0;
    $("export").disabled = notes.length === 0;
    for (const n of notes) {
      const li = doc.createElement("li");
      li.dataset.id = n.id;
      const open = Object.assign(doc.createElement("button"), { type: "button", className: "link note-link" });
      const meta = [n.clientLabel ? "Client " + n.clientLabel : "No client label", n.format, n.date].filter(Boolean).join(" \u00B7 ");
      open.append(
        Object.assign(doc.createElement("span"), { className: "note-title", textContent: n.title }),
        Object.assign(doc.createElement("span"), { className: "note-meta", textContent: meta }),
      );
      open.setAttribute("aria-label", "Open " + n.title + ", " + meta);
      open.addEventListener("click", () => openNote(n.id));
      const del = Object.assign(doc.createElement("button"), { type: "button", className: "quiet", textContent: "Delete" });
      del.setAttribute("aria-label", "Delete " + n.title);
      del.addEventListener("click", () => deleteNote(n.id, del));
      li.append(open, del);
      list.append(li);
    }
    markOpenNote();
  }

  function saveNote() {
    if (!saveEnabled) {
      say("Saving is off because the stored notes cannot be read.", "error");
      return;
    }
    const m = ensureModel();
    if (!m) return;
    session
      .saveNote({
        id: noteId,
        title: $("note-name").value,
        format: m.format,
        date: $("date").value,
        ehrId: $("ehr").value,
        quote: $("quote").value,
        choices: choices(),
        header: m.header,
        sections: m.sections,
        text: m.text,
      })
      .then((id) => {
        const wasNew = !noteId;
        noteId = id;
        $("note-name").value = session.getNote(id).title;
        renderNotes();
        say(wasNew ? "Saved as a new note, encrypted on this device." : "Changes saved, encrypted on this device.");
      })
      .catch(sayFailure);
  }

  function openNote(id) {
    const n = session.getNote(id);
    if (!n) return;
    const replaced = replaceWork(() =>
      showDraft({ quote: n.quote, format: n.format, ehrId: n.ehrId, choices: n.choices, title: n.title, noteId: n.id, model: n }),
    );
    scheduleAutosave();
    say("Opened " + n.title + "." + (replaced ? UNDO_HINT : ""));
  }

  function deleteNote(id, button) {
    if (button.dataset.armed !== "1") {
      button.dataset.armed = "1";
      button.textContent = "Really delete";
      return;
    }
    session
      .deleteNote(id)
      .then(() => {
        if (noteId === id) noteId = null;
        renderNotes();
        say("Note deleted.");
      })
      .catch(sayFailure);
  }

  function exportNotes() {
    $("export-confirm").hidden = true;
    const text = session.exportText();
    if (platform.isNative()) {
      if (platform.post({ action: "saveFile", name: EXPORT_NAME, text })) say("Choose where to save the export…", "", 0);
      else say("The export could not be started. Nothing was saved.", "error");
      return;
    }
    const url = URL.createObjectURL(new Blob([text], { type: "text/plain;charset=utf-8" }));
    const a = Object.assign(doc.createElement("a"), { href: url, download: EXPORT_NAME });
    doc.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    say("Export downloaded. The file is NOT encrypted.");
  }

  // ---- lock --------------------------------------------------------------

  function lock(reason) {
    clearTimeout(autosaveTimer);
    endPending();
    $("export-confirm").hidden = true;
    $("settings").hidden = true;
    const wasOpen = session.state() === "unlocked";
    const sealing = session.lock(String(reason || "manual"));
    // Once the draft is sealed the shell restarts this page's process, so no
    // decrypted copy outlives the lock there; a quote waiting in memory
    // would be lost with it, so then the process stays.
    sealing.then((r) => {
      if (r.sealed && !pendingQuote) platform.post({ action: "sealed" });
    });
    // With a store that cannot be read there is no key to seal the draft
    // under. Dropping it would lose the clinician's words, so it stays in
    // the page, hidden, and the gate says so.
    if (!saveEnabled && !wasOpen) {
      $("corrupt-kept").hidden = !workDraft();
      show("gate-corrupt");
      return;
    }
    clearWork();
    drafts.clear();
    $("notes-list").replaceChildren();
    // Nothing secret stays on screen or in a field behind the lock.
    $("recovery-key").textContent = "";
    for (const id of ["setup-pass", "setup-pass2", "new-pass", "new-pass2"]) $(id).value = "";
    $("passphrase-error").textContent = "";
    if (session.state() === "setup") {
      show("gate-setup");
      return;
    }
    unlockWithKey = false;
    setUnlockMode();
    $("unlock-error").textContent = "";
    $("unlock-secret").value = "";
    if (!$("gate-lock").hidden) return;
    show("gate-lock");
    sealing.then((r) => {
      if (r.error) $("lock-note").textContent = errorText(r.error);
    });
    say(reason === "idle" ? "Locked after inactivity." : "Locked.");
  }

  function setUnlockMode() {
    $("unlock-label").textContent = unlockWithKey ? "Recovery key" : "Passphrase";
    $("unlock-secret").type = unlockWithKey ? "text" : "password";
    $("unlock-mode").textContent = unlockWithKey ? "Use the passphrase" : "Use the recovery key";
    $("lock-note").textContent = pendingQuote ? "A client quote is waiting. Unlock to draft it." : "Your draft is sealed in the encrypted store.";
  }

  function afterUnlock(draft) {
    saveEnabled = true;
    restoreDraft(draft);
    renderNotes();
    show("workspace");
    if (pendingQuote) {
      const q = pendingQuote;
      pendingQuote = null;
      composeFromQuote(q.quote, q.format);
    }
  }

  // ---- calls from the shell ----------------------------------------------

  // A quote handed over by the shell is drafted at once and, as the quick
  // note dialog promises, copied. While locked it waits in memory only.
  function composeFromQuote(quote, format) {
    const text = typeof quote === "string" ? quote : "";
    if (!C.cleanText(text)) return;
    const state = session.state();
    if (state !== "unlocked" && saveEnabled) {
      pendingQuote = { quote: text, format: typeof format === "string" ? format : "SOAP" };
      if (state === "locked") setUnlockMode();
      say("A client quote is waiting. Unlock to draft it.", "", 0);
      return;
    }
    // The copy result takes the status line, so it carries the Undo hint.
    copyHint = compose({ quote: text, format }).replaced ? UNDO_HINT : "";
    copyAll();
  }

  // ---- wiring ------------------------------------------------------------

  function wire() {
    fillSelect($("format"), C.formats.map((f) => [f, f]), settings.defaultFormat);
    fillSelect($("set-format"), C.formats.map((f) => [f, f]), settings.defaultFormat);
    for (const [key, label] of MSE_FIELDS) {
      const id = "mse-" + key;
      const input = Object.assign(doc.createElement("input"), { id, type: "text", autocomplete: "off" });
      $("mse-fields").append(Object.assign(doc.createElement("label"), { htmlFor: id, textContent: label }), input);
    }
    setChoices(null);
    P.setCustom(P.loadCustom(store));
    refreshProfiles();
    refreshNativeControls();
    platform.on("native", refreshNativeControls);

    $("compose").addEventListener("click", () => {
      if (session.state() === "unlocked" || !saveEnabled) compose();
    });
    $("copy").addEventListener("click", copyAll);
    $("send-all").addEventListener("click", () => pasteIntoEHR("all"));
    $("send-fields").addEventListener("click", () => pasteIntoEHR("fields"));
    $("practice").addEventListener("click", openPractice);
    $("cancel-paste").addEventListener("click", cancelPaste);
    $("save").addEventListener("click", saveNote);
    $("new-note").addEventListener("click", () => {
      const replaced = replaceWork(clearWork);
      scheduleAutosave();
      say(replaced ? "New note." + UNDO_HINT : "New note.");
      $("quote").focus();
    });
    $("undo").addEventListener("click", undo);
    $("lock-now").addEventListener("click", () => lock("manual"));
    $("quote").addEventListener("input", () => {
      scheduleAutosave();
      clearTimeout(riskTimer);
      riskTimer = setTimeout(renderRiskFlag, 300);
    });
    $("help").addEventListener("click", (event) => {
      if (platform.isNative()) {
        event.preventDefault();
        // The shell opens only links it allows and never says which it
        // opened, so the page does not claim that the browser opened.
        if (platform.post({ action: "openExternal", url: HELP_URL })) say("Asked your browser to open the help page. If it does not open, visit " + HELP_URL + ".");
        else say("The help page could not be opened from here. Visit " + HELP_URL + ".", "error");
      }
    });
    $("export").addEventListener("click", () => {
      $("export-confirm").hidden = false;
      $("export-cancel").focus();
    });
    $("export-cancel").addEventListener("click", () => {
      $("export-confirm").hidden = true;
    });
    $("export-go").addEventListener("click", exportNotes);

    $("setup-form").addEventListener("submit", (event) => {
      event.preventDefault();
      const a = $("setup-pass").value;
      if (a !== $("setup-pass2").value) {
        $("setup-error").textContent = "The two passphrases differ.";
        return;
      }
      $("setup-submit").disabled = true;
      $("setup-error").textContent = "";
      session
        .setup(a)
        .then((key) => {
          $("setup-pass").value = "";
          $("setup-pass2").value = "";
          recoveryAfterSetup = true;
          $("recovery-key").textContent = key;
          show("gate-recovery");
        })
        .catch((err) => {
          $("setup-error").textContent = errorText(err);
        })
        .finally(() => {
          $("setup-submit").disabled = false;
        });
    });
    $("recovery-done").addEventListener("click", () => {
      $("recovery-key").textContent = "";
      if (recoveryAfterSetup) {
        recoveryAfterSetup = false;
        afterUnlock(null);
        return;
      }
      show("workspace");
      say("The new recovery key is in use. The old one no longer opens your notes.");
    });

    $("unlock-mode").addEventListener("click", () => {
      unlockWithKey = !unlockWithKey;
      $("unlock-secret").value = "";
      $("unlock-error").textContent = "";
      setUnlockMode();
      $("unlock-secret").focus();
    });
    $("unlock-form").addEventListener("submit", (event) => {
      event.preventDefault();
      const secret = $("unlock-secret").value;
      $("unlock-submit").disabled = true;
      $("unlock-error").textContent = "";
      (unlockWithKey ? session.unlockWithRecovery(secret) : session.unlock(secret))
        .then((draft) => {
          $("unlock-secret").value = "";
          afterUnlock(draft);
          say(unlockWithKey ? "Unlocked with the recovery key. Choose a new passphrase: Settings, Change passphrase." : "Unlocked.");
        })
        .catch((err) => {
          // A wrong secret never stays in the field; the message says why.
          $("unlock-secret").value = "";
          $("unlock-error").textContent = err && err.code === "interrupted" ? "" : errorText(err);
          if (err && err.code === "corrupt") showGate();
          else if (!$("gate-lock").hidden) $("unlock-secret").focus();
        })
        .finally(() => {
          $("unlock-submit").disabled = false;
        });
    });
    $("corrupt-continue").addEventListener("click", () => {
      saveEnabled = false;
      $("save").disabled = true;
      renderNotes();
      show("workspace");
      say("Saving is off: the stored notes were left untouched.", "error");
    });

    wireSettings();
    wireIdle();

    doc.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !platform.isNative() && !$("workspace").hidden) {
        event.preventDefault();
        $("compose").click();
      } else if (event.key === "Tab" && !$("settings").hidden) {
        keepFocusInSettings(event);
      } else if (event.key === "Escape") {
        if (!$("settings").hidden) closeSettings();
        else if (!$("export-confirm").hidden) $("export-confirm").hidden = true;
      }
    });
  }

  function openSettings() {
    const s = settings;
    $("set-clear").value = s.clearAfterSec;
    $("set-delay").value = s.delayMs;
    $("set-tab").value = s.tabDelayMs;
    $("set-slow").checked = s.slow;
    $("set-select-all").checked = s.selectAll;
    $("set-format").value = s.defaultFormat;
    refreshProfiles();
    $("set-idle").value = s.idleLockMin;
    $("settings").hidden = false;
    $("set-clear").focus();
  }

  function closeSettings() {
    $("settings").hidden = true;
    $("new-pass").value = "";
    $("new-pass2").value = "";
    $("passphrase-error").textContent = "";
    $("open-settings").focus();
  }

  // While the Settings sheet is open, Tab and Shift+Tab go round inside it.
  function keepFocusInSettings(event) {
    const focusable = Array.from($("settings").querySelectorAll("button, input, select, textarea")).filter(
      (el) => !el.disabled && !el.hidden && el.offsetParent !== null,
    );
    if (!focusable.length) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    const inside = $("settings").contains(doc.activeElement);
    if (event.shiftKey && (doc.activeElement === first || !inside)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (doc.activeElement === last || !inside)) {
      event.preventDefault();
      first.focus();
    }
  }

  function wireSettings() {
    $("open-settings").addEventListener("click", openSettings);
    $("settings-close").addEventListener("click", closeSettings);
    $("settings-save").addEventListener("click", () => {
      const next = {
        clearAfterSec: $("set-clear").value,
        delayMs: $("set-delay").value,
        tabDelayMs: $("set-tab").value,
        slow: $("set-slow").checked,
        selectAll: $("set-select-all").checked,
        defaultFormat: $("set-format").value,
        defaultEhr: $("set-ehr").value,
        idleLockMin: $("set-idle").value,
      };
      try {
        settings = S.save(store, next);
        say("Settings saved.");
      } catch (_) {
        settings = S.normalize(next);
        say("Settings apply until the app closes; they could not be stored.", "error");
      }
      closeSettings();
    });
    // Both re-keys leave the workspace as it is: the draft is re-encrypted
    // with the notes, never cleared.
    $("new-recovery").addEventListener("click", () => {
      $("new-recovery").disabled = true;
      session
        .replaceRecoveryKey()
        .then((key) => {
          // A key made while the page was locking is never shown behind the lock.
          if (session.state() !== "unlocked") return;
          $("settings").hidden = true;
          recoveryAfterSetup = false;
          $("recovery-key").textContent = key;
          show("gate-recovery");
        })
        .catch((err) => {
          if (err.code !== "interrupted") $("passphrase-error").textContent = errorText(err);
        })
        .finally(() => {
          $("new-recovery").disabled = false;
        });
    });
    $("passphrase-form").addEventListener("submit", (event) => {
      event.preventDefault();
      const next = $("new-pass").value;
      const again = $("new-pass2").value;
      $("new-pass").value = "";
      $("new-pass2").value = "";
      if (next !== again) {
        $("passphrase-error").textContent = "The two passphrases differ. Nothing was changed.";
        $("new-pass").focus();
        return;
      }
      $("change-passphrase").disabled = true;
      $("passphrase-error").textContent = "";
      session
        .changePassphrase(next)
        .then(() => {
          say("Passphrase changed. Your notes are encrypted under a new key; the recovery key still works.");
          closeSettings();
        })
        .catch((err) => {
          if (err.code !== "interrupted") $("passphrase-error").textContent = errorText(err);
        })
        .finally(() => {
          $("change-passphrase").disabled = false;
        });
    });
    root.QuendleProfilesUI.mount({
      storage: store,
      onChange(text) {
        refreshProfiles();
        say(text);
      },
    });
  }

  function wireIdle() {
    const touch = () => {
      lastActivity = Date.now();
    };
    for (const type of ["keydown", "pointerdown", "pointermove", "input", "wheel"]) doc.addEventListener(type, touch, { passive: true, capture: true });
    setInterval(() => {
      const minutes = settings.idleLockMin;
      if (minutes > 0 && session.state() === "unlocked" && Date.now() - lastActivity >= minutes * 60000) lock("idle");
    }, IDLE_CHECK_MS);
  }

  root.QuendleApp = {
    lock,
    composeFromQuote,
    copyAll,
    pasteIntoEHR,
    pasteResult,
  };

  platform.on("copy", (ok) => {
    if (ok) {
      const secs = settings.clearAfterSec;
      if (secs > 0) say("Copied. The clipboard clears in " + secs + " seconds." + takeCopyHint(), "", secs * 1000);
      else say("Copied. Automatic clearing is off." + takeCopyHint());
    } else say("Copy failed. Nothing was put on the clipboard." + takeCopyHint(), "error");
  });
  platform.on("save", (r) => {
    if (r.ok) say("Exported to " + r.message + ". The file is NOT encrypted.");
    else if (r.cancelled) say("Export cancelled.");
    else say("Export failed: " + (r.message || "unknown error") + ".", "error");
  });

  wire();
  showGate();
})(globalThis);
