// What a visitor waits for on the largest board pages, in headless Chromium pinned to one
// processor: the first screen of the page, then a sort, a keystroke in the filter and clearing
// it, each from the event to the second animation frame after it (the frame that shows the
// change). Two pages: all.htm of 20,000 rows (the largest all-files page) and an area page of
// 50,000 rows, both written by travex. Then the search of a board of 200,000 files. The median
// of five of each; the budget beside it.
// Usage: node --experimental-websocket bench/browser_bench.mjs TRAVEX [CHROMIUM] [CPU] [search]
// (with "search", the search alone)
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [given, chromium = '/usr/bin/chromium', cpu = '2', only = ''] = process.argv.slice(2);
const travex = given && path.resolve(given);
if (!travex) {
  console.error('usage: browser_bench.mjs TRAVEX [CHROMIUM] [CPU] [search]');
  process.exit(2);
}

// A board of `areas` areas of `files` files each, published with -I into DIR/site.
function board(areas, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tvbrowser'));
  fs.mkdirSync(path.join(dir, 'PB'));
  fs.mkdirSync(path.join(dir, 'site'));
  const records = [];
  for (let a = 1; a <= areas; ++a) {
    const record = Buffer.alloc(266);
    record.write(`Area ${a}`, 0, 'latin1');
    record.write(`C:\\L${a}.BBS`, 80, 'latin1');
    records.push(record);
    const lines = [];
    for (let i = 0; i < files; ++i) {
      const month = String(i % 12 + 1).padStart(2, '0'), day = String(i % 28 + 1).padStart(2, '0');
      lines.push(`F${a}N${i}.ZIP ${(i * 7919) % 1000000} ${month}-${day}-93 File ${i} of area ` +
                 `${a}, a tool for the board\r\n`);
    }
    fs.writeFileSync(path.join(dir, `L${a}.BBS`), lines.join(''));
  }
  fs.writeFileSync(path.join(dir, 'PB', 'FILECFG.PRO'), Buffer.concat(records));
  execFileSync(travex, ['-I', 'site/index.html', '-q'], {
    cwd: dir,
    env: { PROBOARD: 'C:\\PB', TRAVEX_DRIVE_C: dir, SOURCE_DATE_EPOCH: '1700000000' },
  });
  return dir;
}

function sleep(ms) { return new Promise((done) => setTimeout(done, ms)); }

async function devtools(port) {
  for (let tries = 0; tries < 100; ++tries) {
    try {
      return await (await fetch(`http://127.0.0.1:${port}/json/version`)).json();
    } catch {
      await sleep(100);
    }
  }
  throw new Error('Chromium did not start');
}

// A page loaded in a fresh tab: `run` evaluates an expression in it, `close` ends the tab.
async function tab(port, url) {
  const target = await (await fetch(`http://127.0.0.1:${port}/json/new?about:blank`,
                                    { method: 'PUT' })).json();
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((done) => socket.addEventListener('open', done));
  let id = 0;
  const waiting = new Map(), events = [];
  socket.addEventListener('message', (message) => {
    const data = JSON.parse(message.data);
    if (data.id && waiting.has(data.id)) waiting.get(data.id)(data);
    else events.push(data);
  });
  const call = (method, params = {}) => new Promise((done) => {
    waiting.set(++id, done);
    socket.send(JSON.stringify({ id, method, params }));
  });
  await call('Page.enable');
  await call('Page.navigate', { url });
  while (!events.some((e) => e.method === 'Page.loadEventFired')) await sleep(20);
  const run = async (expression) => {
    const answer = (await call('Runtime.evaluate',
                               { expression, awaitPromise: true, returnByValue: true })).result;
    if (answer.exceptionDetails) throw new Error(JSON.stringify(answer.exceptionDetails));
    return answer.result.value;
  };
  const close = async () => {
    socket.close();
    await fetch(`http://127.0.0.1:${port}/json/close/${target.id}`);
  };
  return { run, close };
}

// One page in a fresh tab: the time to its first contentful paint, then each interaction.
async function measure(port, url) {
  const { run, close } = await tab(port, url);
  const paint = await run(`new Promise((done) => { const look = () => {
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      if (p) done(p.startTime); else setTimeout(look, 50); }; look(); })`);
  const times = await run(`(async () => {
      const frame = () => new Promise((done) =>
          requestAnimationFrame(() => requestAnimationFrame(done)));
      const time = async (act) => { const start = performance.now(); act(); await frame();
          return performance.now() - start; };
      // Pages of earlier versions made their headers clickable without buttons.
      const header = [...document.querySelectorAll('table.files thead th')]
          .find((th) => th.textContent.trim() === 'Size');
      const size = header.querySelector('button') || header;
      const box = document.querySelector('.filter input');
      const type = (text) => { box.value = text; box.dispatchEvent(new Event('input')); };
      // A visitor reads the page a moment before acting on it: the page's idle work is done,
      // which shows as two idle periods in a row that are left whole (50 ms).
      for (let quiet = 0, start = performance.now(); quiet < 2 && performance.now() - start < 20000;) {
        quiet = await new Promise((done) => requestIdleCallback((d) => done(d.timeRemaining() >= 49)))
            ? quiet + 1 : 0;
      }
      await frame();
      return { sort: await time(() => size.click()), again: await time(() => size.click()),
               keystroke: await time(() => type('7')), narrower: await time(() => type('77')),
               clear: await time(() => type('')) };
    })()`);
  await close();
  return { paint, ...times };
}

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

// The board's search on search.htm: from the submit to the frame that shows the first results,
// the first time (the pieces the query needs loaded from disk), then again, or `next` (the pieces
// loaded; a query asked again has what it found kept, another is worked out anew).
async function search(port, url, query, next = query) {
  const { run, close } = await tab(port, url);
  const value = await run(`(async () => {
      const frame = () => new Promise((done) =>
          requestAnimationFrame(() => requestAnimationFrame(done)));
      const form = document.getElementById('search-form'), box = document.getElementById('search-q');
      const status = document.getElementById('search-status');
      const ask = async (text) => {
        box.value = text; status.textContent = '';
        // The first results: the first row of a hit, or the status of none.
        const results = document.getElementById('results');
        const shown = new Promise((done) => {
          const watch = new MutationObserver(() => {
            if (results.querySelector('tbody tr') || /matches/.test(status.textContent)) {
              watch.disconnect();
              done();
            }
          });
          watch.observe(document.body, { childList: true, characterData: true, subtree: true });
        });
        const start = performance.now();
        form.requestSubmit();
        await shown;
        await frame();
        return performance.now() - start;
      };
      await frame();
      const whole = async () => {
        while (!/found|matches/.test(status.textContent)) await new Promise((d) => setTimeout(d, 5));
      };
      const cold = await ask(${JSON.stringify(query)});
      await whole();
      await ask('zzzz');
      const warm = await ask(${JSON.stringify(next)});
      await whole();
      return { cold, warm, said: status.textContent };
    })()`);
  await close();
  return value;
}

const pages = only === 'search' ? [] : [
  { name: 'all.htm, 20,000 rows', dir: board(2, 10000), page: 'site/all.htm', budget: 200 },
  { name: 'area page, 50,000 rows', dir: board(1, 50000), page: 'site/area1.htm', budget: 1000 },
];
const port = 9300 + Math.floor(Math.random() * 500);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tvprofile'));
const browser = spawn('taskset', ['-c', cpu, chromium, '--headless', '--disable-gpu',
                                  '--no-first-run', '--disable-background-networking',
                                  `--remote-debugging-port=${port}`, `--user-data-dir=${profile}`,
                                  ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
                                  'about:blank'], { stdio: 'ignore', detached: true });
try {
  const version = await devtools(port);
  console.log(`${version.Browser} on ${os.cpus()[0].model}, pinned to processor ${cpu}`);
  for (const { name, dir, page, budget } of only === 'search' ? [] : pages) {
    const runs = [];
    for (let i = 0; i < 5; ++i) runs.push(await measure(port, `file://${dir}/${page}`));
    const line = ['paint', 'sort', 'again', 'keystroke', 'narrower', 'clear']
        .map((k) => `${k} ${Math.round(median(runs.map((r) => r[k])))} ms`).join(', ');
    console.log(`${name}: ${line} (budget ${budget} ms each${budget > 200 ? ', first screen 2 s' : ''})`);
    fs.rmSync(dir, { recursive: true });
  }
  const dir = board(200, 1000);
  for (const query of ['tool board', 'file 7', 'tool n1', 'tool 12-1', 'F7N1*.ZIP', '*N99.ZIP']) {
    const runs = [];
    for (let i = 0; i < 5; ++i) runs.push(await search(port, `file://${dir}/site/search.htm`, query));
    console.log(`search.htm of 200,000 files, "${query}" (${runs[0].said}): ` +
                `${Math.round(median(runs.map((r) => r.cold)))} ms with the pieces read from disk, ` +
                `${Math.round(median(runs.map((r) => r.warm)))} ms with them loaded ` +
                '(budget 300 ms and 50 ms)');
  }
  // Another pattern that begins with a wildcard, once the first has loaded every piece of names.
  const runs = [];
  for (let i = 0; i < 5; ++i) {
    runs.push(await search(port, `file://${dir}/site/search.htm`, '*N99.ZIP', '*.Z?P'));
  }
  console.log(`search.htm of 200,000 files, "*.Z?P" after "*N99.ZIP" (${runs[0].said}): ` +
              `${Math.round(median(runs.map((r) => r.warm)))} ms (budget 50 ms)`);
  fs.rmSync(dir, { recursive: true });
} finally {
  // Chromium's helpers write to the profile until they end too: the whole group is stopped.
  const ended = new Promise((done) => browser.on('exit', done));
  process.kill(-browser.pid);
  await ended;
  await sleep(500);
  fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10 });
}
