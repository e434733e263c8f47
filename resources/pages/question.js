// The question page: one question of the answering screen. It shows what the screen sends (the stem,
// the options or the written parts, and once the question is answered the answer, the analysis, the
// videos, the note and the teacher's comment, with the ratings below), takes the pupil's taps, and
// answers the screen's requests. See tests/pages/README.md for every message both ways.
(function () {
  'use strict';

  const page = window.ZorbePage;
  const bridge = page.bridge();

  const MULTIPLE_CHOICE = 2;
  const MULTI_PART = 4;
  const SUBJECTIVE = 5;
  const BASE_FONT_PX = 16;
  const FONT_PX_PER_STEP = 2;
  // The page's own pictures, which a tap never opens in the picture viewer.
  const OWN_PICTURE = /(^|\/)(exam_btn_ksdt|wkc_li|icon_ding|icon_cai)\.png$/i;

  const byId = (id) => document.getElementById(id);
  const view = {
    questionType: byId('questionType'),
    testTitle: byId('testTitle'),
    options: byId('options'),
    answerBox: byId('answerBox'),
    mark: byId('mark'),
    divAnswer: byId('divAnswer'),
    contentBox: byId('contentBox'),
    divContent: byId('divContent'),
    movieBox: byId('movieBox'),
    divMovie: byId('divMovie'),
    beizhuBox: byId('beizhuBox'),
    divBeizhu: byId('divBeizhu'),
    pizhuBox: byId('pizhuBox'),
    divPizhu: byId('divPizhu'),
    ding: byId('ding'),
    cai: byId('cai'),
  };

  const state = {
    kind: 0, // the question's kind (templateID)
    clickable: false, // taps are wired ("addClick") and not cleared ("clearClick")
    done: false, // the answer is final: options and parts take no more taps
    selected: new Set(), // option numbers ("1" is the first option)
    right: [], // the right option numbers
    mark: '', // the record's isRight as told
    shown: { answer: false, content: false, note: false },
    rated: false,
    step: 0, // text size step, -1 to 1
  };

  const isWritten = () => state.kind === MULTI_PART || state.kind === SUBJECTIVE;
  const answering = () => state.clickable && !state.done;

  function isYes(value) {
    return value === true || value === 1 || value === '1' || value === 'true';
  }

  function byNumber(a, b) {
    return Number(a) - Number(b);
  }

  // Option numbers as the screen sends them: decimal texts (or numbers) counted from 1.
  function optionNumbers(list) {
    if (!Array.isArray(list)) return [];
    return list.map((entry) => String(entry).trim()).filter((entry) => /^[0-9]+$/.test(entry));
  }

  function optionNumber(dl) {
    const match = /^dl_([0-9]+)$/.exec(dl.id);
    return match ? match[1] : null;
  }

  function optionElements() {
    return Array.from(view.options.querySelectorAll('dl')).filter((dl) => optionNumber(dl) !== null);
  }

  function partContent(index) {
    return byId('dd_' + String(index));
  }

  // A part still holding its start button, or nothing, or the "not answered" text, has no answer.
  function partAnswered(content) {
    if (!content) return false;
    const text = content.textContent.trim();
    if (text === '' || text === '未作答') {
      const pictures = content.querySelectorAll('img');
      return Array.from(pictures).some((img) => !OWN_PICTURE.test(img.getAttribute('src') || ''));
    }
    return true;
  }

  function partNumbers() {
    return optionElements().map(optionNumber);
  }

  function userAnswers() {
    if (isWritten()) return partNumbers().filter((n) => partAnswered(partContent(n)));
    return Array.from(state.selected).sort(byNumber);
  }

  // A written answer as the screen keeps it: the parts as JSON text (multi-part) or the first part's
  // HTML (subjective).
  function fillParts(question) {
    const result = question.userResult;
    if (state.kind === SUBJECTIVE) {
      if (!page.isBlank(result)) setPart(page.isBlank(question.selectIndex) ? '1' : question.selectIndex, result);
      return;
    }
    let entries = result;
    if (typeof result === 'string') {
      try {
        entries = JSON.parse(result);
      } catch (error) {
        entries = [];
      }
    }
    if (!Array.isArray(entries)) return;
    for (const entry of entries) {
      const part = page.dictionary(entry);
      const index = part.index !== undefined ? part.index : part.num;
      const html = part.value !== undefined ? part.value : part.answer;
      if (index !== undefined && !page.isBlank(html)) setPart(index, html);
    }
  }

  function setPart(index, html) {
    const content = partContent(index);
    if (content) content.innerHTML = String(html);
  }

  function setMark(isRight) {
    state.mark = isRight === '1' || isRight === 1 ? 'right' : isRight === '0' || isRight === 0 ? 'wrong' : '';
  }

  function select(number) {
    if (state.kind === MULTIPLE_CHOICE) {
      if (state.selected.has(number)) state.selected.delete(number);
      else state.selected.add(number);
    } else {
      state.selected = new Set([number]);
    }
  }

  function render() {
    const right = new Set(state.right);
    const marking = state.done && !isWritten();
    for (const dl of optionElements()) {
      const number = optionNumber(dl);
      const selected = state.selected.has(number);
      dl.classList.add('option');
      dl.classList.toggle('selected', selected);
      dl.classList.toggle('right', marking && right.has(number));
      dl.classList.toggle('wrong', marking && selected && !right.has(number));
    }
    const body = document.body.classList;
    body.toggle('answering', answering());
    body.toggle('multiple', state.kind === MULTIPLE_CHOICE);
    body.toggle('written', isWritten());

    const filled = (element) => element.innerHTML.trim() !== '';
    view.answerBox.hidden = !(state.shown.answer && filled(view.divAnswer));
    view.mark.textContent = state.mark === 'right' ? '回答正确' : state.mark === 'wrong' ? '回答错误' : '';
    view.mark.className = 'mark ' + state.mark;
    view.mark.hidden = state.mark === '';
    view.contentBox.hidden = !(state.shown.content && filled(view.divContent));
    view.movieBox.hidden = !(state.shown.content && filled(view.divMovie));
    view.beizhuBox.hidden = !(state.shown.note && filled(view.divBeizhu));
    view.pizhuBox.hidden = !(state.shown.content && filled(view.divPizhu));
    view.ding.hidden = !filled(view.ding);
    view.cai.hidden = !filled(view.cai);
    view.ding.classList.toggle('rated', state.rated);
    view.cai.classList.toggle('rated', state.rated);
    document.documentElement.style.fontSize = fontPx() + 'px';
  }

  function fontPx() {
    return BASE_FONT_PX + FONT_PX_PER_STEP * state.step;
  }

  function shownState() {
    const shown = {
      page: 'index2',
      kind: state.kind,
      title: page.shownText(view.questionType),
      stem: page.shownText(view.testTitle),
      options: optionElements().map((dl) => ({
        number: optionNumber(dl),
        label: page.shownText(dl.querySelector('dt')),
        text: page.shownText(dl.querySelector('dd')),
      })),
      selected: Array.from(state.selected).sort(byNumber),
      answering: answering(),
    };
    if (isWritten()) {
      shown.parts = partNumbers().map((n) => ({
        index: n,
        text: page.shownText(partContent(n)),
        answered: partAnswered(partContent(n)),
      }));
    } else if (state.done) {
      shown.right = state.right.slice().sort(byNumber);
    }
    const sections = [
      ['answer', view.answerBox, view.divAnswer],
      ['analysis', view.contentBox, view.divContent],
      ['videos', view.movieBox, view.divMovie],
      ['note', view.beizhuBox, view.divBeizhu],
      ['comment', view.pizhuBox, view.divPizhu],
    ];
    shown.revealed = sections.filter(([, box]) => page.isShown(box)).map(([name]) => name);
    for (const [name, box, content] of sections) {
      if (!page.isShown(box)) continue;
      if (name === 'videos') {
        shown.videos = Array.from(content.querySelectorAll('a')).map((a) => ({
          title: page.shownText(a),
          href: a.getAttribute('href') || '',
        }));
      } else {
        shown[name] = page.shownText(content);
      }
    }
    if (page.isShown(view.answerBox) && state.mark) shown.mark = state.mark;
    shown.ding = page.shownText(view.ding);
    shown.cai = page.shownText(view.cai);
    shown.rated = state.rated;
    shown.fontSize = fontPx() + 'px';
    return shown;
  }

  const report = page.stateReporter(shownState);
  const handle = page.handlerRegistrar(function () {
    render();
    report();
  });

  handle('init', function (value) {
    const question = page.dictionary(value);
    state.kind = Number(question.testType) || 0;
    state.done = false;
    state.selected = new Set();
    state.right = optionNumbers(question.rightAnswers);
    state.shown = { answer: false, content: false, note: false };
    view.questionType.textContent = page.isBlank(question.questionType) ? '' : String(question.questionType);
    view.testTitle.innerHTML = page.htmlOrEmpty(question.testTitle);
    view.options.innerHTML = page.htmlOrEmpty(question.options);
    view.divAnswer.innerHTML = page.htmlOrEmpty(question.divAnswer);
    view.divContent.innerHTML = page.htmlOrEmpty(question.divContent);
    view.divMovie.innerHTML = page.htmlOrEmpty(question.divMovie);
    view.divBeizhu.innerHTML = page.htmlOrEmpty(question.divBeizhu);
    view.divPizhu.innerHTML = page.htmlOrEmpty(question.divPizhu);
    setMark(question.isRight);
    if (isYes(question.isDone)) {
      // An answered question opened again: its answer is final and shown with everything about it.
      state.done = true;
      state.selected = new Set(isWritten() ? [] : optionNumbers(question.selectAnswers));
      if (isWritten()) fillParts(question);
      state.shown = { answer: true, content: true, note: true };
    }
  });

  handle('addClick', function (value) {
    if (!state.kind) state.kind = Number(page.dictionary(value).testType) || 0;
    state.clickable = true;
  });

  handle('clearClick', function () {
    state.clickable = false;
    state.done = true;
  });

  handle('showDing', function (value) {
    const rating = page.dictionary(value);
    view.ding.innerHTML = page.htmlOrEmpty(rating.num);
    if (isYes(rating.isDingCai)) state.rated = true;
  });

  handle('showCai', function (value) {
    const rating = page.dictionary(value);
    view.cai.innerHTML = page.htmlOrEmpty(rating.num);
    if (isYes(rating.isDingCai)) state.rated = true;
  });

  handle('changeFontSize', function (value) {
    const step = Number(page.dictionary(value).addSize);
    if (Number.isFinite(step)) state.step = Math.max(-1, Math.min(1, Math.round(step)));
  });

  handle('getUserAnswers', function () {
    bridge.send('getUserAnswers', { userAnswers: userAnswers() });
  });

  handle('getHtml', function (value) {
    const index = page.dictionary(value).index;
    const content = index === undefined || index === null ? null : partContent(index);
    bridge.send('getHtml', { html: content ? content.innerHTML : '', index: index === undefined ? null : index });
  });

  handle('initExamDoneAnswerQuestion', function (value) {
    const part = page.dictionary(value);
    if (!page.isBlank(part.selectIndex) && !page.isBlank(part.userResult)) setPart(part.selectIndex, part.userResult);
  });

  handle('initExamDone', function (value) {
    const marking = page.dictionary(value);
    state.selected = new Set(optionNumbers(marking.selectAnswers));
    state.right = optionNumbers(marking.rightAnswers);
    state.done = true;
  });

  handle('toOptions', function () {
    state.done = true;
    if (view.options.scrollIntoView) view.options.scrollIntoView({ block: 'start' });
  });

  handle('showAnswer', function (value) {
    const answer = page.dictionary(value);
    view.divAnswer.innerHTML = page.htmlOrEmpty(answer.divAnswer);
    setMark(answer.isRight);
    state.shown.answer = true;
  });

  handle('showContent', function (value) {
    const content = page.dictionary(value);
    view.divContent.innerHTML = page.htmlOrEmpty(content.divContent);
    view.divMovie.innerHTML = page.htmlOrEmpty(content.divMovie);
    view.divBeizhu.innerHTML = page.htmlOrEmpty(content.divBeizhu);
    view.divPizhu.innerHTML = page.htmlOrEmpty(content.divPizhu);
    state.shown.content = true;
    state.shown.note = true;
  });

  handle('showBeizhu', function (value) {
    view.divBeizhu.innerHTML = page.htmlOrEmpty(page.dictionary(value).divBeizhu);
    state.shown.note = true;
  });

  function rate(name) {
    if (state.rated) {
      bridge.send('tankuang');
      return;
    }
    state.rated = true;
    bridge.send(name);
  }

  function tapContent(target) {
    const option = target.closest('#options dl');
    const number = option ? optionNumber(option) : null;
    if (number !== null && !state.done) {
      if (isWritten()) {
        bridge.send('beginAnswer', { beginAnswer: [number] });
      } else {
        select(number);
        bridge.send('clickOptions');
      }
      return;
    }
    const image = target.closest('img');
    if (image && image.closest('.content') && !image.closest('#divMovie') &&
        !OWN_PICTURE.test(image.getAttribute('src') || '')) {
      page.sendPictureTap(image);
    }
  }

  document.addEventListener('click', function (event) {
    const target = event.target instanceof Element ? event.target : null;
    if (!target) return;
    if (target.closest('#ding')) rate('doDing');
    else if (target.closest('#cai')) rate('doCai');
    else if (target.closest('#jiucuo')) bridge.send('jiuCuo');
    else if (state.clickable) tapContent(target);
    render();
    report();
  });

  window.addEventListener('load', function () {
    render();
    report();
  });
  render();
})();
