#pragma once

// ByteWriter and ByteReader: the state file's 32-bit integers and doubles as bytes and back.
// What each field means is the state codec's business.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bit_cast.h"

namespace quillix {

// Little-endian fields, whatever the byte order of the host: the state file is
// the same on every machine.
class ByteWriter {
 public:
  void Field(std::int32_t value) { Put(static_cast<std::uint32_t>(value), 4); }
  void Field(double value) { Put(BitCast<std::uint64_t>(value), 8); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  void Put(std::uint64_t bits, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }

  std::vector<std::uint8_t> bytes_;
};

// Reads little-endian fields until the bytes run out; from then on every field
// is left as it was and Failed() tells.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Field(std::int32_t& value) {
    std::uint64_t bits = 0;
    if (Take(bits, 4)) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  }
  void Field(double& value) {
    std::uint64_t bits = 0;
    if (Take(bits, 8)) value = BitCast<double>(bits);
  }

  bool Failed() const { return failed_; }
  std::size_t Remaining() const { return bytes_.size() - offset_; }

 private:
  bool Take(std::uint64_t& bits, int size) {
    if (failed_ || Remaining() < static_cast<std::size_t>(size)) {
      failed_ = true;
      return false;
    }
    for (int i = 0; i < size; ++i) bits |= std::uint64_t{bytes_[offset_ + i]} << (8 * i);
    offset_ += size;
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace quillix
