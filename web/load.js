// Runs before the loader. The WebAssembly is inlined in this page as base64;
// left to itself the loader would fetch it back from a data: URL. Compiling it
// straight from the inlined bytes keeps the page free of requests of any kind.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  WebAssembly.instantiate(getBinary(wasmBinaryFile), imports).then(
    function (result) { receiveInstance(result.instance); },
    function (reason) { abort(reason); });
  return {};  // the exports come later, through receiveInstance
};

// This script's own text, while the page runs it: api.js makes its Web Worker
// of it, so that the page stays one file. In the worker there is no document.
var paraindentScript = typeof document != 'undefined' && document.currentScript
    ? document.currentScript.textContent : '';
