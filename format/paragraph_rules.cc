#include "format/paragraph_rules.h"

#include <algorithm>
#include <cstring>

#include "textio/jis_symbols.h"

namespace {

/// Adds the bytes of one head to the tree as `kind`. Heads are prefix-free
/// in any one encoding (each is a whole character from a character's
/// start), so the end of one never lies on the way to another; a head added
/// twice takes the later kind: a space wins over an opener.
void AddHead(const SymbolBytes& symbol, HeadKind kind, std::vector<std::uint32_t>* nodes) {
  std::size_t node = 0;  // where the node of the next byte starts
  for (std::size_t i = 0; i < symbol.size; ++i) {
    const std::size_t at = node + symbol.bytes[i];
    std::uint32_t entry = (*nodes)[at];
    if (i + 1 == symbol.size) {
      (*nodes)[at] = static_cast<std::uint32_t>(kind) | static_cast<std::uint32_t>(symbol.size)
                                                            << 2;
      return;
    }
    if (entry < LineRules::FirstNode) {
      entry = static_cast<std::uint32_t>(nodes->size());
      (*nodes)[at] = entry;
      nodes->resize(nodes->size() + 256, static_cast<std::uint32_t>(HeadKind::kText));
    }
    node = entry;
  }
}

}  // namespace

LineRules::LineRules(Encoding encoding, const Settings& settings)
    : heads(256, static_cast<std::uint32_t>(HeadKind::kText)),
      blank_lines(settings.blank_lines),
      scene_break(settings.scene_break),
      // 64 bits, so that no run of empty lines a file can hold reaches it
      // but the one scene-break sets.
      break_run(settings.blank_lines == BlankLines::kScenes
                    ? std::uint64_t{settings.scene_break} + 1
                    : UINT64_MAX),
      normalise(settings.leading_spaces == LeadingSpaces::kNormalise),
      lf(settings.line_ends == LineEnds::kLf) {
  SymbolBytes symbol;
  EncodeSymbol(IndentMark, encoding, &symbol);
  std::memcpy(indent, symbol.bytes, symbol.size);
  indent_size = symbol.size;

  // The four of "document" are all of the indent's size in every encoding.
  unsigned char mask_bytes[4] = {};
  std::memset(mask_bytes, 0xFF, indent_size);
  std::memcpy(&key_mask, mask_bytes, sizeof key_mask);
  for (std::size_t i = 0; i < 4; ++i) {
    EncodeSymbol(DocumentOpeners[i], encoding, &symbol);
    starts_mark[symbol.bytes[0]] = true;
    std::memcpy(&mark_keys[i], symbol.bytes, sizeof mark_keys[i]);
  }

  std::u32string characters, document;
  if (!OpenerCharacters(settings.openers, &characters)) OpenerCharacters("document", &characters);
  OpenerCharacters("document", &document);
  // The same set, however spelled ("document", or 「『（ in any order).
  document_openers =
      std::u32string_view(characters).find_first_not_of(document) == std::u32string::npos &&
      std::u32string_view(document).find_first_not_of(characters) == std::u32string::npos;
  for (char32_t code : characters) {
    // Either of a pair of twins matches both: a text converted from Shift_JIS
    // or EUC-JP may hold either (there they have the same bytes anyway).
    for (char32_t form : {code, SymbolTwin(code)}) {
      if (EncodeSymbol(form, encoding, &symbol)) AddHead(symbol, HeadKind::kOpener, &heads);
    }
  }
  if (normalise) {
    for (char32_t space : {U' ', U'\t', IndentMark}) {
      EncodeSymbol(space, encoding, &symbol);
      AddHead(symbol, HeadKind::kSpace, &heads);
    }
  }
  if (blank_lines == BlankLines::kScenes) {
    scene_heads.assign(256, static_cast<std::uint32_t>(HeadKind::kText));
    for (char32_t mark : std::u32string_view(SceneMarks)) {
      if (EncodeSymbol(mark, encoding, &symbol)) AddHead(symbol, HeadKind::kOpener, &scene_heads);
    }
    for (char32_t space : {U' ', U'\t'}) {
      EncodeSymbol(space, encoding, &symbol);
      AddHead(symbol, HeadKind::kSpace, &scene_heads);
    }
    EncodeSymbol(IndentMark, encoding, &symbol);
    AddHead(symbol, SceneIndent, &scene_heads);
  }
}

bool IsSceneMarkLine(const std::uint32_t* nodes, const LinePiece& piece, std::size_t skip) {
  if (!piece.ends_line) return false;
  bool mark = false;
  std::size_t indent = 0;  // the bytes of an indent that opens the line
  for (std::size_t at = skip; at < piece.size;) {
    std::size_t length = 0;
    const HeadKind kind = HeadOf(nodes, piece.bytes + at, piece.size - at, &length);
    if (kind == HeadKind::kText) return false;
    if (kind == SceneIndent && at == 0) indent = length;
    mark |= kind == HeadKind::kOpener;
    at += length;
  }
  // Measured without the indent, which a copy may have been given.
  return mark && piece.size - indent <= MaxSceneMarkLine;
}

LineDecision DecideRareHead(const HeadRules& rules, LineState* state, const LinePiece& piece,
                            bool at_end) {
  HeadKind kind;
  std::size_t skip;
  LineDecision decision{LineAction::kDrop};
  if (IsWholeHead(rules, piece, at_end, &kind, &skip)) {
    decision = DecideWholeHead(rules, state, kind, piece, skip);
  } else if (skip < piece.size || (!piece.ends_line && !at_end)) {
    // The head may go on in the next piece: spaces alone so far, or fewer
    // bytes than a character may take, cut by the piece's end.
    state->in_head = true;
    state->held = true;
    decision.action = LineAction::kHold;
  } else if (piece.ends_line) {
    decision = DecideEmptyLine(rules, state);
    state->held = false;
  }
  // Else spaces alone at the end of the text, with no line end: nothing.
  decision.skip = skip;
  return decision;
}
