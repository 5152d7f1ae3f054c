#pragma once
// Checks of the core against plain reference models, over arbitrary bytes.
// The fuzzers (FuzzTarget.cpp) and the corpus replay test run the same checks.
//
// Each check reads its input as it likes (the first bytes often choose
// options, the rest is text), never fails on bad input, and returns an empty
// string when the core agrees with the reference, else what went wrong.
#include <span>
#include <string>
#include <string_view>

namespace tekpal::fuzz {

struct FuzzCheck {
  std::string_view name;  // also the folder of its corpus under tests/fixtures/fuzz
  std::string (*run)(std::string_view input);
};

// Document files: a file of the input's bytes, read with a default for new
// documents and maybe a chosen UTF-16, fails only as UTF-16 that is not valid;
// read as UTF-8 or UTF-16, it is well-formed UTF-8 in memory; its line break
// is the most common; written back in its charset, it is the same bytes.
std::string CheckDocumentFile(std::string_view input);
// The settings reader and writer: the whole-number rule against the standard
// library's parser; a key written reads back, in the object and in the file,
// and leaves the other keys as they were.
std::string CheckSettingsFile(std::string_view input);
// The counting rule, and the edit model's counts at every offset, against a
// walk over the character starts.
std::string CheckCounting(std::string_view input);
// Every encoding's character starts, caret stops and the text buffer's
// character index against a plain walk; a conversion there and back keeps
// the characters.
std::string CheckCharBoundaries(std::string_view input);
// The edit model's forward search against a naive scan that keeps matches
// starting where the caret can stand.
std::string CheckSearch(std::string_view input);
// The manuscript figures, counted whole and in parts of the lengths the input
// chooses, against the plain per-character layout, in every encoding.
std::string CheckManuscript(std::string_view input);
// Random edits on the edit model against the plain model of the randomized
// edit tests (PlainModel.h): text, selection, undo and redo, counts, lines of
// every line-break style, line breaks inserted as the document's, the text
// limit, incremental wrap.
std::string CheckEditModel(std::string_view input);

inline constexpr FuzzCheck kFuzzChecks[] = {
    {"document_file", CheckDocumentFile},
    {"settings_file", CheckSettingsFile},
    {"counting", CheckCounting},
    {"char_boundaries", CheckCharBoundaries},
    {"search", CheckSearch},
    {"manuscript", CheckManuscript},
    {"edit_model", CheckEditModel},
};

}  // namespace tekpal::fuzz
