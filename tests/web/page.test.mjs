// paraindent.html in headless Chromium, opened from disk and used as a
// person would: text pasted into it and files set on its input or dropped on
// it, the formatted copies read back from the copy box, the clipboard, the
// download links and the zip, and compared, byte for byte, with what the
// native program writes for the same text and files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { blobBytes, launch, makeCorpusPath, nativePath, pageUrl, root } from './browser.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'paraindent-web-'));
const inputs = path.join(work, 'in');
fs.mkdirSync(inputs);

function utf16be(text) {
  return Buffer.from(text, 'utf16le').swap16();
}

// The manuscripts: a MiB of generated Shift_JIS text, so that every run
// crosses the formatter's 256 KiB blocks, and the same text in UTF-8 and
// UTF-16. Node's decoder stands U+001A in for a byte it cannot decode: that
// would end the text, so it goes.
const corpus = spawnSync(makeCorpusPath, ['1'], { maxBuffer: 1 << 24 });
assert.equal(corpus.status, 0, `${makeCorpusPath} failed`);
const text = new TextDecoder('shift_jis').decode(corpus.stdout).replaceAll('\x1a', '');
const longLine = 'あ'.repeat(200000);  // 600,000 bytes of UTF-8, one paragraph
// LF line ends, as Linux and macOS editors write them, and none after the last line.
const lfText = text.replaceAll('\r\n', '\n').replace(/\n$/, '');

// name, bytes, the encoding the page reports, the text the bytes hold.
const cases = [
  ['原稿.txt', corpus.stdout, 'shift_jis', text],
  ['utf8.txt', Buffer.from(lfText), 'utf-8', lfText],
  ['utf8-bom.txt', Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), Buffer.from(text)]), 'utf-8', text],
  ['utf16le.txt', Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from(text, 'utf16le')]), 'utf-16le', text],
  ['utf16be.txt', Buffer.concat([Buffer.from([0xFE, 0xFF]), utf16be(text)]), 'utf-16be', text],
  ['long-line.txt', Buffer.from(`${longLine}\r\n「終わり」\r\n`), 'utf-8', `${longLine}\n「終わり」\n`],
  ['mac-cr.txt', Buffer.from(lfText.replaceAll('\n', '\r')), 'utf-8', lfText],  // CR alone ends each line
  ['empty.txt', Buffer.alloc(0), 'shift_jis', ''],
  ['utf32.txt', Buffer.from([0xFF, 0xFE, 0, 0, 0x42, 0x30, 0, 0, 0x0A, 0, 0, 0]), null, null],
];
for (const [name, bytes] of cases) fs.writeFileSync(path.join(inputs, name), bytes);

// What the native program makes of a file in `inputs`: its output bytes,
// or its status and message. With a HOME of its own, so that no settings
// file of the machine applies.
const home = path.join(work, 'home');
fs.mkdirSync(home);
function native(name, ...options) {
  return nativeWith({}, name, ...options);
}

// The same, with more in its environment (its language).
function nativeWith(environment, name, ...options) {
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'),
                APPDATA: path.join(home, 'AppData'), ...environment };
  const run = spawnSync(nativePath, [...options, name], { cwd: inputs, encoding: 'buffer', env });
  const output = path.join(inputs, 'OutData', name);
  const result = { status: run.status, stderr: run.stderr.toString() };
  if (run.status === 0) {
    result.bytes = fs.readFileSync(output);
    fs.rmSync(output);
  }
  return result;
}

function lineCount(decoded, lineEnd) {
  const ends = decoded.split(lineEnd).length - 1;
  return ends + (decoded === '' || decoded.endsWith(lineEnd) ? 0 : 1);
}

let browser;
const requests = [];
const problems = [];

async function openPage(locale = 'en-US', before = null) {
  // With the network off, as the page must work; a request would still be seen.
  const context = await browser.newContext({ locale, offline: true });
  context.on('request', (request) => requests.push(request.url()));
  const page = await context.newPage();
  page.on('pageerror', (error) => problems.push(`error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  // A request that the page's own policy blocks is never made, so it shows
  // as a violation rather than a request: both are looked for.
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`policy violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  if (before) await page.addInitScript(before);
  await page.goto(pageUrl);
  await page.evaluate(() => paraindent.ready);
  return page;
}

// Every file's entry once the page is done with it (its views shown, or its
// error, or its cancelling): the name in its heading,
// the encoding shown, the line counts, the rows of the changes view, and the
// download link.
async function entries(page, count) {
  await page.waitForFunction((n) => {
    const items = document.querySelectorAll('#results > li');
    return items.length === n &&
        Array.from(items).every((item) => item.querySelector('.view, .error, .cancelled'));
  }, count);
  return page.$$eval('#results > li', (items) => items.map((item) => {
    const link = item.querySelector('a[download]');
    const lines = item.querySelector('.lines');
    return {
      name: item.querySelector('h3').textContent,
      encoding: item.querySelector('data')?.value,
      linesIn: lines && Number(lines.dataset.in),
      linesOut: lines && Number(lines.dataset.out),
      rows: Array.from(item.querySelectorAll('.changes .row:not(.head)'), (row) => ({
        kind: row.classList[1],   // after 'row'
        before: row.children[0].textContent,
        after: row.children[1].textContent,
      })),
      download: link?.getAttribute('download'),
      href: link?.href,
      error: item.querySelector('.error')?.textContent,
      cancelled: item.querySelector('.cancelled') !== null,
    };
  }));
}

// What the changes view must show for an input and its copy (both decoded):
// the copy's first lines in order, each beside the input line it came from
// (the same, or the indent then the same), and the input lines between them
// as removed. The view's hidden words for screen readers are left out.
function checkChanges(rows, source, copy, what, normalise = false) {
  assert.ok(rows.length > 0 || copy === '', `${what}: the changes view has rows`);
  const crOnly = source.includes('\r') && !source.includes('\n');
  const inputLines = crOnly ? source.split('\r') : source.split('\n').map((line) => line.replace(/\r$/, ''));
  const copyLines = copy.split('\r\n');
  let i = 0;
  let j = 0;
  for (const row of rows) {
    if (row.kind === 'removed') {
      assert.equal(inputLines[i].trim(), '', `${what}: only empty lines are removed (input line ${i + 1})`);
      i++;
      continue;
    }
    const after = row.after.replace(/^indent added: /, '');
    const expected = copyLines[j].slice(0, 400);
    assert.equal(after, expected, `${what}: line ${j + 1} of the copy`);
    assert.equal(row.before, inputLines[i].slice(0, 400), `${what}: line ${i + 1} of the input`);
    // With leading-spaces normalise, a line that lost its opening spaces and
    // took no indent is a changed one.
    const text = normalise ? inputLines[i].replace(/^[ \t\u3000]+/, '') : inputLines[i];
    const kind = copyLines[j] === inputLines[i] ? 'same' : copyLines[j] === text ? 'changed' : 'indent';
    assert.equal(row.kind, kind, `${what}: line ${j + 1}'s mark`);
    i++;
    j++;
  }
}

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test('every file comes out as the native program writes it', async () => {
  const page = await openPage();
  await page.setInputFiles('#files', cases.map(([name]) => path.join(inputs, name)));
  const shown = await entries(page, cases.length);
  assert.deepEqual(shown.map((entry) => entry.name), cases.map(([name]) => name));

  for (const [index, [name, , encoding, source]] of cases.entries()) {
    const entry = shown[index];
    const expected = native(name);
    if (encoding === null) {
      assert.equal(expected.status, 1, `${name}: the native program refuses it`);
      const reason = expected.stderr.trim().replace(`paraindent: ${name}: `, '');
      assert.match(reason, /UTF-32/);
      assert.equal(entry.download, undefined, `${name}: no download`);
      assert.ok(entry.error.toLowerCase().includes(reason.toLowerCase()),
                `${name}: "${entry.error}" says "${reason}"`);
      continue;
    }
    assert.equal(expected.status, 0, `${name}: ${expected.stderr}`);
    assert.equal(entry.error, undefined, `${name}: ${entry.error}`);
    assert.equal(entry.encoding, encoding, `${name}: encoding`);
    assert.equal(entry.download, name, `${name}: downloaded under its own name`);
    const output = await blobBytes(page, entry.href);
    assert.ok(output.equals(expected.bytes),
              `${name}: ${output.length} bytes from the page, ${expected.bytes.length} from the program`);

    // Decoded by the browser, as the page's views are.
    const decode = (bytes) => page.evaluate(([label, base64]) =>
      new TextDecoder(label).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))),
      [encoding, bytes.toString('base64')]);
    const decoded = await decode(expected.bytes);
    assert.equal(entry.linesIn, lineCount(source, '\n'), `${name}: lines in`);
    assert.equal(entry.linesOut, lineCount(decoded, '\r\n'), `${name}: lines out`);
    checkChanges(entry.rows, await decode(fs.readFileSync(path.join(inputs, name))), decoded, name);
  }
  await page.context().close();
});

test('both of the page\'s modules, SIMD and portable, format every file as the native program does', async () => {
  // Chromium has WebAssembly SIMD; a browser without it is played by a page
  // whose WebAssembly.validate says no to every module it is shown.
  const withSimd = await openPage();
  const withoutSimd = await openPage('en-US', () => { WebAssembly.validate = () => false; });
  for (const [page, kernel] of [[withSimd, 'wasm-simd'], [withoutSimd, 'scalar']]) {
    assert.equal(await page.evaluate(() => Module.paraindentKernel), kernel);
    for (const [name, , encoding] of cases) {
      if (encoding === null) continue;
      const expected = native(name);
      assert.equal(expected.status, 0, `${name}: ${expected.stderr}`);
      const output = await page.evaluate(async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const result = await paraindent.format(bytes);
        let text = '';
        for (const byte of result.output) text += String.fromCharCode(byte);
        return btoa(text);
      }, fs.readFileSync(path.join(inputs, name)).toString('base64'));
      assert.ok(Buffer.from(output, 'base64').equals(expected.bytes), `${kernel}: ${name}`);
    }
    await page.context().close();
  }
});

test('the API resolves and rejects as documented', async () => {
  const page = await openPage();
  const utf32 = native('utf32.txt');
  const reason = utf32.stderr.trim().replace('paraindent: utf32.txt: ', '');
  const sample = fs.readFileSync(path.join(root, 'examples/sample.txt'));
  const got = await page.evaluate(async ([utf32Bytes, sampleBytes]) => {
    const settle = (promise) => promise.then(
      (result) => ({ encoding: result.encoding, output: Array.from(result.output) }),
      (error) => ({ error: error.message, code: error.code, isError: error instanceof Error,
                    type: error.constructor.name }));
    return {
      utf32: await settle(paraindent.format(new Uint8Array(utf32Bytes))),
      unknown: await settle(paraindent.format(new Uint8Array(sampleBytes), { encoding: 'latin-1' })),
      notBytes: await settle(paraindent.format('text')),
      sample: await settle(paraindent.format(new Uint8Array(sampleBytes))),
      sampleNamed: await settle(paraindent.format(new Uint8Array(sampleBytes), { encoding: 'SJIS' })),
    };
  }, [Array.from(fs.readFileSync(path.join(inputs, 'utf32.txt'))), Array.from(sample)]);

  assert.deepEqual(got.utf32, { error: reason, code: 'refused', isError: true, type: 'Error' });
  assert.equal(got.unknown.code, 'unknown-encoding');
  assert.match(got.unknown.error, /latin-1/);
  assert.equal(got.notBytes.type, 'TypeError');
  fs.writeFileSync(path.join(inputs, 'sample.txt'), sample);
  const expected = native('sample.txt');
  assert.deepEqual(got.sample, { encoding: 'shift_jis', output: Array.from(expected.bytes) });
  assert.deepEqual(got.sampleNamed, got.sample, 'an alias of --encoding names the same table');
  await page.context().close();
});

test('the counts are those --count gives, for each manuscript', async () => {
  const page = await openPage();
  for (const name of ['原稿.txt', 'utf8.txt', 'utf16be.txt', 'long-line.txt', 'empty.txt']) {
    const run = spawnSync(nativePath, ['--count', name], { cwd: inputs, encoding: 'utf8',
                                                          env: { ...process.env, LANG: 'C', LC_ALL: 'C' } });
    assert.equal(run.status, 0, run.stderr);
    const figures = run.stdout.match(
      /characters (\d+), lines (\d+), paragraphs (\d+), manuscript pages \(400 characters each\) (\d+)/);
    assert.ok(figures, run.stdout);
    const counts = await page.evaluate(async (bytes) =>
      (await paraindent.format(new Uint8Array(bytes))).counts,
    Array.from(fs.readFileSync(path.join(inputs, name))));
    assert.deepEqual(counts, { characters: Number(figures[1]), lines: Number(figures[2]),
                               paragraphs: Number(figures[3]), pages: Number(figures[4]) }, name);
  }
  await page.context().close();
});

test('a layout and a length give what --count gives, and the sheet fills as many pages', async () => {
  const page = await openPage();
  // 34 lines of 42 squares (a ruby's reading, an annotation and a shared 12
  // take none of their own; the last line's 」 hangs), a page break, then one
  // more line: two pages of 42 x 34 (three if any of them took a square), and
  // 7 of 20 x 20.
  const a = (n) => 'あ'.repeat(n);
  const text = ('　' + a(41) + '\n').repeat(31) + '　｜青空《あおぞら》' + a(39) + '\n　' + a(39) +
    '［＃「あ」に傍点］12あ\n　' + a(41) + '」［＃改ページ］\n　《《傍点》》\n';
  const name = 'layout.txt';
  fs.writeFileSync(path.join(work, name), text);
  for (const [layout, length, verdict, status] of [['42x34', '2-', 'within', 0],
                                                    ['42x34', '-1', 'over', 3],
                                                    ['20x20', '9-', 'under', 3]]) {
    const run = spawnSync(nativePath, ['--count', `--layout=${layout}`, `--length=${length}`, name],
                          { cwd: work, encoding: 'utf8', env: { ...process.env, LANG: 'C', LC_ALL: 'C' } });
    assert.equal(run.status, status, run.stderr);
    const figures = run.stdout.match(/manuscript pages \(400 characters each\) (\d+)(?:, pages \((\d+)×(\d+)\) (\d+))?, (.*)/);
    assert.ok(figures, run.stdout);
    const pages = Number(figures[4] ?? figures[1]);
    const result = await page.evaluate(async ([bytes, options]) =>
      await paraindent.format(new Uint8Array(bytes), options),
    [Array.from(Buffer.from(text)), { layout, length }]);
    assert.equal(result.counts.pages, Number(figures[1]), layout);
    assert.deepEqual([result.layout.layout, result.layout.pages, result.layout.verdict, result.layout.text.en],
                     [layout, pages, verdict, figures[5]], `${layout} ${length}`);
    // The sheet of the copy: as many pages, every character of the copy but
    // the markup in a square, the reading beside its base.
    const copy = new TextDecoder().decode(result.output);
    const sheet = await page.evaluate(([copy, layout]) => {
      const s = paraindent.sheet(copy, layout);
      return { pages: s.pages, text: s.text, cells: Array.from(s.cells), rubies: Array.from(s.rubies), readings: s.readings };
    }, [copy, layout]);
    assert.equal(sheet.pages, pages, layout);
    assert.equal(sheet.text, copy.replace(/\r\n/g, '').replace(/［＃[^］]*］/g, '').replace(/[｜《》]|あおぞら/g, ''));
    assert.equal(sheet.readings, 'あおぞら');
    const base = sheet.cells.slice(4 * sheet.rubies[0], 4 * sheet.rubies[0] + 8);
    assert.equal(sheet.text.substr(base[2], 1) + sheet.text.substr(base[6], 1), '青空');
    const pair = sheet.cells.findIndex((n, i) => i % 4 === 3 && (n & 256));
    assert.equal(sheet.text.substr(sheet.cells[pair - 1], sheet.cells[pair] & 255), '12');
  }
  await page.context().close();
});

test('the encoding menu formats as --encoding does', async (t) => {
  const expected = native('utf8.txt', '--encoding=shift_jis');
  if (expected.status === 2 && /usage/.test(expected.stderr)) {
    t.skip('this build of the native program has no --encoding to compare with');
    return;
  }
  assert.equal(expected.status, 0, expected.stderr);
  const page = await openPage();
  await page.selectOption('#encoding', 'shift_jis');
  await page.setInputFiles('#files', path.join(inputs, 'utf8.txt'));
  const [entry] = await entries(page, 1);
  assert.equal(entry.encoding, 'shift_jis');
  assert.ok((await blobBytes(page, entry.href)).equals(expected.bytes));

  // The file's own menu, by keyboard: the arrows step through it (a closed
  // menu changes at each press), the file is formatted once they pause, in
  // the encoding they stopped at, and the focus comes back to the menu.
  await page.focus('#file-0 .card-encoding select');
  for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowDown', 'ArrowDown']) {
    await page.keyboard.press(key);
  }
  await page.waitForFunction(() => document.querySelector('#file-0 data')?.value === 'euc-jp' &&
                                   document.querySelector('#file-0 .card-encoding select'));
  const [again] = await entries(page, 1);
  const eucJp = native('utf8.txt', '--encoding=euc-jp');
  assert.equal(eucJp.status, 0, eucJp.stderr);
  assert.ok((await blobBytes(page, again.href)).equals(eucJp.bytes));
  await page.waitForFunction(() => document.activeElement === document.querySelector('#file-0 .card-encoding select'));
  assert.equal(await page.$eval('#file-0 .card-encoding select', (select) => select.value), 'euc-jp');
  await page.context().close();
});

test('settings format as the same options do, and are refused in the same words', async () => {
  // A chapter as a web-novel writer keeps it.
  const chapter = '\n【第一章】\n\n  朝の駅は静かだった。\n「おはよう」\n\n\n\n［＃改ページ］\n◇\n　　昼。\n\n';
  fs.writeFileSync(path.join(inputs, 'novel.txt'), chapter);
  const formats = [
    [{ openers: 'wide', 'blank-lines': 'scenes', 'leading-spaces': 'normalise' },
     ['--openers=wide', '--blank-lines=scenes', '--leading-spaces=normalise']],
    [{ openers: '【◇', 'blank-lines': 'keep', 'line-ends': 'lf', encoding: 'utf-8' },
     ['--openers=【◇', '--blank-lines=keep', '--line-ends=lf', '-e', 'utf-8']],
    [{ 'blank-lines': 'scenes', 'scene-break': 1 }, ['--blank-lines=scenes', '--scene-break=1']],
  ];
  // A setting the program has no option for is refused as in a settings file.
  fs.writeFileSync(path.join(inputs, 'blank.toml'), 'blank = "x"\n');
  const refusals = [
    [{ 'blank-lines': 'sceens' }, ['--blank-lines=sceens']],
    [{ 'scene-break': 0 }, ['--scene-break=0']],
    [{ openers: 'x'.repeat(65) }, ['--openers=' + 'x'.repeat(65)]],
    [{ blank: 'x' }, ['--settings=blank.toml']],
  ];
  const page = await openPage();
  const bytes = Array.from(fs.readFileSync(path.join(inputs, 'novel.txt')));
  const settle = (options) => page.evaluate(([input, options]) =>
    paraindent.format(new Uint8Array(input), options).then(
      (result) => ({ output: Array.from(result.output), lines: result.lines }),
      (error) => ({ error: error.message, code: error.code })), [bytes, options]);
  for (const [options, argumentsOf] of formats) {
    const expected = native('novel.txt', ...argumentsOf);
    assert.equal(expected.status, 0, expected.stderr);
    const got = await settle(options);
    assert.deepEqual(got.output, Array.from(expected.bytes), JSON.stringify(options));
    const decoded = expected.bytes.toString();
    const lineEnd = options['line-ends'] === 'lf' ? '\n' : '\r\n';
    assert.deepEqual(got.lines, { in: lineCount(chapter, '\n'), out: lineCount(decoded, lineEnd) },
                     JSON.stringify(options));
  }
  for (const [options, argumentsOf] of refusals) {
    const expected = native('novel.txt', ...argumentsOf);
    assert.equal(expected.status, 2, expected.stderr);
    const reason = expected.stderr.split('\n')[0].replace(/^paraindent: (blank\.toml:1:1: )?/, '');
    assert.deepEqual(await settle(options), { error: reason, code: 'bad-setting' },
                     JSON.stringify(options));
  }
  // A copy in another encoding, as the program writes it, and the two
  // encodings named; a character the copy's encoding lacks refuses the text
  // in the program's words, with its line and column.
  const inShiftJis = await page.evaluate((input) =>
    paraindent.format(new Uint8Array(input), { 'output-encoding': 'shift_jis' }).then(
      (result) => ({ output: Array.from(result.output), encoding: result.encoding,
                     copyEncoding: result.copyEncoding })), bytes);
  const expectedShiftJis = native('novel.txt', '--output-encoding=shift_jis');
  assert.equal(expectedShiftJis.status, 0, expectedShiftJis.stderr);
  assert.deepEqual(inShiftJis, { output: Array.from(expectedShiftJis.bytes), encoding: 'utf-8',
                                 copyEncoding: 'shift_jis' });
  const emoji = Array.from(Buffer.from('あ\nい😀\n'));
  assert.deepEqual(await page.evaluate((input) =>
    paraindent.format(new Uint8Array(input), { 'output-encoding': 'shift_jis' }).then(
      () => 'written', (error) => ({ error: error.message, code: error.code, reason: error.reason })), emoji),
                   { error: '2:2: 「😀」 has no form in Shift_JIS; nothing was written', code: 'failed',
                     reason: 'no-form-in-encoding' });
  // A refused setting leaves nothing behind for the next call.
  assert.deepEqual((await settle({})).output, Array.from(native('novel.txt').bytes));
  await page.context().close();
});

// The settings on the page: a chapter that each of them changes, in UTF-8
// with LF line ends and in UTF-16 LE, chosen as files and pasted.
const chapter = '\n【第一章】\n\n  朝の駅は静かだった。\n「おはよう」\n―電話が鳴った。\n\n\n◇\n昼になった。\n\n\n\n夜。\n' +
                '\u3000「はい」\n「いいえ」\n「はい」\n';
const settingFiles = ['chapter.txt', 'chapter16.txt'];
fs.writeFileSync(path.join(inputs, 'chapter.txt'), chapter);
fs.writeFileSync(path.join(inputs, 'chapter16.txt'),
                 Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from(chapter, 'utf16le')]));
const defaultSettings = { openers: 'document', 'blank-lines': 'drop', 'scene-break': '2',
                          'leading-spaces': 'keep', 'line-ends': 'crlf', layout: '20x20', length: '', 'marks-space': 'keep',
                          ellipses: 'keep', dashes: 'keep', 'closing-period': 'keep',
                          'halfwidth-marks': 'keep', 'trailing-spaces': 'keep', 'output-encoding': 'same' };

// The settings a copy is made with when the controls hold `chosen` over the
// defaults: scene-break counts with scenes only.
function settingsOf(chosen) {
  const all = { ...defaultSettings, ...chosen };
  if (all['blank-lines'] !== 'scenes') delete all['scene-break'];
  return all;
}
const optionsOf = (settings) => Object.entries(settings).map(([name, value]) => `--${name}=${value}`);

// Sets the controls: `controls` by their ids, menus by value, fields by text.
async function setControls(page, controls) {
  for (const [id, value] of Object.entries(controls)) {
    if (await page.$eval(`#${id}`, (control) => control.tagName) === 'SELECT') {
      await page.selectOption(`#${id}`, value);
    } else {
      await page.fill(`#${id}`, value);
    }
  }
}

// Waits until every copy on the page, the pasted text's and each file's,
// has been made with `settings` and shows its views (and the zip of them
// all is ready, with `zip`).
async function madeWith(page, settings, { zip = true } = {}) {
  await page.waitForFunction(([wanted, zip]) => {
    const same = (data) => {
      if (!data) return false;
      const used = JSON.parse(data.value);
      return Object.keys(used).length === Object.keys(wanted).length &&
          Object.keys(wanted).every((name) => used[name] === wanted[name]);
    };
    const boxes = [document.getElementById('paste-result'), ...document.querySelectorAll('#results > li')];
    return boxes.every((box) => same(box.querySelector('.settings data')) && box.querySelector('.view')) &&
        (!zip || document.getElementById('download-all'));
  }, [settings, zip]);
}

// Every copy's bytes: the pasted text's (its saved file, its box, the
// clipboard), each file's link, and each entry of the zip.
async function copiesOn(page) {
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('paste-status').textContent !== '');
  const links = await page.$$eval('#results > li a[download]', (all) => all.map((link) => link.href));
  const zip = path.join(work, 'settings.zip');
  fs.writeFileSync(zip, await blobBytes(page, await page.getAttribute('#download-all', 'href')));
  const unpacked = fs.mkdtempSync(path.join(work, 'zip-'));
  const untar = spawnSync('cmake', ['-E', 'tar', 'xf', zip], { cwd: unpacked, encoding: 'utf8' });
  assert.equal(untar.status, 0, untar.stderr);
  return {
    saved: await blobBytes(page, await page.getAttribute('#save', 'href')),
    box: await page.inputValue('#pasted'),
    clipboard: await page.evaluate(() => navigator.clipboard.readText()),
    files: await Promise.all(links.map((href) => blobBytes(page, href))),
    zip: settingFiles.map((name) => fs.readFileSync(path.join(unpacked, 'OutData', name))),
  };
}

// Opens the page with the chapter pasted and chosen as both files.
async function pageWithChapter(locale) {
  const page = await openPage(locale);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.fill('#paste', chapter);
  await page.setInputFiles('#files', settingFiles.map((name) => path.join(inputs, name)));
  await madeWith(page, settingsOf({}));
  return page;
}

test('each setting on the page makes every copy as the same option makes it', async () => {
  // What the writer sets, by the controls' ids; each case changes the chapter.
  const cases = [
    {},
    { openers: 'wide' },
    { openers: 'document', 'openers-more': '―' },
    { openers: 'characters', 'openers-more': '【' },
    { 'blank-lines': 'scenes' },
    { 'blank-lines': 'scenes', 'scene-break': '3' },
    { 'blank-lines': 'keep' },
    { 'leading-spaces': 'normalise' },
    { 'line-ends': 'lf' },
  ];
  const page = await pageWithChapter();
  const outputs = new Set();
  for (const controls of cases) {
    await page.click('#reset');
    await setControls(page, controls);
    const chosen = { ...controls };
    if ('openers-more' in chosen) {
      chosen.openers = chosen.openers === 'characters' ? chosen['openers-more'] : chosen.openers + chosen['openers-more'];
      delete chosen['openers-more'];
    }
    const settings = settingsOf(chosen);
    const what = JSON.stringify(controls);
    await madeWith(page, settings);
    const copies = await copiesOn(page);

    const pasted = native('chapter.txt', '--encoding=utf-8', ...optionsOf(settings));
    assert.equal(pasted.status, 0, pasted.stderr);
    outputs.add(pasted.bytes.toString('hex'));
    assert.ok(copies.saved.equals(pasted.bytes), `${what}: the pasted text's saved copy`);
    assert.equal(copies.clipboard, pasted.bytes.toString(), `${what}: the clipboard, its line ends as set`);
    assert.equal(copies.box, pasted.bytes.toString().replaceAll('\r\n', '\n'), `${what}: the copy box`);
    // The changes view pairs the lines, whichever their ends and however
    // their opening spaces went.
    const rows = await page.$$eval('#paste-result .changes .row:not(.head)', (lines) => lines.map((row) => ({
      kind: row.classList[1], before: row.children[0].textContent, after: row.children[1].textContent })));
    checkChanges(rows, chapter, pasted.bytes.toString().replace(/\r?\n/g, '\r\n'), what,
                 settings['leading-spaces'] === 'normalise');
    for (const [n, name] of settingFiles.entries()) {
      const expected = native(name, ...optionsOf(settings));
      assert.equal(expected.status, 0, expected.stderr);
      assert.ok(copies.files[n].equals(expected.bytes), `${what}: ${name}'s link`);
      assert.ok(copies.zip[n].equals(expected.bytes), `${what}: ${name} in the zip`);
    }
  }
  assert.equal(outputs.size, cases.length, 'each case formats the chapter its own way');

  // Typed characters are taken once the typing pauses: one more copy of
  // each file, not one for each key.
  await page.click('#reset');
  await madeWith(page, settingsOf({}));
  await page.evaluate(() => {
    window.links = 0;
    new MutationObserver((changes) => changes.forEach((change) => change.addedNodes.forEach((node) => {
      if (node.matches?.('li a[download]')) window.links++;
    }))).observe(document.getElementById('results'), { childList: true, subtree: true });
  });
  await page.type('#openers-more', '―…', { delay: 100 });
  await page.keyboard.press('Tab');
  await madeWith(page, settingsOf({ openers: 'document―…' }));
  await sleep(500);
  assert.equal(await page.evaluate(() => window.links), settingFiles.length);
  await page.context().close();
});

test('the settings are remembered across a reload from disk, and reset forgets them', async () => {
  const chosen = { openers: 'wide', 'blank-lines': 'scenes', 'scene-break': '3', 'line-ends': 'lf' };
  const page = await pageWithChapter('ja-JP');
  await setControls(page, chosen);
  await madeWith(page, settingsOf(chosen));
  await page.reload();
  await page.evaluate(() => paraindent.ready);
  const controls = () => page.$$eval('#settings select, #settings input', (all) =>
    Object.fromEntries(all.map((control) => [control.id, control.value])));
  assert.deepEqual(await controls(), { openers: 'wide', 'openers-more': '', 'blank-lines': 'scenes',
                                       'scene-break': '3', 'leading-spaces': 'keep', 'line-ends': 'lf',
                                       layout: '20x20', length: '', 'marks-space': 'keep', ellipses: 'keep', dashes: 'keep', 'closing-period': 'keep',
                                       'halfwidth-marks': 'keep', 'trailing-spaces': 'keep', 'output-encoding': 'same' });
  assert.equal(await page.textContent('#settings-file'), 'openers = "wide"\nblank-lines = "scenes"\nscene-break = 3\nline-ends = "lf"');
  await page.fill('#paste', chapter);
  await page.setInputFiles('#files', settingFiles.map((name) => path.join(inputs, name)));
  await madeWith(page, settingsOf(chosen));
  const expected = native('chapter.txt', ...optionsOf(settingsOf(chosen)));
  assert.ok((await blobBytes(page, await page.getAttribute('#save', 'href'))).equals(expected.bytes));

  // Reset: the defaults at once, and after the next reload too.
  await page.click('#reset');
  await madeWith(page, settingsOf({}));
  assert.equal(await page.isDisabled('#scene-break'), true, 'scene-break is off without scenes');
  assert.ok((await blobBytes(page, await page.getAttribute('#results a[download]', 'href')))
    .equals(native('chapter.txt').bytes));
  await page.reload();
  await page.evaluate(() => paraindent.ready);
  assert.deepEqual(await controls(), { openers: 'document', 'openers-more': '', 'blank-lines': 'drop',
                                       'scene-break': '2', 'leading-spaces': 'keep', 'line-ends': 'crlf',
                                       layout: '20x20', length: '', 'marks-space': 'keep', ellipses: 'keep', dashes: 'keep', 'closing-period': 'keep',
                                       'halfwidth-marks': 'keep', 'trailing-spaces': 'keep', 'output-encoding': 'same' });
  await page.context().close();

  // Where the browser refuses the page its storage, the settings still work, unremembered.
  const refused = await openPage();
  await refused.addInitScript(() => Object.defineProperty(window, 'localStorage', {
    get() { throw new DOMException('storage is off', 'SecurityError'); },
  }));
  await refused.reload();
  await refused.evaluate(() => paraindent.ready);
  await refused.selectOption('#line-ends', 'lf');
  await refused.fill('#paste', chapter);
  await madeWith(refused, settingsOf({ 'line-ends': 'lf' }), { zip: false });
  await refused.reload();
  await refused.evaluate(() => paraindent.ready);
  assert.equal(await refused.inputValue('#line-ends'), 'crlf');
  await refused.context().close();
});

test('a refused setting shows the program\'s message beside it, in the page\'s language, and formats nothing', async () => {
  const tooMany = 'x'.repeat(65);
  // The control, what is typed into it, and the options that the program refuses in the same words.
  const refusals = [
    ['openers-more', tooMany, 'openers', ['--openers=wide' + tooMany]],
    ['scene-break', '0', 'scene-break', ['--blank-lines=scenes', '--scene-break=0']],
    // Quoted as typed: a field for numbers alone would hand over nothing.
    ['scene-break', '3行', 'scene-break', ['--blank-lines=scenes', '--scene-break=3行']],
  ];
  for (const [locale, lc] of [['en-US', 'C'], ['ja-JP', 'ja_JP.UTF-8']]) {
    const page = await pageWithChapter(locale);
    const good = settingsOf({ openers: 'wide', 'blank-lines': 'scenes' });
    await setControls(page, { openers: 'wide', 'blank-lines': 'scenes' });
    await madeWith(page, good);
    const before = await page.$$eval('a[download]', (links) => links.map((link) => link.href));
    for (const [id, value, setting, options] of refusals) {
      const what = `${locale} ${id}`;
      const program = nativeWith({ LC_ALL: lc }, 'chapter.txt', ...options);
      assert.equal(program.status, 2, program.stderr);
      const message = program.stderr.split('\n')[0].replace(/^paraindent: /, '');
      await page.fill(`#${id}`, value);
      await page.waitForFunction((id) => document.getElementById(`${id}-problem`).textContent !== '', setting);
      assert.equal(await page.textContent(`#${setting}-problem`), message, what);
      assert.equal(await page.getAttribute(`#${id}`, 'aria-invalid'), 'true', what);
      assert.match(await page.textContent('#settings-status'),
                   locale === 'ja-JP' ? /最後に使えた設定のまま/ : /keep the last settings that worked/, what);
      // The copies made before stay, and say what they were made with.
      assert.deepEqual(await page.$$eval('a[download]', (links) => links.map((link) => link.href)), before, what);
      assert.ok(await page.$$eval('.settings data', (all, good) => all.every((data) => data.value === good),
                                  JSON.stringify(good)), what);
      await page.fill(`#${id}`, id === 'scene-break' ? '2' : '');
      await page.waitForFunction((id) => document.getElementById(`${id}-problem`).textContent === '', setting);
    }
    // A file chosen while a value is refused is made with the last good settings.
    await page.fill('#openers-more', tooMany);
    await page.waitForFunction(() => document.getElementById('openers-problem').textContent !== '');
    await page.setInputFiles('#files', path.join(inputs, 'chapter.txt'));
    await madeWith(page, good, { zip: false });
    assert.ok((await blobBytes(page, await page.getAttribute('#results a[download]', 'href')))
      .equals(native('chapter.txt', ...optionsOf(good)).bytes));
    // Corrected, the value is taken.
    await page.fill('#openers-more', '―');
    await madeWith(page, settingsOf({ openers: 'wide―', 'blank-lines': 'scenes' }), { zip: false });
    assert.equal(await page.textContent('#settings-status'), '');
    await page.context().close();
  }
});

test('a dropped file is formatted, and its link saves it', async () => {
  const page = await openPage();
  const sample = fs.readFileSync(path.join(root, 'examples/sample.txt'));
  fs.writeFileSync(path.join(inputs, 'sample.txt'), sample);
  const expected = native('sample.txt');
  const dataTransfer = await page.evaluateHandle((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'sample.txt'));
    return transfer;
  }, Array.from(sample));
  await page.dispatchEvent('main', 'drop', { dataTransfer });
  const [entry] = await entries(page, 1);
  assert.equal(entry.download, 'sample.txt');
  assert.ok((await blobBytes(page, entry.href)).equals(expected.bytes));

  // And a click on the link saves that copy under the file's name.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#results a[download]')]);
  assert.equal(download.suggestedFilename(), 'sample.txt');
  assert.ok(fs.readFileSync(await download.path()).equals(expected.bytes));
  await page.context().close();
});

const sampleText = new TextDecoder('shift_jis').decode(fs.readFileSync(path.join(root, 'examples/sample.txt')));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('pasted text comes out as the native program formats it, in the box, the clipboard and the saved file', async () => {
  const page = await openPage();
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  // CR LF, as pasted from Windows (the box keeps LF), halfwidth and emoji, a
  // line longer than the view shows, no line end at the end.
  const pasted = [sampleText.trim(), '', '  半角スペースで始まる行', '😀 絵文字の行、𠮷野家',
                  '「かっこの行」', '　字下げ済みの行', 'い'.repeat(3000), 'CR LF の行\r\n次の行'].join('\n');
  await page.fill('#paste', pasted);
  await page.waitForFunction(() => document.getElementById('pasted').value !== '');
  // The text as the box holds it is what was formatted.
  const boxText = await page.inputValue('#paste');
  fs.writeFileSync(path.join(inputs, 'pasted.txt'), boxText);
  const expected = native('pasted.txt', '--encoding=utf-8');
  assert.equal(expected.status, 0, expected.stderr);
  const copy = expected.bytes.toString('utf8');
  assert.equal(await page.inputValue('#pasted'), copy.replaceAll('\r\n', '\n'), 'the copy box');

  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('paste-status').textContent === 'Copied.');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), copy, 'the clipboard, CR LF and all');
  assert.equal(await page.getAttribute('#save', 'download'), 'manuscript.txt');
  assert.ok((await blobBytes(page, await page.getAttribute('#save', 'href'))).equals(expected.bytes), 'the saved file');
  const rows = await page.$$eval('#paste-result .changes .row:not(.head)', (lines) => lines.map((row) => ({
    kind: row.classList[1], before: row.children[0].textContent, after: row.children[1].textContent })));
  checkChanges(rows, boxText, copy, 'pasted text');

  // Where the page may not write to the clipboard, the copy is selected for the keyboard.
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
  });
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('paste-status').textContent.startsWith('The formatted text is selected'));
  const selected = await page.evaluate(() => {
    const box = document.activeElement;
    return box.id === 'pasted' ? box.value.slice(box.selectionStart, box.selectionEnd) : `focus on ${box.id}`;
  });
  assert.equal(selected, copy.replaceAll('\r\n', '\n'));

  // Emptied, the box has no copy to give.
  await page.fill('#paste', '');
  await page.waitForFunction(() => document.getElementById('pasted').value === '');
  assert.equal(await page.isDisabled('#copy'), true);
  assert.equal(await page.getAttribute('#save', 'href'), null);
  await page.context().close();
});

test('the changes view shows each line as the formatter reads it, not as the text looks', async () => {
  // Lines that end in a CR alone for more than the 64 KiB that tell the
  // line ends, then a LF: a CR still ends each line, as the formatter reads
  // it, though the text holds a LF. Every other line opens with a bracket.
  const lines = [];
  for (let n = 0; Buffer.byteLength(lines.join('\r')) < 70 * 1024; n++) {
    lines.push(n % 2 ? `「${n}番目の行」` : `${n}番目の行、漢字とかな。`);
  }
  const text = `${lines.join('\r')}\rLF で終わる行\n最後の行\r`;
  fs.writeFileSync(path.join(inputs, 'cr-then-lf.txt'), text);
  const expected = native('cr-then-lf.txt');
  assert.equal(expected.status, 0, expected.stderr);
  const copyLines = expected.bytes.toString().split('\r\n');
  assert.ok(copyLines.length > lines.length, 'the program reads a CR as a line end');

  const page = await openPage();
  await page.setInputFiles('#files', [path.join(inputs, 'cr-then-lf.txt')]);
  const [entry] = await entries(page, 1);
  assert.equal(entry.rows.length, 300, 'as many rows as the view shows');
  entry.rows.forEach((row, i) => {
    assert.deepEqual({ ...row, after: row.after.replace(/^indent added: /, '') },
                     { kind: i % 2 ? 'same' : 'indent', before: lines[i], after: copyLines[i] }, `row ${i + 1}`);
  });
  // The API behind it refuses a setting as paraindent.format does.
  assert.equal(await page.evaluate(() => {
    try {
      paraindent.changes(new Uint8Array(0), { 'blank-lines': 'sometimes' }, true, 1);
      return 'taken';
    } catch (error) {
      return error.code;
    }
  }), 'bad-setting');
  await page.context().close();
});

test('every copy in one zip under OutData/, as the native program writes them', async () => {
  const names = ['sample.txt', '原稿.txt', 'utf16le.txt', 'empty.txt', 'utf32.txt'];
  fs.writeFileSync(path.join(inputs, 'sample.txt'), fs.readFileSync(path.join(root, 'examples/sample.txt')));
  const page = await openPage();
  await page.setInputFiles('#files', names.map((name) => path.join(inputs, name)));
  await entries(page, names.length);
  await page.waitForSelector('#download-all');
  assert.match(await page.textContent('#download-all'), /\(OutData\.zip: 4 files, /);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-all')]);
  assert.equal(download.suggestedFilename(), 'OutData.zip');

  // Unpacked by another zip reader than the one that wrote it.
  const unpacked = fs.mkdtempSync(path.join(work, 'zip-'));
  const untar = spawnSync('cmake', ['-E', 'tar', 'xf', await download.path()],
                          { cwd: unpacked, env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
  assert.equal(untar.status, 0, untar.stderr);
  assert.equal(untar.stderr, '');
  assert.deepEqual(fs.readdirSync(unpacked), ['OutData']);
  const refused = 'utf32.txt';
  assert.deepEqual(fs.readdirSync(path.join(unpacked, 'OutData')).sort(),
                   names.filter((name) => name !== refused).sort());
  for (const name of names.filter((name) => name !== refused)) {
    const expected = native(name);
    assert.ok(fs.readFileSync(path.join(unpacked, 'OutData', name)).equals(expected.bytes), name);
  }

  // Debian's unzip reads the names of entries made on MS-DOS in the DOS code
  // page, whatever their UTF-8 flag says: the entries must be Unix ones, whose
  // names it takes as they are, and which it extracts as 0644.
  const listing = spawnSync('unzip', ['-l', await download.path()],
                            { env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
  assert.equal(listing.status, 0, listing.stderr);
  const listed = listing.stdout.split('\n')
    .map((line) => line.match(/^\s*\d+\s+\S+\s+\S+\s+(OutData\/.*)$/)?.[1]).filter(Boolean);
  assert.deepEqual(listed.sort(), names.filter((name) => name !== refused).map((name) => `OutData/${name}`).sort());
  const extracted = fs.mkdtempSync(path.join(work, 'unzip-'));
  const unzip = spawnSync('unzip', ['-q', await download.path()],
                          { cwd: extracted, env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
  assert.equal(unzip.status, 0, unzip.stderr);
  for (const name of names.filter((name) => name !== refused)) {
    assert.equal(fs.statSync(path.join(extracted, 'OutData', name)).mode & 0o7777, 0o644, name);
  }
  await page.context().close();
});

test('a chosen folder gives its .txt files, sub-folders too, and the zip keeps their places', async () => {
  // novel/ holds text files at two depths, in either case of extension, and
  // what a folder run passes over: other extensions, hidden entries, OutData.
  const folder = path.join(work, 'folder', 'novel');
  const files = {
    'part1/a.txt': Buffer.from('一行目\n\n「二行目」\n'),
    'part1/b.TXT': Buffer.from([0x82, 0xa0, 0x0d, 0x0a]),   // Shift_JIS あ
    'part1-notes.txt': Buffer.from('覚え書き\n'),   // after part1/: a folder's files stand where its name does
    'z.txt': Buffer.from('終わり'),
    'notes.md': Buffer.from('not a manuscript\n'),
    '.hidden.txt': Buffer.from('hidden\n'),
    '.cache/c.txt': Buffer.from('hidden folder\n'),
    'OutData/old.txt': Buffer.from('an earlier copy\n'),
  };
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), bytes);
  }
  const taken = ['part1/a.txt', 'part1/b.TXT', 'part1-notes.txt', 'z.txt'];
  const page = await openPage();
  await page.setInputFiles('#folder', folder);
  const shown = await entries(page, taken.length);
  assert.deepEqual(shown.map((entry) => entry.name), taken.map((name) => `novel/${name}`));
  await page.waitForSelector('#download-all');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-all')]);
  const unpacked = fs.mkdtempSync(path.join(work, 'zip-'));
  const untar = spawnSync('cmake', ['-E', 'tar', 'xf', await download.path()],
                          { cwd: unpacked, env: { ...process.env, LC_ALL: 'C.UTF-8' }, encoding: 'utf8' });
  assert.equal(untar.status, 0, untar.stderr);
  const listed = fs.readdirSync(unpacked, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(unpacked, path.join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
  assert.deepEqual(listed, taken.map((name) => `OutData/novel/${name}`).sort());
  for (const name of taken) {
    const base = path.basename(name);
    fs.writeFileSync(path.join(inputs, base), files[name]);
    const expected = native(base);
    assert.equal(expected.status, 0, expected.stderr);
    assert.ok(fs.readFileSync(path.join(unpacked, 'OutData/novel', name)).equals(expected.bytes), name);
  }
  await page.context().close();
});

test('a chosen folder\'s settings files apply as the program finds them; a wrong one stops only its own files', async () => {
  // novel/ has none of its own: a.txt takes the page's settings. keep/'s file
  // applies to keep/ and the folder below it; bad/'s is wrong.
  const top = path.join(work, 'settings-folder');
  const folder = path.join(top, 'novel');
  const text = Buffer.from('あ\n\nい\n');
  const files = {
    'a.txt': text,
    'keep/paraindent.toml': Buffer.from('# kept as written\nblank-lines = "keep"\nline-ends = "lf"\n'),
    'keep/b.txt': text,
    'keep/deeper/c.txt': text,
    'scenes/paraindent.toml': Buffer.from('\ufeffblank-lines = "scenes"\nscene-break = 1\n'),
    'scenes/d.txt': Buffer.from('あ\n\nい\n\n\nう\n'),
  };
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), bytes);
  }
  // The program, over the folder while it holds no wrong file.
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'), LC_ALL: 'C.UTF-8' };
  const run = spawnSync(nativePath, ['novel'], { cwd: top, encoding: 'utf8', env });
  assert.equal(run.status, 0, run.stderr);
  // Then a wrong one: the program stops the whole run; the page formats the others.
  fs.mkdirSync(path.join(folder, 'bad'));
  fs.writeFileSync(path.join(folder, 'bad/paraindent.toml'), 'line-ends = "lf"\nblank-lines = "sometimes"\n');
  fs.writeFileSync(path.join(folder, 'bad/e.txt'), text);
  const stopped = spawnSync(nativePath, ['novel/bad/e.txt'], { cwd: top, encoding: 'utf8', env });
  assert.equal(stopped.status, 2);

  const page = await openPage();
  await page.setInputFiles('#folder', folder);
  const taken = ['a.txt', 'bad/e.txt', 'keep/b.txt', 'keep/deeper/c.txt', 'scenes/d.txt'];
  const shown = await entries(page, taken.length);
  assert.deepEqual(shown.map((entry) => entry.name), taken.map((name) => `novel/${name}`));
  const took = await page.$$eval('#results > li', (items) => items.map((item) =>
    item.querySelector('.settings-file')?.textContent ?? null));
  assert.deepEqual(took, ['none: this page\'s settings', null, 'novel/keep/paraindent.toml',
                          'novel/keep/paraindent.toml', 'novel/scenes/paraindent.toml']);
  for (const [n, name] of taken.entries()) {
    if (name.startsWith('bad/')) continue;
    const expected = fs.readFileSync(path.join(top, 'OutData/novel', name));
    assert.ok((await blobBytes(page, shown[n].href)).equals(expected), name);
  }
  // The program's words for the wrong file, its line and column among them.
  const bad = shown[taken.indexOf('bad/e.txt')];
  assert.equal(bad.href, undefined);
  const reason = stopped.stderr.trim().replace(/^paraindent: /, '');
  assert.match(reason, /^novel\/bad\/paraindent\.toml:2:15: /);
  assert.ok(bad.error.includes(reason), `${bad.error} holds ${reason}`);
  // Four copies in the zip: the wrong settings file's one is not among them.
  await page.waitForSelector('#download-all');
  assert.match(await page.textContent('#download-all'), /\(OutData\.zip: 4 files, /);
  await page.context().close();
});

test('a settings file loads into the controls, and the controls save as one that the program reads alike', async () => {
  const page = await openPage('ja-JP');
  const file = path.join(work, 'mine.toml');
  fs.writeFileSync(file, 'openers = "wide"\nblank-lines = "scenes"\nscene-break = 3\nline-ends = "lf"\n');
  await page.setInputFiles('#load-settings', file);
  await page.waitForFunction(() => document.querySelector('#settings-loaded').textContent !== '');
  assert.deepEqual(await page.evaluate(() => ['openers', 'blank-lines', 'scene-break', 'leading-spaces', 'line-ends']
    .map((id) => document.getElementById(id).value)), ['wide', 'scenes', '3', 'keep', 'lf']);
  await page.waitForFunction(() => document.querySelector('#settings-file').textContent.includes('scene-break = 3'));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-settings')]);
  assert.equal(download.suggestedFilename(), 'paraindent.toml');
  const saved = fs.readFileSync(await download.path(), 'utf8');
  assert.equal(saved, 'openers = "wide"\nblank-lines = "scenes"\nscene-break = 3\nline-ends = "lf"\n');
  // The program takes the saved file as the settings it names.
  fs.writeFileSync(path.join(inputs, 'saved.toml'), saved);
  fs.writeFileSync(path.join(inputs, 'scenes.txt'), 'あ\n\n\n\nい\n\nう\n');
  assert.ok(native('scenes.txt', '--settings=saved.toml').bytes
    .equals(native('scenes.txt', '--openers=wide', '--blank-lines=scenes', '--scene-break=3', '--line-ends=lf').bytes));
  // A wrong one changes nothing, and says where it is wrong, in the page's language.
  fs.writeFileSync(file, 'blank-lines = "keep"\nopeners = 3\n');
  await page.setInputFiles('#load-settings', file);
  await page.waitForFunction(() => document.querySelector('#settings-status').textContent.includes('mine.toml:2:'));
  assert.equal(await page.inputValue('#blank-lines'), 'scenes');
  await page.context().close();
});

test('64 MiB pass through 4 MiB of WebAssembly memory while the page answers clicks; a cancelled file is dropped, a changed or removed one refused', async (t) => {
  const big = path.join(inputs, 'big.txt');
  const made = spawnSync('sh', ['-c', `"$0" 64 > "$1"`, makeCorpusPath, big]);
  assert.equal(made.status, 0);
  fs.linkSync(big, path.join(inputs, 'big-too.txt'));
  fs.writeFileSync(path.join(inputs, 'sample.txt'), fs.readFileSync(path.join(root, 'examples/sample.txt')));
  const changed = path.join(inputs, 'changed.txt');
  fs.writeFileSync(changed, fs.readFileSync(path.join(root, 'examples/sample.txt')));
  const removed = path.join(inputs, 'removed.txt');
  fs.writeFileSync(removed, fs.readFileSync(path.join(root, 'examples/sample.txt')));
  const expected = native('big.txt');
  assert.equal(expected.status, 0, expected.stderr);
  const page = await openPage();
  // How long each click waited for the page: from the input event's time to
  // its handler; and when the first file's formatting ended.
  await page.evaluate(() => {
    window.clicks = [];
    document.addEventListener('click', (event) => window.clicks.push({
      at: event.timeStamp,
      wait: performance.now() - event.timeStamp,
    }), true);
    new MutationObserver((changes, observer) => {
      if (document.querySelector('#file-0 a[download]')) {
        window.formatted = performance.now();
        observer.disconnect();
      }
    }).observe(document.getElementById('results'), { childList: true, subtree: true });
    // Noted by the page itself, as it happens: when the first file starts
    // being formatted; and the second is cancelled as soon as it is. On a
    // fast machine 64 MiB take a few hundred ms, and a test that waited to
    // see either from outside would come too late.
    new MutationObserver((changes, observer) => {
      if (window.started === undefined &&
          document.querySelector('#file-0 .state')?.textContent === 'Formatting') {
        window.started = performance.now();
      }
      if (document.querySelector('#file-1 .state')?.textContent === 'Formatting') {
        observer.disconnect();
        document.querySelector('#file-1 .cancel').click();
        window.cancelled = true;
      }
    }).observe(document.getElementById('results'), { childList: true, subtree: true, characterData: true });
  });
  await page.setInputFiles('#files', ['big.txt', 'big-too.txt', 'sample.txt', 'changed.txt', 'removed.txt']
    .map((name) => path.join(inputs, name)));
  // Changed or removed after they were chosen, long before their turn comes.
  fs.appendFileSync(changed, 'と\n');
  fs.rmSync(removed);
  await page.waitForFunction(() => window.started !== undefined, null, { timeout: 120000 });
  // Plain mouse clicks at a steady pace until the first file is formatted,
  // however long that takes: a click that the page cannot take waits in its
  // queue.
  const box = await page.locator('#paste').boundingBox();
  const roundTrips = [];
  for (let n = 0; n < 2000 && !(await page.evaluate(() => window.formatted !== undefined)); n++) {
    const start = Date.now();
    await page.mouse.click(box.x + 10, box.y + 10);
    roundTrips.push(Date.now() - start);
    await sleep(20);
  }
  await page.waitForFunction(() => window.formatted !== undefined, null, { timeout: 120000 });
  const clicks = await page.evaluate(() => window.clicks.filter(
    (click) => click.at >= window.started && click.at < window.formatted));
  const most = Math.max(...clicks.map((click) => click.wait));
  t.diagnostic(`${clicks.length} clicks while formatting 64 MiB: the longest waited ${most.toFixed(1)} ms ` +
               `for the page; round trips from the test ${Math.min(...roundTrips)}–${Math.max(...roundTrips)} ms`);
  assert.ok(clicks.length >= 3, `${clicks.length} clicks landed while the file was formatted`);
  // A page that formats in its own thread holds a click for as long as the
  // formatter runs on the whole file: a second and more. This one answered
  // in 28 to 104 ms, once 164 ms, on two cores under a load average of 8 to
  // 14 (the figure is printed above, and recorded in bench/README.md). The
  // bound tells the two apart, with room for a loaded machine: a test that
  // timed the page closely would fail for the machine, not for the page.
  assert.ok(most < 1000, `a click waited ${most.toFixed(1)} ms`);

  // The second file was cancelled while it was formatted; the third, after
  // it, is formatted by a fresh worker.
  await page.waitForFunction(() => window.cancelled === true, null, { timeout: 120000 });
  const [first, second, third, ...gone] = await entries(page, 5);
  assert.equal(second.cancelled, true);
  for (const entry of gone) {
    assert.equal(entry.href, undefined, entry.name);
    assert.match(entry.error, /could not be read: it may have been moved or changed since it was chosen/);
  }
  assert.equal(second.href, undefined);
  assert.ok((await blobBytes(page, third.href)).equals(native('sample.txt').bytes));
  const digest = await page.evaluate(async (href) => {
    const bytes = await (await fetch(href)).arrayBuffer();
    const hash = await crypto.subtle.digest('SHA-256', bytes);
    return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
  }, first.href);
  assert.equal(digest, createHash('sha256').update(expected.bytes).digest('hex'));
  fs.rmSync(big);
  fs.rmSync(path.join(inputs, 'big-too.txt'));
  fs.rmSync(changed);
  await page.context().close();
});

test('the vertical views set the copy in columns, closing marks hanging from the column before', async () => {
  const page = await openPage();
  // With its indent the first line fills a column of 20 squares, and its
  // last two marks may not begin the next.
  await page.fill('#paste', `${'あ'.repeat(19)}。」\n「次の行」`);
  await page.waitForSelector('#paste-result .changes');
  await page.check('#paste-result input[value=sheet]');
  const [sheet] = await printedSquares(page, '#paste-result .print-sheet');
  assert.deepEqual(sheet.slice(0, 2).map((column) => column.squares.map((square) => square.text)),
                   [['\u3000', ...'あ'.repeat(19)], [...'「次の行」']]);
  for (const [c, column] of sheet.entries()) {
    for (const [n, square] of column.squares.entries()) {
      assert.ok(Math.abs(square.square - n) < 0.05 && square.inside, `column ${c + 1}: ${square.text} in square ${n + 1}`);
    }
  }
  // The marks hang below the column's last square, one under the other.
  const hang = await page.$eval('#paste-result .print-sheet .col', (column) => {
    const box = column.getBoundingClientRect();
    const text = column.querySelector('.hang').firstChild;
    const marks = Array.from(text.textContent, (mark, n) => {
      const range = document.createRange();
      range.setStart(text, n);
      range.setEnd(text, n + 1);
      const at = range.getBoundingClientRect();
      return { top: at.top, middle: (at.left + at.right) / 2 };
    });
    return { text: text.textContent, last: { left: box.left, right: box.right, bottom: box.bottom }, marks };
  });
  assert.equal(hang.text, '。」');
  for (const [n, mark] of hang.marks.entries()) {
    assert.ok(mark.top >= hang.last.bottom - 1, `mark ${n} starts below the last square`);
    assert.ok(mark.middle > hang.last.left && mark.middle < hang.last.right, `mark ${n} stays in its column`);
    if (n > 0) assert.ok(mark.top > hang.marks[n - 1].top, `mark ${n} under the one before`);
  }
  await page.check('#paste-result input[value=book]');
  assert.deepEqual(await page.$$eval('#paste-result .page div', (lines) => lines.map((line) => line.textContent)),
                   [`\u3000${'あ'.repeat(19)}。」`, '「次の行」']);
  // A kept empty line takes a line's width in the book, as the lines about it do.
  await setControls(page, { 'blank-lines': 'keep' });
  await page.fill('#paste', '朝だった。\n\n夜だった。');
  await page.waitForFunction(() => document.getElementById('pasted').value === '\u3000朝だった。\n\n\u3000夜だった。');
  // Formatted again, the text keeps the view the writer chose.
  await page.waitForFunction(() => document.querySelectorAll('#paste-result .page div').length === 3);
  assert.equal(await page.isChecked('#paste-result input[value=book]'), true);
  const widths = await page.$$eval('#paste-result .page div', (lines) => lines.map((line) => line.getBoundingClientRect().width));
  assert.ok(widths[1] >= widths[0] * 0.9, `the empty line is ${widths[1]} px wide, a line ${widths[0]} px`);
  await page.context().close();
});

test('the sheet sets ruby beside its base, in the columns the page count is made of', async () => {
  const page = await openPage();
  // Each line, with its indent, fills one column of 20 squares, its readings
  // beside it; were they given squares, as written, each line would take two.
  // Twenty lines: one sheet of 400 squares by the count; two the other way.
  const line = `｜青空《あおぞら》${'あ'.repeat(15)}漢字《かんじ》［＃傍点］`;
  const text = Array(20).fill(line).join('\n');
  await page.fill('#paste', text);
  await page.waitForSelector('#paste-result .changes');
  const shownPages = await page.$$eval('#paste-result dt', (terms) => {
    const term = terms.find((dt) => dt.textContent === 'Manuscript pages (400 squares)');
    return term ? term.nextElementSibling.textContent : terms.map((dt) => dt.textContent).join('|');
  });
  const copy = await page.inputValue('#pasted');
  const counts = await page.evaluate(async (bytes) => (await paraindent.format(new Uint8Array(bytes))).counts,
                                     Array.from(Buffer.from(copy)));
  assert.equal(shownPages, String(counts.pages));
  assert.equal(counts.pages, 1);
  await page.check('#paste-result input[value=sheet]');
  const sheets = await printedSquares(page, '#paste-result .print-sheet');
  // As many sheets as the count says, every column of it filled, each
  // character in its square and each reading beside its base.
  assert.equal(sheets.length, counts.pages);
  assert.equal(sheets[0].length, 20);
  for (const [c, column] of sheets[0].entries()) {
    assert.equal(column.squares.map((square) => square.text).join(''), `\u3000青空${'あ'.repeat(15)}漢字`, `column ${c + 1}`);
    for (const [n, square] of column.squares.entries()) {
      assert.ok(Math.abs(square.square - n) < 0.05 && square.inside, `column ${c + 1}: ${square.text} in square ${n + 1}`);
    }
    assert.deepEqual(column.readings.map((ruby) => [ruby.base, ruby.reading]), [['青空', 'あおぞら'], ['漢字', 'かんじ']]);
    for (const ruby of column.readings) {
      assert.ok(ruby.beside && Math.abs(ruby.centre) < 1, `column ${c + 1}: ${ruby.reading} beside its base`);
    }
  }
  // The core lays out the whole copy in as many columns as the count's pages hold.
  const whole = await page.evaluate((copy) => paraindent.sheetLayout(copy, 20, 0).count, copy);
  assert.equal(Math.ceil(whole / 20), counts.pages);
  assert.equal(whole, 20);
  await page.context().close();
});

// A chapter a few pages long in 42 × 34: paragraphs, dialogue, ruby, a
// reading longer than its base.
const chapterParagraphs = [
  'その駅は、いつも静かだった。',
  '改札を抜けると、冷たい風が頬をなでた。｜唐突《とうとつ》に、遠くで汽笛が鳴った。',
  '「おはよう。今日は早いね」',
  '声をかけてきたのは、隣の席の少女だった。彼女は『雨の日の約束』という本を大事そうに抱えている。',
  '僕は心の中でつぶやき、小さく笑った。｜駅《ステーション》のホームに電車が滑りこんでくる。窓の向こうに、' +
  '見慣れた町並みが流れていく。春の光が、車内の床に四角い模様を描いていた。',
];
// A page break after the seventh scene, past the first piece that the page
// lays out alone: the next scene starts a page, as --count counts it.
const printedChapter = Array(12).fill(chapterParagraphs.join('\n\n'))
  .map((scene, n) => (n === 7 ? `［＃改ページ］\n${scene}` : scene)).join('\n\n') + '\n';

// Where each character of the print view's columns stands, and each reading:
// per page, per column, {text, top, left, bottom, right} of every character
// set in a square (readings apart), and the readings with their bases' text.
async function printedSquares(page, sheets = '#print .print-sheet:not(.cover)') {
  return page.$$eval(sheets, (sheets) => sheets.map((sheet) =>
    Array.from(sheet.querySelectorAll('.col'), (column) => {
      const squares = [], readings = [];
      const walker = document.createTreeWalker(column, NodeFilter.SHOW_TEXT);
      for (let node; (node = walker.nextNode());) {
        const range = document.createRange();
        if (node.parentElement.closest('rt')) {
          range.selectNodeContents(node);
          const box = range.getBoundingClientRect();
          const ruby = node.parentElement.closest('ruby');
          const base = Array.from(ruby.childNodes).filter((child) => child.nodeName !== 'RT')
            .map((child) => child.textContent).join('');
          const baseRange = document.createRange();
          baseRange.setStartBefore(ruby.firstChild);
          baseRange.setEndBefore(ruby.querySelector('rt'));
          const own = baseRange.getBoundingClientRect();
          readings.push({ reading: node.data, base, beside: box.left >= own.right - 1,
                          centre: (box.top + box.bottom) / 2 - (own.top + own.bottom) / 2 });
          continue;
        }
        if (node.parentElement.closest('.hang')) continue;
        // Two characters that share a square are one square's text.
        const parts = node.parentElement.closest('.tcu') ? [node.data] : Array.from(node.data);
        let offset = 0;
        for (const text of parts) {
          range.setStart(node, offset);
          range.setEnd(node, offset + text.length);
          offset += text.length;
          const box = range.getBoundingClientRect();
          squares.push({ text, top: box.top, left: box.left, right: box.right });
        }
      }
      const own = column.getBoundingClientRect();
      return { squares: squares.map((square) => ({ text: square.text, square: (square.top - own.top) / own.width,
                                                    inside: square.left >= own.left - 1 && square.right <= own.right + 1 })),
               readings };
    })));
}

test('the print view sets every page of the layout on a sheet of its own, and prints them to PDF with a cover', async () => {
  fs.writeFileSync(path.join(inputs, 'printed.txt'), printedChapter);
  const counted = spawnSync(nativePath, ['--count', '--layout=42x34', 'printed.txt'],
                            { cwd: inputs, encoding: 'utf8', env: { ...process.env, HOME: home, LC_ALL: 'C.UTF-8' } });
  assert.equal(counted.status, 0, counted.stderr);
  const layoutPages = Number(/pages \(42×34\)\s+(\d+)/.exec(counted.stdout)?.[1]);
  assert.ok(layoutPages > 1, counted.stdout);

  const page = await openPage();
  await page.fill('#layout', '42x34');
  await page.fill('#length', `-${layoutPages - 1}`);
  // Taken once the typing pauses, which moves the page below.
  await page.waitForFunction(() => document.querySelector('#settings-file').textContent.includes('length = '));
  await page.check('#cover');
  await page.fill('#title', '春の駅');
  await page.fill('#pen-name', '筆名太郎');
  await page.fill('#paste', printedChapter);
  await page.waitForFunction(() => document.querySelector('#print').dataset.pages &&
                                   document.querySelector('#print .cover .title').textContent === '春の駅');
  assert.equal(Number(await page.getAttribute('#print', 'data-pages')), layoutPages);
  // The copy's figures say the same, and that it is over its length.
  await page.waitForSelector('#paste-result .length-verdict');
  assert.equal(await page.textContent('#paste-result .layout-pages'), String(layoutPages));
  assert.equal(await page.textContent('#paste-result .length-verdict'),
               spawnSync(nativePath, ['--count', '--layout=42x34', `--length=-${layoutPages - 1}`, 'printed.txt'],
                         { cwd: inputs, encoding: 'utf8', env: { ...process.env, HOME: home, LC_ALL: 'C' } })
                 .stdout.trim().split(', ').pop());
  assert.match(await page.textContent('#print-note'), /Ctrl\+P.*Save as PDF/);

  // Ruby set as ruby: no square holds its marks, each reading stands beside
  // its base, centred on it, and every character keeps its square, one after
  // another from the column's top (a reading longer than its base too).
  const pages = await printedSquares(page);
  assert.equal(pages.length, layoutPages);
  const readings = pages.flat().flatMap((column) => column.readings);
  assert.deepEqual([...new Set(readings.map((ruby) => `${ruby.base}《${ruby.reading}》`))],
                   ['唐突《とうとつ》', '駅《ステーション》']);
  for (const ruby of readings) {
    assert.ok(ruby.beside, `${ruby.reading} beside its base`);
    assert.ok(Math.abs(ruby.centre) < 1, `${ruby.reading} centred on its base`);
  }
  for (const [p, columns] of pages.entries()) {
    assert.ok(columns.length <= 34, `page ${p + 1}: at most 34 columns`);
    for (const [c, column] of columns.entries()) {
      assert.ok(column.squares.length <= 42, `page ${p + 1}, column ${c + 1}: at most 42 squares`);
      for (const [n, square] of column.squares.entries()) {
        assert.ok(!/[｜|《》]/.test(square.text), `page ${p + 1}, column ${c + 1}: ${square.text} in a square`);
        assert.ok(Math.abs(square.square - n) < 0.05 && square.inside,
                  `page ${p + 1}, column ${c + 1}: ${square.text} in square ${n + 1} (at ${square.square})`);
      }
    }
  }

  // Printed as a browser prints it, the page's own @page deciding the paper.
  const session = await page.context().newCDPSession(page);
  const { data } = await session.send('Page.printToPDF', { preferCSSPageSize: true, printBackground: true });
  const pdf = path.join(work, 'chapter.pdf');
  fs.writeFileSync(pdf, Buffer.from(data, 'base64'));
  const info = spawnSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.equal(info.status, 0, info.stderr);
  assert.equal(Number(/^Pages:\s+(\d+)/m.exec(info.stdout)[1]), layoutPages + 1, 'the cover, then each page');
  assert.match(info.stdout, /^Page size:\s+841\.\d+ x 59[45]\.\d+ pts \(A4\)/m, 'A4 landscape');
  const text = (first, last = first) =>
    spawnSync('pdftotext', ['-raw', '-f', String(first), '-l', String(last), pdf, '-'], { encoding: 'utf8' })
      .stdout.replace(/\s/g, '');
  assert.match(text(1), /春の駅筆名太郎/);
  assert.ok(text(2).startsWith(chapterParagraphs[0]), text(2).slice(0, 40));
  assert.ok(text(2).includes('1'), 'the page number inside the first page');
  // A page's picture holds ink: the grid and the text.
  const picture = spawnSync('pdftoppm', ['-gray', '-r', '40', '-f', '2', '-l', '2', pdf], { maxBuffer: 1 << 24 });
  assert.equal(picture.status, 0);
  const pgm = picture.stdout;
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40));
  const pixels = pgm.subarray(header[0].length);
  const dark = pixels.filter((value) => value < 128).length;
  assert.ok(dark > pixels.length / 50, `${dark} dark pixels of ${pixels.length}`);
  if (process.env.PARAINDENT_SCREENSHOTS) {
    spawnSync('pdftoppm', ['-png', '-r', '60', '-f', '2', '-l', '2', '-singlefile', pdf,
                           path.join(process.env.PARAINDENT_SCREENSHOTS, 'print-42x34')]);
  }
  await page.context().close();
});

test('the page speaks Japanese to a Japanese browser, and can be used by keyboard', async () => {
  const page = await openPage('ja-JP');
  assert.equal(await page.getAttribute('html', 'lang'), 'ja');
  assert.equal(await page.textContent('label[for=files]'), '原稿ファイル（複数選べます）');
  assert.equal(await page.textContent('#encoding option[value=""]'), '自動判定');

  // The paste box first; the copy's buttons wait for a copy, and
  // scene-break for scenes.
  const focused = async () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  const tabs = async (count) => {
    const order = [];
    for (let n = 0; n < count; n++) {
      await page.keyboard.press('Tab');
      order.push(await focused());
    }
    return order;
  };
  const settingsOrder = ['openers', 'openers-more', 'blank-lines', 'leading-spaces', 'line-ends', 'layout',
                         'length', 'marks-space', 'ellipses', 'dashes', 'closing-period', 'halfwidth-marks',
                         'trailing-spaces', 'output-encoding', 'reset', 'load-settings', 'save-settings'];
  assert.deepEqual(await tabs(22), ['paste', 'pasted', ...settingsOrder, 'files', 'folder', 'encoding']);
  // Each setting is labelled, in the page's language, with its name in the settings file.
  for (const id of ['openers', 'openers-more', 'blank-lines', 'scene-break', 'leading-spaces', 'line-ends',
                    'layout', 'length', 'marks-space', 'ellipses', 'dashes', 'closing-period',
                    'halfwidth-marks', 'trailing-spaces', 'output-encoding']) {
    assert.match(await page.$eval(`#${id}`, (control) => control.labels[0]?.textContent ?? ''), /\p{Script=Han}|\p{Script=Hiragana}|\p{Script=Katakana}/u, id);
  }
  // A menu changed from the keyboard: scene-break joins the path with scenes.
  await page.focus('#blank-lines');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.inputValue('#blank-lines'), 'scenes');
  assert.deepEqual(await tabs(1), ['scene-break']);
  await page.click('#reset');

  await page.focus('#paste');
  await page.keyboard.type('一行目\n\n「二行目」');
  await page.waitForFunction(() => document.getElementById('pasted').value === '　一行目\n「二行目」');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'copy');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'save');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.value), 'changes');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => document.activeElement.value), 'book');
  assert.deepEqual(await page.$$eval('#paste-result .page div', (lines) => lines.map((line) => line.textContent)),
                   ['　一行目', '「二行目」']);

  await page.setInputFiles('#files', path.join(inputs, 'utf32.txt'));
  const [entry] = await entries(page, 1);
  assert.match(entry.error, /UTF-32 で保存されているため整形できません/);
  await page.context().close();
});

// PARAINDENT_SCREENSHOTS=web takes the README's screenshots into web/.
test('screenshots for the README', async () => {
  const folder = process.env.PARAINDENT_SCREENSHOTS ?? work;
  // Two chapters, as a writer would have them: the sample in Shift_JIS, and
  // one more in UTF-8 with LF line ends.
  fs.writeFileSync(path.join(inputs, '第一章.txt'), fs.readFileSync(path.join(root, 'examples/sample.txt')));
  fs.writeFileSync(path.join(inputs, '第二章.txt'), [
    '放課後の図書室には、誰もいなかった。', '', '窓の外では、雨が降り続いている。',
    '「まだ帰らないの？」', '　振り返ると、佐藤が立っていた。', '', '',
    '私は読みかけの本を閉じ、鞄にしまった。', '（約束の本、まだ返していない）', ''].join('\n'));
  const shots = [
    ['screenshot-ja.png', 'ja-JP', { width: 1000, height: 1500 }, 'changes'],
    ['screenshot-en.png', 'en-US', { width: 1000, height: 1500 }, 'changes'],
    ['screenshot-narrow.png', 'ja-JP', { width: 420, height: 1500 }, 'sheet'],
  ];
  for (const [name, locale, size, view] of shots) {
    const page = await openPage(locale);
    await page.setViewportSize(size);
    await page.fill('#paste', sampleText);
    await page.waitForSelector('#paste-result .changes');
    await page.check(`#paste-result input[value=${view}]`);
    await page.setInputFiles('#files', ['第一章.txt', '第二章.txt'].map((file) => path.join(inputs, file)));
    await entries(page, 2);
    await page.waitForSelector('#download-all');
    // As a writer would see it after pasting: the text from its start, the box left.
    await page.evaluate(() => {
      const box = document.getElementById('paste');
      box.setSelectionRange(0, 0);
      box.scrollTop = 0;
      box.blur();
      window.scrollTo(0, 0);
    });
    const file = path.join(folder, name);
    await page.screenshot({ path: file });
    assert.ok(fs.statSync(file).size > 0);
    await page.context().close();
  }
});

// Last: every page above has been used by now.
test('no page made a request, and none tried to', () => {
  // The page itself, and the blob: URLs that the tests read back.
  const made = requests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
  assert.deepEqual(made, []);
  assert.ok(requests.includes(pageUrl), 'requests are seen at all');
  assert.deepEqual(problems, []);
});
