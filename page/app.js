// orv2kvar in the browser: the page's one script.
//
// The converter is the program's own core, compiled to WebAssembly; it runs
// in a worker so that the page never freezes. The worker is made from the
// function converterWorker below, as a blob: URL, so that the page works
// opened straight from disk as well as from a web server. The build puts the
// converter's module (its WebAssembly embedded) into that function.
'use strict';

const KEY_ESC = 27;
const KEY_ENTER = 13;
const RECORD_SIZE = 24;
const MAX_PLANETS = 1000;

// ---------------------------------------------------------------------------
// The worker: one conversion per message.

function converterWorker() {
  // @CONVERTER_MODULE@

  // Whatever the page's policy blocks is said on the console, where a
  // developer (or a test) sees it.
  self.addEventListener('securitypolicyviolation', (event) => {
    console.error(`Blocked by the page's policy (${event.violatedDirective}): ${event.blockedURI}`);
  });

  const converter = CreateConverter();

  // A zero-ended text of the module's memory with one character per byte
  // (codes 0 to 255): two names that differ in any byte stay different, even
  // when they are not UTF-8.
  function byteString(module, pointer) {
    let text = '';
    for (let p = pointer; module.HEAPU8[p] !== 0; p++) text += String.fromCharCode(module.HEAPU8[p]);
    return text;
  }

  // A zero-ended text of the module's memory as it is shown: UTF-8 when its
  // bytes are valid UTF-8, otherwise one character per byte (Latin-1), so
  // that no byte is merged into a character it never was, nor lost.
  const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
  function shownText(module, pointer) {
    const bytes = byteArray(byteString(module, pointer));
    try {
      return strictUtf8.decode(bytes);
    } catch {
      return byteString(module, pointer);
    }
  }

  // The bytes of a text made by byteString.
  function byteArray(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  function putBytes(module, bytes) {
    const pointer = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  // A copy of bytes in the module's memory, or null for a size of -1.
  function takeBytes(module, pointer, size) {
    return size < 0 ? null : module.HEAPU8.slice(pointer, pointer + size);
  }

  function convert(module, job) {
    module._ClearInput();
    const source = putBytes(module, job.source);
    module.ccall('SetSourceReport', null, ['string', 'number', 'number'],
                 [job.sourceName, source, job.source.length]);
    module._free(source);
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
    const lines = [];
    for (let i = 0; i < module._CountConsoleLines(); i++) {
      lines.push(shownText(module, module._GetConsoleLine(i)));
    }
    return {
      status,
      console: lines,
      keyReadAfter: module._GetKeyReadAfter(),
      targetName: shownText(module, module._GetTargetName()),
      target: takeBytes(module, module._GetTargetData(), module._GetTargetSize()),
      mapName: byteString(module, module._GetMapName()),
      map: takeBytes(module, module._GetMapData(), module._GetMapSize()),
    };
  }

  self.onmessage = async (event) => {
    const job = event.data;
    try {
      const result = convert(await converter, job);
      const transfer = [result.target, result.map].filter((b) => b !== null).map((b) => b.buffer);
      self.postMessage({ id: job.id, result }, transfer);
    } catch (error) {
      self.postMessage({ id: job.id, error: String(error && error.message || error) });
    }
  };
}

// ---------------------------------------------------------------------------
// Talking to the worker.

let worker = null;
let nextJobId = 1;
const pendingJobs = new Map();

function startWorker() {
  const code = '(' + converterWorker.toString() + ')();';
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

function runConversion(job) {
  if (!worker) startWorker();
  return new Promise((resolve, reject) => {
    const id = nextJobId++;
    pendingJobs.set(id, { resolve, reject });
    worker.postMessage({ ...job, id });
  }).catch((error) => {
    failPendingJobs(error.message);
    throw error;
  });
}

// ---------------------------------------------------------------------------
// The maps: one IndexedDB record per game, its key the game's name, its
// value exactly the bytes of GAME.map.

const DB_NAME = 'orv2kvar';
const STORE = 'maps';
let database = null;

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function openMaps() {
  if (!database) {
    const req = indexedDB.open(DB_NAME, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    database = await request(req);
  }
  return database;
}

// Every stored map: [{ game, bytes }], sorted by game name.
async function readAllMaps() {
  const store = (await openMaps()).transaction(STORE, 'readonly').objectStore(STORE);
  const [games, maps] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
  return games.map((game, i) => ({ game, bytes: new Uint8Array(maps[i]) }));
}

// Runs `change` on the store in a transaction of its own; resolves when the
// transaction is complete, so that what was written is there to stay.
async function changeMaps(change) {
  const transaction = (await openMaps()).transaction(STORE, 'readwrite');
  const done = new Promise((resolve, reject) => {
    transaction.oncomplete = resolve;
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
  change(transaction.objectStore(STORE));
  await done;
}

function storeMap(game, bytes) {
  return changeMaps((store) => store.put(bytes.slice().buffer, game));
}

function forgetMap(game) {
  return changeMaps((store) => store.delete(game));
}

// ---------------------------------------------------------------------------
// The page.

const $ = (id) => document.getElementById(id);
let sourceFile = null;
let targetUrl = null;
let finishedRuns = 0;

function setSourceFile(file) {
  sourceFile = file;
  $('source-chosen').textContent = file ? `Chosen: ${file.name} (${file.size} bytes)` : '';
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

// The console lines of a run; `status` is its exit status, null while it
// waits for an answer, -1 when the converter itself failed.
function showConsole(lines, status) {
  const box = $('console');
  box.replaceChildren();
  lines.forEach((line, i) => {
    const row = document.createElement('span');
    row.className = 'line';
    if (status !== null && i === lines.length - 1) {
      row.classList.add(status === 0 ? 'line-ok' : 'line-error');
    }
    row.textContent = line;
    box.append(row, '\n');
  });
  $('result').hidden = false;
  const outcome = $('outcome');
  outcome.className = 'outcome';
  if (status === null) {
    outcome.textContent = 'Waiting for your answer.';
  } else if (status === 0) {
    outcome.textContent = 'Done (exit status 0).';
    outcome.classList.add('outcome-ok');
  } else {
    outcome.textContent = status > 0 ? `Stopped with an error (exit status ${status}).`
                                     : 'The converter itself failed; nothing was stored.';
    outcome.classList.add('outcome-error');
  }
}

function offerTarget(result) {
  if (targetUrl) URL.revokeObjectURL(targetUrl);
  targetUrl = null;
  const offer = $('offer');
  offer.hidden = result === null || result.target === null;
  if (offer.hidden) return;
  targetUrl = URL.createObjectURL(new Blob([result.target], { type: 'application/octet-stream' }));
  const link = $('download-target');
  link.href = targetUrl;
  link.download = result.targetName;
  link.textContent = result.status === 0
    ? `Download ${result.targetName} (${result.target.length} bytes)`
    : `Download ${result.targetName} as far as it was converted (${result.target.length} bytes)`;
}

function showMapsMessage(text, isError) {
  const message = $('maps-message');
  message.textContent = text;
  message.classList.toggle('message-error', Boolean(isError));
}

// A modal question; resolves to true for `yes`, false for the other button or ESC.
function ask(dialog, yesButton, noButton) {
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
    yesButton.focus();
  });
}

function confirmAction(text, yesLabel) {
  $('confirm-text').textContent = text;
  $('confirm-yes').textContent = yesLabel;
  return ask($('confirm-dialog'), $('confirm-yes'), $('confirm-no'));
}

async function refreshGames() {
  const body = $('games').tBodies[0];
  let maps = [];
  try {
    maps = await readAllMaps();
  } catch (error) {
    showMapsMessage(`Maps cannot be kept in this browser: ${error.message}`, true);
  }
  body.replaceChildren();
  for (const { game, bytes } of maps) {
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
  $('games').hidden = maps.length === 0;
  $('no-games').hidden = maps.length !== 0;
}

async function forgetGame(game) {
  const sure = await confirmAction(
    `Forget the map of ${shownName(game)}? Its planet numbers are lost unless you exported ${shownName(game)}.map.`,
    'Forget');
  if (!sure) return;
  try {
    await forgetMap(game);
    showMapsMessage(`The map of ${shownName(game)} is forgotten.`);
  } catch (error) {
    showMapsMessage(`The map of ${shownName(game)} could not be forgotten: ${error.message}`, true);
  }
  await refreshGames();
}

// The game a map file is for: its name without ".map", and without the
// " (1)" that a browser adds to a second download of the same name (a game's
// name is one word, so it never holds a blank).
// Game names are the report's bytes, kept one character per byte (codes 0
// to 255) as the converter gives them, so that no two games share a record.
// Shown and used as file names as UTF-8 where the bytes are UTF-8.
function shownName(game) {
  const bytes = Uint8Array.from(game, (c) => c.charCodeAt(0) & 0xff);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return game;
  }
}

// The record key of a game named in a file name: the name's UTF-8 bytes.
function gameOfShownName(name) {
  return String.fromCharCode(...new TextEncoder().encode(name));
}

function gameOfMapFile(fileName) {
  const match = /^(.*?)(?: \(\d+\))?\.map$/i.exec(fileName);
  return match && match[1] !== '' ? match[1] : null;
}

async function importMap(file) {
  const shown = gameOfMapFile(file.name);
  if (shown === null) {
    showMapsMessage(`${file.name} is not named as a map file is: GAME.map, GAME being the game's name.`, true);
    return;
  }
  const game = gameOfShownName(shown);
  const bytes = new Uint8Array(await file.arrayBuffer());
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
  const stored = (await readAllMaps()).some((map) => map.game === game);
  if (stored && !await confirmAction(`Replace the stored map of ${shown} with ${file.name}?`, 'Replace')) {
    showMapsMessage('Nothing was imported.');
    return;
  }
  try {
    await storeMap(game, bytes);
    showMapsMessage(`Imported the map of ${shown}: ${bytes.length / RECORD_SIZE} planets.`);
  } catch (error) {
    showMapsMessage(`The map of ${shown} could not be stored: ${error.message}`, true);
  }
  await refreshGames();
}

async function convertReport() {
  if (!sourceFile) {
    showConsole([], null);
    $('outcome').textContent = 'Choose a source report first.';
    $('source-file').focus();
    return;
  }
  const button = $('convert-button');
  button.disabled = true;
  $('result').setAttribute('aria-busy', 'true');
  offerTarget(null);
  try {
    let maps = [];
    try {
      maps = await readAllMaps();
    } catch (error) {
      showMapsMessage(`Maps cannot be kept in this browser: ${error.message}`, true);
    }
    const mapFiles = {};
    for (const { game, bytes } of maps) mapFiles[`${game}.map`] = bytes;
    const target = $('target-name').value;
    const job = {
      sourceName: sourceFile.name,
      source: new Uint8Array(await sourceFile.arrayBuffer()),
      targetName: target === '' ? null : target,
      mapFiles,
      key: KEY_ESC,
    };
    // Asked first with ESC for an answer: a run that reads the key ends there
    // having written nothing, and runs again with the answer given.
    let result = await runConversion(job);
    if (result.keyReadAfter >= 0) {
      const asked = result.console.slice(0, result.keyReadAfter);
      showConsole(asked, null);
      $('prompt-lines').textContent = asked.slice(-2).join('\n');
      const goOn = await ask($('prompt-dialog'), $('prompt-continue'), $('prompt-stop'));
      if (goOn) result = await runConversion({ ...job, key: KEY_ENTER });
    }
    let storeError = null;
    if (result.map !== null) {
      try {
        await storeMap(result.mapName.replace(/\.map$/, ''), result.map);
      } catch (error) {
        storeError = error;
      }
    }
    showConsole(result.console, result.status);
    offerTarget(result);
    if (storeError) {
      showMapsMessage(`The map ${shownName(result.mapName)} could not be stored: ${storeError.message}`, true);
    }
    await refreshGames();
  } catch (error) {
    showConsole([`The converter failed: ${error.message}`], -1);
  } finally {
    button.disabled = false;
    $('result').setAttribute('aria-busy', 'false');
    // Counts the runs that have ended, for whoever waits for the next one.
    $('result').dataset.runs = String(++finishedRuns);
  }
}

function setUpPage() {
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error(`Blocked by the page's policy (${event.violatedDirective}): ${event.blockedURI}`);
  });
  $('source-file').addEventListener('change', (event) => setSourceFile(event.target.files[0] || null));
  $('convert-form').addEventListener('submit', (event) => {
    event.preventDefault();
    convertReport();
  });
  $('import-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) await importMap(file);
  });

  const zone = $('drop-zone');
  // A file dropped anywhere else would make the browser open it instead.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  zone.addEventListener('dragenter', () => zone.classList.add('drop-active'));
  zone.addEventListener('dragleave', () => zone.classList.remove('drop-active'));
  zone.addEventListener('drop', (event) => {
    zone.classList.remove('drop-active');
    const file = event.dataTransfer.files[0];
    if (file) setSourceFile(file);
  });

  refreshGames();
}

setUpPage();
