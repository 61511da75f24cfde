// What the browser tests share: a plain static server of build-web/ (no
// special headers), Debian's Chromium started headless by puppeteer-core
// with a profile of its own, and ways to key and tap the calculator.
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, afterEach, before } from "node:test";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = path.join(root, "build-web");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
};

// Serves the folder as any web server would: files and their types only.
// It counts what it sent: the paths asked for and the bytes of the bodies.
export function serve(folder = site) {
  const sent = { paths: [], bytes: 0 };
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    sent.paths.push(url.pathname);
    let file = path.join(folder, decodeURIComponent(url.pathname));
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = path.join(file, "index.html");
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
      sent.bytes += body.length;
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(), sent });
    });
  });
}

export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), "quillix-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      `--user-data-dir=${profile}`,
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Every page opened, so that a failed test's page is closed after it: one
// left open would keep the state's ownership from the next.
const opened = new Set();
export async function closePages() {
  for (const page of opened) if (!page.isClosed()) await page.close();
  opened.clear();
}

// Opens the calculator and waits until its face is up.
export async function open(browser, url, { width = 480, height = 640, density = 1, touch = false, ready = true } = {}) {
  const page = await browser.newPage();
  opened.add(page);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.errors = errors;
  await page.setViewport({ width, height, deviceScaleFactor: density, hasTouch: touch, isMobile: touch });
  await page.goto(url);
  if (ready) await waitReady(page);
  return page;
}

// One server and one browser for the tests of a file, each test's pages
// closed after it. `fresh` opens the calculator with nothing kept from
// before (`query` goes after the page's address).
export function useBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  afterEach(closePages);
  after(async () => {
    await shared.browser.close();
    shared.server.close();
  });
  shared.fresh = async ({ query = "", ...options } = {}) => {
    const page = await open(shared.browser, shared.server.url + query, options);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await waitReady(page);
    return page;
  };
  return shared;
}

// What the desktop program shows after the keys.
export function nativeDisplay(keys) {
  return execFileSync(path.join(root, "build/quillix"), ["--keys", keys], { encoding: "utf8" }).trim().split("\n")[0];
}

export async function waitReady(page) {
  await page.waitForFunction(() => window.quillixPage && window.quillixPage.ready && window.quillixPage.keys.length > 0, {
    timeout: 20000,
  });
}

// The cells of the keys by the names `quillix --keys` takes (its table in
// src/shell/batch/key_tokens.cpp), so that a sequence keyed here is the one
// keyed natively.
function digitCell(d) {
  if (d === 0) return [3, 3];
  return [3 - ((d - 1) % 3), 2 - Math.floor((d - 1) / 3)];
}
export const CELLS = {
  ".": [2, 3], "+": [0, 3], "-": [0, 2], "*": [0, 1], "/": [0, 0], ENTER: [4, 2],
  CHS: [4, 0], EEX: [4, 1], "<-": [5, 2], BSP: [5, 2], STO: [6, 3], RCL: [5, 3],
  GTO: [8, 1], GSB: [8, 2], F: [8, 3], G: [7, 3], SST: [9, 1], "R/S": [9, 2], ON: [9, 3],
  SIN: [7, 1], COS: [6, 1], TAN: [5, 1], SQRT: [9, 0], EXP: [8, 0], "10^X": [7, 0],
  "Y^X": [6, 0], "1/X": [5, 0], RDN: [7, 2], "X<>Y": [6, 2], "S+": [1, 3], PHI: [10, 0],
  MEM: [10, 1],
};
for (let d = 0; d <= 9; ++d) CELLS[String(d)] = digitCell(d);

// A key sequence as batch mode reads it: names, and numbers keyed digit by
// digit ("100" is 1 0 0).
export function cellsOf(sequence) {
  const cells = [];
  for (const token of sequence.split(/\s+/).filter((t) => t)) {
    const upper = token.toUpperCase();
    if (CELLS[upper]) {
      cells.push(CELLS[upper]);
    } else if (/^[0-9.]+$/.test(token)) {
      for (const ch of token) cells.push(CELLS[ch]);
    } else {
      throw new Error(`unknown key name ${token}`);
    }
  }
  return cells;
}

// Each key waits for the run it started, as batch mode does, unless
// `settle` is false.
export async function tapKeys(page, sequence, { settle = true } = {}) {
  for (const [column, row] of cellsOf(sequence)) await tapCell(page, column, row, { settle });
}

// Waits until the calculator has handled every event sent and no run is
// left going.
export async function settle(page, timeout = 60000) {
  await page.waitForFunction(
    () => window.quillixPage.done >= window.quillixPage.sent && window.quillixPage.busy === false,
    { timeout }
  );
}

export async function display(page) {
  return page.evaluate(() => window.quillixPage.display);
}

export async function waitDisplay(page, text, timeout = 20000) {
  await page.waitForFunction((t) => window.quillixPage.display === t, { timeout }, text);
}

// The middle of the key at a cell, in the page's coordinates.
export async function keyMiddle(page, column, row) {
  const point = await page.evaluate(
    (c, r) => {
      const keys = window.quillixPage.keys;
      // ENTER is one tall key of two cells; a face lists it under one.
      const enter = (k) => k.column === 4 && (k.row === 2 || k.row === 3);
      const key =
        keys.find((k) => k.column === c && k.row === r) ||
        (c === 4 && r === 2 ? keys.find(enter) : undefined);
      if (!key) return null;
      const origin = window.quillixPage.origin();
      return { x: origin.x + key.x, y: origin.y + key.y };
    },
    column,
    row
  );
  if (!point) throw new Error(`no key at cell ${column},${row} on this face`);
  return point;
}

// A tap at the key's middle: a real pointer down and up there.
export async function tapCell(page, column, row, { settle: wait = true } = {}) {
  const point = await keyMiddle(page, column, row);
  await page.mouse.move(point.x, point.y);
  await page.mouse.down();
  await page.mouse.up();
  if (wait) await settle(page);
}
