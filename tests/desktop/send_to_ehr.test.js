'use strict';
// Send to EHR in the real app against a real other application: the tests'
// target program with a one-line entry, a multi-line text view and a web
// page's text area. The page of the test sends the note; the test does what
// the clinician does: switches to the chart and clicks its first field.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { App, pageWithScript, report, sleep, waitFor, xdotool } = require('./harness');

const ehr = 'Test EHR';
const hudTitle = `^Quendle \u2192 ${ehr}$`;

// The page sends the test's message when F2 is pressed in it (as the
// clinician presses Send to EHR), and reports every paste result.
function sendingPage(message) {
  return pageWithScript(null, `'use strict';
const seen = [];
function report(text) {
  seen.push(text);
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: seen.join('\\n') });
}
window.QuendleApp = { pasteResult: (ok, message) => report('pasteResult:' + ok + ':' + message) };
window.addEventListener('load', async () => {
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F2') window.webkit.messageHandlers.ehr.postMessage(${JSON.stringify(message)});
  });
  report('ready');
});
`);
}

// The tests' target application; its answers are JSON lines.
class Target {
  start(args = []) {
    this.child = spawn(process.env.QUENDLE_EHR_TARGET, args, { stdio: ['pipe', 'pipe', 'ignore'] });
    this.lines = [];
    let partial = '';
    this.child.stdout.on('data', (chunk) => {
      const parts = (partial + chunk).split('\n');
      partial = parts.pop();
      this.lines.push(...parts.map((l) => JSON.parse(l)));
    });
    return this;
  }

  async answer(key, command) {
    const before = this.lines.length;
    if (command) this.child.stdin.write(command + '\n');
    return waitFor(`the target's "${key}"`, () => this.lines.slice(command ? before : 0).find((l) => key in l), 20000);
  }

  async ready() {
    this.info = await this.answer('ready');
    return this.info;
  }

  fields() {
    return this.answer('entry', 'dump');
  }

  // Brings the window in front, as the clinician switches to the chart, and
  // clicks the field.
  async clickField(index) {
    xdotool('windowactivate', '--sync', String(this.info.window));
    const where = await this.answer('where', 'where');
    const [x, y] = where.fields[index];
    // No --sync: it waits forever when the pointer is already there.
    xdotool('mousemove', String(x), String(y), 'click', '1');
    await waitFor('the target in front', () => xdotool('getactivewindow') === String(this.info.window), 5000);
  }

  stop() {
    this.child.kill('SIGTERM');
  }
}

function hud() {
  return xdotool('search', '--onlyvisible', '--name', hudTitle);
}

function setAssistiveTechnologies(on) {
  execFileSync('gdbus', ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method',
    'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', 'IsEnabled', on ? '<true>' : '<false>'], { stdio: 'ignore' });
}

async function startApp(t, message) {
  const root = sendingPage(message);
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const app = new App({ webRoot: root }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  await report('ready', 20000);
  // Sent only now: the session's 12 s fallback counts from here.
  await app.focus(await app.window('Quendle Redidu'));
  xdotool('key', 'F2');
  return app;
}

async function setUp(t, message) {
  const target = new Target().start();
  t.after(() => target.stop());
  await target.ready();
  return { target, app: await startApp(t, message) };
}

test('a field-by-field paste lands each section in its field of the other application', async (t) => {
  const sections = ['Subjective: sleeps badly \u00e9 "quoted" \\ back', 'Objective:\nalert, oriented\n\ncalm',
    'Plan: review in 2 weeks \u{1F600}\nsecond line'];
  const { target } = await setUp(t, { action: 'pasteFields', sections: ['', ...sections, '  \n'], ehr });
  const panel = await waitFor('the HUD', hud, 10000);

  await target.clickField(0);
  assert.equal(await report('pasteResult:', 20000), `true:Pasted 3 fields into ${ehr}.`);
  const fields = await target.fields();
  assert.deepEqual([fields.entry, fields.text, fields.web], sections);
  assert.equal(xdotool('getactivewindow'), String(target.info.window), 'the chart kept the focus');
  assert.equal(hud(), '', 'the HUD is gone');
  assert.ok(panel);
});

test('a field-by-field paste fills the three entries of a zenity form', async (t) => {
  const sections = ['Subjective: tired \u00e9', 'Objective: calm', 'Plan: review \u{1F600}'];
  const form = spawn('zenity', ['--forms', '--title', 'Chart', '--text', 'Note', '--add-entry', 'Subjective',
    '--add-entry', 'Objective', '--add-entry', 'Plan', '--separator', '|'], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => form.kill('SIGTERM'));
  let output = '';
  form.stdout.on('data', (d) => (output += d));
  const window = await waitFor('the form', () => xdotool('search', '--onlyvisible', '--pid', String(form.pid)).split('\n')[0], 10000);
  await startApp(t, { action: 'pasteFields', sections, ehr: 'Zenity' });
  await waitFor('the HUD', () => xdotool('search', '--onlyvisible', '--name', '^Quendle \u2192 Zenity$'), 10000);
  // Switching to the form puts the focus back into its first entry.
  xdotool('windowactivate', '--sync', window);
  assert.equal(await report('pasteResult:', 20000), 'true:Pasted 3 fields into Zenity.');
  // Past the Cancel button to OK.
  for (const key of ['Tab', 'Tab', 'Return']) {
    xdotool('key', key);
    await sleep(200);
  }
  await waitFor('the form to answer', () => output.endsWith('\n'), 5000);
  assert.equal(output, sections.join('|') + '\n');
});

test('a whole-note paste puts a multi-line note into a multi-line field', async (t) => {
  const note = 'Session note\n\nThe client reported \u201cbetter sleep\u201d.\n\tPlan: continue.';
  const { target } = await setUp(t, { action: 'pasteAll', text: note, ehr });
  await waitFor('the HUD', hud, 10000);
  await target.clickField(1);
  assert.equal(await report('pasteResult:', 20000), `true:Pasted 1 field into ${ehr}.`);
  const fields = await target.fields();
  assert.deepEqual([fields.entry, fields.text, fields.web], ['', note, '']);
});

test('Cancel on the HUD, clicked while the chart has the focus, ends the paste with nothing typed', async (t) => {
  const { target } = await setUp(t, { action: 'pasteFields', sections: ['one', 'two'], ehr });
  const panel = await waitFor('the HUD', hud, 10000);
  // The chart is in front, with no field focused, so nothing fires yet.
  xdotool('windowactivate', '--sync', String(target.info.window));
  // The middle of the Cancel button's frame.
  xdotool('mousemove', '--window', panel, String(430 + 47), String(90 + 14), 'click', '1');
  assert.equal(await report('pasteResult:', 10000), 'false:Paste canceled.');
  await waitFor('the HUD to go', () => hud() === '', 5000);
  const fields = await target.fields();
  assert.deepEqual([fields.entry, fields.text, fields.web], ['', '', '']);
});

test('a click into a third application mid-run stops the run with nothing typed there', async (t) => {
  // Another program with the same three fields, not the chart.
  const other = new Target().start(['Mail', 'mail-client']);
  t.after(() => other.stop());
  await other.ready();
  const sections = ['first section', 'second section', 'third section'];
  const { target } = await setUp(t, { action: 'pasteFields', sections, ehr, tabDelayMs: 2500 });
  await waitFor('the HUD', hud, 10000);
  await target.clickField(0);
  // The first section lands within a third of a second; during the long
  // wait before the next-field key the clinician clicks into the other
  // program.
  await sleep(800);
  await other.clickField(1);
  assert.equal(await report('pasteResult:', 10000), 'false:Paste stopped: the EHR is no longer in front.');
  await sleep(500);
  const typed = await other.fields();
  assert.deepEqual([typed.entry, typed.text, typed.web], ['', '', '']);
  const landed = await target.fields();
  assert.deepEqual([landed.entry, landed.text, landed.web], [sections[0], '', '']);
});

test('with assistive technologies off, Send to EHR shows the alert, no HUD and no result', async (t) => {
  setAssistiveTechnologies(false);
  t.after(() => setAssistiveTechnologies(true));
  const { app } = await setUp(t, { action: 'pasteFields', sections: ['one'], ehr });
  const alert = await app.alert();
  assert.equal(hud(), '');
  await app.focus(alert);
  xdotool('key', 'Escape');
  await waitFor('the alert to close', () => app.alerts().length === 0, 5000);
  await sleep(500);
  assert.equal(hud(), '');
  assert.doesNotMatch(await report('ready'), /pasteResult/);
});
