// The page: takes a batch (a file's bytes, the editor's text, an example or
// lines typed in the console panel), runs the program in a worker
// (stervolr-worker.js) and shows what it wrote: the report as the DOS
// screen showed it (code page 437), the exit code, standard error and the
// console's banner. Nothing leaves the page.
'use strict';

(function () {
  // Code page 437, bytes 80h to FFh.
  var CP437_HIGH =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  var CP437_BYTE = {};
  for (var i = 0; i < 128; i++) CP437_BYTE[CP437_HIGH[i]] = 0x80 + i;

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

  var $ = function (id) { return document.getElementById(id); };
  var batchFile = $('batch-file');
  var batchText = $('batch-text');
  var batchSource = $('batch-source');
  var editText = $('edit-text');
  var examples = $('examples');
  var coprocessor = $('coprocessor');
  var coprocessorValue = $('coprocessor-value');
  var runButton = $('run');
  var stopButton = $('stop');
  var progress = $('progress');
  var status = $('status');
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

  // The batch chosen: a file's or an example's bytes, or null for the
  // editor's text. While bytes are the batch, the editor only shows them
  // (the first PREVIEW bytes of a long file) and takes no typing: an edit
  // of a cut preview would silently drop the rest of the file. "Edit as
  // text" puts the whole batch into the editor, and its text is the batch
  // from then on.
  var PREVIEW = 1 << 16;
  var chosen = null;
  var chosenLabel = '';

  function chooseBytes(bytes, label) {
    chosen = bytes;
    chosenLabel = label;
    batchText.value = displayText(bytes.subarray(0, PREVIEW));
    batchText.readOnly = true;
    editText.hidden = false;
    batchSource.textContent = 'The batch: ' + label + ', ' + bytes.length + ' bytes, taken as they are. ' +
      (bytes.length > PREVIEW ? 'The editor shows its first ' + PREVIEW + ' bytes only' : 'The editor shows it') +
      ' and is read-only; "Edit as text" makes the editor\'s text the batch.';
  }

  function chooseText(from) {
    chosen = null;
    batchText.readOnly = false;
    editText.hidden = true;
    batchSource.textContent = 'The batch: the text above' + (from ? ' (' + from + ', edited as text)' : '') +
      ', each line end as CR LF.';
  }

  function openFile(file) {
    file.arrayBuffer().then(function (buffer) {
      chooseBytes(new Uint8Array(buffer), 'the file ' + file.name);
    }, function () {
      batchSource.textContent = 'The file ' + file.name + ' could not be read.';
    });
  }

  editText.addEventListener('click', function () {
    if (!chosen) return;
    batchText.value = displayText(chosen);
    chooseText(chosenLabel);
    batchText.focus();
  });

  batchFile.addEventListener('change', function () {
    if (batchFile.files.length > 0) openFile(batchFile.files[0]);
  });
  var batchSection = $('batch-section');
  batchSection.addEventListener('dragover', function (event) { event.preventDefault(); });
  batchSection.addEventListener('drop', function (event) {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) openFile(event.dataTransfer.files[0]);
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
  });

  coprocessor.addEventListener('change', function () { coprocessorValue.hidden = coprocessor.value !== 'other'; });

  function environment() {
    if (coprocessor.value === 'Y') return ['87=Y'];
    if (coprocessor.value === 'other') return ['87=' + coprocessorValue.value];
    return [];
  }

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

  // The report is kept whole for the downloads; the page shows up to
  // SHOWN_HEAD bytes of its beginning and, past that, its last SHOWN_TAIL.
  var SHOWN_HEAD = 1 << 20;
  var SHOWN_TAIL = 1 << 16;

  var current = null;
  var last = null;

  var MEANINGS = {
    0: 'the batch is complete',
    2: 'the operating system found no such file',
    3: 'the operating system found no such path',
    4: 'the operating system had no handle free',
    5: 'the operating system denied access',
    6: 'the operating system knew no such handle',
    101: 'the disk is full',
    106: 'a number in the batch is malformed',
    150: 'the disk is write-protected',
    152: 'the drive is not ready',
    160: 'a device could not be written',
    161: 'a device could not be read',
    162: 'a device failed',
    200: 'a division by zero',
    205: 'an overflow: a result too large for the 80-bit arithmetic',
    207: 'an invalid operation, such as the square root of a negative number',
  };

  function Run(typed) {
    this.typed = typed;
    this.chunks = [];
    this.length = 0;
    this.shownHead = 0;
    this.tail = [];
    this.tailLength = 0;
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
      this.chunks.push(bytes);
      this.length += bytes.length;
      this.show(bytes);
    } else if (handle === 2) {
      diagnostics.appendChild(document.createTextNode(displayText(bytes)));
    } else {
      banner.appendChild(document.createTextNode(displayText(bytes)));
    }
    if (this.typed) {
      consoleScreen.appendChild(document.createTextNode(displayText(bytes)));
      consoleScreen.scrollTop = consoleScreen.scrollHeight;
    }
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

  Run.prototype.bytes = function () {
    var all = new Uint8Array(this.length);
    var at = 0;
    this.chunks.forEach(function (chunk) { all.set(chunk, at); at += chunk.length; });
    return all;
  };

  Run.prototype.finish = function (code, note) {
    if (this.done) return;
    this.done = true;
    clearTimeout(this.stopTimer);
    current = null;
    last = this;
    var elapsed = performance.now() - this.startedAt;
    if (this.tailLength > 0) {
      var tail = new Uint8Array(this.tailLength);
      var at = 0;
      this.tail.forEach(function (chunk) { tail.set(chunk, at); at += chunk.length; });
      // The tail starts at a line.
      var cut = tail.indexOf(0x0a);
      var hidden = this.length - this.shownHead - tail.length + cut + 1;
      report.appendChild(document.createTextNode('\n… ' + hidden + ' bytes not shown: download the report for all …\n\n'));
      report.appendChild(document.createTextNode(displayText(tail.subarray(cut + 1))));
      reportNote.textContent = 'The report has ' + this.length + ' bytes; the page shows its beginning and its end.';
    }
    exitCode.textContent = String(code);
    exitMeaning.textContent = '(' + this.meaning(code) + ')';
    this.explainError();
    status.dataset.elapsedMs = String(Math.round(elapsed));
    status.dataset.firstOutputMs = this.firstOutputAt === null ? '' : String(Math.round(this.firstOutputAt - this.startedAt));
    status.textContent = (note ? note + ' ' : '') + 'Ended with exit code ' + code + ' after ' + (elapsed / 1000).toFixed(2) + ' s.';
    [downloadReport, downloadUtf8, copyReport].forEach(function (button) { button.disabled = false; });
    setRunning(false);
  };

  // The report's first or last `count` bytes, over all its pieces: the
  // program may write a line a byte at a time, and at a terminal each
  // write comes as a piece of its own.
  Run.prototype.edge = function (count, last) {
    var taken = new Uint8Array(Math.min(count, this.length));
    var at = last ? taken.length : 0;
    for (var k = 0; k < this.chunks.length && (last ? at > 0 : at < taken.length); k++) {
      var chunk = this.chunks[last ? this.chunks.length - 1 - k : k];
      if (last) {
        var part = chunk.subarray(Math.max(0, chunk.length - at));
        at -= part.length;
        taken.set(part, at);
      } else {
        var piece = chunk.subarray(0, taken.length - at);
        taken.set(piece, at);
        at += piece.length;
      }
    }
    return cp437Text(taken);
  };

  Run.prototype.meaning = function (code) {
    if (code === 255) {
      if (this.edge(40, false).indexOf('Numeric co-processor required') === 0) {
        return 'no coprocessor: the variable "87" says there is none';
      }
      return 'stopped by the user interrupt (Ctrl-C); the report so far is kept';
    }
    if (MEANINGS[code]) return MEANINGS[code];
    if (code > 150 && code < 182) return 'a device failed, condition ' + (code - 150);
    return 'a run-time error';
  };

  // The run-time error line, the report's last, explained.
  Run.prototype.explainError = function () {
    var found = /Runtime error (\d{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\.\r\n$/.exec(this.edge(40, true));
    if (!found) {
      errorLine.textContent = '';
      return;
    }
    var number = Number(found[1]);
    errorLine.textContent = 'The last line, "Runtime error ' + found[1] + ' at ' + found[2] + '.", says the program ' +
      'stopped with error ' + number + ' (' + (MEANINGS[number] || 'a run-time error') + ') at the place ' + found[2] +
      ' in its code. The report above it holds every command before the one that failed, complete, and nothing of ' +
      'that one.';
  };

  Run.prototype.fail = function (message) {
    if (this.done) return;
    this.done = true;
    current = null;
    if (worker) worker.terminate();
    worker = null;
    status.textContent = 'The program could not run here: ' + message;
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
      run.finish(255, 'The program did not answer the Stop and was ended.');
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
    if (focused && focused.disabled) {
      var inConsole = focused === consoleStart || focused === consoleInput || focused === consoleStop || focused === endBatch;
      if (running) (inConsole ? consoleInput : stopButton).focus();
      else (inConsole ? consoleStart : runButton).focus();
    }
  }

  function clearResults() {
    [report, diagnostics, banner].forEach(function (element) { element.textContent = ''; });
    reportNote.textContent = '';
    exitCode.textContent = '';
    exitMeaning.textContent = '';
    errorLine.textContent = '';
    progress.value = 0;
    last = null;
    [downloadReport, downloadUtf8, copyReport].forEach(function (button) { button.disabled = true; });
  }

  function start(typed) {
    if (current) return;
    clearResults();
    var batch = null;
    if (!typed) batch = chosen ? chosen.slice() : textBytes(batchText.value);
    current = new Run(typed);
    setRunning(true);
    status.textContent = typed ? 'Type the batch in the line below.' : 'Running.';
    if (typed) {
      consoleScreen.textContent = '';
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

  // The report's pieces go into the Blob as they came: a long report is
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
    if (last) download(last.chunks, 'report.txt', 'application/octet-stream');
  });
  downloadUtf8.addEventListener('click', function () {
    if (!last) return;
    // One byte is one character in code page 437: each piece converts alone.
    var encoder = new TextEncoder();
    var parts = last.chunks.map(function (chunk) { return encoder.encode(cp437Text(chunk)); });
    download(parts, 'report-utf8.txt', 'text/plain;charset=utf-8');
  });
  // The clipboard's interface exists only in a secure context (https, or a
  // page of this computer); elsewhere (plain http from another host) the
  // report is copied as a selection, and where that too is refused the
  // page says so.
  function copyBySelection(text) {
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
    copyReport.focus();
    return copied;
  }

  function copyDone(copied) {
    status.textContent = copied ? 'The report is on the clipboard.' :
      'Copying is not available here: select the report and copy it yourself, or download it.';
  }

  copyReport.addEventListener('click', function () {
    if (!last) return;
    var text = cp437Text(last.bytes());
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      navigator.clipboard.writeText(text).then(function () { copyDone(true); },
                                               function () { copyDone(copyBySelection(text)); });
    } else {
      copyDone(copyBySelection(text));
    }
  });

  chooseText();
  if (typeof stervolrWorker !== 'function') status.textContent = 'The program (stervolr-worker.js) is missing.';
})();
