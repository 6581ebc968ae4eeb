// Just enough of a document for the page's own script to run in node: the
// elements of index.html with their ids, nesting, values and listeners.
// Timers never fire on their own; a test runs them when it means to.
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const VOID = new Set(["meta", "link", "input", "br", "img", "hr"]);

class Element {
  constructor(doc, tag) {
    this.ownerDocument = doc;
    this.tagName = tag.toUpperCase();
    this.children = [];
    this.parentNode = null;
    this.listeners = {};
    this.attributes = {};
    this.dataset = {};
    this.hidden = false;
    this.disabled = false;
    this.className = "";
    this.id = "";
    this.ownText = "";
    if (this.tagName !== "SELECT") this.value = "";
  }

  get textContent() {
    return this.ownText + this.children.map((c) => c.textContent).join("");
  }

  set textContent(text) {
    this.replaceChildren();
    this.ownText = String(text);
  }

  get options() {
    return this.children.filter((c) => c.tagName === "OPTION");
  }

  // A select holds one of its options' values, as a browser's does.
  get value() {
    if (this.tagName !== "SELECT") return this.plainValue;
    const chosen = this.options.find((o) => o.selected) || this.options[0];
    return chosen ? chosen.value : "";
  }

  set value(v) {
    if (this.tagName !== "SELECT") {
      this.plainValue = String(v);
      return;
    }
    for (const o of this.options) o.selected = o.value === String(v);
  }

  get offsetParent() {
    for (let el = this; el; el = el.parentNode) if (el.hidden) return null;
    return this.parentNode;
  }

  append(...nodes) {
    for (const node of nodes) {
      if (typeof node === "string") this.ownText += node;
      else {
        if (node.parentNode) node.remove();
        node.parentNode = this;
        this.children.push(node);
      }
    }
  }

  replaceChildren(...nodes) {
    for (const c of this.children) c.parentNode = null;
    this.children = [];
    this.ownText = "";
    this.append(...nodes);
  }

  remove() {
    if (!this.parentNode) return;
    this.parentNode.children = this.parentNode.children.filter((c) => c !== this);
    this.parentNode = null;
  }

  contains(other) {
    for (let el = other; el; el = el.parentNode) if (el === this) return true;
    return false;
  }

  *walk() {
    for (const c of this.children) {
      yield c;
      yield* c.walk();
    }
  }

  querySelectorAll(selector) {
    const tags = selector.split(",").map((t) => t.trim().toUpperCase());
    return Array.from(this.walk()).filter((el) => tags.includes(el.tagName));
  }

  setAttribute(name, value) {
    this.attributes[name] = String(value);
  }

  getAttribute(name) {
    return Object.hasOwn(this.attributes, name) ? this.attributes[name] : null;
  }

  removeAttribute(name) {
    delete this.attributes[name];
  }

  addEventListener(type, fn) {
    (this.listeners[type] ||= []).push(fn);
  }

  dispatch(type, extra = {}) {
    const event = { type, target: this, defaultPrevented: false, preventDefault() { this.defaultPrevented = true; }, ...extra };
    for (let el = this; el; el = el.parentNode) for (const fn of el.listeners[type] || []) fn(event);
    for (const fn of this.ownerDocument.listeners[type] || []) fn(event);
    return event;
  }

  click() {
    if (this.disabled) return;
    this.dispatch("click");
    if (this.tagName === "BUTTON" && this.attributes.type === "submit") {
      const form = this.attributes.form ? this.ownerDocument.getElementById(this.attributes.form) : this.closest("FORM");
      if (form) form.dispatch("submit");
    }
  }

  closest(tag) {
    for (let el = this; el; el = el.parentNode) if (el.tagName === tag) return el;
    return null;
  }

  focus() {
    this.ownerDocument.activeElement = this;
  }
}

function parseAttributes(text) {
  const attributes = {};
  for (const m of text.matchAll(/([a-zA-Z-]+)(?:="([^"]*)")?/g)) attributes[m[1]] = m[2] ?? "";
  return attributes;
}

function createDocument(html) {
  const doc = {
    listeners: {},
    activeElement: null,
    createElement: (tag) => new Element(doc, tag),
    getElementById(id) {
      for (const el of doc.documentElement.walk()) if (el.id === id) return el;
      return null;
    },
    addEventListener(type, fn) {
      (doc.listeners[type] ||= []).push(fn);
    },
  };
  doc.documentElement = new Element(doc, "html");
  const stack = [doc.documentElement];
  let last = null;
  for (const m of html.matchAll(/<(\/?)([a-zA-Z0-9]+)([^>]*)>|([^<]+)/g)) {
    const [, closing, tag, rest, text] = m;
    const top = stack[stack.length - 1];
    if (text !== undefined) {
      if (last && last.tagName === "OPTION") last.ownText += text.trim();
      continue;
    }
    if (tag.toLowerCase() === "html" || tag.toLowerCase() === "head" || tag === "!doctype") continue;
    if (closing) {
      if (stack.length > 1 && top.tagName === tag.toUpperCase()) stack.pop();
      last = null;
      continue;
    }
    const el = new Element(doc, tag);
    const attributes = parseAttributes(rest);
    for (const [name, value] of Object.entries(attributes)) {
      if (name === "id") el.id = value;
      else if (name === "hidden") el.hidden = true;
      else if (name === "class") el.className = value;
      else if (name === "value") el.value = value;
      else if (name === "type") {
        el.type = value;
        el.attributes.type = value;
      } else el.attributes[name] = value;
    }
    top.append(el);
    if (tag.toLowerCase() === "body") doc.body = el;
    if (!VOID.has(tag.toLowerCase()) && !rest.endsWith("/")) stack.push(el);
    last = el;
  }
  return doc;
}

// A virtual clock for the page's timers.
function fakeTimers() {
  let now = 0;
  let next = 1;
  const due = new Map();
  return {
    setTimeout(fn, ms = 0) {
      due.set(next, { at: now + ms, fn });
      return next++;
    },
    clearTimeout(id) {
      due.delete(id);
    },
    setInterval() {
      return 0;
    },
    advance(ms) {
      now += ms;
      for (const [id, t] of [...due].sort((a, b) => a[1].at - b[1].at)) {
        if (t.at <= now && due.has(id)) {
          due.delete(id);
          t.fn();
        }
      }
    },
  };
}

function pageDocument(webRoot) {
  return createDocument(fs.readFileSync(path.join(webRoot, "index.html"), "utf8"));
}

module.exports = { pageDocument, fakeTimers };
