"use strict";
// The page itself, driven as a clinician would through its controls: no
// action loses a word, a lock wins over anything under way, and what is
// copied is what the pane shows.
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, WEB } = require("./load.js");
const { memoryStorage } = require("./fakes.js");
const { pageDocument, fakeTimers } = require("./dom.js");

const PASS = "correct horse battery";
const FILES = ["composer.js", "ehrs.js", "payload.js", "vault.js", "drafts.js", "session.js", "settings.js", "platform.js", "profiles-ui.js", "app.js"];
const QUOTE_A = "I have not slept properly in weeks and work is overwhelming.";
const QUOTE_B = "My sister moved out and the house feels empty.";
const EDIT = "Client described the move in detail; clinician's own wording.";

function openPage(storage = memoryStorage()) {
  const doc = pageDocument(WEB);
  const timers = fakeTimers();
  const copied = [];
  const navigator = { clipboard: { writeText: async (text) => void copied.push(text) } };
  const page = loadPage(FILES, { document: doc, localStorage: storage, navigator, ...timers });
  const $ = (id) => doc.getElementById(id);
  return { page, doc, $, storage, timers, copied };
}

async function until(what, probe, ms = 20000) {
  const end = Date.now() + ms;
  while (!probe()) {
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 5));
  }
}

function type(p, id, text) {
  p.$(id).value = text;
  p.$(id).dispatch("input");
}

async function setUp(p) {
  type(p, "setup-pass", PASS);
  type(p, "setup-pass2", PASS);
  p.$("setup-form").dispatch("submit");
  await until("the recovery key", () => !p.$("gate-recovery").hidden);
  p.$("recovery-done").click();
  assert.equal(p.$("workspace").hidden, false);
}

async function lockAndUnlock(p, passphrase = PASS) {
  p.page.QuendleApp.lock("manual");
  assert.equal(p.$("workspace").hidden, true);
  type(p, "unlock-secret", passphrase);
  p.$("unlock-form").dispatch("submit");
  await until("the workspace", () => !p.$("workspace").hidden);
}

// The note as the pane shows it: heading, then each section's label and box.
function shownNote(p) {
  const parts = [p.$("note-header").value];
  for (const area of p.$("note-sections").querySelectorAll("textarea")) {
    const label = p.$("note-sections").children.find((c) => c.tagName === "LABEL" && c.htmlFor === area.id);
    parts.push(label.textContent + ":\n" + area.value);
  }
  return parts.join("\n\n");
}

function composeWithEdit(p, quote = QUOTE_A) {
  type(p, "quote", quote);
  p.$("compose").click();
  type(p, "section-0", EDIT);
}

const holdsEdit = (p) => p.$("section-0") && p.$("section-0").value === EDIT;

async function saveNote(p) {
  const before = p.page.QuendleApp && p.$("notes-list").children.length;
  p.$("save").click();
  await until("the saved note", () => p.$("notes-list").children.length > before || /saved/i.test(p.$("status").textContent));
}

test("every action that replaces unsaved words keeps them one Undo away, across a lock too", async () => {
  const paths = [
    ["compose again over edited sections", async (p) => p.$("compose").click()],
    ["New", async (p) => p.$("new-note").click()],
    ["a quote handed over by the shell", async (p) => p.page.QuendleApp.composeFromQuote(QUOTE_B, "DAP")],
    [
      "opening a saved note",
      async (p) => {
        const other = p.$("notes-list").children[0].children[0];
        other.click();
      },
      async (p) => {
        type(p, "quote", QUOTE_B);
        p.$("compose").click();
        await saveNote(p);
        p.$("new-note").click();
      },
    ],
  ];
  for (const [what, replace, prepare] of paths) {
    const p = openPage();
    await setUp(p);
    if (prepare) await prepare(p);
    composeWithEdit(p);
    await replace(p);
    assert.ok(!holdsEdit(p), what + ": the action replaced the draft");
    assert.equal(p.$("undo").hidden, false, what + ": Undo is offered");
    if (what.includes("shell")) await until("the copy", () => /Copied/.test(p.$("status").textContent));
    assert.match(p.$("status").textContent, /one Undo away/, what);

    // The set-aside draft is sealed with the workspace and comes back after a lock.
    await lockAndUnlock(p);
    p.$("undo").click();
    assert.ok(holdsEdit(p), what + ": Undo brought the edited draft back");
    assert.equal(p.$("quote").value, QUOTE_A, what);
    // Undo swaps, so the draft it replaced is not lost either; an empty
    // workspace after New has nothing to keep.
    if (what === "New") {
      assert.equal(p.$("undo").hidden, true);
      continue;
    }
    const edited = shownNote(p);
    p.$("undo").click();
    assert.ok(!holdsEdit(p), what + ": Undo again goes back");
    p.$("undo").click();
    assert.equal(shownNote(p), edited, what);
  }
});

test("changing the recovery key or the passphrase leaves the draft as it was", async () => {
  const changes = [
    [
      "a new recovery key",
      async (p) => {
        p.$("open-settings").click();
        p.$("new-recovery").click();
        await until("the new recovery key", () => !p.$("gate-recovery").hidden);
        assert.match(p.$("recovery-key").textContent, /^([0-9A-Z]{4}-){7}[0-9A-Z]{4}$/);
        p.$("recovery-done").click();
        return PASS;
      },
    ],
    [
      "a new passphrase",
      async (p) => {
        p.$("open-settings").click();
        type(p, "new-pass", "a brand new passphrase");
        type(p, "new-pass2", "a brand new passphrase");
        p.$("change-passphrase").click();
        await until("the change", () => /Passphrase changed/.test(p.$("status").textContent));
        assert.equal(p.$("new-pass").value, "");
        return "a brand new passphrase";
      },
    ],
  ];
  for (const [what, change] of changes) {
    const p = openPage();
    await setUp(p);
    composeWithEdit(p);
    const before = shownNote(p);
    const passphrase = await change(p);
    assert.equal(p.$("workspace").hidden, false, what);
    assert.equal(shownNote(p), before, what);
    await lockAndUnlock(p, passphrase);
    assert.equal(shownNote(p), before, what + ", after a lock");
  }
});

test("a note composed from another quote is saved as a new note; only the open note is ever written over", async () => {
  const p = openPage();
  await setUp(p);
  composeWithEdit(p, QUOTE_A);
  assert.equal(p.$("save").textContent, "Save as new note");
  await saveNote(p);
  const first = p.page.QuendleApp && p.$("notes-list").children[0].dataset.id;
  assert.equal(p.$("save").textContent, "Save changes");
  assert.equal(p.$("notes-list").children[0].getAttribute("aria-current"), "true");

  // The open note with a different client's quote composed into it.
  type(p, "quote", QUOTE_B);
  p.$("compose").click();
  assert.equal(p.$("save").textContent, "Save as new note");
  p.$("save").click();
  await until("a second note", () => p.$("notes-list").children.length === 2);

  const byId = (id) => p.$("notes-list").children.find((li) => li.dataset.id === id);
  byId(first).children[0].click();
  assert.ok(holdsEdit(p), "the first note kept the clinician's edit");
  assert.equal(p.$("quote").value, QUOTE_A);
  assert.equal(byId(first).getAttribute("aria-current"), "true");

  // Editing the open note and saving writes into that note only.
  type(p, "section-1", "A change to the first note.");
  p.$("save").click();
  await until("the change saved", () => /Changes saved/.test(p.$("status").textContent));
  assert.equal(p.$("notes-list").children.length, 2);
  const second = p.$("notes-list").children.find((li) => li.dataset.id !== first);
  second.children[0].click();
  assert.equal(p.$("quote").value, QUOTE_B);
  assert.match(second.children[0].textContent, /SOAP/);
});

test("what is copied is what the pane shows, heading included and edited", async () => {
  const p = openPage();
  await setUp(p);
  composeWithEdit(p);
  type(p, "note-header", "SOAP note for J.D.");
  p.$("copy").click();
  await until("the copy", () => p.copied.length === 1);
  assert.equal(p.copied[0], shownNote(p));
  assert.ok(p.copied[0].startsWith("SOAP note for J.D.\n\nSubjective:\n" + EDIT));
});

test("a lock during unlock or set-up ends locked; a wrong passphrase leaves an empty field and the message", async () => {
  const p = openPage();
  type(p, "setup-pass", PASS);
  type(p, "setup-pass2", PASS);
  p.$("setup-form").dispatch("submit");
  p.page.QuendleApp.lock("manual");
  await until("the set-up to stop", () => p.$("setup-submit").disabled === false);
  assert.equal(p.$("gate-setup").hidden, false);
  assert.equal(p.$("gate-recovery").hidden, true);
  assert.equal(p.$("setup-pass").value, "");
  assert.equal(p.storage.getItem("quendle.vault"), null);

  await setUp(p);
  composeWithEdit(p);
  p.page.QuendleApp.lock("manual");
  type(p, "unlock-secret", "not the passphrase");
  p.$("unlock-form").dispatch("submit");
  await until("the refusal", () => p.$("unlock-submit").disabled === false);
  assert.equal(p.$("unlock-secret").value, "");
  assert.match(p.$("unlock-error").textContent, /did not unlock/);

  for (const reason of ["manual", "native"]) {
    type(p, "unlock-secret", PASS);
    p.$("unlock-form").dispatch("submit");
    p.page.QuendleApp.lock(reason);
    await until("the unlock to end", () => p.$("unlock-submit").disabled === false);
    assert.equal(p.$("workspace").hidden, true, reason);
    assert.equal(p.$("gate-lock").hidden, false, reason);
    assert.equal(p.$("quote").value, "", reason);
    assert.equal(p.$("unlock-secret").value, "", reason);
  }
  await lockAndUnlock(p);
  assert.ok(holdsEdit(p), "the draft was sealed and comes back");
});

test("a quote with risk wording raises a flag in the page with the client's words", async () => {
  const p = openPage();
  await setUp(p);
  type(p, "quote", "Work is fine. I might hurt my baby.");
  p.$("compose").click();
  assert.equal(p.$("risk-flag").hidden, false);
  assert.deepEqual(p.$("risk-words").children.map((li) => li.textContent), ["\u201CI might hurt my baby.\u201D"]);
  p.$("new-note").click();
  assert.equal(p.$("risk-flag").hidden, true);
});

test("composing a quote typed into an empty workspace sets nothing aside", async () => {
  const p = openPage();
  await setUp(p);
  type(p, "quote", QUOTE_A);
  p.$("compose").click();
  assert.equal(p.$("undo").hidden, true);
  p.$("compose").click();
  assert.equal(p.$("undo").hidden, true, "composing again over an unedited draft changes nothing");
});

test("the Settings sheet keeps the focus inside it and asks before deleting a profile", async () => {
  const p = openPage();
  await setUp(p);
  p.$("open-settings").click();
  assert.equal(p.doc.activeElement, p.$("set-clear"));
  const tab = (shiftKey) => p.doc.activeElement.dispatch("keydown", { key: "Tab", shiftKey });
  p.$("settings-save").focus();
  assert.equal(tab(false).defaultPrevented, true);
  assert.ok(p.$("settings").contains(p.doc.activeElement), "Tab from the last control stays in the sheet");
  const first = p.doc.activeElement;
  tab(true);
  assert.equal(p.doc.activeElement, p.$("settings-save"), "Shift+Tab from the first goes to the last");
  assert.notEqual(first, p.$("settings-save"));

  type(p, "profile-name", "Clinic chart");
  p.$("profile-soap-take").checked = true;
  p.$("profile-save").click();
  const del = () => p.$("profiles-list").children[0].children[2];
  assert.equal(p.page.QuendleEHRProfiles.custom().length, 1);
  del().click();
  assert.equal(p.page.QuendleEHRProfiles.custom().length, 1, "the first press only asks");
  assert.equal(del().textContent, "Really delete");
  del().click();
  assert.equal(p.page.QuendleEHRProfiles.custom().length, 0);
});

test("with a store that cannot be read, a lock keeps the unsaved draft and says so", async () => {
  const storage = memoryStorage();
  storage.setItem("quendle.vault", "{oops");
  const p = openPage(storage);
  assert.equal(p.$("gate-corrupt").hidden, false);
  p.$("corrupt-continue").click();
  composeWithEdit(p);
  p.page.QuendleApp.lock("native");
  assert.equal(p.$("workspace").hidden, true);
  assert.equal(p.$("gate-corrupt").hidden, false);
  assert.equal(p.$("corrupt-kept").hidden, false);
  p.$("corrupt-continue").click();
  assert.ok(holdsEdit(p));
  assert.equal(p.$("quote").value, QUOTE_A);
  assert.equal(storage.getItem("quendle.vault"), "{oops");
});
