// Programs that travel: a program link opened in a page, a .txt opened
// through the menu's file input or dropped on the page, shared and saved,
// copied and pasted with Ctrl+Shift+C and Ctrl+Shift+V, and a listing that
// cannot load saying why.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { useBrowser, root, settle, tapKeys, waitDisplay, waitReady } from "./harness.mjs";

const web = useBrowser();
const GCD = path.join(root, "docs/programs/gcd.txt");
const gcdListing = readFileSync(GCD, "utf8");
// A link made here as any other program would make it: the listing's UTF-8
// in base64url (RFC 4648 section 5) without padding.
const linkFragment = (text) => "#program=" + Buffer.from(text, "utf8").toString("base64url");
// A program of its own: GSB A shows 7.
const SEVEN = "g R/S f SST SQRT 7 g GSB g R/S";

async function grantClipboard() {
  await web.browser
    .defaultBrowserContext()
    .overridePermissions(web.server.url.replace(/\/$/, ""), ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
}

// What was keyed is saved once things have been quiet (within a second
// and a half, as the reload test waits).
const saved = () => new Promise((resolve) => setTimeout(resolve, 1500));

// A page navigated anew to the link: a fresh one (nothing kept), a first
// visit, unless the page is given; the state kept by that page stays.
async function openLink(fragment, page) {
  if (page) await saved();
  page = page || (await web.fresh());
  await page.goto("about:blank");
  await page.goto(web.server.url + fragment);
  await waitReady(page);
  return page;
}

async function noticeText(page, pattern) {
  await page.waitForFunction(
    (p) => new RegExp(p).test(document.getElementById("notice").textContent),
    { timeout: 10000 },
    pattern.source
  ).catch(() => {});
  return page.evaluate(() => document.getElementById("notice").textContent);
}

async function choose(page, item) {
  await page.click("#menu-button");
  await page.waitForSelector("#menu:not([hidden])");
  await page.click("#menu-" + item);
}

async function runsGcd(page) {
  await tapKeys(page, "1071 ENTER 462 GSB 1/X");
  await waitDisplay(page, "21.0000");
}

test("a program link opened in a fresh page loads the GCD program at once, and leaves the address bar", { timeout: 60000 }, async () => {
  const page = await openLink(linkFragment(gcdListing));
  assert.match(await noticeText(page, /loaded/), /Program loaded from the link: 25 lines/);
  assert.equal(await page.evaluate(() => location.hash), "");
  await runsGcd(page);
  assert.deepEqual(page.errors, []);
});

test("the menu's Open program takes a .txt through the file input", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  const [chooser] = await Promise.all([page.waitForFileChooser(), choose(page, "open-program")]);
  await chooser.accept([GCD]);
  assert.match(await noticeText(page, /loaded/), /loaded from gcd\.txt: 25 lines/);
  await runsGcd(page);
});

test("a link into a page that holds a program asks first; kept, replaced, and Undo brings it back", { timeout: 90000 }, async () => {
  const page = await web.fresh();
  await tapKeys(page, SEVEN);
  // The state is saved as the page goes; the link's page finds it.
  await openLink(linkFragment(gcdListing), page);
  await page.waitForSelector("dialog.question[open]");
  const question = await page.evaluate(() => document.querySelector("dialog.question").textContent);
  assert.match(question, /in place of the program in memory \(3 lines\)/);
  await page.click("dialog.question button:last-of-type"); // Keep mine
  assert.match(await noticeText(page, /kept/), /yours is kept/);
  assert.equal(await page.evaluate(() => location.hash), "");
  await tapKeys(page, "GSB SQRT");
  await waitDisplay(page, "7.0000");

  await openLink(linkFragment(gcdListing), page);
  await page.waitForSelector("dialog.question[open]");
  await page.click("dialog.question button:first-of-type"); // Open the link's
  assert.match(await noticeText(page, /replaced/), /25 lines\. It replaced a program of 3 lines/);
  await runsGcd(page);
  await page.click("#notice button:first-of-type"); // Undo
  assert.match(await noticeText(page, /back/), /previous program is back/);
  await tapKeys(page, "GSB SQRT");
  await waitDisplay(page, "7.0000");
});

test("share and save are offered: the file shared is the listing, the link copied opens it, the .txt saved is it", { timeout: 90000 }, async () => {
  await grantClipboard();
  const page = await openLink(linkFragment(gcdListing));
  await noticeText(page, /loaded/);
  const items = await page.evaluate(() => [...document.querySelectorAll('#menu [role="menuitem"]')].map((b) => b.textContent));
  for (const label of ["Share program…", "Save program as .txt", "Open program (.txt)…", "Copy program", "Paste program"]) {
    assert.ok(items.includes(label), `${label} in ${items}`);
  }

  // Where the browser shares files, the listing goes as a .txt.
  await page.evaluate(() => {
    window.sharedForTest = null;
    navigator.canShare = (data) => Boolean(data.files && data.files.length);
    navigator.share = async (data) => {
      window.sharedForTest = { name: data.files[0].name, type: data.files[0].type, text: await data.files[0].text() };
    };
  });
  await choose(page, "share-program");
  await page.waitForFunction(() => window.sharedForTest !== null);
  const shared = await page.evaluate(() => window.sharedForTest);
  assert.match(shared.name, /\.txt$/);
  assert.equal(shared.type, "text/plain");
  assert.match(shared.text, /^001: {4}f {2}LBL {2}E\n/);
  assert.equal(shared.text.split("\n").filter((l) => l).length, 25);

  // Where it does not, a link is copied; it opens the program elsewhere.
  await page.evaluate(() => {
    delete navigator.canShare;
    delete navigator.share;
    navigator.canShare = undefined;
  });
  await choose(page, "share-program");
  assert.match(await noticeText(page, /copied/), /link to the program \(25 lines\) is copied/);
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(link, /#program=[A-Za-z0-9_-]+$/);
  assert.ok(link.startsWith(web.server.url), link);

  // Saved: a download of the listing.
  const folder = mkdtempSync(path.join(tmpdir(), "quillix-saved-"));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
    await choose(page, "save-program");
    let files = [];
    for (let i = 0; i < 100 && !files.some((f) => f.endsWith(".txt")); ++i) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      files = readdirSync(folder);
    }
    const file = files.find((f) => f.endsWith(".txt"));
    assert.ok(file, `downloads: ${files}`);
    assert.equal(readFileSync(path.join(folder, file), "utf8"), shared.text);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  // The link copied opens the program in a fresh page (one tab at a time).
  await page.close();
  const other = await openLink(link.slice(link.indexOf("#")));
  await noticeText(other, /loaded/);
  await runsGcd(other);
});

test("a dropped file that cannot load says why and leaves the program", { timeout: 60000 }, async () => {
  const page = await web.fresh();
  await tapKeys(page, SEVEN);
  const drop = (name, text) =>
    page.evaluate(
      (n, t) => {
        const data = new DataTransfer();
        data.items.add(new File([t], n, { type: "text/plain" }));
        window.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
      },
      name,
      text
    );
  await drop("bad.txt", "f SST SQRT\nnope\n");
  assert.match(await noticeText(page, /cannot/), /bad\.txt cannot be loaded: line 2: "nope": .*unchanged/);
  await tapKeys(page, "GSB SQRT");
  await waitDisplay(page, "7.0000");
  // A damaged link says so too, without asking first.
  await openLink("#program=Zm9v+YmFy", page);
  assert.match(await noticeText(page, /cannot/), /the link cannot be loaded: .*not base64url/);
  // A good file dropped loads.
  await drop("gcd.txt", gcdListing);
  await page.waitForSelector("dialog.question[open]", { timeout: 1000 }).then(
    () => assert.fail("a dropped file is not asked about"),
    () => {}
  );
  assert.match(await noticeText(page, /replaced/), /It replaced a program of 3 lines/);
  await runsGcd(page);
});

test("Ctrl+Shift+C copies the program's listing and Ctrl+Shift+V pastes it into program mode", { timeout: 60000 }, async () => {
  await grantClipboard();
  const page = await openLink(linkFragment(gcdListing));
  await noticeText(page, /loaded/);
  await page.keyboard.down("Control");
  await page.keyboard.down("Shift");
  await page.keyboard.press("KeyC");
  await page.keyboard.up("Shift");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => window.quillixPage.lastCopy !== null);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied.split("\n").filter((l) => l).length, 25);
  assert.match(copied, /^001: {4}f {2}LBL {2}E\n/);

  // Into another page's program mode (one tab at a time).
  await page.close();
  const other = await web.fresh();
  await tapKeys(other, "g R/S");
  await other.keyboard.down("Control");
  await other.keyboard.down("Shift");
  await other.keyboard.press("KeyV", { commands: ["paste"] });
  await other.keyboard.up("Shift");
  await other.keyboard.up("Control");
  await settle(other);
  // The pasted steps follow line 000: the last of them is current.
  await waitDisplay(other, "025:    g  RTN");
  await tapKeys(other, "g R/S");
  await runsGcd(other);
});
