// Line ends of a text that comes into a column from outside.
//
// A column's words are cut at CR LF only; a list saved with bare LF (or bare
// CR) line ends would be one single word whose line breaks ride along into
// every combination. Such texts get CR LF line ends as they come in.
#pragma once

#include <string>

namespace yz {

// Every CR or LF at a character start that is not part of a CR LF becomes
// CR LF; CR LF stays. Characters are walked as IsLeadByte says, so a CR or LF
// that is the trail of a two-byte character is left alone, as the word list
// leaves it. Gives the text itself, without a copy, when nothing changes.
std::string CrLfLineEnds(std::string text);

}  // namespace yz
