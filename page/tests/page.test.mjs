// The page in a real browser (headless Chromium driven by puppeteer-core),
// opened from disk and from a static server on 127.0.0.1, against the
// command-line program: the same runs give the same console lines, target
// reports and maps, byte for byte.
//
// Setup builds the program (release preset) and the page (page preset) unless
// ORV_PROGRAM and ORV_PAGE_DIR name them; ORV_CHROMIUM names the browser when it
// is not "chromium" on PATH. The screenshots go to the page's build folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const EXAMPLES = path.join(ROOT, 'examples');
const PAGE_FILES = ['index.html', 'style.css', 'orv2kvar.js', 'sw.js', 'manifest.webmanifest', 'icon.svg'];
const CONTENT_TYPES = {
  html: 'text/html', css: 'text/css', js: 'text/javascript', webmanifest: 'application/manifest+json', svg: 'image/svg+xml',
};
const ESC = '\x1b';

let program;
let pageDir;
let scratch;
let server;
let serverPaths = [];
let browser;
const cli = {};  // what the command line gives for the runs the tests repeat

function build(preset) {
  const run = spawnSync('cmake', ['--workflow', '--preset', preset], { cwd: ROOT, encoding: 'utf8' });
  assert.equal(run.status, 0, `cmake --workflow --preset ${preset} failed:\n${run.stdout}${run.stderr}`);
}

function findChromium() {
  if (process.env.ORV_CHROMIUM) return process.env.ORV_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH; set ORV_CHROMIUM to the browser to use');
}

function lines(text) {
  const all = text.split('\n');
  if (all.at(-1) === '') all.pop();
  return all;
}

// Bytes as the page shows a name: UTF-8 when they are, otherwise one
// character a byte.
function shownBytes(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return Buffer.from(bytes).toString('latin1');
  }
}

const shownLines = (stdout) => lines(stdout.toString('latin1')).map((l) => shownBytes(Buffer.from(l, 'latin1')));

// The command line in `dir`, with `key` (or nothing) on standard input.
function runProgram(dir, args, key = '') {
  const run = spawnSync(program, args, { cwd: dir, input: key });
  if (run.error) throw run.error;
  return { status: run.status, console: lines(run.stdout.toString('utf8')), stdout: run.stdout };
}

function freshDir(name, files) {
  const dir = path.join(scratch, name);
  fs.mkdirSync(dir);
  for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
  return dir;
}

const example = (name) => fs.readFileSync(path.join(EXAMPLES, name));

// A later turn in which one unidentified planet is seen as an uninhabited
// one, with its size: the run writes that size into the map.
function revealing(turn1, planet, x, y, size) {
  const rows = turn1.toString('latin1').split('\r\n');
  const kept = rows.filter((row) => !new RegExp(`^${planet}\\s+\\S+\\s+\\S+\\s*$`).test(row));
  const at = kept.findIndex((row) => row.startsWith('Pebble ')) + 1;
  kept.splice(at, 0, `${planet.padEnd(8)}${x.padEnd(9)}${y.padEnd(9)}${size.padEnd(9)}1.50`);
  return Buffer.from(kept.join('\r\n'), 'latin1');
}
const withoutLine = (bytes, start) =>
  Buffer.from(bytes.toString('latin1').split('\n').filter((l) => !l.startsWith(start)).join('\n'), 'latin1');

before(async () => {
  program = path.resolve(process.env.ORV_PROGRAM || (build('release'), path.join(ROOT, 'build', 'release', 'orv2kvar')));
  pageDir = path.resolve(process.env.ORV_PAGE_DIR || (build('page'), path.join(ROOT, 'build', 'page', 'page')));
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-page-'));

  const turn0 = example('turn0.rep');
  const turn1 = example('turn1.rep');
  cli.files = {
    'turn0.rep': turn0,
    'turn1.rep': turn1,
    'noheader.rep': withoutLine(turn1, 'Orvane'),
    'moved.rep': Buffer.from(turn1.toString('latin1').replace('20.00    30.00', '21.00    30.00'), 'latin1'),
  };

  // Turn 0, then turn 1, then a report that does not fit the map.
  const game = freshDir('game', cli.files);
  cli.turn0 = runProgram(game, ['turn0.rep']);
  cli.report0 = fs.readFileSync(path.join(game, 'Human000.rep'));
  cli.map0 = fs.readFileSync(path.join(game, 'Alpha.map'));
  cli.turn1 = runProgram(game, ['turn1.rep']);
  cli.report1 = fs.readFileSync(path.join(game, 'Human001.rep'));
  cli.map1 = fs.readFileSync(path.join(game, 'Alpha.map'));
  fs.writeFileSync(path.join(game, 'Alpha.map'), cli.map0);
  cli.moved = runProgram(game, ['moved.rep']);
  assert.notEqual(cli.moved.status, 0);
  assert.deepEqual(fs.readFileSync(path.join(game, 'Alpha.map')), cli.map0);

  // Turn 1 with no map: ESC at the prompt, then any other key.
  const later = freshDir('later', { 'turn1.rep': turn1 });
  cli.stopped = runProgram(later, ['turn1.rep'], ESC);
  assert.deepEqual(fs.readdirSync(later), ['turn1.rep']);
  cli.continued = runProgram(later, ['turn1.rep'], 'y');
  cli.laterReport = fs.readFileSync(path.join(later, 'Human001.rep'));
  cli.laterMap = fs.readFileSync(path.join(later, 'Alpha.map'));

  const bad = freshDir('bad', { 'noheader.rep': cli.files['noheader.rep'] });
  cli.noHeader = runProgram(bad, ['noheader.rep']);
  assert.deepEqual(fs.readdirSync(bad), ['noheader.rep']);

  // Two games whose names differ in one byte that is not UTF-8, with maps
  // that differ: each later turn must find its own game's map.
  const renamed = (bytes, game) => Buffer.from(bytes.toString('latin1').replace(/Alpha/g, game), 'latin1');
  const moved = (bytes) => Buffer.from(bytes.toString('latin1').replace('20.00    30.00', '21.00    30.00'), 'latin1');
  cli.files['e9-0.rep'] = renamed(turn0, 'Alph\xe9');
  cli.files['e9-1.rep'] = renamed(turn1, 'Alph\xe9');
  cli.files['e8-0.rep'] = moved(renamed(turn0, 'Alph\xe8'));
  cli.files['e8-1.rep'] = moved(renamed(turn1, 'Alph\xe8'));
  const bytesGames = freshDir('bytes', cli.files);
  cli.bytesRuns = ['e9-0.rep', 'e8-0.rep', 'e9-1.rep', 'e8-1.rep'].map((name) => runProgram(bytesGames, [name]));
  for (const run of cli.bytesRuns) assert.equal(run.status, 0);

  // Races whose target names are UTF-8 or not: "Огромы" in CP1251; "Лю",
  // half a letter and "x", no UTF-8, so its five-byte prefix ends in half a
  // letter; "Zörgs" in UTF-8, its prefix five letters.
  cli.races = [];
  for (const [file, race] of [['race-cp1251.rep', Buffer.from([0xce, 0xe3, 0xf0, 0xee, 0xec, 0xfb])],
                              ['race-cut.rep', Buffer.concat([Buffer.from('Лю', 'utf8'), Buffer.from([0xd0]), Buffer.from('x')])],
                              ['race-utf8.rep', Buffer.from('Zörgs', 'utf8')]]) {
    cli.files[file] = Buffer.from(turn0.toString('latin1').replace(/Humans/g, race.toString('latin1')), 'latin1');
    const dir = freshDir(`dir-${file}`, { [file]: cli.files[file] });
    const run = runProgram(dir, [file]);
    const [target] = fs.readdirSync(dir, { encoding: 'buffer' }).filter((n) => n.toString('latin1').endsWith('000.rep'));
    cli.races.push({ file, run, targetBytes: fs.readFileSync(Buffer.concat([Buffer.from(dir + path.sep), target])), targetName: target });
  }

  // Two later turns that each learn one more planet of the same map: kept
  // both only when the runs take turns.
  cli.files['learns-dust.rep'] = revealing(turn1, 'Dust', '100.00', '20.00', '30.00');
  cli.files['learns-glow.rep'] = revealing(turn1, 'Glow', '180.00', '10.00', '40.00');
  const both = freshDir('both', { 'Alpha.map': cli.map0, ...cli.files });
  runProgram(both, ['learns-dust.rep']);
  runProgram(both, ['learns-glow.rep']);
  cli.mapBoth = fs.readFileSync(path.join(both, 'Alpha.map'));
  assert.ok(!cli.mapBoth.equals(cli.map1) && !cli.mapBoth.equals(cli.map0));
  // A later turn answered Continue with no map, then turn 0 on what it left.
  const promptFirst = freshDir('prompt-first', cli.files);
  cli.promptFirst = [runProgram(promptFirst, ['turn1.rep'], 'y'), runProgram(promptFirst, ['turn0.rep'])];
  cli.promptFirstMap = fs.readFileSync(path.join(promptFirst, 'Alpha.map'));

  // Two games of three turns each, dropped shuffled: Beta's turn 1 does not
  // fit its map, so Beta's turn 2 is left alone.
  const turnTwo = (bytes) => Buffer.from(bytes.toString('latin1').replace(' turn 1 Report', ' turn 2 Report'), 'latin1');
  const batch = {
    'alpha-0.rep': turn0, 'alpha-1.rep': turn1, 'alpha-2.rep': turnTwo(turn1),
    'beta-0.rep': renamed(turn0, 'Beta'), 'beta-1.rep': moved(renamed(turn1, 'Beta')), 'beta-2.rep': turnTwo(renamed(turn1, 'Beta')),
  };
  cli.batch = { files: batch, dropped: ['beta-2.rep', 'alpha-1.rep', 'beta-0.rep', 'alpha-2.rep', 'beta-1.rep', 'alpha-0.rep'] };
  const batchDir = freshDir('batch', batch);
  // The order of --each: the games in the order of their first report
  // (Beta's beta-2 before Alpha's alpha-1), each game's turns lower first.
  cli.batch.runs = ['beta-0.rep', 'beta-1.rep', 'alpha-0.rep', 'alpha-1.rep', 'alpha-2.rep'].map((file) => {
    const run = runProgram(batchDir, [file]);
    const target = run.status === 0 ? run.console.at(-1).replace('All done, result in ', '') : null;
    return { file, ...run, target, targetBytes: target && fs.readFileSync(path.join(batchDir, target)) };
  });
  cli.batch.maps = { Alpha: fs.readFileSync(path.join(batchDir, 'Alpha.map')), Beta: fs.readFileSync(path.join(batchDir, 'Beta.map')) };
  cli.files['gamma-1.rep'] = renamed(turn1, 'Gamma');
  cli.files['gamma-2.rep'] = turnTwo(renamed(turn1, 'Gamma'));
  cli.batch.gammaStopped = runProgram(freshDir('gamma', { 'gamma-1.rep': cli.files['gamma-1.rep'] }), ['gamma-1.rep'], ESC);
  assert.equal(cli.batch.gammaStopped.status, 4);

  // "Ålpha" in one byte (C5, not UTF-8) and in UTF-8 (C3 85): two games
  // shown alike, each to find its exported and imported map again.
  cli.shownAlike = [];
  for (const [label, game] of [['latin1', '\xc5lpha'], ['utf8', '\xc3\x85lpha']]) {
    const files = { [`${label}-0.rep`]: renamed(turn0, game), [`${label}-1.rep`]: renamed(turn1, game) };
    Object.assign(cli.files, files);
    const dir = freshDir(`alike-${label}`, files);
    runProgram(dir, [`${label}-0.rep`]);
    const mapName = fs.readdirSync(dir, { encoding: 'buffer' }).find((n) => n.toString('latin1').endsWith('.map'));
    const mapPath = Buffer.concat([Buffer.from(dir + path.sep), mapName]);
    const mapBefore = fs.readFileSync(mapPath);
    const later = runProgram(dir, [`${label}-1.rep`]);
    cli.shownAlike.push({ label, game, mapBefore, later, mapAfter: fs.readFileSync(mapPath),
                          report: fs.readFileSync(path.join(dir, 'Human001.rep')) });
  }

  for (const [name, bytes] of Object.entries(cli.files)) fs.writeFileSync(path.join(scratch, name), bytes);

  server = await servePage(serverPaths);
  browser = await launchBrowser();
});

// A static server of the page's files on 127.0.0.1, noting each path asked for.
async function servePage(paths) {
  const pageServer = http.createServer((req, res) => {
    paths.push(req.url);
    const name = req.url.replace(/^\//, '');
    if (!PAGE_FILES.includes(name)) {
      res.writeHead(404).end();
      return;
    }
    const type = CONTENT_TYPES[name.split('.').pop()];
    res.writeHead(200, { 'Content-Type': `${type}; charset=utf-8` }).end(fs.readFileSync(path.join(pageDir, name)));
  });
  await new Promise((resolve) => pageServer.listen(0, '127.0.0.1', resolve));
  return pageServer;
}

// Chromium with a profile of its own; `preferences` go into its profile first.
function launchBrowser(preferences = null) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-chromium-'));
  if (preferences) {
    fs.mkdirSync(path.join(userDataDir, 'Default'));
    fs.writeFileSync(path.join(userDataDir, 'Default', 'Preferences'), JSON.stringify(preferences));
  }
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium will not start as root with its sandbox; nobody else needs it off.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), args, userDataDir });
}

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

const ORIGINS = {
  disk: () => pathToFileURL(path.join(pageDir, 'index.html')).href,
  server: () => `http://127.0.0.1:${server.address().port}/index.html`,
};

// Checks what a page asked for and said; the pages' context is closed.
function watchPage(page, url) {
  const foreign = [];
  const errors = [];
  const base = url.slice(0, url.lastIndexOf('/') + 1);
  const own = new Set(PAGE_FILES.map((name) => base + name));
  page.setRequestInterception(true);
  page.on('request', (req) => {
    const address = req.url();
    if (own.has(address) || address.startsWith('blob:')) {
      req.continue();
    } else {
      foreign.push(address);
      req.abort();
    }
  });
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('workercreated', (worker) => {
    worker.on('console', (message) => {
      if (message.type() === 'error') errors.push(`worker: ${message.text()}`);
    });
    worker.on('error', (error) => errors.push(`worker: ${error.message}`));
  });
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return () => {
    assert.deepEqual(foreign, [], 'requests to anywhere but the page itself');
    assert.deepEqual(errors, [], 'errors in the page');
  };
}

// A new browser profile context (no stored maps), its downloads in a folder
// of its own, and every request checked: only the page's own files, and the
// blob: URLs that the page makes itself (its worker, its downloads).
// `before` runs in the page before its own script (to stand in for a
// browser that fails); `inBrowser` is another browser than the shared one.
async function openPage(origin = 'disk', { before = null, url = ORIGINS[origin](), inBrowser = browser } = {}) {
  const context = await inBrowser.createBrowserContext();
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const cdp = await inBrowser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  const page = await context.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  const checks = [watchPage(page, url)];
  await page.goto(url);
  return {
    page,
    context,
    downloads,
    // Another tab of the same browser profile, at the same page.
    async newTab() {
      const tab = await context.newPage();
      checks.push(watchPage(tab, url));
      await tab.goto(url);
      return tab;
    },
    async close() {
      for (const check of checks) check();
      await context.close();
    },
  };
}

async function runsEnded(page) {
  return Number(await page.$eval('#result', (e) => e.dataset.runs || '0'));
}

// Chooses `file` as the source report, sets the target name, presses Convert.
// Resolves at the prompt (when `prompted`) or when the run has ended.
async function startConversion(page, file, { target = '', prompted = false } = {}) {
  const ended = await runsEnded(page);
  await (await page.$('#source-file')).uploadFile(path.join(scratch, file));
  await page.$eval('#target-name', (e, value) => { e.value = value; }, target);
  await page.click('#convert-button');
  if (prompted) {
    await page.waitForSelector('#prompt-dialog[open]');
  } else {
    await waitForRun(page, ended);
  }
  return ended;
}

async function convert(page, file, options) {
  await startConversion(page, file, options);
  return shown(page);
}

// Polled by time, not by animation frame: a tab in the background draws no frames.
const POLL = { polling: 50 };

async function waitForRun(page, ended) {
  await page.waitForFunction((n) => Number(document.querySelector('#result').dataset.runs) > n, POLL, ended);
}

// What the page shows of the last run.
function shown(page) {
  return page.evaluate(() => {
    const consoleBox = document.querySelector('#console');
    const last = consoleBox.querySelector('.line:last-child');
    const offer = document.querySelector('#offer');
    return {
      console: consoleBox.textContent.split('\n').slice(0, -1),
      lastMark: last ? [...last.classList].filter((c) => c !== 'line').join(' ') : '',
      outcome: document.querySelector('#outcome').textContent,
      outcomeKind: [...document.querySelector('#outcome').classList].filter((c) => c !== 'outcome').join(' '),
      detail: document.querySelector('#outcome-detail').hidden ? null : document.querySelector('#outcome-detail').textContent,
      advice: document.querySelector('#advice').hidden ? null : document.querySelector('#advice').textContent,
      offered: offer.hidden ? null : document.querySelector('#download-target').download,
      offeredText: offer.hidden ? null : document.querySelector('#download-target').textContent,
      games: [...document.querySelectorAll('#games tbody tr')].map((row) =>
        [...row.cells].slice(0, 2).map((cell) => cell.textContent)),
    };
  });
}

// Waits for a download of `name` to be complete and takes it out of the folder.
async function downloaded(downloads, name) {
  const file = path.join(downloads, name);
  for (let i = 0; i < 200; i++) {
    const partial = fs.readdirSync(downloads).some((f) => f.endsWith('.crdownload'));
    if (fs.existsSync(file) && !partial) {
      const bytes = fs.readFileSync(file);
      fs.rmSync(file);
      return bytes;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no download of ${name}; the folder holds ${fs.readdirSync(downloads)}`);
}

async function downloadTarget(opened, name) {
  await opened.page.click('#download-target');
  return downloaded(opened.downloads, name);
}

async function exportMap(opened, game) {
  await opened.page.click(`#games tr[data-game="${game}"] button.export`);
  return downloaded(opened.downloads, `${game}.map`);
}

function assertSameBytes(actual, expected, what) {
  assert.ok(Buffer.from(actual).equals(Buffer.from(expected)), `${what}: not the command line's bytes`);
}

describe('the page against the command line', { timeout: 300000 }, () => {
  for (const origin of Object.keys(ORIGINS)) {
    test(`turn 0, then turn 1, opened from ${origin}`, async () => {
      const opened = await openPage(origin);
      const { page } = opened;

      let view = await convert(page, 'turn0.rep');
      assert.deepEqual(view.console, cli.turn0.console);
      assert.equal(view.lastMark, 'line-ok');
      assert.equal(view.offered, 'Human000.rep');
      assert.deepEqual(view.games, [['Alpha', String(cli.map0.length / 24)]]);
      assertSameBytes(await downloadTarget(opened, 'Human000.rep'), cli.report0, 'Human000.rep');
      assertSameBytes(await exportMap(opened, 'Alpha'), cli.map0, 'Alpha.map after turn 0');

      if (origin === 'disk') await checkScreenshots(page);

      view = await convert(page, 'turn1.rep');
      assert.deepEqual(view.console, cli.turn1.console);
      assert.equal(view.offered, 'Human001.rep');
      assertSameBytes(await downloadTarget(opened, 'Human001.rep'), cli.report1, 'Human001.rep');
      assertSameBytes(await exportMap(opened, 'Alpha'), cli.map1, 'Alpha.map after turn 1');
      await opened.close();
      if (origin === 'server') {
        const asked = new Set(serverPaths);
        for (const file of ['index.html', 'style.css', 'orv2kvar.js']) assert.ok(asked.has(`/${file}`), file);
        for (const address of asked) assert.ok(PAGE_FILES.includes(address.slice(1)), `asked for ${address}`);
      }
    });
  }

  // The other tests run the module built with SIMD (this browser has it);
  // a browser that validates no SIMD gets the plain one, with the same bytes.
  test('without WebAssembly\'s SIMD, the plain module: turn 0, then turn 1, the command line\'s bytes', async () => {
    const usual = await openPage();
    assert.equal(await usual.page.evaluate(() => converterBuild), 'simd', 'the module this browser runs');
    await usual.close();
    const opened = await openPage('disk', { before: () => { WebAssembly.validate = () => false; } });
    const { page } = opened;
    assert.equal(await page.evaluate(() => converterBuild), 'plain');
    let view = await convert(page, 'turn0.rep');
    assert.deepEqual(view.console, cli.turn0.console);
    assertSameBytes(await downloadTarget(opened, 'Human000.rep'), cli.report0, 'Human000.rep');
    view = await convert(page, 'turn1.rep');
    assert.deepEqual(view.console, cli.turn1.console);
    assertSameBytes(await downloadTarget(opened, 'Human001.rep'), cli.report1, 'Human001.rep');
    assertSameBytes(await exportMap(opened, 'Alpha'), cli.map1, 'Alpha.map after turn 1');
    await opened.close();
  });

  test('sizes in KB, MB and GB', async () => {
    const opened = await openPage();
    const cases = [[0, '0 bytes'], [1, '1 byte'], [999, '999 bytes'], [1000, '1.00 KB'], [12345, '12.3 KB'],
                   [999499, '999 KB'], [999500, '1.00 MB'], [209714590, '210 MB'], [2 ** 30 + 1, '1.07 GB']];
    const said = await opened.page.evaluate((sizes) => sizes.map(formatSize), cases.map(([bytes]) => bytes));
    assert.deepEqual(said, cases.map(([, text]) => text));
    await opened.close();
  });

  test('a map made by the command line, imported, then turn 1', async () => {
    const opened = await openPage();
    const { page } = opened;
    const imports = {
      'Alpha (1).map': cli.map0,
      'Beta.map': Buffer.alloc(50),
      'Gamma.map': Buffer.alloc(24 * 1001),
      'notes.txt': Buffer.alloc(24),
    };
    for (const [name, bytes] of Object.entries(imports)) fs.writeFileSync(path.join(scratch, name), bytes);
    const importFile = async (name) => {
      await (await page.$('#import-file')).uploadFile(path.join(scratch, name));
      await page.waitForFunction(() => document.querySelector('#maps-message').textContent !== '');
      const message = await page.$eval('#maps-message', (e) => ({ text: e.textContent, error: e.classList.contains('message-error') }));
      await page.$eval('#maps-message', (e) => { e.textContent = ''; });
      return message;
    };

    for (const [name, words] of [['Beta.map', /50 bytes are not whole records of 24 bytes/],
                                 ['Gamma.map', /1001 planets, more than a map can hold \(1000\)/],
                                 ['notes.txt', /not named as a map file is/]]) {
      const message = await importFile(name);
      assert.match(message.text, words);
      assert.ok(message.error);
    }
    assert.deepEqual((await shown(page)).games, []);

    const message = await importFile('Alpha (1).map');
    assert.equal(message.text, 'Imported the map of Alpha: 6 planets.');
    assert.deepEqual((await shown(page)).games, [['Alpha', '6']]);

    const view = await convert(page, 'turn1.rep');
    assert.deepEqual(view.console, cli.turn1.console);
    assertSameBytes(await downloadTarget(opened, 'Human001.rep'), cli.report1, 'Human001.rep');
    assertSameBytes(await exportMap(opened, 'Alpha'), cli.map1, 'Alpha.map');

    // Forget asks first: ESC keeps the map, the Forget button drops it.
    await page.click('#games tr[data-game="Alpha"] button.forget');
    await page.waitForSelector('#confirm-dialog[open]');
    await page.keyboard.press('Escape');
    assert.deepEqual((await shown(page)).games, [['Alpha', '6']]);
    await page.click('#games tr[data-game="Alpha"] button.forget');
    await page.waitForSelector('#confirm-dialog[open]');
    await page.click('#confirm-yes');
    await page.waitForFunction(() => document.querySelectorAll('#games tbody tr').length === 0);
    await opened.close();
  });

  test('reports with LF line ends whose header line lies past their first 64 KiB: their game found, as the command line finds it', async () => {
    const notes = Array.from({ length: 1500 }, (_, i) => `Note ${i} of the turn, carried over as it stands.`);
    const far = (bytes) => Buffer.from([...notes, bytes.toString('latin1')].join('\r\n').replaceAll('\r\n', '\n'), 'latin1');
    const opened = await openPage();
    const { page } = opened;
    await setMap(page, 'Alpha', cli.map0);
    // One that does not fit the map: the advice names its game. Then one
    // that does: converted, its map updated.
    for (const [name, report, fits] of [['far-moved.rep', 'moved.rep', false], ['far-turn1.rep', 'turn1.rep', true]]) {
      const bytes = far(cli.files[report]);
      assert.ok(bytes.indexOf('Orvane') > 64 * 1024);
      const dir = freshDir(`game-${name}`, { [name]: bytes, 'Alpha.map': cli.map0 });
      const expected = runProgram(dir, [name]);
      assert.equal(expected.status === 0, fits, name);
      fs.writeFileSync(path.join(scratch, name), bytes);
      const view = await convert(page, name);
      assert.deepEqual(view.console, expected.console, name);
      if (fits) {
        assertSameBytes(await downloadTarget(opened, 'Human001.rep'), fs.readFileSync(path.join(dir, 'Human001.rep')), 'Human001.rep');
      } else {
        assert.match(view.advice, /^In this browser: the stored map of Alpha does not fit this report\./);
      }
      assertSameBytes(await storedMap(page, 'Alpha'), fs.readFileSync(path.join(dir, 'Alpha.map')), `${name}: Alpha.map`);
    }
    await opened.close();
  });

  test('a later turn with no map: Stop (ESC) stores nothing, Continue builds the map', async () => {
    const opened = await openPage();
    const { page } = opened;
    const ended = await startConversion(page, 'turn1.rep', { prompted: true });
    // The dialog says what the prompt means, without its line about ESC (a
    // phone has no such key), and answers it with two buttons; the console
    // shows the command line's lines as they are, that one too.
    const asking = await page.evaluate(() => ({
      lines: document.querySelector('#prompt-lines').textContent,
      buttons: [...document.querySelectorAll('#prompt-dialog button')].map((b) => b.textContent),
    }));
    assert.equal(asking.lines, cli.stopped.console.slice(-4, -2).join('\n'));
    assert.deepEqual(asking.buttons, ['Build the map from this report', 'Stop']);
    assert.match(cli.stopped.console.at(-2), /ESC/);
    assert.deepEqual((await shown(page)).console, cli.stopped.console.slice(0, -1));
    await page.keyboard.press('Escape');
    await waitForRun(page, ended);
    let view = await shown(page);
    assert.deepEqual(view.console, cli.stopped.console);
    assert.equal(cli.stopped.status, 4);
    // Stop is the player's choice: shown as stopped, not as an error, in
    // words; the exit status is a detail.
    assert.equal(view.lastMark, 'line-stopped');
    assert.equal(view.outcomeKind, 'outcome-stopped');
    assert.equal(view.outcome, `Stopped at your answer, nothing converted: ${cli.stopped.console.at(-1)}`);
    assert.equal(view.detail, 'Exit status 4, as the command line\'s.');
    assert.equal(view.offered, null);
    assert.deepEqual(view.games, []);

    // Keyboard alone: Continue has the focus, Enter presses it.
    const again = await startConversion(page, 'turn1.rep', { prompted: true });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'prompt-continue');
    await page.keyboard.press('Enter');
    await waitForRun(page, again);
    view = await shown(page);
    assert.deepEqual(view.console, cli.continued.console);
    assertSameBytes(await downloadTarget(opened, 'Human001.rep'), cli.laterReport, 'Human001.rep');
    assertSameBytes(await exportMap(opened, 'Alpha'), cli.laterMap, 'Alpha.map');
    await opened.close();
  });

  test('a report without its header line, dropped outside the zone: its console line, nothing stored or offered', async () => {
    const opened = await openPage('server');
    const { page } = opened;
    const ended = await runsEnded(page);
    // The highlight stays on while the pointer crosses the zone's own text.
    const highlights = await page.evaluate(() => {
      const on = () => document.body.classList.contains('drop-active');
      const drag = (type, element) => element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true }));
      const zone = document.querySelector('#drop-zone');
      const label = zone.querySelector('label');
      const seen = [];
      drag('dragenter', zone); seen.push(on());
      drag('dragenter', label); drag('dragleave', zone); seen.push(on());
      drag('dragenter', zone); drag('dragleave', label); seen.push(on());
      drag('dragleave', zone); seen.push(on());
      return seen;
    });
    assert.deepEqual(highlights, [true, true, true, false]);
    await page.$eval('h1', (heading, name, base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const dataTransfer = new DataTransfer();
      dataTransfer.items.add(new File([bytes], name));
      heading.dispatchEvent(new DragEvent('drop', { dataTransfer, bubbles: true, cancelable: true }));
    }, 'noheader.rep', cli.files['noheader.rep'].toString('base64'));
    assert.match(await page.$eval('#source-chosen', (e) => e.textContent), /^Chosen: noheader\.rep /);
    // The file control names the dropped file too.
    assert.deepEqual(await page.$eval('#source-file', (e) => [...e.files].map((f) => f.name)), ['noheader.rep']);
    await page.click('#convert-button');
    await waitForRun(page, ended);
    const view = await shown(page);
    assert.deepEqual(view.console, cli.noHeader.console);
    assert.equal(view.console.at(-1), 'Normal report header not found (word#1=Orvane, #6=Report)');
    assert.equal(view.lastMark, 'line-error');
    assert.equal(view.offered, null);
    assert.deepEqual(view.games, []);
    await opened.close();
  });

  test('games whose names differ in a byte that is not UTF-8 keep maps of their own', async () => {
    const opened = await openPage();
    const { page } = opened;
    const runs = ['e9-0.rep', 'e8-0.rep', 'e9-1.rep', 'e8-1.rep'];
    for (let i = 0; i < runs.length; i++) {
      const view = await convert(page, runs[i]);
      assert.equal(view.lastMark, 'line-ok', `${runs[i]}: ${view.console.at(-1)}`);
      assert.equal(view.console.length, cli.bytesRuns[i].console.length, runs[i]);
      assert.equal(view.console.at(-1), cli.bytesRuns[i].console.at(-1), runs[i]);
    }
    assert.equal((await shown(page)).games.length, 2);
    await opened.close();
  });

  test('target names: UTF-8 as UTF-8, any other one character a byte', async () => {
    const opened = await openPage();
    const { page } = opened;
    const expectedNames = ['Îãðîì000.rep', 'Ð\x9BÑ\x8EÐ000.rep', 'Zörgs000.rep'];
    for (const [i, race] of cli.races.entries()) {
      assert.equal(shownBytes(race.targetName), expectedNames[i], 'the test\'s own reading');
      const view = await convert(page, race.file);
      assert.equal(view.lastMark, 'line-ok', `${race.file}: ${view.console.at(-1)}`);
      assert.deepEqual(view.console, shownLines(race.run.stdout), race.file);
      assert.equal(view.offered, expectedNames[i]);
      // Chromium saves a control character of a download's name (here the
      // C1 codes 0x9B and 0x8E) as "_".
      const saved = expectedNames[i].replace(/[\x00-\x1f\x7f-\x9f]/g, '_');
      assertSameBytes(await downloadTarget(opened, saved), race.targetBytes, race.file);
      await page.click(`#games tr[data-game="Alpha"] button.forget`);
      await page.waitForSelector('#confirm-dialog[open]');
      await page.click('#confirm-yes');
      await page.waitForFunction(() => document.querySelectorAll('#games tbody tr').length === 0);
    }
    await opened.close();
  });

  test('a failed later run leaves the stored map as it was, with advice for a browser', async () => {
    const opened = await openPage();
    const { page } = opened;
    let view = await convert(page, 'turn0.rep');
    assert.equal(view.advice, null);
    // A message about maps from before goes when a run starts.
    await page.$eval('#maps-message', (e) => { e.textContent = 'an old message'; });
    view = await convert(page, 'moved.rep');
    assert.equal(await page.$eval('#maps-message', (e) => e.textContent), '');
    assert.deepEqual(view.console, cli.moved.console);
    assert.equal(view.console.at(-1), 'Map incorrect; try doing the same in a clean directory.');
    assert.equal(view.lastMark, 'line-error');
    assert.equal(view.offered, null);
    assert.match(view.advice, /^In this browser: the stored map of Alpha does not fit this report\. .*forget it, then convert the game's turn-0 report/);
    assertSameBytes(await exportMap(opened, 'Alpha'), cli.map0, 'Alpha.map');
    await checkScreenshots(page, 'advice');
    // The advice is for that run only.
    view = await convert(page, 'turn1.rep');
    assert.equal(view.advice, null);
    await opened.close();
  });

  test('the keyboard alone: choose, convert, download', async () => {
    const opened = await openPage();
    const { page } = opened;
    const ended = await runsEnded(page);
    // The first stop of Tab is the file field; Space opens its chooser.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'source-file');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press('Space')]);
    await chooser.accept([path.join(scratch, 'turn0.rep')]);
    await page.keyboard.press('Tab');
    await page.keyboard.type('mine.rep');
    await page.keyboard.press('Enter');
    await waitForRun(page, ended);
    const view = await shown(page);
    assert.equal(view.offered, 'mine.rep');
    await page.focus('#download-target');
    await page.keyboard.press('Enter');
    assertSameBytes(await downloaded(opened.downloads, 'mine.rep'), cli.report0, 'mine.rep');
    await opened.close();
  });
});

// A screenshot after a conversion, at desktop and at phone width, saved in
// the page's build folder: not blank, and nothing wider than a phone.
async function checkScreenshots(page, what = 'converted') {
  for (const [name, width] of [[`page-${what}.png`, 1280], [`page-${what}-phone.png`, 360]]) {
    await page.setViewport({ width, height: 900 });
    const file = path.join(path.dirname(pageDir), name);
    await page.screenshot({ path: file, fullPage: true });
    const image = decodePng(fs.readFileSync(file));
    assert.ok(image.distinctColours > 20, `${name} looks blank: ${image.distinctColours} colours`);
    assert.ok(image.shareOfCommonest < 0.95, `${name} looks blank: one colour covers most of it`);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${name}: the page is ${overflow} px wider than the window`);
  }
  await page.setViewport({ width: 800, height: 600 });
}

// The page's own functions, reached from a test: stores and reads maps as
// a run does.
function setMap(page, game, bytes) {
  return page.evaluate(async (name, base64) => {
    if (base64 === null) await forgetMap(name);
    else await storeMap(name, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
  }, game, bytes === null ? null : Buffer.from(bytes).toString('base64'));
}

async function storedMap(page, game) {
  const base64 = await page.evaluate(async (name) => {
    const bytes = (await readAllMaps()).maps.get(name);
    return bytes ? btoa(String.fromCharCode(...bytes)) : null;
  }, game);
  return base64 === null ? null : Buffer.from(base64, 'base64');
}

// Every text the status line shows from now on, kept in the page.
function recordOutcomes(page) {
  return page.evaluate(() => {
    window.outcomesSeen = [];
    new MutationObserver(() => window.outcomesSeen.push(document.querySelector('#outcome').textContent))
      .observe(document.querySelector('#outcome'), { childList: true, characterData: true, subtree: true });
  });
}

describe('the page as players use it', { timeout: 300000 }, () => {
  test('served, the page installs: its service worker keeps its files and it opens with the network off', async () => {
    const paths = [];
    const ownServer = await servePage(paths);
    const url = `http://127.0.0.1:${ownServer.address().port}/index.html`;
    // The profile's own context: installing is not offered in a private one.
    const page = await browser.defaultBrowserContext().newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    try {
      await page.goto(url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, POLL);
      const cdp = await page.createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      assert.match(manifest.url, /\/manifest\.webmanifest$/);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      await page.evaluate(async () => {
        const cache = await caches.open('orv2kvar-page');
        for (;;) {
          if ((await cache.keys()).length >= 5) return;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      });

      // The network off: the server is gone, and the page still opens and converts.
      await new Promise((resolve) => { ownServer.close(resolve); ownServer.closeAllConnections(); });
      await page.reload();
      assert.equal(await page.$eval('h1', (e) => e.textContent), 'orv2kvar');
      const view = await convert(page, 'turn0.rep');
      assert.deepEqual(view.console, cli.turn0.console);
      for (const address of new Set(paths)) assert.ok(PAGE_FILES.includes(address.slice(1)), `asked for ${address}`);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
      ownServer.close();
    }

    // From disk: no manifest, no service worker, as before.
    const opened = await openPage('disk');
    assert.equal(await opened.page.$('link[rel="manifest"]'), null);
    assert.equal(await opened.page.evaluate(() => navigator.serviceWorker?.controller ?? null), null);
    await opened.close();
  });

  test('several reports dropped at once convert in turn order, each as the command line converts it', async () => {
    const opened = await openPage();
    const { page } = opened;
    const { files, dropped, runs, maps } = cli.batch;
    await page.$eval('#target-name', (e) => { e.value = 'mine.rep'; });
    const ended = await runsEnded(page);
    await page.$eval('main', (main, reports) => {
      const dataTransfer = new DataTransfer();
      for (const [name, base64] of reports) {
        dataTransfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      }
      main.dispatchEvent(new DragEvent('drop', { dataTransfer, bubbles: true, cancelable: true }));
    }, dropped.map((name) => [name, files[name].toString('base64')]));
    assert.equal(await page.$eval('#source-chosen', (e) => e.textContent), `Chosen: 6 reports: ${dropped.join(', ')}`);
    await page.click('#convert-button');
    await waitForRun(page, ended);

    const listed = await page.$$eval('#runs li', (items) => items.map((item) => ({
      file: item.querySelector('strong').textContent,
      outcome: item.querySelector('.run-outcome').textContent,
      target: item.querySelector('.run-target')?.download ?? null,
    })));
    const stop = runs[1];
    const entry = (run) => ({
      file: run.file,
      outcome: `${run.status === 0 ? 'Done' : 'Not converted'}: ${run.console.at(-1)}`,
      target: run.target,
    });
    assert.deepEqual(listed, [
      ...runs.slice(0, 2).map(entry),
      { file: 'beta-2.rep', outcome: "Not converted: beta-1.rep stopped this game's later reports", target: null },
      ...runs.slice(2).map(entry),
    ]);
    const view = await shown(page);
    assert.equal(view.outcome,
                 `4 of 6 reports converted; beta-1.rep: Not converted: ${stop.console.at(-1)}`);
    assert.equal(view.detail, `beta-1.rep: Exit status ${stop.status}, as the command line's.`);
    // The console holds each report's lines under its name, in the order of
    // the runs; the report left alone has none.
    assert.deepEqual(view.console, runs.flatMap((run, i) => [...(i > 0 ? [''] : []), run.file, ...run.console]));
    assert.deepEqual(await page.$$eval('#console .console-name', (names) => names.map((n) => n.textContent)),
                     runs.map((run) => run.file));
    assert.match(view.advice, /the stored map of Beta does not fit beta-1\.rep/);
    assert.equal(view.offered, null, 'the downloads are in the list only');
    assert.deepEqual(await page.$$eval('#runs li', (items) => items.map((item) => item.querySelector('details pre')?.textContent ?? null)),
                     [...runs.slice(0, 2).map((run) => run.console.join('\n')), null,
                      ...runs.slice(2).map((run) => run.console.join('\n'))]);
    const links = await page.$$('#runs .run-target');
    const converted = runs.filter((run) => run.target !== null);
    assert.equal(links.length, converted.length);
    for (const [i, link] of links.entries()) {
      await link.click();
      assertSameBytes(await downloaded(opened.downloads, converted[i].target), converted[i].targetBytes, converted[i].file);
    }
    for (const [game, bytes] of Object.entries(maps)) assertSameBytes(await storedMap(page, game), bytes, `${game}.map`);
    await checkScreenshots(page, 'several');

    // A game without a map: its later turn asks, Stop leaves the turn after it alone.
    await (await page.$('#source-file')).uploadFile(path.join(scratch, 'gamma-2.rep'), path.join(scratch, 'gamma-1.rep'));
    const asked = await runsEnded(page);
    await page.click('#convert-button');
    await page.waitForSelector('#prompt-dialog[open]');
    await page.keyboard.press('Escape');
    await waitForRun(page, asked);
    assert.deepEqual(await page.$$eval('#runs li', (items) => items.map((item) => item.querySelector('.run-outcome').textContent)), [
      `Stopped at your answer, nothing converted: ${cli.batch.gammaStopped.console.at(-1)}`,
      "Not converted: gamma-1.rep stopped this game's later reports",
    ]);
    await opened.close();
  });

  test('a large report shows the progress indicator until its run ends, the last run\'s lines gone', async () => {
    // Turn 0 with some 40 MB of messages.
    const rows = cli.files['turn0.rep'].toString('latin1').split('\r\n');
    const at = rows.findIndex((row) => row.startsWith('Welcome to Orvane')) + 1;
    const padding = Array.from({ length: 600000 }, (_, i) => `Message ${i} of the long turn, carried over as it stands.`);
    const text = [...rows.slice(0, at), padding.join('\r\n'), ...rows.slice(at)].join('\r\n');
    const dir = freshDir('large', { 'large.rep': Buffer.from(text, 'latin1') });
    const expected = runProgram(dir, ['large.rep']);
    assert.equal(expected.status, 0);
    fs.copyFileSync(path.join(dir, 'large.rep'), path.join(scratch, 'large.rep'));

    const opened = await openPage();
    const { page } = opened;
    assert.equal(await page.$eval('#progress', (e) => e.hidden), true);
    // A run before it (of another game): its lines and its status go as
    // the next run starts.
    await convert(page, 'e9-0.rep');
    await page.evaluate(() => {
      window.progressShown = null;
      const progress = document.querySelector('#progress');
      new MutationObserver(() => {
        if (!progress.hidden && window.progressShown === null) {
          window.progressShown = { console: document.querySelector('#console').textContent,
                                   outcome: document.querySelector('#outcome').textContent };
        }
      }).observe(progress, { attributes: true });
    });
    const view = await convert(page, 'large.rep');
    assert.deepEqual(view.console, expected.console);
    assert.equal(view.offeredText, `Download Human000.rep (${(fs.statSync(path.join(dir, 'Human000.rep')).size / 1e6).toFixed(1)} MB)`);
    const during = await page.evaluate(() => window.progressShown);
    assert.ok(during, 'no progress shown');
    assert.equal(during.console, '');
    assert.doesNotMatch(during.outcome, /^Done/);
    assert.equal(await page.$eval('#progress', (e) => e.hidden), true);
    assertSameBytes(await downloadTarget(opened, 'Human000.rep'), fs.readFileSync(path.join(dir, 'Human000.rep')), 'Human000.rep');
    fs.rmSync(path.join(scratch, 'large.rep'));
    await opened.close();
  });

  test('the heavy and 20 MB reports: the command line\'s bytes, and the time taken against it (logged)', async () => {
    // The report generator, as the benchmarks make these reports: ORV_ORVGEN,
    // or built here from its one source file.
    let orvgen = process.env.ORV_ORVGEN;
    if (!orvgen) {
      orvgen = path.join(scratch, 'orvgen');
      const built = spawnSync('c++', ['-O2', '-std=c++20', '-o', orvgen, path.join(ROOT, 'tools', 'orvgen.cc')], { encoding: 'utf8' });
      assert.equal(built.status, 0, `building orvgen failed:\n${built.stderr}`);
    }
    const generate = (file, args) => {
      const run = spawnSync(orvgen, [...args, '-o', path.join(scratch, file)], { encoding: 'utf8' });
      assert.equal(run.status, 0, `orvgen ${args.join(' ')}:\n${run.stderr}`);
    };
    const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
    const RUNS = 5;
    // The 20 MB report's own groups at planets numbered at random, from the
    // clock: its target differs from run to run, on the command line too.
    const reports = [
      { name: 'heavy', game: 'Heavy', args: ['--seed', '1', '--planets', '1000', '--races', '40', '--game', 'Heavy'], later: ['--groups', '44000'], exact: true },
      { name: 'stress20', game: 'Bench', args: ['--seed', '1', '--planets', '1000', '--races', '25', '--game', 'Bench'], later: ['--stress-mb', '20'], exact: false },
    ];
    const opened = await openPage();
    const { page } = opened;
    for (const { name, game, args, later, exact } of reports) {
      generate(`${name}-0.rep`, [...args, '--turn', '0']);
      generate(`${name}.rep`, [...args, '--turn', '12', ...later]);
      // The command line: turn 0 builds the map, the later turn's first run
      // teaches it that turn; the timed runs start from that map, as a game
      // past its first later turn does, each writing its target anew.
      const dir = freshDir(`timed-${name}`, {});
      runProgram(dir, [path.join(scratch, `${name}-0.rep`)]);
      const first = runProgram(dir, [path.join(scratch, `${name}.rep`)]);
      assert.equal(first.status, 0, name);
      const targetName = first.console.at(-1).replace('All done, result in ', '');
      const target = fs.readFileSync(path.join(dir, targetName));
      const map = fs.readFileSync(path.join(dir, `${game}.map`));
      const cliTimes = [];
      for (let i = 0; i < RUNS; i++) {
        fs.rmSync(path.join(dir, targetName));
        const start = process.hrtime.bigint();
        const run = runProgram(dir, [path.join(scratch, `${name}.rep`)]);
        cliTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
        assert.equal(run.status, 0, name);
      }

      // The page, from the same map: from Convert to the target offered.
      await setMap(page, game, map);
      let view = await convert(page, `${name}.rep`);
      assert.deepEqual(view.console, first.console, name);
      const offered = await downloadTarget(opened, targetName);
      if (exact) assertSameBytes(offered, target, `${name}: ${targetName}`);
      const pageTimes = [];
      for (let i = 0; i < RUNS; i++) {
        const ended = await runsEnded(page);
        await page.evaluate(() => {
          const link = document.querySelector('#download-target');
          window.offeredAfter = new Promise((resolve) => {
            const start = performance.now();
            new MutationObserver((_, observer) => {
              observer.disconnect();
              resolve(performance.now() - start);
            }).observe(link, { attributes: true, attributeFilter: ['href'] });
            document.querySelector('#convert-form').requestSubmit();
          });
        });
        await waitForRun(page, ended);
        pageTimes.push(await page.evaluate(() => window.offeredAfter));
        view = await shown(page);
        assert.equal(view.lastMark, 'line-ok', name);
      }
      assertSameBytes(await storedMap(page, game), map, `${name}: ${game}.map`);
      const mb = fs.statSync(path.join(scratch, `${name}.rep`)).size / 2 ** 20;
      const [p, c] = [median(pageTimes), median(cliTimes)];
      console.log(`the page's time, ${name} (${mb.toFixed(2)} MB): ${p.toFixed(1)} ms from Convert to the target ` +
                  `offered, the command line ${c.toFixed(1)} ms (medians of ${RUNS}): ${(p / c).toFixed(2)}x; ` +
                  `page ${pageTimes.map((t) => t.toFixed(0)).join(' ')}, command line ${cliTimes.map((t) => t.toFixed(0)).join(' ')}`);
      fs.rmSync(path.join(scratch, `${name}.rep`));
    }
    await opened.close();
  });

  test('a file that changed on disk is said and cleared; one refused for its size is cleared too, and read anew when chosen again', async () => {
    const opened = await openPage();
    const { page } = opened;
    const file = path.join(scratch, 'changing.rep');
    fs.writeFileSync(file, cli.files['turn0.rep']);
    let view = await convert(page, 'changing.rep');
    assert.equal(view.lastMark, 'line-ok');
    fs.writeFileSync(file, cli.files['turn1.rep']);
    const ended = await runsEnded(page);
    await page.click('#convert-button');
    await waitForRun(page, ended);
    view = await shown(page);
    assert.equal(view.outcome, 'changing.rep changed or cannot be read; choose it again');
    assert.equal(view.outcomeKind, 'outcome-error');
    const choice = () => page.evaluate(() => ({
      files: document.querySelector('#source-file').files.length,
      chosen: document.querySelector('#source-chosen').textContent,
    }));
    assert.deepEqual(await choice(), { files: 0, chosen: '' });
    // Chosen again, it converts as it now is.
    view = await convert(page, 'changing.rep');
    assert.deepEqual(view.console, cli.turn1.console);

    // Refused before it is read: one over 1 GiB as the command line refuses
    // it; a mail message over the page's own limit with that limit and the
    // command line named. Each is cleared, then cut to a report and chosen
    // again: converted as it now is.
    const hugeDir = freshDir('huge', {});
    const huge = path.join(hugeDir, 'huge.rep');
    fs.closeSync(fs.openSync(huge, 'w'));
    fs.truncateSync(huge, 2 ** 30 + 1);
    const expected = runProgram(hugeDir, ['huge.rep']);
    assert.equal(expected.status, 74);
    const banner = expected.console.slice(0, -1);
    const mailStart = 'From: turns@orvane.example\r\nSubject: turn 0\r\n\r\n';
    const cases = [
      { name: 'huge.rep', start: '', size: 2 ** 30 + 1, chosen: 'Chosen: huge.rep (1.07 GB)', line: expected.console.at(-1) },
      { name: 'big mail.eml', start: mailStart, size: 890e6 + 1, chosen: 'Chosen: big mail.eml (890 MB)',
        line: "Cannot convert big mail.eml in this page: a mail message larger than 890 MB does not fit in its memory; " +
              "convert it with the command line: orv2kvar 'big mail.eml'" },
    ];
    for (const { name, start, size, chosen, line } of cases) {
      const bytes = path.join(scratch, name);
      fs.writeFileSync(bytes, start);
      fs.truncateSync(bytes, size);
      await (await page.$('#source-file')).uploadFile(bytes);
      assert.equal((await choice()).chosen, chosen);
      const before = await runsEnded(page);
      await page.click('#convert-button');
      await waitForRun(page, before);
      view = await shown(page);
      assert.deepEqual(view.console, [...banner, line], name);
      assert.equal(view.outcome, `Not converted: ${line}`, name);
      assert.equal(view.detail, 'Exit status 74, as the command line\'s.', name);
      assert.deepEqual(await choice(), { files: 0, chosen: '' }, name);
      fs.writeFileSync(bytes, cli.files['turn1.rep']);
      view = await convert(page, name);
      assert.deepEqual(view.console, cli.turn1.console, name);
      fs.rmSync(bytes);
    }
    // Below the limit, a mail message is read and converted.
    const mail = path.join(scratch, 'turn1.eml');
    fs.writeFileSync(mail, Buffer.concat([Buffer.from(mailStart), cli.files['turn1.rep']]));
    view = await convert(page, 'turn1.eml');
    assert.deepEqual(view.console.at(-1), cli.turn1.console.at(-1));
    await opened.close();
  });

  test('keyboard and screen readers: focus, roles, descriptions, live regions, edges', async () => {
    const opened = await openPage();
    const { page } = opened;
    const find = (node, test) => {
      if (test(node)) return node;
      for (const child of node.children || []) {
        const found = find(child, test);
        if (found) return found;
      }
      return null;
    };
    const tree = () => page.accessibility.snapshot({ interestingOnly: false });

    // The live regions are there before anything is said in them.
    let root = await tree();
    assert.ok(find(root, (n) => n.role === 'status'), 'no status region at load');
    const log = find(root, (n) => n.role === 'log');
    assert.ok(log, 'no log region at load');
    assert.equal(log.name, 'Console');

    // Every control's edge (or its face, when it has no edge) against what is
    // behind it: at least 3:1.
    const weak = await page.evaluate(() => {
      const rgb = (colour) => colour.match(/[\d.]+/g).map(Number);
      const luminance = ([r, g, b]) => [r, g, b].map((c) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
      const ratio = (a, b) => {
        const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      const behind = (element) => {
        for (let e = element.parentElement; e; e = e.parentElement) {
          const colour = rgb(getComputedStyle(e).backgroundColor);
          if (colour.length < 4 || colour[3] > 0) return colour.slice(0, 3);
        }
        return [255, 255, 255];
      };
      const found = [];
      const checked = [];
      for (const control of document.querySelectorAll('input, button')) {
        const style = getComputedStyle(control);
        const edge = rgb(parseFloat(style.borderTopWidth) > 0 ? style.borderTopColor : style.backgroundColor);
        if (edge.length === 4 && edge[3] === 0) continue;
        const name = control.id || control.className;
        checked.push(name);
        const r = ratio(edge.slice(0, 3), behind(control));
        if (r < 3) found.push(`${name}: ${r.toFixed(2)}`);
      }
      return { found, checked };
    });
    assert.deepEqual(weak.found, []);
    for (const id of ['source-file', 'target-name', 'convert-button', 'import-file']) assert.ok(weak.checked.includes(id), id);

    // After a run the focus is on its result: the download, or the status
    // line, which says why.
    let view = await convert(page, 'turn0.rep');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'download-target');
    assert.equal(view.outcome, `Done: ${cli.turn0.console.at(-1)}`);
    assert.equal(view.detail, 'Exit status 0, as the command line\'s.');
    view = await convert(page, 'noheader.rep');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'outcome');
    assert.equal(view.outcome, `Not converted: ${cli.noHeader.console.at(-1)}`);
    assert.equal(view.detail, `Exit status ${cli.noHeader.status}, as the command line's.`);

    // Forget's question opens on "Keep it": Enter keeps the map.
    await page.click('#games tr[data-game="Alpha"] button.forget');
    await page.waitForSelector('#confirm-dialog[open]');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'confirm-no');
    root = await tree();
    const question = find(root, (n) => n.role === 'dialog');
    assert.equal(question.name, 'Forget the map of Alpha?');
    assert.equal(question.description, 'Its planet numbers are lost unless you exported Alpha.map.');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#confirm-dialog:not([open])');
    assert.deepEqual((await shown(page)).games, [['Alpha', '6']]);

    // The prompt is described by what the program asks.
    await setMap(page, 'Alpha', null);
    await startConversion(page, 'turn1.rep', { prompted: true });
    root = await tree();
    const prompt = find(root, (n) => n.role === 'dialog');
    assert.equal(prompt.name, 'This report is not of turn 0');
    assert.ok(prompt.description.startsWith(cli.stopped.console.slice(-4, -2).join(' ')), prompt.description);
    await page.keyboard.press('Escape');
    await opened.close();
  });

  test('a map exported and imported again is found by its game, whatever the bytes of its name', async () => {
    for (const { label, game, mapBefore, later, mapAfter, report } of cli.shownAlike) {
      const opened = await openPage();
      const { page } = opened;
      let view = await convert(page, `${label}-0.rep`);
      assert.equal(view.lastMark, 'line-ok', label);
      assert.deepEqual(view.games, [['Ålpha', String(mapBefore.length / 24)]], label);
      await page.click(`#games tr[data-game="${game}"] button.export`);
      const exported = await downloaded(opened.downloads, 'Ålpha.map');
      assertSameBytes(exported, mapBefore, `${label}: Ålpha.map`);
      await setMap(page, game, null);
      await page.reload();

      const file = path.join(scratch, `Ålpha.map`);
      fs.writeFileSync(file, exported);
      await (await page.$('#import-file')).uploadFile(file);
      await page.waitForFunction(() => document.querySelector('#maps-message').textContent !== '', POLL);
      assert.equal(await page.$eval('#maps-message', (e) => e.textContent), 'Imported the map of Ålpha: 6 planets.');

      view = await convert(page, `${label}-1.rep`);
      assert.deepEqual(view.console, shownLines(later.stdout), label);
      assertSameBytes(await downloadTarget(opened, 'Human001.rep'), report, `${label}: Human001.rep`);
      assertSameBytes(await storedMap(page, game), mapAfter, `${label}: the map after turn 1`);
      assert.deepEqual(view.games, [['Ålpha', String(mapAfter.length / 24)]], label);
      await opened.close();
    }
  });

  test('a map that cannot be kept: said in the status line, offered for download, never "Done" first; persistence asked once', async () => {
    // As Chromium's own quota error: no message, only a name.
    const failingPut = () => {
      IDBObjectStore.prototype.put = function put() {
        throw new DOMException('', 'QuotaExceededError');
      };
    };
    const blocked = await launchBrowser({ profile: { default_content_setting_values: { cookies: 2 } } });
    const cases = [
      ['site data blocked', { inBrowser: blocked }, /.+/],
      ['a failing put', { before: failingPut }, /^QuotaExceededError$/],
      // The browser's own store, out of room.
      ['no quota left', { quota: 1 }, /.+/],
    ];
    try {
      for (const [what, options, reason] of cases) {
        const opened = await openPage('server', options);
        const { page } = opened;
        if (options.quota !== undefined) {
          const cdp = await page.createCDPSession();
          await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(page.url()).origin, quotaSize: options.quota });
        }
        await recordOutcomes(page);
        const view = await convert(page, 'turn0.rep');
        assert.deepEqual(view.console, cli.turn0.console, what);
        assert.equal(view.outcomeKind, 'outcome-warning', what);
        const said = /^Converted, but the map could not be kept in this browser \((.*)\): download Alpha\.map and import it next time$/.exec(view.outcome);
        assert.ok(said, `${what}: ${view.outcome}`);
        assert.match(said[1], reason, what);
        assert.deepEqual((await page.evaluate(() => window.outcomesSeen)).filter((text) => text.startsWith('Done')), [], what);
        assert.deepEqual(view.games, [], what);
        assertSameBytes(await downloadTarget(opened, 'Human000.rep'), cli.report0, `${what}: Human000.rep`);
        await page.click('#download-map');
        const map = await downloaded(opened.downloads, 'Alpha.map');
        assertSameBytes(map, cli.map0, `${what}: Alpha.map`);
        // Imported, it cannot be kept either, and the page says why.
        if (options.inBrowser === undefined) {
          const file = path.join(scratch, 'Alpha.map');
          fs.writeFileSync(file, map);
          await (await page.$('#import-file')).uploadFile(file);
          await page.waitForFunction(() => document.querySelector('#maps-message').textContent !== '', POLL);
          const message = await page.$eval('#maps-message', (e) => e.textContent);
          assert.match(message, /^The map of Alpha could not be stored: \S/, what);
          fs.rmSync(file);
        }
        if (options.before) await checkScreenshots(page, 'not-kept');
        await opened.close();
      }
    } finally {
      await blocked.close();
    }

    const countPersist = () => {
      window.persistAsked = 0;
      navigator.storage.persist = async () => { window.persistAsked++; return false; };
      navigator.storage.persisted = async () => false;
    };
    const opened = await openPage('disk', { before: countPersist });
    assert.equal(await opened.page.evaluate(() => window.persistAsked), 0);
    await convert(opened.page, 'turn0.rep');
    await convert(opened.page, 'turn1.rep');
    assert.equal(await opened.page.evaluate(() => window.persistAsked), 1);
    await opened.close();
  });

  test('two tabs converting one game at the same instant take turns: both updates kept', async () => {
    const opened = await openPage('server');
    const tabs = [opened.page, await opened.newTab()];
    const files = ['learns-dust.rep', 'learns-glow.rep'];
    let kept = 0;
    let waited = 0;
    const tries = 10;
    for (let i = 0; i < tries; i++) {
      await setMap(tabs[0], 'Alpha', cli.map0);
      const ended = [];
      for (const [t, tab] of tabs.entries()) {
        await (await tab.$('#source-file')).uploadFile(path.join(scratch, files[(t + i) % 2]));
        await recordOutcomes(tab);
        ended.push(await runsEnded(tab));
      }
      const at = Date.now() + 200;
      await Promise.all(tabs.map((tab) => tab.evaluate((when) => {
        setTimeout(() => document.querySelector('#convert-form').requestSubmit(), when - Date.now());
      }, at)));
      for (const [t, tab] of tabs.entries()) await waitForRun(tab, ended[t]);
      for (const tab of tabs) assert.equal((await shown(tab)).lastMark, 'line-ok');
      if ((await storedMap(tabs[0], 'Alpha')).equals(cli.mapBoth)) kept++;
      for (const tab of tabs) {
        const seen = await tab.evaluate(() => window.outcomesSeen);
        if (seen.includes('Waiting for another tab converting Alpha')) waited++;
      }
    }
    console.log(`two tabs: both updates kept in ${kept} of ${tries} tries; a tab waited in ${waited}`);
    assert.equal(kept, tries);
    assert.ok(waited > 0, 'no tab ever waited for the other');

    // A prompt left open holds the game: the other tab waits for the answer,
    // then converts on the map the first one left.
    await setMap(tabs[0], 'Alpha', null);
    await tabs[0].bringToFront();
    const first = await startConversion(tabs[0], 'turn1.rep', { prompted: true });
    await tabs[1].bringToFront();
    const second = await runsEnded(tabs[1]);
    await (await tabs[1].$('#source-file')).uploadFile(path.join(scratch, 'turn0.rep'));
    await tabs[1].click('#convert-button');
    await tabs[1].waitForFunction(() =>
      document.querySelector('#outcome').textContent === 'Waiting for another tab converting Alpha', POLL);
    await tabs[0].bringToFront();
    await tabs[0].click('#prompt-continue');
    await waitForRun(tabs[0], first);
    await waitForRun(tabs[1], second);
    assert.deepEqual((await shown(tabs[0])).console, cli.promptFirst[0].console);
    assert.deepEqual((await shown(tabs[1])).console, cli.promptFirst[1].console);
    assertSameBytes(await storedMap(tabs[0], 'Alpha'), cli.promptFirstMap, 'Alpha.map');
    await opened.close();
  });
});
