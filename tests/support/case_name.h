#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

// Names a parameterised test after its row's `name`, with every other character made '_'.
struct CaseName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string name = info.param.name;
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
  }
};
