// The page of the web face: loads the module once the page is cross-origin
// isolated, paints each animation frame's record (web/frame.h) on the canvas,
// turns the page's keys, pointer and clipboard events into the face's calls,
// and runs the soft keys, the menu and the dialogs. The programs live in the
// browser's IndexedDB (database "voroveze", store "programs", by name); the
// module keeps a mirror of them (web/browser_file_system.h), which the page
// changes only after the store has.
'use strict';

(() => {
  // A shared program in the address: #program= and its UTF-8 text, compressed
  // (raw deflate) and in base64url. A link opened holds at most a few program
  // areas of text; a longer one than common limits allow is said to be so.
  const SHARE_KEY = 'program=';
  const SHARE_MAX_TEXT = 4 * 49152;
  const SHARE_MAX_LINK = 8000;
  const DATABASE = 'voroveze';
  const STORE = 'programs';
  const STATES = ['waiting', 'waiting-char', 'waiting-key', 'running', 'ended'];
  const BAND = '#808080';
  const FONT_FAMILIES = '"voroveZE Console", "IPAGothic", "IPAゴシック", "MS Gothic", ' +
      '"Noto Sans Mono CJK JP", "Noto Sans CJK JP", monospace';

  const canvas = document.getElementById('console');
  const keys = document.getElementById('keys');
  const notice = document.getElementById('notice');
  const ctx = canvas.getContext('2d', { alpha: false });

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // --- Cross-origin isolation: the shared memory of the interpreter's thread needs it.
  function isolate() {
    if (self.crossOriginIsolated) {
      sessionStorage.removeItem('voroveze-isolation-reload');
      return Promise.resolve(true);
    }
    const missing = 'voroveZE cannot start: this page is not cross-origin isolated, so the browser ' +
        'gives it no shared memory for the interpreter\'s thread.\n\nThe server must send the headers ' +
        '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp", ' +
        'or let the page install its service worker (sw.js), which adds them after one reload.';
    const reloaded = sessionStorage.getItem('voroveze-isolation-reload') === '1';
    if (!('serviceWorker' in navigator) || !self.isSecureContext || reloaded) {
      sessionStorage.removeItem('voroveze-isolation-reload');
      showNotice(missing);
      return Promise.resolve(false);
    }
    const gaveUp = new Promise((resolve) => setTimeout(() => resolve(false), 4000));
    const installed = navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
        .then(() => true, () => false);
    return Promise.race([installed, gaveUp]).then((ok) => {
      if (!ok) {
        showNotice(missing);
        return false;
      }
      sessionStorage.setItem('voroveze-isolation-reload', '1');
      location.reload();
      return new Promise(() => {});
    });
  }

  // --- Painting: the frame record, field by field as web/frame.h lays it out.
  let scale = 1;          // device pixels per handheld pixel
  let client = [480, 536];
  const planeCanvas = document.createElement('canvas');
  const planeContext = planeCanvas.getContext('2d');

  function css(colour) {
    return 'rgb(' + (colour & 0xFF) + ',' + ((colour >>> 8) & 0xFF) + ',' + ((colour >>> 16) & 0xFF) + ')';
  }
  function px(v) { return Math.round(v * scale); }
  function fillRect(left, top, right, bottom, colour) {
    ctx.fillStyle = colour;
    ctx.fillRect(px(left), px(top), px(right) - px(left), px(bottom) - px(top));
  }

  // Sizes the canvas to the largest picture of the client that fits its box,
  // at the device's own resolution, so that text is drawn sharply.
  function fitCanvas() {
    const box = canvas.parentElement;
    const fit = Math.min(box.clientWidth / client[0], box.clientHeight / client[1]);
    const cssWidth = Math.max(1, Math.floor(client[0] * fit));
    const cssHeight = Math.max(1, Math.floor(client[1] * fit));
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.width = Math.max(1, Math.round(cssWidth * ratio));
    canvas.height = Math.max(1, Math.round(cssHeight * ratio));
    scale = canvas.width / client[0];
  }

  function paintFrame(M) {
    const record = M._vz_frame() >> 2;
    const I = M.HEAP32;
    let at = record;
    const next = () => I[at++];
    const repaintAll = next();
    const width = next(), height = next(), cellWidth = next(), cellHeight = next();
    if (repaintAll) {
      if (width !== client[0] || height !== client[1]) client = [width, height];
      fitCanvas();
      ctx.fillStyle = BAND;
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
    const bandCount = next();
    const bands = at;
    at += 8 * 4;
    if (repaintAll) {
      for (let i = 0; i < bandCount; ++i) {
        const b = bands + i * 4;
        fillRect(I[b], I[b + 1], I[b + 2], I[b + 3], BAND);
      }
    }
    const pictureShown = next();
    const left = next(), top = next(), right = next(), bottom = next();
    const planeWidth = next(), planeHeight = next();
    const pictureChanged = next();
    const planePixels = I[at++] >>> 0;
    const beep = next();
    const cellCount = next();
    const cells = (I[at++] >>> 0) >> 2;
    if (pictureShown && (pictureChanged || repaintAll) && planeWidth > 0) {
      if (pictureChanged) {
        planeCanvas.width = planeWidth;
        planeCanvas.height = planeHeight;
        const bytes = M.HEAPU8.slice(planePixels, planePixels + planeWidth * planeHeight * 4);
        planeContext.putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), planeWidth, planeHeight), 0, 0);
      }
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(planeCanvas, px(left), px(top), px(right) - px(left), px(bottom) - px(top));
    }
    if (cellCount > 0) {
      ctx.font = Math.round(cellHeight * scale) + 'px ' + FONT_FAMILIES;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      for (let i = 0; i < cellCount; ++i) {
        const c = cells + i * 5;
        const x = I[c], y = I[c + 1], glyph = I[c + 2];
        const x0 = px(x), y0 = px(y), x1 = px(x + cellWidth), y1 = px(y + cellHeight);
        ctx.fillStyle = css(I[c + 4]);
        ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
        if (glyph === 0 || glyph === 0x20 || glyph === 0x3000 || (glyph >= 0xD800 && glyph <= 0xDFFF)) continue;
        ctx.fillStyle = css(I[c + 3]);
        ctx.save();
        ctx.beginPath();
        ctx.rect(x0, y0, x1 - x0, y1 - y0);
        ctx.clip();
        ctx.fillText(String.fromCharCode(glyph), (x0 + x1) / 2, (y0 + y1) / 2);
        ctx.restore();
      }
    }
    if (beep) Beep();
    return cellCount;
  }

  let audio = null;
  function Beep() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      gain.gain.value = 0.05;
      tone.frequency.value = 880;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.08);
    } catch (e) { /* no sound here */ }
  }

  // The characters a key types, as the window's keyboard gives them.
  function typedUnits(e, vk) {
    switch (e.key) {
      case 'Enter': return [13];
      case 'Backspace': return [8];
      case 'Tab': return [9];
      case 'Escape': return [27];
      default: break;
    }
    if (e.ctrlKey && !e.altKey && !e.metaKey) {
      if (vk === 74) return [13]; // Ctrl+J: the console takes no line feed
      if (vk >= 65 && vk <= 90) return [vk - 64];
      return [];
    }
    if (e.metaKey) return [];
    const key = e.key || '';
    if (key.length === 1 || (key.length === 2 && key.codePointAt(0) > 0xFFFF)) {
      const units = [];
      for (let i = 0; i < key.length; ++i) units.push(key.charCodeAt(i));
      if (units.length === 1 && (units[0] < 0x20 || units[0] === 0x7F)) return [];
      return units;
    }
    return [];
  }
  // Keys the browser keeps for itself: its tabs, windows, reload and tools
  // (F12 opens the debug panel, and F5 continues while the panel is open).
  function browserKey(e) {
    if (e.key === 'F5' || e.key === 'F11') return true;
    if ((e.ctrlKey || e.metaKey) && /^[wtnrWTNR]$/.test(e.key)) return true;
    if ((e.ctrlKey || e.metaKey) && e.shiftKey && /^[iIjJ]$/.test(e.key)) return true;
    return false;
  }

  // --- The browser's store of programs.
  let database = null;
  function openStore() {
    if (database) return database;
    database = new Promise((resolve, reject) => {
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    return database;
  }
  // One transaction on the store; resolves when it has completed (committed).
  function transact(mode, work) {
    return openStore().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const result = work(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(result && 'result' in result ? result.result : undefined);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
    }));
  }
  const storePut = (name, bytes) => transact('readwrite', (store) => { store.put(bytes, name); });
  const storeDelete = (name) => transact('readwrite', (store) => { store.delete(name); });
  const storeGet = (name) => transact('readonly', (store) => store.get(name));
  function storeAll() {
    return transact('readonly', (store) => {
      const records = [];
      store.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        records.push([String(cursor.key), new Uint8Array(cursor.value)]);
        cursor.continue();
      };
      return { get result() { return records; } };
    });
  }

  // --- Shared links.
  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(plain.length);
    for (let i = 0; i < plain.length; ++i) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }
  async function compress(text) {
    const stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  class TooLarge extends Error {
    constructor() { super('The program of this link is larger than a program can be, so it was not opened.'); }
  }
  // The text of a shared program, or an error when it is not one or too large.
  async function decompress(bytes) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > SHARE_MAX_TEXT) {
        reader.cancel();
        throw new TooLarge();
      }
      chunks.push(value);
    }
    return new TextDecoder().decode(await new Blob(chunks).arrayBuffer());
  }
  function sharedData() {
    const hash = location.hash.slice(1);
    return hash.startsWith(SHARE_KEY) ? hash.slice(SHARE_KEY.length) : null;
  }

  function start(M) {
    const face = {
      call(name, ...args) { return M['_' + name](...args); },
      withText(text, fn) {
        const bytes = M.lengthBytesUTF16(text) + 2;
        const ptr = M._malloc(bytes);
        M.stringToUTF16(text, ptr, bytes);
        try { return fn(ptr); } finally { M._free(ptr); }
      },
      withName(name, fn) {
        const bytes = M.lengthBytesUTF8(name) + 1;
        const ptr = M._malloc(bytes);
        M.stringToUTF8(name, ptr, bytes);
        try { return fn(ptr); } finally { M._free(ptr); }
      },
      mirrorPut(name, bytes) {
        const data = M._malloc(Math.max(1, bytes.length));
        M.HEAPU8.set(bytes, data);
        try { face.withName(name, (ptr) => M._vz_files_put(ptr, data, bytes.length)); } finally { M._free(data); }
      },
    };
    for (const [name, bytes] of M.vzStoredAtStart || []) face.mirrorPut(name, bytes);
    let ended = false;

    const state = () => STATES[face.call('vz_state')] || 'running';

    // The test hook.
    window.voroveze = {
      screenText: () => M.UTF16ToString(face.call('vz_screen_text')),
      pixel(x, y) {
        const c = face.call('vz_pixel', x, y) >>> 0;
        return [c & 0xFF, (c >>> 8) & 0xFF, (c >>> 16) & 0xFF];
      },
      state,
      // The debug panel: what the module gives it (web/debug_json.h), and its
      // text as it stands on the page, each cell's value in place.
      debugState: () => JSON.parse(M.UTF16ToString(face.call('vz_debug_json'))),
      debugText: () => panelText(debugPanel),
      // A program as the browser's store holds it (a promise of its bytes).
      readStored: (name) => storeGet(name).then((bytes) => (bytes ? Array.from(new Uint8Array(bytes)) : null)),
      ready: true,
    };

    // For bench/web.sh: with voroveze.latencies set to an array, each frame that
    // painted cells after a key press adds the time from the key's event to the
    // end of that frame's painting, in milliseconds.
    let keyTime = null;
    document.addEventListener('keydown', (e) => { if (window.voroveze.latencies) keyTime = e.timeStamp; }, true);
    function frame() {
      face.call('vz_drain');
      if (debugChanged) showDebug();
      const painted = paintFrame(M);
      if (keyTime !== null && painted > 0) {
        window.voroveze.latencies.push(performance.now() - keyTime);
        keyTime = null;
      }
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
    // Cells drawn before the console font arrived are drawn again with it.
    if (document.fonts) document.fonts.load('16px "voroveZE Console"').then(() => face.call('vz_repaint_all'), () => {});
    window.addEventListener('resize', () => face.call('vz_repaint_all'));
    if (window.matchMedia) {
      const watchRatio = () => {
        const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        query.addEventListener('change', () => { face.call('vz_repaint_all'); watchRatio(); }, { once: true });
      };
      watchRatio();
    }

    // -- the debug panel: laid out from the module's JSON, its buttons and
    // cells sending their commands by name.
    const debugPanel = document.getElementById('debug');
    const debugLines = document.getElementById('debug-lines');
    const debugAround = document.getElementById('debug-around');
    let debugChanged = true;
    const element = (tag, className, text) => {
      const made = document.createElement(tag);
      if (className) made.className = className;
      if (text !== undefined) made.textContent = text;
      return made;
    };
    // A cell whose value, typed and entered, is set in the paused program.
    function valueCell(set) {
      const input = element('input', 'value');
      input.type = 'text';
      input.inputMode = 'numeric';
      input.autocomplete = 'off';
      input.spellcheck = false;
      input.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') { e.preventDefault(); input.blur(); }
        if (e.key === 'Escape') { e.preventDefault(); input.value = input.dataset.shown || ''; input.blur(); }
      });
      input.addEventListener('change', () => {
        if (!face.withText(input.value, (ptr) => set(ptr))) Beep();
      });
      return input;
    }
    // Thirteen rows: A and N, a and n side by side, and so on; the cells are
    // kept by name (variableCells['A'], variableCells['a']).
    const variableCells = {};
    const variables = document.getElementById('debug-variables');
    const heading = variables.createTHead().insertRow();
    for (const title of ['global', 'local']) {
      const th = element('th', '', title);
      th.colSpan = 4;
      heading.appendChild(th);
    }
    for (let i = 0; i < 13; ++i) {
      const row = variables.insertRow();
      for (const first of ['A', 'N', 'a', 'n']) {
        const name = String.fromCharCode(first.charCodeAt(0) + i);
        row.appendChild(element('td', 'name', name));
        const input = valueCell((ptr) => face.call('vz_debug_set_variable', name.charCodeAt(0), ptr));
        input.setAttribute('aria-label', name);
        input.dataset.name = name;
        row.insertCell().appendChild(input);
        variableCells[name] = input;
      }
    }
    const elementCells = [];
    const elements = document.getElementById('debug-elements');
    for (let i = 0; i < 8; ++i) {
      const row = elements.insertRow();
      const index = row.appendChild(element('td', 'name'));
      const input = valueCell((ptr) => face.call('vz_debug_set_element', Number(index.textContent), ptr));
      row.insertCell().appendChild(input);
      elementCells.push([row, index, input]);
    }
    function showValue(input, value, changed, paused) {
      const text = paused ? String(value) : '';
      if (document.activeElement !== input || !paused) input.value = text;
      input.dataset.shown = text;
      input.readOnly = !paused;
      input.classList.toggle('changed', Boolean(changed) && paused);
    }
    function showDebug() {
      debugChanged = false;
      const shot = window.voroveze.debugState();
      if (debugPanel.hidden === shot.open) {
        debugPanel.hidden = !shot.open;
        if (!shot.open && debugPanel.contains(document.activeElement)) focusConsole();
      }
      if (!shot.open) return;
      document.getElementById('debug-state').textContent = shot.state;
      const rows = [];
      for (const line of shot.lines || []) {
        const row = element('div', line.current ? 'line current' : 'line');
        row.appendChild(element('span', 'breakpoint', line.breakpoint ? '\u25CF' : ' '));
        row.appendChild(document.createTextNode(String(line.hits).padStart(5) + ' ' + (line.current ? '>' : ' ') + ' '));
        if (line.current) {
          const [begin, end] = line.statement;
          row.appendChild(document.createTextNode(line.text.slice(0, begin)));
          row.appendChild(element('mark', '', line.text.slice(begin, end)));
          row.appendChild(document.createTextNode(line.text.slice(end)));
        } else {
          row.appendChild(document.createTextNode(line.text));
        }
        rows.push(row);
      }
      if (!shot.paused) rows.push(element('div', 'line', 'Paused programs show here.'));
      debugLines.replaceChildren(...rows);
      for (const list of ['globals', 'locals']) {
        for (let i = 0; i < 26; ++i) {
          const variable = shot.paused ? shot[list][i] : null;
          const name = String.fromCharCode((list === 'globals' ? 65 : 97) + i);
          showValue(variableCells[name], variable && variable.value, variable && variable.changed, shot.paused);
        }
      }
      const stack = shot.stack || [];
      document.getElementById('debug-stack').textContent = !shot.paused ? ''
          : stack.length === 0 ? 'stack: empty' : 'stack, innermost last:\n' + stack.join('\n');
      elementCells.forEach(([row, index, input], i) => {
        const shown = shot.paused && i < shot.array.length;
        row.hidden = !shown;
        index.textContent = shown ? String(shot.arrayFirst + i) : '';
        showValue(input, shown ? shot.array[i] : 0, false, shown);
      });
      debugAround.max = String(Math.max(0, (shot.arrayLength || 1) - 1));
    }
    // The panel's text as it stands: each cell's value in place of the cell,
    // a table's row or a block on a line of its own, blanks as they show.
    function panelText(root) {
      const walk = (node, keepBlanks) => {
        if (node.nodeType === Node.TEXT_NODE) return keepBlanks ? node.data : node.data.replace(/\s+/g, ' ').trim();
        if (node.nodeType !== Node.ELEMENT_NODE || node.hidden) return '';
        if (node.tagName === 'INPUT') return ' ' + node.value;
        const keep = keepBlanks || getComputedStyle(node).whiteSpace.startsWith('pre');
        let text = '';
        for (const child of node.childNodes) text += walk(child, keep);
        if (node.tagName === 'TD' || node.tagName === 'BUTTON') return text + ' ';
        if (['DIV', 'TR', 'PRE', 'LABEL', 'ASIDE'].includes(node.tagName)) return text + '\n';
        return text;
      };
      return walk(root, false).split('\n').map((line) => line.trimEnd()).filter((line) => line !== '')
          .join('\n') + '\n';
    }
    debugPanel.addEventListener('click', (e) => {
      const button = e.target.closest('button[data-debug]');
      if (!button || ended) return;
      face.withName(button.dataset.debug, (ptr) => face.call('vz_debug_command', ptr));
      focusConsole();
    });
    debugAround.addEventListener('change', () => face.call('vz_debug_around', Number(debugAround.value) || 0));
    // The console's box changes with the panel: the canvas fits it anew.
    if (window.ResizeObserver) new ResizeObserver(() => face.call('vz_repaint_all')).observe(canvas.parentElement);

    // -- keys
    const focusConsole = () => keys.focus({ preventScroll: true });
    // A click or tap puts the cursor on the cell there (at a line request) and
    // opens a phone's soft keyboard; a drag selects cells, which Ctrl+Shift+C
    // copies.
    const clientPoint = (e) => {
      const box = canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - box.left) / box.width * client[0]),
              Math.floor((e.clientY - box.top) / box.height * client[1])];
    };
    let anchor = null, selected = false;
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      focusConsole();
      if (ended || e.button !== 0) return;
      anchor = clientPoint(e);
      selected = false;
      face.call('vz_select', -1, -1, -1, -1);
      canvas.setPointerCapture(e.pointerId);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (anchor === null) return;
      selected = face.call('vz_select', anchor[0], anchor[1], ...clientPoint(e)) !== 0;
    });
    canvas.addEventListener('pointerup', (e) => {
      if (anchor === null) return;
      const here = clientPoint(e);
      selected = face.call('vz_select', anchor[0], anchor[1], here[0], here[1]) !== 0;
      if (!selected && !ended) face.call('vz_point_at', here[0], here[1]);
      anchor = null;
    });
    const selectedText = () => M.UTF16ToString(face.call('vz_selected_text'));
    window.voroveze.selectedText = selectedText;
    // The browser's own Copy (its menu) takes the selection too.
    document.addEventListener('copy', (e) => {
      const text = selectedText();
      if (!text || dialogOpen() || !e.clipboardData) return;
      e.clipboardData.setData('text/plain', text);
      e.preventDefault();
    });
    focusConsole();
    const dialogOpen = () => document.querySelector('dialog[open]') !== null;
    // The handheld's virtual-key code of a key (web/key_map.h), or -1.
    const virtualKey = (e) => face.withName(e.code || '', (code) =>
        face.withName(e.key || '', (key) => face.call('vz_virtual_key', code, key)));

    document.addEventListener('keydown', (e) => {
      if (ended || dialogOpen()) return;
      if (e.isComposing || e.key === 'Process' || e.key === 'Unidentified' || e.key === 'Dead') return;
      if (!menu.hidden) {
        if (e.key === 'Escape' || e.key === 'F10') { e.preventDefault(); closeMenu(); }
        return;
      }
      const vk = virtualKey(e);
      // The debugger's keys first; in a cell of the panel only the function
      // keys are, the rest types the value.
      const inCell = e.target instanceof HTMLInputElement && debugPanel.contains(e.target);
      if (!inCell || /^F\d+$/.test(e.key)) {
        const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
        const unit = plain ? (typedUnits(e, vk)[0] || 0) : 0;
        if (face.call('vz_debug_key', vk, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, unit)) {
          e.preventDefault();
          return;
        }
      }
      if (inCell || browserKey(e)) return;
      const ctrlOnly = e.ctrlKey && !e.altKey && !e.metaKey;
      if (vk >= 0 && !e.repeat) face.call('vz_key_held', vk, 1);
      if (e.key === 'Pause' || (e.key === 'Cancel' && e.ctrlKey)) { e.preventDefault(); commands.break(); return; }
      if (e.key === 'F10' && !e.ctrlKey && !e.altKey && !e.shiftKey) { e.preventDefault(); openMenu(); return; }
      if (ctrlOnly && !e.shiftKey && vk === 86) return;              // Ctrl+V: the paste event follows
      if (e.shiftKey && e.key === 'Insert') return;                   // likewise
      if (ctrlOnly && e.shiftKey && vk === 67) {                      // Ctrl+Shift+C: copy the selection
        e.preventDefault();
        const text = selectedText();
        if (text && navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
        return;
      }
      if (ctrlOnly && !e.shiftKey && vk === 65) { e.preventDefault(); commands.about(); return; }
      if (ctrlOnly && !e.shiftKey && vk === 67) { e.preventDefault(); face.call('vz_control_c'); return; }
      e.preventDefault();
      if (vk >= 0) face.call('vz_key_down', vk);
      for (const unit of typedUnits(e, vk)) face.call('vz_char', unit);
    });
    document.addEventListener('keyup', (e) => {
      const vk = virtualKey(e);
      if (vk >= 0) face.call('vz_key_held', vk, 0);
    });
    // Releases that happen elsewhere are never seen: no key counts as held.
    window.addEventListener('blur', () => face.call('vz_release_all_keys'));
    document.addEventListener('visibilitychange', () => face.call('vz_release_all_keys'));
    // Soft keyboards and input methods deliver text through the hidden field.
    const typeText = (text) => { for (let i = 0; i < text.length; ++i) face.call('vz_char', text.charCodeAt(i)); };
    keys.addEventListener('input', (e) => {
      if (e.isComposing) return;
      if (keys.value) typeText(keys.value);
      keys.value = '';
    });
    keys.addEventListener('compositionend', () => {
      if (keys.value) typeText(keys.value);
      keys.value = '';
    });
    document.addEventListener('paste', (e) => {
      if (ended || dialogOpen() || debugPanel.contains(e.target)) return; // a cell of the panel takes its own
      const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      e.preventDefault();
      if (text) face.withText(text, (ptr) => face.call('vz_paste', ptr));
    });

    // -- files
    function storedNames() {
      return M.UTF8ToString(M._vz_files_names()).split('\n').filter((name) => name !== '');
    }
    function storedBytes(name) {
      const ptr = face.withName(name, (p) => M._vz_files_read(p));
      return M.HEAPU8.slice(ptr, ptr + M._vz_files_read_length());
    }
    function plainName(name) { return name !== '' && name !== '.' && name !== '..' && !name.includes('/'); }
    function fileCommand(verb, name) { return face.withText(name, (ptr) => face.call('vz_file_command', verb, ptr)); }
    function storeUpload(file) {
      return file.arrayBuffer().then((data) => {
        const name = file.name.split(/[\\/]/).pop();
        if (!plainName(name)) throw new Error('This file name cannot be stored: ' + file.name);
        const bytes = new Uint8Array(data);
        return storePut(name, bytes).then(() => {
          face.mirrorPut(name, bytes);
          return name;
        });
      });
    }

    const files = document.getElementById('files');
    const list = document.getElementById('files-list');
    const nameField = document.getElementById('files-name');
    const upload = document.getElementById('files-upload-input');
    let filesVerb = 0; // 0 load, 1 run, 2 save
    let filesForChanges = false; // a Save As asked for by the question about changes

    function fillList(selected) {
      list.replaceChildren(...storedNames().map((name) => {
        const option = document.createElement('option');
        option.value = option.textContent = name;
        option.selected = name === selected;
        return option;
      }));
    }
    function openFiles(verb, forChanges = false) {
      filesVerb = verb;
      filesForChanges = forChanges;
      document.getElementById('files-title').textContent = ['Open', 'Run', 'Save As'][verb];
      nameField.value = '';
      fillList();
      files.showModal();
      nameField.focus();
    }
    list.addEventListener('change', () => { nameField.value = list.value; });
    list.addEventListener('dblclick', () => { if (list.value) { nameField.value = list.value; files.close('ok'); } });
    document.getElementById('files-delete').addEventListener('click', () => {
      const name = nameField.value;
      if (!plainName(name) || !storedNames().includes(name)) return;
      if (!confirm('Delete ' + name + ' from this browser?')) return;
      storeDelete(name).then(() => {
        face.withName(name, (ptr) => M._vz_files_remove(ptr));
        fillList();
        nameField.value = '';
      }, (error) => message('The program could not be deleted: ' + error));
    });
    document.getElementById('files-download').addEventListener('click', () => {
      const name = nameField.value;
      if (!plainName(name) || !storedNames().includes(name)) return;
      const bytes = storedBytes(name);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    });
    document.getElementById('files-upload').addEventListener('click', () => upload.click());
    upload.addEventListener('change', () => {
      const file = upload.files && upload.files[0];
      upload.value = '';
      if (!file) return;
      storeUpload(file).then((name) => { fillList(name); nameField.value = name; }, (e) => message(e.message));
    });
    // The command the dialog gave, or why none; whether it was taken.
    function filesChosen() {
      if (files.returnValue !== 'ok') return false;
      let name = nameField.value;
      if (!plainName(name)) { message('Give a file name without a slash.'); return false; }
      if (filesVerb === 2) {
        if (!/\.[^.]+$/.test(name)) name += '.qm';
        if (storedNames().includes(name) && !confirm(name + ' exists already. Replace it?')) return false;
      } else if (!storedNames().includes(name)) {
        message('There is no program named ' + name + ' in this browser.');
        return false;
      }
      return fileCommand(filesVerb, name) !== 0;
    }
    files.addEventListener('close', () => {
      focusConsole();
      const taken = filesChosen();
      if (filesForChanges) face.call('vz_answer_changes', taken ? 3 : 2);
      filesForChanges = false;
    });
    canvas.addEventListener('dragover', (e) => { e.preventDefault(); });
    canvas.addEventListener('drop', (e) => {
      e.preventDefault();
      const file = e.dataTransfer && e.dataTransfer.files[0];
      if (file) storeUpload(file).then((name) => fileCommand(0, name), (err) => message(err.message));
    });

    // -- dialogs and the menu
    const messageBox = document.getElementById('message');
    const messageLink = document.getElementById('message-link');
    function message(text, link) {
      document.getElementById('message-text').textContent = text;
      messageLink.hidden = link === undefined;
      messageLink.value = link || '';
      if (!messageBox.open) messageBox.showModal();
      if (link !== undefined) messageLink.select();
    }

    async function shareProgram() {
      const ptr = face.call('vz_listing');
      if (!ptr) {
        message('The program can be shared while voroveZE waits for a line at the console: stop the program first.');
        return;
      }
      const listing = M.UTF16ToString(ptr);
      const link = location.href.replace(/#.*$/, '') + '#' + SHARE_KEY + toBase64Url(await compress(listing));
      let copied = false;
      try {
        await navigator.clipboard.writeText(link);
        copied = true;
      } catch (e) { /* the browser keeps the clipboard: the link is shown to copy */ }
      const size = link.length > SHARE_MAX_LINK
          ? ' It is ' + link.length + ' characters long, longer than many browsers, mail programs and sites ' +
            'accept (about 8000): a shorter program shares more safely.'
          : '';
      message((copied ? 'The link to this program was copied.' : 'The link to this program:') + size, link);
    }
    async function openSharedLink() {
      const data = sharedData();
      if (data === null) return;
      history.replaceState(null, '', location.href.replace(/#.*$/, ''));
      let text;
      try {
        text = await decompress(fromBase64Url(data));
      } catch (error) {
        message(error instanceof TooLarge ? error.message : 'This link holds no program: it was cut short or changed.');
        return;
      }
      const leftOut = face.withText(text, (ptr) => face.call('vz_open_shared', ptr));
      if (leftOut > 0) {
        message(leftOut + (leftOut === 1 ? ' line' : ' lines') + ' of the link had no line number and ' +
                (leftOut === 1 ? 'was' : 'were') + ' left out: a link only stores numbered program lines.');
      }
    }
    window.addEventListener('hashchange', openSharedLink);
    openSharedLink();
    messageBox.addEventListener('close', focusConsole);
    // The question before a changed program is replaced.
    const changes = document.getElementById('changes');
    changes.addEventListener('close', () => {
      focusConsole();
      if (changes.returnValue === 'save') {
        if (face.call('vz_has_file_name')) face.call('vz_answer_changes', 0);
        else openFiles(2, true);
      } else {
        face.call('vz_answer_changes', changes.returnValue === 'discard' ? 1 : 2);
      }
    });
    M.vzAskAboutChanges = () => {
      changes.returnValue = 'cancel';
      if (!changes.open) changes.showModal();
    };
    // Leaving the page with a changed program: the browser asks.
    window.addEventListener('beforeunload', (e) => {
      if (!ended && face.call('vz_changed')) {
        e.preventDefault();
        e.returnValue = '';
      }
    });
    const about = document.getElementById('about');
    document.getElementById('about-version').textContent = M.UTF8ToString(face.call('vz_about_version'));
    about.addEventListener('close', focusConsole);

    const menu = document.getElementById('menu');
    function openMenu() {
      menu.hidden = false;
      const first = menu.querySelector('button');
      if (first) first.focus();
    }
    function closeMenu() {
      menu.hidden = true;
      focusConsole();
    }
    const commands = {
      about() { about.showModal(); },
      new() { face.call('vz_new'); },
      open() { openFiles(0); },
      save() { face.call('vz_save'); },
      'save-as'() { openFiles(2); },
      run() { openFiles(1); },
      debug() { face.withName('panel', (ptr) => face.call('vz_debug_command', ptr)); },
      share() { shareProgram(); },
      exit() { face.call('vz_exit'); },
      break() { face.call('vz_break'); },
    };
    document.getElementById('menu-key').addEventListener('click', () => (menu.hidden ? openMenu() : closeMenu()));
    document.getElementById('break-key').addEventListener('click', () => { commands.break(); focusConsole(); });
    menu.addEventListener('click', (e) => {
      const button = e.target.closest('button[data-command]');
      if (!button) return;
      closeMenu();
      if (!ended) commands[button.dataset.command]();
    });
    document.addEventListener('pointerdown', (e) => {
      if (!menu.hidden && !menu.contains(e.target) && e.target.id !== 'menu-key') closeMenu();
    });

    // -- what the module calls (web/main.cpp)
    let blink = 0;
    M.vzBlinkTimer = (on) => {
      clearInterval(blink);
      blink = on ? setInterval(() => face.call('vz_blink'), 500) : 0;
    };
    M.vzRefuse = (text) => message(text);
    // A save: the module's interpreter waits until the transaction has ended.
    M.vzStoreFile = (request, name, bytes) => {
      storePut(name, bytes).then(() => M._vz_stored(request, 1), (error) => {
        console.warn('the program could not be stored', error);
        M._vz_stored(request, 0);
      });
    };
    M.vzDebugChanged = () => { debugChanged = true; };
    M.vzEnded = () => {
      ended = true;
      M.vzBlinkTimer(false);
      showNotice('The session has ended. Reload the page to start again.');
    };
  }

  // The drain is asked for from the module (web/main.cpp) and runs as a task
  // of its own, never inside the call that asked for it.
  function makeModule() {
    const channel = new MessageChannel();
    let drainAsked = false;
    const M = {
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      locateFile: (path) => path,
      preRun: [() => {
        M.addRunDependency('programs');
        storeAll().then((records) => { M.vzStoredAtStart = records; },
                        (error) => console.warn('the stored programs could not be read', error))
            .finally(() => M.removeRunDependency('programs'));
      }],
      onRuntimeInitialized: () => start(M),
      vzScheduleDrain() {
        if (drainAsked) return;
        drainAsked = true;
        channel.port2.postMessage(0);
      },
    };
    channel.port1.onmessage = () => {
      drainAsked = false;
      if (M._vz_drain) M._vz_drain();
    };
    return M;
  }

  isolate().then((ok) => {
    if (!ok) return;
    window.Module = makeModule();
    const script = document.createElement('script');
    script.src = 'voroveze.js';
    script.onerror = () => showNotice('voroveZE could not be loaded (voroveze.js).');
    document.body.appendChild(script);
  });
})();
