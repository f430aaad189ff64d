#!/bin/sh
# Writes a WebAssembly module as a script that holds it in base64:
#   embed_wasm.sh module.wasm out.js
# The page carries the portable module so (load.js chooses it in browsers
# without WebAssembly SIMD).
set -e
{
  printf 'var paraindentScalarWasm = "'
  base64 -w0 "$1"
  printf '";\n'
} > "$2.tmp"
mv "$2.tmp" "$2"
