// The page for a screen reader and the keyboard alone: a named button over
// every key, the display as a live region, Tab and Enter on the keys, the
// buttons following the face, and no serious finding of axe-core.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { useBrowser, settle, tapKeys, waitDisplay } from "./harness.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const web = useBrowser();
const { fresh } = web;

// The accessibility tree as a screen reader gets it.
function collect(node, role, found = []) {
  if (!node) return found;
  if (node.role === role) found.push(node);
  for (const child of node.children || []) collect(child, role, found);
  return found;
}

async function liveRegionText(page) {
  return page.evaluate(() => document.querySelector('[role="status"][aria-live="polite"]').textContent);
}

test("every key is a named button, and the display a live region showing 0.0000", { timeout: 60000 }, async () => {
  const page = await fresh();
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  const buttons = collect(tree, "button");
  assert.ok(buttons.length >= 39, `${buttons.length} buttons`);
  const names = buttons.map((b) => b.name);
  assert.equal(new Set(names).size, names.length, `names repeat: ${names}`);
  assert.ok(names.includes("7") && names.includes("ENTER"), names.join(" | "));
  const described = buttons.find((b) => b.name === "square root");
  assert.ok(described && /f: A/.test(described.description), JSON.stringify(described));
  assert.equal(await liveRegionText(page), "0.0000");
});

test("Tab reaches a key and Enter on the key named 7 shows 7 in the live region", { timeout: 60000 }, async () => {
  const page = await fresh();
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.className), "key");
  for (let i = 0; i < 60; ++i) {
    if ((await page.evaluate(() => document.activeElement.textContent)) === "7") break;
    await page.keyboard.press("Tab");
  }
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "7");
  await page.keyboard.press("Enter");
  await settle(page);
  await page.waitForFunction(() => document.querySelector('#display[role="status"]').textContent === "7");
  // The arrows move the face's ring, and the page's focus with it.
  await page.keyboard.press("ArrowRight");
  await settle(page);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "8");
});

test("a screen reader's click on a button taps its key; the pen still taps through the buttons", { timeout: 60000 }, async () => {
  const page = await fresh();
  await page.evaluate(() => {
    const button = [...document.querySelectorAll("#access .key")].find((b) => b.textContent === "4");
    button.click(); // a click with no pointer, as assistive technology sends it
  });
  await waitDisplay(page, "4");
  await tapKeys(page, "2");
  await waitDisplay(page, "42");
  assert.equal(await liveRegionText(page), "42");
});

test("the buttons follow the face when it turns", { timeout: 60000 }, async () => {
  const page = await fresh({ width: 480, height: 640 });
  const before = await page.evaluate(() => [...document.querySelectorAll("#access .key")].map((b) => b.textContent).join("|"));
  await page.setViewport({ width: 640, height: 480 });
  await page.waitForFunction((b) => [...document.querySelectorAll("#access .key")].map((x) => x.textContent).join("|") !== b, {}, before);
  // Each button lies over the key the pen hits there.
  const { button } = await page.evaluate(() => {
    const b = [...document.querySelectorAll("#access .key")].find((x) => x.textContent === "9");
    const r = b.getBoundingClientRect();
    return { button: { x: r.left + r.width / 2, y: r.top + r.height / 2 } };
  });
  await page.mouse.click(button.x, button.y);
  await settle(page);
  await waitDisplay(page, "9");
});

test("axe-core finds nothing serious or critical", { timeout: 60000 }, async () => {
  const page = await fresh();
  await page.evaluate(axeSource);
  const results = await page.evaluate(() => window.axe.run(document));
  const serious = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
  assert.deepEqual(serious.map((v) => `${v.id}: ${v.help} (${v.nodes.length})`), []);
});

// Every node of the accessibility tree, with its parents' roles.
function walk(node, parents = [], found = []) {
  if (!node) return found;
  found.push({ node, parents });
  for (const child of node.children || []) walk(child, [...parents, node.role], found);
  return found;
}

test("the keys lie in an application region, a digit key is named by its digit, and each description is read once, with its key", { timeout: 60000 }, async () => {
  const page = await fresh();
  const all = walk(await page.accessibility.snapshot({ interestingOnly: false }));
  const buttons = all.filter((n) => n.node.role === "button" && n.parents.includes("application"));
  assert.ok(buttons.length >= 39, `${buttons.length} keys in the application region`);
  assert.equal(all.filter((n) => n.node.role === "button" && !n.parents.includes("application") && n.node.name !== "Menu").length, 0);
  const names = buttons.map((b) => b.node.name);
  for (let d = 0; d <= 9; ++d) assert.ok(names.includes(String(d)), `the key ${d} is named ${d}: ${names}`);
  // A description is no text of its own in the page: only the key's.
  const described = buttons.filter((b) => b.node.description);
  assert.ok(described.length >= 30, `${described.length} keys described`);
  for (const b of described) {
    const elsewhere = all.filter((n) => n.node !== b.node && (n.node.name === b.node.description || n.node.description === b.node.description));
    assert.deepEqual(elsewhere.map((n) => n.node.role), [], `"${b.node.description}" is read elsewhere`);
  }
});

test("after Escape the focus leaves the key whose ring went out, and Enter there is ENTER", { timeout: 60000 }, async () => {
  const page = await fresh();
  await page.keyboard.press("Tab");
  for (let i = 0; i < 60 && (await page.evaluate(() => document.activeElement.textContent)) !== "7"; ++i) {
    await page.keyboard.press("Tab");
  }
  await page.keyboard.press("Enter");
  await settle(page);
  await waitDisplay(page, "7");
  await page.keyboard.press("Escape");
  await settle(page);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === "access");
  const role = await page.evaluate(() => document.activeElement.getAttribute("role"));
  assert.equal(role, "application");
  // No key looks focused: Enter is the ENTER key, not a press of 7.
  await page.keyboard.press("Enter");
  await settle(page);
  await waitDisplay(page, "7.0000");
});

test("a run is announced once as RUNNING and then its result; the screen is kept awake meanwhile", { timeout: 120000 }, async () => {
  const page = await fresh();
  await page.evaluate(() => {
    window.heard = [];
    const region = document.querySelector('[role="status"][aria-live="polite"]');
    new MutationObserver(() => window.heard.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
    window.wake = { held: 0, released: 0 };
    Object.defineProperty(navigator, "wakeLock", {
      value: {
        request: async () => {
          window.wake.held += 1;
          const sentinel = new EventTarget();
          sentinel.release = async () => {
            window.wake.released += 1;
          };
          return sentinel;
        },
      },
    });
  });
  // Counts three million rounds: long enough for many slices.
  await tapKeys(page, "g R/S f SST EXP 3000000 STO 0 f SST 2 f 5 0 GTO 2 RCL 0 g GSB g R/S");
  await page.evaluate(() => (window.heard = []));
  await tapKeys(page, "GSB EXP", { settle: false });
  await page.waitForFunction(() => window.quillixPage.running === true);
  await page.waitForFunction(() => window.wake.held === 1);
  await settle(page);
  const heard = await page.evaluate(() => window.heard);
  assert.deepEqual(heard, ["RUNNING", "0.0000"]);
  await page.waitForFunction(() => window.wake.released === 1);
  assert.equal(await page.evaluate(() => window.wake.held), 1);
});
