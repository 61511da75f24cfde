// Short notices at the foot of the page, read out by screen readers: what
// was done, with a button for what may follow (an undo), and questions
// that wait for the user's answer.
(function () {
  "use strict";
  const box = document.createElement("div");
  box.id = "notice";
  box.setAttribute("role", "status");
  box.setAttribute("aria-live", "polite");
  box.dataset.ownKeys = "";
  box.hidden = true;
  box.addEventListener("pointerdown", (e) => e.stopPropagation());
  let timer = null;

  function attach() {
    document.body.appendChild(box);
  }
  if (document.body) attach();
  else document.addEventListener("DOMContentLoaded", attach);

  function buttonFor(action, done) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = action.label;
    button.addEventListener("click", () => {
      done();
      if (action.run) action.run();
    });
    return button;
  }

  function hide() {
    box.hidden = true;
    box.textContent = "";
    clearTimeout(timer);
  }

  window.quillixNotice = {
    // A notice that goes by itself after a while (longer with an action).
    tell(text, action) {
      hide();
      const words = document.createElement("span");
      words.textContent = text;
      box.appendChild(words);
      if (action) box.appendChild(buttonFor(action, hide));
      box.appendChild(buttonFor({ label: "\u00D7" }, hide)).setAttribute("aria-label", "Close");
      box.hidden = false;
      timer = setTimeout(hide, action ? 12000 : 6000);
    },
    hide: hide,
    // A question: resolves with the index of the answer chosen (Escape
    // chooses the last, which is the one that changes nothing).
    ask(text, answers) {
      hide();
      return new Promise((resolve) => {
        const dialog = document.createElement("dialog");
        dialog.className = "question";
        dialog.dataset.ownKeys = "";
        dialog.setAttribute("aria-label", "Quillix");
        dialog.addEventListener("pointerdown", (e) => e.stopPropagation());
        const words = document.createElement("p");
        words.textContent = text;
        dialog.appendChild(words);
        let answered = false;
        const answer = (i) => {
          if (answered) return;
          answered = true;
          dialog.close();
          dialog.remove();
          resolve(i);
        };
        answers.forEach((label, i) => dialog.appendChild(buttonFor({ label }, () => answer(i))));
        dialog.addEventListener("cancel", (e) => {
          e.preventDefault();
          answer(answers.length - 1);
        });
        document.body.appendChild(dialog);
        dialog.showModal();
      });
    },
  };
})();
