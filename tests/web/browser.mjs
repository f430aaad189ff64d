// Starting Debian's Chromium, headless, the way the page's tests and its
// benchmark need it: nothing downloaded, no profile of anyone's, and the
// browser's own background traffic off, so that any request seen is the page's.
import { chromium } from 'playwright-core';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.PARAINDENT_PAGE ?? path.join(root, 'build-web/paraindent.html');
export const pageUrl = pathToFileURL(pagePath).href;
export const nativePath = process.env.PARAINDENT_NATIVE ?? path.join(root, 'build/paraindent');
export const makeCorpusPath = process.env.PARAINDENT_MAKE_CORPUS ?? path.join(root, 'build/make_corpus');

// Playwright gives the browser a new --user-data-dir of its own in a
// temporary folder, and removes it on close.
export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/// Reads a blob: URL of the page back as bytes, through the page itself.
export async function blobBytes(page, url) {
  const base64 = await page.evaluate(async (href) => {
    const blob = await (await fetch(href)).blob();
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(blob);
    });
  }, url);
  return Buffer.from(base64, 'base64');
}
