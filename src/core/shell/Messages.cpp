/*
 * Builds the user's message texts from fixed Japanese wording and the caller's values, keeping no
 * state between calls. The find and replace notices are appended piece by piece through the
 * quoting and empty-line helpers of the unnamed namespace, while the conversion question fills a
 * template through FormatText. Two further helpers adjust only the end of a message, one adding a
 * full stop and the other stripping trailing characters.
 */
#include "Messages.h"

namespace tekpal {

namespace {

constexpr std::string_view kEmptyLine = "\r\n\r\n";

// "『 text 』": the quoted text of a notice.
std::string Quoted(std::string_view text) {
  std::string out = "『 ";
  out.append(text).append(" 』");
  return out;
}

// A notice that names the find text on a line of its own between empty lines.
std::string FindTextNotice(std::string_view head, std::string_view findText, std::string_view tail) {
  std::string out(head);
  return out.append(kEmptyLine).append(Quoted(findText)).append(kEmptyLine).append(tail);
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  const std::string_view* arg = args.begin();
  std::size_t from = 0;
  // The search resumes behind the placeholder just filled, in `format` only, so a "%s" inside an
  // argument is copied as plain text and never filled itself.
  for (std::size_t at; (at = format.find("%s", from)) != std::string_view::npos && arg != args.end(); ++arg) {
    out.append(format, from, at - from).append(*arg);
    from = at + 2;
  }
  return out.append(format.substr(from));
}

std::string ErrorBoxText(std::string_view message) {
  std::string out(message);
  // Without the cast, a UTF-8 tail byte (0x80 and up) would be negative where char is signed, and
  // Japanese text would get no full stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') out += '.';
  return out;
}

std::string_view TrimSystemDescription(std::string_view description) {
  // "Denied.\r\n" becomes "Denied". The result is a view into the caller's bytes, so it must not
  // outlive them.
  while (!description.empty() && (static_cast<unsigned char>(description.back()) <= ' ' ||
                                  description.back() == '.' || description.back() == '\x7F')) {
    description.remove_suffix(1);
  }
  return description;
}

std::string CloseQuestion(std::string_view documentName) {
  std::string out = "『 ";
  return out.append(documentName)
      .append(" 』 は保存されていません。")
      .append(kEmptyLine)
      .append(" 保存しますか？");
}

std::string UnrepresentableQuestion(std::string_view charsetName, long long count, long long line, long long column) {
  return FormatText(kUnrepresentableQuestion, {charsetName, std::to_string(count), std::to_string(line + 1),
                                               std::to_string(column)});
}

std::string NotFoundNotice(std::string_view findText) {
  return FindTextNotice("ここから後の文書には、", findText, "は、見つかりません！");
}

std::string AbsentNotice(std::string_view findText) {
  return FindTextNotice("この文書から　", findText, "は、発見されませんでした！");
}

std::string ReplacedNotice(long long count, std::string_view findText, std::string_view replaceText) {
  return std::to_string(count)
      .append("  箇所の  ")
      .append(Quoted(findText))
      .append(" を、")
      .append(kEmptyLine)
      .append(" ")
      .append(Quoted(replaceText))
      .append(" に、置き換えました。");
}

}  // namespace tekpal
