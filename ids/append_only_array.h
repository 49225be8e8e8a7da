#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A contiguous array of plain values that only grows at its end and is trimmed to its size once
// complete. It grows through the C library's realloc, which moves a large block by remapping
// its pages instead of copying them, so that building a table of a few megabytes touches each
// page about once.
template <typename T>
class AppendOnlyArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  AppendOnlyArray() = default;
  AppendOnlyArray(AppendOnlyArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  AppendOnlyArray& operator=(AppendOnlyArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~AppendOnlyArray() { std::free(data_); }

  void push_back(const T& value) { append(&value, 1); }
  void append(const T* values, std::size_t count) {
    // Nothing to copy; an array that holds nothing yet has no block to copy into.
    if (count == 0) return;
    if (count > capacity_ - size_) growTo(std::max(size_ + count, 2 * capacity_ + 64));
    std::memcpy(data_ + size_, values, count * sizeof(T));
    size_ += count;
  }
  // Gives back what was reserved beyond the size.
  void trim() {
    if (size_ < capacity_) growTo(size_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* data() const { return data_; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T& operator[](std::size_t index) { return data_[index]; }
  std::size_t bytesHeld() const { return capacity_ * sizeof(T); }

 private:
  void growTo(std::size_t capacity) {
    if (capacity == 0) {
      std::free(std::exchange(data_, nullptr));
      capacity_ = 0;
      return;
    }
    void* moved = std::realloc(data_, capacity * sizeof(T));
    if (moved == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(moved);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
