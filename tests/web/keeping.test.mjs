// The page never loses the user's work: a tab the browser ends without an
// unload event keeps what was done a second and a half before, and a second
// tab of the page takes over from the first without losing what the first
// had not saved yet.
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
