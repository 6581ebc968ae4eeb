'use strict';
// Records whether the native flag is visible while the page loads, then tries
// to leave the page in every way the shell must refuse, and reports.
const seenWhileLoading = typeof window.QUENDLE_NATIVE;
let seenAtLoadEvent = 'not yet';
function copy(text) {
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function untilNative() {
  while (window.QUENDLE_NATIVE !== true) await sleep(20);
}

// A refused navigation leaves this page running; the test's own servers see
// whether a request left for http or https.
async function tryToLeave(url) {
  try {
    window.location.href = url;
  } catch (e) {
    // A navigation that throws has not left either.
  }
  await sleep(300);
}

// Messages the shell must drop without a reply and without harm, and one
// very large copy it must simply carry out.
function postMalformed() {
  const cyclic = { action: 'copy' };
  cyclic.text = cyclic;
  const bodies = ['copy', 42, [1, 2], null, undefined, true, {}, { action: 5 }, { action: 'copy' },
    { action: 'copy', text: 7 }, { action: 'pasteFields', sections: 'x' }, { action: 'nonsense' },
    { action: 'openExternal' }, cyclic, { action: 'copy', text: 'x'.repeat(4 * 1024 * 1024), clearAfterSec: 'soon' }];
  for (const body of bodies) {
    try {
      window.webkit.messageHandlers.ehr.postMessage(body);
    } catch (e) {
      // Some bodies cannot even leave the page; that is fine too.
    }
  }
}

window.addEventListener('load', async () => {
  seenAtLoadEvent = typeof window.QUENDLE_NATIVE;
  await untilNative();
  postMalformed();
  // The test adds the list of URLs to try as a script of its own.
  for (const url of window.PROBE_URLS) await tryToLeave(url);
  const opened = window.open('second.html');
  document.getElementById('new-window').click();
  await sleep(300);
  copy('probe:' + JSON.stringify({ seenWhileLoading, seenAtLoadEvent, openReturned: opened === null ? 'null' : typeof opened }));
  await sleep(500);
  window.location.href = 'second.html';
});
