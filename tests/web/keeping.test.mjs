// The page never loses the user's work: a tab the browser ends without an
// unload event keeps what was done a second and a half before, a second
// tab of the page takes over from the first without losing what the first
// had not saved yet, a kept state that cannot be read is set aside before
// anything is saved over it, a full storage is said for as long as it lasts,
// and the work is saved half a second after the last key.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useBrowser, open, waitDisplay, display, tapKeys, waitReady } from "./harness.mjs";

const web = useBrowser();
const { fresh } = web;

test("a tab ended without an unload event keeps the work of a second and a half before", { timeout: 60000 }, async () => {
  const page = await fresh();
  await tapKeys(page, "4 2 STO 5 7");
  await new Promise((resolve) => setTimeout(resolve, 1500));
  // As a phone's browser ends a tab in the background: no event at all.
  const cdp = await page.target().createCDPSession();
  const crashed = new Promise((resolve) => page.once("error", resolve));
  cdp.send("Page.crash").catch(() => {});
  await crashed;
  const next = await open(web.browser, web.server.url);
  // The 7 still being keyed went in as X.
  assert.equal(await display(next), "7.0000");
  await tapKeys(next, "RCL 5");
  await waitDisplay(next, "42.0000");
});

test("a second tab says the page is open elsewhere, and takes over losing nothing", { timeout: 60000 }, async () => {
  const first = await fresh();
  const second = await open(web.browser, web.server.url, { ready: false });
  await second.waitForFunction(() => {
    const m = document.getElementById("message");
    return !m.hidden && m.textContent.includes("open in another tab");
  });
  assert.equal(await second.evaluate(() => window.quillixPage.owner), false);
  // Work the first tab has had no time to save yet.
  await first.bringToFront();
  await tapKeys(first, "6 STO 3 1 9");
  const savesBefore = await second.evaluate(() => localStorage.getItem("quillix-state"));
  await second.bringToFront();
  await second.click("#message button");
  await waitReady(second);
  assert.equal(await display(second), "19.0000");
  await tapKeys(second, "RCL 3");
  await waitDisplay(second, "6.0000");
  assert.notEqual(await second.evaluate(() => localStorage.getItem("quillix-state")), savesBefore);
  // The first tab stopped: it says so and writes nothing more.
  assert.equal(await first.evaluate(() => window.quillixPage.owner), false);
  assert.equal(await first.evaluate(() => document.getElementById("message").hidden), false);
});

test("a second tab starts by itself once the first is closed", { timeout: 60000 }, async () => {
  const first = await fresh();
  await tapKeys(first, "5 ENTER");
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const second = await open(web.browser, web.server.url, { ready: false });
  await second.waitForFunction(() => !document.getElementById("message").hidden);
  await first.close();
  await waitReady(second);
  assert.equal(await display(second), "5.0000");
});

// The state as the page keeps it once the keys' work is saved.
async function keptAfter(page, keys) {
  const before = await page.evaluate(() => localStorage.getItem("quillix-state"));
  await tapKeys(page, keys);
  await page.waitForFunction((b) => localStorage.getItem("quillix-state") !== b, { timeout: 5000 }, before);
  return page.evaluate(() => localStorage.getItem("quillix-state"));
}

function damaged(kept, change) {
  const bytes = Buffer.from(kept, "base64");
  return change(bytes);
}

test("a kept state that cannot be read is set aside unchanged, and the page says where", { timeout: 90000 }, async () => {
  const page = await fresh();
  const good = await keptAfter(page, "4 2 STO 5");
  const cases = [
    ["cut short", damaged(good, (b) => b.subarray(0, 200).toString("base64"))],
    ["a field out of range", damaged(good, (b) => (b.writeInt32LE(77, 36), b.toString("base64")))],
    ["not the page's writing", "%% not a state %%"],
  ];
  for (const [what, text] of cases) {
    await page.evaluate((t) => {
      localStorage.clear();
      localStorage.setItem("quillix-state", t);
    }, text);
    await page.reload();
    await waitReady(page);
    const note = await page.waitForSelector("#set-aside:not([hidden])", { timeout: 5000 });
    assert.match(await note.evaluate((e) => e.textContent), /quillix-state\.bad/, what);
    assert.equal(await display(page), "0.0000", what);
    // The defaults are saved as work goes on; what could not be read stays.
    await keptAfter(page, "7 STO 1");
    assert.equal(await page.evaluate(() => localStorage.getItem("quillix-state.bad")), text, what);
    assert.notEqual(await page.evaluate(() => localStorage.getItem("quillix-state")), text, what);
  }
  // A second unreadable state does not replace the first one set aside.
  await page.evaluate(() => {
    localStorage.setItem("quillix-state", "%% again %%");
  });
  await page.reload();
  await waitReady(page);
  const note = await page.waitForSelector("#set-aside:not([hidden])", { timeout: 5000 });
  assert.match(await note.evaluate((e) => e.textContent), /quillix-state\.bad\.2/);
  assert.equal(await page.evaluate(() => localStorage.getItem("quillix-state.bad")), cases[2][1]);
  assert.equal(await page.evaluate(() => localStorage.getItem("quillix-state.bad.2")), "%% again %%");
  // A good state starts without a note.
  await page.evaluate((t) => localStorage.setItem("quillix-state", t), good);
  await page.reload();
  await waitReady(page);
  await tapKeys(page, "RCL 5");
  assert.equal(await display(page), "42.0000");
  assert.equal(await page.evaluate(() => document.getElementById("set-aside").hidden), true);
});

test("a full storage is said at once and as long as it lasts, and the work is kept once there is room", { timeout: 90000 }, async () => {
  const page = await fresh();
  await keptAfter(page, "1 ENTER");
  // Fill the page's storage until not even a few bytes more fit.
  await page.evaluate(() => {
    let n = 0;
    for (let size = 1 << 20; size >= 16; ) {
      try {
        localStorage.setItem("filler-" + n, "x".repeat(size));
        n += 1;
      } catch (e) {
        size >>= 1;
      }
    }
  });
  // The work grows (steps of a program): the state no longer fits.
  await tapKeys(page, "7 STO 2 G R/S 1 2 3 4 5 6 7 8 9 G R/S");
  const alert = await page.waitForSelector("#unkept:not([hidden])", { timeout: 5000 });
  assert.equal(await alert.evaluate((e) => e.getAttribute("role")), "alert");
  assert.match(await alert.evaluate((e) => e.textContent), /your work is not being kept/i);
  // It lasts while saves keep failing.
  await tapKeys(page, "8");
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(await page.evaluate(() => document.getElementById("unkept").hidden), false);
  // Room again: the next save keeps the work and the message goes.
  await page.evaluate(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith("filler-")) localStorage.removeItem(key);
  });
  await tapKeys(page, "ENTER");
  await page.waitForSelector("#unkept[hidden]", { timeout: 5000 });
  await page.reload();
  await waitReady(page);
  await tapKeys(page, "RCL 2");
  assert.equal(await display(page), "7.0000");
});

test("the page saves half a second after the last key, as the window does", { timeout: 60000 }, async () => {
  const page = await fresh();
  await keptAfter(page, "1");
  // The key's release as the page saw it, then the storage watched for the
  // save.
  await page.evaluate(() => {
    window.lastRelease = 0;
    window.addEventListener("pointerup", () => (window.lastRelease = performance.now()), true);
  });
  const delays = [];
  for (const keys of ["4 2 STO 5", "9 ENTER", "3 *"]) {
    const before = await page.evaluate(() => localStorage.getItem("quillix-state"));
    await tapKeys(page, keys);
    delays.push(
      await page.evaluate(
        (b) =>
          new Promise((resolve) => {
            const look = setInterval(() => {
              if (localStorage.getItem("quillix-state") === b) return;
              clearInterval(look);
              resolve(performance.now() - window.lastRelease);
            }, 2);
          }),
        before
      )
    );
  }
  console.log(`save after the last key: ${delays.map((d) => d.toFixed(0)).join(", ")} ms`);
  for (const delay of delays) {
    assert.ok(delay >= 450, `saved ${delay.toFixed(0)} ms after the last key, before things were quiet`);
    assert.ok(delay < 800, `saved ${delay.toFixed(0)} ms after the last key, not after the quiet half second`);
  }
});
