// The page's side of the native shell: whether it runs inside it, how a
// request is posted, and the result calls the shell makes at any time.
(function (root) {
  "use strict";

  const listeners = { copy: [], save: [], native: [] };
  let flag = root.QUENDLE_NATIVE === true;

  function handler() {
    const h = root.webkit && root.webkit.messageHandlers && root.webkit.messageHandlers.ehr;
    return h && typeof h.postMessage === "function" ? h : null;
  }

  function isNative() {
    return flag === true && handler() !== null;
  }

  function emit(name, value) {
    for (const fn of listeners[name]) {
      try {
        fn(value);
      } catch (_) {
        // One broken listener must not keep the others from hearing a result.
      }
    }
  }

  // The shell sets the flag only after the page has loaded; a setter lets the
  // page refresh its native-only controls the moment that happens.
  try {
    Object.defineProperty(root, "QUENDLE_NATIVE", {
      configurable: true,
      enumerable: true,
      get: () => flag,
      set(value) {
        const was = isNative();
        flag = value === true;
        if (isNative() !== was) emit("native", isNative());
      },
    });
  } catch (_) {
    // A host that froze the property still gets the check at each action.
  }

  function post(message) {
    const h = handler();
    if (!h) return false;
    try {
      h.postMessage(message);
      return true;
    } catch (_) {
      return false;
    }
  }

  root.QuendlePlatform = {
    isNative,
    post,
    on(name, fn) {
      listeners[name].push(fn);
    },
    copyResult(ok) {
      emit("copy", ok === true);
    },
    saveResult(ok, message, cancelled) {
      emit("save", { ok: ok === true, message: typeof message === "string" ? message : "", cancelled: cancelled === true });
    },
  };
})(globalThis);
