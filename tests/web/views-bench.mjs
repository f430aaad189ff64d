// How fast the page sets a long manuscript for reading and printing, in
// headless Chromium: node views-bench.mjs [CHARACTERS] [ROUNDS]
// A text of CHARACTERS (160,000 by default: 400 pages of 20 × 20) is pasted;
// for each round it prints, from the moment the copy is in the box, the time
// to the frame that shows the print view's first page, the time until every
// page is set, the longest task the page ran meanwhile, and the slowest
// answer to a click made every 50 ms while the pages are set. Prints
// figures; asserts nothing but that every page was set.
import { launch, pageUrl } from './browser.mjs';

const [charactersArgument = '160000', roundsArgument = '3'] = process.argv.slice(2);
const characters = Number(charactersArgument), rounds = Number(roundsArgument);

// Paragraphs of prose with dialogue, ruby and emphasis, repeated to length.
const paragraphs = [
  'その駅は、いつも静かだった。改札を抜けると、冷たい風が頬をなでた。',
  '「おはよう。今日は早いね」',
  '｜唐突《とうとつ》に、遠くで汽笛が鳴った。隣の席の少女は『雨の日の約束』という本を抱えている。',
  '僕は心の中でつぶやき、小さく笑った。ホームに電車が滑りこんでくる。《《大事》》なのは、春の光だった。',
];
let text = '';
for (let n = 0; text.length < characters; n++) text += paragraphs[n % paragraphs.length] + '\n';
text = text.slice(0, characters);

const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(pageUrl);
  await page.evaluate(() => paraindent.ready);
  for (let round = 1; round <= rounds; round++) {
    // The layout first, with an empty source, and the page settled.
    await page.fill('#paste', '');
    await page.evaluate(() => document.getElementById('paste').dispatchEvent(new Event('paste')));
    await page.fill('#layout', round % 2 ? '20x20' : '42x34');
    await page.waitForTimeout(1000);
    const figures = await page.evaluate((text) => new Promise((resolve) => {
      const box = document.getElementById('print');
      const pasted = document.getElementById('pasted');
      let copied = 0, first = 0, longest = 0, slowestClick = 0, copyTask = 0;
      // The task that puts the copy in its box and sets the first page, and
      // the longest of those after it.
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          if (!copied) continue;
          if (entry.startTime <= copied) copyTask = Math.max(copyTask, entry.duration);
          else longest = Math.max(longest, entry.duration);
        }
      }).observe({ type: 'longtask' });
      // The copy is in the box in the same task that sets the first page.
      const watch = new MutationObserver(() => {
        if (!copied && box.querySelector('.print-sheet')) {
          copied = performance.now();
          requestAnimationFrame(() => setTimeout(() => { first = performance.now() - copied; }, 0));
        }
        if (box.dataset.pages) {
          watch.disconnect();
          clearInterval(clicker);
          const done = performance.now() - copied;
          setTimeout(() => resolve({ first, done, longest, copyTask, slowestClick, pages: Number(box.dataset.pages),
                                     copy: pasted.value.length }), 100);
        }
      });
      watch.observe(box, { childList: true, attributes: true });
      // A click every 50 ms, answered when its handler runs.
      const clicker = setInterval(() => {
        const sent = performance.now();
        const target = document.getElementById('print-heading');
        target.addEventListener('click', () => {
          if (copied) slowestClick = Math.max(slowestClick, performance.now() - sent);
        }, { once: true });
        setTimeout(() => target.click(), 0);
      }, 50);
      const paste = document.getElementById('paste');
      paste.value = text;
      paste.dispatchEvent(new Event('paste'));
    }), text);
    if (!(figures.pages > 0)) throw new Error('no page was set');
    console.log(`round ${round}: ${characters} characters, ${figures.pages} pages of ` +
                `${round % 2 ? '20x20' : '42x34'}: first page shown ${figures.first.toFixed(0)} ms after the copy, ` +
                `all set after ${figures.done.toFixed(0)} ms; the copy's own task ${figures.copyTask.toFixed(0)} ms, ` +
                `the longest after it ${figures.longest.toFixed(0)} ms (tasks under 50 ms are not reported); ` +
                `slowest click ${figures.slowestClick.toFixed(0)} ms`);
  }
} finally {
  await browser.close();
}
