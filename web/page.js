// The page: takes a batch (a file's bytes, the editor's text, an example, a
// link's batch or lines typed in the console panel), runs the program in a
// worker (stervolr-worker.js) and shows what it wrote: the report as the
// DOS screen showed it (code page 437), the exit code and what it means,
// standard error line by line with the place of each in the batch, and the
// console's banner. The program's tables (its commands, code page 437, the
// exit codes) come from page-tables.js, written from the program's own at
// build time. Nothing leaves the page.
'use strict';

(function () {
  var TABLES = typeof STERVOLR_TABLES === 'undefined' ? null : STERVOLR_TABLES;
  var COMMANDS = TABLES ? TABLES.commands : [];

  // Code page 437, bytes 80h to FFh.
  var CP437_HIGH = TABLES ? TABLES.cp437UpperHalf.map(function (code) { return String.fromCharCode(code); }) : [];
  var CP437_BYTE = {};
  for (var i = 0; i < CP437_HIGH.length; i++) CP437_BYTE[CP437_HIGH[i]] = 0x80 + i;

  // The report as text: the bytes above 7Fh as their CP437 glyphs, CR LF as
  // a line end.
  function cp437Text(bytes) {
    var parts = [];
    for (var start = 0; start < bytes.length; start += 8192) {
      var piece = bytes.subarray(start, start + 8192);
      var chars = new Array(piece.length);
      for (var j = 0; j < piece.length; j++) {
        var b = piece[j];
        chars[j] = b < 0x80 ? String.fromCharCode(b) : CP437_HIGH[b - 0x80];
      }
      parts.push(chars.join(''));
    }
    return parts.join('');
  }

  function displayText(bytes) { return cp437Text(bytes).replace(/\r\n/g, '\n'); }

  // The editor's text as the batch's bytes: every line end (LF, CR LF or
  // CR) becomes CR LF, a character of code page 437 its byte, anything
  // else "?".
  function textBytes(text) {
    var normal = text.replace(/\r\n?/g, '\n').replace(/\n/g, '\r\n');
    var bytes = new Uint8Array(normal.length);
    var at = 0;
    for (var k = 0; k < normal.length; k++) {
      var code = normal.charCodeAt(k);
      if (code >= 0xd800 && code <= 0xdbff) k++;  // one "?" for a pair
      bytes[at++] = code < 0x80 ? code : CP437_BYTE[normal[k]] !== undefined ? CP437_BYTE[normal[k]] : 0x3f;
    }
    return bytes.subarray(0, at);
  }

  function base64Bytes(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var k = 0; k < raw.length; k++) bytes[k] = raw.charCodeAt(k);
    return bytes;
  }

  // The address's form of base64: "-" and "_" for "+" and "/", no "=".
  function base64UrlText(bytes) {
    var raw = [];
    for (var k = 0; k < bytes.length; k += 8192) {
      raw.push(String.fromCharCode.apply(null, bytes.subarray(k, k + 8192)));
    }
    return btoa(raw.join('')).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function base64UrlBytes(text) {
    var plain = text.replace(/-/g, '+').replace(/_/g, '/');
    while (plain.length % 4 !== 0) plain += '=';
    return base64Bytes(plain);
  }

  // An LF that no CR comes before: the program reads CR LF as the line end.
  function hasLoneLf(bytes) {
    for (var k = 0; k < bytes.length; k++) {
      if (bytes[k] === 0x0a && (k === 0 || bytes[k - 1] !== 0x0d)) return true;
    }
    return false;
  }

  function withCrLf(bytes) {
    var lone = 0;
    for (var k = 0; k < bytes.length; k++) if (bytes[k] === 0x0a && (k === 0 || bytes[k - 1] !== 0x0d)) lone++;
    var out = new Uint8Array(bytes.length + lone);
    var at = 0;
    for (k = 0; k < bytes.length; k++) {
      if (bytes[k] === 0x0a && (k === 0 || bytes[k - 1] !== 0x0d)) out[at++] = 0x0d;
      out[at++] = bytes[k];
    }
    return out;
  }

  var $ = function (id) { return document.getElementById(id); };
  var batchFile = $('batch-file');
  var batchText = $('batch-text');
  var lineNumbers = $('line-numbers');
  var lineMark = $('line-mark');
  var editorNote = $('editor-note');
  var batchSource = $('batch-source');
  var editText = $('edit-text');
  var convertCrLf = $('convert-crlf');
  var shareLink = $('share-link');
  var examples = $('examples');
  var solidDrawing = $('solid-drawing');
  var drawingCaption = $('drawing-caption');
  var commandReference = $('command-reference');
  var coprocessor = $('coprocessor');
  var coprocessorValue = $('coprocessor-value');
  var runButton = $('run');
  var stopButton = $('stop');
  var progress = $('progress');
  var status = $('status');
  var reportSection = $('report-section');
  var runSummary = $('run-summary');
  var exitCode = $('exit-code');
  var exitMeaning = $('exit-meaning');
  var errorLine = $('error-line');
  var report = $('report');
  var reportNote = $('report-note');
  var diagnostics = $('diagnostics');
  var banner = $('banner');
  var downloadReport = $('download-report');
  var downloadUtf8 = $('download-utf8');
  var copyReport = $('copy-report');
  var consoleStart = $('console-start');
  var consoleInput = $('console-input');
  var consoleStop = $('console-stop');
  var endBatch = $('end-batch');
  var consoleScreen = $('console-screen');
  var consoleAnnounce = $('console-announce');

  // ---------------------------------------------------------------------
  // The batch's commands as the program reads them: a command line, then
  // each measurement on a line of its own (empty or blank lines before a
  // measurement passed over, the rest of its line too); a code outside 1 to
  // 16 is passed over, code 12, a line that is no integer, or the end of
  // the text ends the batch. For the drawing at the cursor and the
  // report's blocks.

  function commandsOf(text) {
    var lines = text.split('\n');
    var found = [];
    var k = 0;
    while (k < lines.length) {
      var line = lines[k].replace(/\r$/, '');
      if (!/^ *[+-]?\d+$/.test(line)) break;
      var code = Number(line);
      if (code === TABLES.endOfBatch) break;
      if (code < 1 || code > COMMANDS.length) { k++; continue; }
      var count = COMMANDS[code - 1].measurements.length;
      var values = [];
      var at = k + 1;
      for (var m = 0; m < count; m++) {
        while (at < lines.length && /^[\x00-\x20]*$/.test(lines[at])) at++;
        values.push(at < lines.length ? parseFloat(lines[at]) : NaN);
        at++;
      }
      found.push({ code: code, first: k + 1, last: Math.max(k + 1, Math.min(at, lines.length)), values: values });
      k = at;
    }
    return found;
  }

  var commandsCache = { text: null, commands: [] };
  function editorCommands() {
    if (commandsCache.text !== batchText.value) {
      commandsCache.text = batchText.value;
      commandsCache.commands = TABLES ? commandsOf(batchText.value) : [];
    }
    return commandsCache.commands;
  }

  // ---------------------------------------------------------------------
  // Drawings of the solids, as SVG, labelled with the report's words for
  // each measurement; to the batch's proportions where they are sensible,
  // schematic otherwise.

  function escapeText(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }

  // The report's word for a measurement, and the measurement's own name
  // where it says more ("Height" of code 4 is its slant height).
  function labelOf(command, index) {
    var label = command.labels[index];
    var name = command.measurements[index];
    var words = label.toLowerCase().split(' ');
    var more = name.split(' ').some(function (word) { return words.indexOf(word) < 0; });
    return more ? label + ' (' + name + ')' : label;
  }

  function number(value) {
    return Math.abs(value) >= 1e6 || (value !== 0 && Math.abs(value) < 1e-3) ? value.toExponential(3) : String(+value.toFixed(4));
  }

  function Sketch(command, values) {
    this.command = command;
    this.values = values;
    this.parts = [];
  }
  Sketch.prototype.add = function (markup) { this.parts.push(markup); };
  Sketch.prototype.path = function (d, cls) { this.add('<path class="' + cls + '" d="' + d + '"/>'); };
  Sketch.prototype.text = function (x, y, words, anchor, cls) {
    this.add('<text x="' + x.toFixed(1) + '" y="' + y.toFixed(1) + '" text-anchor="' + (anchor || 'middle') + '"' +
             (cls ? ' class="' + cls + '"' : '') + '>' + escapeText(words) + '</text>');
  };
  // The measurement `index` from (x1, y1) to (x2, y2), its label at (lx, ly).
  Sketch.prototype.measure = function (index, x1, y1, x2, y2, lx, ly, anchor) {
    this.path('M' + x1.toFixed(1) + ' ' + y1.toFixed(1) + 'L' + x2.toFixed(1) + ' ' + y2.toFixed(1), 'measure');
    this.add('<circle class="measure-dot" cx="' + x1.toFixed(1) + '" cy="' + y1.toFixed(1) + '" r="2.5"/>');
    this.add('<circle class="measure-dot" cx="' + x2.toFixed(1) + '" cy="' + y2.toFixed(1) + '" r="2.5"/>');
    this.label(index, lx, ly, anchor);
  };
  Sketch.prototype.label = function (index, lx, ly, anchor) {
    var value = this.values[index];
    var words = labelOf(this.command, index) + (isFinite(value) ? ' ' + number(value) : '');
    this.add('<text class="label" data-measurement="' + index + '" x="' + lx.toFixed(1) + '" y="' + ly.toFixed(1) +
             '" text-anchor="' + (anchor || 'middle') + '">' + escapeText(words) + '</text>');
  };
  Sketch.prototype.svg = function (title) {
    return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 320 240" data-code="' + this.command.code +
      '" aria-hidden="true" focusable="false"><title>' + escapeText(title) + '</title>' + this.parts.join('') + '</svg>';
  };

  function pt(x, y) { return x.toFixed(1) + ' ' + y.toFixed(1); }

  // Lengths that fit the drawing: the batch's where each is positive and
  // none is more than six times another, else the defaults. Returns the
  // lengths and whether they are the batch's.
  function proportions(values, defaults, room) {
    var taken = values.length === defaults.length && values.every(function (v) { return isFinite(v) && v > 0; });
    if (taken) {
      var most = Math.max.apply(null, values);
      var least = Math.min.apply(null, values);
      taken = most / least <= 6;
    }
    var chosen = taken ? values : defaults;
    var scale = room / Math.max.apply(null, chosen);
    return { lengths: chosen.map(function (v) { return v * scale; }), scaled: taken };
  }

  function sidesOf(value) {
    return isFinite(value) && value === Math.floor(value) && value >= 3 && value <= 12 ? value : 6;
  }

  var DRAW = {};

  // Codes 2 and 8: a box; the front face is length by height, the width
  // goes back.
  DRAW.box = function (s) {
    var c = s.command.code;
    var order = c === 2 ? [2, 0, 1] : [0, 2, 1];  // indexes of length, height, width
    var p = proportions([s.values[order[0]], s.values[order[1]], s.values[order[2]]], [4, 2, 3], 150);
    var L = p.lengths[0], H = p.lengths[1], D = p.lengths[2] * 0.45;
    var x0 = 60, y0 = 200, dx = D, dy = -D * 0.8;
    s.path('M' + pt(x0, y0) + 'L' + pt(x0 + L, y0) + 'L' + pt(x0 + L, y0 - H) + 'L' + pt(x0, y0 - H) + 'Z', 'solid');
    s.path('M' + pt(x0, y0 - H) + 'L' + pt(x0 + dx, y0 - H + dy) + 'L' + pt(x0 + L + dx, y0 - H + dy) +
           'L' + pt(x0 + L, y0 - H) + 'Z', 'solid');
    s.path('M' + pt(x0 + L, y0) + 'L' + pt(x0 + L + dx, y0 + dy) + 'L' + pt(x0 + L + dx, y0 - H + dy) +
           'L' + pt(x0 + L, y0 - H) + 'Z', 'solid');
    s.path('M' + pt(x0, y0) + 'L' + pt(x0 + dx, y0 + dy) + 'L' + pt(x0 + L + dx, y0 + dy) +
           'M' + pt(x0 + dx, y0 + dy) + 'L' + pt(x0 + dx, y0 - H + dy), 'hidden-edge');
    s.measure(order[0], x0, y0 + 8, x0 + L, y0 + 8, x0 + L / 2, y0 + 26);
    s.measure(order[1], x0 - 8, y0, x0 - 8, y0 - H, x0 - 12, y0 - H / 2, 'end');
    s.measure(order[2], x0 + L + 8, y0, x0 + L + dx + 8, y0 + dy, x0 + L + dx / 2 + 14, y0 + dy / 2 + 8, 'start');
    return p.scaled;
  };

  // Codes 1 and 7: a prism on a right triangle, base and height its legs
  // (code 1 also names the third side, across from the right angle); the
  // prism's height goes back.
  DRAW.triangularPrism = function (s) {
    var p = proportions([s.values[0], s.values[1], s.values[2]], [3, 4, 8], 150);
    var B = p.lengths[0], T = p.lengths[1], D = p.lengths[2] * 0.45;
    var x0 = 70, y0 = 205, dx = D, dy = -D * 0.7;
    s.path('M' + pt(x0, y0) + 'L' + pt(x0 + B, y0) + 'L' + pt(x0, y0 - T) + 'Z', 'solid');
    s.path('M' + pt(x0 + B, y0) + 'L' + pt(x0 + B + dx, y0 + dy) + 'L' + pt(x0 + dx, y0 - T + dy) + 'L' + pt(x0, y0 - T) + 'Z', 'solid');
    s.path('M' + pt(x0, y0) + 'L' + pt(x0 + dx, y0 + dy) + 'L' + pt(x0 + B + dx, y0 + dy) +
           'M' + pt(x0 + dx, y0 + dy) + 'L' + pt(x0 + dx, y0 - T + dy), 'hidden-edge');
    s.path('M' + pt(x0, y0 - 10) + 'h10v10', 'hidden-edge');
    s.measure(0, x0, y0 + 8, x0 + B, y0 + 8, x0 + B / 2, y0 + 26);
    s.measure(1, x0 - 8, y0, x0 - 8, y0 - T, x0 - 12, y0 - T / 2, 'end');
    if (s.command.measurements.length === 4) {
      s.measure(3, x0 + 4, y0 - T + 4, x0 + B - 2, y0 - 4, x0 + B / 2 - 6, y0 - T / 2 - 6, 'end');
    }
    s.measure(2, x0 + B + 8, y0, x0 + B + dx + 8, y0 + dy, x0 + B + dx / 2 + 14, y0 + dy / 2 + 10, 'start');
    return p.scaled;
  };

  // Codes 3 and 9: a cylinder.
  DRAW.cylinder = function (s) {
    var p = proportions([s.values[0], s.values[1]], [2, 5], 150);
    var R = Math.min(p.lengths[0], 110), H = Math.min(p.lengths[1], 160), ry = R * 0.3;
    var cx = 150, yb = 210 - ry, yt = yb - H;
    s.path('M' + pt(cx - R, yt) + 'L' + pt(cx - R, yb) + 'A' + R + ' ' + ry + ' 0 0 0 ' + pt(cx + R, yb) +
           'L' + pt(cx + R, yt) + 'Z', 'solid');
    s.add('<ellipse class="solid" cx="' + cx + '" cy="' + yt.toFixed(1) + '" rx="' + R.toFixed(1) + '" ry="' + ry.toFixed(1) + '"/>');
    s.path('M' + pt(cx - R, yb) + 'A' + R + ' ' + ry + ' 0 0 1 ' + pt(cx + R, yb), 'hidden-edge');
    s.measure(0, cx, yt, cx + R, yt, cx + R / 2, yt - ry - 6);
    s.measure(1, cx + R + 10, yb, cx + R + 10, yt, cx + R + 14, (yb + yt) / 2, 'start');
    return p.scaled;
  };

  // Codes 4, 5 and 10: a cone; code 4's second measurement is its slant.
  DRAW.cone = function (s) {
    var slant = s.command.code === 4;
    var r = s.values[0], second = s.values[1];
    var height = slant && second > r ? Math.sqrt(second * second - r * r) : second;
    var p = proportions([r, slant && !(second > r) ? NaN : height], [3, 4], 150);
    var R = Math.min(p.lengths[0], 110), H = Math.min(p.lengths[1], 170), ry = R * 0.3;
    var cx = 150, yb = 215 - ry, apex = yb - H;
    s.path('M' + pt(cx - R, yb) + 'A' + R + ' ' + ry + ' 0 0 0 ' + pt(cx + R, yb) + 'L' + pt(cx, apex) + 'Z', 'solid');
    s.path('M' + pt(cx - R, yb) + 'A' + R + ' ' + ry + ' 0 0 1 ' + pt(cx + R, yb), 'hidden-edge');
    s.measure(0, cx, yb, cx + R, yb, cx + R / 2, yb + ry + 16);
    if (slant) {
      s.measure(1, cx + R + 6, yb - 2, cx + 6, apex - 2, cx + R / 2 + 14, (yb + apex) / 2, 'start');
    } else {
      s.path('M' + pt(cx, apex) + 'L' + pt(cx, yb), 'hidden-edge');
      s.measure(1, cx - R - 10, yb, cx - R - 10, apex, cx - R - 14, (yb + apex) / 2, 'end');
    }
    return p.scaled;
  };

  // Codes 6 and 11: a sphere and its radius.
  DRAW.sphere = function (s) {
    var R = 85, cx = 150, cy = 115;
    s.add('<circle class="solid" cx="' + cx + '" cy="' + cy + '" r="' + R + '"/>');
    s.path('M' + pt(cx - R, cy) + 'A' + R + ' ' + R * 0.3 + ' 0 0 0 ' + pt(cx + R, cy), 'solid');
    s.path('M' + pt(cx - R, cy) + 'A' + R + ' ' + R * 0.3 + ' 0 0 1 ' + pt(cx + R, cy), 'hidden-edge');
    s.measure(0, cx, cy, cx + R * 0.72, cy - R * 0.69, cx + R * 0.5, cy - R * 0.8 - 8, 'start');
    return true;
  };

  // The corners of a regular n-gon of radius R about (cx, cy), seen from
  // above at a slant: a corner at the front.
  function polygon(n, R, cx, cy) {
    var corners = [];
    for (var k = 0; k < n; k++) {
      var angle = Math.PI / 2 + (2 * Math.PI * k) / n + Math.PI / n;
      corners.push({ x: cx + R * Math.cos(angle), y: cy + R * 0.35 * Math.sin(angle), front: Math.sin(angle) > -1e-9 });
    }
    return corners;
  }

  // Codes 13 to 16: a regular pyramid or prism; the base radius from the
  // centre to a corner.
  DRAW.polygonSolid = function (s) {
    var code = s.command.code;
    var pyramid = code === 13 || code === 15;
    var byFace = code === 13 || code === 14;
    var n = sidesOf(s.values[1]);
    var r = s.values[0], third = s.values[2];
    var apothem = r * Math.cos(Math.PI / n);
    var height = pyramid && byFace ? (third > apothem ? Math.sqrt(third * third - apothem * apothem) : NaN) : third;
    var p = proportions([r, height], [2, 3], 140);
    var R = Math.min(p.lengths[0], 110), H = Math.min(p.lengths[1], 150);
    var cx = 150, cy = 205 - R * 0.35;
    var base = polygon(n, R, cx, cy);
    var outline = base.map(function (c, k) { return (k === 0 ? 'M' : 'L') + pt(c.x, c.y); }).join('') + 'Z';
    var k;
    if (pyramid) {
      var apex = { x: cx, y: cy - H };
      s.path(outline, 'solid');
      for (k = 0; k < n; k++) {
        var a = base[k], b = base[(k + 1) % n];
        if (a.front || b.front) {
          s.path('M' + pt(a.x, a.y) + 'L' + pt(b.x, b.y) + 'L' + pt(apex.x, apex.y) + 'Z', 'solid');
        }
      }
      for (k = 0; k < n; k++) if (!base[k].front) s.path('M' + pt(base[k].x, base[k].y) + 'L' + pt(apex.x, apex.y), 'hidden-edge');
      if (byFace) {
        var front = base.reduce(function (best, c, index) { return c.y > base[best].y ? index : best; }, 0);
        var next = base[(front + n - 1) % n];
        var mid = { x: (base[front].x + next.x) / 2, y: (base[front].y + next.y) / 2 };
        s.measure(2, apex.x, apex.y, mid.x, mid.y, (apex.x + mid.x) / 2 - 10, (apex.y + mid.y) / 2, 'end');
      } else {
        s.path('M' + pt(cx, cy) + 'L' + pt(apex.x, apex.y), 'hidden-edge');
        s.measure(2, cx + R + 12, cy, cx + R + 12, apex.y, cx + R + 16, (cy + apex.y) / 2, 'start');
      }
    } else {
      var top = base.map(function (c) { return { x: c.x, y: c.y - H, front: c.front }; });
      s.path('M' + base.map(function (c) { return pt(c.x, c.y); }).join('L') + 'Z', 'hidden-edge');
      for (k = 0; k < n; k++) {
        var a2 = base[k], b2 = base[(k + 1) % n];
        if (a2.front && b2.front) {
          s.path('M' + pt(a2.x, a2.y) + 'L' + pt(b2.x, b2.y) + 'L' + pt(top[(k + 1) % n].x, top[(k + 1) % n].y) +
                 'L' + pt(top[k].x, top[k].y) + 'Z', 'solid');
        }
      }
      s.path('M' + top.map(function (c) { return pt(c.x, c.y); }).join('L') + 'Z', 'solid');
      var right = base.reduce(function (best, c, index) { return c.x > base[best].x ? index : best; }, 0);
      s.measure(2, base[right].x + 10, base[right].y, top[right].x + 10, top[right].y, base[right].x + 14,
                (base[right].y + top[right].y) / 2, 'start');
      cy -= H;
      base = top;
    }
    var corner = base.reduce(function (best, c, index) { return c.front && c.x > base[best].x - 1e-6 && c.y >= cy ? index : best; }, 0);
    s.measure(0, cx, cy, base[corner].x, base[corner].y, (cx + base[corner].x) / 2, cy - 8, 'middle');
    s.label(1, cx, 232);
    return p.scaled && n === s.values[1];
  };

  DRAW.end = function (s) {
    var corners = polygon(8, 70, 150, 120).map(function (c) { return { x: c.x, y: 120 + (c.y - 120) / 0.35 }; });
    s.path('M' + corners.map(function (c) { return pt(c.x, c.y); }).join('L') + 'Z', 'solid');
    s.text(150, 128, String(TABLES.endOfBatch) + ': ' + s.command.name, 'middle');
    return true;
  };

  function drawerOf(code) {
    if (code === 1 || code === 7) return DRAW.triangularPrism;
    if (code === 2 || code === 8) return DRAW.box;
    if (code === 3 || code === 9) return DRAW.cylinder;
    if (code === 4 || code === 5 || code === 10) return DRAW.cone;
    if (code === 6 || code === 11) return DRAW.sphere;
    if (code === TABLES.endOfBatch) return DRAW.end;
    return DRAW.polygonSolid;
  }

  // The drawing's markup and whether it is to the values' proportions.
  function drawing(code, values) {
    var command = COMMANDS[code - 1];
    var sketch = new Sketch(command, values || []);
    var scaled = drawerOf(code)(sketch);
    return { svg: sketch.svg('Code ' + code + ': ' + command.name), scaled: scaled && !!values };
  }

  // ---------------------------------------------------------------------
  // The command reference, from the program's table.

  function measurementWords(command) {
    if (command.measurements.length === 0) return 'Reads nothing more: the batch ends here.';
    return 'Then, one a line: ' + command.measurements.map(function (name, index) {
      return (index + 1) + '. ' + name;
    }).join(', ') + '.';
  }

  function buildReference() {
    if (!TABLES) return;
    var list = document.createElement('ul');
    list.className = 'commands';
    COMMANDS.forEach(function (command) {
      var entry = document.createElement('li');
      entry.className = 'command-entry';
      entry.dataset.code = String(command.code);
      var picture = document.createElement('div');
      picture.innerHTML = drawing(command.code, null).svg;
      var words = document.createElement('div');
      var term = document.createElement('p');
      term.className = 'command-name';
      term.innerHTML = '<span class="code">' + command.code + '</span> ' + escapeText(command.name);
      var description = document.createElement('p');
      description.textContent = measurementWords(command);
      words.appendChild(term);
      words.appendChild(description);
      entry.appendChild(picture);
      entry.appendChild(words);
      list.appendChild(entry);
    });
    var endNote = document.createElement('p');
    endNote.className = 'note';
    endNote.textContent = 'A code outside 1 to ' + COMMANDS.length + ' is passed over; a line that is no whole ' +
      'number, or the end of the input, ends the batch as code ' + TABLES.endOfBatch + ' does.';
    var variable = document.createElement('p');
    variable.id = 'coprocessor-words';
    variable.textContent = TABLES.coprocessorWords;
    commandReference.appendChild(list);
    commandReference.appendChild(endNote);
    commandReference.appendChild(variable);
  }

  // ---------------------------------------------------------------------
  // The editor: line numbers, the marked line, the command at the cursor.

  var lineHeight = function () { return parseFloat(getComputedStyle(batchText).lineHeight) || 22; };
  var shownLineCount = 0;
  function updateLineNumbers() {
    var count = 1;
    var text = batchText.value;
    for (var at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count++;
    if (count !== shownLineCount) {
      var numbers = new Array(count);
      for (var n = 0; n < count; n++) numbers[n] = n + 1;
      lineNumbers.textContent = numbers.join('\n');
      shownLineCount = count;
    }
    lineNumbers.scrollTop = batchText.scrollTop;
  }

  var marked = null;  // { first, last } lines, from 1
  function placeMark() {
    if (!marked) { lineMark.hidden = true; return; }
    var height = lineHeight();
    var padding = parseFloat(getComputedStyle(batchText).paddingTop) || 0;
    lineMark.hidden = false;
    lineMark.style.top = (padding + (marked.first - 1) * height - batchText.scrollTop) + 'px';
    lineMark.style.height = ((marked.last - marked.first + 1) * height) + 'px';
  }

  function lineStart(text, line) {
    var at = 0;
    for (var n = 1; n < line && at >= 0; n++) {
      at = text.indexOf('\n', at);
      if (at >= 0) at++;
    }
    return at < 0 ? text.length : at;
  }

  // Moves the cursor to the line (the first of the lines given) and marks
  // the lines; the editor scrolls to them.
  function goToLines(first, last) {
    var text = batchText.value;
    var start = lineStart(text, first);
    var end = text.indexOf('\n', start);
    batchText.focus();
    batchText.setSelectionRange(start, end < 0 ? text.length : end);
    var height = lineHeight();
    var wanted = (first - 1) * height;
    if (wanted < batchText.scrollTop || wanted > batchText.scrollTop + batchText.clientHeight - height) {
      batchText.scrollTop = Math.max(0, wanted - batchText.clientHeight / 3);
    }
    marked = { first: first, last: last || first };
    updateLineNumbers();
    placeMark();
    showCursorCommand();
  }

  function cursorLine() {
    var text = batchText.value;
    var upTo = batchText.selectionStart;
    var line = 1;
    for (var at = text.indexOf('\n'); at >= 0 && at < upTo; at = text.indexOf('\n', at + 1)) line++;
    return line;
  }

  var shownCommand = null;
  function showCursorCommand() {
    if (!TABLES) return;
    var line = cursorLine();
    var found = null;
    editorCommands().some(function (command) {
      if (line >= command.first && line <= command.last) { found = command; return true; }
      return command.first > line;
    });
    if (!found) {
      var typed = /^ *\d+ *$/.test(batchText.value.split('\n')[line - 1] || '') ? Number(batchText.value.split('\n')[line - 1]) : 0;
      if (typed >= 1 && typed <= COMMANDS.length) found = { code: typed, values: [], first: line, last: line };
    }
    var key = found ? found.code + ':' + found.first + ':' + found.values.join(',') : '';
    if (key === shownCommand) return;
    shownCommand = key;
    if (!found) {
      solidDrawing.innerHTML = '';
      solidDrawing.setAttribute('aria-label', 'No command at the cursor');
      drawingCaption.textContent = 'Put the cursor in a command to see its solid.';
      linkReportBlock(null);
      return;
    }
    var command = COMMANDS[found.code - 1];
    var picture = drawing(found.code, found.values.length ? found.values : null);
    solidDrawing.innerHTML = picture.svg;
    solidDrawing.dataset.code = String(found.code);
    var given = found.values.map(function (value, index) {
      return labelOf(command, index) + (isFinite(value) ? ' ' + number(value) : ' (not given)');
    }).join(', ');
    var caption = 'Line ' + found.first + ', code ' + found.code + ': ' + command.name +
      (given ? ' (' + given + ')' : '') + (found.code === TABLES.endOfBatch ? '' : picture.scaled ? ', to scale.' : ', not to scale.');
    drawingCaption.textContent = caption;
    solidDrawing.setAttribute('aria-label', 'A drawing of code ' + found.code + ', ' + command.name);
    linkReportBlock(found);
  }

  // ---------------------------------------------------------------------
  // The batch chosen: a file's or an example's bytes, or null for the
  // editor's text. While bytes are the batch, the editor only shows them
  // (the first PREVIEW bytes of a long file) and takes no typing: an edit
  // of a cut preview would silently drop the rest of the file. "Edit as
  // text" puts the whole batch into the editor, and its text is the batch
  // from then on; a batch longer than EDIT_LIMIT is never put there (the
  // editor would hold the page for seconds), it runs as it is.
  var PREVIEW = 1 << 16;
  var EDIT_LIMIT = 1 << 19;
  var chosen = null;
  var chosenLabel = '';
  var STORED = 'stervolr-batch';

  function readOnlyWords() {
    if (!chosen) return '';
    if (chosen.length > EDIT_LIMIT) {
      return 'This batch is ' + chosen.length + ' bytes, more than the editor takes at once (' + EDIT_LIMIT +
        ' bytes): it runs as it is, and it cannot be edited here.';
    }
    return 'This batch is ' + chosenLabel + '\'s bytes, taken as they are: press "Edit as text" to edit it.';
  }

  function chooseBytes(bytes, label) {
    chosen = bytes;
    chosenLabel = label;
    batchText.value = displayText(bytes.subarray(0, PREVIEW));
    batchText.readOnly = true;
    editText.hidden = bytes.length > EDIT_LIMIT;
    convertCrLf.hidden = !hasLoneLf(bytes);
    editorNote.textContent = '';
    var lf = convertCrLf.hidden ? '' : ' Its line ends are LF (or mixed), not the CR LF the program reads: ' +
      '"Make the line ends CR LF" converts them.';
    var editing = bytes.length > EDIT_LIMIT ? ' It is too large to edit here and runs as it is.' :
      ' It is read-only; "Edit as text" makes the editor\'s text the batch.';
    batchSource.textContent = 'The batch: ' + label + ', ' + bytes.length + ' bytes, taken as they are. ' +
      (bytes.length > PREVIEW ? 'The editor shows its first ' + PREVIEW + ' bytes only.' : 'The editor shows it.') +
      editing + lf;
    batchChanged();
  }

  // `same`: the text is the batch that was chosen, as text (the report on
  // screen still belongs to it).
  function chooseText(from, same) {
    var before = last;
    if (same) last = null;
    chosen = null;
    batchText.readOnly = false;
    editText.hidden = true;
    convertCrLf.hidden = true;
    editorNote.textContent = '';
    batchSource.textContent = 'The batch: the text above' + (from ? ' (' + from + ')' : '') +
      ', each line end as CR LF.';
    batchChanged();
    last = before;
  }

  function openFile(file) {
    file.arrayBuffer().then(function (buffer) {
      chooseBytes(new Uint8Array(buffer), 'the file ' + file.name);
    }, function () {
      batchSource.textContent = 'The file ' + file.name + ' could not be read.';
    });
  }

  // The report on screen no longer belongs to the batch: it is marked, not
  // dropped (it may still be downloaded).
  function batchChanged() {
    marked = null;
    placeMark();
    updateLineNumbers();
    shownCommand = null;
    showCursorCommand();
    if (last && !reportSection.classList.contains('stale')) {
      reportSection.classList.add('stale');
      var note = document.createElement('p');
      note.className = 'stale-note';
      note.textContent = 'The batch has changed since this report: run it again for its report.';
      runSummary.insertBefore(note, runSummary.firstChild);
    }
  }

  var storeTimer = null;
  function rememberText() {
    clearTimeout(storeTimer);
    storeTimer = setTimeout(function () {
      try {
        if (batchText.value.length <= EDIT_LIMIT) localStorage.setItem(STORED, batchText.value);
      } catch (error) {
        // Storage refused (a private window, file:// in some browsers): the batch is only not remembered.
      }
    }, 250);
  }

  batchText.addEventListener('input', function () {
    if (batchText.readOnly) return;
    rememberText();
    batchChanged();
  });
  batchText.addEventListener('scroll', function () { lineNumbers.scrollTop = batchText.scrollTop; placeMark(); });
  ['keyup', 'click', 'select', 'focus'].forEach(function (name) {
    batchText.addEventListener(name, showCursorCommand);
  });
  batchText.addEventListener('keydown', function (event) {
    if (!batchText.readOnly || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key.length === 1 || event.key === 'Backspace' || event.key === 'Delete' || event.key === 'Enter') {
      editorNote.textContent = readOnlyWords();
    }
  });
  batchText.addEventListener('paste', function () { if (batchText.readOnly) editorNote.textContent = readOnlyWords(); });

  editText.addEventListener('click', function () {
    if (!chosen || chosen.length > EDIT_LIMIT) return;
    var bytes = chosen;
    batchText.value = displayText(bytes);
    var same = textBytes(batchText.value);
    chooseText(chosenLabel + ', edited as text',
               same.length === bytes.length && same.every(function (b, k) { return b === bytes[k]; }));
    rememberText();
    batchText.focus();
  });

  convertCrLf.addEventListener('click', function () {
    if (!chosen) return;
    chooseBytes(withCrLf(chosen), chosenLabel + ', its line ends made CR LF');
    status.textContent = 'The line ends are CR LF now: run the batch again.';
    runButton.focus();
  });

  batchFile.addEventListener('change', function () {
    if (batchFile.files.length > 0) openFile(batchFile.files[0]);
    // The same file chosen again (after it was fixed) is read again.
    batchFile.value = '';
  });
  // A file dropped anywhere on the page is the batch.
  document.addEventListener('dragover', function (event) {
    if (event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0) event.preventDefault();
  });
  document.addEventListener('drop', function (event) {
    if (!event.dataTransfer || event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    openFile(event.dataTransfer.files[0]);
  });

  var exampleList = typeof STERVOLR_EXAMPLES === 'undefined' ? [] : STERVOLR_EXAMPLES;
  exampleList.forEach(function (example, index) {
    var option = document.createElement('option');
    option.value = String(index);
    option.textContent = example.name;
    examples.appendChild(option);
  });
  examples.addEventListener('change', function () {
    if (examples.value === '') return;
    var example = exampleList[Number(examples.value)];
    chooseBytes(base64Bytes(example.bytes), 'the example ' + example.name);
    // Back to the menu's title: the same example chosen again loads again.
    examples.value = '';
  });

  coprocessor.addEventListener('change', function () { coprocessorValue.hidden = coprocessor.value !== 'other'; });

  function environment() {
    if (coprocessor.value === 'Y') return [TABLES.coprocessorVariable + '=Y'];
    if (coprocessor.value === 'other') return [TABLES.coprocessorVariable + '=' + coprocessorValue.value];
    return [];
  }

  function currentBatch() { return chosen ? chosen : textBytes(batchText.value); }

  // ---------------------------------------------------------------------
  // The batch in the address: #batch= and its bytes in base64url. The
  // fragment never reaches a server.
  var LINK_LIMIT = 1 << 15;

  function restoreFromAddress() {
    var found = /^#batch=([A-Za-z0-9_-]*)$/.exec(location.hash);
    if (!found) return false;
    var bytes;
    try {
      bytes = base64UrlBytes(found[1]);
    } catch (error) {
      batchSource.textContent = 'The address holds no batch that can be read (its #batch= part is damaged).';
      return false;
    }
    var text = displayText(bytes);
    var same = textBytes(text);
    if (same.length === bytes.length && same.every(function (b, k) { return b === bytes[k]; })) {
      batchText.value = text;
      chooseText('from the link');
    } else {
      chooseBytes(bytes, 'the link');
    }
    return true;
  }

  shareLink.addEventListener('click', function () {
    var bytes = currentBatch();
    if (bytes.length > LINK_LIMIT) {
      status.textContent = 'The batch is ' + bytes.length + ' bytes: too long for a link (' + LINK_LIMIT +
        ' bytes at most). Share the file instead.';
      return;
    }
    var address = location.href.replace(/#.*$/, '') + '#batch=' + base64UrlText(bytes);
    history.replaceState(null, '', address);
    copyText(address, shareLink, function (copied) {
      status.textContent = copied ? 'A link to this batch is on the clipboard; the address shows it too.' :
        'The address now holds this batch: copy it from the address bar.';
    });
  });

  // ---------------------------------------------------------------------
  // The worker is started once and kept; each run gets a fresh instance
  // of the program inside it. A worker that had to be ended is replaced.
  var worker = null;
  function theWorker() {
    if (!worker) {
      var source = '(' + stervolrWorker.toString() + ')()';
      worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      worker.onmessage = function (event) { if (current) current.receive(event.data); };
      worker.onerror = function (event) {
        event.preventDefault();
        if (current) current.fail(event.message || 'the worker failed');
      };
    }
    return worker;
  }

  // The page shows up to SHOWN_HEAD bytes of the report's beginning and,
  // past that, its last SHOWN_TAIL. The report itself is kept in Blobs of
  // about BLOB_PART bytes each: the browser holds them outside the page's
  // heap (on disk when they are large), so a report of any length can be
  // downloaded whole.
  var SHOWN_HEAD = 1 << 20;
  var SHOWN_TAIL = 1 << 16;
  var BLOB_PART = 1 << 23;
  // The report's blocks are linked with the batch's lines up to here.
  var LINKED_LIMIT = 1 << 18;
  var EDGE = 64;

  var current = null;
  var last = null;

  function meaningOf(code, refused) {
    if (code === TABLES.endedWithoutMessage) return refused ? TABLES.noCoprocessor : TABLES.interrupted;
    if (TABLES.exitMeanings[code]) return TABLES.exitMeanings[code];
    if (code >= TABLES.deviceFailures.first && code <= TABLES.deviceFailures.last) {
      return TABLES.deviceFailures.words + ' (condition ' + (code - TABLES.deviceFailures.first) + ')';
    }
    return 'a run-time error';
  }

  function Run(typed, batchText) {
    this.typed = typed;
    this.batchText = batchText;  // the batch as the editor shows it, for the links; null when too long
    this.blobs = [];
    this.pending = [];
    this.pendingLength = 0;
    this.length = 0;
    this.first = new Uint8Array(EDGE);
    this.shownHead = 0;
    this.tail = [];
    this.tailLength = 0;
    this.diagnosticText = '';
    this.announced = '';
    this.startedAt = performance.now();
    this.firstOutputAt = null;
    this.stopTimer = null;
    this.done = false;
  }

  Run.prototype.receive = function (message) {
    if (message.type === 'output') {
      for (var k = 0; k < message.pieces.length; k++) this.output(message.pieces[k].handle, message.pieces[k].bytes);
    } else if (message.type === 'progress') {
      progress.max = Math.max(message.total, 1);
      progress.value = message.consumed;
    } else if (message.type === 'waiting') {
      status.textContent = 'Waiting for the next line.';
    } else if (message.type === 'exit') {
      this.finish(message.code, '');
    } else if (message.type === 'failed') {
      this.fail(message.message);
    }
  };

  Run.prototype.output = function (handle, bytes) {
    if (handle === 1) {
      if (this.firstOutputAt === null) this.firstOutputAt = performance.now();
      this.keep(bytes);
      this.show(bytes);
      if (this.typed) this.announce(bytes);
    } else if (handle === 2) {
      var words = displayText(bytes);
      this.diagnosticText += words;
      diagnostics.appendChild(document.createTextNode(words));
    } else {
      banner.appendChild(document.createTextNode(displayText(bytes)));
    }
    if (this.typed) {
      consoleScreen.appendChild(document.createTextNode(displayText(bytes)));
      consoleScreen.scrollTop = consoleScreen.scrollHeight;
    }
  };

  Run.prototype.keep = function (bytes) {
    if (this.length < EDGE) this.first.set(bytes.subarray(0, EDGE - this.length), this.length);
    this.length += bytes.length;
    this.pending.push(bytes);
    this.pendingLength += bytes.length;
    if (this.pendingLength >= BLOB_PART) this.seal();
  };

  Run.prototype.seal = function () {
    if (this.pending.length === 0) return;
    this.blobs.push(new Blob(this.pending));
    this.pending = [];
    this.pendingLength = 0;
  };

  Run.prototype.parts = function () { return this.blobs.concat(this.pending); };

  // At the console a screen reader hears each command's result and the
  // end, not every line of the report.
  Run.prototype.announce = function (bytes) {
    var text = this.announced + cp437Text(bytes);
    var lines = text.split('\r\n');
    this.announced = lines.pop();
    lines.forEach(function (line) {
      // The result itself; its multiple of pi that follows is left unsaid.
      var found = /^\s*([^>]*?)\s*>\s*([-+.\dE]+)$/.exec(line);
      if (found && TABLES.resultLabels.indexOf(found[1]) >= 0) consoleAnnounce.textContent = found[1] + ': ' + found[2];
    });
  };

  // Shows the report's next bytes, within the head; keeps the tail.
  Run.prototype.show = function (bytes) {
    var room = SHOWN_HEAD - this.shownHead;
    if (room > 0) {
      var part = bytes.subarray(0, room);
      report.appendChild(document.createTextNode(displayText(part)));
      this.shownHead += part.length;
      bytes = bytes.subarray(part.length);
    }
    if (bytes.length === 0) return;
    this.tail.push(bytes);
    this.tailLength += bytes.length;
    while (this.tailLength - this.tail[0].length >= SHOWN_TAIL) this.tailLength -= this.tail.shift().length;
  };

  // The report's last `count` bytes (at most SHOWN_TAIL, or all that was
  // shown), over all its pieces: the program may write a line a byte at a
  // time, and at a terminal each write comes as a piece of its own.
  Run.prototype.lastBytes = function (count) {
    var pieces = this.tail.length > 0 ? this.tail : this.pending;
    var taken = new Uint8Array(Math.min(count, this.length));
    var at = taken.length;
    for (var k = pieces.length - 1; k >= 0 && at > 0; k--) {
      var part = pieces[k].subarray(Math.max(0, pieces[k].length - at));
      at -= part.length;
      taken.set(part, at);
    }
    return cp437Text(taken.subarray(at));
  };

  Run.prototype.finish = function (code, note) {
    if (this.done) return;
    this.done = true;
    clearTimeout(this.stopTimer);
    current = null;
    last = this;
    var elapsed = performance.now() - this.startedAt;
    var ending = this.lastBytes(EDGE);
    if (this.tailLength > 0) {
      var tail = new Uint8Array(this.tailLength);
      var at = 0;
      this.tail.forEach(function (chunk) { tail.set(chunk, at); at += chunk.length; });
      // The tail starts at a line.
      var cut = tail.indexOf(0x0a);
      var hidden = this.length - this.shownHead - tail.length + cut + 1;
      report.appendChild(document.createTextNode('\n… ' + hidden + ' bytes not shown: download the report for all …\n\n'));
      report.appendChild(document.createTextNode(displayText(tail.subarray(cut + 1))));
      reportNote.textContent = 'The report has ' + this.length + ' bytes; the page shows its first ' + this.shownHead +
        ' and its last ' + (tail.length - cut - 1) + '. The ' + hidden + ' bytes between are in the downloads.';
      this.tail = [];
    }
    this.seal();
    var refused = code === TABLES.endedWithoutMessage && cp437Text(this.first.subarray(0, Math.min(this.length, EDGE)))
      .indexOf(TABLES.noCoprocessorLine) === 0;
    var meaning = meaningOf(code, refused);
    exitCode.textContent = String(code);
    exitMeaning.textContent = '(' + meaning + ')';
    var runTimeError = /Runtime error (\d{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\.\r\n$/.exec(ending);
    errorLine.textContent = runTimeError ? 'The last line, "Runtime error ' + runTimeError[1] + ' at ' +
      runTimeError[2] + '.", is how the program ends on an error: error ' + Number(runTimeError[1]) + ', ' +
      meaningOf(Number(runTimeError[1]), false) + '. The report above it holds every command before the one ' +
      'that failed, complete, and nothing of that one.' : '';
    var lines = showDiagnostics(this.diagnosticText);
    summarize(code, meaning, runTimeError ? Number(runTimeError[1]) : 0, lines, this.typed);
    if (!this.typed && this.batchText !== null && this.length <= LINKED_LIMIT && this.shownHead === this.length) {
      linkBlocks(this.batchText);
    }
    status.dataset.elapsedMs = String(Math.round(elapsed));
    status.dataset.firstOutputMs = this.firstOutputAt === null ? '' : String(Math.round(this.firstOutputAt - this.startedAt));
    status.textContent = (note ? note + ' ' : '') + 'Ended with exit code ' + code + ' after ' + (elapsed / 1000).toFixed(2) + ' s.';
    if (this.typed) consoleAnnounce.textContent = 'The batch ended: exit code ' + code + ', ' + meaning + '.';
    [downloadReport, downloadUtf8, copyReport].forEach(function (button) { button.disabled = false; });
    setRunning(false);
    runSummary.scrollIntoView({ block: 'start' });
  };

  // Standard error, a line an element: each that names a line of the
  // batch takes the editor there. Returns the lines as
  // { line: N or 0, words }.
  var DIAGNOSTIC = /^stervolr: line (\d+): (.*)$/;
  function showDiagnostics(text) {
    diagnostics.textContent = '';
    var found = [];
    var lines = text.split('\n');
    var endsWithLine = lines.length > 0 && lines[lines.length - 1] === '';
    if (endsWithLine) lines.pop();
    lines.forEach(function (words, index) {
      var tail = index < lines.length - 1 || endsWithLine ? '\n' : '';
      var match = DIAGNOSTIC.exec(words);
      if (!match) {
        diagnostics.appendChild(document.createTextNode(words + tail));
        found.push({ line: 0, words: words.replace(/^stervolr: /, '') });
        return;
      }
      var item = document.createElement('span');
      item.className = 'diagnostic';
      item.dataset.line = match[1];
      item.tabIndex = 0;
      item.setAttribute('role', 'button');
      item.setAttribute('aria-label', 'Go to line ' + match[1] + ': ' + match[2]);
      item.textContent = words + tail;
      diagnostics.appendChild(item);
      found.push({ line: Number(match[1]), words: match[2] });
    });
    return found;
  }

  function goToDiagnostic(target) {
    var item = target.closest ? target.closest('[data-line]') : null;
    if (!item) return;
    var line = Number(item.dataset.line);
    if (chosen && chosen.length > PREVIEW && lineStart(batchText.value, line) >= batchText.value.length) {
      editorNote.textContent = 'Line ' + line + ' lies beyond the part of the file the editor shows.';
      return;
    }
    goToLines(line, line);
  }
  diagnostics.addEventListener('click', function (event) { goToDiagnostic(event.target); });
  diagnostics.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); goToDiagnostic(event.target); }
  });

  // What a browser user can act on: no manual page, no code offsets.
  function plainWords(words) {
    return words.replace(/: see [^\s()]+(\(\d+\))?/, '').replace(/ \(run-time error \d+\)$/, '');
  }

  function summarize(code, meaning, errorNumber, lines, typed) {
    runSummary.textContent = '';
    reportSection.classList.remove('stale');
    var head = document.createElement('p');
    var strong = document.createElement('strong');
    strong.textContent = 'Exit code ' + code + ': ' + meaning + '.';
    head.appendChild(strong);
    runSummary.appendChild(head);
    var first = null;
    if (errorNumber) {
      first = lines.filter(function (item) { return /\(run-time error \d+\)$/.test(item.words); })[0] || null;
    }
    if (!first) first = lines.filter(function (item) { return item.line > 0; })[0] || null;
    var detail = null;
    if (errorNumber) {
      detail = 'error ' + errorNumber + (first && first.line ? ' at line ' + first.line : '') + ': ' +
        (first ? plainWords(first.words) : meaningOf(errorNumber, false));
    } else if (first) {
      detail = 'line ' + first.line + ': ' + plainWords(first.words);
    }
    runSummary.classList.toggle('failed', code !== 0);
    if (detail) {
      var words = document.createElement('p');
      words.textContent = detail.charAt(0).toUpperCase() + detail.slice(1);
      runSummary.appendChild(words);
      if (first && first.line && !typed) {
        var go = document.createElement('button');
        go.type = 'button';
        go.textContent = 'Show line ' + first.line + ' in the batch';
        go.addEventListener('click', function () { goToLines(first.line, first.line); });
        runSummary.appendChild(go);
      }
    }
    if (!convertCrLf.hidden) {
      var lf = document.createElement('p');
      lf.textContent = 'The batch\'s line ends are LF, and the program reads CR LF: "Make the line ends CR LF", ' +
        'then run it again.';
      runSummary.appendChild(lf);
    }
    if (lines.length > 1) {
      var more = document.createElement('p');
      more.className = 'note';
      more.textContent = lines.length + ' diagnostics in all: see them below the report.';
      runSummary.appendChild(more);
    }
  }

  // The report's blocks, one for each command, and the batch's lines that
  // gave them: choosing one marks the other. A block starts at a title
  // line (neither a labelled value nor a rule nor the "In terms of" line).
  var blocks = [];
  function linkBlocks(text) {
    var commands = commandsOf(text);
    var lines = report.textContent.split('\n');
    var isTitle = function (line, index) {
      return index >= 2 && line.length > 0 && line.indexOf('>') < 0 && !/^[-\s x+÷]/.test(line) &&
        !/^In terms of/.test(line) && !/^Runtime error/.test(line);
    };
    var starts = [];
    lines.forEach(function (line, index) { if (isTitle(line, index)) starts.push(index); });
    // Past the last command's block: the words of the batch's end.
    var closing = starts.length > commands.length ? starts[commands.length] : lines.length;
    starts = starts.slice(0, commands.length);
    if (starts.length === 0) return;
    report.textContent = '';
    blocks = [];
    report.appendChild(document.createTextNode(lines.slice(0, starts[0]).join('\n') + '\n'));
    starts.forEach(function (start, k) {
      var end = k + 1 < starts.length ? starts[k + 1] : closing;
      var lastBlock = k + 1 === starts.length && closing === lines.length;
      var block = document.createElement('span');
      block.className = 'block';
      block.dataset.command = String(k);
      block.dataset.firstLine = String(commands[k].first);
      block.dataset.lastLine = String(commands[k].last);
      var body = lines.slice(start, end);
      // The report's last line (a run-time error) is not the block's.
      var after = '';
      if (lastBlock && body.length && /^Runtime error/.test(body[body.length - 2] || '')) after = body.splice(body.length - 2, 2).join('\n');
      block.textContent = body.join('\n') + (lastBlock && !after ? '' : '\n');
      report.appendChild(block);
      blocks.push(block);
      if (after) report.appendChild(document.createTextNode(after));
    });
    if (closing < lines.length) report.appendChild(document.createTextNode(lines.slice(closing).join('\n')));
  }

  report.addEventListener('click', function (event) {
    var block = event.target.closest ? event.target.closest('.block') : null;
    if (!block || reportSection.classList.contains('stale')) return;
    if (window.getSelection && String(window.getSelection()).length > 0) return;  // a selection to copy
    goToLines(Number(block.dataset.firstLine), Number(block.dataset.lastLine));
  });

  function linkReportBlock(command) {
    blocks.forEach(function (block) { block.classList.remove('linked'); });
    if (!command || reportSection.classList.contains('stale')) return;
    var block = blocks.filter(function (b) { return Number(b.dataset.firstLine) === command.first; })[0];
    if (!block) return;
    block.classList.add('linked');
    var top = block.offsetTop - report.offsetTop;
    if (top < report.scrollTop || top > report.scrollTop + report.clientHeight - 20) report.scrollTop = Math.max(0, top - 10);
  }

  Run.prototype.fail = function (message) {
    if (this.done) return;
    this.done = true;
    current = null;
    if (worker) worker.terminate();
    worker = null;
    status.textContent = 'The program could not run here: ' + message;
    runSummary.textContent = 'The program could not run here: ' + message;
    setRunning(false);
  };

  // Stop is the user interrupt: the program ends as at Ctrl-C, with exit
  // code 255 and its report so far. A worker that does not answer in time
  // is ended, and the report is what had reached the page.
  Run.prototype.stop = function () {
    var run = this;
    if (run.done) return;
    theWorker().postMessage({ type: 'stop' });
    status.textContent = 'Stopping.';
    run.stopTimer = setTimeout(function () {
      if (run.done) return;
      if (worker) worker.terminate();
      worker = null;
      run.finish(TABLES.endedWithoutMessage, 'The program did not answer the Stop and was ended.');
    }, 3000);
  };

  // A control that disables itself hands the focus to its counterpart
  // (Run to Stop and back, the console's to its line or its start), so the
  // keyboard is not left on the page's body.
  function setRunning(running) {
    var focused = document.activeElement;
    runButton.disabled = running;
    consoleStart.disabled = running;
    stopButton.disabled = !running;
    consoleStop.disabled = !(running && current && current.typed);
    endBatch.disabled = !(running && current && current.typed);
    consoleInput.disabled = !(running && current && current.typed);
    batchFile.disabled = running;
    editText.disabled = running;
    convertCrLf.disabled = running;
    if (focused && focused.disabled) {
      var inConsole = focused === consoleStart || focused === consoleInput || focused === consoleStop || focused === endBatch;
      if (running) (inConsole ? consoleInput : stopButton).focus();
      else (inConsole ? consoleStart : runButton).focus();
    }
  }

  function clearResults() {
    [report, diagnostics, banner, runSummary].forEach(function (element) { element.textContent = ''; });
    reportSection.classList.remove('stale');
    blocks = [];
    reportNote.textContent = '';
    exitCode.textContent = '';
    exitMeaning.textContent = '';
    errorLine.textContent = '';
    progress.value = 0;
    last = null;
    [downloadReport, downloadUtf8, copyReport].forEach(function (button) { button.disabled = true; });
  }

  function start(typed) {
    if (current || !TABLES) return;
    clearResults();
    var batch = null;
    var shown = null;
    if (!typed) {
      batch = chosen ? chosen.slice() : textBytes(batchText.value);
      shown = !chosen ? batchText.value.replace(/\r\n?/g, '\n') : chosen.length <= PREVIEW ? batchText.value : null;
    }
    current = new Run(typed, shown);
    setRunning(true);
    status.textContent = typed ? 'Type the batch in the line below.' : 'Running.';
    if (typed) {
      consoleScreen.textContent = '';
      consoleAnnounce.textContent = '';
      consoleInput.focus();
    }
    var message = { type: 'run', batch: batch ? batch.buffer : null, environment: environment(), typed: typed };
    theWorker().postMessage(message, batch ? [batch.buffer] : []);
  }

  runButton.addEventListener('click', function () { start(false); });
  consoleStart.addEventListener('click', function () { start(true); });
  stopButton.addEventListener('click', function () { if (current) current.stop(); });
  consoleStop.addEventListener('click', function () { if (current) current.stop(); });
  endBatch.addEventListener('click', function () {
    if (current && current.typed) theWorker().postMessage({ type: 'end' });
    consoleInput.focus();
  });

  // Ctrl+Enter (Cmd+Enter on a Mac) runs the batch, wherever the focus is
  // but in the console's line, where Enter sends the line.
  document.addEventListener('keydown', function (event) {
    if (event.key !== 'Enter' || !(event.ctrlKey || event.metaKey) || event.target === consoleInput) return;
    event.preventDefault();
    if (!current) start(false);
  });

  consoleInput.addEventListener('keydown', function (event) {
    if (!current || !current.typed) return;
    var key = event.key.toLowerCase();
    if (event.key === 'Enter') {
      event.preventDefault();
      var line = consoleInput.value;
      consoleInput.value = '';
      consoleScreen.appendChild(document.createTextNode(line + '\n'));
      // A line typed ends with the Enter key's LF; the program's console
      // read makes it CR LF, as a terminal's.
      var bytes = textBytes(line + '\n').filter(function (b) { return b !== 0x0d; });
      theWorker().postMessage({ type: 'line', bytes: bytes });
    } else if (event.ctrlKey && (key === 'z' || key === 'd')) {
      event.preventDefault();
      theWorker().postMessage({ type: 'end' });
    } else if (event.ctrlKey && key === 'c' && consoleInput.selectionStart === consoleInput.selectionEnd) {
      event.preventDefault();
      current.stop();
    }
  });

  // The report's pieces go into the Blob as they are: a long report is
  // never copied into one more buffer.
  function download(parts, name, type) {
    var url = URL.createObjectURL(new Blob(parts, { type: type }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  downloadReport.addEventListener('click', function () {
    if (last) download(last.parts(), 'report.txt', 'application/octet-stream');
  });
  downloadUtf8.addEventListener('click', function () {
    if (!last) return;
    // One byte is one character in code page 437: each piece converts
    // alone, one at a time.
    var encoder = new TextEncoder();
    var pieces = last.parts();
    var converted = [];
    var next = function (k) {
      if (k === pieces.length) {
        download(converted, 'report-utf8.txt', 'text/plain;charset=utf-8');
        return;
      }
      var piece = pieces[k];
      var bytes = piece instanceof Blob ? piece.arrayBuffer() : Promise.resolve(piece);
      bytes.then(function (buffer) {
        converted.push(new Blob([encoder.encode(cp437Text(new Uint8Array(buffer.buffer || buffer, buffer.byteOffset || 0,
                                                                           buffer.byteLength)))]));
        next(k + 1);
      });
    };
    next(0);
  });

  // The clipboard's interface exists only in a secure context (https, or a
  // page of this computer); elsewhere (plain http from another host) the
  // text is copied as a selection, and where that too is refused the page
  // says so.
  function copyBySelection(text, back) {
    var holder = document.createElement('textarea');
    holder.value = text;
    holder.readOnly = true;
    holder.className = 'copy-holder';
    document.body.appendChild(holder);
    var copied = false;
    try {
      holder.select();
      copied = document.execCommand('copy');
    } catch (error) {
      copied = false;
    }
    holder.remove();
    back.focus();
    return copied;
  }

  function copyText(text, back, done) {
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      navigator.clipboard.writeText(text).then(function () { done(true); },
                                               function () { done(copyBySelection(text, back)); });
    } else {
      done(copyBySelection(text, back));
    }
  }

  copyReport.addEventListener('click', function () {
    if (!last) return;
    new Blob(last.parts()).arrayBuffer().then(function (buffer) {
      copyText(cp437Text(new Uint8Array(buffer)), copyReport, function (copied) {
        status.textContent = copied ? 'The report is on the clipboard.' :
          'Copying is not available here: select the report and copy it yourself, or download it.';
      });
    }, function () {
      status.textContent = 'The report (' + last.length + ' bytes) is too large to copy here: download it.';
    });
  });

  if (!TABLES) {
    status.textContent = 'The program\'s tables (page-tables.js) are missing.';
    return;
  }
  buildReference();
  if (!restoreFromAddress()) {
    var remembered = null;
    try { remembered = localStorage.getItem(STORED); } catch (error) { remembered = null; }
    if (remembered) batchText.value = remembered;
    chooseText(remembered ? 'remembered from your last visit' : '');
  }
  window.addEventListener('hashchange', function () { restoreFromAddress(); });
  if (typeof stervolrWorker !== 'function') status.textContent = 'The program (stervolr-worker.js) is missing.';

  // Offline: over http(s) a service worker keeps the site's files. A page
  // opened from the disk has no need of it (and may not register one).
  // The manifest too: a browser refuses to read it from file://.
  if (/^https?:$/.test(location.protocol)) {
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
  }
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('service-worker.js').catch(function () {
      // Refused (a private window, a browser policy): the page works online as it is.
    });
  }
})();
