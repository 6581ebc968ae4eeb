// Drafts that an action pushed out of the workspace: composing again over
// edited sections, New, opening a saved note, a quote handed over by the
// shell. Every such action sets the draft it replaces aside first, and one
// Undo brings it back. Undo swaps: the draft it replaces is set aside in
// turn, so pressing Undo never costs a word either. The list is sealed with
// the draft when the page locks.
(function (root) {
  "use strict";

  const LIMIT = 30;

  function holdsWords(draft) {
    if (!draft || typeof draft !== "object") return false;
    const filled = (v) => typeof v === "string" && v.trim() !== "";
    const sections = draft.model && Array.isArray(draft.model.sections) ? draft.model.sections : [];
    return filled(draft.quote) || filled(draft.title) || sections.some((s) => s && filled(s.text));
  }

  function same(a, b) {
    return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
  }

  function create() {
    let aside = [];

    // Returns whether the draft was set aside; an empty draft, or the one
    // already on top, is not.
    function setAside(draft) {
      if (!holdsWords(draft) || (aside.length && same(aside[aside.length - 1], draft))) return false;
      aside.push(draft);
      if (aside.length > LIMIT) aside = aside.slice(aside.length - LIMIT);
      return true;
    }

    // The last draft set aside, with the current one set aside in its place.
    function undo(current) {
      if (!aside.length) return null;
      const back = aside.pop();
      if (!same(back, current)) setAside(current);
      return back;
    }

    return {
      setAside,
      undo,
      canUndo: () => aside.length > 0,
      list: () => aside.slice(),
      restore(list) {
        aside = Array.isArray(list) ? list.filter(holdsWords).slice(-LIMIT) : [];
      },
      clear() {
        aside = [];
      },
    };
  }

  root.QuendleDrafts = { create, holdsWords, same };
})(globalThis);
