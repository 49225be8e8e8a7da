#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>

namespace platform {

struct CpuidRegisters {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
};

// A leaf and its sub-leaf (ECX); a bare leaf number is sub-leaf 0.
struct CpuidLeaf {
  CpuidLeaf(std::uint32_t leafNumber, std::uint32_t subleafNumber = 0)
      : leaf(leafNumber), subleaf(subleafNumber) {}
  std::uint32_t leaf;
  std::uint32_t subleaf;
  auto operator<=>(const CpuidLeaf&) const = default;
};

// What the instruction answers per leaf; a leaf missing from the table reads as all zeros.
using CpuidTable = std::map<CpuidLeaf, CpuidRegisters>;

// The processor identification instruction for `leaf` and `subleaf`; every register is zero on
// a processor that has no such instruction. While a table is installed, it answers instead.
CpuidRegisters cpuid(std::uint32_t leaf, std::uint32_t subleaf = 0);

// Makes `table` answer cpuid() for the lifetime of the object, then puts back what answered
// before. For tests, which describe processors by their registers.
class ScopedCpuidTable {
 public:
  explicit ScopedCpuidTable(CpuidTable table);
  ~ScopedCpuidTable();
  ScopedCpuidTable(const ScopedCpuidTable&) = delete;
  ScopedCpuidTable& operator=(const ScopedCpuidTable&) = delete;

 private:
  std::shared_ptr<const CpuidTable> previous_;
};

}  // namespace platform
