#include "platform/cpuid.h"

#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {
namespace {

std::mutex tableMutex;
std::shared_ptr<const CpuidTable> installedTable;

std::shared_ptr<const CpuidTable> installTable(std::shared_ptr<const CpuidTable> table) {
  std::lock_guard<std::mutex> guard(tableMutex);
  installedTable.swap(table);
  return table;
}

CpuidRegisters runInstruction([[maybe_unused]] std::uint32_t leaf,
                              [[maybe_unused]] std::uint32_t subleaf) {
  CpuidRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
  // The raw instruction, not __get_cpuid: leaves above the maximum must be read as the
  // processor answers them, since the width test compares those answers.
  __cpuid_count(leaf, subleaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
#endif
  return registers;
}

}  // namespace

CpuidRegisters cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  std::shared_ptr<const CpuidTable> table;
  {
    std::lock_guard<std::mutex> guard(tableMutex);
    table = installedTable;
  }
  if (!table) return runInstruction(leaf, subleaf);
  const auto found = table->find(CpuidLeaf(leaf, subleaf));
  return found == table->end() ? CpuidRegisters{} : found->second;
}

ScopedCpuidTable::ScopedCpuidTable(CpuidTable table)
    : previous_(installTable(std::make_shared<const CpuidTable>(std::move(table)))) {}

ScopedCpuidTable::~ScopedCpuidTable() { installTable(std::move(previous_)); }

}  // namespace platform
