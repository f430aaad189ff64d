// paraindent.format(bytes, {encoding}): the formatter, for this page's own
// interface, for tests and for any other page. Runs after the loader.
(function () {
  'use strict';

  // What FormatPageInput returns, as format_page.cc names it.
  var kFormatted = 0;
  var errorCodes = {1: 'refused', 2: 'unknown-encoding', 3: 'failed'};
  // No encoding name is longer; a longer one is unknown all the same, and is
  // cut so that it always fits on the WebAssembly stack on its way in.
  var kLongestName = 64;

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

  // The input stays where it is, in JavaScript; the formatter reads it and
  // hands back its output a block at a time (file_system-web.cc), so a
  // manuscript of any size passes through the WebAssembly memory's few MiB.
  function format(bytes, options) {
    return ready.then(function () {
      if (!(bytes instanceof Uint8Array)) {
        throw new TypeError('paraindent.format takes the bytes of a file as a Uint8Array');
      }
      var name = options && options.encoding !== undefined ? options.encoding : '';
      if (typeof name !== 'string') {
        throw new TypeError('the encoding is a name, such as "utf-8"');
      }
      var run = {input: bytes, position: 0, output: [], encoding: '', message: ''};
      Module.paraindentRun = run;
      var status;
      try {
        status = ccall('FormatPageInput', 'number', ['string'], [name.slice(0, kLongestName)]);
      } finally {
        Module.paraindentRun = null;
      }
      if (status !== kFormatted) {
        var error = new Error(run.message);
        error.code = errorCodes[status];
        throw error;
      }
      return {output: join(run.output), encoding: run.encoding, lines: run.lines};
    });
  }

  globalThis.paraindent = Object.freeze({format: format, ready: ready});
})();
