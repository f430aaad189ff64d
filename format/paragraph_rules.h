#ifndef PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
#define PARAINDENT_FORMAT_PARAGRAPH_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "format/settings.h"
#include "textio/encoding.h"
#include "textio/line_piece.h"

/// The paragraph indent: IDEOGRAPHIC SPACE. Its bytes are the encoding's.
constexpr char32_t IndentMark = 0x3000;

/// What the head of a line is, as the tree of LineRules::heads tells it.
enum class HeadKind : std::uint32_t {
  kText = 0,    // neither of the two below: the line is indented
  kOpener = 1,  // an opener: the line stays flush
  kSpace = 2,   // with normalise, a leading space: it goes
};

/// The rules of one encoding and one set of settings, made ready for judging
/// a line on its head.
struct LineRules {
  explicit LineRules(Encoding encoding, const Settings& settings = {});

  /// The indent, with room to be copied as one word, and its size.
  unsigned char indent[MaxCharacterSize] = {};
  std::size_t indent_size;

  // The openers of "document", all of the indent's size (two bytes, or three
  // in UTF-8), for the loop that the defaults take: each line is judged
  // with one look at a table and at most one load and four compares, as it
  // always was (bench/README.md).

  /// Whether the openers are those of "document", which the fields below hold.
  bool document_openers;
  /// For each byte value, whether some opener starts with it. Most lines open
  /// with a byte that starts none, and are told apart by that one look.
  std::array<bool, 256> starts_mark{};
  /// The openers as the first four bytes of a piece read as one number, with
  /// the bytes past an opener masked off.
  std::uint32_t mark_keys[4] = {};
  std::uint32_t key_mask = 0;

  /// The heads every setting may make: the openers' bytes in this encoding
  /// (1 to 4 of them; a character and its twin alike, a character the
  /// encoding cannot hold left out) and, with normalise, the spaces' (ASCII
  /// space, tab, ideographic space). A tree of nodes of 256 entries, one for
  /// each value of the next byte. The first node is the first byte's: most
  /// lines open with a byte that starts no head, and are told apart by that
  /// one look. An entry of FirstNode or more is where the next byte's node
  /// starts, so that each step is one add and one load; any other is an end:
  /// a HeadKind, and the head's size in bytes times 4 (0 for kText).
  std::vector<std::uint32_t> heads;
  static constexpr std::uint32_t FirstNode = 256;

  /// With scenes, the scene marks' heads (a HeadKind::kOpener each) and the
  /// spaces' (kSpace), by the same tree as `heads`: a line of these alone,
  /// with a mark among them, is a scene mark's. Empty otherwise.
  std::vector<std::uint32_t> scene_heads;

  /// The settings that change how lines are read and written.
  BlankLines blank_lines;
  /// With scenes: the empty lines a scene break is written as.
  std::uint32_t scene_break;
  /// The LineState::blank_run at which a run of empty lines is a scene
  /// break: one more than scene-break with scenes, else never reached.
  std::uint64_t break_run;
  bool normalise;  // leading-spaces = "normalise"
  bool lf;         // line-ends = "lf"

  /// True when no setting changes the loop: the openers of "document",
  /// empty lines dropped, leading spaces kept, CR LF.
  bool defaults() const {
    return document_openers && blank_lines == BlankLines::kDrop && !normalise && !lf;
  }
};

/// What judging a line's head with settings looks at: few and small, so
/// that the loop keeps them at hand rather than loading them through the
/// rules after each write.
struct HeadRules {
  const std::uint32_t* heads;        // LineRules::heads
  const std::uint32_t* scene_heads;  // LineRules::scene_heads; null without scenes
  std::uint64_t break_run;           // LineRules::break_run
  std::uint32_t scene_break;         // LineRules::scene_break
  bool normalise;
  bool keep_blank;  // blank-lines = "keep"

  explicit HeadRules(const LineRules& rules)
      : heads(rules.heads.data()),
        scene_heads(rules.scene_heads.empty() ? nullptr : rules.scene_heads.data()),
        break_run(rules.break_run),
        scene_break(rules.scene_break),
        normalise(rules.normalise),
        keep_blank(rules.blank_lines == BlankLines::kKeep) {}
};

/// What becomes of a line piece.
enum class LineAction {
  kDrop,    // an empty line: nothing is written
  kKeep,    // written as it is
  kIndent,  // the indent, then the piece as it is
  kBlank,   // an empty line, kept: its line end alone
  kHold,    // the line's head is not settled yet: nothing is written, and
            // the piece's last bytes are held for the next one
};

/// True when the piece is an empty line: a line end alone.
inline bool IsBlankLine(const LinePiece& piece) { return piece.ends_line && piece.size == 0; }

/// The first four bytes of a piece as one number, in memory order.
inline std::uint32_t HeadKey(const unsigned char* piece) {
  static_assert(sizeof(std::uint32_t) <= ReadSlack, "a short piece is read past its end");
  std::uint32_t key;
  std::memcpy(&key, piece, sizeof key);
  return key;
}

/// True when the piece opens with one of the openers of "document". They are
/// compared all at once.
inline bool HasOpeningMark(const LineRules& rules, const LinePiece& piece) {
  if (piece.size < rules.indent_size) return false;
  const std::uint32_t key = HeadKey(piece.bytes) & rules.key_mask;
  return key == rules.mark_keys[0] || key == rules.mark_keys[1] || key == rules.mark_keys[2] ||
         key == rules.mark_keys[3];
}

/// The rules when no setting changes the loop (LineRules::defaults). Only the
/// head of a line decides: a piece that carries on a line begun earlier is
/// written as it is, so no mark lands inside a line, and a line end arriving
/// as a piece of its own is not taken for an empty line.
inline LineAction DecidePiece(const LineRules& rules, const LinePiece& piece) {
  if (piece.continues_line) return LineAction::kKeep;
  if (IsBlankLine(piece)) return LineAction::kDrop;
  // Most lines open with a byte that starts no mark.
  if (!rules.starts_mark[piece.bytes[0]]) return LineAction::kIndent;
  return HasOpeningMark(rules, piece) ? LineAction::kKeep : LineAction::kIndent;
}

/// What the `size` bytes at `head` open with, by the tree `nodes`
/// (LineRules::heads); its bytes in `length` (0 for kText). A piece may be
/// read past its end (ReadSlack), but what is found must lie within it.
/// Written out level by level: no head is longer than MaxCharacterSize.
inline HeadKind HeadOf(const std::uint32_t* nodes, const unsigned char* head, std::size_t size,
                       std::size_t* length) {
  static_assert(MaxCharacterSize == 4 && MaxCharacterSize <= ReadSlack,
                "a short piece is read past its end");
  constexpr std::uint32_t Node = LineRules::FirstNode;
  std::uint32_t entry = nodes[head[0]];
  // Most lines: a first byte that starts nothing.
  if (entry == 0) return HeadKind::kText;
  if (entry >= Node) {
    entry = nodes[entry + head[1]];
    if (entry >= Node) {
      entry = nodes[entry + head[2]];
      if (entry >= Node) entry = nodes[entry + head[3]];
    }
  }
  *length = entry >> 2;
  // A head cut short by the piece's end is none.
  if (*length > size) return HeadKind::kText;
  return static_cast<HeadKind>(entry & 3);
}

/// What the rules keep in mind from one piece to the next.
struct LineState {
  /// 0 before the first line with text; after it, 1 more than the empty
  /// lines since the last one, up to LineRules::break_run.
  std::uint64_t blank_run = 0;
  /// The last piece was held (kHold): the line it began is still open, and
  /// everything of it so far was leading spaces, or is held.
  bool in_head = false;
  /// With scenes, the last line with text was a scene mark's.
  bool after_scene_mark = false;
  /// The line's head was held at a piece's end: the line is too long to be
  /// a scene mark's.
  bool held = false;
};

/// What becomes of a line piece, with every setting.
struct LineDecision {
  LineAction action;
  /// Bytes at the piece's head left out: leading spaces. With kHold, the
  /// bytes from here to the piece's end are held.
  std::size_t skip = 0;
  /// Empty lines that go first: a scene break, or the one kept beside a
  /// scene mark's line.
  std::uint32_t blank_first = 0;
};

/// Whether DecideHead settles the piece's head at a look, and how: a head
/// in a piece that ends its line or is long enough that nothing of the head
/// is cut (so with normalise; without it no head is ever cut, the reader's
/// pieces being long or ending their lines). `kind` tells the head, after
/// the `skip` bytes of leading spaces that go with normalise.
[[gnu::always_inline]] inline bool IsWholeHead(const HeadRules& rules, const LinePiece& piece,
                                               bool at_end, HeadKind* kind, std::size_t* skip) {
  const std::uint32_t* const heads = rules.heads;
  std::size_t length = 0;
  *skip = 0;
  *kind = HeadOf(heads, piece.bytes, piece.size, &length);
  // Only with normalise is a space a head of its own.
  while (*kind == HeadKind::kSpace) {
    *skip += length;
    *kind = HeadOf(heads, piece.bytes + *skip, piece.size - *skip, &length);
  }
  // Some text, and all of the head's: the line ends here, or more than the
  // longest character is left.
  const std::size_t least = piece.ends_line || at_end || !rules.normalise ? 1 : MaxCharacterSize;
  return piece.size - *skip >= least;
}

/// The longest line, in bytes, that may be a scene mark's, not counting an
/// indent that opens it: always whole in the first piece the reader hands
/// out.
constexpr std::size_t MaxSceneMarkLine = 64;

/// In LineRules::scene_heads, the ideographic space: a space, and the indent
/// when it opens the line.
constexpr HeadKind SceneIndent = static_cast<HeadKind>(3);

/// Whether the piece, from `skip` on, is a whole line of scene marks and
/// spaces, a mark among them, by the tree `nodes` (LineRules::scene_heads).
/// A line longer than MaxSceneMarkLine is none.
bool IsSceneMarkLine(const std::uint32_t* nodes, const LinePiece& piece, std::size_t skip);

/// With scenes, the empty lines written before a line with text: a run of
/// scene-break or more is a scene break, written as scene-break empty lines
/// so that formatting the copy again keeps it; a shorter one beside a scene
/// mark's line is written as one.
[[gnu::noinline]] inline std::uint32_t SceneBlanks(const HeadRules& rules, LineState* state,
                                                   const LinePiece& piece, std::size_t skip) {
  const bool mark_line = !state->held && IsSceneMarkLine(rules.scene_heads, piece, skip);
  state->held = false;
  const bool beside_mark = mark_line || state->after_scene_mark;
  state->after_scene_mark = mark_line;
  if (state->blank_run >= rules.break_run) return rules.scene_break;
  // blank_run is 1 more than the empty lines since the last text.
  return state->blank_run >= 2 && beside_mark ? 1 : 0;
}

/// DecideHead for a head whole in its piece (IsWholeHead): the line is written, flush or
/// indented, after a scene break if the empty lines before it make one.
[[gnu::always_inline]] inline LineDecision DecideWholeHead(const HeadRules& rules, LineState* state,
                                                           HeadKind kind, const LinePiece& piece,
                                                           std::size_t skip) {
  LineDecision decision{kind == HeadKind::kOpener ? LineAction::kKeep : LineAction::kIndent};
  // Only with scenes does the run ever reach break_run, or are there marks.
  if (rules.scene_heads != nullptr) [[unlikely]] {
    decision.blank_first = SceneBlanks(rules, state, piece, skip);
  }
  state->blank_run = 1;
  return decision;
}

/// What an empty line becomes: dropped, kept, or counted toward a scene
/// break (runs before the first text stay at 0 and are never written; the
/// one at the end is never followed by text).
inline LineDecision DecideEmptyLine(const HeadRules& rules, LineState* state) {
  if (rules.keep_blank) return {LineAction::kBlank};
  if (state->blank_run > 0 && state->blank_run < rules.break_run) ++state->blank_run;
  return {LineAction::kDrop};
}

/// DecideHead for the rest, out of its way: a head that may go on in the
/// next piece, an empty line.
LineDecision DecideRareHead(const HeadRules& rules, LineState* state, const LinePiece& piece,
                            bool at_end);

/// The rules, with every setting, for a piece judged on its head: one that
/// begins a line, or carries on one whose head is not settled. Leading
/// spaces go with normalise; then the head decides. A head is held when it
/// may go on past the piece: a line of leading spaces alone so far, or a few
/// last bytes that may be a space or an opener cut by the piece's end,
/// unless `at_end` says the text ends there.
inline LineDecision DecideHead(const HeadRules& rules, LineState* state, const LinePiece& piece,
                               bool at_end = false) {
  HeadKind kind;
  std::size_t skip;
  if (IsWholeHead(rules, piece, at_end, &kind, &skip)) {
    LineDecision decision = DecideWholeHead(rules, state, kind, piece, skip);
    decision.skip = skip;
    return decision;
  }
  return DecideRareHead(rules, state, piece, at_end);
}

/// The whole of the rules, with every setting: a decision on the piece and
/// what the rules keep in mind. A piece that carries on a line begun
/// earlier, and whose head is settled, is written as it is. (The loop calls
/// DecideHead itself where it knows no head is held.)
inline LineDecision DecideLine(const LineRules& rules, LineState* state, const LinePiece& piece,
                               bool at_end = false) {
  if (piece.continues_line && !state->in_head) return {LineAction::kKeep};
  state->in_head = false;
  return DecideHead(HeadRules(rules), state, piece, at_end);
}

#endif  // PARAINDENT_FORMAT_PARAGRAPH_RULES_H_
