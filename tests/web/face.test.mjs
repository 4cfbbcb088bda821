// The web face in a real browser: typing and running, editing in place, BREAK
// and cont, the key table, the graphics plane, the files in the browser's
// store, the menu, the debug panel, a command injected while a line is being
// typed, and a page that is not cross-origin isolated.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';

import { enter, launch, menu, openFace, root, screenText, serve, waitScreen, waitState } from './harness.mjs';

let browser, server, plainServer;

// The bytes the desktop's save writes for these program lines: the native
// build's own where scripts/test.sh names it (VOROVEZE_NATIVE), else the
// format they must have (UTF-16LE, its mark, CR LF).
function desktopSave(...lines) {
  const native = process.env.VOROVEZE_NATIVE;
  if (!native || !existsSync(native)) return Buffer.from('\ufeff' + lines.map((l) => l + '\r\n').join(''), 'utf16le');
  const folder = mkdtempSync(join(tmpdir(), 'voroveze-desktop-'));
  try {
    const file = join(folder, 'saved.qm');
    execFileSync(native, ['--batch'], { input: lines.join('\n') + '\nsave "' + file + '"\n' });
    return readFileSync(file);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

before(async () => {
  server = await serve();
  plainServer = await serve('--no-isolation');
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  if (plainServer) plainServer.stop();
});

// A page in a browser context of its own (its own store of programs).
async function fresh() {
  const context = await browser.newContext({ viewport: { width: 600, height: 720 } });
  return { context, page: await openFace(context, server.url) };
}

describe('the console', () => {
  it('types and runs a program', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 for i=1 to 3');
    await enter(page, '20 print "step";i');
    await enter(page, '30 next');
    await enter(page, 'run');
    assert.match(await screenText(page), /^run\nstep1\nstep2\nstep3\nOK\n/m);
    await context.close();
  });

  it('puts the cursor where the console is clicked', async () => {
    const { context, page } = await fresh();
    await enter(page, 'print "abc"');
    // Row 0 holds the banner; a click on its first cell takes the cursor there,
    // and the banner entered as a line is a syntax error.
    const box = await page.locator('#console').boundingBox();
    const scale = box.width / 480;
    await page.mouse.click(box.x + (80 + 4) * scale, box.y + (108 + 4) * scale);
    await page.keyboard.press('Enter');
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^Syntax Error in 0$/m);
    await context.close();
  });

  it('selects cells with a drag and copies them with Ctrl+Shift+C', async () => {
    const context = await browser.newContext({ viewport: { width: 600, height: 720 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await openFace(context, server.url);
    const box = await page.locator('#console').boundingBox();
    const at = (column, row) => [box.x + (80 + column * 16 + 8) * box.width / 480,
                                 box.y + (108 + row * 16 + 8) * box.width / 480];
    await page.mouse.move(...at(0, 0));
    await page.mouse.down();
    await page.mouse.move(...at(7, 0), { steps: 4 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => window.voroveze.selectedText()), 'VoroveZE');
    await page.keyboard.press('Control+Shift+C');
    await page.waitForFunction(() => navigator.clipboard.readText().then((text) => text === 'VoroveZE'));
    await context.close();
  });

  it('enters a listed line edited where it stands', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print "old"');
    await enter(page, 'list');
    // The listed line is the row above the cursor.
    for (const key of ['ArrowUp', 'End', 'Backspace', 'Backspace', 'Backspace', 'Backspace']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.type('new"');
    await page.keyboard.press('Enter');
    await waitState(page, 'waiting');
    await enter(page, 'list');
    const listed = (await screenText(page)).split('\n').filter((row) => row.startsWith('10 '));
    assert.equal(listed.at(-1), '10 print "new"');
    await context.close();
  });

  for (const [name, stop] of [
    ['the BREAK soft key', (page) => page.click('#break-key')],
    ['Ctrl+C', (page) => page.keyboard.press('Control+c')],
  ]) {
    it(`stops an endless loop with ${name}, and cont goes on`, async () => {
      const { context, page } = await fresh();
      await enter(page, '10 goto 10');
      await enter(page, 'run', 'running');
      await stop(page);
      await waitState(page, 'waiting');
      await enter(page, 'cont', 'running');
      await stop(page);
      await waitState(page, 'waiting');
      const text = await screenText(page);
      assert.equal(text.match(/^Break in 10$/gm).length, 2, text);
      await context.close();
    });
  }

  it('reads a held key with key n, and releases every key when the page loses focus', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 if key 16 then print "held":end');
    await enter(page, '20 goto 10');
    await enter(page, 'run', 'running');
    await page.keyboard.down('Shift');
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^held\nOK$/m);
    // Still held, but the page lost the focus: the key counts as released.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.keyboard.insertText('print key 16');
    await page.keyboard.press('Enter');
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^print key 16\n0$/m);
    await page.keyboard.up('Shift');
    await context.close();
  });

  it('types a pasted listing line by line', async () => {
    const { context, page } = await fresh();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '10 for i=1 to 2\r\n20 print "p";i\n30 next\nrun\n');
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    });
    await waitScreen(page, /^run\np1\np2\nOK$/m);
    await context.close();
  });

  it('answers waitkey with the key code of a key press and waitchar with a typed character', async () => {
    const { context, page } = await fresh();
    await enter(page, 'print waitkey', 'waiting-key');
    await page.keyboard.press('a');
    await waitState(page, 'waiting');
    await enter(page, 'print waitchar', 'waiting-char');
    await page.keyboard.press('ArrowLeft'); // a key-down: waitchar goes on waiting
    await page.keyboard.type('b');
    await waitState(page, 'waiting');
    const text = await screenText(page);
    assert.match(text, /^print waitkey\n65\n/m);
    assert.match(text, /^print waitchar\n98\n/m);
    await context.close();
  });

  it('turns the console to landscape with orient 1 and back with orient 0', async () => {
    const { context, page } = await fresh();
    const shape = () => page.evaluate(() => {
      const canvas = document.getElementById('console');
      return canvas.width > canvas.height ? 'landscape' : 'portrait';
    });
    assert.equal(await shape(), 'portrait');
    await enter(page, 'orient 1');
    await page.waitForFunction(() => document.getElementById('console').width >
                                     document.getElementById('console').height);
    await enter(page, 'orient 0');
    await page.waitForFunction(() => document.getElementById('console').width <
                                     document.getElementById('console').height);
    assert.equal(await shape(), 'portrait');
    await context.close();
  });

  it('shows pset pixels on the plane and reads them back', async () => {
    const { context, page } = await fresh();
    await enter(page, 'graph 8,32,24:fcolor 255,0,0:pset 3,4:fcolor 0,0,255:pset 31,23');
    const pixel = (x, y) => page.evaluate(([px, py]) => window.voroveze.pixel(px, py), [x, y]);
    assert.deepEqual(await pixel(3, 4), [255, 0, 0]);
    assert.deepEqual(await pixel(31, 23), [0, 0, 255]);
    assert.deepEqual(await pixel(0, 0), [255, 255, 255]);
    assert.deepEqual(await pixel(32, 0), [255, 255, 255]); // outside: the invalid colour
    await context.close();
  });

  it('draws the README\'s picture, kept as the run\'s screenshot and not blank', async () => {
    const { context, page } = await fresh();
    const lines = readFileSync(join(root, 'res', 'screenshot.in'), 'utf8').split('\n').filter((line) => line);
    for (const line of lines) await enter(page, line);
    await waitScreen(page, /^Hello, voroveZE!$/m);
    const out = join(root, 'build-web');
    mkdirSync(out, { recursive: true });
    const file = join(out, 'screenshot.png');
    await page.screenshot({ path: file });
    assert.ok(statSync(file).size > 2000);
    const colours = await page.evaluate(() => {
      const canvas = document.getElementById('console');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 16) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      return seen.size;
    });
    assert.ok(colours >= 8, `the canvas shows ${colours} colours`);
    // The page's own console font was served and loads.
    const faces = await page.evaluate(() => document.fonts.load('16px "voroveZE Console"').then((f) => f.length));
    assert.equal(faces, 1);
    await context.close();
  });
});

describe('programs kept in the browser', () => {
  it('saves, survives a reload and loads back', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print "kept"');
    // The OK of save comes only after the store's transaction has committed:
    // a reload at once finds the program.
    await enter(page, 'save "keep.qm"');
    await page.reload();
    await waitState(page, 'waiting');
    await enter(page, 'load "keep.qm"');
    await enter(page, 'run');
    assert.match(await screenText(page), /^kept\nOK$/m);
    // The file is the desktop's: UTF-16LE with its mark and CR LF.
    const bytes = await page.evaluate(() => window.voroveze.readStored('keep.qm'));
    assert.deepEqual(Buffer.from(bytes), desktopSave('10 print "kept"'));
    await context.close();
  });

  it('uploads a program file, and downloads a saved one as the desktop writes it', async () => {
    const { context, page } = await fresh();
    await menu(page, 'open');
    await page.setInputFiles('#files-upload-input',
                             { name: 'up.qm', mimeType: 'text/plain', buffer: Buffer.from('10 print "up"\n') });
    await page.waitForSelector('#files-list option[value="up.qm"]');
    await page.click('#files-ok');
    await waitScreen(page, /^load "up\.qm"\nOK$/m);
    await enter(page, 'run');
    assert.match(await screenText(page), /^up\nOK$/m);
    await enter(page, 'save "down.qm"');
    await menu(page, 'save-as');
    await page.selectOption('#files-list', 'down.qm');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#files-download')]);
    const saved = readFileSync(await download.path());
    assert.deepEqual(saved, desktopSave('10 print "up"'));
    await page.click('#files-cancel');
    await context.close();
  });

  it('stores and loads a program file dropped on the console', async () => {
    const { context, page } = await fresh();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['10 print "dropped"\n'], 'drop.qm'));
      document.getElementById('console').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
    });
    await waitScreen(page, /^load "drop\.qm"\nOK$/m);
    await enter(page, 'run');
    assert.match(await screenText(page), /^dropped\nOK$/m);
    assert.notEqual(await page.evaluate(() => window.voroveze.readStored('drop.qm')), null);
    await context.close();
  });

  it('runs a program chosen in the menu while a line is half typed', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print "ran"');
    await enter(page, 'save "chosen.qm"');
    for (let round = 0; round < 5; ++round) {
      await enter(page, 'cls');
      await page.keyboard.type('print 12');
      await menu(page, 'run');
      await page.selectOption('#files-list', 'chosen.qm');
      await page.click('#files-ok');
      await waitScreen(page, /^run "chosen\.qm"\nran\nOK\n/m);
      await waitState(page, 'waiting');
    }
    await context.close();
  });
});

describe('links that share a program', () => {
  it('puts the program into a link that lists it in a fresh page', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print "s";1+1');
    await enter(page, '20 rem \\ "q"');
    await menu(page, 'share');
    await page.waitForSelector('#message-link:not([hidden])');
    const link = await page.inputValue('#message-link');
    assert.match(link, /#program=[A-Za-z0-9_-]+$/);
    const other = await browser.newContext();
    const opened = await openFace(other, link);
    await waitScreen(opened, /^list\n10 print "s";1\+1\n20 rem \\ "q"$/m);
    await waitState(opened, 'waiting');
    await enter(opened, 'run');
    assert.match(await screenText(opened), /^s2\nOK$/m);
    assert.equal(new URL(opened.url()).hash, ''); // a reload does not open it again
    await other.close();
    await context.close();
  });

  it('stores only numbered lines: a link cannot save, run or clear anything', async () => {
    const context = await browser.newContext();
    const text = 'save "x.qm"\n10 print "a"\nrun\n 20 print "b"\n';
    const page = await openFace(context, server.url + '#program=' + deflateRawSync(Buffer.from(text)).toString('base64url'));
    await page.waitForSelector('#message[open]');
    assert.match(await page.locator('#message-text').innerText(), /^3 lines .* left out/);
    await page.click('#message button');
    await waitScreen(page, /^list\n10 print "a"$/m);
    await waitState(page, 'waiting');
    assert.equal(await page.evaluate(() => window.voroveze.readStored('x.qm')), null);
    assert.doesNotMatch(await screenText(page), /^a$/m); // nothing ran
    await context.close();
  });

  it('says a damaged link holds no program', async () => {
    const context = await browser.newContext();
    const page = await openFace(context, server.url + '#program=%%%not-base64');
    await page.waitForSelector('#message[open]');
    assert.match(await page.locator('#message-text').innerText(), /holds no program/);
    await context.close();
  });

  it('refuses a link whose program is larger than a few program areas', async () => {
    const context = await browser.newContext();
    const huge = deflateRawSync(Buffer.from('10 rem '.padEnd(300000, 'x'))).toString('base64url');
    const page = await openFace(context, server.url + '#program=' + huge);
    await page.waitForSelector('#message[open]');
    assert.match(await page.locator('#message-text').innerText(), /larger than a program can be/);
    await context.close();
  });
});

describe('the menu', () => {
  it('shows About and closes it', async () => {
    const { context, page } = await fresh();
    await menu(page, 'about');
    assert.equal(await page.locator('#about').isVisible(), true);
    assert.match(await page.locator('#about').innerText(), /voroveZE Version 1\.0/);
    await page.click('#about button');
    assert.equal(await page.locator('#about').isVisible(), false);
    await context.close();
  });

  it('asks before New replaces a changed program, and Save stores it first', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print "y"');
    await enter(page, 'save "y.qm"');
    await menu(page, 'new');
    await waitScreen(page, /^new\nOK$/m); // unchanged since saved: no question
    await waitState(page, 'waiting');
    await enter(page, 'load "y.qm"');
    await enter(page, '20 print "z"');
    await menu(page, 'new');
    await page.waitForSelector('#changes[open]');
    await page.click('#changes button[value="save"]');
    await waitScreen(page, /^save\n(OK\n)?new\nOK$/m); // the save clears the console first
    await waitState(page, 'waiting');
    const stored = Buffer.from(await page.evaluate(() => window.voroveze.readStored('y.qm')));
    assert.deepEqual(stored, desktopSave('10 print "y"', '20 print "z"'));
    await context.close();
  });

  it('types new at the cursor, save with no name reports the error, and Exit ends the session', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print "x"');
    await menu(page, 'new');
    await page.waitForSelector('#changes[open]'); // the program was changed
    await page.click('#changes button[value="discard"]');
    await waitScreen(page, /^new\nOK$/m);
    await waitState(page, 'waiting');
    await enter(page, 'list');
    assert.match(await screenText(page), /^list\n*$/m); // nothing is listed
    await menu(page, 'save');
    await waitScreen(page, /^save\nParameter Error in 0$/m);
    await menu(page, 'exit');
    await waitState(page, 'ended');
    assert.match(await page.locator('#notice').innerText(), /session has ended/);
    await context.close();
  });
});

describe('the debug panel', () => {
  const debugText = (page) => page.evaluate(() => window.voroveze.debugText());
  const debugState = (page) => page.evaluate(() => window.voroveze.debugState());
  const waitDebug = (page, pattern) => page.waitForFunction(([source, flags]) =>
      new RegExp(source, flags).test(window.voroveze.debugText()), [pattern.source, pattern.flags]);
  const cell = (page, name) => page.locator(`#debug-variables input[data-name="${name}"]`);
  const marked = (page) => page.locator('#debug-lines mark').innerText();
  // Types a program, lists it and opens the panel with F12.
  async function listed(page, lines) {
    for (const line of lines) await enter(page, line);
    await enter(page, 'list');
    await page.keyboard.press('F12');
    await page.waitForSelector('#debug:not([hidden])');
  }
  // F9 on the listed line `up` rows above the cursor, then back down.
  async function breakpointAbove(page, up) {
    for (let i = 0; i < up; ++i) await page.keyboard.press('ArrowUp');
    await page.keyboard.press('F9');
    for (let i = 0; i < up; ++i) await page.keyboard.press('ArrowDown');
  }

  it('stops at a breakpoint set with F9, steps, sets a value typed and continues to the end', async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 640 } });
    const page = await openFace(context, server.url);
    await listed(page, ['10 A=1', '20 A=A+1:B=A*2', '30 print A', '40 print B']);
    assert.match(await debugText(page), /^Not running/);
    await breakpointAbove(page, 3); // onto "20 A=A+1:B=A*2"
    await enter(page, 'run', null);
    await waitDebug(page, /^Paused in 20$/m);
    assert.match(await debugText(page), /^\u25CF +1 > 20 A=A\+1:B=A\*2$/m);
    assert.match(await debugText(page), /^ +1 {3}10 A=1$/m);
    assert.equal(await marked(page), 'A=A+1');
    assert.equal(await cell(page, 'A').inputValue(), '1');
    assert.equal(await page.evaluate(() => window.voroveze.state()), 'running'); // paused, no input asked for

    await page.click('#debug button[data-debug="step"]');
    await page.waitForFunction(() => document.querySelector('#debug-lines mark')?.textContent === 'B=A*2');
    assert.equal(await cell(page, 'A').inputValue(), '2');
    assert.match(await cell(page, 'A').getAttribute('class'), /changed/);
    assert.doesNotMatch(await cell(page, 'B').getAttribute('class'), /changed/);
    const out = join(root, 'build-web');
    mkdirSync(out, { recursive: true });
    await page.screenshot({ path: join(out, 'debug-screenshot.png') });

    // A value out of range is refused and the cell shows what the program holds.
    await cell(page, 'A').fill('40000');
    await cell(page, 'A').press('Enter');
    await page.waitForFunction(() => document.querySelector('#debug-variables input[data-name="A"]').value === '2');
    await cell(page, 'A').fill('20');
    await cell(page, 'A').press('Enter');
    await page.waitForFunction(() => window.voroveze.debugState().globals[0].value === 20);

    await page.keyboard.press('F8');
    await waitDebug(page, /^Paused in 30$/m);
    assert.equal(await cell(page, 'B').inputValue(), '40');
    assert.match(await cell(page, 'B').getAttribute('class'), /changed/);
    await page.keyboard.press('F5'); // the panel's, not the browser's reload
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^run\n20\n40\nOK$/m);
    assert.match(await debugText(page), /^Not running/);
    await context.close();
  });

  it('steps into, out of and over a subroutine, showing the stack, by keys and buttons', async () => {
    const { context, page } = await fresh();
    await listed(page, ['10 gosub 100', '20 print A', '30 print @(10)', '40 end', '100 A=A+5', '110 return']);
    await breakpointAbove(page, 6); // onto "10 gosub 100"
    await enter(page, 'run', null);
    await waitDebug(page, /^Paused in 10$/m);
    assert.match(await debugText(page), /^stack: empty$/m);
    await page.keyboard.press('F8');
    await waitDebug(page, /^Paused in 100$/m);
    assert.match(await debugText(page), /^gosub, returns to 10$/m);
    // An element of @ set by typing into its cell, among those around the index chosen.
    await page.fill('#debug-around', '10');
    await page.press('#debug-around', 'Enter');
    await page.waitForFunction(() => window.voroveze.debugState().arrayFirst === 6);
    const element10 = page.locator('#debug-elements tr', { hasText: /^\s*10\s*$/ }).locator('input');
    await element10.fill('-7');
    await element10.press('Enter');
    await page.waitForFunction(() => window.voroveze.debugState().array[4] === -7);
    await page.keyboard.press('Control+F8');
    await waitDebug(page, /^Paused in 20$/m);
    assert.equal(await cell(page, 'A').inputValue(), '5');
    await page.click('#debug button[data-debug="continue"]');
    await waitState(page, 'waiting');
    await enter(page, 'run', null);
    await waitDebug(page, /^Paused in 10$/m);
    // The letters while paused: b clears the breakpoint on the line shown.
    await page.keyboard.press('b');
    await page.waitForFunction(() => !window.voroveze.debugState().lines[0].breakpoint);
    await page.keyboard.press('Shift+F8');
    await waitDebug(page, /^Paused in 20$/m);
    assert.match(await debugText(page), /^ +2 {3}10 gosub 100$/m); // entered in both runs
    await page.keyboard.press('u'); // out of the top level: the program goes on
    await waitState(page, 'waiting');
    await enter(page, 'run');
    assert.match(await screenText(page), /^run\n5\n-7\nOK$/m); // no breakpoint stops it now
    await context.close();
  });

  it('lets BREAK stop a paused program, cont go on, and closing the panel release it', async () => {
    const { context, page } = await fresh();
    await listed(page, ['10 A=A+1', '20 print A', '30 A=A+1', '40 print A']);
    await breakpointAbove(page, 3); // onto "20 print A"
    await enter(page, 'run', null);
    await waitDebug(page, /^Paused in 20$/m);
    await page.click('#break-key');
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^Break in 20$/m);
    await enter(page, 'cont'); // goes on at the statement it stopped before
    assert.match(await screenText(page), /^cont\n1\n2\nOK$/m);
    await enter(page, 'run', null);
    await waitDebug(page, /^Paused in 20$/m);
    await page.keyboard.press('F12'); // closed: the program goes on, the breakpoint stays
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^run\n1\n2\nOK$/m);
    await enter(page, 'run', null);
    await page.waitForSelector('#debug:not([hidden])'); // stopped again, the panel opens
    await waitDebug(page, /^Paused in 20$/m);
    await page.click('#debug button[data-debug="continue"]');
    await waitState(page, 'waiting');
    await context.close();
  });

  it('keeps a step key pressed before the step stops from the program, and says whether one runs', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 B=waitchar:print B');
    await page.keyboard.press('F12');
    await page.waitForSelector('#debug:not([hidden])');
    await waitDebug(page, /^Not running/);
    await page.keyboard.press('F8'); // the next run pauses at its first statement
    await enter(page, 'run', null);
    await waitDebug(page, /^Paused in 10$/m);
    await page.keyboard.press('s'); // into waitchar
    await waitState(page, 'waiting-char');
    await waitDebug(page, /^Running/);
    await page.keyboard.press('s'); // the step has not stopped: the panel's, not waitchar's
    await page.keyboard.press('x'); // other typing is the program's
    await waitDebug(page, /^Paused in 10$/m);
    assert.equal(await cell(page, 'B').inputValue(), '120');
    await page.keyboard.press('c');
    await waitState(page, 'waiting');
    assert.match(await screenText(page), /^run\n120\nOK$/m);
    await waitDebug(page, /^Not running/);
    await context.close();
  });

  it('pauses a running program with the Step button and ends the session from the menu while paused', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 A=A+1:goto 10');
    await page.keyboard.press('F12');
    await enter(page, 'run', 'running');
    await page.click('#debug button[data-debug="step"]'); // running: stops at the next statement
    await waitDebug(page, /^Paused in 10$/m);
    assert.ok(['A=A+1', 'goto 10'].includes(await marked(page)));
    assert.equal((await debugState(page)).paused, true);
    await menu(page, 'exit');
    await page.waitForSelector('#changes[open]');
    await page.click('#changes button[value="discard"]');
    await waitState(page, 'ended');
    await context.close();
  });

  for (const [name, viewport, beside] of [
    ['right of the console on a wide screen', { width: 1100, height: 700 }, true],
    ['below the console on a narrow screen', { width: 420, height: 820 }, false],
  ]) {
    it(`opens from the menu ${name}`, async () => {
      const context = await browser.newContext({ viewport });
      const page = await openFace(context, server.url);
      await menu(page, 'debug');
      await page.waitForSelector('#debug:not([hidden])');
      const panel = await page.locator('#debug').boundingBox();
      await page.waitForFunction(() => {
        const box = document.getElementById('console-box').getBoundingClientRect();
        const canvas = document.getElementById('console').getBoundingClientRect();
        return canvas.right <= box.right + 0.5 && canvas.bottom <= box.bottom + 0.5;
      }); // the console fits its smaller box
      const console = await page.locator('#console').boundingBox();
      if (beside) {
        assert.ok(panel.x >= console.x + console.width - 0.5, 'the panel is right of the console');
        assert.ok(panel.y < console.y + console.height, 'beside it, not below');
      } else {
        assert.ok(panel.y >= console.y + console.height - 0.5, 'the panel is below the console');
        assert.ok(panel.width > viewport.width * 0.9, 'as wide as the screen');
      }
      await page.keyboard.press('F12');
      await page.waitForSelector('#debug', { state: 'hidden' });
      await context.close();
    });
  }

  it('leaves F8 and F9 to the program while it is closed', async () => {
    const { context, page } = await fresh();
    await enter(page, '10 print waitkey');
    await enter(page, 'run', 'waiting-key');
    await page.keyboard.press('F9');
    await waitScreen(page, /^120$/m);
    await context.close();
  });
});

describe('a page that is not cross-origin isolated', () => {
  it('isolates itself through its service worker where the host sends no headers', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(plainServer.url);
    await waitState(page, 'waiting', 20000); // after the one reload the worker asks for
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    await enter(page, 'print 6*7');
    assert.match(await screenText(page), /^print 6\*7\n42$/m);
    await context.close();
  });

  it('says what is missing instead of showing a blank console', async () => {
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(plainServer.url);
    await page.waitForSelector('#notice:not([hidden])', { timeout: 10000 });
    const text = await page.locator('#notice').innerText();
    assert.match(text, /not cross-origin isolated/);
    assert.match(text, /Cross-Origin-Opener-Policy: same-origin/);
    await context.close();
  });
});
