// Around the face on the page: the menu button, the tape and stack panels
// following the keys, a tape entry recalled into X, Ctrl+Z, preferences that
// leave the stack alone, the message line, and the panels as a sheet on a
// phone.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { useBrowser, root, settle, tapKeys, tapCell, waitDisplay, keyMiddle } from "./harness.mjs";

const web = useBrowser();
const quillix = path.join(root, "build/quillix");

// What the desktop program's stack holds after the keys, as its JSON says.
function nativeStack(keys) {
  const json = JSON.parse(execFileSync(quillix, ["--keys", keys, "--json"], { encoding: "utf8" }));
  return json.stack;
}

// Opens a panel as a person does: the menu button, then the menu's item.
async function openPanel(page, title) {
  await page.click("#menu-button");
  await page.waitForSelector("#menu:not([hidden])");
  const items = await page.$$("#menu button");
  for (const item of items) {
    if ((await item.evaluate((b) => b.textContent)) === title) {
      await item.click();
      break;
    }
  }
  await page.waitForFunction((t) => document.getElementById("panel-title").textContent === t && !document.getElementById("panel").hidden, {}, title);
  await faceFitted(page);
}

// The face has been fitted again to the room the panel left, and the keys'
// places are those of the new face.
async function faceFitted(page) {
  await page.waitForFunction(() => {
    const face = document.getElementById("face").getBoundingClientRect();
    const stage = document.getElementById("stage").getBoundingClientRect();
    return face.bottom <= stage.bottom + 1 && face.right <= stage.right + 1;
  });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await settle(page);
}

async function tapeRows(page) {
  return page.$$eval("#tape-list li", (rows) =>
    rows.map((r) => [r.querySelector(".keys").textContent, r.querySelector(".result").textContent])
  );
}

async function stackRows(page) {
  return page.$$eval("#stack-list dt", (dts) => dts.map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));
}

async function waitRows(page, read, expected) {
  const started = Date.now();
  for (;;) {
    const rows = await read(page);
    if (JSON.stringify(rows) === JSON.stringify(expected)) return;
    if (Date.now() - started > 10000) assert.deepEqual(rows, expected);
    await new Promise((r) => setTimeout(r, 50));
  }
}

test("the tape panel follows the keys and an entry recalls into X", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await openPanel(page, "Tape");
  await tapKeys(page, "2 ENTER 3 +");
  await waitRows(page, tapeRows, [["2 ENTER", "2.0000"], ["3 +", "5.0000"]]);
  await tapKeys(page, "4 *");
  await waitRows(page, tapeRows, [["2 ENTER", "2.0000"], ["3 +", "5.0000"], ["4 ×", "20.0000"]]);
  // Recall "3 +": its 5 comes in as a paste, keyed.
  const recall = await page.$$("#tape-list li button");
  await recall[2].click(); // the second row's Recall (each row: Recall, Copy)
  await waitDisplay(page, "5");
  await tapKeys(page, "+");
  await waitDisplay(page, "25.0000");
  // An entry copied, and the whole tape saved as CSV.
  const buttons = await page.$$("#tape-list li button");
  await buttons[3].click(); // the second row's Copy
  await page.waitForFunction(() => window.quillixPage.lastCopy === "3 +                     5.0000");
  await page.click('#tape-panel [data-save="1"]');
  await page.waitForFunction(() => window.quillixPage.tapeText[1] !== undefined);
  const csv = await page.evaluate(() => window.quillixPage.tapeText[1]);
  assert.equal(csv.split("\r\n")[0], "keys,x,value");
  assert.equal(csv.split("\r\n")[2], '"3 +","5.0000","5"');
  assert.deepEqual(page.errors, []);
});

test("the stack panel shows X, Y, Z, T and LAST X as they change", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await openPanel(page, "Stack");
  await tapKeys(page, "2 ENTER 3 + 7");
  await waitRows(page, stackRows, [["X", "7"], ["Y", "5.0000"], ["Z", "0.0000"], ["T", "0.0000"], ["LAST X", "3.0000"]]);
});

test("Ctrl+Z undoes a key and Ctrl+Shift+Z does it again", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await tapKeys(page, "2 ENTER 3 +");
  await waitDisplay(page, "5.0000");
  await page.keyboard.down("Control");
  await page.keyboard.press("z");
  await page.keyboard.up("Control");
  await waitDisplay(page, "3");
  await page.keyboard.down("Control");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Z");
  await page.keyboard.up("Shift");
  await page.keyboard.up("Control");
  await waitDisplay(page, "5.0000");
  // And from the menu.
  await page.click("#menu-button");
  await page.click('#menu [data-command="undo"]');
  await waitDisplay(page, "3");
});

test("the decimal comma set in preferences leaves the stack as it was", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  const keys = "1234.5 ENTER 7";
  // The panel first: a face fitted to new room ends a number being keyed.
  await openPanel(page, "Preferences");
  await tapKeys(page, keys);
  await page.click("#pref-comma");
  await settle(page);
  await waitDisplay(page, "7"); // the 7 being keyed is still being keyed
  await openPanel(page, "Stack");
  await waitRows(page, stackRows, [["X", "7"], ["Y", "1.234,5000"], ["Z", "0,0000"], ["T", "0,0000"], ["LAST X", "0,0000"]]);
  // The stack is the desktop program's after the same keys, without 15 in X.
  const native = nativeStack(keys);
  assert.equal(native.y[0], 1234.5);
  await tapKeys(page, "ENTER");
  await waitDisplay(page, "7,0000");
});

test("the message line says what a message means and speaks it", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await tapKeys(page, "0 1/X");
  await waitDisplay(page, "ERROR 0");
  await page.waitForFunction(() => !document.getElementById("message-line").hidden);
  const line = await page.$eval("#message-line", (e) => ({ text: e.textContent, live: e.getAttribute("aria-live"), role: e.getAttribute("role") }));
  assert.match(line.text, /^ERROR 0 — improper mathematical operation: division by zero/);
  assert.equal(line.role, "status");
  assert.ok(line.live === "assertive" || line.live === "polite");
  // The key that removes the message takes the line with it.
  await tapKeys(page, "5");
  await page.waitForFunction(() => document.getElementById("message-line").hidden);
  // An = typed as on an algebraic calculator says how RPN works, once.
  await page.keyboard.press("=");
  await page.waitForFunction(() => /no = key/.test(document.getElementById("message-line").textContent));
});

test("on a phone the panels open as a sheet below the face, and the keys still work", { timeout: 60000 }, async () => {
  const page = await web.fresh({ width: 390, height: 844, density: 3, touch: true });
  const before = await page.$eval("#face", (c) => c.getBoundingClientRect().toJSON());
  await openPanel(page, "Tape");
  const sheet = await page.$eval("#panel", (p) => p.getBoundingClientRect().toJSON());
  assert.ok(sheet.top > 844 * 0.45 && sheet.bottom === 844 && sheet.width === 390, JSON.stringify(sheet));
  // The face fits above the sheet.
  await page.waitForFunction((top) => document.getElementById("face").getBoundingClientRect().bottom <= top + 1, {}, sheet.top);
  const after = await page.$eval("#face", (c) => c.getBoundingClientRect().toJSON());
  assert.ok(after.height < before.height, `${after.height} < ${before.height}`);
  for (const [column, row] of [[2, 2], [4, 2], [1, 2], [0, 3]]) {
    const middle = await keyMiddle(page, column, row);
    await page.touchscreen.tap(middle.x, middle.y);
    await settle(page);
  }
  await waitDisplay(page, "5.0000");
  await waitRows(page, tapeRows, [["2 ENTER", "2.0000"], ["3 +", "5.0000"]]);
  // The guide's pictures, made when asked for.
  if (process.env.QUILLIX_GUIDE_PICTURES) {
    await page.screenshot({ path: path.join(root, "docs/images/page-phone-tape.png") });
    await openPanel(page, "Stack");
    await tapKeys(page, "0 1/X");
    await page.waitForFunction(() => !document.getElementById("message-line").hidden);
    await page.screenshot({ path: path.join(root, "docs/images/page-phone-stack.png") });
  }
});

test("the tape is kept over a reload", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await tapKeys(page, "2 ENTER 3 +");
  await page.waitForFunction(() => (localStorage.getItem("quillix-tape") || "").includes("3 +"), { timeout: 10000 });
  await page.reload();
  await page.waitForFunction(() => window.quillixPage.ready);
  await openPanel(page, "Tape");
  await waitRows(page, tapeRows, [["2 ENTER", "2.0000"], ["3 +", "5.0000"]]);
});

test("the stack panel has the registers and each matrix as a grid a click away", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await openPanel(page, "Stack");
  await tapKeys(page, "7 STO 1 2 ENTER 3 F SIN SQRT");
  await page.waitForFunction(() => document.querySelectorAll("#matrix-list table tr").length === 2);
  const r1 = await page.$$eval("#register-list dt", (dts) => {
    const dt = dts.find((d) => d.textContent === "R1");
    return dt && dt.nextElementSibling.textContent;
  });
  assert.equal(r1, "7.0000");
  const grid = await page.$$eval("#matrix-list table tr", (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(grid, [["0.0000", "0.0000", "0.0000"], ["0.0000", "0.0000", "0.0000"]]);
  await page.click('#stack-panel [data-command="copy-stack"]');
  await page.waitForFunction(() => (window.quillixPage.lastCopy || "").startsWith("X\t3\nY\t2\n"));
});
