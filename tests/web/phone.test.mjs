// The page on a phone: every key a finger can hit (a target of at least
// 44 by 44 CSS pixels, Apple's and Google's guidance), taps at the keys'
// middles computing as on the desktop, and a page that cannot start says so
// instead of staying dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { useBrowser, nativeDisplay, serve, open, site, settle, keyMiddle, waitDisplay } from "./harness.mjs";

const PHONE = { width: 390, height: 844, density: 3, touch: true };
const TARGET = 44;

const web = useBrowser();
const fresh = (query = "") => web.fresh({ query, ...PHONE });

// The key a finger's tap at a point of the page pressed, as "column,row".
async function tapAt(page, x, y) {
  await page.evaluate(() => (window.quillixPage.press = null));
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => window.quillixPage.press !== null);
  await settle(page);
  const pressed = await page.evaluate(() => window.quillixPage.press);
  // Whatever the key began (the memory window, a prefix) ends here.
  await page.keyboard.press("Escape");
  await settle(page);
  return pressed;
}

for (const layout of [0, 2]) {
  test(`on a 390x844 phone every key of layout ${layout} takes a finger anywhere in a 44x44 square around its middle`, { timeout: 180000 }, async () => {
    const page = await fresh(`?layout=${layout}`);
    const keys = await page.evaluate(() => window.quillixPage.keys);
    assert.ok(keys.length >= 39);
    const half = TARGET / 2 - 0.5;
    for (const key of keys) {
      const middle = await keyMiddle(page, key.column, key.row);
      for (const [dx, dy] of [[0, 0], [-half, -half], [half, -half], [-half, half], [half, half]]) {
        const hit = await tapAt(page, middle.x + dx, middle.y + dy);
        assert.equal(hit, `${key.column},${key.row}`, `layout ${layout}, ${dx},${dy} from the middle`);
      }
    }
  });
}

test("in portrait on a 390x844 phone the face takes the page's height, its keys as they were, each taking a finger in a 44x44 square", { timeout: 240000 }, async () => {
  // The face as drawn in one layout, unspread, for its keys' sizes.
  const plain = await fresh("?layout=0");
  const before = await plain.evaluate(() => window.quillixPage.keys);
  await plain.close();
  const whole = await fresh();
  const faceHeight = await whole.evaluate(() => document.getElementById("face").getBoundingClientRect().height);
  console.log(`portrait face on 390x844 at density 3: ${faceHeight.toFixed(1)} CSS px tall (${((faceHeight / 844) * 100).toFixed(0)} % of the screen)`);
  assert.ok(faceHeight >= 591, `the face is ${faceHeight} px tall`);
  const keys = await whole.evaluate(() => window.quillixPage.keys);
  // The keys keep their size: only the plain strips between rows grow.
  for (const key of keys) {
    const was = before.find((k) => k.column === key.column && k.row === key.row);
    assert.ok(Math.abs(was.width - key.width) < 0.5 && Math.abs(was.height - key.height) < 0.5, `key ${key.column},${key.row}: ${JSON.stringify([was, key])}`);
  }
  const half = TARGET / 2 - 0.5;
  for (const key of keys) {
    const middle = await keyMiddle(whole, key.column, key.row);
    for (const [dx, dy] of [[0, 0], [-half, -half], [half, -half], [-half, half], [half, half]]) {
      const hit = await tapAt(whole, middle.x + dx, middle.y + dy);
      assert.equal(hit, `${key.column},${key.row}`, `${dx},${dy} from the middle`);
    }
  }
});

test("on a phone, taps at the keys' middles compute as on the desktop", { timeout: 60000 }, async () => {
  const page = await fresh();
  const keys = "2 ENTER 3 Y^X 1/X 9 SQRT +";
  const expected = nativeDisplay(keys);
  for (const token of keys.split(" ")) {
    const cells = { 2: [2, 2], ENTER: [4, 2], 3: [1, 2], "Y^X": [6, 0], "1/X": [5, 0], 9: [1, 0], SQRT: [9, 0], "+": [0, 3] };
    const middle = await keyMiddle(page, ...cells[token]);
    await page.touchscreen.tap(middle.x, middle.y);
    await settle(page);
  }
  await waitDisplay(page, expected);
});

test("the face keeps clear of a notch and a home bar", { timeout: 60000 }, async () => {
  const page = await fresh();
  // Insets as env(safe-area-inset-*) gives them, the top one deep enough
  // that a face centred in the whole page would reach into it.
  const sevenBefore = await page.evaluate(() => window.quillixPage.keys.find((k) => k.column === 3 && k.row === 0).y);
  await page.addStyleTag({ content: "#stage { padding: 200px 0 34px 0 !important; }" });
  // The face moved into the area left (centred there, inside the stage's
  // content box), and the keys' places with it.
  await page.waitForFunction((before) => {
    const r = document.getElementById("face").getBoundingClientRect();
    const centred = Math.abs(r.top - 200 - (844 - 34 - r.bottom)) <= 1;
    const page = window.quillixPage;
    const keysTop = Math.min(...page.keys.map((k) => k.y - k.height / 2)) + page.origin().y;
    const top = page.origin().y;
    const seven = page.keys.find((k) => k.column === 3 && k.row === 0);
    return r.top >= 200 && r.bottom <= 844 - 34 && centred && keysTop >= r.top && top >= 200 && r.top >= top && seven.y !== before;
  }, {}, sevenBefore);
  const middle = await keyMiddle(page, 3, 0); // 7
  await page.touchscreen.tap(middle.x, middle.y);
  await waitDisplay(page, "7");
});

test("a page whose calculator cannot start says so", { timeout: 60000 }, async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "quillix-broken-"));
  try {
    cpSync(site, folder, { recursive: true });
    writeFileSync(path.join(folder, "quillix.js"), "throw new Error('this module is broken');\n");
    const broken = await serve(folder);
    const page = await open(web.browser, broken.url, { ready: false });
    await page.waitForFunction(() => !document.getElementById("message").hidden, { timeout: 20000 });
    const text = await page.evaluate(() => document.getElementById("message").textContent);
    assert.match(text, /could not start/);
    broken.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test("the maskable icon keeps the calculator inside the safe zone every mask keeps", { timeout: 60000 }, async () => {
  const page = await fresh();
  const manifest = await page.evaluate(async () => (await fetch("manifest.webmanifest")).json());
  const maskable = manifest.icons.find((i) => i.purpose === "maskable");
  assert.ok(maskable, "a maskable icon");
  const { outside, inside, size } = await page.evaluate(async (src) => {
    const image = await createImageBitmap(await (await fetch(src)).blob());
    const c = new OffscreenCanvas(image.width, image.height).getContext("2d");
    c.drawImage(image, 0, 0);
    const data = c.getImageData(0, 0, image.width, image.height).data;
    const [r0, g0, b0] = [data[0], data[1], data[2]]; // the corner: the background
    const radius = 0.4 * image.width;
    let outside = 0;
    let inside = 0;
    for (let y = 0; y < image.height; ++y) {
      for (let x = 0; x < image.width; ++x) {
        const i = (y * image.width + x) * 4;
        const drawn = Math.abs(data[i] - r0) + Math.abs(data[i + 1] - g0) + Math.abs(data[i + 2] - b0) > 12;
        if (!drawn) continue;
        if (Math.hypot(x + 0.5 - image.width / 2, y + 0.5 - image.height / 2) > radius) outside += 1;
        else inside += 1;
      }
    }
    return { outside, inside, size: image.width };
  }, maskable.src);
  assert.equal(size, 512);
  assert.equal(outside, 0, "pixels of the calculator outside the safe zone");
  assert.ok(inside > 0.15 * size * size, `the calculator fills the zone (${inside} pixels)`);
});
