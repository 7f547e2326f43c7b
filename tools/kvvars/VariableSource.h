// The text form of a variable tree that kvvars compiles into variable files
// and prints them back as. One cell per line; indentation (two spaces a
// level) nests a cell under the line above it:
//
//   # globals of the sample game
//   system array
//     SF_ui_title string "Bellmoray: The Lighthouse"
//     volume number 0.75
//     windowed boolean true
//     greeting wstring "Привет"
//   levels 2d-array
//     "" array            # a column with an empty name
//       "" number 1
//
// A line is: name, type, then a value for the valued types. A name is a run
// of characters without blanks, '"' or '#', or a quoted text. Types:
// empty, boolean (true or false), string, wstring (quoted texts with the
// escapes \\ \" \n \r \t), number (a decimal number in C notation), invalid,
// array, 2d-array. '#' starts a comment outside quotes. The file is UTF-8;
// names and string values are stored in the engine's 8-bit code page, so
// they must be representable in it; wstring values are stored as UTF-16.
// Every line makes a new cell, so names may repeat among siblings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class ScriptVariable;

struct VariableSourceError {
    int32_t line = 0; // 1-based; 0 for the whole text
    std::string message;
};

// Appends the cells of `text` as children of `root`. False, with the first
// error, when a line is malformed; the cells made before it stay.
bool parseVariableSource(std::string_view text, ScriptVariable& root, VariableSourceError& error);

// The text form of root's children; parsing it gives the same tree (numbers
// are written so that they read back to the same float).
std::string printVariableSource(const ScriptVariable& root);

} // namespace kv
