// The clinician's preferences. They hold no note text, so they live in plain
// local storage; every value is clamped to what the shell accepts.
(function (root) {
  "use strict";

  const STORAGE_KEY = "quendle.settings";
  const DEFAULTS = Object.freeze({
    clearAfterSec: 60,
    delayMs: 180,
    tabDelayMs: 200,
    slow: false,
    selectAll: true,
    defaultFormat: "SOAP",
    defaultEhr: "single-box",
    idleLockMin: 5,
  });

  function number(value, min, max, fallback) {
    const n = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
    if (typeof n !== "number" || !Number.isFinite(n)) return fallback;
    return Math.min(max, Math.max(min, Math.round(n)));
  }

  function normalize(input) {
    const s = input && typeof input === "object" ? input : {};
    const formats = root.QuendleComposer ? root.QuendleComposer.formats : ["SOAP"];
    return {
      clearAfterSec: number(s.clearAfterSec, 0, 3600, DEFAULTS.clearAfterSec),
      delayMs: number(s.delayMs, 80, 5000, DEFAULTS.delayMs),
      tabDelayMs: number(s.tabDelayMs, 80, 5000, DEFAULTS.tabDelayMs),
      slow: typeof s.slow === "boolean" ? s.slow : DEFAULTS.slow,
      selectAll: typeof s.selectAll === "boolean" ? s.selectAll : DEFAULTS.selectAll,
      defaultFormat: formats.includes(s.defaultFormat) ? s.defaultFormat : DEFAULTS.defaultFormat,
      defaultEhr: typeof s.defaultEhr === "string" && s.defaultEhr ? s.defaultEhr : DEFAULTS.defaultEhr,
      idleLockMin: number(s.idleLockMin, 0, 240, DEFAULTS.idleLockMin),
    };
  }

  function load(storage) {
    try {
      return normalize(JSON.parse(storage.getItem(STORAGE_KEY) || "{}"));
    } catch (_) {
      return normalize({});
    }
  }

  function save(storage, settings) {
    const clean = normalize(settings);
    storage.setItem(STORAGE_KEY, JSON.stringify(clean));
    return clean;
  }

  // The options every paste and copy request carries. Slow mode stretches the
  // delays so a sluggish EHR keeps up.
  function pasteOptions(settings) {
    return {
      selectAll: settings.selectAll,
      slow: settings.slow,
      delayMs: settings.slow ? Math.max(settings.delayMs, 320) : settings.delayMs,
      tabDelayMs: settings.slow ? Math.max(settings.tabDelayMs, 280) : settings.tabDelayMs,
      clearAfterSec: settings.clearAfterSec,
    };
  }

  root.QuendleSettings = { DEFAULTS, normalize, load, save, pasteOptions };
})(globalThis);
