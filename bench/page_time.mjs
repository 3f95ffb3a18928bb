// The page against the command line on the same reports: the heavy later
// turn and the 20 MB stress report, each from the map that knows its turn.
// A benchmark, not a test: it prints medians and their ratio, and asserts
// nothing about time.
//
//   node bench/page_time.mjs PROGRAM PAGE_DIR ORVGEN [RUNS]
//
// PROGRAM is the command-line build (the release or bench preset), PAGE_DIR
// the built page (build/page/page), ORVGEN the report generator. Needs the
// page's npm packages (npm ci in page/) and chromium (ORV_CHROMIUM names
// another browser).
//
// The page's time is what a player waits: from pressing Convert, the report
// chosen already, to the run's end (the page's count of ended runs), its map
// in the browser's store before; polled every 2 ms. The command line's is a
// whole process run (spawned from node: about a millisecond more than a
// shell-free start), its map copied in before each.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(ROOT, 'page', 'package.json'));
const puppeteer = require('puppeteer-core');

const [program, pageDir, orvgen, runsArg] = process.argv.slice(2);
if (!program || !pageDir || !orvgen) {
  console.error('usage: node bench/page_time.mjs PROGRAM PAGE_DIR ORVGEN [RUNS]');
  process.exit(2);
}
const runs = Number(runsArg || 9);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-page-time-'));

function run(cmd, args, cwd) {
  const r = spawnSync(cmd, args, { cwd, input: '' });
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')}: status ${r.status}\n${r.stderr}`);
  return r;
}
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The reports and the maps that know their turns, as bench/run.sh makes them.
const reports = [
  { name: 'heavy', game: 'Heavy', gen: ['--seed', '1', '--planets', '1000', '--races', '40', '--game', 'Heavy'],
    later: ['--turn', '12', '--groups', '44000'] },
  { name: 'stress20', game: 'Bench', gen: ['--seed', '1', '--planets', '1000', '--races', '25', '--game', 'Bench'],
    later: ['--turn', '12', '--stress-mb', '20'] },
];
for (const r of reports) {
  const dir = path.join(work, r.name);
  fs.mkdirSync(dir);
  r.source = path.join(work, `${r.name}.txt`);
  run(orvgen, [...r.gen, '--turn', '0', '-o', path.join(work, `${r.name}0.txt`)], work);
  run(orvgen, [...r.gen, ...r.later, '-o', r.source], work);
  run(program, [path.join(work, `${r.name}0.txt`)], dir);
  run(program, [r.source], dir);  // the map now knows the turn
  r.map = fs.readFileSync(path.join(dir, `${r.game}.map`));
  r.dir = dir;
}

function findChromium() {
  if (process.env.ORV_CHROMIUM) return process.env.ORV_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error('chromium not found on PATH; set ORV_CHROMIUM');
}
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: findChromium(), args, userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
});

try {
  console.log('report    page_ms  cli_ms  page/cli');
  for (const r of reports) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(pageDir, 'index.html')).href);
    const pageTimes = [];
    const cliTimes = [];
    for (let i = 0; i <= runs; i++) {
      // The page: its map stored, the report chosen, then Convert pressed.
      await page.evaluate(async (name, base64) => {
        await storeMap(name, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      }, r.game, r.map.toString('base64'));
      const ended = Number(await page.$eval('#result', (e) => e.dataset.runs || '0'));
      await (await page.$('#source-file')).uploadFile(r.source);
      const start = performance.now();
      await page.click('#convert-button');
      await page.waitForFunction((n) => Number(document.querySelector('#result').dataset.runs) > n,
                                 { polling: 2 }, ended);
      const pageMs = performance.now() - start;
      const outcome = await page.$eval('#outcome', (e) => e.textContent);
      if (!/^Done: /.test(outcome)) throw new Error(`${r.name}: the page said "${outcome}"`);
      // The command line: its map as the page's, its target removed.
      fs.writeFileSync(path.join(r.dir, `${r.game}.map`), r.map);
      for (const f of fs.readdirSync(r.dir)) if (f.endsWith('.rep')) fs.rmSync(path.join(r.dir, f));
      const t0 = performance.now();
      run(program, [r.source], r.dir);
      const cliMs = performance.now() - t0;
      if (i > 0) {  // the first of each is a warm-up
        pageTimes.push(pageMs);
        cliTimes.push(cliMs);
      }
    }
    const p = median(pageTimes);
    const c = median(cliTimes);
    console.log(`${r.name.padEnd(9)} ${p.toFixed(1).padStart(7)} ${c.toFixed(1).padStart(7)} ${(p / c).toFixed(2).padStart(8)}x`);
    await context.close();
  }
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
