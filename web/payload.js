// Turns a note model into what one EHR form takes: the whole note for a
// single box, or exactly one non-blank text per labelled box, in box order.
(function (root) {
  "use strict";

  // A box label is read for its meaning. Order matters: "Risk assessment" is
  // a risk box, "Treatment plan" a plan box, "Progress note" takes the note.
  const LABEL_KEYS = [
    ["note", /\b(notes?|narrative|progress note|session summary|documentation)\b/i],
    ["risk", /\b(risk|safety|suicid\w*|harm)\b/i],
    ["goals", /\b(goals?|treatment focus)\b/i],
    ["intervention", /\b(interventions?|techniques?|modalit\w*|services? provided)\b/i],
    ["response", /\b(response|responded)\b/i],
    ["behavior", /\b(behaviou?rs?|presentation)\b/i],
    ["data", /\bdata\b/i],
    ["subjective", /\b(subjective|presenting|concerns?|complaints?|client reports?|reason for (visit|referral)|history|chief)\b/i],
    ["objective", /\b(objective|observ\w*|mental status|mse|exam)\b/i],
    ["assessment", /\b(assessment|impression|formulation|analysis|clinical summary)\b/i],
    ["plan", /\b(plan|next steps?|follow[- ]up|recommendations?|homework)\b/i],
  ];

  // Where a section goes when the form has no box of its own kind.
  const NEAR = {
    subjective: ["data", "behavior", "response"],
    objective: ["data", "behavior", "subjective"],
    data: ["subjective", "behavior", "response"],
    behavior: ["subjective", "data", "objective"],
    assessment: ["response", "data"],
    response: ["assessment", "behavior"],
    risk: ["assessment", "response", "behavior", "data", "subjective"],
    goals: ["plan"],
    intervention: ["response", "plan"],
    plan: [],
  };

  function keyOfLabel(label) {
    for (const [key, pattern] of LABEL_KEYS) if (pattern.test(label)) return key;
    return null;
  }

  function placeholderFor(label) {
    return "[Not in this draft: " + label + ". Clinician to complete.]";
  }

  function mapSections(model, labels) {
    const boxes = labels.map((label) => ({ label, key: keyOfLabel(label), parts: [] }));
    const boxOf = new Array(model.sections.length).fill(-1);
    const direct = new Array(model.sections.length).fill(false);

    model.sections.forEach((s, i) => {
      const b = boxes.findIndex((box, j) => box.key === s.key && !boxOf.includes(j));
      if (b >= 0) {
        boxOf[i] = b;
        direct[i] = true;
      }
    });

    const note = boxes.findIndex((box) => box.key === "note");
    model.sections.forEach((s, i) => {
      if (boxOf[i] >= 0) return;
      if (note >= 0) {
        boxOf[i] = note;
        return;
      }
      for (const key of NEAR[s.key] || []) {
        const b = boxes.findIndex((box) => box.key === key);
        if (b >= 0) {
          boxOf[i] = b;
          return;
        }
      }
    });

    // Whatever is still unplaced joins the box of its nearest placed
    // neighbour in the note, so it stays beside the text it followed.
    model.sections.forEach((s, i) => {
      if (boxOf[i] >= 0) return;
      for (let d = 1; d < model.sections.length; d += 1) {
        if (i - d >= 0 && boxOf[i - d] >= 0) return void (boxOf[i] = boxOf[i - d]);
        if (i + d < boxOf.length && boxOf[i + d] >= 0) return void (boxOf[i] = boxOf[i + d]);
      }
      boxOf[i] = 0;
    });

    model.sections.forEach((s, i) => {
      boxes[boxOf[i]].parts.push(direct[i] ? s.text : s.label + ":\n" + s.text);
    });
    return boxes.map((box) => (box.parts.length ? box.parts.join("\n\n") : placeholderFor(box.label)));
  }

  function payload(ehr, model, mode) {
    const P = root.QuendleEHRProfiles;
    const layout = P.layoutFor(ehr, model.format);
    const wanted = mode === "all" || mode === "fields" ? mode : layout ? layout.mode : "all";
    const text = String(model.text || "");
    if (wanted === "fields" && layout && layout.mode === "fields") {
      const labels = layout.labels.slice();
      return { mode: "fields", text, sections: mapSections(model, labels), labels };
    }
    const label = layout && layout.mode === "all" ? layout.labels[0] : "Progress note";
    return { mode: "all", text, sections: [text], labels: [label] };
  }

  function isBlank(s) {
    return typeof s !== "string" || s.trim() === "";
  }

  function same(a, b) {
    return a.length === b.length && a.every((x, i) => x === b[i]);
  }

  // Problems of one payload, as short sentences; none means it passes.
  function checkPayload(ehr, model, p) {
    const problems = [];
    const layout = root.QuendleEHRProfiles.layoutFor(ehr, model.format);
    if (!p || (p.mode !== "all" && p.mode !== "fields")) return ["unknown mode"];
    if (!Array.isArray(p.sections) || !Array.isArray(p.labels) || typeof p.text !== "string") return ["bad shape"];
    if (p.text !== model.text) problems.push("whole text differs from the note");
    if (p.sections.some(isBlank)) problems.push("blank field");
    if (p.sections.some((s) => s.includes("\r"))) problems.push("carriage return in a field");
    const expected = layout ? layout.mode : "all";
    if (p.mode !== expected) problems.push("mode " + p.mode + " but layout says " + expected);
    if (p.mode === "all") {
      if (!same(p.sections, [p.text])) problems.push("single box does not hold the whole note");
      if (p.labels.length !== 1) problems.push("single box needs one label");
    } else {
      if (!same(p.labels, layout.labels)) problems.push("labels differ from the layout");
      if (p.sections.length !== p.labels.length) problems.push(p.sections.length + " sections for " + p.labels.length + " labels");
    }
    for (const s of model.sections) {
      if (!p.text.includes(s.text)) problems.push(s.label + " missing from the whole note");
      if (!p.sections.some((f) => f.includes(s.text))) problems.push(s.label + " lost from the fields");
    }
    if (p.mode === "fields") {
      p.labels.forEach((label, i) => {
        const own = model.sections.find((s) => s.key === keyOfLabel(label));
        const first = own && p.labels.findIndex((l) => keyOfLabel(l) === own.key) === i;
        if (first && !p.sections[i].startsWith(own.text)) problems.push(label + " box does not hold " + own.label);
      });
    }
    return problems;
  }

  const SAMPLE_QUOTE =
    "I've been waking up at 3am and I just can't get back to sleep. Work is a mess and I snapped at my kid yesterday. I don't want to feel like this anymore, but I'm not going to hurt myself.";

  // Builds every profile's payload for every format it takes and checks each
  // one. Only counts, profile ids and problem sentences are returned; no
  // note text leaves this function.
  function runImportTests() {
    const ehrs = root.QuendleEHRs || [];
    const P = root.QuendleEHRProfiles;
    const failures = [];
    let checked = 0;
    for (const ehr of ehrs) {
      for (const format of P.formatsOf(ehr)) {
        checked += 1;
        try {
          const model = root.QuendleComposer.compose({
            quote: SAMPLE_QUOTE,
            format,
            visitType: "follow-up",
            setting: "in-person",
            clientLabel: "example",
            date: "2026-09-03",
            mse: {},
          });
          const problems = model.format === format ? checkPayload(ehr, model, root.QuendleEHR.payload(ehr, model, "auto")) : ["format " + format + " not composed"];
          if (problems.length) failures.push({ id: ehr.id, format, problems });
        } catch (err) {
          failures.push({ id: ehr && ehr.id, format, problems: ["threw " + (err && err.name)] });
        }
      }
    }
    return { ok: failures.length === 0 && ehrs.length > 0, failed: failures.length, ehrCount: ehrs.length, checked, failures };
  }

  root.QuendleEHR = Object.assign(root.QuendleEHR || {}, {
    payload,
    runImportTests,
    checkPayload,
    keyOfLabel,
  });
})(globalThis);
