#pragma once

#include <optional>
#include <string_view>

// The verdicts the server gives, from best to worst; the response and the rules file write them
// as the status words "yes", "next", "unknown" and "no".
enum class Verdict { compatible, compatibleWithRemark, undetermined, notCompatible };

// The worse of two verdicts.
Verdict worse(Verdict left, Verdict right);

// "yes", "next", "unknown" or "no".
const char* statusWord(Verdict verdict);

// The wording shown with a verdict: "Compatible", "Compatible, see notes", "Undetermined",
// "Not compatible".
const char* verdictText(Verdict verdict);

// The verdict a status word names; nullopt for any other text.
std::optional<Verdict> verdictOfStatusWord(std::string_view word);
