// The page's throughput on one file, in headless Chromium: node bench.mjs FILE ROUNDS
// Prints the median time of paraindent.format on the file's bytes (already
// in memory), the time from choosing the file to its download link, and the
// median of their ratio round by round. Prints figures; asserts nothing but
// that the page formatted the file.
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
  await page.evaluate(async () => {
    window.benchBytes = new Uint8Array(await document.getElementById('bench').files[0].arrayBuffer());
  });

  // The two measures in turn, round by round, so that a machine that gets
  // busier or quieter meanwhile moves both alike.
  const api = { bytes: 0, size: 0, times: [] };
  const whole = [];
  for (let round = 0; round < rounds; round++) {
    const once = await page.evaluate(async () => {
      const start = performance.now();
      const size = (await paraindent.format(window.benchBytes)).output.length;
      return { bytes: window.benchBytes.length, size, time: performance.now() - start };
    });
    api.bytes = once.bytes;
    api.size = once.size;
    api.times.push(once.time);

    // The whole page, as a person uses it: its worker reads, formats and
    // counts; the page shows the views and the link. Choosing the same file
    // again is a change only once the old choice is gone. Timed in the page
    // itself, from before the file is handed to it until the frame that
    // draws the link is done (a task after its animation frame, as the page
    // waits before it makes the views): Playwright's waitForSelector looks
    // for the link only after waits of 20, 50, 100, 100 and then 500 ms, so
    // the time it takes to see it says more about those steps than about the
    // page.
    await page.evaluate(() => {
      document.getElementById('files').value = '';
      const results = document.getElementById('results');
      results.replaceChildren();
      window.benchShown = new Promise((resolve, reject) => {
        const watch = new MutationObserver(() => {
          if (!results.querySelector('a[download]')) return;
          watch.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0));
        });
        watch.observe(results, { childList: true, subtree: true });
        setTimeout(() => reject(new Error('no link after 120 s')), 120000);
      });
      window.benchStart = performance.now();
    });
    await page.setInputFiles('#files', file);
    whole.push(await page.evaluate(async () => (await window.benchShown) - window.benchStart));
  }

  const mb = api.bytes / 1e6;
  const rate = (ms) => `${ms.toFixed(0)} ms, ${(mb / (ms / 1000)).toFixed(0)} MB/s`;
  console.log(`page, paraindent.format on ${mb.toFixed(1)} MB (${api.size} bytes out): ${rate(median(api.times))}`);
  console.log(`page, from choosing the file to its download link: ${rate(median(whole))}`);
  const ratios = whole.map((ms, round) => api.times[round] / ms);
  console.log(`page, the whole page's speed against paraindent.format's, round by round: ` +
              `median ${(100 * median(ratios)).toFixed(0)}% (${ratios.map((r) => (100 * r).toFixed(0)).join(', ')})`);
} finally {
  await browser.close();
}
