#include "service/verdict.h"

#include <algorithm>

Verdict worse(Verdict left, Verdict right) { return std::max(left, right); }

const char* statusWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::compatible:
      return "yes";
    case Verdict::compatibleWithRemark:
      return "next";
    case Verdict::undetermined:
      return "unknown";
    case Verdict::notCompatible:
      return "no";
  }
  return "unknown";
}

const char* verdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::compatible:
      return "Compatible";
    case Verdict::compatibleWithRemark:
      return "Compatible, see notes";
    case Verdict::undetermined:
      return "Undetermined";
    case Verdict::notCompatible:
      return "Not compatible";
  }
  return "Undetermined";
}

std::optional<Verdict> verdictOfStatusWord(std::string_view word) {
  for (const Verdict verdict : {Verdict::compatible, Verdict::compatibleWithRemark,
                                Verdict::undetermined, Verdict::notCompatible}) {
    if (word == statusWord(verdict)) return verdict;
  }
  return std::nullopt;
}
