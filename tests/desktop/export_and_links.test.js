'use strict';
// Export through the save panel, driven as a clinician would, and links the
// page asks the desktop to open.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { App, pageWithScript, report, sleep, waitFor, xdotool } = require('./harness');

const pages = path.join(__dirname, 'pages');
// The keys page, where Compose (Control+Return) posts the test's request and
// the shell's save results are reported.
function pageThatPosts(message, extraFiles = {}) {
  const root = pageWithScript(path.join(pages, 'keys'), `
    window.QuendlePlatform = {
      copyResult() {},
      saveResult: (ok, message, cancelled) => window.reportToTest('save:' + ok + ':' + cancelled + ':' + message),
    };
    window.addEventListener('load', () => document.getElementById('compose').addEventListener('click', () => {
      for (const m of ${JSON.stringify([].concat(message))}) window.webkit.messageHandlers.ehr.postMessage(m);
    }));
  `);
  for (const [name, text] of Object.entries(extraFiles)) fs.writeFileSync(path.join(root, name), text);
  return root;
}

async function startOn(t, webRoot, env) {
  t.after(() => fs.rmSync(webRoot, { recursive: true, force: true }));
  const app = new App({ webRoot, env }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const main = await app.window('Quendle Redidu');
  await report('ready');
  return { app, main };
}

// A recording handler stands for the browser: the default for http and https
// links in a data folder the application is started with. Returns that
// folder and the file where the opened links are written, one a line.
function recordingBrowser(t) {
  const handlers = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-handler-'));
  t.after(() => fs.rmSync(handlers, { recursive: true, force: true }));
  const opened = path.join(handlers, 'opened.txt');
  const recorder = path.join(handlers, 'recorder.sh');
  fs.writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  const applications = path.join(handlers, 'applications');
  fs.mkdirSync(applications);
  fs.writeFileSync(path.join(applications, 'recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n`);
  fs.writeFileSync(path.join(applications, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=recorder.desktop\nx-scheme-handler/http=recorder.desktop\n');
  return { handlers, opened };
}

test('export: the save panel writes the exact text, private to its owner, also over a wider file; cancel says so', async (t) => {
  const text = 'Note 1\nS: "I can\'t sleep" caf\u00e9 \u{1F600}\r\nA: \\ end';
  const { app, main } = await startOn(t, pageThatPosts({ action: 'saveFile', name: 'exports/Quendle export.txt', text }));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-export-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const fresh = path.join(folder, 'new export.txt');
  const existing = path.join(folder, 'old export.txt');
  fs.writeFileSync(existing, 'an older export', { mode: 0o644 });
  fs.chmodSync(existing, 0o644);

  // The save panel carries the application's name, like the main window.
  const savePanel = () => waitFor('the save panel', () => app.windows().find((w) => w.name === 'Quendle Redidu' && w.id !== main.id));
  const exportTo = async (file, confirm) => {
    await app.focus(main);
    xdotool('key', '--clearmodifiers', 'ctrl+Return');
    const panel = await savePanel();
    await app.focus(panel);
    xdotool('key', '--clearmodifiers', 'ctrl+a');
    xdotool('type', '--delay', '10', file);
    await sleep(300);
    xdotool('key', 'Return');
    if (confirm) {
      // The name field's completion list is a window too, but a thin one;
      // while it shows, Return takes the completion first, and a clinician
      // presses Return again.
      const question = () => app.windows().find((w) => w.id !== panel.id && w.id !== main.id && w.height > 80);
      for (let tries = 0; !question() && tries < 3; tries += 1) {
        await sleep(1000);
        if (!question()) xdotool('key', 'Return');
      }
      await app.focus(await waitFor('the question to replace the file', question, 5000));
      xdotool('key', 'Return');
    }
    return report(`save:true:false:${file}`, 10000);
  };

  await exportTo(fresh, false);
  assert.equal(fs.readFileSync(fresh, 'utf8'), text);
  assert.equal(fs.statSync(fresh).mode & 0o777, 0o600);

  await exportTo(existing, true);
  assert.equal(fs.readFileSync(existing, 'utf8'), text);
  assert.equal(fs.statSync(existing).mode & 0o777, 0o600);
  assert.deepEqual(fs.readdirSync(folder).sort(), ['new export.txt', 'old export.txt']);

  await app.focus(main);
  xdotool('key', '--clearmodifiers', 'ctrl+Return');
  await app.focus(await savePanel());
  xdotool('key', 'Escape');
  await report('save:false:true:', 10000);
});

test('links: only https links to the allowed host reach the desktop\'s default handler', async (t) => {
  const links = ['https://quendle.app/help', 'https://quendle.app.evil.example/', 'https://evilquendle.app/',
    'http://quendle.app/plain', 'https://www.quendle.app/', 'https://quendle.app@evil.example/',
    'file:///etc/passwd', 'HTTPS://Quendle.APP/last'];
  const webRoot = pageThatPosts(links.map((url) => ({ action: 'openExternal', url })),
    { 'shell.json': '{"allowedLinkHost": "quendle.app"}' });

  const { handlers, opened } = recordingBrowser(t);
  const { app, main } = await startOn(t, webRoot, { XDG_DATA_DIRS: `${handlers}:/usr/share` });
  await app.focus(main);
  xdotool('key', '--clearmodifiers', 'ctrl+Return');
  await waitFor('the last link', () => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8').includes('/last'), 10000);
  await sleep(300);
  assert.deepEqual(fs.readFileSync(opened, 'utf8').trim().split('\n'), ['https://quendle.app/help', 'HTTPS://Quendle.APP/last']);
});

test('links: the bundled page\'s Help opens its help page through the bundled configuration', async (t) => {
  const { handlers, opened } = recordingBrowser(t);
  const web = path.join(__dirname, '..', '..', 'web');
  const webRoot = pageWithScript(web, `
    window.addEventListener('load', async () => {
      while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
      document.getElementById('help').click();
    });
  `);
  t.after(() => fs.rmSync(webRoot, { recursive: true, force: true }));
  const app = new App({ webRoot, env: { XDG_DATA_DIRS: `${handlers}:/usr/share` } }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  await waitFor('the help page', () => fs.existsSync(opened), 20000);
  await sleep(300);
  assert.equal(fs.readFileSync(opened, 'utf8'), 'https://quendle.app/help\n');
});
