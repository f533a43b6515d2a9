// The page's script, and in a worker of its own the file converter. The
// window, its texts and every answer come from the core (precislovanie-core);
// this script only lays them out.
'use strict';

const kTableLines = 1000;  // lines of a list shown one by one with their outcome
const kShownText = 200;  // characters of a line shown in the table and the problems

// A text as shown: cut where it is long (copy and download keep it whole).
function shownText(text) {
  return text.length > kShownText ? `${text.slice(0, kShownText)}…` : text;
}

// Texts go into the core's memory as UTF-8 and come back from it.
const encoder = new TextEncoder();

function withText(core, text, use) {
  // UTF-8 takes at most three bytes for each UTF-16 unit.
  const capacity = text.length * 3 + 1;
  const pointer = core._malloc(capacity);
  try {
    const {written} = encoder.encodeInto(text, core.HEAPU8.subarray(pointer, pointer + capacity));
    return use(pointer, written);
  } finally {
    core._free(pointer);
  }
}

function answer(core, pointer) {
  return JSON.parse(core.UTF8ToString(pointer));
}

// Where the worker writes a new file: write(bytes) for each piece as it comes
// (the bytes are the core's memory, copied or written at once), then
// finish(type) gives the whole file, or null and nothing kept for no type.
// Each worker keeps one file in the private file system, replaced by the next
// conversion; files of workers gone for a day are removed.
const kOutputPrefix = 'prevod-';
const kNoRoom = 'nový súbor sa nezmestil do úložiska prehliadača';
const kOutputAge = 24 * 3600 * 1000;
let outputName = null;

async function openOutput() {
  let folder = null;
  let access = null;
  try {
    folder = await navigator.storage.getDirectory();
    for await (const [name] of folder.entries()) {
      const stamp = Number(name.slice(kOutputPrefix.length).split('-')[0]);
      if (name === outputName || (name.startsWith(kOutputPrefix) && Date.now() - stamp > kOutputAge)) {
        await folder.removeEntry(name).catch(() => {});
      }
    }
    outputName = `${kOutputPrefix}${Date.now()}-${Math.random().toString(36).slice(2)}`;
    const handle = await folder.getFileHandle(outputName, {create: true});
    access = await handle.createSyncAccessHandle();
    let at = 0;
    let failed = null;
    return {
      write(bytes) {
        if (failed) return;
        try {
          at += access.write(bytes, {at});
        } catch (error) {
          failed = error;  // no room left: the conversion goes on, its file is dropped
        }
      },
      async finish(type) {
        access.flush();
        access.close();
        if (failed) {
          await folder.removeEntry(outputName).catch(() => {});
          outputName = null;
          throw failed;
        }
        if (!type) {
          await folder.removeEntry(outputName).catch(() => {});
          outputName = null;
          return null;
        }
        const file = await handle.getFile();
        return file.slice(0, file.size, type);
      },
    };
  } catch {
    if (access) access.close();
    const blobs = [];
    return {
      write(bytes) { blobs.push(new Blob([bytes])); },
      async finish(type) { return type ? new Blob(blobs, {type}) : null; },
    };
  }
}

if (typeof document === 'undefined') {
  // The file worker: converts one file at a time on this thread, reading it
  // in pieces, and sends progress, then the counts and the new file. The new
  // file's pieces are written as they come to a file of the origin's private
  // file system, so memory holds none of them; where there is none, each
  // piece goes into a Blob at once, which the browser may keep on disk.
  importScripts('precislovanie-core.js', 'pako.min.js');
  const ready = PrecislovanieCore();
  self.onmessage = async (event) => {
    const core = await ready;
    const {file, options} = event.data;
    const reader = new FileReaderSync();
    let offset = 0;
    let lastReport = 0;
    core.readFilePiece = (pointer, size) => {
      const bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + size)));
      core.HEAPU8.set(bytes, pointer);
      offset += bytes.length;
      const now = performance.now();
      if (now - lastReport > 50) {
        lastReport = now;
        self.postMessage({done: offset, total: file.size});
      }
      return bytes.length;
    };
    const output = await openOutput();
    core.writeFilePiece = (pointer, size) => output.write(core.HEAPU8.subarray(pointer, pointer + size));
    let result;
    try {
      result = withText(core, JSON.stringify(options), (pointer, size) => {
        core.HEAPU8[pointer + size] = 0;
        return answer(core, core._web_file(pointer));
      });
    } finally {
      core.writeFilePiece = null;
    }
    let blob = null;
    try {
      blob = await output.finish(result.error || result.refused ? null
                                 : file.type || 'application/octet-stream');
    } catch {
      result = {error: kNoRoom};
    }
    self.postMessage({result, blob});
  };
} else {
  document.addEventListener('DOMContentLoaded', () => {
    PrecislovanieCore().then(start);
  });
  if ('serviceWorker' in navigator) watchForNewVersion();
}

// A new version of the page, once its worker has cached it, is announced;
// on the user's word it takes over and every open page of it reloads, so
// that none goes on with the old files (page.js is the file worker's script
// too). A page that had no worker when it opened is of the version that
// takes over at once: it does not reload.
function watchForNewVersion() {
  const hadWorker = navigator.serviceWorker.controller !== null;
  let reloading = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadWorker || reloading) return;
    reloading = true;
    location.reload();
  });
  navigator.serviceWorker.register('sw.js').then((registration) => {
    const offer = () => {
      if (!registration.waiting || !navigator.serviceWorker.controller) return;
      const notice = document.getElementById('update');
      notice.hidden = false;
      document.getElementById('update-load').onclick = () => {
        if (registration.waiting) registration.waiting.postMessage('take-over');
      };
    };
    offer();
    registration.addEventListener('updatefound', () => {
      const installing = registration.installing;
      if (!installing) return;
      installing.addEventListener('statechange', () => {
        if (installing.state === 'installed') offer();
      });
    });
  }).catch(() => {});
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// The core's English texts in the page's language, from the table made of
// prevod's catalogue (page-texts.js); a text it lacks stays as the core
// wrote it. "{}" in a form stands for a value.
function tr(text) {
  const found = kPageTexts.texts[text];
  return typeof found === 'string' ? found : text;
}

function fill(form, ...values) {
  let next = 0;
  return form.replace(/\{\}/g, () => String(values[next++] ?? ''));
}

// A count as prevod writes it under a Slovak locale (its LC_NUMERIC): the
// digits in groups of three, U+202F between them ("1 234 567").
function countText(count) {
  return String(count).replace(/\B(?=(\d{3})+$)/g, '\u202f');
}

// A count with its noun in the language's plural form: "5 riadkov".
function trCount(one, many, count) {
  const forms = kPageTexts.texts[one];
  const form = Array.isArray(forms) ? forms[kPageTexts.plural(count)] : count === 1 ? one : many;
  return fill(form, countText(count));
}

// An error of the core: its form translated and its values put in, where it
// came with them.
function trError(result) {
  if (!result.message || !result.message.form) return tr(result.error);
  const shown = (message) =>
    (message.where ? `${message.where}: ` : '') + fill(tr(message.form), ...message.values);
  return result.detail ? `${shown(result.message)}; ${shown(result.detail)}` : shown(result.message);
}

// prevod's counts line as prevod writes it in Slovak: "7 riadkov: prevedené
// 2, už nové 1, ..., prázdne 1". A file's count is of its numbers, empty ones
// included; a list's of its lines.
function countsText(form, counts, total, noun, blankForm) {
  const parts = form.outcomes
    .map((name, i) => ({ name, count: counts.byOutcome[i], rare: form.rareOutcomes[i] }))
    .filter((outcome) => !outcome.rare || outcome.count > 0)
    .map((outcome) => fill(tr(`{} ${outcome.name}`), countText(outcome.count)));
  parts.push(fill(tr(blankForm), countText(counts.blank)));
  if (counts.notValidToday > 0) {
    parts.push(fill(tr(`{} ${form.notValidTodayWord}`), countText(counts.notValidToday)));
  }
  return `${trCount(...noun, total)}: ${parts.join(', ')}`;
}
const kLines = ['{} line', '{} lines'];
const kNumbers = ['{} number', '{} numbers'];

// prevod's diagnostic: LINE: [WHERE: ]REASON: "TEXT".
function showProblems(list, diagnostics) {
  list.replaceChildren();
  for (const problem of diagnostics.kept) {
    const where = problem.where ? `${problem.where}: ` : '';
    const text = problem.text.length > kShownText || problem.truncated
        ? `${problem.text.slice(0, kShownText)}…` : problem.text;
    list.append(element('li', '', `${problem.line}: ${where}${tr(problem.reason)}: "${text}"`));
  }
  if (diagnostics.count > diagnostics.kept.length) {
    list.append(element('li', 'more', `… ${countText(diagnostics.count - diagnostics.kept.length)}`));
  }
}

function start(core) {
  const form = answer(core, core._web_form());
  buildWindow(core, form);
  startNumber(core);
  startList(core, form);
  startFile(form);
  document.body.dataset.ready = 'true';
  // Milliseconds from the navigation's start, for the benchmark.
  document.body.dataset.readyAt = performance.now().toFixed(1);
}

// The window: its controls from the window table, grouped in rows by their
// top edge; on a wide screen placed as the table places them, on a narrow one
// in those rows, wrapped. The document holds them row by row, left to right,
// so Tab reaches every control in the order it is seen.
function buildWindow(core, form) {
  document.title = form.caption;
  document.getElementById('caption').textContent = form.caption;
  const client = document.getElementById('client');
  client.style.setProperty('--w', form.clientPlace[2]);
  client.style.setProperty('--h', form.clientPlace[3]);
  const fields = new Map();
  let frame = client;
  const rows = new Map();
  form.controls.forEach((control, index) => {
    let made;
    if (control.kind === 'Frame') {
      made = element('fieldset', 'frame');
      made.append(element('legend', '', control.startText));
      frame = made;
    } else if (control.kind === 'Label') {
      made = element('span', 'label', control.startText);
    } else if (control.kind === 'Button') {
      made = element('button', 'button', control.startText);
      made.type = 'button';
      made.addEventListener('click', () => click(index));
    } else if (control.readOnly) {
      made = element('output', 'field', control.startText);
    } else {
      made = element('input', 'field');
      made.type = 'text';
      made.value = control.startText;
      made.autocomplete = 'off';
      made.spellcheck = false;
      if (control.maxLength > 0) {
        made.maxLength = control.maxLength;
        made.size = control.maxLength;
      }
    }
    made.id = control.name;
    made.dataset.control = control.name;
    if (control.kind !== 'Frame' && control.accessibleName !== control.startText) {
      made.setAttribute('aria-label', control.accessibleName);
      made.title = control.accessibleName;
    }
    const [left, top, width, height] = control.place;
    for (const [name, value] of [['--l', left], ['--t', top], ['--w', width], ['--h', height]]) {
      made.style.setProperty(name, value);
    }
    made.style.setProperty('--pt', control.font.pointSize);
    if (control.centred) made.classList.add('centred');
    if (control.blueText) made.classList.add('blue');
    if (control.font.bold) made.classList.add('bold');
    // The inputs take digits; on a phone, the digit keyboard.
    if (made.tagName === 'INPUT') made.inputMode = 'numeric';
    fields.set(control.name, {control, made, index});
    if (control.kind !== 'Frame') {
      if (!rows.has(top)) rows.set(top, []);
      rows.get(top).push({left, made});
    }
  });
  // The frame holds every other control: those of the form lie on it too.
  client.append(frame);
  for (const top of [...rows.keys()].sort((a, b) => a - b)) {
    const row = element('div', 'row');
    for (const {made} of rows.get(top).sort((a, b) => a.left - b.left)) row.append(made);
    frame.append(row);
  }
  // The commands read the typed texts and set results through the core.
  function click(index) {
    for (const {made, index: fieldIndex} of fields.values()) {
      const text = made.tagName === 'INPUT' ? made.value : made.textContent;
      withText(core, text, (pointer, size) => core._web_set_text(fieldIndex, pointer, size));
    }
    const changes = answer(core, core._web_click(index));
    for (const [name, given] of Object.entries(changes.texts)) {
      const {made} = fields.get(name);
      // "?" gives the page's own address where the programs give theirs.
      const text = given === form.aboutWebAddress ? pageAddress() : given;
      if (made.tagName === 'INPUT') made.value = text; else made.textContent = text;
    }
    if (changes.closed) {
      // A page can close only a window a script opened (an installed app's
      // window); in a browser's tab the window starts afresh.
      window.close();
      for (const {control, made} of fields.values()) {
        if (control.kind === 'Frame') continue;
        if (made.tagName === 'INPUT') made.value = control.startText;
        else made.textContent = control.startText;
      }
    }
  }
}

// Where this page is: its folder's address, without index.html.
function pageAddress() {
  return new URL('./', location.href).href;
}

// A list converted by the core: the converted text, the counts, the lines
// that did not convert and the first lines as prevod --json gives them.
function convertList(core, text, e164) {
  const result = withText(core, text, (pointer, size) =>
    answer(core, core._web_list(pointer, size, e164 ? 1 : 0, kTableLines)));
  const start = core._web_list_text();
  result.text = new TextDecoder().decode(
    core.HEAPU8.subarray(start, start + core._web_list_text_size()));
  return result;
}

// One whole number in any notation, answered as it is typed. The answer is
// announced once typing has paused (or on Enter), not at every keystroke.
const kAnnounceDelay = 1000;  // ms without a keystroke

function startNumber(core) {
  const input = document.getElementById('number-input');
  const national = document.getElementById('number-national');
  const e164 = document.getElementById('number-e164');
  const outcome = document.getElementById('number-outcome');
  const announcer = document.getElementById('number-announce');
  let timer = 0;
  const announce = () => {
    clearTimeout(timer);
    const shown = [national, e164, outcome].map((out) => out.textContent).filter(Boolean);
    const text = shown.join(', ');
    if (announcer.textContent !== text) announcer.textContent = text;
  };
  const update = () => {
    clearTimeout(timer);
    if (input.value === '') {
      for (const out of [national, e164, outcome]) out.textContent = '';
      announcer.textContent = '';
      return;
    }
    const line = withText(core, input.value, (pointer, size) => core._web_number(pointer, size));
    const result = JSON.parse(core.UTF8ToString(line));
    national.textContent = result.national || '';
    e164.textContent = result.e164 || '';
    outcome.textContent = result.reason ? `${tr(result.outcome)}: ${tr(result.reason)}`
        : tr(result.outcome);
    outcome.dataset.outcome = result.outcome;
    timer = setTimeout(announce, kAnnounceDelay);
  };
  input.addEventListener('input', update);
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') announce();
  });
  input.disabled = false;
}

// A pasted list, converted line for line.
function startList(core, form) {
  const input = document.getElementById('list-input');
  const e164 = document.getElementById('list-e164');
  const convert = document.getElementById('list-convert');
  const output = document.getElementById('list-output');
  const copy = document.getElementById('list-copy');
  const summary = document.getElementById('list-summary');
  const tableBody = document.querySelector('#list-table tbody');
  const tableCaption = document.getElementById('list-table-caption');
  const tableBox = document.getElementById('list-table-box');
  const problems = document.getElementById('list-problems');
  const run = () => {
    const result = convertList(core, input.value, e164.checked);
    output.value = result.text;
    if (result.error) {
      summary.textContent = trError(result);
      tableBody.replaceChildren();
      tableBox.hidden = true;
      problems.replaceChildren();
      return;
    }
    summary.textContent = countsText(form, result.counts, result.counts.lines, kLines, '{} blank');
    const rows = [];
    let number = 0;
    const converted = output.value.split('\n');
    for (const line of result.table.split('\n')) {
      if (number >= result.counts.lines) break;
      const row = element('tr');
      const cells = [String(number + 1)];
      if (line.trim() === '') {
        cells.push('', '', '', '');
      } else {
        const parsed = JSON.parse(line);
        cells.push(shownText(parsed.input), shownText(converted[number].replace(/\r$/, '')),
                   tr(parsed.outcome), parsed.reason ? tr(parsed.reason) : '');
        row.dataset.outcome = parsed.outcome;
      }
      for (const text of cells) row.append(element('td', '', text));
      rows.push(row);
      ++number;
    }
    tableBody.replaceChildren(...rows);
    tableBox.hidden = rows.length === 0;
    tableCaption.textContent = result.counts.lines > rows.length
        ? `Prvých ${rows.length} z ${result.counts.lines} riadkov` : '';
    showProblems(problems, result.diagnostics);
    copy.disabled = false;
  };
  convert.addEventListener('click', run);
  e164.addEventListener('change', () => { if (input.value !== '') run(); });
  copy.addEventListener('click', () => {
    output.select();
    if (navigator.clipboard) navigator.clipboard.writeText(output.value).catch(() => {});
  });
  input.disabled = false;
  convert.disabled = false;
}

// A CSV, vCard or workbook file, converted in the worker; the new file keeps the name.
const kEmptyFile = 'súbor je prázdny, nie je čo previesť';
// The browser's own words for a worker that failed come after the page's.
const kWorkerFailed = 'prevod sa prerušil, prehliadač ho nedokončil (napríklad pre nedostatok pamäte)';

function startFile(form) {
  const drop = document.getElementById('file-drop');
  const chooser = document.getElementById('file-input');
  const kind = document.getElementById('file-kind');
  const column = document.getElementById('file-column');
  const delimiter = document.getElementById('file-delimiter');
  const noHeader = document.getElementById('file-no-header');
  const keep = document.getElementById('file-keep');
  const e164 = document.getElementById('file-e164');
  const convert = document.getElementById('file-convert');
  const progress = document.getElementById('file-progress');
  const summary = document.getElementById('file-summary');
  const download = document.getElementById('file-download');
  const problems = document.getElementById('file-problems');

  const columns = document.getElementById('file-columns');
  let worker = null;
  let file = null;
  // The columns ticked among the header's, by number; none before a file is read.
  let ticked = null;

  const fileName = document.getElementById('file-name');
  const noFile = fileName.textContent;
  const choose = (chosen) => {
    file = chosen;
    ticked = null;
    fileName.textContent = file ? file.name : noFile;
    convert.disabled = !file;
    if (file) run();
  };
  chooser.addEventListener('change', () => choose(chooser.files[0] || null));
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length > 0) choose(event.dataTransfer.files[0]);
  });
  // The header's columns as choices, the number columns ticked; a change
  // converts again with the ticked ones.
  const showColumns = (result) => {
    columns.querySelectorAll('label').forEach((label) => label.remove());
    columns.hidden = !result.names || result.names.length === 0;
    if (columns.hidden) return;
    result.names.forEach((name, index) => {
      const box = element('input');
      box.type = 'checkbox';
      box.value = String(index + 1);
      box.checked = result.columnNumbers.includes(index + 1);
      box.addEventListener('change', () => {
        ticked = [...columns.querySelectorAll('input:checked')].map((b) => b.value);
        if (ticked.length > 0) run();
      });
      const label = element('label');
      label.append(box, ` ${name}`);
      columns.append(label);
    });
  };
  const run = () => {
    if (!file) return;
    const options = {e164: e164.checked};
    // A vCard by its name or as chosen; else the file's first bytes decide.
    if (kind.value !== 'auto') options.kind = kind.value;
    else if (/\.(vcf|vcard)$/i.test(file.name)) options.kind = 'vcard';
    // A workbook is told by its bytes, as prevod tells it; its columns are
    // the typed text split at commas.
    options.column = column.value !== '' ? column.value : (ticked || []);
    options.delimiter = delimiter.value;
    options.header = !noHeader.checked;
    if (keep.value !== '') options.keepOriginal = keep.value;
    if (download.href) URL.revokeObjectURL(download.href);
    download.hidden = true;
    download.removeAttribute('href');
    problems.replaceChildren();
    summary.textContent = '';
    delete summary.dataset.error;
    const name = file.name;
    if (file.size === 0) {
      summary.textContent = `${name}: ${kEmptyFile}`;
      return;
    }
    progress.hidden = false;
    progress.value = 0;
    progress.scrollIntoView({block: 'nearest'});
    convert.disabled = true;
    if (!worker) worker = new Worker('page.js');
    // A worker that failed (no memory left) is not used again.
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      worker = null;
      progress.hidden = true;
      convert.disabled = false;
      summary.textContent = event.message ? `${name}: ${kWorkerFailed}: ${event.message}`
          : `${name}: ${kWorkerFailed}`;
      summary.dataset.error = 'true';
    };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.total !== undefined) {
        progress.value = message.total ? message.done / message.total : 1;
        return;
      }
      progress.value = 1;
      progress.hidden = true;
      convert.disabled = false;
      const result = message.result;
      if (result.error || result.refused) {
        columns.hidden = true;
        summary.textContent = result.refused ? `${name}${tr(result.refused)}`
            : `${name}: ${trError(result)}`;
        summary.dataset.error = 'true';
        return;
      }
      showColumns(result);
      summary.textContent = `${name}: ` + countsText(form, result.counts,
          result.counts.byOutcome.reduce((sum, count) => sum + count, result.counts.blank),
          kNumbers, '{} empty');
      showProblems(problems, result.diagnostics);
      download.href = URL.createObjectURL(message.blob);
      download.download = name;
      download.textContent = `Stiahnuť ${name}`;
      download.hidden = false;
    };
    worker.postMessage({file, options});
  };
  convert.addEventListener('click', run);
}
