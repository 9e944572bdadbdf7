// The browser engines the page is held in: Chromium and Firefox driven by
// puppeteer-core (Firefox over WebDriver BiDi, with no geckodriver), and
// WebKit, Safari's engine, as WebKitGTK's MiniBrowser driven through
// WebKitWebDriver by selenium-webdriver, on an Xvfb of its own. Each gives
// a browser whose pages answer the part of puppeteer's Page that the
// tests' steps use, so that one table of cases runs in all three. All of
// it is stopped by process id, as harness.mjs stops what it starts.
// BALLTOY_CHROMIUM, BALLTOY_FIREFOX and BALLTOY_MINIBROWSER name other
// browsers than those found on PATH or in Debian's place.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {Builder, Capabilities, Key, Origin} from 'selenium-webdriver';

import {freePort, killer, onPath, startBrowser, until} from './harness.mjs';

export const engines = ['chromium', 'firefox', 'webkit'];

// WebDriver moves the pointer in whole CSS pixels. The nearest to the point
// asked, a half rounded down, lies in the toy pixel whose middle was asked
// for wherever the canvas begins, while a toy pixel is a CSS pixel or wider.
const wholePixel = (v) => Math.ceil(v - 0.5);

// Debian's firefox-esr, a headless one of the tests' own. Its pages' mouse
// goes to whole CSS pixels, as Firefox itself rounds a point asked for
// over WebDriver BiDi: a half up, which would be the next toy pixel.
async function startFirefox() {
  const executablePath = process.env.BALLTOY_FIREFOX || onPath('firefox-esr') || onPath('firefox');
  if (!executablePath) throw new Error('no firefox-esr on PATH (BALLTOY_FIREFOX names another)');
  const browser = await puppeteer.launch({browser: 'firefox', executablePath, headless: true,
                                          handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false});
  const stopGroup = killer(browser.process(), {group: true, signal: 'SIGKILL'});
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...args) => {
    const page = await newPage(...args), move = page.mouse.move.bind(page.mouse);
    page.mouse.move = (x, y, options) => move(wholePixel(x), wholePixel(y), options);
    return page;
  };
  return {
    browser,
    async stop() {
      await browser.close().catch(() => {});
      stopGroup();
    },
  };
}

// An X server on a display number it picks itself, free whatever else runs.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const stop = killer(xvfb);
  let said = '';
  xvfb.stdio[3].on('data', (chunk) => { said += chunk; });
  const display = await until('Xvfb to name its display', () => (said.includes('\n') ? `:${said.trim()}` : undefined));
  return {display, stop};
}

function miniBrowser() {
  if (process.env.BALLTOY_MINIBROWSER) return process.env.BALLTOY_MINIBROWSER;
  for (const lib of fs.readdirSync('/usr/lib')) {
    const file = path.join('/usr/lib', lib, 'webkit2gtk-4.1', 'MiniBrowser');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('no MiniBrowser (Debian\'s libwebkit2gtk-4.1-0; BALLTOY_MINIBROWSER names another)');
}

// WebKitWebDriver on a free port of 127.0.0.1, its browser on the Xvfb.
async function startWebKit() {
  const x = await startXvfb();
  const stops = [x.stop];
  const stop = async () => {
    for (const s of stops.reverse()) await s();
  };
  try {
    for (let attempt = 0; attempt < 5; attempt++) {
      const port = await freePort();
      const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
                           {stdio: 'ignore', detached: true, env: {...process.env, DISPLAY: x.display}});
      const stopDriver = killer(driver, {group: true, signal: 'SIGKILL'});  // the browser it started too
      let ended = false;
      driver.once('exit', () => { ended = true; });
      const up = await until(`WebKitWebDriver on port ${port}`, async () => {
        if (ended) return false;
        try {
          return (await fetch(`http://127.0.0.1:${port}/status`)).ok ? true : undefined;
        } catch {
          return undefined;
        }
      });
      if (!up) {
        stopDriver();
        continue;
      }
      stops.push(stopDriver);
      const capabilities = new Capabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: miniBrowser(), args: ['--automation']},
      });
      const session = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      stops.push(() => session.quit().catch(() => {}));
      const browser = new WebDriverBrowser(session);
      return {browser, stop};
    }
    throw new Error('cannot start WebKitWebDriver on 127.0.0.1');
  } catch (e) {
    await stop();
    throw e;
  }
}

// `name`'s browser, headless or on an X server of its own: {browser, stop()}.
export function startEngine(name) {
  const start = {chromium: () => startBrowser(), firefox: startFirefox, webkit: startWebKit}[name];
  if (!start) throw new Error(`no browser engine "${name}": one of ${engines.join(', ')}`);
  return start();
}

// A WebDriver session's one window, as the tests' steps use a page. WebKit's
// driver gives no console, so the page's errors (what it throws, leaves
// rejected, and what its security policy refuses) are gathered in the page
// itself from its load on, and handed to the 'pageerror' listeners with
// every evaluation; what it asks for is not seen.
class WebDriverPage {
  constructor(browser, session) {
    this.owner = browser;
    this.session = session;
    this.listeners = [];
    this.mouse = {
      move: (x, y) => this.act((a) => a.move({x: wholePixel(x), y: wholePixel(y), origin: Origin.VIEWPORT})),
      down: () => this.act((a) => a.press()),
      up: () => this.act((a) => a.release()),
    };
    const key = (name) => ({Escape: Key.ESCAPE})[name] ?? name;
    this.keyboard = {
      down: (name) => this.act((a) => a.keyDown(key(name))),
      up: (name) => this.act((a) => a.keyUp(key(name))),
    };
  }

  browser() { return this.owner; }
  on(event, listener) {
    if (event === 'pageerror') this.listeners.push(listener);
  }

  act(steps) { return steps(this.session.actions({async: true})).perform(); }

  // The window sized so that the page has `width` x `height` CSS pixels.
  async setViewport({width, height}) {
    for (let tries = 0; tries < 3; tries++) {
      const inner = await this.session.executeScript('return [innerWidth, innerHeight]');
      if (inner[0] === width && inner[1] === height) return;
      const outer = await this.session.manage().window().getRect();
      await this.session.manage().window().setRect({width: outer.width + width - inner[0],
                                                     height: outer.height + height - inner[1]});
    }
  }

  async goto(url) {
    await this.session.get(url);
    await this.gatherErrors();
  }

  async reload() {
    await this.session.navigate().refresh();
    await this.gatherErrors();
  }

  gatherErrors() {
    return this.session.executeScript(() => {
      window.pageErrors = [];
      addEventListener('error', (e) => window.pageErrors.push(e.message));
      addEventListener('unhandledrejection', (e) => window.pageErrors.push(String(e.reason?.message ?? e.reason)));
      document.addEventListener('securitypolicyviolation',
                                (e) => window.pageErrors.push(`Content Security Policy: ${e.effectiveDirective} refused`));
    });
  }

  // `fn` run in the page with `args` (values JSON can carry), awaited there.
  async evaluate(fn, ...args) {
    const [result, errors] = await this.session.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const errors = () => (window.pageErrors || []).splice(0);
       Promise.resolve().then(() => (${fn})(...arguments[0])).then(
         (r) => done([r === undefined ? {} : {value: r}, errors()]),
         (e) => done([{thrown: String(e) + '\\n' + (e?.stack ?? '')}, errors()]));`,
      args);
    for (const message of errors) for (const l of this.listeners) l(new Error(message));
    if ('thrown' in result) throw new Error(result.thrown);
    return result.value;  // undefined as puppeteer gives it, not WebDriver's null
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(s, ...a) => (${fn})(document.querySelector(s), ...a)`, selector, ...args);
  }

  async $(selector) {
    const element = await this.session.findElement({css: selector});
    return {
      uploadFile: (file) => element.sendKeys(file),
      click: () => element.click(),
    };
  }

  async click(selector) { await (await this.$(selector)).click(); }
}

// A WebDriver session as a browser of one page.
class WebDriverBrowser {
  constructor(session) {
    this.session = session;
    this.page = null;
  }

  async newPage() {
    if (this.page) throw new Error('this browser has one page: open the next address in it');
    this.page = new WebDriverPage(this, this.session);
    return this.page;
  }

  async version() {
    return `MiniBrowser/${(await this.session.getCapabilities()).get('browserVersion')}`;
  }
}
