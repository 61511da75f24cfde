// A phone's long runs: the screen kept awake while a program runs (the
// Screen Wake Lock), let go when it ends; and, when the user asks for it
// in the menu, a short vibration as a key is pressed.
(function () {
  "use strict";
  const VIBRATE_KEY = "quillix-vibrate";
  let running = false;
  let lock = null;
  let asking = null;

  function hold() {
    if (lock || asking || !navigator.wakeLock || document.visibilityState !== "visible") return;
    asking = navigator.wakeLock
      .request("screen")
      .then((sentinel) => {
        asking = null;
        if (!running) {
          sentinel.release();
          return;
        }
        lock = sentinel;
        lock.addEventListener("release", () => {
          if (lock === sentinel) lock = null;
        });
      })
      .catch(() => (asking = null));
  }

  function letGo() {
    if (lock) lock.release().catch(() => {});
    lock = null;
  }

  // The browser lets go of the lock when the page is hidden: it is taken
  // again on the page's return while the run goes on.
  document.addEventListener("visibilitychange", () => {
    if (running && document.visibilityState === "visible") hold();
  });

  let vibrate = false;
  try {
    vibrate = localStorage.getItem(VIBRATE_KEY) === "1";
  } catch (e) {
    vibrate = false;
  }

  window.quillixWake = {
    running(now) {
      running = Boolean(now);
      if (running) hold();
      else letGo();
    },
    held: () => lock !== null,
    // A key went down on the face.
    pressed() {
      if (vibrate && navigator.vibrate) navigator.vibrate(12);
    },
  };

  function label() {
    return vibrate ? "Vibrate on key press: on" : "Vibrate on key press: off";
  }
  function addToMenu() {
    if (!window.quillixMenu || !("vibrate" in navigator)) return;
    const item = window.quillixMenu.add({
      id: "vibrate",
      label: label(),
      run: () => {
        vibrate = !vibrate;
        try {
          localStorage.setItem(VIBRATE_KEY, vibrate ? "1" : "0");
        } catch (e) {
          // Kept for this visit only.
        }
        item.textContent = label();
        item.setAttribute("aria-checked", String(vibrate));
      },
    });
    item.setAttribute("role", "menuitemcheckbox");
    item.setAttribute("aria-checked", String(vibrate));
  }
  window.quillixWake.addToMenu = addToMenu;
})();
