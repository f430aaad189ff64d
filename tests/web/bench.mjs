// The page's throughput on one file, in headless Chromium: node bench.mjs FILE ROUNDS
// Prints the median time of paraindent.format on the file's bytes (already
// in memory), and the time from choosing the file to its download link.
// Prints figures; asserts nothing but that the page formatted the file.
import { launch, pageUrl } from './browser.mjs';

const [file, roundsArgument = '5'] = process.argv.slice(2);
const rounds = Number(roundsArgument);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const browser = await launch();
try {
  const page = await browser.newPage();
  await page.goto(pageUrl);
  await page.evaluate(() => paraindent.ready);

  // The API alone: a second file input of the benchmark's own hands the bytes over.
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'bench';
    document.body.append(input);
  });
  await page.setInputFiles('#bench', file);
  const api = await page.evaluate(async (count) => {
    const bytes = new Uint8Array(await document.getElementById('bench').files[0].arrayBuffer());
    const times = [];
    let size = 0;
    for (let round = 0; round < count; round++) {
      const start = performance.now();
      size = (await paraindent.format(bytes)).output.length;
      times.push(performance.now() - start);
    }
    return { bytes: bytes.length, size, times };
  }, rounds);

  // The whole page, as a person uses it: its worker reads, formats and
  // counts; the page shows the views and the link.
  const whole = [];
  for (let round = 0; round < rounds; round++) {
    // Choosing the same file again is a change only once the old choice is gone.
    await page.evaluate(() => {
      document.getElementById('files').value = '';
      document.getElementById('results').replaceChildren();
    });
    const start = Date.now();
    await page.setInputFiles('#files', file);
    await page.waitForSelector('#results a[download]');
    whole.push(Date.now() - start);
  }

  const mb = api.bytes / 1e6;
  const rate = (ms) => `${ms.toFixed(0)} ms, ${(mb / (ms / 1000)).toFixed(0)} MB/s`;
  console.log(`page, paraindent.format on ${mb.toFixed(1)} MB (${api.size} bytes out): ${rate(median(api.times))}`);
  console.log(`page, from choosing the file to its download link: ${rate(median(whole))}`);
} finally {
  await browser.close();
}
