// The compound body page: the shared text of a compound question, shown above its sub-questions,
// in the text size the screen tells ("showBody"). A tapped picture goes to the picture viewer.
(function () {
  'use strict';

  const page = window.ZorbePage;
  const body = document.getElementById('questionBody');
  const FONT_SIZE = /^[0-9]{1,3}(\.[0-9]+)?px$/;

  function shownState() {
    return {
      page: 'bigQuestionBody',
      stem: page.shownText(body),
      fontSize: body.style.fontSize || '',
    };
  }

  const report = page.stateReporter(shownState);
  const handle = page.handlerRegistrar(report);

  handle('showBody', function (value) {
    const shown = page.dictionary(value);
    if (typeof shown.fontSize === 'string' && FONT_SIZE.test(shown.fontSize)) body.style.fontSize = shown.fontSize;
    if (shown.title !== undefined) body.innerHTML = page.htmlOrEmpty(shown.title);
  });

  document.addEventListener('click', function (event) {
    const image = event.target instanceof Element ? event.target.closest('img') : null;
    if (image && body.contains(image)) page.sendPictureTap(image);
  });

  window.addEventListener('load', report);
})();
