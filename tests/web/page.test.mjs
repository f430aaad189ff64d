// paraindent.html in headless Chromium, opened from disk and used as a
// person would: files set on its input or dropped on it, the formatted copies
// fetched back from their download links and compared, byte for byte, with
// what the native program writes for the same files.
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
  ['empty.txt', Buffer.alloc(0), 'shift_jis', ''],
  ['utf32.txt', Buffer.from([0xFF, 0xFE, 0, 0, 0x42, 0x30, 0, 0, 0x0A, 0, 0, 0]), null, null],
];
for (const [name, bytes] of cases) fs.writeFileSync(path.join(inputs, name), bytes);

// What the native program makes of a file in `inputs`: its output bytes,
// or its status and message.
function native(name, ...options) {
  const run = spawnSync(nativePath, [...options, name], { cwd: inputs, encoding: 'buffer' });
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

async function openPage(locale = 'en-US') {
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
  await page.goto(pageUrl);
  await page.evaluate(() => paraindent.ready);
  return page;
}

// Every file's entry once the page is done with it: the name in its heading,
// the encoding shown, the line counts, the preview, and the download link.
async function entries(page, count) {
  await page.waitForFunction((n) => {
    const items = document.querySelectorAll('#results > li');
    return items.length === n &&
        Array.from(items).every((item) => item.querySelector('a[download], .error'));
  }, count);
  return page.$$eval('#results > li', (items) => items.map((item) => {
    const link = item.querySelector('a[download]');
    const lines = item.querySelector('.lines');
    return {
      name: item.querySelector('h3').textContent,
      encoding: item.querySelector('data')?.value,
      linesIn: lines && Number(lines.dataset.in),
      linesOut: lines && Number(lines.dataset.out),
      preview: item.querySelector('pre')?.textContent,
      download: link?.getAttribute('download'),
      href: link?.href,
      error: item.querySelector('.error')?.textContent,
    };
  }));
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

    // Decoded by the browser, as the page's preview is.
    const decoded = await page.evaluate(([label, base64]) =>
      new TextDecoder(label).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))),
      [encoding, expected.bytes.toString('base64')]);
    assert.equal(entry.linesIn, lineCount(source, '\n'), `${name}: lines in`);
    assert.equal(entry.linesOut, lineCount(decoded, '\r\n'), `${name}: lines out`);
    const first = decoded.split('\r\n')[0];
    const previewed = entry.preview.split('\n')[0];
    if (decoded === '') {
      assert.equal(entry.preview, '(empty)');
    } else if (first.length > 200) {
      assert.equal(previewed, `${first.slice(0, 200)}…`, `${name}: preview`);
    } else {
      assert.equal(previewed, first, `${name}: preview`);
    }
  }
  await page.context().close();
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
  await page.context().close();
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
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('a[download]')]);
  assert.equal(download.suggestedFilename(), 'sample.txt');
  assert.ok(fs.readFileSync(await download.path()).equals(expected.bytes));
  await page.context().close();
});

test('64 MiB pass through the page\'s 4 MiB of WebAssembly memory', async () => {
  const big = path.join(inputs, 'big.txt');
  const made = spawnSync('sh', ['-c', `"$0" 64 > "$1"`, makeCorpusPath, big]);
  assert.equal(made.status, 0);
  const expected = native('big.txt');
  assert.equal(expected.status, 0, expected.stderr);
  const page = await openPage();
  await page.setInputFiles('#files', big);
  const [entry] = await entries(page, 1);
  assert.equal(entry.error, undefined, entry.error);
  const digest = await page.evaluate(async (href) => {
    const bytes = await (await fetch(href)).arrayBuffer();
    const hash = await crypto.subtle.digest('SHA-256', bytes);
    return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
  }, entry.href);
  assert.equal(digest, createHash('sha256').update(expected.bytes).digest('hex'));
  fs.rmSync(big);
  await page.context().close();
});

test('the page speaks Japanese to a Japanese browser, and can be used by keyboard', async () => {
  const page = await openPage('ja-JP');
  assert.equal(await page.getAttribute('html', 'lang'), 'ja');
  assert.equal(await page.textContent('label[for=files]'), '原稿ファイル（複数選べます）');
  assert.equal(await page.textContent('#encoding option[value=""]'), '自動判定');

  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'files');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'encoding');

  await page.setInputFiles('#files', path.join(inputs, 'utf32.txt'));
  const [entry] = await entries(page, 1);
  assert.match(entry.error, /UTF-32 で保存されているため整形できません/);
  await page.context().close();
});

test('a screenshot for the README', async () => {
  const page = await openPage('ja-JP');
  await page.setViewportSize({ width: 800, height: 1150 });
  const sample = path.join(inputs, 'sample.txt');
  fs.copyFileSync(path.join(root, 'examples/sample.txt'), sample);
  await page.setInputFiles('#files', [sample, path.join(inputs, 'utf16le.txt'), path.join(inputs, 'utf32.txt')]);
  await entries(page, 3);
  const file = process.env.PARAINDENT_SCREENSHOT ?? path.join(work, 'page.png');
  await page.screenshot({ path: file });
  assert.ok(fs.statSync(file).size > 0);
  await page.context().close();
});

// Last: every page above has been used by now.
test('no page made a request, and none tried to', () => {
  // The page itself, and the blob: URLs that the tests read back.
  const made = requests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
  assert.deepEqual(made, []);
  assert.ok(requests.includes(pageUrl), 'requests are seen at all');
  assert.deepEqual(problems, []);
});
