// The clipboard's text for the face's paste key, read on the key's tap
// (a user gesture, so that a phone's browser asks the user rather than
// refusing); where the browser refuses all the same, a small paste box
// takes the text from the user's own paste.
(function () {
  "use strict";

  // The box: a text field, Paste and Cancel. Resolves with the text, or
  // null when cancelled.
  function pasteBox() {
    return new Promise((resolve) => {
      const dialog = document.createElement("dialog");
      dialog.className = "question paste-box";
      dialog.dataset.ownKeys = "";
      dialog.addEventListener("pointerdown", (e) => e.stopPropagation());
      const form = document.createElement("form");
      form.method = "dialog";
      const label = document.createElement("label");
      label.textContent = "The browser keeps its clipboard from the page. Paste the number here:";
      const field = document.createElement("input");
      field.type = "text";
      field.inputMode = "decimal";
      field.autocomplete = "off";
      field.id = "paste-text";
      label.htmlFor = field.id;
      const paste = document.createElement("button");
      paste.value = "paste";
      paste.textContent = "Paste";
      const cancel = document.createElement("button");
      cancel.value = "cancel";
      cancel.type = "button";
      cancel.textContent = "Cancel";
      cancel.addEventListener("click", () => dialog.close("cancel"));
      form.append(label, field, paste, cancel);
      dialog.appendChild(form);
      dialog.addEventListener("close", () => {
        dialog.remove();
        resolve(dialog.returnValue === "paste" ? field.value : null);
      });
      document.body.appendChild(dialog);
      dialog.showModal();
      field.focus();
    });
  }

  window.quillixPaste = {
    // Within the tap's gesture: the clipboard's text, else the box's.
    read() {
      const reading =
        navigator.clipboard && navigator.clipboard.readText
          ? navigator.clipboard.readText()
          : Promise.reject(new Error("no clipboard"));
      return reading.then(
        (text) => text,
        () => pasteBox()
      );
    },
  };
})();
