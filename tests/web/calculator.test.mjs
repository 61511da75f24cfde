// The web calculator in headless Chromium: keys, taps, programs in slices,
// SOLVE and integration, the state kept over a reload, the face against the
// desktop's screenshot in every layout, and every key hit at its middle.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { useBrowser, nativeDisplay, serve, open, root, waitDisplay, display, tapKeys, tapCell, waitReady } from "./harness.mjs";

// A pixel of the page's face differs from the desktop's when no pixel within
// a reach of it in the other picture is within CHANNEL_TOLERANCE in every
// colour: text is rasterised by different engines, smoothed and placed a
// pixel apart. The reach is two pixels on a face whose keys are drawn 40
// pixels tall or more, one on a smaller face. Counted region by region (the
// display, each key, and the label above or beside each key), so that one
// wrong or missing label fails its own region however small it is beside
// the whole face: measured, the faces differ in at most 0.32 % of a region
// at reach two (0.63 % at one), SIN drawn as COS in 0.60 % (1.11 %), a
// missing label in over 4 %.
const CHANNEL_TOLERANCE = 64;
function pixelReach(keys) {
  return Math.min(...keys.map((k) => k.height)) >= 40 ? 2 : 1;
}
const REGION_DIFFERENCE_LIMIT = { 1: 0.009, 2: 0.0045 };

const web = useBrowser();
const { fresh } = web;

const quillix = path.join(root, "build/quillix");


const LONG_COUNT = "g R/S f SST EXP 1000000 STO 0 0 STO 1 f SST 2 RCL 0 STO + 1 f 5 0 GTO 2 RCL 1 g GSB g R/S";
const SUM_TO_100 =
  "g R/S f SST SQRT 100 STO 0 0 STO 1 f SST 1 RCL 0 STO + 1 f 5 0 GTO 1 RCL 1 g GSB g R/S";

test("keyed (2 + 3) x 4 shows 20.0000", { timeout: 60000 }, async () => {
  const page = await fresh();
  for (const key of ["2", "Enter", "3", "+", "4", "*"]) await page.keyboard.press(key);
  await waitDisplay(page, "20.0000");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a tapped program sums 1 to 100 in slices", { timeout: 120000 }, async () => {
  const page = await fresh();
  await tapKeys(page, SUM_TO_100);
  const slicesBefore = await page.evaluate(() => window.quillixPage.slices);
  await tapKeys(page, "GSB SQRT");
  await waitDisplay(page, "5,050.0000");
  // A long count (a million rounds) needs many slices of one run;
  // the desktop program says what it shows.
  await tapKeys(page, LONG_COUNT);
  await tapKeys(page, "GSB EXP");
  await waitDisplay(page, nativeDisplay(`${SUM_TO_100} ${LONG_COUNT} GSB EXP`), 60000);
  const slices = (await page.evaluate(() => window.quillixPage.slices)) - slicesBefore;
  assert.ok(slices > 1, `the runs took ${slices} slice(s)`);
  assert.deepEqual(page.errors, []);
});

// What a person feels while a long program runs: the key tapped is taken
// at once, and R/S stops the run at once (both within 100 ms, measured on
// the page from the pointer's event).
for (const where of ["in its worker", "on the page, opened from disk"]) {
  test(`a tap is answered and R/S stops a long run within 100 ms, ${where}`, { timeout: 120000 }, async () => {
    const page = where.startsWith("in")
      ? await fresh()
      : await open(web.browser, "file://" + path.join(root, "build-web/index.html"));
    // A program that counts until it is stopped.
    await tapKeys(page, "g R/S f SST EXP f SST 3 1 STO + 1 GTO 3 g GSB g R/S");
    await tapKeys(page, "GSB EXP", { settle: false });
    await page.waitForFunction(() => window.quillixPage.busy === true);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await tapKeys(page, "R/S", { settle: false });
    await page.waitForFunction(() => window.quillixPage.busy === false, { timeout: 5000 });
    const felt = await page.evaluate(() => window.quillixPage.felt);
    console.log(`${where}: the tap answered in ${felt.answered.toFixed(1)} ms, the run stopped in ${felt.stopped.toFixed(1)} ms`);
    assert.ok(felt.answered <= 100, `the tap was answered in ${felt.answered} ms`);
    assert.ok(felt.stopped <= 100, `the run stopped in ${felt.stopped} ms`);
    await tapKeys(page, "RCL 1");
    assert.ok(Number((await display(page)).replace(/,/g, "")) > 0, "it counted before it stopped");
    assert.deepEqual(page.errors, []);
  });
}

// The worked examples of the guide, keyed on the face as it shows them.
function guideExample(id) {
  const html = readFileSync(path.join(root, "docs/quillix.html"), "utf8");
  const start = html.indexOf(`id="${id}"`);
  const end = html.indexOf('class="example"', start + 1);
  const block = html.slice(start, end < 0 ? undefined : end);
  const decode = (s) => s.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
  return [...block.matchAll(/data-keys="([^"]*)" data-display="([^"]*)"/g)].map((m) => ({
    keys: decode(m[1]),
    shows: decode(m[2]),
  }));
}

for (const id of ["ex-solve", "ex-integrate"]) {
  test(`the guide's ${id} gives its results`, { timeout: 120000 }, async () => {
    const page = await fresh();
    const steps = guideExample(id);
    assert.ok(steps.length >= 2, `${id} has its steps`);
    for (const step of steps) {
      await tapKeys(page, step.keys);
      await waitDisplay(page, step.shows, 60000).catch(() => {});
      assert.equal(await display(page), step.shows, `after ${step.keys}`);
    }
    await page.close();
  });
}

test("a reload restores the stack and the program exactly", { timeout: 120000 }, async () => {
  const page = await fresh();
  await tapKeys(page, SUM_TO_100);
  await tapKeys(page, "1 ENTER 2 ENTER 3 ENTER 4.5");
  // The file keeps a number still being keyed as X, as the desktop's exit
  // does; the work of the last second is saved once things are quiet.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const kept = await page.evaluate(() => localStorage.getItem("quillix-state"));
  await page.reload();
  await waitReady(page);
  assert.equal(await display(page), "4.5000");
  // Nothing keyed: the state handed back is byte for byte the one kept.
  assert.equal(await page.evaluate(() => localStorage.getItem("quillix-state")), kept);
  for (const shows of ["3.0000", "2.0000", "1.0000"]) {
    await tapKeys(page, "RDN");
    await waitDisplay(page, shows);
  }
  await tapKeys(page, "GSB SQRT");
  await waitDisplay(page, "5,050.0000");
  await page.close();
});

// The share of differing pixels in each region of two pictures of one size.
async function differingShares(page, first, second, regions, reach) {
  return page.evaluate(
    async (a, b, tolerance, reach, regions) => {
      const pixels = async (png) => {
        const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
        const c = new OffscreenCanvas(image.width, image.height).getContext("2d");
        c.drawImage(image, 0, 0);
        return c.getImageData(0, 0, image.width, image.height);
      };
      const [p, q] = [await pixels(a), await pixels(b)];
      if (p.width !== q.width || p.height !== q.height) return { size: [p.width, p.height, q.width, q.height] };
      const near = (from, i, to, j) => {
        for (let k = 0; k < 3; ++k) if (Math.abs(from.data[i + k] - to.data[j + k]) > tolerance) return false;
        return true;
      };
      const matched = (from, to, x, y) => {
        const i = (y * p.width + x) * 4;
        for (let v = Math.max(0, y - reach); v <= Math.min(p.height - 1, y + reach); ++v) {
          for (let u = Math.max(0, x - reach); u <= Math.min(p.width - 1, x + reach); ++u) {
            if (near(from, i, to, (v * p.width + u) * 4)) return true;
          }
        }
        return false;
      };
      const differs = (x, y) => !matched(p, q, x, y) || !matched(q, p, x, y);
      return {
        shares: regions.map((r) => {
          let differing = 0;
          let all = 0;
          for (let y = Math.max(0, r.top); y < Math.min(p.height, r.bottom); ++y) {
            for (let x = Math.max(0, r.left); x < Math.min(p.width, r.right); ++x) {
              all += 1;
              if (differs(x, y)) differing += 1;
            }
          }
          return { name: r.name, share: all ? differing / all : 0, pixels: differing };
        }),
      };
    },
    first,
    second,
    CHANNEL_TOLERANCE,
    reach,
    regions
  );
}

// The display, each key and the band where its gold label is printed, in
// the canvas's pixels. The band is beside the key on the turned faces.
async function faceRegions(page, layout) {
  return page.evaluate((turned) => {
    const { keys, displayBox, face } = window.quillixPage;
    const box = (name, k, grow) => ({
      name,
      left: Math.floor(k.x - face.x - k.width / 2 - grow.left * k.width),
      right: Math.ceil(k.x - face.x + k.width / 2 + grow.right * k.width),
      top: Math.floor(k.y - face.y - k.height / 2 - grow.top * k.height),
      bottom: Math.ceil(k.y - face.y + k.height / 2 + grow.bottom * k.height),
    });
    const label = turned
      ? { left: 0.6, right: 0.6, top: -1, bottom: 0 }
      : { left: 0, right: 0, top: 0.6, bottom: -1 };
    return [
      box("display", displayBox, { left: 0, right: 0, top: 0, bottom: 0 }),
      ...keys.map((k) => box(`key ${k.column},${k.row}`, k, { left: 0, right: 0, top: 0, bottom: 0 })),
      ...keys.map((k) => box(`label of ${k.column},${k.row}`, k, label)),
    ];
  }, layout === 2 || layout === 3);
}

for (const layout of [0, 1, 2, 3, 4]) {
  test(`the face of layout ${layout} is the desktop's screenshot`, { timeout: 60000 }, async () => {
    const keys = "2 ENTER 3 + 4 *";
    const folder = mkdtempSync(path.join(tmpdir(), "quillix-face-"));
    try {
      const file = path.join(folder, "native.png");
      execFileSync(quillix, ["--layout", String(layout), "--keys", keys, "--screenshot", file], {
        env: { ...process.env, HOME: folder, XDG_DATA_HOME: folder, XDG_CONFIG_HOME: folder },
      });
      // The page as large as the desktop's face: the face at zoom 1.
      const png = readFileSync(file);
      const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
      const page = await fresh({ width, height, query: `?layout=${layout}` });
      await tapKeys(page, keys);
      await waitDisplay(page, "20.0000");
      const box = await page.evaluate(() => {
        const r = document.getElementById("face").getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      });
      // The pressed look of the last key is gone once the pointer is up.
      await new Promise((resolve) => setTimeout(resolve, 200));
      const shot = await page.screenshot({ clip: box, encoding: "base64", captureBeyondViewport: false });
      if (process.env.QUILLIX_FACE_PICTURES) {
        writeFileSync(path.join(process.env.QUILLIX_FACE_PICTURES, `web-${layout}.png`), Buffer.from(shot, "base64"));
        writeFileSync(path.join(process.env.QUILLIX_FACE_PICTURES, `desktop-${layout}.png`), readFileSync(file));
      }
      const regions = await faceRegions(page, layout);
      assert.ok(regions.length >= 79, `${regions.length} regions`);
      const reach = pixelReach(await page.evaluate(() => window.quillixPage.keys));
      const result = await differingShares(page, readFileSync(file).toString("base64"), shot, regions, reach);
      assert.ok(result.shares !== undefined, `sizes differ: ${JSON.stringify(result.size)}`);
      const top = [...result.shares].sort((a, b) => b.share - a.share).slice(0, 3);
      console.log(`layout ${layout}: the most differing regions: ${top.map((r) => `${r.name} ${(r.share * 100).toFixed(2)} % (${r.pixels})`).join(", ")}`);
      const over = result.shares.filter((r) => r.share > REGION_DIFFERENCE_LIMIT[reach]);
      assert.deepEqual(over, [], `layout ${layout}: regions over the limit`);
      await page.close();
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
}

test("every key of every layout is hit at its middle by a real pointer", { timeout: 180000 }, async () => {
  for (const layout of [0, 1, 2, 3, 4]) {
    // Any page size and a dense screen: the keys are where the face shows them.
    const page = await fresh({ width: 517, height: 693, density: 2, query: `?layout=${layout}` });
    const keys = await page.evaluate(() => window.quillixPage.keys);
    assert.ok(keys.length >= 39, `layout ${layout} has ${keys.length} keys`);
    // The memory key opens a window that takes the next taps: it comes last.
    keys.sort((a, b) => (a.column === 10 && a.row === 1) - (b.column === 10 && b.row === 1));
    for (const key of keys) {
      await page.evaluate(() => (window.quillixPage.press = null));
      await tapCell(page, key.column, key.row);
      await page.waitForFunction(() => window.quillixPage.press !== null);
      const hit = await page.evaluate(() => window.quillixPage.press);
      assert.equal(hit, `${key.column},${key.row}`, `layout ${layout}`);
    }
    await page.close();
  }
});

test("the folder works opened from disk, without a server", { timeout: 60000 }, async () => {
  const page = await open(web.browser, "file://" + path.join(root, "build-web/index.html"));
  await tapKeys(page, "6 ENTER 4 -");
  await waitDisplay(page, "2.0000");
  assert.equal(await page.evaluate(() => window.quillixPage.worker), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("once loaded, the page starts again without its server", { timeout: 60000 }, async () => {
  const own = await serve();
  const page = await open(web.browser, own.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await waitReady(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  own.close();
  await page.setOfflineMode(true);
  await page.reload();
  await waitReady(page);
  await tapKeys(page, "2 ENTER 3 +");
  await waitDisplay(page, "5.0000");
  await page.close();
});

test("a first visit fetches what the calculator needs, and the guide is kept once it is opened", { timeout: 60000 }, async () => {
  const own = await serve();
  const page = await open(web.browser, own.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const first = [...own.sent.paths];
  assert.ok(first.includes("/quillix.wasm"), `the WebAssembly as its own file: ${first}`);
  for (const path of first) assert.ok(!/quillix\.html|images\/|quillix-single/.test(path), `fetched at once: ${path}`);
  // Opened once (through the page's worker, as F1 opens it), the guide
  // reads again without the server.
  await page.reload();
  await waitReady(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  assert.ok(await page.evaluate(async () => (await fetch("quillix.html")).ok));
  own.close();
  await page.setOfflineMode(true);
  const offline = await page.evaluate(async () => {
    const r = await fetch("quillix.html");
    return r.ok && (await r.text()).includes('id="sharing"');
  });
  assert.ok(offline, "the guide was kept");
  await page.setOfflineMode(false);
  await page.close();
});
