// The page's events reach the calculator as the window's do: keys typed with
// overlap, fingers rolling over keys, taps during the display's hold, Escape
// on the memory window, a turn in the middle of a number, the window's
// chords, and the clipboard.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useBrowser, nativeDisplay, open, waitDisplay, display, tapKeys, settle, keyMiddle } from "./harness.mjs";

const web = useBrowser();
const { fresh } = web;


test("keys typed with overlap give what the same keys typed one by one give", { timeout: 60000 }, async () => {
  const page = await fresh();
  for (const key of ["1", "2", "3", "4"]) await page.keyboard.press(key);
  await settle(page);
  const oneByOne = await display(page);
  assert.equal(oneByOne, "1,234");
  await page.keyboard.press("Escape"); // nothing pending: Escape does nothing
  await page.keyboard.press("Enter");
  // A fast typist: each key goes down before the one before it comes up.
  await page.keyboard.down("5");
  await page.keyboard.down("6");
  await page.keyboard.up("5");
  await page.keyboard.down("7");
  await page.keyboard.up("6");
  await page.keyboard.down("8");
  await page.keyboard.up("7");
  await page.keyboard.up("8");
  await settle(page);
  assert.equal(await display(page), "5,678");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("two thumbs rolling over 1, 2 and 3 give 123", { timeout: 60000 }, async () => {
  const page = await fresh({ width: 390, height: 844, density: 3, touch: true });
  const cdp = await page.target().createCDPSession();
  const at = async (digit) => keyMiddle(page, ...{ 1: [3, 2], 2: [2, 2], 3: [1, 2] }[digit]);
  const [one, two, three] = [await at(1), await at(2), await at(3)];
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  await touch("touchStart", [{ ...one, id: 1 }]);
  await touch("touchStart", [{ ...one, id: 1 }, { ...two, id: 2 }]);
  // The points listed are the fingers down: one left out is lifted.
  await touch("touchMove", [{ ...two, id: 2 }]); // the first thumb lifts
  await touch("touchStart", [{ ...two, id: 2 }, { ...three, id: 3 }]);
  await touch("touchMove", [{ ...three, id: 3 }]);
  await touch("touchEnd", []);
  await settle(page);
  assert.equal(await display(page), "123");
  await page.close();
});

test("taps during the display's hold act after it, in order", { timeout: 60000 }, async () => {
  const page = await fresh();
  // f ← shows the mantissa for a second; + and 4 are tapped meanwhile.
  await tapKeys(page, "2 ENTER 3 F <- + 4 +");
  await waitDisplay(page, nativeDisplay("2 ENTER 3 F <- + 4 +"), 5000);
  assert.equal(await display(page), "9.0000");
  await page.close();
});

test("keys typed during the display's hold act after it, in order, as on the desktop", { timeout: 60000 }, async () => {
  const page = await fresh();
  for (const key of ["2", "Enter", "3"]) await page.keyboard.press(key);
  await settle(page);
  // f ← holds the mantissa for a second; + and 4 are typed meanwhile, each
  // name handed over in a buffer the page frees at once.
  for (const key of ["f", "Backspace", "+", "4"]) await page.keyboard.press(key);
  await waitDisplay(page, "4", 5000);
  await page.keyboard.press("+");
  await waitDisplay(page, nativeDisplay("2 ENTER 3 F <- + 4 +"), 5000);
  assert.equal(await display(page), "9.0000");
  await page.close();
});

test("Escape closes the memory window", { timeout: 60000 }, async () => {
  const page = await fresh();
  await tapKeys(page, "MEM");
  await page.keyboard.press("Escape");
  await settle(page);
  // On the memory window a tap would act on the window, not the key.
  await tapKeys(page, "7");
  await waitDisplay(page, "7");
  await page.close();
});

test("turning the page in the middle of a number ends it, as on the desktop", { timeout: 60000 }, async () => {
  const page = await fresh({ width: 480, height: 640 });
  await tapKeys(page, "1 2");
  assert.equal(await display(page), "12");
  await page.setViewport({ width: 640, height: 480 });
  await page.waitForFunction(() => window.quillixPage.keys.some((k) => k.column === 9 && k.row === 3) && window.quillixPage.display === "12.0000");
  await tapKeys(page, "3 +");
  await waitDisplay(page, "15.0000");
  await page.close();
});

test("the window's chords reach the calculator: Ctrl+C copies X, Ctrl+R turns the face", { timeout: 60000 }, async () => {
  const page = await fresh();
  await tapKeys(page, "4 2");
  await page.keyboard.down("Control");
  await page.keyboard.press("c");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => window.quillixPage.lastCopy === "42");
  const portrait = await page.evaluate(() => window.quillixPage.keys.map((k) => `${k.column},${k.row}`).join(" "));
  await page.keyboard.down("Control");
  await page.keyboard.press("r");
  await page.keyboard.up("Control");
  await page.waitForFunction((before) => window.quillixPage.keys.map((k) => `${k.column},${k.row}`).join(" ") !== before, {}, portrait);
  // The page was not reloaded: the number is still there.
  assert.equal(await display(page), "42.0000");
  await page.close();
});

test("a paste carries the clipboard's text into X", { timeout: 60000 }, async () => {
  const page = await fresh();
  await page.evaluate(() => {
    const event = new ClipboardEvent("paste", { clipboardData: new DataTransfer() });
    event.clipboardData.setData("text/plain", "2.5e3");
    document.dispatchEvent(event);
  });
  // Pasted as if keyed, the number is still open.
  await waitDisplay(page, "2.5 03");
  await tapKeys(page, "ENTER");
  await waitDisplay(page, "2,500.0000");
  await page.close();
});

test("a listing pasted with a NUL inside is refused whole, not read up to the NUL", { timeout: 60000 }, async () => {
  const page = await fresh();
  await tapKeys(page, "G R/S 7");
  await waitDisplay(page, "001:      7");
  // Ctrl+Shift+V asks for the paste, and the browser's paste event brings
  // the text (both made here: a real chord would paste the real clipboard).
  const paste = (text) =>
    page.evaluate((t) => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "V", code: "KeyV", ctrlKey: true, shiftKey: true }));
      const event = new ClipboardEvent("paste", { clipboardData: new DataTransfer() });
      event.clipboardData.setData("text/plain", t);
      document.dispatchEvent(event);
    }, text);
  await paste("8\n");
  await waitDisplay(page, "002:      8");
  await paste("2\n3\u00004\n");
  await waitDisplay(page, "PR ERROR");
  await tapKeys(page, "G"); // the message goes; the program is as it was
  await waitDisplay(page, "002:      8");
  await page.close();
});

test("the face's paste key reads the system clipboard where the browser lets the page", { timeout: 60000 }, async () => {
  const context = web.browser.defaultBrowserContext();
  await context.overridePermissions(web.server.url, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const page = await fresh();
  await page.evaluate(() => navigator.clipboard.writeText("77"));
  // The page looks at the clipboard when it comes back into focus.
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await new Promise((resolve) => setTimeout(resolve, 300));
  await tapKeys(page, "RCL G <- ENTER");
  await waitDisplay(page, "77.0000");
  await context.clearPermissionOverrides();
  await page.close();
});

// The paste key reads the clipboard on its own tap: a number copied in
// another app after the page last looked is the one pasted, tapped with
// a mouse or a finger.
for (const how of ["mouse", "finger"]) {
  test(`the paste key with permission granted pastes the number on the clipboard now, tapped with a ${how}`, { timeout: 60000 }, async () => {
    const context = web.browser.defaultBrowserContext();
    await context.overridePermissions(web.server.url, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    const page = await fresh({ touch: how === "finger" });
    await new Promise((resolve) => setTimeout(resolve, 300));
    // Written after the page looked, with no focus event since.
    await page.evaluate(() => navigator.clipboard.writeText("-1.25e2"));
    await tapKeys(page, "RCL G");
    if (how === "mouse") {
      await tapKeys(page, "<-");
    } else {
      const { x, y } = await keyMiddle(page, 5, 2);
      await page.touchscreen.tap(x, y);
    }
    await settle(page);
    await tapKeys(page, "ENTER");
    await waitDisplay(page, "-125.0000");
    await context.clearPermissionOverrides();
  });
}

test("where the browser refuses the clipboard, the paste key offers a paste box", { timeout: 60000 }, async () => {
  const page = await fresh();
  await page.evaluate(() => {
    navigator.clipboard.readText = () => Promise.reject(new DOMException("refused", "NotAllowedError"));
  });
  await tapKeys(page, "RCL G");
  await tapKeys(page, "<-", { settle: false });
  await page.waitForSelector("dialog.paste-box[open] input");
  await page.type("dialog.paste-box input", "42");
  await page.click('dialog.paste-box button[value="paste"]');
  await settle(page);
  await tapKeys(page, "ENTER");
  await waitDisplay(page, "42.0000");
  // Cancelled, the tap is dropped: X stays.
  await tapKeys(page, "RCL G");
  await tapKeys(page, "<-", { settle: false });
  await page.waitForSelector("dialog.paste-box[open]");
  await page.click('dialog.paste-box button[value="cancel"]');
  await settle(page);
  assert.equal(await display(page), "42.0000");
});
