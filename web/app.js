// The page around the calculator: it hands the calculator the page's size
// (inside the safe area of a phone's notch and home bar) at the screen's
// density, every pointer and key event as it comes, the clipboard's text,
// and keeps the state file's bytes in the browser's storage as the
// calculator saves them. A kept state the calculator cannot read is set
// aside before anything is written over it, and a storage that refuses the
// work is said on the page for as long as it does. What an event means
// (which key, which finger, which chord) the calculator decides. One tab at a time owns the state;
// another says so and offers to take over. The calculator itself runs in a
// Web Worker, or here when none can start.
(function () {
  "use strict";
  const STATE_KEY = "quillix-state";
  const TAPE_KEY = "quillix-tape";
  const OWNER_LOCK = "quillix-state-owner";
  const TAKE_OVER_KEY = "quillix-take-over";
  const stage = document.getElementById("stage");
  let canvas = document.getElementById("face");
  const message = document.getElementById("message");
  const params = new URLSearchParams(location.search);
  // ?layout=N shows layout N whatever the page's shape (for pictures and tests).
  const forcedLayout = params.has("layout") ? Number(params.get("layout")) : -1;
  const status = (window.quillixPage = {
    display: null,
    slices: 0,
    press: null,
    keys: [],
    ready: false,
    firstFrame: null,
    worker: false,
    saves: 0,
    sent: 0, // events handed to the calculator, and of those handled
    done: 0,
    lastCopy: null,
    owner: false,
    felt: null,
    panels: null, // what the panels beside the face show, as the calculator last said
    panel: null, // the panel open: "tape", "stack", "preferences" or null
    tapeText: {}, // the tape as text (0) and CSV (1), the last time it was asked for
  });

  function showMessage(text, action) {
    message.textContent = text;
    if (action) {
      const button = document.createElement("button");
      button.textContent = action.label;
      button.addEventListener("click", action.run);
      message.appendChild(document.createElement("br"));
      message.appendChild(button);
    }
    message.hidden = false;
    canvas.hidden = true;
  }

  function failed(text) {
    console.error("quillix:", text);
    showMessage("Quillix could not start in this browser (" + text.split("\n")[0] + "). Reloading the page may help.");
  }

  // The notes above the face: a lasting alert while the work is not being
  // kept, and a note about a kept state set aside. The stage, and so the
  // face, fits below them.
  const notes = (function () {
    const box = document.getElementById("notes");
    const unkept = document.getElementById("unkept");
    const aside = document.getElementById("set-aside");
    const menuButton = document.getElementById("menu-button");
    const fit = () => {
      const shown = !unkept.hidden || !aside.hidden;
      document.body.classList.toggle("noted", shown);
      // The menu button goes below the notes, in the strip the stage keeps.
      stage.style.top = shown ? box.offsetHeight + "px" : "";
      menuButton.style.top = shown ? box.offsetHeight + "px" : "";
    };
    if (window.ResizeObserver) new ResizeObserver(fit).observe(box);
    aside.querySelector("button").addEventListener("click", () => {
      aside.hidden = true;
      fit();
    });
    return {
      // Said once as it starts (an alert), shown until a save succeeds.
      notKept(text) {
        if (unkept.textContent !== text) unkept.textContent = text;
        unkept.hidden = false;
        fit();
      },
      kept() {
        if (unkept.hidden) return;
        unkept.hidden = true;
        unkept.textContent = "";
        fit();
      },
      setAside(text) {
        document.getElementById("set-aside-text").textContent = text;
        aside.hidden = false;
        fit();
      },
    };
  })();

  // What the storage held at the start: its text, the bytes in it, and why
  // the page cannot read them when it cannot.
  let found = { text: null, bytes: null, problem: "" };
  function loadState() {
    let text = null;
    try {
      text = localStorage.getItem(STATE_KEY);
    } catch (e) {
      text = null;
    }
    found = { text: text, bytes: null, problem: "" };
    if (!text) return found;
    try {
      found.bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch (e) {
      found.problem = "it is not the text this page writes";
    }
    return found;
  }

  // True when a kept state that cannot be read could not be set aside:
  // then it is left as it was, and nothing is written over it.
  let keepsNothing = false;

  // The first free name of quillix-state.bad, .bad.2 ... .bad.99, as the
  // desktop names a state file it cannot use.
  function asideName() {
    for (let i = 1; i <= 99; ++i) {
      const name = STATE_KEY + ".bad" + (i === 1 ? "" : "." + i);
      if (localStorage.getItem(name) === null) return name;
    }
    return null;
  }

  // A kept state the calculator could not use (it started from its
  // defaults) is kept, unchanged, under another name before the first save.
  function setAside(text, why) {
    const what = "The work this browser kept for Quillix could not be read (" + why + "), so the calculator started afresh. ";
    let name = null;
    try {
      name = asideName();
      if (name === null) throw new Error("every name up to " + STATE_KEY + ".bad.99 is taken");
      localStorage.setItem(name, text);
    } catch (e) {
      keepsNothing = true;
      notes.setAside(what + "It could not be set aside (" + reasonOf(e) + "), so it is left as it was under \u201c" + STATE_KEY + "\u201d.");
      notes.notKept("Your work is not being kept: the work kept before could not be read nor set aside, and is not written over.");
      return;
    }
    notes.setAside(what + "What was kept is set aside, unchanged, in this site's local storage under the name \u201c" + name + "\u201d.");
  }

  function reasonOf(e) {
    if (e && (e.name === "QuotaExceededError" || e.code === 22)) return "the browser's storage for this site is full";
    return (e && e.message) || String(e);
  }

  // The bytes last handed over that the storage refused: tried again
  // before the page goes.
  let unsaved = null;
  function saveState(bytes) {
    if (!status.owner || keepsNothing) return;
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    try {
      localStorage.setItem(STATE_KEY, btoa(text));
    } catch (e) {
      unsaved = bytes;
      notes.notKept("Your work is not being kept: " + reasonOf(e) + ". Once there is room, the next change keeps it.");
      return;
    }
    unsaved = null;
    status.saves += 1;
    notes.kept();
  }

  function loadTape() {
    try {
      return localStorage.getItem(TAPE_KEY) || "";
    } catch (e) {
      return "";
    }
  }

  function saveTape(text) {
    if (!status.owner || keepsNothing) return;
    try {
      localStorage.setItem(TAPE_KEY, text);
    } catch (e) {
      console.warn("quillix: the tape could not be kept:", e);
    }
  }

  // The area the face may use, in CSS pixels: the stage inside the safe
  // area's padding.
  function stageBox() {
    const style = getComputedStyle(stage);
    const r = stage.getBoundingClientRect();
    const left = r.left + parseFloat(style.paddingLeft);
    const top = r.top + parseFloat(style.paddingTop);
    return {
      left: left,
      top: top,
      width: r.right - parseFloat(style.paddingRight) - left,
      height: r.bottom - parseFloat(style.paddingBottom) - top,
    };
  }

  // Where the keys' places are counted from, for the tests.
  status.origin = () => {
    const box = stageBox();
    return { x: box.left, y: box.top };
  };

  function pageSize() {
    const box = stageBox();
    const density = window.devicePixelRatio || 1;
    return {
      width: Math.max(1, Math.round(box.width * density)),
      height: Math.max(1, Math.round(box.height * density)),
      density: density,
      layout: forcedLayout,
    };
  }

  // Where the calculator put the face, in its pixels (the page's times the
  // density), and the canvas's size in the same pixels.
  const face = { x: 0, y: 0, height: 0, canvasHeight: 0 };
  // The face's rows spread over a taller canvas (see calculator.js): the
  // pieces of face rows, each moved and stretched. `spreadY` takes a face
  // row to the canvas, `faceY` a canvas row back.
  let spread = [];
  function spreadY(y) {
    for (const p of spread) if (y < p.to) return p.at + (Math.max(y, p.from) - p.from) * p.scale;
    const last = spread[spread.length - 1];
    return last ? last.at + (last.to - last.from) * last.scale + (y - last.to) : y;
  }
  function faceY(y) {
    for (const p of spread) {
      const end = p.at + (p.to - p.from) * p.scale;
      if (y < end) return p.from + Math.max(0, y - p.at) / p.scale;
    }
    const last = spread[spread.length - 1];
    return last ? last.to + (y - (last.at + (last.to - last.from) * last.scale)) : y;
  }
  // The canvas's top in the calculator's window pixels: the face centred
  // as the calculator centres it, less half of the rows added.
  const canvasTop = () =>
    spread.length ? Math.max(0, Math.round(face.y - (face.canvasHeight - face.height) / 2)) : face.y;
  // A window row of the face (as the calculator counts) where the page shows it.
  const shownY = (y) => canvasTop() + spreadY(y - face.y);
  function placeCanvas(m) {
    const density = window.devicePixelRatio || 1;
    if (m.width !== undefined) {
      canvas.style.width = m.width / density + "px";
      canvas.style.height = m.height / density + "px";
      face.canvasHeight = m.height;
    }
    if (m.x !== undefined) {
      face.x = m.x;
      face.y = m.y;
      face.height = m.height;
    }
    // The calculator places the face in the stage's content box; the
    // canvas is placed from its padding box.
    const style = getComputedStyle(stage);
    status.face = { x: face.x / density, y: canvasTop() / density };
    canvas.style.left = parseFloat(style.paddingLeft) + face.x / density + "px";
    canvas.style.top = parseFloat(style.paddingTop) + canvasTop() / density + "px";
  }

  // For screen readers and the keyboard: a real button over each key of
  // the canvas, in reading order, with the key's name and its shifted
  // functions, and the display as a live region. They take no pointer of
  // their own: a tap still reaches the calculator as the pen, with its
  // place; a click without a pointer (a screen reader's) taps the key, and
  // the focus they get moves the face's ring.
  const access = (function () {
    const layer = document.getElementById("access");
    const display = document.getElementById("display");
    const annunciators = document.getElementById("annunciators");
    let buttons = [];
    let deliver = () => 0;
    let running = false;
    let shownText = "";
    // The last focus the page handed over: until the calculator has taken
    // it, the focus it reports is older than the page's.
    let focusSent = 0;
    // A rectangle of the calculator's window where the page shows it.
    const shown = (r) => {
      const top = shownY(r.y);
      return { x: r.x, y: top, w: r.w, h: shownY(r.y + r.h) - top };
    };
    const place = (element, r) => {
      const density = window.devicePixelRatio || 1;
      const style = getComputedStyle(stage);
      r = shown(r);
      element.style.left = parseFloat(style.paddingLeft) + r.x / density + "px";
      element.style.top = parseFloat(style.paddingTop) + r.y / density + "px";
      element.style.width = r.w / density + "px";
      element.style.height = r.h / density + "px";
    };
    const middleOf = (r) => {
      const density = window.devicePixelRatio || 1;
      r = shown(r);
      return {
        x: (r.x + r.w / 2) / density,
        y: (r.y + r.h / 2) / density,
        width: r.w / density,
        height: r.h / density,
      };
    };
    let lastKeys = null;
    let lastDisplay = null;
    return {
      connect(send) {
        deliver = send;
      },
      // The rows moved: every button again where its key now shows.
      replace() {
        if (lastKeys) this.keys(lastKeys);
        if (lastDisplay) this.display(lastDisplay);
      },
      keys(keys) {
        lastKeys = keys;
        const focused = buttons.indexOf(document.activeElement);
        layer.textContent = "";
        buttons = keys.map((key, i) => {
          const button = document.createElement("button");
          button.type = "button";
          button.className = "key";
          button.textContent = key.name;
          // The description is the key's alone: hidden from reading the
          // page, so that it is read once, with its key.
          if (key.description) {
            const about = document.createElement("span");
            about.id = "key-about-" + i;
            about.className = "about";
            about.hidden = true;
            about.textContent = key.description;
            layer.appendChild(about);
            button.setAttribute("aria-describedby", about.id);
          }
          place(button, key.bounds);
          button.addEventListener("click", (e) => {
            if (e.detail === 0) deliver({ type: "tapkey", column: key.column, row: key.row });
          });
          button.addEventListener("focus", () => {
            focusSent = deliver({ type: "focuskey", column: key.column, row: key.row });
          });
          layer.appendChild(button);
          return button;
        });
        // Where each key is, in the page's pixels from the stage's corner:
        // for the tests, which tap them there.
        status.keys = keys.map((key) => Object.assign({ column: key.column, row: key.row }, middleOf(key.bounds)));
        if (focused >= 0 && buttons[focused]) buttons[focused].focus({ preventScroll: true });
      },
      display(d) {
        lastDisplay = d;
        shownText = d.text;
        if (!running && display.textContent !== d.text) display.textContent = d.text;
        annunciators.textContent = d.annunciators ? "Annunciators: " + d.annunciators : "";
        place(display, d.bounds);
        status.displayBox = middleOf(d.bounds);
        place(annunciators, d.annunciatorBounds);
      },
      // The page's focus goes where the ring shows; with the ring hidden
      // (Escape), to the keys' region, so that no key seems focused and
      // Enter is ENTER there as on the face.
      focus(index) {
        if (status.done < focusSent) return;
        const button = buttons[index];
        if (button && document.activeElement !== button) button.focus({ preventScroll: true });
        if (!button && buttons.includes(document.activeElement)) layer.focus({ preventScroll: true });
      },
      // While a program runs the live region says "RUNNING" once; the
      // result is read when the run ends.
      running(now) {
        if (now === running) return;
        running = now;
        const text = now ? "RUNNING" : shownText;
        if (display.textContent !== text) display.textContent = text;
      },
    };
  })();

  let becameReady;
  const whenReady = new Promise((resolve) => (becameReady = resolve));
  // Around the face: the menu button and its menu, the panels (the tape,
  // the stack, the preferences) and the message line. What they show comes
  // from the calculator after every event; what they do goes back to it.
  const around = (function () {
    const menuButton = document.getElementById("menu-button");
    const menu = document.getElementById("menu");
    const panel = document.getElementById("panel");
    const title = document.getElementById("panel-title");
    const tapeList = document.getElementById("tape-list");
    const tapeEmpty = document.getElementById("tape-empty");
    const stackList = document.getElementById("stack-list");
    const line = document.getElementById("message-line");
    const byId = (id) => document.getElementById(id);
    const TITLES = { tape: "Tape", stack: "Stack", preferences: "Preferences" };
    let send = () => 0;
    let shownTape = null;

    function openMenu(open) {
      menu.hidden = !open;
      menuButton.setAttribute("aria-expanded", String(open));
      if (open) menu.querySelector("button:not(:disabled)").focus();
    }

    function openPanel(name) {
      status.panel = name;
      document.body.classList.toggle("panel-open", name !== null);
      panel.hidden = name === null;
      for (const which of Object.keys(TITLES)) byId(which + "-panel").hidden = which !== name;
      if (name) {
        panel.insertBefore(line, panel.querySelector(".body"));
      } else {
        document.body.appendChild(line);
      }
      if (name) {
        title.textContent = TITLES[name];
        byId("panel-close").focus();
      }
    }

    function command(name, arg) {
      return send({ type: "command", name: name, arg: arg || 0 });
    }

    function saveTapeFile(format) {
      send({ type: "tapetext", format: format });
    }

    function tapeRow(entry, index) {
      const li = document.createElement("li");
      const keys = document.createElement("span");
      keys.className = "keys";
      keys.textContent = entry.keys;
      const result = document.createElement("span");
      result.className = "result";
      result.textContent = entry.result;
      li.append(keys, result);
      if (entry.recall) {
        const recall = document.createElement("button");
        recall.type = "button";
        recall.textContent = "Recall";
        recall.setAttribute("aria-label", "Recall " + entry.result + " into X");
        recall.addEventListener("click", () => command("recall", index));
        li.append(recall);
      }
      const copy = document.createElement("button");
      copy.type = "button";
      copy.textContent = "Copy";
      copy.setAttribute("aria-label", "Copy the entry " + entry.keys + " " + entry.result);
      copy.addEventListener("click", () => command("copy-entry", index));
      li.append(copy);
      return li;
    }

    function showTape(tape) {
      const text = JSON.stringify(tape);
      if (text === shownTape) return;
      shownTape = text;
      tapeList.textContent = "";
      tape.forEach((entry, i) => tapeList.appendChild(tapeRow(entry, i)));
      tapeEmpty.hidden = tape.length > 0;
      // The newest entry in view.
      if (tapeList.lastChild) tapeList.lastChild.scrollIntoView({ block: "nearest" });
    }

    function showStack(stack) {
      stackList.textContent = "";
      for (const level of stack) {
        const dt = document.createElement("dt");
        dt.textContent = level.label;
        const dd = document.createElement("dd");
        dd.textContent = level.text;
        stackList.append(dt, dd);
      }
    }

    function showRegisters(registers) {
      const list = byId("register-list");
      list.textContent = "";
      for (const r of registers) {
        const dt = document.createElement("dt");
        dt.textContent = r.label;
        const dd = document.createElement("dd");
        dd.textContent = r.text;
        list.append(dt, dd);
      }
    }

    // Each matrix with dimensions as a grid of its elements.
    function showMatrices(matrices) {
      const list = byId("matrix-list");
      list.textContent = "";
      for (const matrix of matrices) {
        const heading = document.createElement("h3");
        heading.textContent = "Matrix " + matrix.name + " (" + matrix.rows.length + "×" + matrix.rows[0].length + ")";
        const table = document.createElement("table");
        table.setAttribute("aria-label", "Matrix " + matrix.name);
        for (const row of matrix.rows) {
          const tr = table.insertRow();
          for (const cell of row) tr.insertCell().textContent = cell;
        }
        const copy = document.createElement("button");
        copy.type = "button";
        copy.textContent = "Copy " + matrix.name;
        copy.addEventListener("click", () => command("copy-matrix", matrix.index));
        const actions = document.createElement("div");
        actions.className = "actions";
        actions.append(copy);
        list.append(heading, table, actions);
      }
    }

    function showSettings(s) {
      byId("pref-comma").checked = s.decimalComma;
      byId("pref-stack-window").checked = s.stackWindow;
      byId("pref-brightness").value = String(s.brightness);
      byId("pref-brightness-value").textContent = String(s.brightness);
      byId("pref-turn").disabled = !s.canTurn;
      s.colours.forEach((c, i) => (byId("pref-colour-" + i).value = c));
    }

    function showMessage(m) {
      if (!m) {
        line.hidden = true;
        line.textContent = "";
        return;
      }
      const strong = document.createElement("strong");
      strong.textContent = m.text;
      line.textContent = "";
      line.append(strong, " — " + m.meaning);
      line.hidden = false;
    }

    return {
      connect(deliver, help) {
        send = deliver;
        menuButton.addEventListener("click", () => openMenu(menu.hidden));
        menu.addEventListener("click", (e) => {
          const item = e.target.closest("button");
          if (!item) return;
          openMenu(false);
          if (item.dataset.panel) openPanel(item.dataset.panel);
          if (item.dataset.command) command(item.dataset.command);
          if (item.hasAttribute("data-guide")) help();
        });
        menu.addEventListener("keydown", (e) => {
          const items = [...menu.querySelectorAll('[role^="menuitem"]:not(:disabled)')];
          const at = items.indexOf(document.activeElement);
          const moveTo = (i) => items[(i + items.length) % items.length].focus();
          if (e.key === "Escape") {
            openMenu(false);
            menuButton.focus();
            e.stopPropagation();
          } else if (e.key === "ArrowDown") moveTo(at + 1);
          else if (e.key === "ArrowUp") moveTo(at - 1);
          else if (e.key === "Home") moveTo(0);
          else if (e.key === "End") moveTo(items.length - 1);
          else return;
          e.preventDefault();
        });
        byId("panel-close").addEventListener("click", () => {
          openPanel(null);
          menuButton.focus();
        });
        panel.addEventListener("click", (e) => {
          const button = e.target.closest("button");
          if (!button) return;
          if (button.dataset.command) command(button.dataset.command, Number(button.dataset.arg || 0));
          if (button.dataset.save !== undefined) saveTapeFile(Number(button.dataset.save));
        });
        byId("pref-comma").addEventListener("change", (e) => command("decimal-comma", e.target.checked ? 1 : 0));
        byId("pref-stack-window").addEventListener("change", (e) => command("stack-window", e.target.checked ? 1 : 0));
        byId("pref-brightness").addEventListener("change", (e) => command("brightness", Number(e.target.value)));
        for (let i = 0; i < 5; ++i) {
          byId("pref-colour-" + i).addEventListener("change", (e) =>
            send({ type: "colour", slot: i, rgb: parseInt(e.target.value.slice(1), 16) })
          );
        }
        byId("pref-reset").addEventListener("click", () => {
          if (window.confirm("Reset the calculator? The stack, registers, matrices, program and settings are cleared (Ctrl+Z takes it back).")) {
            command("reset", 1);
          }
        });
      },
      panels(p) {
        status.panels = p;
        showTape(p.tape);
        showStack(p.stack);
        showRegisters(p.registers);
        showMatrices(p.matrices);
        showSettings(p.settings);
        showMessage(p.message);
        menu.querySelector('[data-command="undo"]').disabled = !p.canUndo;
        menu.querySelector('[data-command="redo"]').disabled = !p.canRedo;
      },
      tapeText(format, text) {
        status.tapeText[format] = text;
        const blob = new Blob([text], { type: format === 1 ? "text/csv" : "text/plain" });
        const a = document.createElement("a");
        a.href = URL.createObjectURL(blob);
        a.download = format === 1 ? "quillix-tape.csv" : "quillix-tape.txt";
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 1000);
      },
      open: openPanel,
    };
  })();
  status.openPanel = (name) => around.open(name);

  const waitingFor = new Map(); // seq -> resolve, for events the page waits on
  let chords = { key: new Set(), paste: new Set() };

  function onMessage(m) {
    switch (m.type) {
      case "ready":
        status.ready = true;
        // Before anything is saved over it.
        if (found.text && (found.problem || !m.loaded)) setAside(found.text, found.problem || m.problem);
        becameReady();
        chords = { key: new Set(m.keyChords), paste: new Set(m.pasteChords) };
        // The face was painted before the module said so: the next frame
        // shows it.
        requestAnimationFrame(() => {
          if (status.firstFrame === null) status.firstFrame = performance.now();
        });
        break;
      case "size":
        placeCanvas({ width: m.width, height: m.height });
        break;
      case "place":
        placeCanvas({ x: m.x, y: m.y, height: m.height });
        break;
      case "spread":
        spread = m.pieces;
        placeCanvas({});
        access.replace();
        break;
      case "display":
        status.display = m.text;
        status.busy = m.busy;
        status.pasteArmed = m.pasteArmed;
        status.running = m.running;
        access.running(m.running);
        if (window.quillixWake) window.quillixWake.running(m.running);
        status.slices = m.slices;
        break;
      case "done":
        status.done = m.seq;
        if (status.felt && status.felt.seq === m.seq) status.felt.answered = performance.now() - status.felt.at;
        if (waitingFor.has(m.seq)) {
          waitingFor.get(m.seq)(m.result);
          waitingFor.delete(m.seq);
        }
        break;
      case "run":
        status.runMilliseconds = m.milliseconds;
        if (status.felt && status.felt.stopped === null) status.felt.stopped = performance.now() - status.felt.at;
        break;
      case "press":
        status.press = m.cell;
        if (m.cell && window.quillixWake) window.quillixWake.pressed();
        break;
      case "state":
        saveState(m.bytes);
        break;
      case "tape":
        saveTape(m.text);
        break;
      case "panels":
        around.panels(m.panels);
        break;
      case "tape-text":
        around.tapeText(m.format, m.text);
        break;
      case "copy":
        status.lastCopy = m.text;
        if (navigator.clipboard) navigator.clipboard.writeText(m.text).catch(() => {});
        break;
      case "help":
        window.open("quillix.html", "_blank", "noopener");
        break;
      case "failed":
        failed(m.text);
        break;
      case "access-keys":
        access.keys(m.keys);
        break;
      case "access-display":
        access.display(m.display);
        break;
      case "access-focus":
        access.focus(m.index);
        break;
    }
  }

  // The calculator in a worker, drawing into the canvas handed over; or,
  // where no worker starts (a page from disk), on this page. Returns the
  // way to hand it messages and the way to end it.
  function startCalculator() {
    const start = Object.assign({ type: "start", state: loadState().bytes, tape: loadTape() }, pageSize());
    if (location.protocol !== "file:" && window.Worker && canvas.transferControlToOffscreen) {
      try {
        const worker = new Worker("worker.js");
        const offscreen = canvas.transferControlToOffscreen();
        worker.onmessage = (e) => onMessage(e.data);
        worker.onerror = (e) => failed(e.message || "the calculator's worker did not start");
        start.canvas = offscreen;
        worker.postMessage(start, [offscreen]);
        status.worker = true;
        return { deliver: (m) => worker.postMessage(m), end: () => worker.terminate() };
      } catch (e) {
        console.warn("quillix: no worker, the calculator runs on the page:", e);
      }
    }
    let ended = false;
    const receive = window.quillixCalculator((m) => {
      if (!ended) onMessage(m);
    });
    start.canvas = canvas;
    receive(start);
    return {
      deliver: (m) => {
        if (!ended) receive(m);
      },
      end: () => (ended = true),
    };
  }

  function loadScripts(names) {
    return names.reduce(
      (done, name) =>
        done.then(
          () =>
            new Promise((resolve, reject) => {
              const s = document.createElement("script");
              s.src = name;
              s.onload = resolve;
              s.onerror = () => reject(new Error("cannot load " + name));
              document.head.appendChild(s);
            })
        ),
      Promise.resolve()
    );
  }

  // Whether a page point lies on the face's key at a cell (with a finger's
  // reach around it).
  function onKey(x, y, column, row) {
    const key = status.keys.find((k) => k.column === column && k.row === row);
    if (!key) return false;
    const origin = status.origin();
    const reach = 8;
    return (
      Math.abs(x - origin.x - key.x) <= key.width / 2 + reach && Math.abs(y - origin.y - key.y) <= key.height / 2 + reach
    );
  }

  // Every pointer goes to the calculator with its own id: the calculator
  // decides what a second finger does. A tap that will paste X (the
  // back-arrow key after RCL g) first reads the clipboard, within its
  // gesture; the tap and the events after it wait for the text, and a
  // paste the user cancels drops the tap.
  const PASTE_KEY = [5, 2];
  function listenToPointers(sendNow) {
    const down = new Set();
    let gate = null;
    const dropped = new Set();
    const send = (m) => {
      if (!gate) return sendNow(m);
      gate = gate.then(() => {
        if (dropped.has(m.pointer)) {
          if (m.type === "pointerup") dropped.delete(m.pointer);
          return;
        }
        sendNow(m);
      });
    };
    // A mouse's press is a gesture; a finger's is one only as it lifts:
    // its read begins then.
    const readLater = new Map(); // pointer -> the read to begin as it lifts
    const readForPaste = (pointer, now) => {
      let readDone;
      const mine = (gate || Promise.resolve()).then(() => new Promise((resolve) => (readDone = resolve)));
      gate = mine;
      mine.then(() => {
        if (gate === mine) gate = null;
      });
      const begin = () =>
        window.quillixPaste.read().then((text) => {
          if (text === null) dropped.add(pointer);
          else sendNow({ type: "clipboard", text: text });
          readDone();
        });
      if (now) begin();
      else readLater.set(pointer, begin);
    };
    const at = (e) => {
      const box = stageBox();
      const density = window.devicePixelRatio || 1;
      const y = (e.clientY - box.top) * density;
      return { x: Math.floor((e.clientX - box.left) * density), y: Math.floor(face.y + faceY(y - canvasTop())) };
    };
    stage.addEventListener("pointerdown", (e) => {
      if (e.pointerType === "mouse" && e.button !== 0) return;
      down.add(e.pointerId);
      stage.setPointerCapture(e.pointerId);
      // What a person feels: when the calculator took this tap, and when a
      // run it stopped was over, from the pointer's own time. (Without a
      // worker the answer comes before send returns.)
      status.felt = { at: e.timeStamp, seq: status.sent + 1, answered: null, stopped: null };
      if (status.pasteArmed && window.quillixPaste && onKey(e.clientX, e.clientY, ...PASTE_KEY)) {
        readForPaste(e.pointerId, e.pointerType === "mouse");
      }
      send(Object.assign({ type: "pointerdown", pointer: e.pointerId }, at(e)));
      e.preventDefault();
    });
    const up = (e) => {
      if (!down.delete(e.pointerId)) return;
      if (readLater.has(e.pointerId)) {
        const begin = readLater.get(e.pointerId);
        readLater.delete(e.pointerId);
        if (e.type === "pointercancel") dropped.add(e.pointerId);
        begin();
      }
      send({ type: "pointerup", pointer: e.pointerId });
    };
    stage.addEventListener("pointerup", up);
    stage.addEventListener("pointercancel", up);
    stage.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  // The keyboard map's names: the character the key gives (letters in lower
  // case), or the key's own name.
  const NAMED_KEYS = ["Enter", "Backspace", "Escape", "F1"];
  const ARROWS = { ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down" };
  function keyName(e) {
    if (e.key === " ") return "Space";
    if (NAMED_KEYS.includes(e.key)) return e.key;
    if (ARROWS[e.key]) return ARROWS[e.key];
    if (e.key.length === 1) return e.key.toLowerCase();
    return null;
  }

  // The chords a key event may be, as the keyboard map writes them.
  function chordsOf(name, e) {
    if (!e.ctrlKey) return [name];
    const upper = name.toUpperCase();
    return e.shiftKey ? ["Ctrl+Shift+" + upper, "Ctrl+" + upper] : ["Ctrl+" + upper];
  }

  // The menu, a notice and a question keep their keys (Enter, the arrows)
  // from the calculator.
  const ownKeys = (target) => Boolean(target && target.closest && target.closest("[data-own-keys]"));

  function listenToKeys(send) {
    const keyIds = new Map(); // e.code -> the number the calculator tells keys apart by
    const keyId = (code) => {
      if (!keyIds.has(code)) keyIds.set(code, keyIds.size + 1);
      return keyIds.get(code);
    };
    let pasteShift = false;
    window.addEventListener("keydown", (e) => {
      if (e.altKey || e.metaKey) return;
      // The menu and the panels have keys of their own (the menu's arrows, a
      // slider's arrows); Escape in a panel closes it.
      if (e.target && e.target.closest && !e.target.closest("#menu") && e.target.closest("#panel")) {
        if (e.key === "Escape") document.getElementById("panel-close").click();
        return;
      }
      if (ownKeys(e.target)) return;
      const name = keyName(e);
      if (!name) return;
      const candidates = chordsOf(name, e);
      if (candidates.some((c) => chords.paste.has(c))) {
        // The browser's paste event follows with the text.
        pasteShift = e.shiftKey;
        return;
      }
      if (!candidates.some((c) => chords.key.has(c))) return;
      e.preventDefault();
      if (e.repeat) return;
      send({ type: "keydown", name: name, ctrl: e.ctrlKey, shift: e.shiftKey, key: keyId(e.code) });
    });
    window.addEventListener("keyup", (e) => {
      if (keyIds.has(e.code)) send({ type: "keyup", key: keyId(e.code) });
    });
    window.addEventListener("blur", () => send({ type: "keyboardlost" }));
    document.addEventListener("paste", (e) => {
      if (ownKeys(e.target)) return;
      const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
      send({ type: "clipboard", text: text });
      // The paste as the chord that asks for it, whatever started it.
      send({ type: "keydown", name: "v", ctrl: true, shift: pasteShift, key: -1 });
      send({ type: "keyup", key: -1 });
      pasteShift = false;
      e.preventDefault();
    });
  }

  // The face's paste key reads what the page last saw on the clipboard:
  // where the browser lets the page read it, it is read whenever the page
  // comes back into view.
  function listenToClipboard(send) {
    const look = () => {
      if (!navigator.clipboard || !navigator.clipboard.readText || !navigator.permissions) return;
      navigator.permissions
        .query({ name: "clipboard-read" })
        .then((p) => (p.state === "granted" ? navigator.clipboard.readText() : null))
        .then((text) => {
          if (typeof text === "string") send({ type: "clipboard", text: text });
        })
        .catch(() => {});
    };
    window.addEventListener("focus", look);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") look();
    });
    look();
  }

  function run() {
    status.owner = true;
    message.hidden = true;
    canvas.hidden = false;
    const calculator = startCalculator();
    const send = (m) => {
      m.seq = ++status.sent;
      calculator.deliver(m);
      return m.seq;
    };
    listenToPointers(send);
    listenToKeys(send);
    access.connect(send);
    around.connect(send, () => window.open("quillix.html", "_blank", "noopener"));
    listenToClipboard(send);
    // A message whose answer the page waits for.
    const request = (m) => {
      const seq = send(m);
      return new Promise((resolve) => waitingFor.set(seq, resolve));
    };
    // A phone ends a tab in the background without an unload event: what
    // is unsaved goes to storage as the page leaves the screen.
    const saveNow = () =>
      request({ type: "save" }).then(() => {
        // The calculator saves only what changed: what the storage
        // refused before is tried again here.
        if (unsaved) saveState(unsaved);
      });
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") saveNow();
    });
    window.addEventListener("pagehide", saveNow);
    // The page's size as it changes (turned phone, resized window, zoom),
    // and once more should the first look have come before the page's layout.
    let sized = "";
    const resize = () => {
      const size = pageSize();
      const key = [size.width, size.height, size.density].join("x");
      if (key === sized) return;
      sized = key;
      send(Object.assign({ type: "resize" }, size));
    };
    window.addEventListener("resize", resize);
    if (window.ResizeObserver) new ResizeObserver(resize).observe(stage);
    if (window.quillixWake) window.quillixWake.addToMenu();
    if (window.quillixPrograms) {
      status.programs = window.quillixPrograms.start({ request }).catch((e) => console.error("quillix:", e));
    }
    return {
      // Another tab takes over: what is unsaved is saved first, then this
      // calculator ends.
      giveUp: () =>
        saveNow().then(() => {
          status.owner = false;
          calculator.end();
        }),
    };
  }

  // One tab owns the state at a time (Web Locks); a second tab asks the
  // owner to save and end (a BroadcastChannel), then starts from what it
  // saved.
  function ownTheState() {
    if (!navigator.locks || !window.BroadcastChannel) {
      run();
      return;
    }
    const channel = new BroadcastChannel(OWNER_LOCK);
    let running = null;
    let release = null;
    channel.onmessage = (e) => {
      if (e.data !== "take-over" || !running) return;
      running.giveUp().then(() => {
        running = null;
        showMessage("Quillix is now open in another tab.", {
          label: "Use it here",
          run: () => {
            sessionStorage.setItem(TAKE_OVER_KEY, "1");
            location.reload();
          },
        });
        release();
      });
    };
    const hold = () => {
      running = run();
      return new Promise((resolve) => (release = resolve));
    };
    // The owner is asked to let go; this tab's request, waiting already,
    // then gets the state as soon as the owner has saved.
    const askOwner = () => {
      showMessage("Taking over from the other tab…");
      channel.postMessage("take-over");
    };
    if (sessionStorage.getItem(TAKE_OVER_KEY)) {
      sessionStorage.removeItem(TAKE_OVER_KEY);
      askOwner();
      navigator.locks.request(OWNER_LOCK, hold);
      return;
    }
    navigator.locks.request(OWNER_LOCK, { ifAvailable: true }, (lock) => {
      if (lock) return hold();
      showMessage("Quillix is open in another tab. Its work is kept there.", {
        label: "Use it here",
        run: askOwner,
      });
      // A tab that is closing lets go without being asked: this one starts
      // then.
      navigator.locks.request(OWNER_LOCK, hold);
      return null;
    });
  }

  function main() {
    if (forcedLayout < 0) document.body.classList.add("with-menu");
    if (location.protocol.startsWith("http")) {
      // A page from disk may not read its manifest; a served one is installable.
      const manifest = document.createElement("link");
      manifest.rel = "manifest";
      manifest.href = "manifest.webmanifest";
      document.head.appendChild(manifest);
    }
    // Once the face is up: the service worker's install then finds the
    // calculator's files in the browser's cache instead of fetching them
    // beside the page.
    if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
      whenReady.then(() => navigator.serviceWorker.register("service-worker.js")).catch(() => {});
    }
    ownTheState();
  }

  window.addEventListener("error", (e) => {
    if (!status.ready) failed(e.message || "a script failed");
  });
  const needsScripts = location.protocol === "file:" || !window.Worker || !canvas.transferControlToOffscreen;
  if (needsScripts) {
    // From disk the page may not fetch the WebAssembly beside it: the
    // module with it inside.
    const module = location.protocol === "file:" ? "quillix-single.js" : "quillix.js";
    loadScripts(["fonts.js", "drawing.js", module, "calculator.js"]).then(main, (e) => failed(String(e.message || e)));
  } else {
    main();
  }
})();
