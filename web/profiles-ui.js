// The custom EHR profile editor in Settings: list, add, edit, delete.
(function (root) {
  "use strict";

  function el(tag, props, ...children) {
    const node = root.document.createElement(tag);
    Object.assign(node, props || {});
    for (const c of children) node.append(c);
    return node;
  }

  function mount({ storage, onChange }) {
    const doc = root.document;
    const P = root.QuendleEHRProfiles;
    const list = doc.getElementById("profiles-list");
    const form = doc.getElementById("profile-form");
    const name = doc.getElementById("profile-name");
    const formatsBox = doc.getElementById("profile-formats");
    const errors = doc.getElementById("profile-errors");
    let editing = null;

    const rows = P.formats.map((format) => {
      const id = "profile-" + format.toLowerCase();
      const take = el("input", { type: "checkbox", id: id + "-take" });
      const mode = el("select", { id: id + "-mode" },
        el("option", { value: "all", textContent: "One note box" }),
        el("option", { value: "fields", textContent: "One box per label" }));
      const labels = el("textarea", { id: id + "-labels", rows: 3, placeholder: "Box labels, one per line" });
      const fieldset = el("fieldset", { className: "format-row" },
        el("legend", { textContent: format }),
        take, el("label", { htmlFor: take.id, textContent: "Takes " + format }),
        el("label", { htmlFor: mode.id, textContent: "Layout", className: "sr-only" }), mode,
        el("label", { htmlFor: labels.id, textContent: format + " box labels", className: "sr-only" }), labels);
      formatsBox.append(fieldset);
      return { format, take, mode, labels };
    });

    function fill(profile) {
      editing = profile;
      name.value = profile ? profile.name : "";
      for (const r of rows) {
        const layout = profile && profile.layouts[r.format];
        r.take.checked = Boolean(layout);
        r.mode.value = layout ? layout.mode : "all";
        r.labels.value = layout ? layout.labels.join("\n") : "";
      }
      errors.textContent = "";
    }

    function render() {
      list.replaceChildren();
      const customs = P.custom();
      if (!customs.length) list.append(el("li", { className: "hint", textContent: "No custom profiles yet." }));
      for (const p of customs) {
        const edit = el("button", { type: "button", className: "quiet", textContent: "Edit" });
        edit.setAttribute("aria-label", "Edit " + p.name);
        edit.addEventListener("click", () => {
          fill(p);
          name.focus();
        });
        const del = el("button", { type: "button", className: "quiet", textContent: "Delete" });
        del.setAttribute("aria-label", "Delete " + p.name);
        // A first press only asks; the second deletes.
        del.addEventListener("click", () => {
          if (del.dataset.armed !== "1") {
            del.dataset.armed = "1";
            del.textContent = "Really delete";
            del.className = "danger";
            return;
          }
          P.saveCustom(storage, P.custom().filter((x) => x.id !== p.id));
          if (editing && editing.id === p.id) fill(null);
          render();
          onChange("Profile deleted.");
        });
        list.append(el("li", {}, el("span", { textContent: p.name + " (" + p.formats.join(", ") + ")" }), edit, del));
      }
    }

    form.addEventListener("submit", (event) => {
      event.preventDefault();
      const layouts = {};
      for (const r of rows) {
        if (r.take.checked) layouts[r.format] = { mode: r.mode.value, labels: r.labels.value.split("\n") };
      }
      const checked = P.validate({ id: editing && editing.id, name: name.value, layouts });
      if (!checked.ok) {
        errors.textContent = checked.errors.join(" ");
        return;
      }
      const others = P.custom().filter((x) => x.id !== checked.profile.id);
      const index = P.custom().findIndex((x) => x.id === checked.profile.id);
      others.splice(index < 0 ? others.length : index, 0, checked.profile);
      try {
        P.saveCustom(storage, others);
      } catch (_) {
        errors.textContent = "The profile could not be stored.";
        return;
      }
      fill(null);
      render();
      onChange("Profile saved.");
    });
    doc.getElementById("profile-clear").addEventListener("click", () => fill(null));

    fill(null);
    render();
  }

  root.QuendleProfilesUI = { mount };
})(globalThis);
