// orv2kvar in the browser: the page's one script.
//
// The converter is the program's own core, compiled to WebAssembly; it runs
// in a worker so that the page never freezes. The worker is made from the
// function converterWorker below, as a blob: URL, so that the page works
// opened straight from disk as well as from a web server. The build puts the
// converter's two modules (each its WebAssembly embedded) into the functions
// simdConverter and plainConverter; the worker is given the one that this
// browser runs.
'use strict';

const KEY_ESC = 27;
const KEY_ENTER = 13;
const RECORD_SIZE = 24;
const MAX_PLANETS = 1000;
// The command line refuses a source report larger than this, and so does the
// page, before reading it.
const MAX_SOURCE_BYTES = 2 ** 30;
// The largest mail message saved whole that the page converts: a run holds
// the decoded copies of its parts beside it, and the page's memory cannot
// grow past 4 GiB (measured: see "In the browser" in README). A larger one
// is refused before it is read, with the command line named.
const MAX_PAGE_MAIL_BYTES = 890e6;
const STATUS_IO_ERROR = 74;
// The exit status of a run stopped at the map prompt: the player's choice.
const STATUS_STOPPED = 4;
// A run that takes longer than this shows the progress indicator.
const PROGRESS_DELAY_MS = 150;
// The console line whose advice is for a terminal; the page says what to do
// in a browser under it.
const MAP_INCORRECT_LINE = 'Map incorrect; try doing the same in a clean directory.';

// ---------------------------------------------------------------------------
// The converter's modules: each function returns its module's factory.

// Built with WebAssembly's SIMD: the report's line ends found and its lines
// classed 16 bytes a step.
function simdConverter() {
  // @CONVERTER_MODULE_SIMD@
  return CreateConverter;
}

// Built without it, for a browser that has no SIMD; the same bytes out.
function plainConverter() {
  // @CONVERTER_MODULE@
  return CreateConverter;
}

// Whether this browser runs WebAssembly's SIMD: the smallest module with a
// function that makes a vector (i8x16.splat of 0) validates only where it
// does.
const SIMD_PROBE = Uint8Array.of(
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,  // a type: () -> v128
  0x03, 0x02, 0x01, 0x00,  // a function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b);  // its code: i32.const 0, i8x16.splat, end
// The module this page runs: 'simd' or 'plain'.
const converterBuild = WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'plain';

// ---------------------------------------------------------------------------
// The worker: one job per message. `converterModule` is one of the two
// functions above.

function converterWorker(converterModule) {
  const CreateConverter = converterModule();

  // Whatever the page's policy blocks is said on the console, where a
  // developer (or a test) sees it.
  self.addEventListener('securitypolicyviolation', (event) => {
    console.error(`Blocked by the page's policy (${event.violatedDirective}): ${event.blockedURI}`);
  });

  const converter = CreateConverter();

  // A report's header line is nearly always its first: it is looked for in
  // this much of the report before the whole of it.
  const HEADER_SEARCH_BYTES = 64 * 1024;
  // A report is read in up to this many slices at once, each of at least
  // READ_SLICE_BYTES: the browser reads them side by side, faster than one
  // read of the whole file.
  const READ_SLICES = 4;
  const READ_SLICE_BYTES = 1024 * 1024;

  // The module's memory reaches past 2 GiB, and a pointer that the module
  // returns comes as a signed 32-bit number: read as unsigned, it is the
  // place it points to.
  const address = (pointer) => pointer >>> 0;

  // A zero-ended text of the module's memory with one character per byte
  // (codes 0 to 255): two names that differ in any byte stay different, even
  // when they are not UTF-8.
  function byteString(module, pointer) {
    let text = '';
    for (let p = address(pointer); module.HEAPU8[p] !== 0; p++) text += String.fromCharCode(module.HEAPU8[p]);
    return text;
  }

  // The bytes of a text made by byteString.
  function byteArray(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  // A zero-ended text of the module's memory as it is shown: UTF-8 when its
  // bytes are valid UTF-8, otherwise one character per byte (Latin-1), so
  // that no byte is merged into a character it never was, nor lost.
  const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
  function shownText(module, pointer) {
    const text = byteString(module, pointer);
    try {
      return strictUtf8.decode(byteArray(text));
    } catch {
      return text;
    }
  }

  function putBytes(module, bytes) {
    const pointer = address(module._malloc(Math.max(bytes.length, 1)));
    module.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  // A copy of bytes in the module's memory, or null for a size of -1.
  function takeBytes(module, pointer, size) {
    return size < 0 ? null : module.HEAPU8.slice(address(pointer), address(pointer) + size);
  }

  // The same as a Blob, ready to be offered for download: made here from
  // the module's memory, it is copied once, and goes to the page as a handle.
  function takeBlob(module, pointer, size) {
    if (size < 0) return null;
    return new Blob([module.HEAPU8.subarray(address(pointer), address(pointer) + size)], { type: 'application/octet-stream' });
  }

  function consoleLines(module) {
    const lines = [];
    for (let i = 0; i < module._CountConsoleLines(); i++) {
      lines.push(shownText(module, module._GetConsoleLine(i)));
    }
    return lines;
  }

  // The game (one character a byte) and turn of the header line of the
  // `size` bytes at `pointer` in the module's memory, or null when they have
  // none: looked for in their start, then in all of them.
  function headerAt(module, pointer, size) {
    const start = Math.min(size, HEADER_SEARCH_BYTES);
    const found = module._ReadHeader(pointer, start) || (size > start && module._ReadHeader(pointer, size));
    return found ? foundHeader(module) : null;
  }

  // The header that _ReadHeader found last.
  function foundHeader(module) {
    return { game: byteString(module, module._GetHeaderGame()), turn: module._GetHeaderTurn() };
  }

  // The same of bytes that are not in the module's memory, copied in for
  // the search.
  function headerOf(module, bytes) {
    const pointer = putBytes(module, bytes);
    const header = headerAt(module, pointer, bytes.length);
    module._free(pointer);
    return header;
  }

  // The reading of the report in the module's memory: resolves to true once
  // all of it is there, to false when the file could not be read; null when
  // none was read.
  let reading = null;

  // Reads a chosen report straight into the converter's memory, where every
  // run reads it until the next report is read, and finds its header there:
  // { header } (null when it has none), or { unreadable: true } when the
  // file changed or cannot be read. Its start is read on its own and the
  // rest in slices at the same time; the header, nearly always in the
  // start, is given as soon as the start is in, so that the page takes the
  // game's lock and reads its maps while the rest is still read. Each slice
  // is written where it belongs in the memory as soon as it has come, the
  // memory's current view taken each time (the module may grow it between).
  async function load(module, job) {
    const { file } = job;
    // A mail message larger than the page takes is refused before any
    // memory is made for it: its start tells.
    if (file.size > job.mailLimit) {
      const start = await file.slice(0, HEADER_SEARCH_BYTES).arrayBuffer().then((b) => new Uint8Array(b), () => null);
      if (start === null) return { unreadable: true };
      const pointer = putBytes(module, start);
      const mail = module._LooksLikeMailMessage(pointer, start.length);
      module._free(pointer);
      if (mail) return { mailTooLarge: true };
    }
    // The memory is grown first to what the run needs.
    const pointer = address(module.ccall('SourceReportBuffer', 'number', ['string', 'number'], [file.name, file.size]));
    if (pointer === 0) throw new Error(`no room in memory for a report of ${file.size} bytes`);
    const readSlice = async (start, end) => {
      const bytes = new Uint8Array(await file.slice(start, end).arrayBuffer());
      if (bytes.length !== end - start) throw new Error('the file changed');
      module.HEAPU8.set(bytes, pointer + start);
    };
    const first = Math.min(file.size, HEADER_SEARCH_BYTES);
    const rest = file.size - first;
    const count = Math.max(1, Math.min(READ_SLICES, Math.ceil(rest / READ_SLICE_BYTES)));
    const slice = Math.ceil(rest / count);
    const start = readSlice(0, first);
    const slices = [start];
    for (let from = first; from < file.size; from += slice) slices.push(readSlice(from, Math.min(file.size, from + slice)));
    reading = Promise.all(slices).then(() => true, () => false);
    try {
      await start;
    } catch {
      await reading;
      return { unreadable: true };
    }
    if (module._ReadHeader(pointer, first)) return { header: foundHeader(module) };
    if (!await reading) return { unreadable: true };
    return { header: rest > 0 && module._ReadHeader(pointer, file.size) ? foundHeader(module) : null };
  }

  // Runs the report read last, once all of it is in: a run as the command
  // line's, or { unreadable: true } when the file could not be read whole.
  async function convert(module, job) {
    if (reading === null) throw new Error('no report was read for the run');
    if (!await reading) return { unreadable: true };
    module._ClearInput();
    if (job.targetName !== null) module.ccall('SetTargetName', null, ['string'], [job.targetName]);
    for (const [name, bytes] of Object.entries(job.mapFiles)) {
      // A map's name is the game's name from the report, kept one character
      // per byte (see byteString), so it goes back as the very same bytes.
      const namePointer = putBytes(module, byteArray(name + '\0'));
      const pointer = putBytes(module, bytes);
      module._AddMapFile(namePointer, pointer, bytes.length);
      module._free(pointer);
      module._free(namePointer);
    }
    const status = module._RunConversion(job.key, Date.now() * 1000);
    return {
      status,
      console: consoleLines(module),
      keyReadAfter: module._GetKeyReadAfter(),
      targetName: shownText(module, module._GetTargetName()),
      target: takeBlob(module, module._GetTargetData(), module._GetTargetSize()),
      mapName: byteString(module, module._GetMapName()),
      map: takeBytes(module, module._GetMapData(), module._GetMapSize()),
    };
  }

  // The header of a chosen file, read from its start, or from all of it
  // when that does not hold it (see headerAt): { header }, or
  // { unreadable: true }. The report read before stays where it is.
  async function readHeader(module, job) {
    const { file } = job;
    const bytesOf = (blob) => blob.arrayBuffer().then((buffer) => new Uint8Array(buffer), () => null);
    const start = await bytesOf(file.slice(0, HEADER_SEARCH_BYTES));
    if (start === null) return { unreadable: true };
    const header = headerOf(module, start);
    if (header !== null || file.size <= HEADER_SEARCH_BYTES) return { header };
    const whole = await bytesOf(file);
    return whole === null ? { unreadable: true } : { header: headerOf(module, whole) };
  }

  // The order in which reports of these headers (game and turn, or null)
  // are converted: the places of the headers, as the command line's --each
  // orders its reports.
  function putInOrder(module, headers) {
    module._ClearOrder();
    for (const header of headers) {
      const game = header === null ? new Uint8Array(0) : Uint8Array.from(header.game, (c) => c.charCodeAt(0));
      const pointer = putBytes(module, game);
      module._AddToOrder(pointer, game.length, header === null ? 0 : 1, header === null ? 0 : header.turn);
      module._free(pointer);
    }
    module._PutInOrder();
    return headers.map((_, k) => module._OrderedPlace(k));
  }

  // The lines a run prints before it names its source: those of a run
  // whose source is missing, but for the last.
  function banner(module) {
    module._ClearSource();
    reading = null;
    module._ClearInput();
    module._RunConversion(-1, 0);
    return consoleLines(module).slice(0, -1);
  }

  self.onmessage = async (event) => {
    const job = event.data;
    try {
      const module = await converter;
      // Nothing touches the report's memory while slices of it are still
      // coming in.
      if (reading !== null && (job.kind === 'load' || job.kind === 'banner')) await reading;
      if (job.kind === 'header') {
        self.postMessage({ id: job.id, result: await readHeader(module, job) });
      } else if (job.kind === 'order') {
        self.postMessage({ id: job.id, result: putInOrder(module, job.headers) });
      } else if (job.kind === 'load') {
        self.postMessage({ id: job.id, result: await load(module, job) });
      } else if (job.kind === 'banner') {
        self.postMessage({ id: job.id, result: banner(module) });
      } else {
        const result = await convert(module, job);
        self.postMessage({ id: job.id, result }, result.map ? [result.map.buffer] : []);
      }
    } catch (error) {
      self.postMessage({ id: job.id, error: String(error && (error.message || error.name) || error) });
    }
  };
}

// ---------------------------------------------------------------------------
// Talking to the worker.

let worker = null;
let nextJobId = 1;
const pendingJobs = new Map();

function startWorker() {
  const module = converterBuild === 'simd' ? simdConverter : plainConverter;
  const code = `(${converterWorker.toString()})(${module.toString()});`;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  worker = new Worker(url);
  worker.onmessage = (event) => {
    const job = pendingJobs.get(event.data.id);
    pendingJobs.delete(event.data.id);
    if (!job) return;
    if (event.data.error !== undefined) job.reject(new Error(event.data.error));
    else job.resolve(event.data.result);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failPendingJobs(event.message || 'the converter stopped');
  };
}

function failPendingJobs(reason) {
  for (const job of pendingJobs.values()) job.reject(new Error(reason));
  pendingJobs.clear();
  // A module that failed once is not trusted again: the next job gets a new one.
  if (worker) worker.terminate();
  worker = null;
}

// `transfer`: buffers handed to the worker, not copied (they are gone here).
function workerJob(job, transfer = []) {
  if (!worker) startWorker();
  return new Promise((resolve, reject) => {
    const id = nextJobId++;
    pendingJobs.set(id, { resolve, reject });
    worker.postMessage({ ...job, id }, transfer);
  }).catch((error) => {
    failPendingJobs(error.message);
    throw error;
  });
}

// A chosen file goes to the worker as it is (a handle, not its bytes): the
// worker reads it straight into the converter's memory, where the runs read
// it, and gives back its header.
const loadReport = (file) => workerJob({ kind: 'load', file, mailLimit: MAX_PAGE_MAIL_BYTES });
// A run of the report the worker read last, again after the prompt too.
const runConversion = (job) => workerJob({ kind: 'convert', ...job });
const readHeader = (file) => workerJob({ kind: 'header', file });
let bannerLines = null;
async function banner() {
  if (!bannerLines) bannerLines = await workerJob({ kind: 'banner' });
  return bannerLines;
}

// ---------------------------------------------------------------------------
// The maps: one IndexedDB record per game, its key the game's name (one
// character a byte), its value exactly the bytes of GAME.map. A map that
// was imported is also marked in a store of its own until a run of its game
// has used it: its file name may be either reading of the game's bytes.

const DB_NAME = 'orv2kvar';
const DB_VERSION = 2;
const STORE = 'maps';
const IMPORTED = 'imported';
let database = null;

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function openMaps() {
  if (!database) {
    const req = indexedDB.open(DB_NAME, DB_VERSION);
    req.onupgradeneeded = () => {
      const names = req.result.objectStoreNames;
      if (!names.contains(STORE)) req.result.createObjectStore(STORE);
      if (!names.contains(IMPORTED)) req.result.createObjectStore(IMPORTED);
    };
    const opened = request(req);
    req.onblocked = () => showMapsMessage(
      'The maps wait for another tab with an older version of this page: close or reload it.', true);
    database = await opened;
    // A newer version of the page in another tab takes the maps over.
    database.onversionchange = () => {
      database.close();
      database = null;
    };
  }
  return database;
}

// Every stored map: { maps: Map of game -> bytes, imported: Set of games }.
async function readAllMaps() {
  const transaction = (await openMaps()).transaction([STORE, IMPORTED], 'readonly');
  const store = transaction.objectStore(STORE);
  const [games, maps, imported] = await Promise.all([
    request(store.getAllKeys()), request(store.getAll()),
    request(transaction.objectStore(IMPORTED).getAllKeys())]);
  return {
    maps: new Map(games.map((game, i) => [game, new Uint8Array(maps[i])])),
    imported: new Set(imported),
  };
}

// Runs `change` on the two stores in a transaction of its own; resolves when
// the transaction is complete, so that what was written is there to stay.
async function changeMaps(change) {
  const transaction = (await openMaps()).transaction([STORE, IMPORTED], 'readwrite');
  const done = new Promise((resolve, reject) => {
    transaction.oncomplete = resolve;
    // An abort need not carry an error: it is said as one all the same.
    const failed = () => reject(transaction.error ?? new DOMException('The change was given up', 'AbortError'));
    transaction.onerror = failed;
    transaction.onabort = failed;
  });
  change(transaction.objectStore(STORE), transaction.objectStore(IMPORTED));
  await done;
}

// Stores the map of `game`; `replaces` is a record it takes the place of
// (an imported map found under the other reading of the game's name).
function storeMap(game, bytes, { imported = false, replaces = null } = {}) {
  return changeMaps((maps, marks) => {
    if (replaces !== null && replaces !== game) {
      maps.delete(replaces);
      marks.delete(replaces);
    }
    maps.put(bytes.slice().buffer, game);
    if (imported) marks.put(true, game);
    else marks.delete(game);
  });
}

function forgetMap(game) {
  return changeMaps((maps, marks) => {
    maps.delete(game);
    marks.delete(game);
  });
}

// The browser may clear site data when space runs short unless asked to
// keep it: asked once, when a map is first stored.
let persistenceAsked = false;
async function askToKeepMaps() {
  if (persistenceAsked || !navigator.storage || !navigator.storage.persist) return;
  persistenceAsked = true;
  try {
    if (!await navigator.storage.persisted()) await navigator.storage.persist();
  } catch {
    // Only a wish: the maps are stored either way.
  }
}

// Runs on one game take turns across tabs and windows, as the command
// line's runs take turns on the map's lock file: `work` runs holding the
// game's lock, from before its map is read until after it is stored, the
// prompt included. Without Web Locks (an old browser, or site data blocked,
// when no map can be stored either) it runs at once.
async function withGameLock(game, work) {
  if (game === null || !navigator.locks) return work();
  const name = `orv2kvar map ${game}`;
  let started = false;
  const start = () => {
    started = true;
    return work();
  };
  try {
    return await navigator.locks.request(name, { ifAvailable: true }, async (lock) => {
      if (lock) return start();
      setOutcome(`Waiting for another tab converting ${shownName(game)}`, 'waiting');
      return navigator.locks.request(name, start);
    });
  } catch (error) {
    if (started) throw error;
    return work();
  }
}

// ---------------------------------------------------------------------------
// Names. Game names are the report's bytes, kept one character per byte
// (codes 0 to 255) as the converter gives them, so that no two games share a
// record. Shown and used as file names as UTF-8 where the bytes are UTF-8,
// and one character a byte where they are not.

function shownName(game) {
  const bytes = Uint8Array.from(game, (c) => c.charCodeAt(0) & 0xff);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return game;
  }
}

// The record keys whose shown name is `name`: its UTF-8 bytes, and its
// characters as bytes where that reading is not UTF-8 ("Ålpha" names a game
// of bytes C3 85 6C 70 68 61 or one of C5 6C 70 68 61).
function gamesShownAs(name) {
  const games = [String.fromCharCode(...new TextEncoder().encode(name))];
  if ([...name].every((c) => c.charCodeAt(0) < 256) && shownName(name) === name && !games.includes(name)) {
    games.push(name);
  }
  return games;
}

// The game a map file is for: its name without ".map", and without the
// " (1)" that a browser adds to a second download of the same name (a game's
// name is one word, so it never holds a blank).
function gameOfMapFile(fileName) {
  const match = /^(.*?)(?: \(\d+\))?\.map$/i.exec(fileName);
  return match && match[1] !== '' ? match[1] : null;
}

// ---------------------------------------------------------------------------
// The page.

const $ = (id) => document.getElementById(id);

// What went wrong, in words: an error's message, or its name when it has
// no message (Chromium's QuotaExceededError comes with an empty one).
function errorText(error) {
  return (error && (error.message || error.name)) || String(error);
}

let chosenFiles = [];
// The object URLs of the downloads offered, each made once for its bytes
// (a run shown again, or in the list and the status line, offers the same
// URL), all revoked when the next runs begin.
let objectUrls = new Map();
let finishedRuns = 0;

// A file name as a shell takes it, for a command shown to be copied.
function shellWord(name) {
  const path = name.startsWith('-') ? `./${name}` : name;
  return /^[\w.,+@%=:/-]+$/.test(path) ? path : `'${path.replaceAll("'", "'\\''")}'`;
}

// A size as a player reads it: bytes below 1 KB, then three figures of
// KB, MB or GB (of 1000; 209714590 bytes are 210 MB).
function formatSize(bytes) {
  if (bytes < 1000) return `${bytes} byte${bytes === 1 ? '' : 's'}`;
  const units = ['KB', 'MB', 'GB'];
  let value = bytes / 1000;
  let unit = 0;
  while (value >= 999.5 && unit < units.length - 1) {
    value /= 1000;
    unit++;
  }
  const figures = value < 9.995 ? value.toFixed(2) : value < 99.95 ? value.toFixed(1) : value.toFixed(0);
  return `${figures} ${units[unit]}`;
}

function setChosenFiles(files, fromDrop = null) {
  chosenFiles = files;
  const input = $('source-file');
  // A drop puts the files in the control too, so that it names them.
  if (fromDrop) {
    try {
      input.files = fromDrop;
    } catch {
      // Older browsers cannot set a file control's files: the line below names them.
    }
  }
  if (files.length === 0) input.value = '';
  $('source-chosen').textContent = files.length === 0 ? ''
    : files.length === 1 ? `Chosen: ${files[0].name} (${formatSize(files[0].size)})`
    : `Chosen: ${files.length} reports: ${files.map((f) => f.name).join(', ')}`;
}

// `data`: bytes, or a Blob (the worker gives the target as one).
function offerUrl(data) {
  let url = objectUrls.get(data);
  if (url === undefined) {
    const blob = data instanceof Blob ? data : new Blob([data], { type: 'application/octet-stream' });
    url = URL.createObjectURL(blob);
    objectUrls.set(data, url);
  }
  return url;
}

function dropOffers() {
  for (const url of objectUrls.values()) URL.revokeObjectURL(url);
  objectUrls = new Map();
}

function saveBytes(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The status line: `kind` is ok, error, stopped, warning, waiting or plain;
// `detail`, under it, the exit status that the command line would give.
function setOutcome(text, kind = 'plain', detail = null) {
  const outcome = $('outcome');
  outcome.textContent = text;
  outcome.className = `outcome outcome-${kind}`;
  $('outcome-detail').textContent = detail ?? '';
  $('outcome-detail').hidden = detail === null;
}

// The exit status as the command line gives it, for a detail.
const statusDetail = (status) => `Exit status ${status}, as the command line's.`;

// How a run ended, for its status line and its entry in the list: a kind, a
// text in words that carries the reason (the console's last line), and the
// exit status as a detail.
function describe(run) {
  const last = run.console.at(-1) || '';
  const ended = (kind, words) => ({ kind, text: `${words}: ${last}`, detail: statusDetail(run.status) });
  if (run.unreadable) return { kind: 'error', text: `${run.fileName} changed or cannot be read; choose it again`, detail: null };
  if (run.skipped) return { kind: 'stopped', text: `Not converted: ${run.skipped} stopped this game's later reports`, detail: null };
  if (run.status < 0) return { kind: 'error', text: `The converter itself failed; nothing was stored: ${last}`, detail: null };
  if (run.status === STATUS_STOPPED) return ended('stopped', 'Stopped at your answer, nothing converted');
  if (run.status !== 0) return ended('error', 'Not converted');
  if (run.storing) {
    return { kind: 'plain', text: `Converted; keeping the map of ${shownName(run.mapKey)} in this browser`, detail: null };
  }
  if (run.storeError) {
    return {
      kind: 'warning',
      text: `Converted, but the map could not be kept in this browser (${run.storeError}): ` +
            `download ${shownName(run.mapKey)}.map and import it next time`,
      detail: statusDetail(run.status),
    };
  }
  return ended('ok', 'Done');
}

// The console: the lines of the run of one report. When several reports
// are converted, each report's lines stand under its name, in a group of
// their own (`consoleGroup`, made by startConsoleGroup).
let consoleGroup = null;

function clearConsole() {
  $('console').replaceChildren();
  consoleGroup = null;
}

function startConsoleGroup(name) {
  const group = document.createElement('span');
  group.className = 'console-group';
  $('console').append(group);
  consoleGroup = { element: group, name };
}

function showConsole(lines, status) {
  const box = consoleGroup ? consoleGroup.element : $('console');
  box.replaceChildren();
  if (consoleGroup && lines.length > 0) {
    // A blank line between one report's lines and the next's.
    let earlier = box.previousElementSibling;
    while (earlier && earlier.childElementCount === 0) earlier = earlier.previousElementSibling;
    if (earlier) box.append('\n');
    const heading = document.createElement('span');
    heading.className = 'console-name';
    heading.textContent = consoleGroup.name;
    box.append(heading, '\n');
  }
  lines.forEach((line, i) => {
    const row = document.createElement('span');
    row.className = 'line';
    if (status !== null && i === lines.length - 1) {
      row.classList.add(status === 0 ? 'line-ok' : status === STATUS_STOPPED ? 'line-stopped' : 'line-error');
    }
    row.textContent = line;
    box.append(row, '\n');
  });
}

function targetLinkText(run) {
  return run.status === 0
    ? `Download ${run.targetName} (${formatSize(run.target.size)})`
    : `Download ${run.targetName} as far as it was converted (${formatSize(run.target.size)})`;
}

function setLink(link, name, bytes, text) {
  link.href = offerUrl(bytes);
  link.download = name;
  link.textContent = text;
}

// The last run's console, status line, downloads and advice.
function showRun(run) {
  showConsole(run.console, run.unreadable || run.skipped || run.storing ? null : run.status);
  const { kind, text, detail } = describe(run);
  setOutcome(text, kind, detail);
  $('offer').hidden = !run.target;
  if (run.target) setLink($('download-target'), run.targetName, run.target, targetLinkText(run));
  $('map-offer').hidden = !run.storeError;
  if (run.storeError) {
    const name = `${shownName(run.mapKey)}.map`;
    setLink($('download-map'), name, run.map, `Download ${name} (${formatSize(run.map.length)})`);
  }
  showAdvice([run]);
}

// Under the console: what to do in a browser where a run's console line
// gives advice for a terminal.
function showAdvice(runs) {
  const advice = $('advice');
  const run = runs.find((r) => r.console.includes(MAP_INCORRECT_LINE));
  advice.hidden = !run;
  if (!run) return;
  const game = run.game === null ? 'this game' : shownName(run.game);
  const report = runs.length > 1 ? `${run.fileName}` : 'this report';
  advice.textContent = `In this browser: the stored map of ${game} does not fit ${report}. ` +
    `Export it under Maps in this browser if you want to keep it, forget it, then convert ` +
    `the game's turn-0 report and its later reports in order.`;
}

// One entry of the list of several reports.
function listRun(run) {
  const item = document.createElement('li');
  const { kind, text } = describe(run);
  item.className = `run run-${kind}`;
  const name = document.createElement('strong');
  name.textContent = run.fileName;
  const outcome = document.createElement('span');
  outcome.className = 'run-outcome';
  outcome.textContent = text;
  item.append(name, ': ', outcome);
  const downloads = [];
  if (run.target) {
    const link = document.createElement('a');
    setLink(link, run.targetName, run.target, targetLinkText(run));
    link.className = 'run-target';
    downloads.push(link);
  }
  if (run.storeError) {
    const link = document.createElement('a');
    const mapName = `${shownName(run.mapKey)}.map`;
    setLink(link, mapName, run.map, `Download ${mapName}`);
    link.className = 'run-map';
    downloads.push(link);
  }
  for (const link of downloads) {
    const line = document.createElement('span');
    line.className = 'run-download';
    line.append(link);
    item.append(' ', line);
  }
  if (run.console.length > 0) {
    const details = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = `Console of ${run.fileName}`;
    const box = document.createElement('pre');
    box.className = 'console';
    box.textContent = run.console.join('\n');
    details.append(summary, box);
    const { detail } = describe(run);
    if (detail !== null) {
      const status = document.createElement('p');
      status.className = 'hint run-status';
      status.textContent = detail;
      details.append(status);
    }
    item.append(details);
  }
  $('runs').append(item);
}

// A modal question; resolves to true for `yes`, false for the other button
// or ESC. `safe` is the button that has the focus when it opens.
function ask(dialog, yesButton, noButton, safe) {
  return new Promise((resolve) => {
    const finish = (answer) => {
      yesButton.onclick = noButton.onclick = dialog.oncancel = null;
      dialog.close();
      resolve(answer);
    };
    yesButton.onclick = () => finish(true);
    noButton.onclick = () => finish(false);
    dialog.oncancel = (event) => {
      event.preventDefault();
      finish(false);
    };
    dialog.showModal();
    safe.focus();
  });
}

// Asks before something that cannot be undone; "Keep it" has the focus.
function confirmAction(title, text, yesLabel) {
  $('confirm-title').textContent = title;
  $('confirm-text').textContent = text;
  $('confirm-yes').textContent = yesLabel;
  return ask($('confirm-dialog'), $('confirm-yes'), $('confirm-no'), $('confirm-no'));
}

function showMapsMessage(text, isError) {
  const message = $('maps-message');
  message.textContent = text;
  message.classList.toggle('message-error', Boolean(isError));
}

async function refreshGames() {
  const body = $('games').tBodies[0];
  let maps = new Map();
  try {
    ({ maps } = await readAllMaps());
  } catch (error) {
    showMapsMessage(`Maps cannot be kept in this browser: ${errorText(error)}`, true);
  }
  body.replaceChildren();
  for (const [game, bytes] of [...maps].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
    const row = body.insertRow();
    row.dataset.game = game;
    row.insertCell().textContent = shownName(game);
    row.insertCell().textContent = String(Math.floor(bytes.length / RECORD_SIZE));
    const actions = row.insertCell();
    const exportButton = document.createElement('button');
    exportButton.type = 'button';
    exportButton.textContent = 'Export';
    exportButton.setAttribute('aria-label', `Export ${shownName(game)}.map`);
    exportButton.className = 'export';
    exportButton.onclick = () => saveBytes(`${shownName(game)}.map`, bytes);
    const forgetButton = document.createElement('button');
    forgetButton.type = 'button';
    forgetButton.textContent = 'Forget';
    forgetButton.setAttribute('aria-label', `Forget the map of ${shownName(game)}`);
    forgetButton.className = 'forget';
    forgetButton.onclick = () => forgetGame(game);
    actions.append(exportButton, ' ', forgetButton);
  }
  $('games').hidden = maps.size === 0;
  $('no-games').hidden = maps.size !== 0;
}

async function forgetGame(game) {
  const shown = shownName(game);
  const sure = await confirmAction(
    `Forget the map of ${shown}?`,
    `Its planet numbers are lost unless you exported ${shown}.map.`, 'Forget');
  if (!sure) return;
  try {
    await forgetMap(game);
    showMapsMessage(`The map of ${shown} is forgotten.`);
  } catch (error) {
    showMapsMessage(`The map of ${shown} could not be forgotten: ${errorText(error)}`, true);
  }
  await refreshGames();
}

async function importMap(file) {
  const shown = gameOfMapFile(file.name);
  if (shown === null) {
    showMapsMessage(`${file.name} is not named as a map file is: GAME.map, GAME being the game's name.`, true);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    showMapsMessage(`${file.name} changed or cannot be read; choose it again`, true);
    return;
  }
  if (bytes.length % RECORD_SIZE !== 0) {
    showMapsMessage(`${file.name} is not a map file: its ${bytes.length} bytes are not whole ` +
                    `records of ${RECORD_SIZE} bytes. Nothing was imported.`, true);
    return;
  }
  if (bytes.length / RECORD_SIZE > MAX_PLANETS) {
    showMapsMessage(`${file.name} holds ${bytes.length / RECORD_SIZE} planets, more than a map ` +
                    `can hold (${MAX_PLANETS}). Nothing was imported.`, true);
    return;
  }
  try {
    // A stored game of either reading is the one replaced; otherwise the
    // map waits, marked, for the first run of its game to find it.
    const { maps } = await readAllMaps();
    const candidates = gamesShownAs(shown);
    const stored = candidates.find((game) => maps.has(game));
    if (stored !== undefined &&
        !await confirmAction(`Replace the map of ${shown}?`,
                             `The stored map of ${shown} is replaced by ${file.name}.`, 'Replace')) {
      showMapsMessage('Nothing was imported.');
      return;
    }
    await storeMap(stored ?? candidates[0], bytes, { imported: stored === undefined });
    askToKeepMaps();
    showMapsMessage(`Imported the map of ${shown}: ${bytes.length / RECORD_SIZE} planets.`);
  } catch (error) {
    showMapsMessage(`The map of ${shown} could not be stored: ${errorText(error)}`, true);
  }
  await refreshGames();
}

// The header of a chosen file, for the order of several reports (a report
// alone is read once, for its header and its run). Throws when the file
// cannot be read.
async function headerOf(file) {
  if (file.size > MAX_SOURCE_BYTES) return null;
  const read = await readHeader(file);
  if (read.unreadable) throw new Error(`${file.name} cannot be read`);
  return read.header;
}

// The map files a run of `game` finds, as the command line finds every
// GAME.map beside the report; and the imported record it takes, when the
// game has no map under its own bytes but an imported one under the other
// reading of its name.
async function mapFilesFor(game) {
  const { maps, imported } = await readAllMaps();
  const mapFiles = {};
  for (const [name, bytes] of maps) mapFiles[`${name}.map`] = bytes;
  let adopted = null;
  if (game !== null && !maps.has(game)) {
    adopted = gamesShownAs(shownName(game)).find((other) => other !== game && imported.has(other)) ?? null;
    if (adopted !== null) mapFiles[`${game}.map`] = maps.get(adopted);
  }
  return { mapFiles, adopted };
}

// Progress: shown once a run has taken more than a moment, until it ends;
// not while the page waits for an answer.
let progressTimer = null;
function showProgress(on) {
  clearTimeout(progressTimer);
  progressTimer = null;
  if (on) progressTimer = setTimeout(() => { $('progress').hidden = false; }, PROGRESS_DELAY_MS);
  else $('progress').hidden = true;
}

// One report, as the command line converts it alone: returns what the run
// gave, and what became of its map. `converted` is given the run as soon as
// it has ended, before its map is stored. The report is read once, into the
// worker: its game (for the lock and the map) is that of the bytes the run
// converts.
async function convertOne(file, targetName, converted) {
  const base = { fileName: file.name, game: null, console: [], status: null };
  // Refused before the run: as the command line refuses it, or for the
  // page's own limit, with the command line named.
  const refused = async (line) => ({ ...base, status: STATUS_IO_ERROR, refused: true, console: [...await banner(), line] });
  if (file.size > MAX_SOURCE_BYTES) return refused(`Cannot read source report ${file.name}: larger than 1 GiB`);
  const loaded = await loadReport(file);
  if (loaded.unreadable) return { ...base, unreadable: true };
  if (loaded.mailTooLarge) {
    return refused(`Cannot convert ${file.name} in this page: a mail message larger than ` +
                   `${formatSize(MAX_PAGE_MAIL_BYTES)} does not fit in its memory; convert it with ` +
                   `the command line: orv2kvar ${shellWord(file.name)}`);
  }
  base.game = loaded.header ? loaded.header.game : null;
  return withGameLock(base.game, async () => {
    setOutcome(`Converting ${file.name}`, 'plain');
    let mapFiles = {};
    let adopted = null;
    let storeError = null;
    try {
      ({ mapFiles, adopted } = await mapFilesFor(base.game));
    } catch (error) {
      storeError = errorText(error);
      showMapsMessage(`Maps cannot be kept in this browser: ${errorText(error)}`, true);
    }
    const job = { targetName, mapFiles, key: KEY_ESC };
    // Asked first with ESC for an answer: a run that reads the key ends there
    // having written nothing, and runs again with the answer given.
    let result = await runConversion(job);
    if (result.unreadable) return { ...base, unreadable: true };
    if (result.keyReadAfter >= 0) {
      const asked = result.console.slice(0, result.keyReadAfter);
      showConsole(asked, null);
      setOutcome(`Waiting for your answer about ${file.name}.`, 'waiting');
      // The dialog says what the prompt means (the console keeps its lines
      // as the command line prints them): the lines before its last, which
      // asks for ESC, a key that a phone does not have; its buttons answer.
      $('prompt-lines').textContent = asked.slice(-3, -1).join('\n');
      showProgress(false);
      const goOn = await ask($('prompt-dialog'), $('prompt-continue'), $('prompt-stop'), $('prompt-continue'));
      showProgress(true);
      if (goOn) result = await runConversion({ ...job, key: KEY_ENTER });
    }
    const mapKey = result.map !== null ? result.mapName.replace(/\.map$/, '')
                                       : base.game ?? '';
    const run = { ...base, ...result, mapKey, storeError: null, storing: result.map !== null };
    // The target is offered first, then the map stored, the game's lock
    // still held: the run is not said to be done before its map is kept, and
    // a map that cannot be kept is said, and offered, when the store fails.
    converted(run);
    if (result.map !== null) {
      try {
        await storeMap(mapKey, result.map, { replaces: adopted });
        askToKeepMaps();
      } catch (error) {
        run.storeError = storeError ?? errorText(error);
      }
      run.storing = false;
    } else if (adopted !== null && result.status === 0) {
      // The imported map fitted its game and was left as it was: it is now
      // that game's, under the game's own bytes.
      try {
        await storeMap(base.game, mapFiles[`${base.game}.map`], { replaces: adopted });
      } catch {
        // Found again by the next run as it was found by this one.
      }
    }
    return run;
  });
}

async function convertReports() {
  const files = chosenFiles.slice();
  if (files.length === 0) {
    setOutcome('Choose a source report first.');
    $('source-file').focus();
    return;
  }
  const button = $('convert-button');
  button.disabled = true;
  $('result').setAttribute('aria-busy', 'true');
  showMapsMessage('');
  dropOffers();
  $('offer').hidden = $('map-offer').hidden = $('advice').hidden = true;
  $('runs').replaceChildren();
  $('runs').hidden = files.length < 2;
  // Nothing of the last run stays on while this one runs.
  clearConsole();
  setOutcome('');
  showProgress(true);
  let focusTarget = $('outcome');
  try {
    // Each report's game and turn, read afresh: the order of the runs. A
    // report alone needs no order: it is read once, when it is converted.
    const entries = [];
    for (const [index, file] of files.entries()) {
      try {
        entries.push({ file, index, header: files.length > 1 ? await headerOf(file) : null });
      } catch {
        setChosenFiles([]);
        setOutcome(`${file.name} changed or cannot be read; choose it again`, 'error');
        return;
      }
    }
    // The games in the order of their first report, each game's turns lower
    // first: the order of the command line's --each. A report alone is its
    // own order, without a word to the worker.
    const order = files.length > 1 ? await workerJob({ kind: 'order', headers: entries.map(({ header }) => header) }) : [0];
    const ordered = order.map((place) => entries[place]);

    const target = $('target-name').value;
    const targetName = target === '' || files.length > 1 ? null : target;
    const stoppedGames = new Map();  // game -> the file that stopped it
    const runs = [];
    for (const { file, header } of ordered) {
      const game = header ? header.game : null;
      let run;
      if (game !== null && stoppedGames.has(game)) {
        run = { fileName: file.name, game, console: [], status: null, skipped: stoppedGames.get(game) };
      } else {
        if (files.length > 1) startConsoleGroup(file.name);
        run = await convertOne(file, targetName, showRun);
        if (game !== null && (run.status !== 0 || run.unreadable)) stoppedGames.set(game, file.name);
      }
      runs.push(run);
      if (files.length > 1) listRun(run);
      if (!run.skipped) showRun(run);
    }
    consoleGroup = null;
    // A report refused or not read is not kept chosen: chosen again, it is
    // read anew, as it now is (a File keeps the size it had when chosen).
    if (runs.some((run) => run.unreadable || run.refused)) setChosenFiles([]);
    await refreshGames();
    if (files.length === 1) {
      showRun(runs[0]);
      if (runs[0].target) focusTarget = $('download-target');
    } else {
      // The list holds each run's downloads; the advice is for any of them.
      $('offer').hidden = $('map-offer').hidden = true;
      showAdvice(runs);
      const done = runs.filter((run) => run.status === 0 && !run.storeError).length;
      const worst = runs.find((run) => describe(run).kind !== 'ok');
      const { kind, text, detail } = worst ? describe(worst) : { kind: 'ok' };
      setOutcome(`${done} of ${runs.length} reports converted` + (worst ? `; ${worst.fileName}: ${text}` : '.'),
                 kind, detail ? `${worst.fileName}: ${detail}` : null);
      focusTarget = $('runs').querySelector('a') || $('outcome');
    }
  } catch (error) {
    showConsole([`The converter failed: ${error.message}`], -1);
    setOutcome(`The converter itself failed; nothing was stored: ${error.message}`, 'error');
  } finally {
    showProgress(false);
    button.disabled = false;
    $('result').setAttribute('aria-busy', 'false');
    focusTarget.focus();
    // Counts the runs that have ended, for whoever waits for the next one.
    $('result').dataset.runs = String(++finishedRuns);
  }
}

// Files dropped anywhere on the page: maps (GAME.map) are imported, reports
// chosen for converting.
async function takeDrop(dataTransfer) {
  const files = [...dataTransfer.files];
  if (files.length === 0) {
    setOutcome('Only files can be dropped here: drop a report\'s file.', 'error');
    return;
  }
  const maps = files.filter((file) => /\.map$/i.test(file.name));
  const reports = files.filter((file) => !/\.map$/i.test(file.name));
  for (const map of maps) await importMap(map);
  if (reports.length > 0) setChosenFiles(reports, maps.length === 0 ? dataTransfer.files : null);
}

function setUpDrop() {
  // Counted, so that the highlight stays on while the pointer crosses the
  // page's own elements, each of which sends its own enter and leave.
  let depth = 0;
  const highlight = (on) => document.body.classList.toggle('drop-active', on);
  window.addEventListener('dragenter', (event) => {
    event.preventDefault();
    depth++;
    highlight(true);
  });
  window.addEventListener('dragleave', () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0) highlight(false);
  });
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  // No mouse moves during a drag: one after it means that the drag ended
  // somewhere the page did not hear of.
  window.addEventListener('mousemove', () => {
    if (depth === 0) return;
    depth = 0;
    highlight(false);
  });
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    depth = 0;
    highlight(false);
    takeDrop(event.dataTransfer);
  });
}

// Served over http(s), the page installs as an app and opens offline; from
// disk it has neither (a service worker needs a server).
function setUpInstalling() {
  if (location.protocol !== 'https:' && location.protocol !== 'http:') return;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => {
      // Not a secure context (a server other than this machine over http):
      // the page works as from disk.
    });
  }
}

function setUpPage() {
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error(`Blocked by the page's policy (${event.violatedDirective}): ${event.blockedURI}`);
  });
  $('source-file').addEventListener('change', (event) => setChosenFiles([...event.target.files]));
  $('convert-form').addEventListener('submit', (event) => {
    event.preventDefault();
    convertReports();
  });
  $('import-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) await importMap(file);
  });
  setUpDrop();
  setUpInstalling();
  refreshGames();
}

setUpPage();
