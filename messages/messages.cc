/*
 * Turns error records and fixed texts into the lines users read, in English or Japanese.
 * WordingFor gives a pair of templates for each Fault or Text, and Describe may swap that template
 * for a variant chosen by the error's args. Describe then fills the program's own pieces ({more},
 * {by}, {as}, {written}, {after}, {setting}, {values}) with Fill, and Expand replaces the numbered
 * args and the shared names in one last pass. Every builder reads the file-wide language that
 * SetLanguage sets, so it has to be set before any message is made. MessageLine puts the program
 * name, subject and place in front and escapes control bytes in the whole line; the layout helpers
 * at the end build the page-count tail of a counts line.
 */
#include "messages/messages.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "format/settings.h"
#include "textio/encoding.h"

namespace {

// The language every builder reads when none is passed in; it starts as English and changes only
// through SetLanguage.
Language current = Language::kEnglish;

/// One text in both languages. {0}, {1} and {2} stand for what the text
/// names (an error's args); {list} for the encodings' names.
struct Wording {
  // A template that may hold placeholders; Expand leaves a name it does not know as it stands,
  // braces included.
  const char* english;
  // May be empty where the English needs a piece the Japanese template does without, as in
  // LeftOut.
  const char* japanese;
};

// Every reason the program gives. The Japanese is the program's own, as a
// careful Japanese developer would write it, not a word-for-word rendering;
// the system's reasons are worded here too, so that a line is never half in
// one language and half in another.
Wording WordingFor(Fault fault) {
  // kCount breaks out to the empty pair at the end, and so does a value that matches no case.
  switch (fault) {
    case Fault::kNone:
      return {"no error", "エラーはありません"};
    case Fault::kSystem:
    // Both become {system}, which Expand replaces with the error's own text, the system's words.
    case Fault::kBrokenPipe:
      // The system's own words: a reason too rare to word here.
      return {"{system}", "{system}"};
    case Fault::kNoSuchFile:
      return {"No such file or directory", "ファイルまたはフォルダーが見つかりません"};
    case Fault::kPermissionDenied:
      return {"Permission denied", "アクセスが許可されていません"};
    case Fault::kNoSpace:
      return {"No space left on device", "ディスクの空き容量が足りません"};
    case Fault::kQuotaExceeded:
      return {"Disk quota exceeded", "ディスク使用量の上限を超えました"};
    case Fault::kReadOnlyFileSystem:
      return {"Read-only file system", "読み取り専用のファイルシステムです"};
    case Fault::kInputOutput:
      return {"Input/output error", "ディスクの読み書きでエラーが起きました"};
    case Fault::kSystemNameTooLong:
      return {"File name too long", "名前が長すぎます"};
    case Fault::kTooManyLinks:
      return {"Too many links", "リンクが多すぎます"};
    case Fault::kFileTooLarge:
      return {"File too large", "ファイルが大きすぎます"};
    case Fault::kBusy:
      return {"Device or resource busy", "ほかのプログラムが使用中です"};
    case Fault::kNotOpen:
      return {"Bad file descriptor", "開かれていないか、読み書きの向きが違います"};
    case Fault::kIsDirectory:
      return {"Is a directory", "ファイルではなくフォルダーです"};
    case Fault::kNotRegularFile:
      return {"not a regular file", "通常のファイルではありません"};
    case Fault::kReplacedWhileOpening:
      return {"the file was replaced while it was being opened",
              "開こうとしている間にファイルが置き換えられました"};
    case Fault::kUtf32:
      return {"this is UTF-32 text; save it as UTF-8 or UTF-16 first",
              "UTF-32 のテキストです。UTF-8 か UTF-16 で保存し直してください"};
    case Fault::kMarkContradicts:
      // Describe fills {by} from NamedBy only when the error has a third arg (the settings file),
      // and with nothing otherwise; the Japanese puts it before {1} because the word order
      // differs.
      return {"this file opens with a {0} byte-order mark; it cannot be read as {1}{by}",
              "このファイルは {0} の BOM で始まっているため、{by}{1} としては読めません"};
    case Fault::kNotText:
      return {"this is not a text file (it holds NUL bytes); nothing was written",
              "テキストファイルではありません（NUL バイトを含んでいます）。何も書き出していません"};
    case Fault::kRewindFailed:
      return {"the file could not be read again from its start",
              "ファイルを先頭から読み直せませんでした"};
    case Fault::kListedFolderChanged:
      return {
          "the folder was moved or replaced after it was listed; the file was not read",
          "一覧を読んだ後にフォルダーが移動されたか置き換えられたため、このファイルは読みませんでした"};
    case Fault::kNoFormInEncoding:
      // The line and column go with the file's name, before this.
      return {"\u300C{2}\u300D has no form in {3}; {written}",
              "\u300C{2}\u300D は {3} で書けない文字です。{written}"};
    case Fault::kIllFormedInput:
      return {
          "these bytes are not valid {2}, so the text cannot be written in another "
          "encoding; {written}",
          "{2} として正しくないバイトがあるため、ほかの文字コードでは書き出せません。"
          "{written}"};
    case Fault::kUntrustedLink:
      return {"{0} is a link owned by another user ({1}); it is not followed",
              "{0} はほかのユーザー（{1}）が所有するリンクなので、たどりません"};
    case Fault::kLinkPlacedByOthers:
      return {"{0} is a link in a folder anyone may write to; it is not followed",
              "{0} は誰でも書き込めるフォルダーにあるリンクなので、たどりません"};
    case Fault::kNotDirectory:
      return {"Not a directory", "フォルダーではありません"};
    case Fault::kIsInputItself:
      return {"this is the input file itself; it is left as it is",
              "入力ファイルそのものなので、そのままにしました"};
    case Fault::kStandardOutputIsInput:
      return {"this is the input file itself; nothing is written to it",
              "入力ファイルそのものなので、何も書き込みません"};
    case Fault::kReadOnlyOutput:
      return {"the earlier output is read-only; it is left as it is",
              "前回の出力が読み取り専用なので、そのままにしました"};
    case Fault::kLinkLeadsNowhere:
      return {"a link to something that does not exist", "リンク先が存在しません"};
    case Fault::kLinkLoops:
      return {"a link that leads round in a loop", "リンクが循環しています"};
    case Fault::kFolderChanged:
      return {"the output folder was moved or replaced during the run",
              "実行中に出力先のフォルダーが移動されたか、置き換えられました"};
    case Fault::kNoTemporaryName:
      return {"cannot find a free temporary name", "一時ファイルに使える名前が見つかりません"};
    case Fault::kWriteFailed:
      return {"write failed", "書き込めませんでした"};
    case Fault::kEmptyName:
      return {"the file name is empty", "ファイル名が空です"};
    case Fault::kNameTooLong:
      return {"name longer than {0} bytes", "名前が {0} バイトを超えています"};
    case Fault::kParentPart:
      return {
          "a name with a '..' part would lead out of OutData; give its full path, or run "
          "paraindent from its folder",
          "「..」を含む名前は OutData の外を指してしまいます。フルパスで指定するか、"
          "ファイルのあるフォルダーに移動して実行してください"};
    case Fault::kDevicePath:
      return {"a device path, not a file", "デバイスのパスで、ファイルではありません"};
    case Fault::kDriveOrStream:
      return {"a name with a drive or a ':' cannot be placed under OutData",
              "ドライブ名や「:」を含む名前は OutData の下に置けません"};
    case Fault::kDeviceName:
      return {"{0} is a device name, not a file", "{0} はデバイスの名前で、ファイルではありません"};
    case Fault::kTrailingDotOrSpace:
      return {
          "the name ends in a dot or a space, which Windows leaves out; rename the file first",
          "名前の末尾がピリオドか空白です。Windows はこれを無視するため、先にファイル名を変えてください"};
    case Fault::kNoMatch:
      return {"no file matches", "一致するファイルがありません"};
    case Fault::kPatternFolderMissing:
      return {"the folder '{0}' does not exist", "「{0}」というフォルダーはありません"};
    case Fault::kDeviceNameMatched:
      return {"{0} is a device name, not a file; it is passed over",
              "{0} はデバイスの名前で、ファイルではないので飛ばしました"};
    case Fault::kUnknownOption:
      return {"unknown option '{0}'", "{0} というオプションはありません"};
    case Fault::kBadJobCount:
      return {"option '{0}' needs the number of files to format at once, 1 or more (not '{1}')",
              "{0} オプションには、同時に整形するファイルの数を 1 以上の整数で指定してください"
              "（{1} は使えません）"};
    case Fault::kOptionNeedsEncoding:
      return {"option '{0}' needs an encoding name ({list})",
              "{0} オプションには文字コードの名前が必要です（{list}）"};
    case Fault::kUnknownEncoding:
      return {"unknown encoding '{0}' (known: {list})",
              "{0} という文字コードは扱えません（使えるもの: {list}）"};
    case Fault::kOptionNeedsValue:
      return {"option '{0}' needs a value (known: {values})",
              "{0} オプションには値が必要です（使えるもの: {values}）"};
    case Fault::kUnknownSetting:
      return {"unknown setting '{0}' (known: {settings})",
              "{0} という設定はありません（使えるもの: {settings}）"};
    case Fault::kBadOpeners:
      return {
          "{setting} must be document or wide, either followed by more characters, or up to "
          "{maxopeners} characters of UTF-8 text, not '{0}'",
          "{setting} には document か wide（どちらも後ろに文字を足せます）か、UTF-8 で "
          "{maxopeners} 文字までの文字の並びを指定してください。「{0}」は使えません"};
    case Fault::kOpenersWordCase:
      return {"openers takes the word {1} in lower-case ASCII letters, not '{0}'",
              "openers の {1} は半角の小文字で書いてください。「{0}」は使えません"};
    // These ten faults share one template, and SettingOf (through SettingRefused) tells Describe
    // which setting's name and values go in.
    case Fault::kBadBlankLines:
    case Fault::kBadLeadingSpaces:
    case Fault::kBadLineEnds:
    case Fault::kBadMarksSpace:
    case Fault::kBadEllipses:
    case Fault::kBadDashes:
    case Fault::kBadClosingPeriod:
    case Fault::kBadHalfwidthMarks:
    case Fault::kBadTrailingSpaces:
    case Fault::kBadOutputEncoding:
      // {setting}: the setting the value was refused for.
      return {"unknown {setting} value '{0}' (known: {values})",
              "{setting} に「{0}」は指定できません（使えるもの: {values}）"};
    case Fault::kBadSceneBreak:
      return {"{setting} must be a whole number from 1 up, not '{0}'",
              "{setting} には 1 以上の整数を指定してください。「{0}」は使えません"};
    case Fault::kBadLayout:
      return {
          "{setting} must be characters x lines, each from 10 to 60 (such as {values}), not "
          "'{0}'",
          "{setting} には「1行の字数x行数」を、どちらも 10 から 60 までの半角数字で指定して"
          "ください（{values} など）。「{0}」は使えません"};
    case Fault::kBadLength:
      return {
          "{setting} must be pages as min-max, either one left out (such as {values}), not "
          "'{0}'",
          "{setting} には枚数を「最小-最大」の形で、半角数字で指定してください（どちらかは"
          "省けます。{values} など）。「{0}」は使えません"};
    case Fault::kSettingsSyntax:
      return {"cannot be read as settings: write each setting once, as name = \"value\"",
              "設定として読めません。設定はそれぞれ一度だけ、名前 = \"値\" の形で書いてください"};
    case Fault::kSettingsNotUtf8:
      return {"not UTF-8 text; save the settings file as UTF-8",
              "UTF-8 のテキストではありません。設定ファイルは UTF-8 で保存してください"};
    case Fault::kSettingsTooLarge:
      return {"too large for a settings file", "設定ファイルとしては大きすぎます"};
    case Fault::kNoTextFiles:
      return {"no .txt file in this folder", "このフォルダーには .txt ファイルがありません"};
    case Fault::kGuessedEncoding:
      return {"read as {0}; if it is not, name its encoding with --encoding",
              "{0} として読みました。違う場合は --encoding で文字コードを指定してください"};
    case Fault::kUtf16WithoutMark:
      return {
          "read as {0}, though no byte-order mark says so; --encoding {1} reads it without "
          "this warning",
          "BOM はありませんが {0} として読みました。--encoding {1} と指定すればこの警告は出ません"};
    case Fault::kIllFormedBytes:
      // {more} stays empty unless args[2], the count of places, is other than "1".
      return {"line {0} holds bytes that are not valid {1}{more}; they were copied as they are",
              "{0} 行目に {1} として正しくないバイトがあります{more}。そのまま書き出しました"};
    case Fault::kTextCutAtEndMark:
      // The Japanese states the byte count {1} directly and has no {after}, which is why LeftOut's
      // Japanese strings are empty.
      return {"the text ends at an end-of-file mark (0x1A) at byte {0}; {after}",
              "{0} バイト目のファイル終端記号（0x1A）でテキストが終わっています。その後の {1} "
              "バイトは含めていません"};
    case Fault::kSettingsNotUsed:
      return {"not used: {0}", "{0}。設定ファイルとして使いません"};
    case Fault::kSettingsOwnedByOther:
      return {"not used: owned by another user ({0})",
              "ほかのユーザー（{0}）のファイルなので、設定ファイルとして使いません"};
    case Fault::kSettingsUntrustedLink:
      return {"not used: a link owned by another user ({0})",
              "ほかのユーザー（{0}）が所有するリンクなので、設定ファイルとして使いません"};
    case Fault::kSettingsOpenToOthers:
      return {
          "not used: anyone may write to it (chmod o-w makes it usable)",
          "誰でも書き込めるファイルなので、設定ファイルとして使いません（chmod o-w で使えるようになります）"};
    case Fault::kNoJapanese:
      return {
          "the text holds no Japanese to judge its encoding by; formatted as {0} (name another "
          "with --encoding)",
          "テキストに日本語の文字がないため、文字コードを判断できませんでした。{0} "
          "として整形しました。違う場合は --encoding で文字コードを指定してください"};
    case Fault::kNamedEncodingContradicted:
      // {as} comes from AsNamed and stands before {0} in the Japanese, after it in the English.
      return {"formatted as {0}, {as}, but it reads as {1}",
              "{as} {0} として整形しましたが、内容は {1} のようです"};
    case Fault::kCount:
      break;
  }
  // An empty pair: Describe and Say then produce an empty text.
  return {"", ""};
}

/// What {by} stands for in kMarkContradicts: the settings file that named
/// the encoding, when one did.
Wording NamedBy() { return {", the encoding {2} names", "{2} で指定された "}; }

/// kUntrustedLink and kLinkPlacedByOthers as their args tell: a link
/// named by the message already, and why another could have put it there.
Wording LinkWording(const Error& error) {
  // The link is "named" when the first arg equals the subject, so the line already starts with it:
  // subject "a.txt" with args[0] "a.txt" gives "a.txt: a link owned by another user (...)" and
  // does not repeat the name.
  const bool named = !error.args.empty() && error.args[0] == error.subject;
  if (error.fault == Fault::kUntrustedLink) {
    if (!named) return WordingFor(error.fault);
    return {"a link owned by another user ({1}); it is not followed",
            "ほかのユーザー（{1}）が所有するリンクなので、たどりません"};
  }
  // A second arg equal to LinkCauseName gives the hard-link wording; any other cause keeps the
  // writable-folder wording.
  const bool second_name = error.args.size() > 1 && error.args[1] == LinkCauseName;
  if (second_name) {
    return named ? Wording{"a link with a second name (a hard link); it is not followed",
                           "ハードリンクで別の名前も付いたリンクなので、たどりません"}
                 : Wording{"{0} is a link with a second name (a hard link); it is not followed",
                           "{0} はハードリンクで別の名前も付いたリンクなので、たどりません"};
  }
  return named ? Wording{"a link in a folder anyone may write to; it is not followed",
                         "誰でも書き込めるフォルダーにあるリンクなので、たどりません"}
               : WordingFor(error.fault);
}

/// kSettingsOpenToOthers as its cause tells.
Wording SettingsOpenWording(const Error& error) {
  // With no args the cause is empty and matches neither cause, so the generic wording of the fault
  // is used.
  const std::string cause = error.args.empty() ? "" : error.args[0];
  if (cause == LinkCauseName) {
    return {"not used: it has a second name (a hard link)",
            "ハードリンクで別の名前も付いたファイルなので、設定ファイルとして使いません"};
  }
  if (cause == LinkCauseFolder) {
    return {"not used: it is in a folder anyone may write to",
            "誰でも書き込めるフォルダーにあるので、設定ファイルとして使いません"};
  }
  return WordingFor(error.fault);
}

/// What {as} stands for in kNamedEncodingContradicted: who named the
/// encoding, the user or the settings file {2}.
Wording AsNamed(bool by_settings_file) {
  // The settings file's name is {2}; Fill puts this in before Expand, so Expand fills that {2}
  // from args too.
  return by_settings_file ? Wording{"as {2} names", "{2} の指定どおり"}
                          : Wording{"as named", "指定どおり"};
}

/// What {after} stands for in kTextCutAtEndMark: the bytes left out, one or
/// more. Japanese counts them alike.
Wording LeftOut(bool one) {
  // Chosen by Describe when args[1] is "1"; otherwise {1} carries the count.
  return one ? Wording{"the byte after it was left out", ""}
             : Wording{"the {1} bytes after it were left out", ""};
}

/// kOptionNeedsValue for the option that names a settings file, which has
/// no values to list.
Wording NeedsSettingsFile() {
  // Used in place of kOptionNeedsValue's wording when SettingOf finds no setting, since that
  // wording lists {values}.
  return {"option '{0}' needs the name of a settings file",
          "{0} オプションには設定ファイルの名前が必要です"};
}

/// The setting a refusal is about, whose name {setting} and values
/// {values} give: false for the faults that are about no one setting.
bool SettingOf(const Error& error, Setting* setting) {
  // Only an arg that starts with "--" and names a setting after those two dashes counts:
  // "--blank_lines" passes the part "blank_lines" to SettingFromName, and any other option gives
  // false.
  if (error.fault == Fault::kOptionNeedsValue) {
    return !error.args.empty() && error.args[0].rfind("--", 0) == 0 &&
           SettingFromName(std::string_view(error.args[0]).substr(2), setting);
  }
  // Every other fault: SettingRefused decides whether it is about a setting and which one.
  return SettingRefused(error.fault, setting);
}

/// What {more} stands for in kIllFormedBytes: how many places were seen,
/// when there is more than one.
Wording IllFormedMore() {
  // {2} is the count of places and {window} the size of the detection window that Expand fills.
  return {", the first of {2} such places seen in the first {window}",
          "（先頭の {window} に {2} か所）"};
}

Wording WordingFor(Text text) {
  // Like the Fault switch, a value that matches no case falls through to the empty pair below.
  switch (text) {
    case Text::kUsage:
      return {"usage: {synopsis}  (paraindent --help tells more)",
              "使い方: {synopsis}  （詳しくは paraindent --help）"};
    case Text::kHelp:
      return {
          "usage: {synopsis}\n"
          "\n"
          "Writes a formatted copy of each Japanese text file: empty lines removed,\n"
          "each paragraph opened with an ideographic space, CR LF line ends. The copy\n"
          "of a.txt goes to OutData/a.txt, that of an absolute name to OutData beside\n"
          "the file; a folder stands for every .txt file below it; a file named - goes\n"
          "from standard input to standard output.\n"
          "\n"
          "The encoding is read from a byte-order mark, or else judged from the text:\n"
          "Shift_JIS, UTF-8, UTF-16 or EUC-JP. Files that hold NUL bytes and read as\n"
          "no text, UTF-32, and a named encoding that the mark contradicts are refused.\n"
          "A warning tells of a close call, a text with no Japanese to judge by, a named\n"
          "encoding that the text plainly contradicts, ill-formed bytes, and text left\n"
          "out after an end-of-file mark (0x1A).\n"
          "\n"
          "options:\n"
          "{0}"
          "\n"
          "Each file takes the settings of the first paraindent.toml in its folder or a\n"
          "folder above it, else of the user's own; options given here win over them.\n"
          "Settings files and links that another user owns are passed over.\n"
          "\n"
          "exit status: 0 when every file was written, 1 when a file could not be read\n"
          "or written (the others still are), 2 when the command line or a settings file\n"
          "cannot be used (then nothing is touched).\n",
          "使い方: {synopsis}\n"
          "\n"
          "日本語のテキストファイルを整形したコピーを作ります。空行を取り除き、各段落の\n"
          "頭に全角の空白を入れ、改行を CR LF にそろえます。a.txt のコピーは\n"
          "OutData/a.txt に、フルパスで指定したファイルのコピーはそのファイルの隣の\n"
          "OutData に書き出します。フォルダーを指定すると、その下の .txt ファイルを\n"
          "すべて整形します。ファイル名に - を指定すると、標準入力を整形して標準出力に\n"
          "書き出します。\n"
          "\n"
          "文字コードは BOM があればそれに従い、なければ内容から判断します（Shift_JIS、\n"
          "UTF-8、UTF-16、EUC-JP）。NUL バイトを含むテキストでないファイル、UTF-32、\n"
          "BOM と食い違う文字コードの指定は受け付けません。判断が微妙だったとき、\n"
          "日本語の文字がなく判断できなかったとき、指定した文字コードと内容が明らかに\n"
          "違うとき、正しくないバイトがあったとき、ファイル終端記号（0x1A）の後ろを\n"
          "除いたときは警告を表示します。\n"
          "\n"
          "オプション:\n"
          "{0}"
          "\n"
          "各ファイルには、そのファイルのフォルダーか、その上のフォルダーで最初に\n"
          "見つかった paraindent.toml の設定を使い、なければユーザーごとの設定ファイルを\n"
          "使います。\n"
          "ここで指定したオプションは設定ファイルより優先します。\n"
          "ほかのユーザーが所有する設定ファイルやリンクは使いません。\n"
          "\n"
          "終了ステータス: 0 はすべてのファイルを書き出せたとき、1 は読めない、書けない\n"
          "ファイルがあったとき（ほかのファイルは書き出します）、2 はコマンドラインか\n"
          "設定ファイルに誤りがあるとき（何も変更しません）。\n"};
    case Text::kHelpForDrops:
      return {
          "Drop text files onto paraindent.exe: the copy of each goes into an OutData\n"
          "folder beside it. A * or ? in a name's last part stands for every file of\n"
          "its folder whose name matches, as in *.txt.\n",
          "テキストファイルを paraindent.exe のアイコンにドロップすると、それぞれの\n"
          "ファイルの隣に OutData フォルダーを作り、そこにコピーを書き出します。\n"
          "名前の最後の部分の * と ? は、*.txt のように、そのフォルダーで名前が合う\n"
          "ファイルすべてを表します。\n"};
    case Text::kPressEnter:
      return {"Press Enter to close this window.",
              "Enter キーを押すと、このウィンドウを閉じます。"};
    case Text::kWrote:
      return {"wrote {0}", "{0} に書き出しました"};
    case Text::kWroteTotal:
      return {"Copies written: {0}.", "{0} 件のコピーを書き出しました。"};
    case Text::kProgress:
      // The Japanese puts the total {1} before the done count {0}; Expand fills by index, so the
      // order in the template does not matter.
      return {"{0} of {1} files, {2} MiB, {3} MiB/s", "{1} 件中 {0} 件、{2} MiB、毎秒 {3} MiB"};
    case Text::kStandardInput:
      return {"standard input", "標準入力"};
    case Text::kStandardOutput:
      return {"standard output", "標準出力"};
    case Text::kSettingsFor:
      return {"# settings for {0}: {1}", "# {0} の設定: {1}"};
    case Text::kSettingsForStandardInput:
      return {"# settings for standard input: {0}", "# 標準入力の設定: {0}"};
    case Text::kNoSettingsFile:
      return {"no settings file", "設定ファイルなし"};
    case Text::kSettingDefault:
      return {"default", "既定値"};
    case Text::kSettingFromCommandLine:
      return {"the command line", "コマンドライン"};
    case Text::kEncodingDetected:
      return {"# encoding: detected from each file", "# encoding: ファイルごとに判定"};
    case Text::kCounts:
      return {
          "{0}: characters {1}, lines {2}, paragraphs {3}, manuscript pages (400 characters each) {4}",
          "{0}: {1} 文字、{2} 行、{3} 段落、400字詰め原稿用紙で {4} 枚"};
    case Text::kLayoutPages:
      // {0} is the layout name from LayoutName and {1} the page count.
      return {"pages ({0}) {1}", "{0} {1}枚"};
    case Text::kLayoutName:
      return {"{0}×{1}", "{0}字×{1}行"};
    case Text::kLengthRange:
      return {"{0}–{1} pages", "{0}〜{1}枚"};
    case Text::kLengthAtMost:
      return {"at most {0} pages", "{0}枚以下"};
    case Text::kLengthAtLeast:
      return {"at least {0} pages", "{0}枚以上"};
    case Text::kWithinLength:
      return {"within the length ({0})", "規定枚数（{0}）に収まっています"};
    case Text::kOverLength:
      return {"over the length by {0} pages", "規定枚数を {0} 枚超えています"};
    case Text::kOverLengthOne:
      return {"over the length by 1 page", "規定枚数を 1 枚超えています"};
    case Text::kUnderLength:
      return {"under the length by {0} pages", "規定枚数に {0} 枚足りません"};
    case Text::kUnderLengthOne:
      return {"under the length by 1 page", "規定枚数に 1 枚足りません"};
    case Text::kOutsideLength:
      return {"{0}: {1} ({2} pages of {3})", "{0}: {1}（{3}で {2} 枚）"};
    case Text::kLengthAtMostOne:
      return {"at most 1 page", "1枚以下"};
    case Text::kLengthAtLeastOne:
      return {"at least 1 page", "1枚以上"};
    case Text::kOutsideLengthOne:
      return {"{0}: {1} (1 page of {3})", "{0}: {1}（{3}で 1 枚）"};
  }
  // Reached only for a value with no case.
  return {"", ""};
}

const char* InLanguage(const Wording& wording, Language language) {
  // Any language other than kJapanese reads the English.
  return language == Language::kJapanese ? wording.japanese : wording.english;
}

/// A size as messages give it: in KiB when it is whole KiB.
std::string SizeInWords(std::size_t bytes) {
  // For example 65536 bytes gives "64 KiB" and 1000 gives "1000 bytes"; 0 is whole KiB too and
  // gives "0 KiB".
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + (current == Language::kJapanese ? " バイト" : " bytes");
}

/// `text` with each placeholder replaced, in one pass, so that what is put
/// in (a name that holds "{1}", say) is never read as a placeholder itself:
/// {0} to {9} by `args`, {system} by the system's words, and the ones every
/// text may hold, whatever it is about.
std::string Expand(const std::string& text, const std::vector<std::string>& args,
                   const std::string& system = {}) {
  // Built in a new string, so values put in are never scanned again.
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // A '{' with no '}' after it, and every other byte, is copied as it is.
    const std::size_t close = text[at] == '{' ? text.find('}', at) : std::string::npos;
    if (close == std::string::npos) {
      out += text[at++];
      continue;
    }
    // The name is everything up to the next '}', so "{a b}" gives the name "a b", which is unknown
    // and copied whole.
    const std::string name = text.substr(at + 1, close - at - 1);
    // Only one digit counts; an index past the end of args gives nothing, so a missing arg leaves
    // a blank rather than the placeholder.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
      const std::size_t i = static_cast<std::size_t>(name[0] - '0');
      out += i < args.size() ? args[i] : std::string();
    } else if (name == "system") {
      out += system;
    } else if (name == "list") {
      out += EncodingNames;
    } else if (name == "settings") {
      out += SettingNames();
    } else if (name == "window") {
      out += SizeInWords(DetectionWindow);
    } else if (name == "maxopeners") {
      out += std::to_string(MaxOpeners);
    } else if (name == "synopsis") {
      out += current == Language::kJapanese
                 ? "paraindent [-q] [-j 数] [-e 文字コード] [--設定=値 ...] [--] ファイル ..."
                 : "paraindent [-q] [-j N] [-e encoding] [--setting=value ...] [--] file ...";
    } else {
      // A name no branch knows, such as a {more} that Describe left unfilled, stays in the output
      // with its braces.
      out += text.substr(at, close - at + 1);
    }
    // Scanning goes on after the '}', so the text that replaced a placeholder is never read again.
    at = close + 1;
  }
  return out;
}

/// `text` with `{name}` replaced by `value`, which is the program's own.
void Fill(std::string* text, const std::string& name, const std::string& value) {
  // Only the first occurrence is replaced, and a text without the placeholder is left unchanged.
  const std::string placeholder = "{" + name + "}";
  const std::size_t at = text->find(placeholder);
  // The value goes in before Expand runs, so placeholders inside it (the {2} of NamedBy, the
  // {window} of IllFormedMore) are still filled by Expand.
  if (at != std::string::npos) text->replace(at, placeholder.size(), value);
}

}  // namespace

// Changes the language of every message made afterwards.
void SetLanguage(Language language) { current = language; }

Language CurrentLanguage() { return current; }

// Japanese only for a Japanese locale with a UTF-8 character set; anything else, or no locale at
// all, gives English.
Language LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* locale = nullptr;
  // The first non-empty value wins, in the order LC_ALL, LC_MESSAGES, LANG that POSIX gives them.
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // "ja" must be the whole language part: "ja_JP", "ja.UTF-8" and "ja" pass, while "jav_ID" and
  // "en_US" do not.
  if (!locale || std::strncmp(locale, "ja", 2) != 0 ||
      (locale[2] != '_' && locale[2] != '.' && locale[2] != '\0')) {
    return Language::kEnglish;
  }
  // The character set, after the dot: UTF-8, however it is spelt.
  const char* dot = std::strchr(locale, '.');
  // With no character set, as in "ja_JP" or "ja", it stays English.
  if (!dot) return Language::kEnglish;
  std::string charset;
  // The part before any '@' modifier is lower-cased with '-' and '_' left out: "UTF-8", "utf8" and
  // "Utf_8" all become "utf8", while "eucJP" becomes "eucjp" and gives English.
  for (const char* c = dot + 1; *c && *c != '@'; ++c) {
    if (*c != '-' && *c != '_') charset += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
  }
  return charset == "utf8" ? Language::kJapanese : Language::kEnglish;
}

std::string Describe(const Error& error) {
  // Starts from the fault's plain wording; the steps below may fill a piece of it or replace it
  // whole, and they run before Expand.
  std::string text = InLanguage(WordingFor(error.fault), current);
  // The system's reasons that users meet are worded above in both languages.
  // In English, POSIX's own words are used for them all the same: they are
  // English there, and the ones users know; Windows may give its words in
  // its own language, whatever is asked of it.
#if !defined(_WIN32)
  if (current == Language::kEnglish && error.fault >= Fault::kSystem &&
      error.fault <= Fault::kNotOpen && !error.text.empty()) {
    // Expand then gives the error's own text in place of the worded reason; when that text is
    // empty the worded form stays.
    text = "{system}";
  }
#endif
  if (error.fault == Fault::kIllFormedBytes) {
    // args[2] holds the count of places; a lone place, or no count, leaves {more} empty.
    const bool several = error.args.size() > 2 && error.args[2] != "1";
    Fill(&text, "more", several ? InLanguage(IllFormedMore(), current) : "");
  }
  if (error.fault == Fault::kMarkContradicts) {
    // A third arg, the settings file that named the encoding, brings in the "by" wording; without
    // it {by} is removed.
    Fill(&text, "by", error.args.size() > 2 ? InLanguage(NamedBy(), current) : "");
  }
  if (error.fault == Fault::kUntrustedLink || error.fault == Fault::kLinkPlacedByOthers) {
    // Replaces the text whole, because these wordings differ in shape, not only in one piece.
    text = InLanguage(LinkWording(error), current);
  }
  if (error.fault == Fault::kSettingsOpenToOthers) {
    text = InLanguage(SettingsOpenWording(error), current);
  }
  if (error.fault == Fault::kNamedEncodingContradicted) {
    // A third arg means a settings file named the encoding; otherwise the user did.
    Fill(&text, "as", InLanguage(AsNamed(error.args.size() > 2), current));
  }
  if (error.fault == Fault::kNoFormInEncoding || error.fault == Fault::kIllFormedInput) {
    // A file's copy is never written; standard output has had what came
    // before the line at fault.
    const bool streamed = error.subject == Say(Text::kStandardInput);
    // The comparison is with Say's standard-input name in the current language, so it only matches
    // when the subject was made in that same language.
    Fill(&text, "written",
         InLanguage(streamed ? Wording{"the copy on standard output stops before it",
                                       "標準出力のコピーはその前で終わっています"}
                             : Wording{"nothing was written", "何も書き出していません"},
                    current));
  }
  if (error.fault == Fault::kTextCutAtEndMark) {
    // "1" in args[1] picks the singular; any other count keeps {1} for Expand.
    Fill(&text, "after",
         InLanguage(LeftOut(error.args.size() > 1 && error.args[1] == "1"), current));
  }
  Setting setting;
  // For a fault about a setting, its name and its list of values go in before Expand.
  if (SettingOf(error, &setting)) {
    Fill(&text, "setting", SettingName(setting));
    Fill(&text, "values", SettingValues(setting));
  } else if (error.fault == Fault::kOptionNeedsValue) {
    // kOptionNeedsValue with no setting to name is the option that takes a settings file, so its
    // wording asks for a file name.
    text = InLanguage(NeedsSettingsFile(), current);
  }
  // Numbered args, {system} and the shared names are filled last, in one pass.
  return Expand(text, error.args, error.text);
}

std::string PlaceOf(const Error& error) {
  // Only these two faults have a place, and only when the args hold both numbers: args "12" and
  // "5" give "12:5".
  if ((error.fault == Fault::kNoFormInEncoding || error.fault == Fault::kIllFormedInput) &&
      error.args.size() > 1) {
    // MessageLine puts this after the subject, as in "a.txt:12:5:".
    return error.args[0] + ":" + error.args[1];
  }
  return {};
}

std::string MessageLine(const Error& error) {
  std::string line = std::string(ProgramName) + ": ";
  const std::string place = PlaceOf(error);
  // Without a subject the line goes straight from the program name to the reason.
  if (!error.subject.empty()) line += error.subject + (place.empty() ? "" : ":" + place) + ": ";
  if (IsWarning(error.fault)) line += current == Language::kJapanese ? "警告: " : "warning: ";
  // The whole line is escaped, subject included, and the newline is added after escaping so it is
  // not turned into "\n".
  return EscapeControlBytes(line + Describe(error)) + "\n";
}

std::string Say(Text which, const std::vector<std::string>& args) {
  // Fixed texts take only numbered args and the shared names; nothing is filled for them
  // beforehand.
  return Expand(InLanguage(WordingFor(which), current), args);
}

// kCount's underlying value, which the program treats as the number of faults.
int FaultCount() { return static_cast<int>(Fault::kCount); }

// The template with each optional piece filled in its fullest form (several places, a settings
// file that names, many bytes left out) and nothing expanded; {written} and the link and
// settings-file variants are not chosen here.
std::string WordingOf(Fault fault, Language language) {
  std::string text = InLanguage(WordingFor(fault), language);
  if (fault == Fault::kIllFormedBytes) Fill(&text, "more", InLanguage(IllFormedMore(), language));
  if (fault == Fault::kMarkContradicts) Fill(&text, "by", InLanguage(NamedBy(), language));
  if (fault == Fault::kNamedEncodingContradicted)
    Fill(&text, "as", InLanguage(AsNamed(true), language));
  if (fault == Fault::kTextCutAtEndMark) Fill(&text, "after", InLanguage(LeftOut(false), language));
  return text;
}

namespace {

/// Bytes of the well-formed UTF-8 character of two bytes or more that starts
/// at `text[at]`, or 0.
std::size_t Utf8CharacterAt(const std::string& text, std::size_t at) {
  // A byte past the end reads as 0, which fails every range check below, so a character cut short
  // at the end gives 0.
  const auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned lead = byte(at);
  std::size_t length;
  // The second byte's range is narrowed below to refuse overlong forms, UTF-16 surrogates and code
  // points beyond U+10FFFF, as UTF-8 requires.
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  // Starting at C2 refuses the overlong two-byte forms that C0 and C1 would begin.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 needs a second byte of A0 or more, or it is an overlong form; a second byte above 9F
    // after ED would encode a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 needs 90 or more, or it is overlong; F4 allows up to 8F, keeping the character at or
    // below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // ASCII, continuation bytes, C0, C1 and F5 to FF start no character of two bytes or more.
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  // The bytes after the second need only be continuation bytes: E3 81 82 gives 3, while E3 81 41
  // gives 0.
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&shown](unsigned char byte) {
    // Four characters such as "\x1b" and the terminating NUL.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    // Past the end, next reads as 0.
    const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    const std::size_t utf8 = byte >= 0x80 ? Utf8CharacterAt(text, at) : 0;
    // Utf8CharacterAt already checked next for 80 or more, so C2 80 to C2 9F are the C1 controls
    // U+0080 to U+009F.
    if (utf8 == 2 && byte == 0xC2 && next <= 0x9F) {
      // A C1 control (U+0080 to U+009F) in UTF-8, such as the one-byte CSI
      // that drives a terminal as ESC [ does: both its bytes, escaped.
      escape(byte);
      escape(next);
      ++at;
    } else if (utf8 > 0) {
      shown.append(text, at, utf8);
      at += utf8 - 1;
    } else if (byte >= 0x80 && byte <= 0x9F) {
      // The same controls as raw bytes, outside any UTF-8 character: a
      // terminal that takes 8-bit controls obeys them, whatever encoding the
      // name is in (a Shift_JIS name's lead bytes among them).
      escape(byte);
    } else if (byte >= 0x20 && byte != 0x7F) {
      shown += static_cast<char>(byte);
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else {
      // The other C0 controls and DEL in hex: ESC becomes "\x1b".
      escape(byte);
    }
  }
  return shown;
}

std::string LayoutName(const PageLayout& layout) {
  // For example 20 characters and 20 lines give "20×20" in English and "20字×20行" in Japanese.
  return Say(Text::kLayoutName, {std::to_string(layout.characters), std::to_string(layout.lines)});
}

std::string LengthVerdictText(const LengthVerdict& verdict, const PageLength& length) {
  const auto number = [](std::uint64_t n) { return std::to_string(n); };
  switch (verdict.kind) {
    // No verdict gives the empty string from the end, and LayoutCountsText then adds nothing.
    case LengthVerdict::Kind::kNone:
      break;
    case LengthVerdict::Kind::kWithin:
      // Both bounds give a range; only a maximum gives "at most", with its own wording for 1;
      // otherwise the minimum is read for "at least".
      return Say(
          Text::kWithinLength,
          {length.min && length.max
               ? Say(Text::kLengthRange, {number(*length.min), number(*length.max)})
           : length.max       ? (*length.max == 1 ? Say(Text::kLengthAtMostOne)
                                                  : Say(Text::kLengthAtMost, {number(*length.max)}))
           : *length.min == 1 ? Say(Text::kLengthAtLeastOne)
                              : Say(Text::kLengthAtLeast, {number(*length.min)})});
    case LengthVerdict::Kind::kOver:
      // One page has its own text, so the English never reads "1 pages".
      return verdict.by == 1 ? Say(Text::kOverLengthOne)
                             : Say(Text::kOverLength, {number(verdict.by)});
    case LengthVerdict::Kind::kUnder:
      return verdict.by == 1 ? Say(Text::kUnderLengthOne)
                             : Say(Text::kUnderLength, {number(verdict.by)});
  }
  return {};
}

std::string LayoutCountsText(const ManuscriptCounts& counts, const PageLayout& layout,
                             const PageLength& length) {
  // The separator follows the language: "、" in Japanese, ", " in English.
  const bool japanese = CurrentLanguage() == Language::kJapanese;
  std::string text;
  // A layout that is the sheet adds no part of its own; the pages of any other layout come first.
  if (!layout.IsSheet()) {
    text += japanese ? "、" : ", ";
    text += Say(Text::kLayoutPages, {LayoutName(layout), std::to_string(counts.layout_pages)});
  }
  // The verdict is taken on the pages of this layout, and an empty verdict adds nothing, so the
  // result can be empty.
  const std::string verdict =
      LengthVerdictText(JudgeLength(counts.PagesOfLayout(layout), length), length);
  if (!verdict.empty()) text += (japanese ? "、" : ", ") + verdict;
  return text;
}
