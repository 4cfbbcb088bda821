// What the browser tests share: the site served on 127.0.0.1 (with and without
// the isolation headers), Debian's headless Chromium driven by playwright-core,
// and waiting on the page's own hook (window.voroveze) rather than on time.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..', '..');
export const site = process.env.VOROVEZE_SITE || join(root, 'build-web', 'site');

const BROWSERS = ['/usr/bin/chromium-headless-shell', '/usr/lib/chromium/chromium-headless-shell', '/usr/bin/chromium'];

export function browserPath() {
  const path = process.env.VOROVEZE_CHROMIUM || BROWSERS.find((candidate) => existsSync(candidate));
  if (!path) throw new Error('no Chromium found (Debian: chromium-headless-shell)');
  return path;
}

// Starts web/serve.mjs on a free port and resolves to its address and process.
export function serve(...options) {
  const child = spawn(process.execPath, [join(root, 'web', 'serve.mjs'), site, '--port', '0', ...options],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let output = '';
    child.stdout.on('data', (data) => {
      output += data;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(output);
      if (found) resolve({ url: found[0], stop: () => child.kill('SIGTERM') });
    });
    child.on('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
}

export async function launch() {
  const args = ['--disable-background-networking', '--disable-renderer-backgrounding',
                '--disable-background-timer-throttling'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: browserPath(), args });
}

// A page of the face, started and waiting for its first line.
export async function openFace(context, url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(url);
  await waitState(page, 'waiting');
  return page;
}

export async function waitState(page, state, timeout = 10000) {
  await page.waitForFunction((wanted) => window.voroveze && window.voroveze.ready &&
                                          window.voroveze.state() === wanted, state, { timeout });
}

export async function waitScreen(page, pattern, timeout = 10000) {
  await page.waitForFunction(([source, flags]) => window.voroveze &&
                                 new RegExp(source, flags).test(window.voroveze.screenText()),
                             [pattern.source, pattern.flags], { timeout });
}

export const screenText = (page) => page.evaluate(() => window.voroveze.screenText());

// Types one console line at a line request and waits until the interpreter
// asks for the next one (or, with `until`, reaches that state).
export async function enter(page, line, until = 'waiting') {
  await waitState(page, 'waiting');
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
  if (until) await waitState(page, until);
}

export async function menu(page, entry) {
  await page.click('#menu-key');
  await page.click(`#menu button[data-command="${entry}"]`);
}
