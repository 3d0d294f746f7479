// The clipboard and the export file: the two places the result leaves the
// program. Kept apart from the handlers so that they can be tested without a
// window.
#pragma once

#include <string>
#include <string_view>

namespace yz {

enum class CopyOutcome {
    Placed,     // the clipboard holds the text (CF_TEXT, CF_UNICODETEXT, CF_LOCALE)
    Busy,       // another program kept the clipboard open; it is unchanged
    NotPlaced,  // opened and emptied, but the text could not be handed over
};

// Replaces the clipboard's contents by text: CF_TEXT, the GBK bytes as they
// are plus one zero; CF_UNICODETEXT, converted with code page 936; and
// CF_LOCALE, Chinese (PRC). Opening is retried for about 100 ms, since
// another program (or Wine's clipboard manager) may hold it for a moment.
CopyOutcome PutClipboardText(std::string_view text);

// Writes bytes as the whole content of the file at path (UTF-16, so that any
// folder name is found): into a temporary file beside it first, flushed and
// closed, which then replaces the file. True only when all of that
// succeeded; on false the file at path is as it was and the temporary file
// is gone. An empty path gives false. beforeReplace, when given, runs after
// the temporary file is written and closed, before it replaces the target:
// the moment a folder vanishing mid-export hits (tests).
bool WriteWholeFile(std::wstring_view path, std::string_view bytes, void (*beforeReplace)() = nullptr);

// What the user is told (GBK): empty when nothing is to be shown. A failed
// export names the file, each character that GBK lacks shown as "?".
std::string CopyMessage(CopyOutcome outcome);
std::string ExportMessage(bool written, std::wstring_view path);

}  // namespace yz
