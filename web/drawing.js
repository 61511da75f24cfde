// The face's canvas operations on Canvas 2D, called by the module
// (src/shell/web/browser_canvas.cpp) with every pixel position worked out.
// Surface 0 is the canvas of the page; the others are pictures being painted.
// Text uses the fonts of fonts.js, placed by each font's Windows ascent and
// descent, as the desktop places it.
(function () {
  "use strict";
  const FAMILY = "QuillixTahoma, QuillixDejaVu";
  const surfaces = new Map();
  let nextSurface = 1;
  // Pictures uploaded once, by the content key the module gives them.
  const pictures = new Map();
  const PICTURES_KEPT = 64;

  function css(colour) {
    return "rgb(" + (colour & 255) + "," + ((colour >>> 8) & 255) + "," + ((colour >>> 16) & 255) + ")";
  }

  function context(surface) {
    return surfaces.get(surface).getContext("2d");
  }

  // The page's canvas may be taller than the face: its rows are then
  // spread apart. `spread` maps a face row y to the canvas row: pieces
  // [from, to) each moved down by `at - from` and stretched by `scale`
  // (1 where the face has keys, labels or the display; more in the plain
  // strips between them, whose one colour stretches unseen). Empty: the
  // face as it is.
  let spread = [];
  let pageBase = { width: 1, height: 1 };
  function spreadY(y) {
    for (const p of spread) if (y < p.to) return p.at + (Math.max(y, p.from) - p.from) * p.scale;
    const last = spread[spread.length - 1];
    return last ? last.at + (last.to - last.from) * last.scale + (y - last.to) : y;
  }
  // The pieces a span of face rows [y0, y1) falls into: each with its face
  // rows and its canvas rows.
  function piecesOf(y0, y1) {
    if (!spread.length) return [{ y0, y1, to0: y0, to1: y1 }];
    const out = [];
    for (const p of spread) {
      const a = Math.max(y0, p.from);
      const b = Math.min(y1, p.to);
      if (b > a) out.push({ y0: a, y1: b, to0: spreadY(a), to1: spreadY(a) + (b - a) * p.scale });
    }
    return out;
  }

  function metricsOf(bold) {
    return self.quillixFonts[bold ? "bold" : "regular"];
  }

  // The em, ascent and cell height in canvas pixels of a font of `height`
  // pixels (its cell's, or its characters').
  function layoutOf(height, cellHeight, bold) {
    const m = metricsOf(bold);
    const span = m.winAscent + m.winDescent;
    const em = cellHeight ? (height * m.unitsPerEm) / span : height;
    return {
      em: em,
      ascent: Math.round((m.winAscent * em) / m.unitsPerEm),
      cell: Math.round((span * em) / m.unitsPerEm),
    };
  }

  function fontOf(em, bold) {
    return (bold ? "bold " : "") + em + "px " + FAMILY;
  }

  // A canvas of the picture's pixels; the key images' red left out when
  // asked. Colours are 0x00BBGGRR, so the bytes are already R, G, B.
  function uploaded(key, heap, pointer, width, height, leaveOutRed) {
    const name = key + (leaveOutRed ? "r" : "");
    let canvas = pictures.get(name);
    if (canvas) {
      pictures.delete(name);
      pictures.set(name, canvas);
      return canvas;
    }
    const bytes = new Uint8ClampedArray(width * height * 4);
    bytes.set(heap.subarray(pointer, pointer + bytes.length));
    for (let i = 0; i < bytes.length; i += 4) {
      const red = leaveOutRed && bytes[i] === 255 && bytes[i + 1] === 0 && bytes[i + 2] === 0;
      bytes[i + 3] = red ? 0 : 255;
    }
    canvas = new OffscreenCanvas(width, height);
    canvas.getContext("2d").putImageData(new ImageData(bytes, width, height), 0, 0);
    pictures.set(name, canvas);
    if (pictures.size > PICTURES_KEPT) pictures.delete(pictures.keys().next().value);
    return canvas;
  }

  self.quillixDrawing = {
    // The page's canvas (a transferred OffscreenCanvas, or the element).
    setPageCanvas(canvas) {
      surfaces.set(0, canvas);
    },
    // A sized page canvas is announced to the page, which shows it at its
    // density.
    onPageResize: null,

    resize(surface, width, height) {
      const canvas = surfaces.get(surface);
      if (surface === 0) {
        pageBase = { width: Math.max(1, width), height: Math.max(1, height) };
        spread = [];
      }
      canvas.width = Math.max(1, width);
      canvas.height = Math.max(1, height);
      if (surface === 0 && this.onPageResize) this.onPageResize(canvas.width, canvas.height);
    },
    // The face's rows spread over a page canvas taller by the pieces' extra
    // rows (none: as the face is). The face is to be painted again after.
    setSpread(pieces) {
      spread = pieces;
      const canvas = surfaces.get(0);
      const height = pieces.length ? Math.round(spreadY(pageBase.height)) : pageBase.height;
      canvas.height = Math.max(1, height);
      if (this.onPageResize) this.onPageResize(canvas.width, canvas.height);
    },
    spreadY: (y) => spreadY(y),
    newSurface(width, height) {
      const id = nextSurface++;
      const canvas = new OffscreenCanvas(Math.max(1, width), Math.max(1, height));
      surfaces.set(id, canvas);
      // A picture starts black, as the desktop's do.
      const c = canvas.getContext("2d");
      c.fillStyle = "#000";
      c.fillRect(0, 0, canvas.width, canvas.height);
      return id;
    },
    readPixels(surface, heap, pointer) {
      const canvas = surfaces.get(surface);
      const data = context(surface).getImageData(0, 0, canvas.width, canvas.height).data;
      heap.set(data, pointer);
    },
    freeSurface(surface) {
      surfaces.delete(surface);
    },

    fillRect(surface, x0, y0, x1, y1, colour) {
      if (x1 <= x0 || y1 <= y0) return;
      const c = context(surface);
      c.fillStyle = css(colour);
      if (surface === 0 && spread.length) {
        const top = Math.round(spreadY(y0));
        c.fillRect(x0, top, x1 - x0, Math.round(spreadY(y1)) - top);
        return;
      }
      c.fillRect(x0, y0, x1 - x0, y1 - y0);
    },
    // Row by row, each row's corner cut rounded to whole pixels: the
    // desktop's rounded rectangle, without smoothing.
    fillRounded(surface, x0, y0, x1, y1, radius, colour) {
      if (surface === 0 && spread.length) {
        y1 = Math.round(spreadY(y1));
        y0 = Math.round(spreadY(y0));
      }
      const c = context(surface);
      c.fillStyle = css(colour);
      const r = Math.min(radius, (x1 - x0) / 2, (y1 - y0) / 2);
      for (let y = y0; y < y1; ++y) {
        const into = Math.min(y + 0.5 - y0, y1 - (y + 0.5));
        let inset = 0;
        if (into < r) {
          const d = r - into;
          inset = r - Math.sqrt(Math.max(0, r * r - d * d));
        }
        const cut = Math.round(inset);
        if (x1 - cut > x0 + cut) c.fillRect(x0 + cut, y, x1 - x0 - 2 * cut, 1);
      }
    },
    drawPicture(surface, key, heap, pointer, width, height, sx, sy, sw, sh, x0, y0, x1, y1,
                halfTurn, leaveOutRed) {
      if (x1 <= x0 || y1 <= y0) return;
      const picture = uploaded(key, heap, pointer, width, height, leaveOutRed);
      const c = context(surface);
      c.save();
      c.imageSmoothingEnabled = false;
      if (halfTurn) {
        c.translate(x1, y1);
        c.rotate(Math.PI);
        c.drawImage(picture, sx, sy, sw, sh, 0, 0, x1 - x0, y1 - y0);
      } else if (surface === 0 && spread.length) {
        // Piece by piece: the picture's rows of each piece to its canvas rows.
        const rowsPerPixel = sh / (y1 - y0);
        for (const p of piecesOf(y0, y1)) {
          const top = Math.round(p.to0);
          const bottom = Math.round(p.to1);
          if (bottom <= top) continue;
          c.drawImage(picture, sx, sy + (p.y0 - y0) * rowsPerPixel, sw, (p.y1 - p.y0) * rowsPerPixel,
            x0, top, x1 - x0, bottom - top);
        }
      } else {
        c.drawImage(picture, sx, sy, sw, sh, x0, y0, x1 - x0, y1 - y0);
      }
      c.restore();
    },
    drawText(surface, x, y, text, height, cellHeight, bold, turn, colour, opaque, background) {
      const layout = layoutOf(height, cellHeight, bold);
      const c = context(surface);
      c.save();
      c.font = fontOf(layout.em, bold);
      c.translate(x, surface === 0 && spread.length ? Math.round(spreadY(y)) : y);
      if (turn === 90) c.rotate(-Math.PI / 2);
      if (turn === 270) c.rotate(Math.PI / 2);
      if (opaque) {
        c.fillStyle = css(background);
        c.fillRect(0, 0, Math.ceil(c.measureText(text).width), layout.cell);
      }
      c.fillStyle = css(colour);
      c.textBaseline = "alphabetic";
      c.fillText(text, 0, layout.ascent);
      c.restore();
    },
    measureText(text, height, cellHeight, bold) {
      const c = context(0);
      c.save();
      c.font = fontOf(layoutOf(height, cellHeight, bold).em, bold);
      const width = c.measureText(text).width;
      c.restore();
      return width;
    },

    // Makes the fonts of fonts.js known to the scope that draws.
    loadFonts() {
      const f = self.quillixFonts;
      const bytes = (b64) => Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0)).buffer;
      const faces = [
        new FontFace("QuillixTahoma", bytes(f.regular.data), { weight: "400" }),
        new FontFace("QuillixTahoma", bytes(f.bold.data), { weight: "700" }),
        new FontFace("QuillixDejaVu", bytes(f.fallbackRegular.data), { weight: "400" }),
        new FontFace("QuillixDejaVu", bytes(f.fallbackBold.data), { weight: "700" }),
      ];
      return Promise.all(faces.map((face) => face.load())).then((loaded) => {
        const set = self.document ? self.document.fonts : self.fonts;
        for (const face of loaded) set.add(face);
      });
    },
  };
})();
