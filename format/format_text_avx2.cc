// The formatter's one pass over AVX2. This file alone is built with -mavx2;
// the program calls into it only on CPUs that have AVX2 (KernelRuns), and
// everything it makes of the headers' templates has internal linkage
// (format/line_kernel.h), so no function built here stands in for another
// file's on a CPU without it.

#include "format/line_kernel.h"

#if !defined(__AVX2__)
#error "format_text_avx2.cc is built with -mavx2"
#endif

template <class Units, bool Tally>
bool FormatPiecesAvx2(TextLineReader* reader, const LineRules& rules, TextLineWriter* writer,
                      LineTally* tally, Error* err, ReadStatus* status) {
  return line_kernel::FormatPiecesShaped<Avx2Vec, Units, Tally>(reader, rules, writer, tally, err,
                                                                status);
}

#define PARAINDENT_AVX2(Units)                                                                     \
  template bool FormatPiecesAvx2<Units, false>(TextLineReader*, const LineRules&, TextLineWriter*, \
                                               LineTally*, Error*, ReadStatus*);                   \
  template bool FormatPiecesAvx2<Units, true>(TextLineReader*, const LineRules&, TextLineWriter*,  \
                                              LineTally*, Error*, ReadStatus*);
PARAINDENT_AVX2(ByteUnits)
PARAINDENT_AVX2(Utf16LeUnits)
PARAINDENT_AVX2(Utf16BeUnits)
#undef PARAINDENT_AVX2
