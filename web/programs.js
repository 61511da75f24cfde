// Programs in and out of the page: shared (as a text file where the
// browser can share files, else as a link copied), saved as a .txt, opened
// from a .txt (the menu's file input, or a file dropped on the page),
// copied and pasted, and opened from a program link: the page's address
// with "#program=" and the listing in base64url. The calculator reads and
// writes the listings and the links (keys/program_link.h); a program that
// replaces another can be taken back.
(function () {
  "use strict";
  const FILE_NAME = "quillix-program.txt";
  let calculator = null; // { request(message) -> Promise of the result }

  const tell = (text, action) => window.quillixNotice.tell(text, action);
  const lines = (n) => (n === 1 ? "1 line" : n + " lines");

  function program() {
    return calculator.request({ type: "program" });
  }

  // The page's address without its query's test options or its fragment.
  function linkOf(fragment) {
    return location.href.split("#")[0] + "#" + fragment;
  }

  // Loads a listing (or a link's); says what happened, with an undo when a
  // program was replaced.
  async function load(text, { link = false, from = "the file" } = {}) {
    const before = await program();
    const error = await calculator.request({ type: "load-program", text: text, link: link });
    if (error) {
      tell("The program in " + from + " cannot be loaded: " + error + ". Program memory is unchanged.");
      return false;
    }
    const now = await program();
    const loaded = "Program loaded from " + from + ": " + lines(now.steps) + ".";
    if (before.steps === 0) {
      tell(loaded);
    } else {
      tell(loaded + " It replaced a program of " + lines(before.steps) + ".", {
        label: "Undo",
        run: async () => {
          if (await calculator.request({ type: "undo-load" })) tell("The previous program is back.");
        },
      });
    }
    return true;
  }

  // A link's program: at once into an empty memory; asked first when it
  // would replace one. The address bar loses the link either way, so that
  // a reload does not load it again.
  async function openLink() {
    if (!/(^#|&)program=/.test(location.hash)) return;
    const hash = location.hash;
    history.replaceState(null, "", location.pathname + location.search);
    const before = await program();
    const problem = await calculator.request({ type: "load-program", text: hash, link: true, check: true });
    if (problem) {
      tell("The program in the link cannot be loaded: " + problem + ". Program memory is unchanged.");
      return;
    }
    if (before.steps > 0) {
      const choice = await window.quillixNotice.ask(
        "This link holds a program. Open it in place of the program in memory (" + lines(before.steps) + ")?",
        ["Open the link's program", "Keep mine"]
      );
      if (choice !== 0) {
        tell("The link's program was not opened; yours is kept.");
        return;
      }
    }
    await load(hash, { link: true, from: "the link" });
  }

  async function share() {
    const p = await program();
    if (p.steps === 0) {
      tell("Program memory is empty: there is nothing to share.");
      return;
    }
    const file = window.File ? new File([p.listing], FILE_NAME, { type: "text/plain" }) : null;
    if (file && navigator.canShare && navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: "Quillix program" });
      } catch (e) {
        if (e.name !== "AbortError") tell("The program could not be shared (" + e.message + ").");
      }
      return;
    }
    const link = linkOf(p.fragment);
    try {
      await navigator.clipboard.writeText(link);
      window.quillixPage.lastShared = link;
      tell("A link to the program (" + lines(p.steps) + ") is copied: paste it where you share it.");
    } catch (e) {
      window.quillixNotice.ask("Copy this link to share the program:\n" + link, ["Done"]);
    }
  }

  async function save() {
    const p = await program();
    if (p.steps === 0) {
      tell("Program memory is empty: there is nothing to save.");
      return;
    }
    const url = URL.createObjectURL(new Blob([p.listing], { type: "text/plain;charset=utf-8" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = FILE_NAME;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  async function copy() {
    const p = await program();
    try {
      await navigator.clipboard.writeText(p.listing);
      tell(p.steps ? "The program's listing is copied (" + lines(p.steps) + ")." : "Program memory is empty.");
    } catch (e) {
      tell("The clipboard refused the listing (" + e.message + ").");
    }
  }

  // A listing or a program link from the clipboard replaces the program.
  async function paste() {
    let text;
    try {
      text = await navigator.clipboard.readText();
    } catch (e) {
      tell("The browser did not let the page read the clipboard. In program mode, Ctrl+Shift+V pastes a listing.");
      return;
    }
    const link = /#(.*&)?program=/.test(text.trim()) && !/\n/.test(text.trim());
    await load(link ? text.trim() : text, { link: link, from: "the clipboard" });
  }

  const picker = document.createElement("input");
  picker.type = "file";
  picker.id = "program-file";
  picker.accept = ".txt,text/plain";
  picker.hidden = true;
  picker.addEventListener("change", async () => {
    const file = picker.files && picker.files[0];
    picker.value = "";
    if (file) await loadFile(file);
  });

  async function loadFile(file) {
    if (file.size > 1 << 20) {
      tell(file.name + " is larger than any listing; program memory is unchanged.");
      return;
    }
    await load(await file.text(), { from: file.name });
  }

  // A file dropped anywhere on the page; a link dropped (a program link
  // from another tab) loads as the link.
  function listenToDrops() {
    window.addEventListener("dragover", (e) => {
      e.preventDefault();
      e.dataTransfer.dropEffect = "copy";
    });
    window.addEventListener("drop", async (e) => {
      e.preventDefault();
      const data = e.dataTransfer;
      if (data.files && data.files.length) {
        await loadFile(data.files[0]);
        return;
      }
      const uri = (data.getData("text/uri-list") || data.getData("text/plain") || "").trim();
      if (/#(.*&)?program=/.test(uri)) await load(uri, { link: true, from: "the link" });
      else if (uri) await load(uri, { from: "the dropped text" });
    });
  }

  window.quillixPrograms = {
    // The calculator has started: the menu's entries, drops, and the link
    // the page was opened with.
    start(connection) {
      calculator = connection;
      const menu = window.quillixMenu;
      menu.add({ id: "share-program", label: "Share program…", run: share });
      menu.add({ id: "save-program", label: "Save program as .txt", run: save });
      menu.add({ id: "open-program", label: "Open program (.txt)…", run: () => picker.click() });
      menu.add({ id: "copy-program", label: "Copy program", run: copy });
      menu.add({ id: "paste-program", label: "Paste program", run: paste });
      document.body.appendChild(picker);
      listenToDrops();
      window.addEventListener("hashchange", openLink);
      return openLink();
    },
  };
})();
