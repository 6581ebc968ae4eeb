'use strict';
window.addEventListener('load', async () => {
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'second:native' });
});
