// The page around the calculator: it sizes the canvas to the page at the
// screen's density, turns pointer events into the pen (one pointer at a
// time) and key events into the PC keyboard's names, serves the clipboard,
// keeps the state file's bytes in the browser's storage, and opens the guide.
// The calculator itself runs in a Web Worker, or here when none can start.
(function () {
  "use strict";
  const STATE_KEY = "quillix-state";
  const canvas = document.getElementById("face");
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
  });

  function loadState() {
    try {
      const text = localStorage.getItem(STATE_KEY);
      if (!text) return null;
      return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch (e) {
      return null;
    }
  }

  function saveState(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    try {
      localStorage.setItem(STATE_KEY, btoa(text));
      status.saves += 1;
    } catch (e) {
      console.warn("quillix: the state could not be kept:", e);
    }
  }

  function pageSize() {
    return {
      width: window.innerWidth || document.documentElement.clientWidth,
      height: window.innerHeight || document.documentElement.clientHeight,
      density: window.devicePixelRatio || 1,
      layout: forcedLayout,
    };
  }

  function onMessage(m) {
    switch (m.type) {
      case "ready":
        status.ready = true;
        // The face was painted before the module said so: the next frame
        // shows it.
        requestAnimationFrame(() => {
          if (status.firstFrame === null) status.firstFrame = performance.now();
        });
        break;
      case "size": {
        const density = window.devicePixelRatio || 1;
        canvas.style.width = m.width / density + "px";
        canvas.style.height = m.height / density + "px";
        break;
      }
      case "display":
        status.display = m.text;
        status.busy = m.busy;
        status.slices = m.slices;
        break;
      case "done":
        status.done = m.seq;
        break;
      case "run":
        status.runMilliseconds = m.milliseconds;
        break;
      case "press":
        status.press = m.cell;
        break;
      case "keys":
        status.keys = m.keys;
        break;
      case "state":
        saveState(m.bytes);
        break;
      case "copy":
        status.lastCopy = m.text;
        if (navigator.clipboard) navigator.clipboard.writeText(m.text).catch(() => {});
        break;
      case "help":
        window.open("quillix.html", "_blank", "noopener");
        break;
      case "failed":
        console.error("quillix:", m.text);
        break;
    }
  }

  // The calculator in a worker, drawing into the canvas handed over; or,
  // where no worker starts (a page from disk), on this page.
  function startCalculator() {
    const start = Object.assign({ type: "start", state: loadState() }, pageSize());
    if (location.protocol !== "file:" && window.Worker && canvas.transferControlToOffscreen) {
      try {
        const worker = new Worker("worker.js");
        const offscreen = canvas.transferControlToOffscreen();
        worker.onmessage = (e) => onMessage(e.data);
        start.canvas = offscreen;
        worker.postMessage(start, [offscreen]);
        status.worker = true;
        return (m) => worker.postMessage(m);
      } catch (e) {
        console.warn("quillix: no worker, the calculator runs on the page:", e);
      }
    }
    const receive = window.quillixCalculator((m) => onMessage(m));
    start.canvas = canvas;
    receive(start);
    return receive;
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
              s.onerror = reject;
              document.head.appendChild(s);
            })
        ),
      Promise.resolve()
    );
  }

  // The pen: the first pointer down until it goes up; others are ignored.
  function listenToPointers(send) {
    let pen = null;
    canvas.addEventListener("pointerdown", (e) => {
      if (pen !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
      pen = e.pointerId;
      canvas.setPointerCapture(e.pointerId);
      const r = canvas.getBoundingClientRect();
      send({ type: "pointerdown", x: e.clientX - r.left, y: e.clientY - r.top });
      e.preventDefault();
    });
    const up = (e) => {
      if (e.pointerId !== pen) return;
      pen = null;
      send({ type: "pointerup" });
    };
    canvas.addEventListener("pointerup", up);
    canvas.addEventListener("pointercancel", up);
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  // The keyboard map's names: the character the key gives (letters in lower
  // case), or the key's own name.
  const NAMED_KEYS = ["Enter", "Backspace", "Escape", "F1"];
  function keyName(e) {
    if (e.key === " ") return "Space";
    if (NAMED_KEYS.includes(e.key)) return e.key;
    if (e.key.length === 1) return e.key.toLowerCase();
    return null;
  }

  function listenToKeys(send) {
    let held = null;
    window.addEventListener("keydown", (e) => {
      if (e.altKey || e.metaKey || e.repeat) return;
      const name = keyName(e);
      if (!name) return;
      // Ctrl+V comes as the paste event, with the text; the browser's own
      // zoom keys stay the browser's.
      if (e.ctrlKey && (name === "v" || name === "=" || name === "+" || name === "-" || name === "0")) {
        return;
      }
      e.preventDefault();
      if (held !== null) return;
      held = e.code;
      send({ type: "keydown", name: name, ctrl: e.ctrlKey, shift: e.shiftKey });
    });
    window.addEventListener("keyup", (e) => {
      if (e.code !== held) return;
      held = null;
      send({ type: "keyup" });
    });
    window.addEventListener("blur", () => {
      if (held === null) return;
      held = null;
      send({ type: "keyup" });
    });
    document.addEventListener("paste", (e) => {
      const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
      send({ type: "paste", text: text });
      e.preventDefault();
    });
  }

  function main() {
    const deliver = startCalculator();
    const send = (m) => {
      m.seq = ++status.sent;
      deliver(m);
    };
    listenToPointers(send);
    listenToKeys(send);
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
    if (window.ResizeObserver) new ResizeObserver(resize).observe(document.documentElement);
    if (location.protocol.startsWith("http")) {
      // A page from disk may not read its manifest; a served one is installable.
      const manifest = document.createElement("link");
      manifest.rel = "manifest";
      manifest.href = "manifest.webmanifest";
      document.head.appendChild(manifest);
    }
    if ("serviceWorker" in navigator && location.protocol.startsWith("http")) {
      navigator.serviceWorker.register("service-worker.js").catch(() => {});
    }
  }

  const needsScripts = location.protocol === "file:" || !window.Worker || !canvas.transferControlToOffscreen;
  if (needsScripts) {
    loadScripts(["fonts.js", "drawing.js", "quillix.js", "calculator.js"]).then(main);
  } else {
    main();
  }
})();
