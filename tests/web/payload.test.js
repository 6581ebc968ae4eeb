"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, evaluate, plain, CORE } = require("./load.js");

const SAMPLE =
  "I've been waking up at 3am and I just can't get back to sleep. Work is a mess and I snapped at my kid yesterday. I don't want to feel like this anymore, but I'm not going to hurt myself.";

// The shell's self-test builds its payloads with this very script text; it
// must run unchanged against the page's globals.
const SELF_TEST_SCRIPT = `(function(){
  const q = ${JSON.stringify(SAMPLE)};
  const formats = [];
  for (const e of QuendleEHRs) for (const f of (e.formats || ["SOAP"])) if (!formats.includes(f)) formats.push(f);
  const out = {};
  for (const f of formats) {
    const model = QuendleComposer.compose({quote: q, format: f, visitType: "follow-up", setting: "in-person", clientLabel: "example", date: "2026-09-03", mse: {}});
    out[f] = QuendleEHRs.filter(e => (e.formats || ["SOAP"]).includes(f)).map(e => {
      const p = QuendleEHR.payload(e, model, "auto");
      return {id: e.id, name: e.name, mode: p.mode, text: p.text || "", sections: p.sections || [], labels: p.labels || []};
    });
  }
  return JSON.stringify(out);
})()`;

test("the page's import tests pass and count every profile", () => {
  const page = loadPage(CORE);
  const result = JSON.parse(evaluate(page, "JSON.stringify(window.QuendleEHR && window.QuendleEHR.runImportTests())"));
  assert.equal(result.ok, true, JSON.stringify(result.failures));
  assert.equal(result.failed, 0);
  assert.ok(result.ehrCount >= 8);
  assert.equal(result.ehrCount, page.QuendleEHRs.length);
});

test("the self-test payload script yields what the native checks accept", () => {
  const page = loadPage(CORE);
  const out = JSON.parse(evaluate(page, SELF_TEST_SCRIPT));
  assert.deepEqual(Object.keys(out), ["SOAP", "DAP", "BIRP", "GIRP"]);
  let entries = 0;
  for (const [format, list] of Object.entries(out)) {
    for (const e of list) {
      entries += 1;
      assert.ok(e.id && e.name, format);
      const chunks = e.mode === "fields" ? e.sections : [e.text];
      assert.ok(chunks.length > 0 && chunks.every((c) => c.trim() !== "" && !c.includes("\r")), `${e.id} ${format}`);
      if (e.mode === "fields") assert.equal(e.sections.length, e.labels.length, `${e.id} ${format}`);
    }
  }
  assert.equal(entries, page.QuendleEHR.runImportTests().checked);
});

test("fields land in the box their meaning names; extras join the nearest box under a heading", () => {
  const page = loadPage(CORE);
  const model = page.QuendleComposer.compose({ quote: SAMPLE, format: "SOAP" });
  const text = (key) => model.sections.find((s) => s.key === key).text;
  const byId = (id) => page.QuendleEHRProfiles.byId(id);

  const four = page.QuendleEHR.payload(byId("soap-four-boxes"), model, "auto");
  assert.deepEqual(plain(four.labels), ["Subjective", "Objective", "Assessment", "Plan"]);
  assert.equal(four.sections[0], text("subjective"));
  assert.equal(four.sections[2], text("assessment") + "\n\nRisk:\n" + text("risk"));
  assert.equal(four.sections[3], text("plan"));

  const own = page.QuendleEHR.payload(byId("own-labels"), model, "auto");
  assert.deepEqual(plain(own.sections), [text("subjective"), text("objective"), text("assessment"), text("risk"), text("plan")]);

  const intake = page.QuendleEHR.payload(byId("intake-form"), model, "auto");
  assert.equal(intake.sections[2], text("risk"));
  assert.equal(intake.sections[4], "[Not in this draft: Diagnosis. Clinician to complete.]");

  const two = page.QuendleEHR.payload(byId("progress-note-and-plan"), model, "auto");
  assert.equal(two.sections.length, 2);
  assert.ok(two.sections[0].startsWith("Subjective:\n" + text("subjective")));
  assert.equal(two.sections[1], text("plan"));
});

test("modes: a single-box form or a format the form lacks gets the whole note", () => {
  const page = loadPage(CORE);
  const P = page.QuendleEHRProfiles;
  const birp = page.QuendleComposer.compose({ quote: SAMPLE, format: "BIRP" });
  const soap = page.QuendleComposer.compose({ quote: SAMPLE, format: "SOAP" });
  const whole = { mode: "all", text: birp.text, sections: [birp.text] };
  for (const [id, mode, model] of [["single-box", "fields", birp], ["soap-four-boxes", "auto", birp], ["birp-four-boxes", "all", birp]]) {
    const p = page.QuendleEHR.payload(P.byId(id), model, mode);
    assert.deepEqual(plain({ mode: p.mode, text: p.text, sections: p.sections }), whole, id);
    assert.equal(p.labels.length, 1);
  }
  assert.equal(page.QuendleEHR.payload(P.byId("soap-four-boxes"), soap, "fields").mode, "fields");
  assert.equal(page.QuendleEHR.payload({ id: "bare", name: "Bare" }, soap, "auto").mode, "all");
});

test("custom profiles: validated, stored, listed after the built-ins and covered by the import tests", () => {
  const page = loadPage(CORE);
  const P = page.QuendleEHRProfiles;
  const items = new Map();
  const storage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)) };

  const bad = [
    [{ name: "", layouts: { SOAP: { mode: "all" } } }, /name/],
    [{ name: "Single note box", layouts: { SOAP: { mode: "all" } } }, /already/],
    [{ name: "X", layouts: {} }, /format/],
    [{ name: "X", layouts: { SOAP: { mode: "fields", labels: ["A", "a"] } } }, /differ/],
    [{ name: "X", layouts: { DAP: { mode: "fields", labels: [" ", ""] } } }, /at least one/],
  ];
  for (const [input, message] of bad) {
    const r = P.validate(input);
    assert.equal(r.ok, false);
    assert.match(r.errors.join(" "), message);
  }

  const made = P.validate({ name: "  Clinic  form ", layouts: { SOAP: { mode: "fields", labels: ["History", "Exam", "Impression", "Follow-up"] }, GIRP: { mode: "all", labels: [] } } });
  assert.equal(made.ok, true);
  assert.equal(made.profile.name, "Clinic form");
  assert.deepEqual(plain(made.profile.formats), ["SOAP", "GIRP"]);
  P.saveCustom(storage, [made.profile]);
  assert.equal(page.QuendleEHRs.at(-1).id, made.profile.id);

  const reloaded = loadPage(CORE);
  reloaded.QuendleEHRProfiles.setCustom(reloaded.QuendleEHRProfiles.loadCustom(storage));
  const result = reloaded.QuendleEHR.runImportTests();
  assert.equal(result.ok, true, JSON.stringify(result.failures));
  assert.equal(result.ehrCount, P.builtIn.length + 1);

  items.set("quendle.profiles", "{not json");
  assert.equal(P.loadCustom(storage).length, 0);
  items.set("quendle.profiles", JSON.stringify([{ name: "" }, made.profile]));
  assert.equal(P.loadCustom(storage).length, 1);
});

test("the import tests report a profile whose payload breaks the rules", () => {
  const page = loadPage(CORE);
  page.QuendleEHRs.push({ id: "broken", name: "Broken", formats: ["SOAP"], layouts: { SOAP: { mode: "fields", labels: ["A"] } } });
  const real = page.QuendleEHR.payload;
  page.QuendleEHR.payload = (ehr, model, mode) => (ehr.id === "broken" ? { ...real(ehr, model, mode), sections: ["  "] } : real(ehr, model, mode));
  const result = page.QuendleEHR.runImportTests();
  assert.equal(result.ok, false);
  assert.equal(result.failed, 1);
  assert.equal(result.failures[0].id, "broken");
  assert.ok(result.failures[0].problems.includes("blank field"));
});
