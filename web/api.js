// paraindent.format(bytes, {encoding, openers, 'blank-lines', ...}): the
// formatter, for this page's own interface, for tests and for any other page;
// and paraindent.worker(), the same formatter in a Web Worker. Runs after the
// loader, both in the page and in the worker, which is made of this same
// script's text.
(function () {
  'use strict';

  // What StartPageInput and ContinuePageInput return, as format_page.cc
  // names it.
  var kFormatted = 0, kLater = 5;
  var errorCodes = {1: 'refused', 2: 'unknown-encoding', 3: 'failed', 4: 'bad-setting'};
  // No encoding name is longer; a longer one is unknown all the same, and is
  // cut so that it always fits on the WebAssembly stack on its way in.
  var kLongestName = 64;
  // The same for a setting's name and value: none that is taken is longer.
  var kLongestSetting = 1024;
  // The largest settings file the core reads (MaxSettingsFileSize), and the
  // longest name it is told a settings file by.
  var kLongestSettingsFile = 64 * 1024, kLongestSettingsPath = 4096;
  // What the core may report besides the output and its encoding; a result
  // carries each one the core gave.
  var kReportedFields = ['copyEncoding', 'lines', 'changes', 'warnings', 'counts', 'layout'];
  // The beginnings of the input and of the copy that a worker's result
  // carries for the page's views: a few hundred lines of a manuscript.
  var kHeadBytes = 128 * 1024;
  // A worker tells how far it is at most this often (ms): often enough for a
  // smooth progress bar, seldom enough to cost nothing.
  var kProgressEvery = 100;
  // A worker reads its files a slice at a time and gathers what it makes
  // into blobs a part at a time, so that its own memory never holds a whole
  // file: the blobs are the browser's to keep, on disk if need be. A file's
  // next slice is read while the one before it is formatted. The first is
  // small, so that formatting starts at once; each after it is twice the one
  // before, up to kReadSlice.
  var kFirstSlice = 2 * 1024 * 1024, kReadSlice = 16 * 1024 * 1024;
  var kZipSlice = 32 * 1024 * 1024, kBlobPart = 8 * 1024 * 1024;
  // The zip that fflate writes has 32-bit sizes and offsets (no Zip64): a
  // zip whose copies, names and headers pass this limit would be broken.
  var kZipLimit = 0xFFFFFFFF;
  // Each entry's headers: local (30), data descriptor (16), central (46);
  // and the end of the central directory (22). Stored entries add nothing.
  var kZipEntryOverhead = 30 + 16 + 46, kZipEndOverhead = 22;
  // Each entry's system of origin (the "version made by" high byte: 3 is
  // Unix) and its external attributes, whose top half is then st_mode.
  var kZipMadeOnUnix = 3, kZipFileMode = 0o100644 << 16;

  var ready = new Promise(function (resolve, reject) {
    Module['onRuntimeInitialized'] = resolve;
    Module['onAbort'] = function (what) {
      reject(new Error('the formatter could not start: ' + what));
    };
  });

  function join(blocks) {
    var size = 0;
    blocks.forEach(function (block) { size += block.length; });
    var bytes = new Uint8Array(size);
    var at = 0;
    blocks.forEach(function (block) {
      bytes.set(block, at);
      at += block.length;
    });
    return bytes;
  }

  function encodingName(options) {
    var name = options && options.encoding !== undefined ? options.encoding : '';
    if (typeof name !== 'string') {
      throw new TypeError('the encoding is a name, such as "utf-8"');
    }
    return name.slice(0, kLongestName);
  }

  // The settings of `options`: every key but the encoding, by the names a
  // settings file gives them ('blank-lines'), each value as text.
  function settingsOf(options) {
    var settings = [];
    Object.keys(options || {}).forEach(function (key) {
      if (key === 'encoding' || options[key] === undefined) return;
      settings.push([key.slice(0, kLongestSetting), String(options[key]).slice(0, kLongestSetting)]);
    });
    return settings;
  }

  // Calls the core with `run` as the run in progress.
  function withRun(run, call) {
    Module.paraindentRun = run;
    try {
      return call();
    } finally {
      Module.paraindentRun = null;
    }
  }

  // One run of the formatter. `input` is the bytes, or anything with their
  // length, subarray(from, to) that gives what it has at hand of those
  // bytes (null for none) and more() that promises more; `options` as
  // paraindent.format takes them; `output` is an array, or anything with
  // push(block). That is how the formatter takes its input and gives its
  // output, a block at a time (format_page.cc). Promises the encoding and
  // whatever else the core reported; fails with the core's refusal or
  // failure, or a setting it refuses, as an Error whose code says which.
  function formatRun(input, options, output) {
    var name = encodingName(options);
    var run = {input: input, position: 0, output: output, encoding: '', message: ''};
    var status = withRun(run, function () {
      var status = kFormatted;
      // Checked by the core, as the command line checks them.
      settingsOf(options).every(function (setting) {
        status = ccall('SetPageSetting', 'number', ['string', 'string'], setting);
        return status === kFormatted;
      });
      return status === kFormatted ? ccall('StartPageInput', 'number', ['string'], [name]) : status;
    });
    // The core has formatted all the input at hand: on, once more is.
    var goOn = function (status) {
      if (status !== kLater) return runResult(run, status);
      return input.more().then(function () {
        return goOn(withRun(run, function () { return ccall('ContinuePageInput', 'number', [], []); }));
      });
    };
    return Promise.resolve(status).then(goOn);
  }

  // What a run that ended with `status` resolves to, or fails with.
  function runResult(run, status) {
    if (status !== kFormatted) {
      var error = new Error(run.message);
      error.code = errorCodes[status];
      // Which refusal: 'utf-32', 'not-text', 'mark-contradicts', or, for a
      // copy in another encoding, 'no-form-in-encoding' or 'ill-formed-input'.
      if (run.reason) error.reason = run.reason;
      throw error;
    }
    var result = {encoding: run.encoding};
    kReportedFields.forEach(function (field) {
      if (run[field] !== undefined) result[field] = run[field];
    });
    return result;
  }

  // The settings of `options` that the core refuses, each with the
  // program's message in `language` ('ja' for Japanese, else English), as
  // paraindent.format would refuse them; nothing is formatted. Resolves to
  // [{setting, message}], empty when every one is taken.
  function checkSettings(options, language) {
    return ready.then(function () {
      var refusals = [];
      settingsOf(options).forEach(function (setting) {
        var run = {message: ''}, status;
        Module.paraindentRun = run;
        try {
          status = ccall('CheckPageSetting', 'number', ['string', 'string', 'number'],
                         [setting[0], setting[1], language === 'ja' ? 1 : 0]);
        } finally {
          Module.paraindentRun = null;
        }
        if (status !== kFormatted) refusals.push({setting: setting[0], message: run.message});
      });
      return refusals;
    });
  }

  // The characters that an openers value stands for, as the core reads it,
  // the ideographic space first; null for a value it refuses. Once ready.
  function openerCharacters(value) {
    var text = ccall('OpenerCharactersText', 'number', ['string'],
                     [String(value).slice(0, kLongestSetting)]);
    return text ? UTF8ToString(text) : null;
  }

  // A settings file of a chosen folder, read by the core as the program
  // reads one: `bytes` its contents (a Uint8Array), `path` its name as the
  // folder's files are named ("novel/part1/paraindent.toml"). Resolves to
  // its settings as paraindent.format takes them ({'blank-lines': 'keep',
  // encoding: 'utf-8'}, the encoding only if it names one); fails with the
  // program's message in `language` ('ja' for Japanese, else English), which
  // names the line and column at fault, as an Error whose code is
  // 'bad-settings-file'.
  function readSettingsFile(bytes, path, language) {
    return ready.then(function () {
      if (!(bytes instanceof Uint8Array)) {
        throw new TypeError('paraindent.readSettingsFile takes the bytes of a file as a Uint8Array');
      }
      var run = {message: ''};
      // Past the most the core takes, only the size matters: it is refused.
      var status = withRun(run, function () {
        return ccall('ReadPageSettingsFile', 'number', ['array', 'number', 'string', 'number'],
                     [bytes.subarray(0, kLongestSettingsFile + 1), bytes.length,
                      String(path).slice(0, kLongestSettingsPath), language === 'ja' ? 1 : 0]);
      });
      if (status !== kFormatted) {
        var error = new Error(run.message);
        error.code = 'bad-settings-file';
        throw error;
      }
      var settings = {};
      JSON.parse(UTF8ToString(ccall('SettingsFileJson', 'number', [], []))).forEach(function (pair) {
        settings[pair[0]] = pair[1];
      });
      return settings;
    });
  }

  // Which of a chosen folder's settings files applies to its file `name`,
  // as the program finds it: the nearest of `present` (their names) in the
  // file's folder or above, up to the chosen folder; names as the folder's
  // files are named. The name of that file, or '' for none. Once ready.
  function settingsFileFor(name, present) {
    return UTF8ToString(ccall('PageSettingsFileFor', 'number', ['string', 'string'],
                              [String(name), present.join('\n')]));
  }

  // The columns of `text` (a string: a copy's beginning, decoded) on a sheet
  // of `squares` squares a column, as the counts lay them: {count, columns},
  // `count` the columns the whole text fills, `columns` the first `limit` of
  // them, each {squares, hang, rubies}: the characters of its squares, the
  // marks that hang below its last one, and each ruby's first square, the
  // squares its base fills and its reading. Once ready.
  function sheetLayout(text, squares, limit) {
    var bytes = new TextEncoder().encode(String(text));
    var size = ccall('StartSheetLayout', 'number', ['number', 'number'], [squares, limit]);
    var block = ccall('SheetLayoutBlock', 'number', [], []);
    for (var at = 0; at < bytes.length; at += size) {
      var part = bytes.subarray(at, at + size);
      HEAPU8.set(part, block);
      ccall('FeedSheetLayout', null, ['number'], [part.length]);
    }
    return JSON.parse(UTF8ToString(ccall('SheetLayoutJson', 'number', [], [])));
  }

  // The whole of `text` (a string: a copy, decoded) on the pages of `layout`
  // ('42x34', as the layout setting takes it; '20x20' when left out), as the
  // counts lay it: {characters, lines, columns, pages, text, cells, rubies,
  // readings}. `cells` holds four numbers a filled square: its column over
  // the whole text (its page is column / lines), its square in the column
  // (from `characters` on, a mark hanging below the last one), where its
  // characters start in `text` and how many UTF-16 units they are, plus 256
  // for two set upright in one square, 512 for emphasis dots and 1024 for a
  // hanging mark. `rubies` holds four numbers a ruby: its base's first cell,
  // how many cells it covers (in one column), and where its reading lies in
  // `readings` (start, length). format/manuscript_sheet.h says it in full.
  // Once ready; a layout the setting refuses throws a RangeError.
  function sheet(text, layout) {
    var bytes = new TextEncoder().encode(String(text));
    var name = String(layout === undefined ? '20x20' : layout).slice(0, kLongestSetting);
    var size = ccall('StartSheetPages', 'number', ['string'], [name]);
    if (size < 0) throw new RangeError('paraindent.sheet takes a layout such as 42x34, not ' + name);
    var block = ccall('SheetLayoutBlock', 'number', [], []);
    for (var at = 0; at < bytes.length; at += size) {
      var part = bytes.subarray(at, at + size);
      HEAPU8.set(part, block);
      ccall('FeedSheetPages', null, ['number'], [part.length]);
    }
    ccall('FinishSheetPages', null, [], []);
    var pages = Module.paraindentSheet;
    Module.paraindentSheet = null;
    return pages;
  }

  // What the formatter does to the first `limit` lines of an input whose
  // beginning is `head` (a Uint8Array; the whole input when `whole`), in
  // the encoding named (a run's result names the one it read the input in)
  // and with the settings of `options`, as paraindent.format takes them:
  // [{kind, before, after}], each line of the input beside the copy's line
  // made of it, both decoded and without their line ends; `kind` is 'same',
  // 'indent', 'changed' (its leading spaces gone) or 'removed' (no `after`).
  // The core decides it all, as it decides the copy. Once ready; fails as
  // paraindent.format would.
  function changes(head, options, whole, limit) {
    if (!(head instanceof Uint8Array)) {
      throw new TypeError('paraindent.changes takes the beginning of a file as a Uint8Array');
    }
    var name = encodingName(options);
    var run = {message: ''};
    var at = ccall('LineChangesHead', 'number', ['number'], [head.length]);
    if (!at) throw new RangeError('paraindent.changes takes a beginning of at most a MiB');
    HEAPU8.set(head, at);
    var status = withRun(run, function () {
      var status = kFormatted;
      settingsOf(options).every(function (setting) {
        status = ccall('SetPageSetting', 'number', ['string', 'string'], setting);
        return status === kFormatted;
      });
      if (status !== kFormatted) return status;
      return ccall('PageLineChanges', 'number', ['string', 'number', 'number'],
                   [name, whole ? 1 : 0, limit]);
    });
    if (status !== kFormatted) runResult(run, status);
    var found = JSON.parse(UTF8ToString(ccall('LineChangesJson', 'number', [], [])));
    var bytes = ccall('LineChangesBytes', 'number', [], []);
    var decoder = new TextDecoder(found.encoding);
    function text(place) {
      return decoder.decode(HEAPU8.subarray(bytes + place[0], bytes + place[0] + place[1]));
    }
    return found.lines.map(function (line) {
      var row = {kind: line.kind, before: text(line.before)};
      if (line.after) row.after = text(line.after);
      return row;
    });
  }

  // The input stays where it is, in JavaScript; the formatter reads it and
  // hands back its output a block at a time, so a manuscript of any size
  // passes through the WebAssembly memory's few MiB.
  function format(bytes, options) {
    return ready.then(function () {
      if (!(bytes instanceof Uint8Array)) {
        throw new TypeError('paraindent.format takes the bytes of a file as a Uint8Array');
      }
      var blocks = [];
      return formatRun(bytes, options, blocks).then(function (result) {
        result.output = join(blocks);
        return result;
      });
    });
  }

  // Blocks of bytes gathered into a blob a few MiB at a time, so that the
  // worker's own memory never holds more than that of them.
  function BlobGatherer(type) {
    this.type = type;
    this.parts = [];
    this.blocks = [];
    this.pending = 0;
  }

  BlobGatherer.prototype.push = function (block) {
    this.blocks.push(block);
    this.pending += block.length;
    if (this.pending >= kBlobPart) {
      this.parts.push(new Blob(this.blocks));
      this.blocks = [];
      this.pending = 0;
    }
  };

  BlobGatherer.prototype.blob = function () {
    this.parts.push(new Blob(this.blocks));
    this.blocks = [];
    return new Blob(this.parts, {type: this.type});
  };

  // The bytes of a zip that holds `entries` ({name, size}), names as UTF-8.
  function zipSize(entries) {
    var encoder = new TextEncoder();
    return entries.reduce(function (total, entry) {
      return total + kZipEntryOverhead + 2 * encoder.encode(entry.name).length + entry.size;
    }, kZipEndOverhead);
  }

  // ---- In the worker: the jobs that the page's paraindent.worker() sends.

  function serve() {
    var reader = new FileReaderSync();

    // Calls report(fraction) at most every kProgressEvery ms.
    function reporter(id) {
      var last = Date.now();
      return function (fraction) {
        var now = Date.now();
        if (now - last < kProgressEvery) return;
        last = now;
        self.postMessage({id: id, progress: fraction});
      };
    }

    // Bytes [from, to) of a blob, at once.
    function read(blob, from, to) {
      return new Uint8Array(reader.readAsArrayBuffer(blob.slice(from, to)));
    }

    // Promises bytes [from, to) of a blob, read by the sink: a worker reads
    // its blobs only while its thread is free, and the formatter's is not.
    var reads = {}, nextRead = 1;
    function readBySink(blob, from, to) {
      return new Promise(function (resolve, reject) {
        var id = nextRead++;
        reads[id] = {resolve: resolve, reject: reject};
        sink.postMessage({read: id, blob: blob, from: from, to: to});
      });
    }

    function answerRead(message) {
      var read = reads[message.read];
      delete reads[message.read];
      if (message.bytes) read.resolve(message.bytes);
      else read.reject(unreadable(message.error));
    }

    // A file that the browser could not read, or read short: moved, removed
    // or changed since it was chosen. The browser's own words, and a reason
    // for pages that word it themselves.
    function unreadable(why) {
      var error = new Error(why);
      error.reason = 'unreadable';
      return error;
    }

    // A job's input as the formatter takes it (formatRun), read from the
    // file a slice at a time ahead of the formatter: the next slice is read
    // by the sink while the one before it is formatted, so that the reading
    // costs no time of its own; a file of any size costs the worker two
    // slices of memory, and the progress is told as the blocks go by. Pasted
    // text is all at hand.
    function Input(source, report) {
      this.source = source;
      this.length = source instanceof Uint8Array ? source.length : source.size;
      this.report = report;
      this.slices = [];     // {at, bytes}, in order: at hand, not yet passed
      this.next = 0;        // where the next slice to read starts
      this.reading = null;  // the promise of the slice being read
      this.size = 0;        // the size of the last slice asked for
      this.head = null;     // the first kHeadBytes, for the views
      if (source instanceof Uint8Array) {
        this.slices.push({at: 0, bytes: source});
        this.next = source.length;
        this.head = source.subarray(0, kHeadBytes);
      }
    }

    // Reads the next slice, unless one is being read or two are at hand.
    Input.prototype.readAhead = function () {
      if (this.reading || this.next >= this.length || this.slices.length >= 2) return;
      var input = this, at = this.next;
      // Growing, so that the reading keeps ahead of the formatting from the start.
      this.size = this.size ? Math.min(2 * this.size, kReadSlice) : kFirstSlice;
      this.next = Math.min(this.length, at + this.size);
      var want = this.next - at;
      this.reading = readBySink(this.source, at, this.next).then(function (bytes) {
        // Short, the formatter would wait for the rest for ever.
        if (bytes.length !== want) throw unreadable('the file is shorter than when it was chosen');
        if (at === 0) input.head = bytes.slice(0, kHeadBytes);
        input.slices.push({at: at, bytes: bytes});
        input.reading = null;
        input.readAhead();
      });
    };

    // What is at hand of bytes [from, to); null when none is (yet).
    Input.prototype.subarray = function (from, to) {
      this.report(from / this.length);
      // The formatter never looks back once its head is taken.
      while (this.slices.length && from >= this.slices[0].at + this.slices[0].bytes.length) {
        this.slices.shift();
      }
      this.readAhead();
      var slice = this.slices[0];
      if (!slice || from < slice.at) return null;
      return slice.bytes.subarray(from - slice.at, Math.min(to, slice.at + slice.bytes.length) - slice.at);
    };

    // Promises more bytes at hand than now (or the end of the file).
    Input.prototype.more = function () {
      this.readAhead();
      return this.reading || Promise.resolve();
    };

    // The formatter's output blocks go to the sink as they are written, to
    // be made into the copy's blob there, on the other core, while the
    // formatter goes on here.
    function Output(sink) {
      this.sink = sink;
    }

    Output.prototype.push = function (block) {
      this.sink.postMessage({block: block}, [block.buffer]);
    };

    function formatJob(job) {
      if (job.size !== undefined && job.source.size !== job.size) {
        throw unreadable('the file is not the size it was when it was chosen');
      }
      self.postMessage({id: job.id, progress: 0});
      var input = new Input(job.source, reporter(job.id));
      return input.more().then(function () {
        return formatRun(input, job.options, new Output(sink));
      }).then(function (result) {
        result.inputHead = input.head ? input.head.slice() : new Uint8Array(0);
        result.copy = true;  // for the sink to finish
        return result;
      });
    }

    // Stored entries, not deflated: manuscripts are small, and this way the
    // zip is ready at the speed of its checksums (about 200 MB/s here against
    // 15 MB/s for fflate's deflate, on the benchmark's corpus).
    function zipJob(job) {
      var total = zipSize(job.entries.map(function (entry) {
        return {name: entry.name, size: entry.blob.size};
      }));
      if (total > kZipLimit) {
        var error = new Error('the copies come to more than 4 GiB, past what a zip without Zip64 holds');
        error.code = 'too-large';
        throw error;
      }
      var report = reporter(job.id);
      var gatherer = new BlobGatherer('application/zip'), done = 0;
      var zip = new fflate.Zip(function (error, chunk) {
        if (error) throw error;
        gatherer.push(chunk);
      });
      job.entries.forEach(function (entry) {
        var file = new fflate.ZipPassThrough(entry.name);
        // Made on Unix, a plain file of mode 0644. fflate's default, MS-DOS,
        // has Debian's unzip read the UTF-8 names in the DOS code page,
        // their UTF-8 flag notwithstanding, and garble every Japanese one.
        file.os = kZipMadeOnUnix;
        file.attrs = kZipFileMode;
        zip.add(file);
        var size = entry.blob.size;
        var at = 0;
        do {
          var slice = read(entry.blob, at, at + kZipSlice);
          at += slice.length;
          done += slice.length;
          file.push(slice, at >= size);
          report(done / total);
        } while (at < size);
      });
      zip.end();
      return {blob: gatherer.blob()};
    }

    // The sink: the copy's blocks as the formatter writes them, gathered
    // into its blob and its beginning for the views; then each job's end,
    // passed on to the page with the copy. It also reads the slices of the
    // input that the formatter asks for ahead.
    function serveAsSink(port) {
      var copy = null;
      port.onmessage = function (event) {
        var message = event.data;
        if (message.read) {
          var answer = {read: message.read};
          try {
            answer.bytes = read(message.blob, message.from, message.to);
          } catch (error) {
            answer.error = error.message;
          }
          port.postMessage(answer, answer.bytes ? [answer.bytes.buffer] : []);
          return;
        }
        if (message.block) {
          if (!copy) copy = new CopyGatherer();
          copy.push(message.block);
          return;
        }
        if (message.result && message.result.copy) {
          delete message.result.copy;
          (copy || new CopyGatherer()).finish(message.result);
        }
        copy = null;
        self.postMessage(message);
      };
    }

    var sink = null;
    self.onmessage = function (event) {
      var job = event.data;
      if (job.kind === 'sink') return serveAsSink(job.port);
      if (job.kind === 'formatter') {
        sink = job.port;
        sink.onmessage = function (event) { answerRead(event.data); };
        return;
      }
      ready.then(function () {
        return job.kind === 'zip' ? zipJob(job) : formatJob(job);
      }).then(function (result) {
        sink.postMessage({id: job.id, result: result});
      }, function (error) {
        sink.postMessage({id: job.id, error: {message: error.message, code: error.code,
                                              reason: error.reason, type: error.name}});
      });
    };
  }

  // A copy's blocks as they come: its blob and its beginning.
  function CopyGatherer() {
    this.gatherer = new BlobGatherer('application/octet-stream');
    this.head = [];
    this.headSize = 0;
    this.size = 0;
  }

  CopyGatherer.prototype.push = function (block) {
    this.gatherer.push(block);
    if (this.headSize < kHeadBytes) {
      this.head.push(block);
      this.headSize += block.length;
    }
    this.size += block.length;
  };

  CopyGatherer.prototype.finish = function (result) {
    result.blob = this.gatherer.blob();
    result.size = this.size;
    result.outputHead = join(this.head).slice(0, kHeadBytes);
  };

  // ---- In the page: a worker to hand jobs to.

  var workerUrl = null;

  // A formatter in Web Workers of its own, made from this page's script, so
  // that the page answers while it works. Jobs run one after another:
  //   run({kind: 'format', source, options, size}, onProgress) and
  //   run({kind: 'zip', entries: [{name, blob}]}, onProgress)
  // return {result, cancel}: the promise of the job's result, and a function
  // that drops the job, ending the workers if the job is under way (a
  // formatter in the middle of a run cannot be asked to stop) and starting
  // fresh ones for the jobs after it.
  function Background() {
    this.queue = [];
    this.current = null;
    this.thread = null;
    this.nextId = 1;
  }

  Background.prototype.run = function (request, onProgress) {
    var background = this;
    var job = {id: this.nextId++, request: request, onProgress: onProgress};
    var result = new Promise(function (resolve, reject) {
      job.resolve = resolve;
      job.reject = reject;
    });
    this.queue.push(job);
    this.next();
    return {result: result, cancel: function () { background.cancel(job); }};
  };

  // Two workers: the formatter, and the sink that its copy's blocks go to
  // and that reads its input ahead, joined by a channel of their own; the
  // answers come from the sink, the progress from the formatter.
  Background.prototype.start = function () {
    var background = this;
    if (!workerUrl) {
      workerUrl = URL.createObjectURL(new Blob([paraindentScript], {type: 'text/javascript'}));
    }
    var channel = new MessageChannel();
    this.thread = new Worker(workerUrl);
    this.sink = new Worker(workerUrl);
    this.thread.postMessage({kind: 'formatter', port: channel.port1}, [channel.port1]);
    this.sink.postMessage({kind: 'sink', port: channel.port2}, [channel.port2]);
    [this.thread, this.sink].forEach(function (worker) {
      worker.onmessage = function (event) { background.answer(event.data); };
      // A worker that cannot start or dies fails its job, not the page.
      worker.onerror = function (event) {
        event.preventDefault();
        background.fail(new Error(event.message || 'the formatter stopped'));
      };
    });
  };

  Background.prototype.next = function () {
    if (this.current || !this.queue.length) return;
    if (!this.thread) this.start();
    var job = this.current = this.queue.shift();
    var message = Object.assign({id: job.id}, job.request);
    this.thread.postMessage(message);
  };

  Background.prototype.answer = function (message) {
    var job = this.current;
    if (!job || message.id !== job.id) return;
    if (message.progress !== undefined) {
      if (job.onProgress) job.onProgress(message.progress);
      return;
    }
    this.current = null;
    if (message.error) {
      var error = message.error.type === 'TypeError' ? new TypeError(message.error.message)
                                                     : new Error(message.error.message);
      if (message.error.code) error.code = message.error.code;
      if (message.error.reason) error.reason = message.error.reason;
      job.reject(error);
    } else {
      job.resolve(message.result);
    }
    this.next();
  };

  Background.prototype.fail = function (error) {
    var job = this.current;
    this.stop();
    if (job) job.reject(error);
    this.next();
  };

  Background.prototype.stop = function () {
    if (this.thread) {
      this.thread.terminate();
      this.sink.terminate();
    }
    this.thread = this.sink = null;
    this.current = null;
  };

  Background.prototype.cancel = function (job) {
    var error = new Error('cancelled');
    error.code = 'cancelled';
    if (job === this.current) {
      this.stop();
      job.reject(error);
      this.next();
      return;
    }
    var at = this.queue.indexOf(job);
    if (at >= 0) {
      this.queue.splice(at, 1);
      job.reject(error);
    }
  };

  if (ENVIRONMENT_IS_WORKER) {
    serve();
  } else {
    globalThis.paraindent = Object.freeze({
      format: format,
      checkSettings: checkSettings,
      readSettingsFile: readSettingsFile,
      settingsFileFor: settingsFileFor,
      openerCharacters: openerCharacters,
      ready: ready,
      worker: function () { return new Background(); },
      sheetLayout: sheetLayout,
      sheet: sheet,
      changes: changes,
      // The paragraph indent the formatter adds; once it is ready.
      indent: function () { return UTF8ToString(ccall('IndentText', 'number', [], [])); },
      // The encodings, [{name, label}]: the name as the encoding option and
      // a result's encoding give it, the label as the program shows it. Once ready.
      encodings: function () { return JSON.parse(UTF8ToString(ccall('EncodingsJson', 'number', [], []))); }
    });
  }
})();
