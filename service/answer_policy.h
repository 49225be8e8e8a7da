#pragma once

#include <optional>
#include <string>

// How the reference server answers every request it receives.
enum class AnswerPolicy {
  assess,     // check the request, answer a response derived from the report
  upgrade,    // as assess, but claim a server version that asks the client to upgrade
  notFound,   // answer 404 whatever was sent
  malformed,  // answer 200 with a body that is not well-formed XML
  silent,     // read the request and never answer
};

// The policy named `name` ("assess", "upgrade", "not-found", "malformed", "silent").
std::optional<AnswerPolicy> parseAnswerPolicy(const std::string& name);
