// Runs before the loader. The WebAssembly is inlined in this page as base64;
// left to itself the loader would fetch it back from a data: URL. Compiling it
// straight from the inlined bytes keeps the page free of requests of any kind.
//
// The page holds two builds of the same WebAssembly: over WebAssembly SIMD,
// and over plain integers for browsers without it (Safari before 16.4, for
// one). A module of one function that makes a SIMD value is valid only where
// SIMD is: (func (result v128) i32.const 0 i8x16.splat).
var paraindentSimd = typeof WebAssembly == 'object' && WebAssembly.validate(new Uint8Array([
  0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00,  // the magic number, version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7B,  // types: () -> v128
  0x03, 0x02, 0x01, 0x00,  // functions: one, of that type
  0x0A, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xFD, 0x0F, 0x0B,  // its code
]));
Module['paraindentKernel'] = paraindentSimd ? 'wasm-simd' : 'scalar';

function paraindentModuleBytes() {
  if (paraindentSimd) return getBinary(wasmBinaryFile);
  var text = atob(paraindentScalarWasm);
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

Module['instantiateWasm'] = function (imports, receiveInstance) {
  WebAssembly.instantiate(paraindentModuleBytes(), imports).then(
    function (result) { receiveInstance(result.instance); },
    function (reason) { abort(reason); });
  return {};  // the exports come later, through receiveInstance
};

// This script's own text, while the page runs it: api.js makes its Web Worker
// of it, so that the page stays one file. In the worker there is no document.
var paraindentScript = typeof document != 'undefined' && document.currentScript
    ? document.currentScript.textContent : '';
