// EHR profiles: how a charting form is laid out for each note format it takes.
// "all" means the form has one note box; "fields" means one box per label,
// filled in order with Tab between them.
(function (root) {
  "use strict";

  const FORMATS = ["SOAP", "DAP", "BIRP", "GIRP"];
  const ONE_BOX = { mode: "all", labels: ["Progress note"] };
  const MAX_LABELS = 12;
  const MAX_TEXT = 80;

  function fields(...labels) {
    return { mode: "fields", labels };
  }

  const BUILT_IN = [
    {
      id: "single-box",
      name: "Single note box",
      formats: ["SOAP", "DAP", "BIRP", "GIRP"],
      layouts: { SOAP: ONE_BOX, DAP: ONE_BOX, BIRP: ONE_BOX, GIRP: ONE_BOX },
    },
    {
      id: "soap-four-boxes",
      name: "SOAP in four boxes",
      formats: ["SOAP", "DAP"],
      layouts: { SOAP: fields("Subjective", "Objective", "Assessment", "Plan"), DAP: ONE_BOX },
    },
    {
      id: "dap-three-boxes",
      name: "DAP in three boxes",
      formats: ["DAP", "SOAP"],
      layouts: { DAP: fields("Data", "Assessment", "Plan"), SOAP: ONE_BOX },
    },
    {
      id: "birp-four-boxes",
      name: "BIRP in four boxes",
      formats: ["BIRP"],
      layouts: { BIRP: fields("Behavior", "Intervention", "Response", "Plan") },
    },
    {
      id: "girp-four-boxes",
      name: "GIRP in four boxes",
      formats: ["GIRP"],
      layouts: { GIRP: fields("Goals", "Intervention", "Response", "Plan") },
    },
    {
      id: "progress-note-and-plan",
      name: "Progress note plus plan",
      formats: ["SOAP", "DAP", "BIRP", "GIRP"],
      layouts: {
        SOAP: fields("Progress note", "Plan"),
        DAP: fields("Progress note", "Plan"),
        BIRP: fields("Progress note", "Plan"),
        GIRP: fields("Progress note", "Plan"),
      },
    },
    {
      id: "intake-form",
      name: "Intake-style form",
      formats: ["SOAP", "DAP"],
      layouts: {
        SOAP: fields("Presenting problem", "Mental status", "Risk assessment", "Clinical impression", "Diagnosis", "Treatment plan"),
        DAP: fields("Presenting problem", "Mental status", "Risk assessment", "Clinical impression", "Diagnosis", "Treatment plan"),
      },
    },
    {
      id: "own-labels",
      name: "Form with its own labels",
      formats: ["SOAP", "DAP", "BIRP"],
      layouts: {
        SOAP: fields("Presenting concerns", "Clinician observations", "Clinical impression", "Safety", "Next steps"),
        DAP: fields("Presenting concerns", "Clinical impression", "Safety", "Next steps"),
        BIRP: fields("Presentation", "Techniques used", "Client response", "Safety", "Next steps"),
      },
    },
    {
      id: "soap-with-risk-box",
      name: "SOAP with a risk box",
      formats: ["SOAP"],
      layouts: { SOAP: fields("Subjective", "Objective", "Assessment", "Risk", "Plan") },
    },
    {
      id: "note-and-safety",
      name: "Session note and safety",
      formats: ["SOAP", "DAP", "BIRP", "GIRP"],
      layouts: {
        SOAP: fields("Session note", "Safety"),
        DAP: fields("Session note", "Safety"),
        BIRP: fields("Session note", "Safety"),
        GIRP: fields("Session note", "Safety"),
      },
    },
  ];

  function deepFreeze(value) {
    if (value && typeof value === "object") {
      Object.values(value).forEach(deepFreeze);
      Object.freeze(value);
    }
    return value;
  }
  BUILT_IN.forEach((p) => deepFreeze(Object.assign(p, { builtIn: true })));

  // The list the shell and the self-test read. It is one array for the life
  // of the page; custom profiles are spliced in after the built-in ones.
  const list = Array.isArray(root.QuendleEHRs) ? root.QuendleEHRs : [];
  list.splice(0, list.length, ...BUILT_IN);

  function formatsOf(ehr) {
    return Array.isArray(ehr && ehr.formats) ? ehr.formats : ["SOAP"];
  }

  function layoutFor(ehr, format) {
    if (!formatsOf(ehr).includes(format)) return null;
    const layout = ehr.layouts && ehr.layouts[format];
    if (layout && (layout.mode === "all" || layout.mode === "fields") && Array.isArray(layout.labels) && layout.labels.length) {
      return layout;
    }
    return ONE_BOX;
  }

  function cleanLabel(value) {
    return String(value ?? "").replace(/\s+/g, " ").trim().slice(0, MAX_TEXT);
  }

  // Checks a profile the clinician typed, and returns it in stored form or the
  // reasons it cannot be used.
  function validate(input, existing) {
    const errors = [];
    const name = cleanLabel(input && input.name);
    if (!name) errors.push("Give the profile a name.");
    const taken = (existing || list).some((p) => p.id !== (input && input.id) && p.name.toLowerCase() === name.toLowerCase());
    if (name && taken) errors.push("Another profile already has that name.");
    const layouts = {};
    const formats = [];
    for (const format of FORMATS) {
      const given = input && input.layouts && input.layouts[format];
      if (!given) continue;
      const labels = (Array.isArray(given.labels) ? given.labels : []).map(cleanLabel).filter(Boolean);
      const mode = given.mode === "fields" ? "fields" : "all";
      if (!labels.length) labels.push(mode === "all" ? "Progress note" : "");
      if (labels.includes("")) errors.push(format + ": list at least one box label.");
      if (labels.length > MAX_LABELS) errors.push(format + ": at most " + MAX_LABELS + " boxes.");
      if (new Set(labels.map((l) => l.toLowerCase())).size !== labels.length) errors.push(format + ": box labels must differ.");
      if (mode === "all" && labels.length !== 1) errors.push(format + ": a single-box layout has one label.");
      formats.push(format);
      layouts[format] = { mode, labels };
    }
    if (!formats.length) errors.push("Choose at least one note format.");
    if (errors.length) return { ok: false, errors };
    const id = input.id && String(input.id).startsWith("custom-") ? String(input.id) : "custom-" + Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 6);
    return { ok: true, profile: { id, name, formats, layouts, builtIn: false } };
  }

  const STORAGE_KEY = "quendle.profiles";

  // Profiles hold only labels and names, never note text, so they are kept in
  // plain local storage. Damaged entries are skipped rather than trusted.
  function loadCustom(storage) {
    let raw = null;
    try {
      raw = storage && storage.getItem(STORAGE_KEY);
    } catch (_) {
      return [];
    }
    if (!raw) return [];
    let parsed;
    try {
      parsed = JSON.parse(raw);
    } catch (_) {
      return [];
    }
    const kept = [];
    for (const item of Array.isArray(parsed) ? parsed : []) {
      const checked = validate(item, BUILT_IN.concat(kept));
      if (checked.ok) kept.push(checked.profile);
    }
    return kept;
  }

  function setCustom(customs) {
    list.splice(BUILT_IN.length, list.length - BUILT_IN.length, ...customs);
  }

  function saveCustom(storage, customs) {
    storage.setItem(STORAGE_KEY, JSON.stringify(customs));
    setCustom(customs);
  }

  root.QuendleEHRs = list;
  root.QuendleEHRProfiles = {
    formats: FORMATS,
    builtIn: BUILT_IN,
    formatsOf,
    layoutFor,
    validate,
    loadCustom,
    saveCustom,
    setCustom,
    custom: () => list.slice(BUILT_IN.length),
    byId: (id) => list.find((p) => p.id === id) || null,
  };
})(globalThis);
