#!/usr/bin/env node
// Plays message fixtures (fixtures/*.json, format in README.md) against the question-page templates
// in headless Chromium: the screen's messages are posted through the bridge shim, the pupil's taps
// are real clicks, and every reply the page sends and the state it reports are compared with the
// fixture.
//
// Usage: node run_fixtures.mjs [--pages DIR] FIXTURE.json...
//   --pages DIR   the folder holding index2.html, bigQuestionBody.html and their files
//                 (default: resources/pages of this source tree)
// Environment: ZORBE_CHROMIUM (default /usr/bin/chromium) names the browser; ZORBE_PAGE_SHOTS names a
// folder that gets a screenshot of each fixture's last step. A missing browser or playwright-core
// fails under CI and is reported as skipped (exit 77) elsewhere.
import { existsSync, readFileSync, mkdirSync } from 'node:fs';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { isDeepStrictEqual, inspect } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const PAGE_HOST = 'pages.zorbe.test';
const TEMPLATES = new Set(['index2', 'bigQuestionBody']);
const FIXTURE_KEYS = new Set(['about', 'page', 'question', 'steps']);
const STEP_KEYS = new Set(['post', 'value', 'load', 'tap', 'replies', 'shows', 'see', 'unseen', 'note']);
const TIMEOUT_MS = 5000;
// A 1×1 transparent GIF served for every picture outside the templates' folder.
const PIXEL = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');
const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

function missingPrerequisite(what) {
  console.error(`${what}; scripts/setup.sh installs it`);
  process.exit(process.env.CI ? 1 : 77);
}

function parseArguments(argv) {
  let pagesDir = resolve(here, '../../resources/pages');
  const fixtures = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--pages') pagesDir = resolve(argv[++i]);
    else fixtures.push(resolve(argv[i]));
  }
  if (fixtures.length === 0) {
    console.error('usage: node run_fixtures.mjs [--pages DIR] FIXTURE.json...');
    process.exit(2);
  }
  return { pagesDir, fixtures };
}

class FixtureError extends Error {}

function fail(where, message) {
  throw new FixtureError(`${where}: ${message}`);
}

function show(value) {
  return inspect(value, { depth: null, breakLength: 100 });
}

// Checks the fixture's shape before anything runs, so a typo fails loudly instead of testing less.
function readFixture(file) {
  let fixture;
  try {
    fixture = JSON.parse(readFileSync(file, 'utf8'));
  } catch (error) {
    fail(basename(file), `not readable JSON: ${error.message}`);
  }
  const name = basename(file);
  if (!fixture || typeof fixture !== 'object') fail(name, 'a fixture is an object');
  for (const key of Object.keys(fixture)) if (!FIXTURE_KEYS.has(key)) fail(name, `unknown key "${key}"`);
  if (!TEMPLATES.has(fixture.page)) fail(name, `"page" must be one of ${[...TEMPLATES].join(', ')}`);
  if (!Array.isArray(fixture.steps) || fixture.steps.length === 0) fail(name, '"steps" must be a non-empty list');
  let loads = 0;
  fixture.steps.forEach((step, i) => {
    const where = `${name} step ${i + 1}`;
    if (!step || typeof step !== 'object') fail(where, 'a step is an object');
    for (const key of Object.keys(step)) if (!STEP_KEYS.has(key)) fail(where, `unknown key "${key}"`);
    const verbs = ['post', 'load', 'tap'].filter((verb) => step[verb] !== undefined);
    if (verbs.length !== 1) fail(where, 'a step has exactly one of "post", "load" and "tap"');
    if (step.load !== undefined && step.load !== true) fail(where, '"load" is true');
    if (step.load) loads++;
    if (step.post !== undefined && typeof step.post !== 'string') fail(where, '"post" names a message');
    if (step.value !== undefined && step.post === undefined) fail(where, '"value" belongs to a "post"');
    if (step.post !== undefined && loads === 0 && ['replies', 'shows', 'see', 'unseen'].some((k) => k in step)) {
      fail(where, 'a message posted before "load" is held: its replies and state belong to the "load" step');
    }
    if (step.tap !== undefined && loads === 0) fail(where, 'a tap needs the loaded page');
    if (step.replies !== undefined) {
      if (!Array.isArray(step.replies)) fail(where, '"replies" is a list');
      for (const reply of step.replies) {
        if (!reply || typeof reply.name !== 'string') fail(where, 'a reply has a "name"');
        for (const key of Object.keys(reply)) if (key !== 'name' && key !== 'value') fail(where, `reply key "${key}"`);
        if (reply.name === 'pageState') fail(where, '"pageState" is checked with "shows", not "replies"');
      }
    }
    for (const key of ['see', 'unseen']) {
      if (step[key] !== undefined && !(Array.isArray(step[key]) && step[key].every((t) => typeof t === 'string'))) {
        fail(where, `"${key}" is a list of texts`);
      }
    }
  });
  if (loads !== 1) fail(name, 'exactly one "load" step');
  return fixture;
}

function tapSelector(where, tap) {
  if (tap === 'ding') return '#ding';
  if (tap === 'cai') return '#cai';
  if (tap === 'jiuCuo') return '#jiucuo';
  if (tap && typeof tap === 'object') {
    if (typeof tap.option === 'string') return `#dl_${tap.option}`;
    if (typeof tap.part === 'string') return `#dd_${tap.part}`;
    if (typeof tap.picture === 'string') return `img[src=${JSON.stringify(tap.picture)}]`;
  }
  fail(where, `unknown tap target ${show(tap)}`);
}

async function servePages(context, pagesDir) {
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === PAGE_HOST) {
      const name = decodeURIComponent(url.pathname.replace(/^\//, ''));
      const file = join(pagesDir, name);
      if (/^[A-Za-z0-9_.-]+$/.test(name) && existsSync(file)) {
        return route.fulfill({
          status: 200,
          contentType: CONTENT_TYPES[extname(name)] || 'application/octet-stream',
          body: readFileSync(file),
        });
      }
      return route.fulfill({ status: 404, body: '' });
    }
    // Nothing leaves the machine: pictures of questions get a blank pixel, everything else a 404.
    if (/\.(png|jpe?g|gif)$/i.test(url.pathname)) {
      return route.fulfill({ status: 200, contentType: 'image/gif', body: PIXEL });
    }
    return route.fulfill({ status: 404, body: '' });
  });
}

async function runFixture(browser, file, pagesDir, shimSource) {
  const fixture = readFixture(file);
  const name = basename(file);
  const context = await browser.newContext({ viewport: { width: 320, height: 568 }, deviceScaleFactor: 2 });
  const pageErrors = [];
  try {
    await servePages(context, pagesDir);
    const page = await context.newPage();
    page.setDefaultTimeout(TIMEOUT_MS);
    page.on('pageerror', (error) => pageErrors.push(error.message));
    const held = [];
    const states = [];
    let loaded = false;

    for (const [i, step] of fixture.steps.entries()) {
      const where = `${name} step ${i + 1}${step.note ? ` (${step.note})` : ''}`;
      if (step.post !== undefined && !loaded) {
        held.push(step.value === undefined ? { name: step.post } : { name: step.post, value: step.value });
        continue;
      }
      if (step.load) {
        await page.addInitScript({ content: `${shimSource}\ninstallZorbeBridgeShim(${JSON.stringify(held)});` });
        await page.goto(`http://${PAGE_HOST}/${fixture.page}.html`, { waitUntil: 'load' });
        await page.waitForFunction(() => window.__zorbeHost && window.__zorbeHost.isReady());
        loaded = true;
      } else if (step.post !== undefined) {
        await page.evaluate(([n, v]) => window.__zorbeHost.post(n, v), [step.post, step.value]);
      } else {
        await page.click(tapSelector(where, step.tap));
      }

      const sent = await page.evaluate(() => window.__zorbeHost.takeSent());
      const problems = await page.evaluate(() => window.__zorbeHost.problems());
      if (pageErrors.length) fail(where, `script error in the page: ${pageErrors.join('; ')}`);
      if (problems.unhandled.length) fail(where, `the page has no handler for ${problems.unhandled.join(', ')}`);
      if (problems.failures.length) fail(where, `a handler threw: ${problems.failures.join('; ')}`);

      for (const message of sent) if (message.name === 'pageState') states.push(message.value);
      const replies = sent.filter((message) => message.name !== 'pageState');
      const wanted = step.replies || [];
      if (!isDeepStrictEqual(replies, wanted)) {
        fail(where, `the page sent\n  ${show(replies)}\nwhere the fixture names\n  ${show(wanted)}`);
      }
      if (step.shows) {
        const state = states[states.length - 1];
        if (!state) fail(where, 'the page has not reported its state ("pageState")');
        for (const [key, value] of Object.entries(step.shows)) {
          const actual = state[key] === undefined ? null : state[key];
          if (!isDeepStrictEqual(actual, value)) {
            fail(where, `shown "${key}" is\n  ${show(actual)}\nwhere the fixture wants\n  ${show(value)}`);
          }
        }
      }
      if (step.see || step.unseen) {
        const text = (await page.evaluate(() => document.body.innerText)).replace(/\s+/g, ' ');
        for (const piece of step.see || []) if (!text.includes(piece)) fail(where, `"${piece}" is not shown in: ${text}`);
        for (const piece of step.unseen || []) if (text.includes(piece)) fail(where, `"${piece}" is shown in: ${text}`);
      }
    }
    if (process.env.ZORBE_PAGE_SHOTS) {
      mkdirSync(process.env.ZORBE_PAGE_SHOTS, { recursive: true });
      await page.screenshot({ path: join(process.env.ZORBE_PAGE_SHOTS, name.replace(/\.json$/, '.png')), fullPage: true });
    }
  } finally {
    await context.close();
  }
}

async function main() {
  const { pagesDir, fixtures } = parseArguments(process.argv.slice(2));
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (error) {
    missingPrerequisite(`playwright-core is not installed in ${here}/node_modules`);
  }
  const executablePath = process.env.ZORBE_CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(executablePath)) missingPrerequisite(`no browser at ${executablePath}`);
  for (const template of TEMPLATES) {
    if (!existsSync(join(pagesDir, `${template}.html`))) {
      console.error(`no ${template}.html in ${pagesDir}`);
      process.exit(1);
    }
  }
  const shimSource = readFileSync(join(here, 'bridge-shim.js'), 'utf8');
  const browser = await chromium.launch({ executablePath, headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  let passed = 0;
  let failed = 0;
  try {
    for (const file of fixtures) {
      try {
        await runFixture(browser, file, pagesDir, shimSource);
        passed++;
        console.log(`ok ${basename(file)}`);
      } catch (error) {
        failed++;
        console.log(`FAILED ${error instanceof FixtureError ? error.message : `${basename(file)}: ${error.stack}`}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

await main();
