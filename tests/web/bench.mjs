// The program loop's speed in the browser beside the desktop's, in one run:
// a count-down loop of two steps a round (DSE, GTO) keyed on both, timed
// from the key that starts it to its end. Also the folder's size (gzip) and
// the time from navigation to the first painted face, cold and warm, and how
// long after the last key the page's storage holds the work.
// Usage: node tests/web/bench.mjs [rounds]
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { serve, launch, open, root, site, tapKeys, waitReady } from "./harness.mjs";

const rounds = Number(process.argv[2] || 2000000);
const program = (n) => `g R/S f SST EXP ${n} STO 0 f SST 2 f 5 0 GTO 2 g GSB g R/S`;
const steps = (n) => 2 * n + String(n).length + 2;

function nativeSeconds(n) {
  const start = process.hrtime.bigint();
  execFileSync(path.join(root, "build/quillix"), ["--keys", `${program(n)} GSB EXP`]);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

function folderGzipBytes(folder) {
  let total = 0;
  for (const name of readdirSync(folder)) {
    const file = path.join(folder, name);
    total += statSync(file).isDirectory() ? folderGzipBytes(file) : gzipSync(readFileSync(file), { level: 9 }).length;
  }
  return total;
}

// Milliseconds from a key's release to the save that holds its work, for
// each of `times` keys: the storage watched from the page.
async function saveDelays(page, times) {
  await page.evaluate(() => {
    window.lastRelease = 0;
    window.addEventListener("pointerup", () => (window.lastRelease = performance.now()), true);
  });
  const delays = [];
  for (let i = 0; i < times; ++i) {
    const before = await page.evaluate(() => localStorage.getItem("quillix-state"));
    await tapKeys(page, String(1 + (i % 9)));  // each digit changes X
    delays.push(
      await page.evaluate(
        (b) =>
          new Promise((resolve) => {
            const look = setInterval(() => {
              if (localStorage.getItem("quillix-state") === b) return;
              clearInterval(look);
              resolve(performance.now() - window.lastRelease);
            }, 1);
          }),
        before
      )
    );
  }
  return delays.sort((a, b) => a - b);
}

const server = await serve();
const browser = await launch();
try {
  const page = await open(browser, server.url);
  await page.waitForFunction(() => window.quillixPage.firstFrame !== null);
  const firstFace = await page.evaluate(() => window.quillixPage.firstFrame);
  // What a first visit transfers: the page's files and what the service
  // worker keeps at its install.
  await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const firstVisitBytes = server.sent.bytes;
  // Again with the files in the browser's caches (a returning visitor).
  await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
  await page.reload();
  await waitReady(page);
  await page.waitForFunction(() => window.quillixPage.firstFrame !== null);
  const warmFace = await page.evaluate(() => window.quillixPage.firstFrame);
  await page.evaluate(() => localStorage.clear());
  const saves = await saveDelays(page, 9);
  await tapKeys(page, program(rounds));
  // The best of three runs each, taken in turns, so that a busy machine
  // slows both alike.
  let browserSeconds = Infinity;
  let desktopSeconds = Infinity;
  for (let i = 0; i < 3; ++i) {
    await page.evaluate(() => (window.quillixPage.runMilliseconds = null));
    await tapKeys(page, "GSB EXP");
    await page.waitForFunction(() => window.quillixPage.runMilliseconds !== null, { timeout: 600000 });
    browserSeconds = Math.min(browserSeconds, (await page.evaluate(() => window.quillixPage.runMilliseconds)) / 1000);
    // The desktop's start-up is taken off by a run of one round.
    desktopSeconds = Math.min(desktopSeconds, nativeSeconds(rounds) - nativeSeconds(1));
  }
  const n = steps(rounds);
  const rate = (s) => (n / s / 1e6).toFixed(1);
  console.log(`program loop, ${n} steps: browser ${rate(browserSeconds)} M steps/s, desktop ${rate(desktopSeconds)} M steps/s (${((desktopSeconds / browserSeconds) * 100).toFixed(0)} % of the desktop's speed)`);
  console.log(`folder ${path.relative(root, site)}/: ${(folderGzipBytes(site) / 1024).toFixed(0)} KiB gzip`);
  console.log(`navigation to first painted face: ${firstFace.toFixed(0)} ms cold, ${warmFace.toFixed(0)} ms warm`);
  console.log(`save after the last key: median ${saves[4].toFixed(0)} ms (${saves[0].toFixed(0)} to ${saves[8].toFixed(0)}, 9 keys)`);
  console.log(`first visit transferred ${(firstVisitBytes / 1024).toFixed(0)} KiB (${firstVisitBytes} bytes, uncompressed)`);
} finally {
  await browser.close();
  server.close();
}
