// Shared by the question page (index2.html) and the compound body page (bigQuestionBody.html).
//
// The host (the answering screen's web view) provides one global object, window.ZorbeBridge, with
// send(name, value) for the page's messages to the screen and on(name, handler) for the screen's
// messages to the page; values cross as JSON. The host holds what the screen posts until the page
// has finished loading (its load event) and then delivers it in order, so each page registers all
// its handlers while its scripts run.
//
// HTML from the screen (question HTML from the service, and pieces whose typed text the screen has
// already escaped) is inserted as HTML; text the page makes itself only ever goes in as text.
(function () {
  'use strict';

  const missingBridge = {
    send(name) {
      console.warn('no page bridge: dropped', name);
    },
    on() {},
  };

  function bridge() {
    return window.ZorbeBridge || missingBridge;
  }

  // The system writes an absent text as "(null)" and a null one as "<null>": both mean nothing.
  function isBlank(value) {
    if (value === undefined || value === null) return true;
    if (typeof value !== 'string' && typeof value !== 'number') return true;
    const text = String(value).trim();
    return text === '' || text === '(null)' || text === '<null>';
  }

  function htmlOrEmpty(value) {
    return isBlank(value) ? '' : String(value);
  }

  // What a person reads in an element: its rendered text with runs of white space made one blank.
  function shownText(element) {
    if (!element) return '';
    return (element.innerText || '').replace(/\s+/g, ' ').trim();
  }

  function isShown(element) {
    return !!element && !element.hidden && element.getClientRects().length > 0;
  }

  function dictionary(value) {
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  // Reports the shown state as the page message "pageState" whenever it differs from the last report.
  function stateReporter(compute) {
    let last = null;
    return function report() {
      const state = compute();
      const text = JSON.stringify(state);
      if (text === last) return;
      last = text;
      bridge().send('pageState', state);
    };
  }

  // Registers a handler for a screen message that reports the state once the handler has run.
  function handlerRegistrar(report) {
    return function handle(name, handler) {
      bridge().on(name, function (value) {
        try {
          handler(value);
        } finally {
          report();
        }
      });
    };
  }

  // A picture the pupil taps: its address as the page resolved it (the screen ignores file: ones).
  function sendPictureTap(image) {
    bridge().send('clickImage', image.src);
  }

  window.ZorbePage = Object.freeze({
    bridge,
    isBlank,
    htmlOrEmpty,
    shownText,
    isShown,
    dictionary,
    stateReporter,
    handlerRegistrar,
    sendPictureTap,
  });
})();
