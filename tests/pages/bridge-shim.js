// The native side of the page bridge as the browser tests play it: installed before the page's own
// scripts run, it gives the page window.ZorbeBridge (send, on) exactly as the web view's host does.
// Messages the test posts before the page has finished loading are held and delivered in order once
// the load event has fired; later ones are delivered at once. Every value crosses as JSON text, as
// it does over the real transport. The test reads what the page sent, and any message the page had
// no handler for or whose handler threw, through window.__zorbeHost.
function installZorbeBridgeShim(held) {
  'use strict';
  const handlers = new Map();
  const waiting = [];
  const sent = [];
  const unhandled = [];
  const failures = [];
  let ready = false;

  function deliver(message) {
    const list = handlers.get(message.name);
    if (!list || list.length === 0) {
      unhandled.push(message.name);
      return;
    }
    for (const handler of list) {
      try {
        handler(message.json === undefined ? undefined : JSON.parse(message.json));
      } catch (error) {
        failures.push(message.name + ': ' + (error && error.stack ? error.stack : String(error)));
      }
    }
  }

  function post(name, value) {
    const message = { name: String(name), json: value === undefined ? undefined : JSON.stringify(value) };
    if (ready) deliver(message);
    else waiting.push(message);
  }

  Object.defineProperty(window, 'ZorbeBridge', {
    value: Object.freeze({
      send(name, value) {
        const message = { name: String(name) };
        if (value !== undefined) message.value = JSON.parse(JSON.stringify(value));
        sent.push(message);
      },
      on(name, handler) {
        if (typeof handler !== 'function') throw new TypeError('ZorbeBridge.on needs a function');
        const key = String(name);
        if (!handlers.has(key)) handlers.set(key, []);
        handlers.get(key).push(handler);
      },
    }),
  });

  Object.defineProperty(window, '__zorbeHost', {
    value: Object.freeze({
      post,
      isReady: () => ready,
      // The page's messages since the last call.
      takeSent: () => sent.splice(0, sent.length),
      problems: () => ({ unhandled: unhandled.slice(), failures: failures.slice() }),
    }),
  });

  for (const message of held) post(message.name, message.value);
  window.addEventListener('load', function () {
    ready = true;
    while (waiting.length) deliver(waiting.shift());
  });
}
