// The calculator's own thread: the module, its drawing and fonts, and the
// calculator's side of the page (calculator.js), drawing into the page's
// canvas handed over as an OffscreenCanvas.
importScripts("fonts.js", "drawing.js", "quillix.js", "calculator.js");
const receive = self.quillixCalculator((message) => self.postMessage(message));
self.onmessage = (event) => receive(event.data);
