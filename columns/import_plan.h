// What a drop onto a column comes to, decided without a window or a file
// system: the Win32 side (columns/drop_win.h) reads the file and hands the
// result in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace yz {

// Reading a dropped file. The statuses other than Ok mean the column must be
// kept as it is.
struct FileRead {
    enum Status { Ok, CannotOpen, TooLarge, ReadError } status = Ok;
    std::string text;           // Ok: the file's text, possibly empty
    std::size_t replaced = 0;   // Ok: characters GBK lacks, now each a "?"
};

// A text that replaces the column's text, a message for the user with the
// column kept, or nothing at all.
struct ImportPlan {
    enum Action { Nothing, Write, Tell } action = Nothing;
    std::string text;     // Write: the column's new text
    // GBK, shown titled "提示": Tell's reason, or after a Write the number of
    // characters that had to become "?" (empty when there were none).
    std::string message;
};

// The note after a drop that replaced characters GBK lacks.
std::string ReplacedMessage(std::size_t replaced);

// A drop of fileCount files: none is nothing, several are refused, one is
// read with readOne (called only then) and either replaces the column's text
// or is named in the message that says why it could not be read. shownName
// is the file's name as the user reads it (GBK).
ImportPlan PlanImport(std::size_t fileCount, const std::function<FileRead()>& readOne, std::string_view shownName);

}  // namespace yz
