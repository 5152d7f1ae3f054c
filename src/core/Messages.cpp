/*
 * Builds the texts of boxes and notices, either by filling the "%s" marks of a format or by
 * appending pieces in order. Names and find texts are copied in as they stand, so a "%s" inside
 * one is not taken for a mark.
 */
#include "Messages.h"

namespace tekpal {

namespace {

// The first break ends the current line, the second leaves an empty one.
constexpr std::u8string_view kEmptyLine = u8"\r\n\r\n";

// "『 text 』": the quoted text of a notice.
std::u8string Quoted(std::u8string_view text) {
  std::u8string out = u8"『 ";
  out.append(text).append(u8" 』");
  return out;
}

// A notice that names the find text on a line of its own between empty lines.
std::u8string FindTextNotice(std::u8string_view head, std::u8string_view findText, std::u8string_view tail) {
  std::u8string out(head);
  return out.append(kEmptyLine).append(Quoted(findText)).append(kEmptyLine).append(tail);
}

}  // namespace

std::u8string FormatText(std::u8string_view format, std::initializer_list<std::u8string_view> args) {
  std::u8string out;
  const std::u8string_view* arg = args.begin();
  std::size_t from = 0;
  // With "%s/%s" and the single argument "a", the second mark ends the loop and the tail is kept,
  // giving "a/%s".
  for (std::size_t at; (at = format.find(u8"%s", from)) != std::u8string_view::npos && arg != args.end(); ++arg) {
    out.append(format, from, at - from).append(*arg);
    from = at + 2;
  }
  return out.append(format.substr(from));
}

std::u8string ErrorBoxText(std::u8string_view message) {
  std::u8string out(message);
  // char8_t is unsigned, so the last byte of a Japanese character, 0x80 or above, compares greater
  // than "." and gets the full stop.
  if (!message.empty() && message.back() > u8'.') out += u8'.';
  return out;
}

std::u8string_view TrimSystemDescription(std::u8string_view description) {
  // Bytes of multi-byte characters are 0x80 or above and stop the loop; the result still points
  // into the caller's text.
  while (!description.empty() &&
         (description.back() <= u8' ' || description.back() == u8'.' || description.back() == u8'\x7F')) {
    description.remove_suffix(1);
  }
  return description;
}

std::u8string CloseQuestion(std::u8string_view documentName) {
  std::u8string out = u8"『 ";
  return out.append(documentName).append(u8" 』 は保存されていません。").append(kEmptyLine).append(u8" 保存しますか？");
}

std::u8string UnrepresentableQuestion(std::u8string_view charsetName, long long count, long long line,
                                      long long column) {
  return FormatText(kUnrepresentableQuestion,
                    {charsetName, NumberText(count), NumberText(line + 1), NumberText(column)});
}

std::u8string NotFoundNotice(std::u8string_view findText) {
  return FindTextNotice(u8"ここから後の文書には、", findText, u8"は、見つかりません！");
}

std::u8string AbsentNotice(std::u8string_view findText) {
  return FindTextNotice(u8"この文書から　", findText, u8"は、発見されませんでした！");
}

std::u8string ReplacedNotice(long long count, std::u8string_view findText, std::u8string_view replaceText) {
  return NumberText(count)
      .append(u8"  箇所の  ")
      .append(Quoted(findText))
      .append(u8" を、")
      .append(kEmptyLine)
      .append(u8" ")
      .append(Quoted(replaceText))
      .append(u8" に、置き換えました。");
}

}  // namespace tekpal
