// The measurements of bench/web.sh: see there.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, openFace, serve, site, waitState } from '../tests/web/harness.mjs';

const [native, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText) || 5;
// The programs of bench/programs with their outer loop run 20 times as often,
// so that each takes a good part of a second natively and start-up and the
// page's hand-overs weigh little.
const programs = [['arith', /for J=1 to 1000\b/, 'for J=1 to 20000'], ['gosub', /for J=1 to 200\b/, 'for J=1 to 4000'],
                  ['sieve', /for N=1 to 10\b/, 'for N=1 to 200']];
const work = mkdtempSync(join(tmpdir(), 'voroveze-web-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

const server = await serve();
const browser = await launch();
const rows = [];
try {
  for (const [name, loop, scaled] of programs) {
    const original = readFileSync(join(import.meta.dirname, 'programs', name + '.bas'), 'utf8');
    if (!loop.test(original)) throw new Error(name + '.bas: its outer loop was not found');
    const source = original.replace(loop, scaled);
    const file = join(work, name + '.bas');
    writeFileSync(file, source);
    const ratios = [], webTimes = [], nativeTimes = [], firstTimes = [];
    for (let round = 0; round < rounds; ++round) {
      const started = process.hrtime.bigint();
      execFileSync(native, ['run', file], { stdio: ['ignore', 'ignore', 'inherit'] });
      const nativeMs = Number(process.hrtime.bigint() - started) / 1e6;
      const context = await browser.newContext();
      const page = await openFace(context, server.url);
      await page.evaluate((text) => {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
      }, source.split('\n').filter((line) => /^\d/.test(line)).join('\n') + '\n');
      await page.waitForFunction(() => window.voroveze.state() === 'waiting' &&
                                       /^\d+ .*\n$/m.test(window.voroveze.screenText()));
      // The first run in a fresh page runs in the engine's baseline tier until
      // its optimising compiler has finished: timed apart from the second.
      const timedRun = async () => {
        await page.keyboard.type('run');
        return page.evaluate(() => new Promise((resolve) => {
          const start = performance.now();
          document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter' }));
          const poll = () => (window.voroveze.state() === 'waiting' ? resolve(performance.now() - start)
                                                                     : setTimeout(poll, 1));
          poll();
        }));
      };
      firstTimes.push(await timedRun());
      const webMs = await timedRun();
      await context.close();
      webTimes.push(webMs);
      nativeTimes.push(nativeMs);
      ratios.push(webMs / nativeMs);
    }
    rows.push([name, median(nativeTimes).toFixed(0) + ' ms', median(firstTimes).toFixed(0) + ' ms',
               median(webTimes).toFixed(0) + ' ms',
               median(ratios).toFixed(2) + 'x', median(ratios) <= 2.5 ? 'met' : 'missed']);
  }

  // Key press to painted cell, over 200 typed characters.
  const context = await browser.newContext();
  const page = await openFace(context, server.url);
  await page.evaluate(() => { window.voroveze.latencies = []; });
  for (let i = 0; i < 200; ++i) {
    await page.keyboard.press(i % 40 === 39 ? 'Enter' : 'a');
    await page.waitForFunction((n) => window.voroveze.latencies.length >= n, i + 1);
  }
  const latencies = await page.evaluate(() => window.voroveze.latencies);
  await context.close();
  const p95 = percentile(latencies, 0.95);

  // First load: the site's transfer (gzip) and the time to the first line request.
  const gzipped = readdirSync(site).reduce((total, name) => total + gzipSync(readFileSync(join(site, name))).length, 0);
  const loads = [];
  for (let round = 0; round < rounds; ++round) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const started = Date.now();
    await page.goto(server.url);
    await waitState(page, 'waiting');
    loads.push(Date.now() - started);
    await context.close();
  }

  console.log(`web face figures, ${rounds} rounds, medians (Chromium ${browser.version()})\n`);
  console.log('| program | native | web, first run | web | web / native | target 2.5x |');
  console.log('|---|---|---|---|---|---|');
  for (const row of rows) console.log('| ' + row.join(' | ') + ' |');
  console.log('');
  console.log('| measure | figure | target | |');
  console.log('|---|---|---|---|');
  console.log(`| key press to painted cell, 95th percentile | ${p95.toFixed(1)} ms | 16 ms | ${p95 <= 16 ? 'met' : 'missed'} |`);
  console.log(`| first load, gzip | ${(gzipped / 1024).toFixed(0)} KB | 1536 KB | ${gzipped <= 1536 * 1024 ? 'met' : 'missed'} |`);
  console.log(`| first load to the first prompt | ${median(loads)} ms | 1000 ms | ${median(loads) <= 1000 ? 'met' : 'missed'} |`);
} finally {
  await browser.close();
  server.stop();
  rmSync(work, { recursive: true, force: true });
}
