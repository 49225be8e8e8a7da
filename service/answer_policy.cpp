#include "service/answer_policy.h"

#include <map>

std::optional<AnswerPolicy> parseAnswerPolicy(const std::string& name) {
  static const std::map<std::string, AnswerPolicy> kPolicies = {
      {"assess", AnswerPolicy::assess},      {"upgrade", AnswerPolicy::upgrade},
      {"not-found", AnswerPolicy::notFound}, {"malformed", AnswerPolicy::malformed},
      {"silent", AnswerPolicy::silent},
  };
  const auto found = kPolicies.find(name);
  if (found == kPolicies.end()) return std::nullopt;
  return found->second;
}
