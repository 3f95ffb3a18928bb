// The page against the command line on the same reports: the heavy later
// turn and the 20 MB stress report, each from the map that knows its turn.
// A benchmark, not a test: it prints medians and their ratio, and asserts
// nothing about time.
//
//   node bench/page_time.mjs PROGRAM PAGE_DIR ORVGEN [RUNS] [--phases]
//
// PROGRAM is the command-line build (the release or bench preset), PAGE_DIR
// the built page (build/page/page), ORVGEN the report generator. Needs the
// page's npm packages (npm ci in page/) and chromium (ORV_CHROMIUM names
// another browser).
//
// The page's time is what a player waits: from pressing Convert, the report
// chosen already, to the run's end (the page's count of ended runs), its map
// in the browser's store before; taken on the page's own clock, from the
// click's event to the count's change, and as node sees it, polled every
// 2 ms (puppeteer's click and its poll add some 20 ms). The command line's is a
// whole process run (spawned from node: about a millisecond more than a
// shell-free start), its map copied in before each.
//
// --phases: where the page's time goes. A copy of the page is run with
// marks (performance.now(), on one clock in the page and the worker) put
// into its script at each step of a run: the median of each step's time is
// printed, then the whole as the page marked it and as it was polled. The
// marks themselves cost a little; the plain run's figures are the ones to
// compare with the command line.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(ROOT, 'page', 'package.json'));
const puppeteer = require('puppeteer-core');

const argv = process.argv.slice(2);
const phases = argv.includes('--phases');
const [program, givenPageDir, orvgen, runsArg] = argv.filter((a) => a !== '--phases');
if (!program || !givenPageDir || !orvgen) {
  console.error('usage: node bench/page_time.mjs PROGRAM PAGE_DIR ORVGEN [RUNS] [--phases]');
  process.exit(2);
}
const runs = Number(runsArg || 9);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-page-time-'));
const pageDir = phases ? markedPage(givenPageDir) : givenPageDir;

// A copy of the page whose script marks each step of a run: the page's
// marks in window.runMarks, the worker's sent with each of its answers.
// Each edit is made where its text stands once in the script, or not at all
// (an error: the page changed, and so must these).
function markedPage(dir) {
  const copy = path.join(work, 'marked-page');
  fs.cpSync(dir, copy, { recursive: true });
  const file = path.join(copy, 'orv2kvar.js');
  let code = fs.readFileSync(file, 'utf8');
  const edit = (from, to) => {
    const at = code.indexOf(from);
    if (at < 0 || code.indexOf(from, at + 1) >= 0) throw new Error(`--phases: the page's script has no single "${from}"`);
    code = code.slice(0, at) + to + code.slice(at + from.length);
  };
  // Times on one clock in both: the page's and the worker's origins differ.
  const clock = 'const markNow = () => performance.timeOrigin + performance.now();';
  // A wrapped function of the worker marks its start and its end.
  const wrap = (name, args) => edit(`function ${name}(${args}) {`,
    `function ${name}(${args}) { mark('w: ${name} start'); try { return ${name}Unmarked(${args}); } finally { mark('w: ${name}'); } }\n` +
    `  function ${name}Unmarked(${args}) {`);
  // The worker.
  edit('  const converter = CreateConverter();',
    `  ${clock}\n  const marks = [];\n  const mark = (name) => marks.push([name, markNow()]);\n` +
    '  const post = (message, transfer) => { mark(\'w: answer\'); message.marks = marks.splice(0); self.postMessage(message, transfer); };\n' +
    '  const converter = CreateConverter();');
  edit('    const job = event.data;\n', '    const job = event.data;\n    mark(`w: got ${job.kind}`);\n');
  code = code.replaceAll('self.postMessage({ id: job.id,', 'post({ id: job.id,');
  edit("    const pointer = address(module.ccall('SourceReportBuffer'",
    "    mark('w: load start');\n    const pointer = address(module.ccall('SourceReportBuffer'");
  edit('    const first = Math.min(file.size, HEADER_SEARCH_BYTES);',
    "    mark('w: memory grown');\n    const first = Math.min(file.size, HEADER_SEARCH_BYTES);");
  edit('    reading = Promise.all(slices).then(() => true, () => false);',
    "    reading = Promise.all(slices).then(() => { mark('w: all read'); return true; }, () => false);");
  edit('      await start;\n', "      await start;\n      mark('w: start read');\n");
  edit('    module._ClearInput();\n    if (job.targetName',
    "    mark('w: report in');\n    module._ClearInput();\n    if (job.targetName");
  edit('    const status = module._RunConversion(job.key, Date.now() * 1000);',
    "    mark('w: maps in');\n    const status = module._RunConversion(job.key, Date.now() * 1000);\n    mark('w: RunConversion');");
  wrap('consoleLines', 'module');
  wrap('takeBlob', 'module, pointer, size');
  wrap('takeBytes', 'module, pointer, size');
  // The page.
  edit('let worker = null;', `${clock}\nwindow.runMarks = [];\nconst mark = (name) => window.runMarks.push([name, markNow()]);\nlet worker = null;`);
  edit('  worker.onmessage = (event) => {\n',
    "  worker.onmessage = (event) => {\n    window.runMarks.push(...(event.data.marks || []));\n    mark('p: answer got');\n");
  edit('    worker.postMessage({ ...job, id }, transfer);', '    mark(`p: ask ${job.kind}`);\n    worker.postMessage({ ...job, id }, transfer);');
  edit('  const files = chosenFiles.slice();\n', "  mark('p: convertReports');\n  const files = chosenFiles.slice();\n");
  edit('  const loaded = await loadReport(file);\n', "  const loaded = await loadReport(file);\n  mark('p: loaded');\n");
  edit("    setOutcome(`Converting ${file.name}`, 'plain');\n",
    "    mark('p: lock taken');\n    setOutcome(`Converting ${file.name}`, 'plain');\n");
  edit('      ({ mapFiles, adopted } = await mapFilesFor(base.game));\n',
    "      ({ mapFiles, adopted } = await mapFilesFor(base.game));\n      mark('p: maps read');\n");
  edit('    converted(run);\n', "    mark('p: run got');\n    converted(run);\n    mark('p: run shown');\n");
  edit('        await storeMap(mapKey, result.map, { replaces: adopted });\n',
    "        await storeMap(mapKey, result.map, { replaces: adopted });\n        mark('p: map stored');\n");
  edit('    await refreshGames();\n    if (files.length === 1) {\n      showRun(runs[0]);\n',
    "    mark('p: runs ended');\n    await refreshGames();\n    mark('p: games listed');\n    if (files.length === 1) {\n      showRun(runs[0]);\n      mark('p: run shown again');\n");
  edit("    $('result').dataset.runs = String(++finishedRuns);",
    "    mark('p: end');\n    $('result').dataset.runs = String(++finishedRuns);");
  fs.writeFileSync(file, code);
  return copy;
}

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

// A run's steps from its marks: each the time from the mark before it, in
// the order they were made; the first from the page's first mark, the
// whole from the first to the last.
function steps(marks, polledMs) {
  marks.sort((a, b) => a[1] - b[1]);
  const out = new Map();
  for (let k = 1; k < marks.length; k++) {
    let name = `${marks[k - 1][0]} -> ${marks[k][0]}`;
    while (out.has(name)) name += "'";
    out.set(name, marks[k][1] - marks[k - 1][1]);
  }
  out.set('whole, as marked', marks[marks.length - 1][1] - marks[0][1]);
  out.set('whole, as polled', polledMs);
  return out;
}

function printSteps(name, stepTimes) {
  console.log(`  ${name}: median ms of each step (${stepTimes.length} runs)`);
  for (const step of stepTimes[0].keys()) {
    const times = stepTimes.map((t) => t.get(step)).filter((t) => t !== undefined);
    console.log(`  ${median(times).toFixed(2).padStart(8)}  ${step}${times.length < stepTimes.length ? ` (${times.length} runs)` : ''}`);
  }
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
  console.log('report    page_ms polled_ms  cli_ms  page/cli polled/cli');
  for (const r of reports) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(pageDir, 'index.html')).href);
    const pageTimes = [];
    const polledTimes = [];
    const cliTimes = [];
    const stepTimes = [];
    for (let i = 0; i <= runs; i++) {
      // The page: its map stored, the report chosen, then Convert pressed.
      await page.evaluate(async (name, base64) => {
        await storeMap(name, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      }, r.game, r.map.toString('base64'));
      const ended = Number(await page.$eval('#result', (e) => e.dataset.runs || '0'));
      await (await page.$('#source-file')).uploadFile(r.source);
      // The page's own clock, beside the poll: from the click's event to
      // the change of the count of ended runs.
      await page.evaluate(() => {
        const now = () => performance.timeOrigin + performance.now();
        window.runMarks = [];
        window.benchClick = window.benchEnd = null;
        $('convert-button').addEventListener('click', () => {
          window.benchClick = now();
          window.runMarks.push(['p: click', window.benchClick]);
        }, { capture: true, once: true });
        const observer = new MutationObserver(() => {
          window.benchEnd = now();
          window.runMarks.push(['p: count changed', window.benchEnd]);
          observer.disconnect();
        });
        observer.observe($('result'), { attributes: true, attributeFilter: ['data-runs'] });
      });
      const start = performance.now();
      await page.click('#convert-button');
      await page.waitForFunction((n) => Number(document.querySelector('#result').dataset.runs) > n,
                                 { polling: 2 }, ended);
      const polledMs = performance.now() - start;
      const pageMs = await page.evaluate(() => window.benchEnd - window.benchClick);
      if (phases && i > 0) stepTimes.push(steps(await page.evaluate(() => window.runMarks), polledMs));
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
        polledTimes.push(polledMs);
        cliTimes.push(cliMs);
      }
    }
    const p = median(pageTimes);
    const polled = median(polledTimes);
    const c = median(cliTimes);
    console.log(`${r.name.padEnd(9)} ${p.toFixed(1).padStart(7)} ${polled.toFixed(1).padStart(9)} ${c.toFixed(1).padStart(7)}` +
                ` ${(p / c).toFixed(2).padStart(8)}x ${(polled / c).toFixed(2).padStart(9)}x`);
    if (phases) printSteps(r.name, stepTimes);
    await context.close();
  }
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
