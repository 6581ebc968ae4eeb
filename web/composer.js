// Drafts a clinical note from a client's quote. The draft is deterministic and
// never states a fact the quote does not hold: the client's words are quoted,
// themes are offered as hints to confirm, and everything else is a bracketed
// placeholder for the clinician to fill in.
(function (root) {
  "use strict";

  const FORMATS = {
    SOAP: [
      ["subjective", "Subjective"],
      ["objective", "Objective"],
      ["assessment", "Assessment"],
      ["risk", "Risk"],
      ["plan", "Plan"],
    ],
    DAP: [
      ["data", "Data"],
      ["assessment", "Assessment"],
      ["risk", "Risk"],
      ["plan", "Plan"],
    ],
    BIRP: [
      ["behavior", "Behavior"],
      ["intervention", "Intervention"],
      ["response", "Response"],
      ["risk", "Risk"],
      ["plan", "Plan"],
    ],
    GIRP: [
      ["goals", "Goals"],
      ["intervention", "Intervention"],
      ["response", "Response"],
      ["risk", "Risk"],
      ["plan", "Plan"],
    ],
  };

  // Each theme is a hint only; the pattern looks for the client's own wording.
  const THEMES = [
    ["sleep", /\b(sleep\w*|insomnia|awake|waking|wake up|woke up|nightmares?|tired|exhausted|\d{1,2} ?(am|a\.m))\b/i],
    ["mood", /\b(sad|down|depressed|depression|hopeless|low|crying|cried|empty|numb|miserable|feel like this)\b/i],
    ["anxiety", /\b(anxious|anxiety|worried|worry|worrying|panic\w*|nervous|on edge|scared|afraid)\b/i],
    ["stress", /\b(stress\w*|overwhelm\w*|pressure|a mess|too much|burn(ed|t)? out|burnout)\b/i],
    ["work", /\b(work|job|boss|cowork\w*|colleague\w*|office|shift|career|fired|laid off)\b/i],
    ["family", /\b(kids?|child|children|son|daughter|wife|husband|partner|mom|mum|mother|dad|father|parents?|family|brother|sister)\b/i],
    ["irritability", /\b(snapped|snap|angry|anger|irritab\w*|yell(ed|ing)?|short[- ]tempered|frustrat\w*|lost my temper)\b/i],
    ["relationships", /\b(relationship|boyfriend|girlfriend|friends?|breakup|broke up|divorce\w*|lonely|alone)\b/i],
    ["substance use", /\b(drink\w*|drunk|alcohol|beer|wine|weed|cannabis|pills|using again)\b/i],
    ["appetite", /\b(appetite|eating|ate|hungry|food)\b/i],
    ["school", /\b(school|class(es)?|exams?|college|university|homework)\b/i],
    ["health", /\b(pain|sick|illness|headaches?|doctor|medication|meds)\b/i],
    ["grief", /\b(grief|griev\w*|passed away|died|funeral|loss)\b/i],
  ];

  // Wording about death, self-harm, overdose and harm to others, direct or
  // passive, said or denied. Recognising it never produces a risk finding:
  // the sentences are quoted as said, flagged, and the clinician assesses.
  // A denial is recognised too, because "I'm not suicidal" is still the
  // client speaking about suicide and is the clinician's to weigh.
  const PEOPLE = "(?:him|her|them|someone|somebody|anyone|anybody|people|everyone|you|my (?:baby|babies|newborn|kids?|child|children|son|daughter|wife|husband|partner|boyfriend|girlfriend|mom|mum|mother|dad|father|parents|brother|sister|family|boss|neighbou?r))";
  const RISK = [
    /\bsuicid\w*/i,
    /\b(?:kill|killing|killed|hurt|hurting|harm|harming|cut|cutting|burn|burning|hang|hanging|shoot|shooting|drown|drowning|starve|starving|poison|poisoning) my ?self\b/i,
    /\bself[- ]?(?:harm\w*|injur\w*|destruct\w*)/i,
    /\boverdos\w*|\b(?:took|take|taking|swallow(?:ed|ing)?) (?:a (?:whole )?(?:bottle|box|pack(?:et)?|handful)|all|the whole (?:bottle|box|pack(?:et)?)|too many|every one) (?:of )?(?:my |the |those )?(?:pills|tablets|meds|medications?|sleeping pills|painkillers)/i,
    /\b(?:pills|tablets|meds) (?:saved|stockpiled|hoarded)|\bstockpil\w*|\bsaving up (?:my )?(?:pills|tablets|meds)/i,
    /\bend(?:ing|ed|s)? (?:it all|my life|my own life|things|everything|it)\b(?! with| for| at| off)/i,
    /\b(?:take|took|taking) my (?:own )?life|\bmy life (?:is|was) over\b/i,
    /\b(?:want(?:ed)?|wanting|ready|going|wish(?:ed)?(?: I could)?) to die\b(?! of| laughing| for)|\bwish(?:ed)? I (?:was|were|'?d be|could be) dead|\bbetter off dead|\bwish(?:ed)? I (?:had never|'d never|had not|hadn't|was never|wasn't|was not|weren't|were not) (?:been )?(?:born|alive|here)/i,
    /\b(?:go to sleep|fall asleep|sleep) and (?:not|never) wake up|\b(?:not|never|don'?t want to|do not want to|didn'?t want to) (?:wake|waking) up\b(?! (?:early|late|at|for|in time|to))/i,
    /\b(?:don'?t|do not|didn'?t|did not|no longer|doesn'?t) want to (?:live|be alive|be here|exist|go on|keep going|be around)\b/i,
    /\b(?:better off|be better) without me|\b(?:better off|happier|easier) (?:if|when) I(?:'m| am| was| were)? (?:gone|dead|not here|not around|wasn'?t here|weren'?t here)/i,
    /\bno (?:point|reason|use) (?:in |to |of )?(?:living|live|going on|being alive|being here|carrying on|keep going)|\bnothing (?:left )?to live for|\bwhat'?s the point (?:of|in) (?:living|going on|life)/i,
    /\bcan'?t go on\b|\bcannot go on\b|\bdisappear (?:forever|for good)/i,
    /\b(?:jump(?:ing|ed)?|throw(?:ing)? myself|step(?:ping)?|walk(?:ing)?|drive|driving|crash(?:ing)?) (?:off|from|in front of|into|out of) (?:a |the |my )?(?:bridge|roof|building|balcony|cliff|window|train|bus|truck|traffic|tree|wall|car)/i,
    /\b(?:gun|pistol|knife|blade|razor|rope|noose) (?:to|at|on|against|around) (?:my|his|her|their) (?:head|throat|neck|wrists?)|\bslit (?:my|his|her) (?:wrists?|throat)/i,
    new RegExp("\\b(?:kill|killing|murder|murdering|hurt|hurting|harm|harming|stab|stabbing|shoot|shooting|strangle|strangling|smother|smothering|choke|choking|beat|beating|attack|attacking) " + PEOPLE + "\\b", "i"),
    /\bshake the baby|\b(?:want|wish|wished|wanting) (?:him|her|them|my \w+)(?: was| were| to be)? (?:dead|to die|gone for good)|\bmake (?:him|her|them) pay\b|\bshoot (?:up )?the (?:place|school|office)/i,
  ];

  const VISIT_TYPES = { intake: "Intake", "follow-up": "Follow-up", crisis: "Crisis", "family": "Family session", group: "Group" };
  const SETTINGS = { "in-person": "in person", telehealth: "telehealth", phone: "by phone" };
  const MSE_FIELDS = [
    ["appearance", "Appearance"],
    ["behavior", "Behavior"],
    ["speech", "Speech"],
    ["mood", "Mood"],
    ["affect", "Affect"],
    ["thoughtProcess", "Thought process"],
    ["thoughtContent", "Thought content"],
    ["cognition", "Cognition"],
    ["insight", "Insight"],
    ["judgment", "Judgment"],
  ];
  const EVIDENCE_MAX = 200;

  // Text from outside may carry carriage returns, control characters and
  // broken surrogate pairs; none of them belongs in a note or a paste.
  function cleanText(value) {
    return String(value ?? "")
      .replace(/\r\n?|[\u2028\u2029]/g, "\n")
      .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F]/g, "")
      .replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD")
      .replace(/[ \t]+\n/g, "\n")
      .replace(/\n{3,}/g, "\n\n")
      .trim();
  }

  function normalizeFormat(format) {
    const name = String(format ?? "").trim().toUpperCase();
    return Object.hasOwn(FORMATS, name) ? name : "SOAP";
  }

  function sentencesOf(quote) {
    return quote.split(/(?<=[.!?])\s+|\n+/).map((s) => s.trim()).filter(Boolean);
  }

  function cite(sentence) {
    const chars = Array.from(sentence);
    const shown = chars.length > EVIDENCE_MAX ? chars.slice(0, EVIDENCE_MAX).join("").trimEnd() + "…" : sentence;
    return "\u201C" + shown + "\u201D";
  }

  // Curly apostrophes are folded only for matching, so quoted words stay as typed.
  function matchable(sentence) {
    return sentence.replace(/[\u2018\u2019\u02BC]/g, "'");
  }

  // One pattern of all the wordings, so a long quote is read once.
  const ANY_RISK = new RegExp(RISK.map((pattern) => "(?:" + pattern.source + ")").join("|"), "i");

  function speaksOfRisk(sentence) {
    return ANY_RISK.test(matchable(sentence));
  }

  function findThemes(sentences) {
    const found = [];
    for (const [name, pattern] of THEMES) {
      const hit = sentences.find((s) => pattern.test(matchable(s)));
      if (hit) found.push({ name, evidence: hit });
    }
    return found;
  }

  function findRisk(sentences) {
    return sentences.filter(speaksOfRisk);
  }

  function describeVisit(options) {
    const parts = [];
    const visit = cleanText(options.visitType);
    const setting = cleanText(options.setting);
    if (visit) parts.push(VISIT_TYPES[visit] || visit);
    if (setting) parts.push(SETTINGS[setting] || setting);
    return parts.join(", ");
  }

  function observations(mse) {
    const lines = [];
    if (mse && typeof mse === "object") {
      for (const [key, label] of MSE_FIELDS) {
        const value = cleanText(mse[key]);
        if (value) lines.push(label + ": " + value);
      }
    }
    return lines;
  }

  function quoteLine(quote) {
    return quote
      ? "Client's words: \u201C" + quote + "\u201D"
      : "[Client's words: no quote was given. Add what the client said.]";
  }

  function themeLines(themes) {
    if (!themes.length) return ["Themes: none named in the quote. [Clinician to add]"];
    const bySentence = new Map();
    for (const t of themes) bySentence.set(t.evidence, (bySentence.get(t.evidence) || []).concat(t.name));
    return [
      "Themes named in the quote, to confirm: " + themes.map((t) => t.name).join(", ") + ".",
      ...Array.from(bySentence, ([sentence, names]) => "- " + names.join(", ") + ": " + cite(sentence)),
    ];
  }

  function riskText(riskSentences) {
    if (!riskSentences.length) {
      return "Risk was not assessed in this quote. [Clinician to assess and document risk]";
    }
    return [
      "The client spoke about safety in their own words:",
      ...riskSentences.map((s) => "- " + cite(s)),
      "No risk finding is drawn from these words. [Clinician to assess and document risk]",
    ].join("\n");
  }

  function observationText(obs, visit) {
    const lines = [];
    if (visit) lines.push("Session: " + visit + ".");
    if (obs.length) lines.push(...obs);
    else lines.push("[Observations: appearance, behavior, affect, speech. Not in the quote.]");
    return lines.join("\n");
  }

  function draftSections(format, facts) {
    const { quote, themes, risk, obs, visit } = facts;
    const assessment = ["[Clinical assessment: clinician to write]", ...themeLines(themes)].join("\n");
    const plan = "[Plan: interventions, homework, next session]";
    const intervention = "[Interventions used in this session]";
    const byKey = {
      subjective: quoteLine(quote),
      objective: observationText(obs, visit),
      assessment,
      risk: riskText(risk),
      plan,
      data: [quoteLine(quote), observationText(obs, visit)].join("\n"),
      behavior: [quoteLine(quote), observationText(obs, visit)].join("\n"),
      intervention,
      response: format === "GIRP"
        ? [quoteLine(quote), "[Client's response to interventions]", ...themeLines(themes)].join("\n")
        : ["[Client's response to interventions]", ...themeLines(themes)].join("\n"),
      goals: "[Treatment-plan goals addressed in this session]",
    };
    return FORMATS[format].map(([key, label]) => ({ key, label, text: byKey[key] }));
  }

  function headerOf(format, options, visit) {
    const parts = [format + " note"];
    const client = cleanText(options.clientLabel);
    const date = cleanText(options.date);
    if (client) parts.push("Client: " + client);
    if (date) parts.push("Date: " + date);
    if (visit) parts.push(visit);
    return parts.join(" \u00B7 ");
  }

  // The whole note is rebuilt from its parts, so that an edited section is
  // always what a whole-note copy or paste carries.
  function render(model) {
    const blocks = model.header ? [model.header] : [];
    for (const s of model.sections) blocks.push(s.label + ":\n" + s.text);
    return blocks.join("\n\n");
  }

  function compose(options) {
    const opts = options && typeof options === "object" ? options : {};
    const format = normalizeFormat(opts.format);
    const quote = cleanText(opts.quote);
    const sentences = sentencesOf(quote);
    const visit = describeVisit(opts);
    const risk = findRisk(sentences);
    const riskSet = new Set(risk);
    const facts = {
      quote,
      // A sentence that speaks of risk is never offered as evidence of
      // another theme: "go to sleep and not wake up" is not a sleep complaint.
      themes: findThemes(sentences.filter((s) => !riskSet.has(s))),
      risk,
      obs: observations(opts.mse),
      visit,
    };
    const model = {
      format,
      header: headerOf(format, opts, visit),
      sections: draftSections(format, facts),
      themes: facts.themes.map((t) => t.name),
      riskMentioned: facts.risk.length > 0,
      riskWords: facts.risk.slice(),
    };
    model.text = render(model);
    return model;
  }

  // An edited section is cleaned like a quote, and a section emptied by the
  // clinician keeps a placeholder so no box is ever sent blank.
  function withSections(model, texts) {
    const sections = model.sections.map((s, i) => {
      const text = cleanText(texts[i] ?? s.text);
      return { key: s.key, label: s.label, text: text || "[" + s.label + ": clinician to complete]" };
    });
    const next = { ...model, sections };
    next.text = render(next);
    return next;
  }

  root.QuendleComposer = {
    formats: Object.keys(FORMATS),
    sectionsOf: (format) => FORMATS[normalizeFormat(format)].map(([key, label]) => ({ key, label })),
    normalizeFormat,
    cleanText,
    cite,
    speaksOfRisk,
    riskWords: (quote) => findRisk(sentencesOf(cleanText(quote))),
    compose,
    render,
    withSections,
  };
})(globalThis);
