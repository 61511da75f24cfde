// The page's menu: a button in the corner of the page and the list it
// opens. Other parts of the page add their entries with
// quillixMenu.add({ id, label, run }); the menu keeps them in the order
// added. The keyboard works it as a menu: Enter or Space opens it, the
// arrows move, Escape closes it and gives the focus back to the button.
(function () {
  "use strict";
  // A page that has its menu already (written in its HTML, with its own
  // handlers) keeps it: the entries are added to it.
  const given = document.getElementById("menu-button") && document.getElementById("menu");
  if (given) {
    const list = document.getElementById("menu");
    window.quillixMenu = {
      add({ id, label, run }) {
        const item = document.createElement("button");
        item.type = "button";
        item.setAttribute("role", "menuitem");
        if (id) item.id = "menu-" + id;
        item.textContent = label;
        item.addEventListener("click", () => {
          list.hidden = true;
          document.getElementById("menu-button").setAttribute("aria-expanded", "false");
          run();
        });
        list.appendChild(item);
        return item;
      },
      close: () => (list.hidden = true),
    };
    return;
  }
  const button = document.createElement("button");
  button.id = "menu-button";
  button.type = "button";
  button.setAttribute("aria-label", "Menu");
  button.setAttribute("aria-haspopup", "menu");
  button.setAttribute("aria-expanded", "false");
  button.setAttribute("aria-controls", "menu");
  button.dataset.ownKeys = "";
  button.textContent = "\u22EE";
  const list = document.createElement("div");
  list.id = "menu";
  list.setAttribute("role", "menu");
  list.setAttribute("aria-label", "Quillix");
  list.dataset.ownKeys = "";
  list.hidden = true;

  const items = () => [...list.querySelectorAll('[role^="menuitem"]')];

  function close(returnFocus) {
    if (list.hidden) return;
    list.hidden = true;
    button.setAttribute("aria-expanded", "false");
    if (returnFocus) button.focus();
  }

  function open() {
    list.hidden = false;
    button.setAttribute("aria-expanded", "true");
    const first = items()[0];
    if (first) first.focus();
  }

  button.addEventListener("click", () => (list.hidden ? open() : close(true)));
  // The calculator takes the pointers of the page: the menu's are its own.
  for (const element of [button, list]) {
    element.addEventListener("pointerdown", (e) => e.stopPropagation());
  }
  list.addEventListener("keydown", (e) => {
    const all = items();
    const at = all.indexOf(document.activeElement);
    const moveTo = (i) => all[(i + all.length) % all.length].focus();
    if (e.key === "Escape") close(true);
    else if (e.key === "ArrowDown") moveTo(at + 1);
    else if (e.key === "ArrowUp") moveTo(at - 1);
    else if (e.key === "Home") moveTo(0);
    else if (e.key === "End") moveTo(all.length - 1);
    else if (e.key === "Tab") close(false);
    else return;
    e.preventDefault();
  });
  document.addEventListener("pointerdown", (e) => {
    if (!list.contains(e.target) && e.target !== button) close(false);
  });

  window.quillixMenu = {
    // An entry: `run` is called on its choice, within the user's gesture
    // (sharing and the clipboard need one).
    add({ id, label, run }) {
      const item = document.createElement("button");
      item.type = "button";
      item.setAttribute("role", "menuitem");
      item.tabIndex = -1;
      if (id) item.id = "menu-" + id;
      item.textContent = label;
      item.addEventListener("click", () => {
        close(true);
        run();
      });
      list.appendChild(item);
      return item;
    },
    close: () => close(false),
  };

  function attach() {
    document.body.appendChild(button);
    document.body.appendChild(list);
  }
  if (document.body) attach();
  else document.addEventListener("DOMContentLoaded", attach);
})();
