// A small in-memory stand-in for the browser's local storage.
"use strict";

function memoryStorage() {
  const items = new Map();
  return {
    items,
    failWrites: false,
    getItem(key) {
      return items.has(key) ? items.get(key) : null;
    },
    setItem(key, value) {
      if (this.failWrites) throw new Error("QuotaExceededError");
      items.set(key, String(value));
    },
    removeItem(key) {
      items.delete(key);
    },
  };
}

module.exports = { memoryStorage };
