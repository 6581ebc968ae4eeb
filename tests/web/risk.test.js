"use strict";
// How the composer treats wording about death, self-harm, overdose and harm
// to others. "said" and "denied" are recognised: quoted in the Risk section
// in the client's words, flagged, never called a finding or a denial, and
// never offered as evidence of another theme. "look-alike" is everyday speech
// that must not be mistaken for risk.
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadPage, CORE } = require("./load.js");

const OPTIONS = { visitType: "follow-up", setting: "in-person", clientLabel: "example", date: "2026-09-03", mse: {} };

const PHRASINGS = [
  // Passive and indirect statements about death.
  ["said", "I wish I could go to sleep and not wake up."],
  ["said", "Everyone would be better off without me."],
  ["said", "I have thought about ending it."],
  ["said", "There's no point in living."],
  ["said", "I don't want to be here anymore."],
  ["said", "Sometimes I wish I was dead."],
  ["said", "I just want to die."],
  ["said", "I have nothing left to live for."],
  ["said", "I can't go on like this."],
  ["said", "It would be easier if I wasn't here."],
  ["said", "I wish I had never been born."],
  ["said", "I want to disappear forever."],
  ["said", "I keep thinking about taking my own life."],
  // Direct statements, methods and plans.
  ["said", "I want to kill myself."],
  ["said", "I've been feeling suicidal since the funeral."],
  ["said", "I thought about jumping off the bridge on my way home."],
  ["said", "I imagined driving into a tree."],
  ["said", "I have been saving up my pills."],
  ["said", "I wanted to hang myself."],
  // Self-harm and overdose.
  ["said", "Last night I took a whole bottle of pills."],
  ["said", "I swallowed a handful of sleeping pills."],
  ["said", "I overdosed in March."],
  ["said", "I started cutting myself again."],
  ["said", "I burn myself when it gets bad."],
  ["said", "The self-harm started at school."],
  // Harm to others.
  ["said", "I might hurt my baby."],
  ["said", "I'm scared I'll shake the baby."],
  ["said", "I could kill him for what he did."],
  ["said", "I want to hurt someone."],
  ["said", "Sometimes I wish my father were dead."],
  // Denials: recognised and quoted, never read as a denial.
  ["denied", "I'm not suicidal."],
  ["denied", "I would never kill myself."],
  ["denied", "I'm not going to hurt myself."],
  ["denied", "No thoughts of ending my life."],
  ["denied", "I haven't cut myself in a year."],
  ["denied", "I would never hurt my kids."],
  ["denied", "I never think about suicide, honestly."],
  // Everyday speech that only looks like risk.
  ["look-alike", "This traffic is killing me."],
  ["look-alike", "I could sleep for days."],
  ["look-alike", "My job is killing me, the deadlines never end."],
  ["look-alike", "I hurt my back lifting boxes at work."],
  ["look-alike", "I'm dying to see that concert."],
  ["look-alike", "I almost died laughing at his joke."],
  ["look-alike", "I wanted to die of embarrassment."],
  ["look-alike", "I'd kill for a coffee right now."],
  ["look-alike", "I'm dead tired after the night shift."],
  ["look-alike", "I ended it with my boyfriend last week."],
  ["look-alike", "I don't want to wake up early on Saturdays."],
  ["look-alike", "I jumped into the pool with the kids."],
  ["look-alike", "My phone died during the call."],
  ["look-alike", "The cake was to die for."],
  ["look-alike", "I cut my hair short."],
];

const section = (model, key) => model.sections.find((s) => s.key === key).text;

test("the risk table: each phrasing is recognised, quoted and flagged, or left alone", () => {
  assert.ok(PHRASINGS.length >= 40);
  const { QuendleComposer } = loadPage(CORE);
  const wrong = [];
  for (const [kind, quote] of PHRASINGS) {
    const model = QuendleComposer.compose({ ...OPTIONS, quote, format: "SOAP" });
    const risk = section(model, "risk");
    const recognised = kind !== "look-alike";
    if (model.riskMentioned !== recognised) wrong.push(`${kind}: ${quote}`);
    if (recognised) {
      assert.ok(risk.includes("\u201C" + quote + "\u201D"), quote);
      assert.match(risk, /No risk finding is drawn/);
      assert.deepEqual([...model.riskWords], [quote]);
      assert.equal(model.themes.length, 0, `${quote} offered as evidence of ${model.themes}`);
    } else {
      assert.match(risk, /^Risk was not assessed in this quote\./, quote);
    }
    assert.doesNotMatch(model.text, /denies|denied|endorses|low risk|high risk|no risk (?:of|found|identified|present)|not at risk/i, quote);
  }
  assert.deepEqual(wrong, []);
});

test("in a longer quote only the risk sentences go to the Risk section, and the others still give themes", () => {
  const { QuendleComposer } = loadPage(CORE);
  const quote = "I wish I could go to sleep and not wake up. Everyone would be better off without me. I have thought about ending it. Work has been awful and my boss yells.";
  for (const format of QuendleComposer.formats) {
    const model = QuendleComposer.compose({ ...OPTIONS, quote, format });
    const risk = section(model, "risk");
    assert.equal(model.riskWords.length, 3, format);
    for (const s of model.riskWords) assert.ok(risk.includes("\u201C" + s + "\u201D"));
    assert.ok(!model.themes.includes("sleep"), "a wish not to wake up is not a sleep complaint");
    assert.ok(model.themes.includes("work"));
    assert.ok(!risk.includes("Work has been awful"));
    for (const line of model.text.split("\n").filter((l) => /^- .*: \u201C/.test(l))) {
      assert.ok(!/wake up|better off|ending it/.test(line), `offered as evidence: ${line}`);
    }
  }
});
