"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, plain, CORE } = require("./load.js");

const SAMPLE =
  "I've been waking up at 3am and I just can't get back to sleep. Work is a mess and I snapped at my kid yesterday. I don't want to feel like this anymore, but I'm not going to hurt myself.";
const OPTIONS = { visitType: "follow-up", setting: "in-person", clientLabel: "example", date: "2026-09-03", mse: {} };
const NOT_ASSESSED = "Risk was not assessed in this quote.";

function compose(quote, format = "SOAP", extra = {}) {
  const { QuendleComposer } = loadPage(CORE);
  return QuendleComposer.compose({ ...OPTIONS, quote, format, ...extra });
}

const section = (model, key) => model.sections.find((s) => s.key === key).text;

test("every format drafts its own sections, never blank, and the whole text holds each of them", () => {
  const expected = {
    SOAP: ["subjective", "objective", "assessment", "risk", "plan"],
    DAP: ["data", "assessment", "risk", "plan"],
    BIRP: ["behavior", "intervention", "response", "risk", "plan"],
    GIRP: ["goals", "intervention", "response", "risk", "plan"],
  };
  for (const [format, keys] of Object.entries(expected)) {
    for (const quote of ["", "hmm", SAMPLE]) {
      const model = compose(quote, format);
      assert.equal(model.format, format);
      assert.deepEqual(plain(model.sections.map((s) => s.key)), keys);
      for (const s of model.sections) {
        assert.ok(s.text.trim(), `${format} ${s.key} blank for ${JSON.stringify(quote)}`);
        assert.ok(model.text.includes(s.label + ":\n" + s.text));
      }
    }
  }
});

test("unknown or lower-case formats are read sensibly", () => {
  assert.equal(compose(SAMPLE, "dap").format, "DAP");
  assert.equal(compose(SAMPLE, "NOTE").format, "SOAP");
  assert.equal(compose(SAMPLE, undefined).format, "SOAP");
});

test("the sample quote is quoted in the client's words with its themes offered as hints", () => {
  const model = compose(SAMPLE);
  assert.ok(section(model, "subjective").includes("\u201C" + SAMPLE + "\u201D"));
  for (const theme of ["sleep", "work", "family", "irritability", "stress"]) assert.ok(model.themes.includes(theme), theme);
  assert.match(section(model, "assessment"), /to confirm/);
  assert.ok(model.text.startsWith("SOAP note \u00B7 Client: example \u00B7 Date: 2026-09-03 \u00B7 Follow-up, in person"));
});

test("an empty or tiny quote gets placeholders and invents nothing", () => {
  for (const quote of ["", "   \n ", "hmm"]) {
    const model = compose(quote);
    assert.equal(model.themes.length, 0);
    assert.ok(section(model, "risk").startsWith(NOT_ASSESSED));
    assert.match(section(model, "objective"), /^Session: .*\n\[Observations/);
    assert.doesNotMatch(model.text, /diagnos|denies|endorses|low risk|no risk\b/i);
  }
  assert.match(section(compose(""), "subjective"), /^\[Client's words: no quote was given/);
});

test("risk appears only when the quote speaks of it, and only in the client's words", () => {
  const cases = [
    ["I'm not going to hurt myself.", true],
    ["Sometimes I think about killing myself.", true],
    ["I never think about suicide, honestly.", true],
    ["I don\u2019t want to be here anymore.", true],
    ["I'd never hurt him, but I was so angry.", true],
    ["I hurt my back lifting boxes at work.", false],
    ["My job is killing me, the deadlines never end.", false],
    ["I learned new skills this week.", false],
  ];
  for (const [quote, mentioned] of cases) {
    const model = compose(quote);
    const risk = section(model, "risk");
    assert.equal(model.riskMentioned, mentioned, quote);
    if (mentioned) {
      assert.ok(risk.includes("\u201C" + quote + "\u201D"), quote);
      assert.match(risk, /No risk finding is drawn/);
    } else {
      assert.ok(risk.startsWith(NOT_ASSESSED), quote);
    }
    assert.doesNotMatch(model.text, /denies|endorses|low risk|high risk/i);
  }
});

test("observations and choices the clinician gave are used as given", () => {
  const model = compose(SAMPLE, "SOAP", { mse: { mood: "tired", affect: "constricted", junk: "x" }, visitType: "crisis", setting: "telehealth" });
  assert.equal(section(model, "objective"), "Session: Crisis, telehealth.\nMood: tired\nAffect: constricted");
});

test("hostile input is cleaned: carriage returns, control characters, broken surrogates", () => {
  const model = compose("line one\r\nline two\u0000\u0007 \uD800 end\u2028next");
  assert.ok(!/[\r\u0000\u0007\uD800]/.test(model.text));
  assert.ok(section(model, "subjective").includes("line one\nline two \uFFFD end\nnext"));
});

test("a 100,000-character quote is kept whole and the evidence lines stay short", () => {
  const quote = ("I can't sleep and work is a mess. ".repeat(2942) + "x").slice(0, 100000);
  const model = compose(quote.trim());
  assert.ok(section(model, "subjective").includes(quote.trim()));
  const longest = Math.max(...section(model, "assessment").split("\n").map((l) => l.length));
  assert.ok(longest < 400);
});

test("edited sections rebuild the whole text, and an emptied section keeps a placeholder", () => {
  const { QuendleComposer } = loadPage(CORE);
  const model = QuendleComposer.compose({ ...OPTIONS, quote: SAMPLE, format: "DAP" });
  const edited = QuendleComposer.withSections(model, ["New data\r\n", "  ", undefined, "Plan B"]);
  assert.deepEqual(plain(edited.sections.map((s) => s.text)), ["New data", "[Assessment: clinician to complete]", model.sections[2].text, "Plan B"]);
  assert.equal(edited.text, QuendleComposer.render(edited));
  assert.ok(edited.text.includes("Plan:\nPlan B"));
});
