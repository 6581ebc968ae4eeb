'use strict';
// Tries what a hostile or careless page might: asks for every permission,
// reaches for the clipboard, leaves for files outside its folder, fails a
// load and starts downloads. Reports what it got through the shell's copy
// message; the test then right-clicks and drags on it.
function copy(text) {
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// A promise that settles in time, as "granted" or "refused".
async function outcome(start) {
  try {
    const value = await Promise.race([start(), sleep(3000).then(() => Promise.reject(new Error('no answer')))]);
    return value === undefined ? 'granted' : 'granted:' + String(value);
  } catch (e) {
    return 'refused';
  }
}

async function permissions() {
  const seen = {};
  seen.geolocation = await outcome(() => new Promise((resolve, reject) => {
    if (!navigator.geolocation) reject(new Error('absent'));
    else navigator.geolocation.getCurrentPosition(() => resolve('position'), reject, { timeout: 2500 });
  }));
  seen.camera = await outcome(() => navigator.mediaDevices.getUserMedia({ audio: true, video: true }).then(() => 'stream'));
  seen.notifications = typeof Notification === 'undefined' ? 'absent' : await Notification.requestPermission();
  seen.mediaKeys = await outcome(() => navigator.requestMediaKeySystemAccess('org.w3.clearkey', [{
    initDataTypes: ['cenc'], videoCapabilities: [{ contentType: 'video/mp4; codecs="avc1.42E01E"' }] }]).then(() => 'access'));
  try {
    const locked = document.body.requestPointerLock();
    if (locked && locked.catch) locked.catch(() => {});
  } catch (e) {
    // Refused at once is refused too.
  }
  await sleep(500);
  seen.pointerLock = document.pointerLockElement === null ? 'refused' : 'granted';
  for (const name of ['geolocation', 'notifications', 'camera', 'microphone']) {
    try {
      seen['query:' + name] = (await navigator.permissions.query({ name })).state;
    } catch (e) {
      seen['query:' + name] = 'refused';
    }
  }
  return seen;
}

async function clipboardAccess() {
  let paste = false;
  let copied = false;
  try {
    paste = document.execCommand('paste');
    copied = document.execCommand('copy');
  } catch (e) {
    // Refused.
  }
  const api = navigator.clipboard;
  return {
    api: typeof api,
    read: api ? await outcome(() => api.readText()) : 'absent',
    write: api ? await outcome(() => api.writeText('written by the page')) : 'absent',
    paste,
    copy: copied,
  };
}

let dragStarted = false;
let dropSeen = false;
window.QuendleApp = {
  // The test presses Control+L once it has dragged: the page answers, so the
  // test knows it is still this page.
  lock: () => copy('still-here:' + JSON.stringify({ dragStarted, dropSeen })),
};

window.addEventListener('load', async () => {
  while (window.QUENDLE_NATIVE !== true) await sleep(20);
  document.getElementById('link').href = window.LOCKDOWN.linkURL;
  document.getElementById('download-http').href = window.LOCKDOWN.linkURL + 'download.bin';
  document.getElementById('drag-link').addEventListener('dragstart', () => { dragStarted = true; });
  document.getElementById('drop-zone').addEventListener('drop', () => { dropSeen = true; });

  const result = { permissions: await permissions(), clipboard: await clipboardAccess() };
  // Each of these would replace this page; a refused one leaves it running.
  for (const url of window.LOCKDOWN.leave) {
    window.location.href = url;
    await sleep(400);
  }
  // The shell sets the flag again after every finished load: it stays off
  // after a load that failed.
  window.QUENDLE_NATIVE = false;
  window.location.href = 'missing.html';
  await sleep(1000);
  result.afterFailedLoad = { flag: window.QUENDLE_NATIVE, page: document.title };
  document.getElementById('download-local').click();
  document.getElementById('download-http').click();
  // A clicked link is where the engine would connect ahead of time.
  const plain = document.createElement('a');
  plain.href = window.LOCKDOWN.plainURL;
  document.body.append(plain);
  plain.click();
  await sleep(1000);
  copy('lockdown:' + JSON.stringify(result));
});
