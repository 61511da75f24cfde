// The calculator's side of the page: it runs in a Web Worker (worker.js),
// or on the page itself where a worker cannot start (a page opened from
// disk). It talks with the page (app.js) through messages only, hands the
// module each event as it came (the module decides what it means), runs
// programs in slices and hands the state file's bytes back when the
// calculator saves them.
(function () {
  "use strict";
  // A slice of a run: short enough for a page that also draws to stay
  // responsive when there is no worker; in a worker, which draws only the
  // face, longer, so that a run spends less of its time between slices
  // (a key tapped meanwhile still waits at most a slice).
  const SLICE_MILLISECONDS = self.document ? 8 : 30;

  self.quillixCalculator = function (post) {
    let q = null; // the module
    let timer = null;
    let pending = false;
    let lastDisplay = null;
    let lastBusy = null;
    let lastPasteArmed = null;
    let lastRunning = null;
    let lastPanels = null;
    let slices = 0; // slices of runs so far
    let lastEvent = 0; // when the page last handed something over
    let running = false;
    const queue = [];
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      pending = false;
      tick();
    };

    // The portrait face on a page taller than it: its rows spread apart
    // over the height the page has (up to STRETCH_MOST times the face's),
    // in the plain strips between the display, the labels and the keys.
    const STRETCH_MOST = 1.35;
    const seen = { area: null, place: null, keys: null, display: null, forced: false, pieces: "[]" };
    function spreadPieces() {
      const { area, place, keys, display } = seen;
      if (seen.forced || !area || !place || !keys || !keys.length || !display) return [];
      if (q._quillix_layout() !== 0) return [];
      const height = place.height;
      const target = Math.min(area.height, Math.floor(height * STRETCH_MOST));
      const extra = target - height;
      if (extra < height * 0.02) return [];
      const heights = keys.map((k) => k.bounds.h).sort((a, b) => a - b);
      const usual = heights[Math.floor(heights.length / 2)];
      const taken = new Uint8Array(height);
      const take = (a, b) => {
        for (let y = Math.max(0, Math.floor(a)); y < Math.min(height, Math.ceil(b)); ++y) taken[y] = 1;
      };
      // A key two rows tall (ENTER) keeps the rows beside it together.
      for (const k of keys) {
        const top = k.bounds.y - place.y;
        take(top - 0.55 * usual, top + k.bounds.h + 1);
      }
      // The display with its frame.
      const frame = 0.3 * display.bounds.h;
      for (const r of [display.bounds, display.annunciatorBounds]) {
        take(r.y - place.y - frame, r.y + r.h - place.y + frame);
      }
      const runs = [];
      for (let y = 0; y < height; ) {
        if (taken[y]) {
          ++y;
          continue;
        }
        const from = y;
        while (y < height && !taken[y]) ++y;
        if (y - from >= 2) runs.push({ from, to: y });
      }
      if (!runs.length) return [];
      const share = extra / runs.length;
      const pieces = [];
      let at = 0;
      let y = 0;
      for (const run of runs) {
        if (run.from > y) {
          pieces.push({ from: y, to: run.from, at, scale: 1 });
          at += run.from - y;
        }
        const scale = (run.to - run.from + share) / (run.to - run.from);
        pieces.push({ from: run.from, to: run.to, at, scale });
        at += (run.to - run.from) * scale;
        y = run.to;
      }
      if (y < height) pieces.push({ from: y, to: height, at, scale: 1 });
      return pieces;
    }
    // After a call that may have moved the face: spread anew if the rows'
    // places changed, and paint the face again over them.
    function respread() {
      const pieces = spreadPieces();
      const key = JSON.stringify(pieces);
      if (key === seen.pieces) return;
      seen.pieces = key;
      quillixDrawing.setSpread(pieces);
      post({ type: "spread", pieces: pieces });
      q._quillix_repaint();
    }

    self.quillixShell = {
      copyText(text) {
        post({ type: "copy", text: text });
      },
      showHelp() {
        post({ type: "help" });
      },
      storeState(bytes) {
        post({ type: "state", bytes: bytes });
      },
      storeTape(text) {
        post({ type: "tape", text: text });
      },
      placeFace(x, y, width, height) {
        seen.place = { x, y, width, height };
        post({ type: "place", x, y, width, height });
      },
      // What screen readers are told, for the page to lay over its canvas.
      accessibleKeys(keys) {
        seen.keys = keys;
        post({ type: "access-keys", keys: keys });
      },
      accessibleDisplay(display) {
        seen.display = display;
        post({ type: "access-display", display: display });
      },
      accessibleFocus(index) {
        post({ type: "access-focus", index: index });
      },
    };

    // The text as UTF-8 on the module's heap, for the length of the call;
    // `call` is also given its length in bytes, NULs inside counted.
    function withString(text, call) {
      const length = q.lengthBytesUTF8(text);
      const pointer = q._malloc(length + 1);
      q.stringToUTF8(text, pointer, length + 1);
      try {
        return call(pointer, length);
      } finally {
        q._free(pointer);
      }
    }

    // `result`: what the page asked for, handed back with the event's end.
    function afterEvent(seq, result) {
      respread();
      report();
      if (seq !== undefined) post({ type: "done", seq: seq, result: result });
      schedule(0);
    }

    // The display text, when it changed.
    function report() {
      const display = q.UTF8ToString(q._quillix_display());
      const busy = q._quillix_busy() !== 0;
      const pasteArmed = q._quillix_paste_armed() !== 0;
      const runs = q._quillix_running() !== 0;
      if (display !== lastDisplay || busy !== lastBusy || pasteArmed !== lastPasteArmed || runs !== lastRunning) {
        lastDisplay = display;
        lastBusy = busy;
        lastPasteArmed = pasteArmed;
        lastRunning = runs;
        post({ type: "display", text: display, busy: busy, slices: slices, pasteArmed: pasteArmed, running: runs });
      }
      // The panels beside the face: the stack, the tape, the message line
      // and the settings, when any of them changed.
      const panels = q.UTF8ToString(q._quillix_panels());
      if (panels !== lastPanels) {
        lastPanels = panels;
        post({ type: "panels", panels: JSON.parse(panels) });
      }
    }

    function schedule(wait) {
      if (timer !== null) {
        clearTimeout(timer);
        timer = null;
      }
      if (wait === 0) {
        if (!pending) {
          pending = true;
          channel.port2.postMessage(0);
        }
      } else if (wait > 0) {
        timer = setTimeout(() => {
          timer = null;
          tick();
        }, wait);
      }
    }

    function tick() {
      const wait = q._quillix_tick(SLICE_MILLISECONDS);
      if (wait === 0) {
        slices += 1;
        running = true;
      } else if (running) {
        // How long the last run took from the key that started it: the
        // benchmark's measure.
        running = false;
        post({ type: "run", milliseconds: performance.now() - lastEvent });
      }
      report();
      schedule(wait);
    }

    function handle(m) {
      lastEvent = performance.now();
      let result;
      switch (m.type) {
        case "resize":
          seen.area = { width: m.width, height: m.height };
          q._quillix_resize(m.width, m.height);
          respread();
          break;
        case "pointerdown":
          q._quillix_pointer_down(m.x, m.y, m.pointer);
          post({ type: "press", cell: q.UTF8ToString(q._quillix_held_key()) });
          break;
        case "pointerup":
          q._quillix_pointer_up(m.pointer);
          break;
        case "keydown":
          withString(m.name, (p) => q._quillix_key_down(p, m.ctrl, m.shift, m.key));
          break;
        case "keyup":
          q._quillix_key_up(m.key);
          break;
        case "keyboardlost":
          q._quillix_keyboard_lost();
          break;
        case "tapkey":
          q._quillix_tap_key(m.column, m.row);
          break;
        case "focuskey":
          q._quillix_focus_key(m.column, m.row);
          break;
        case "clipboard":
          withString(m.text, (p, length) => q._quillix_clipboard_seen(p, length));
          break;
        case "save":
          q._quillix_save_now();
          break;
        case "program":
          result = {
            steps: q._quillix_program_steps(),
            listing: q.UTF8ToString(q._quillix_listing()),
            fragment: q.UTF8ToString(q._quillix_link_fragment()),
          };
          break;
        case "load-program":
          result = withString(m.text, (p) => q.UTF8ToString(q._quillix_load_listing(p, m.link ? 1 : 0, m.check ? 1 : 0)));
          break;
        case "undo-load":
          result = q._quillix_undo_load() !== 0;
          break;
        case "command":
          withString(m.name, (p) => q._quillix_command(p, m.arg || 0));
          break;
        case "colour":
          q._quillix_set_colour(m.slot, m.rgb);
          break;
        case "tapetext":
          post({ type: "tape-text", format: m.format, text: q.UTF8ToString(q._quillix_tape_text(m.format)) });
          break;
        default:
          return;
      }
      afterEvent(m.seq, result);
    }

    async function start(m) {
      quillixDrawing.setPageCanvas(m.canvas);
      quillixDrawing.onPageResize = (width, height) => post({ type: "size", width, height });
      await quillixDrawing.loadFonts();
      q = await createQuillix();
      const state = m.state || new Uint8Array(0);
      q.HEAPU8.set(state, q._quillix_inbox(state.length));
      seen.area = { width: m.width, height: m.height };
      seen.forced = m.layout >= 0;
      const loaded = q._quillix_start(m.width, m.height, m.layout);
      withString(m.tape || "", (p) => q._quillix_use_tape(p));
      respread();
      const chords = q
        .UTF8ToString(q._quillix_chords())
        .split("\n")
        .filter((line) => line);
      post({
        type: "ready",
        loaded: loaded !== 0,
        problem: q.UTF8ToString(q._quillix_start_problem()),
        keyChords: chords.filter((c) => c[0] === "k").map((c) => c.slice(2)),
        pasteChords: chords.filter((c) => c[0] === "p").map((c) => c.slice(2)),
      });
      afterEvent();
      while (queue.length) handle(queue.shift());
    }

    return function receive(m) {
      if (m.type === "start") {
        start(m).catch((e) => post({ type: "failed", text: String(e && e.stack ? e.stack : e) }));
      } else if (q === null) {
        queue.push(m);
      } else {
        handle(m);
      }
    };
  };
})();
