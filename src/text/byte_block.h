// Bytes in memory that one owner holds: a string's, or a block that a host
// allocated itself (left as it came, not cleared, and given back by the
// host's own release function), so that a file can be read straight into
// the memory that keeps it, and a large table built in memory of the host's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace orv {

class ByteBlock {
 public:
  // Gives back `length` bytes at `data`, as they were allocated.
  using Release = void (*)(char* data, std::size_t length);

  ByteBlock() = default;
  explicit ByteBlock(std::string bytes) : text_(std::move(bytes)) {
    data_ = text_.data();
    size_ = text_.size();
  }
  // Takes `data`, `length` bytes of which `size` are in use.
  ByteBlock(char* data, std::size_t size, std::size_t length, Release release)
      : data_(data), size_(size), length_(length), release_(release) {}
  // `size` bytes at `data` lent by their owner, who keeps them: only read,
  // never written, and not given back.
  static ByteBlock Lent(const char* data, std::size_t size) {
    ByteBlock block(const_cast<char*>(data), size, size, [](char*, std::size_t) {});
    block.lent_ = true;
    return block;
  }
  // `size` bytes from the free store, not cleared.
  static ByteBlock Uninitialized(std::size_t size) {
    return ByteBlock(new char[size], size, size, [](char* data, std::size_t) { delete[] data; });
  }

  ByteBlock(ByteBlock&& other) noexcept { *this = std::move(other); }
  ByteBlock& operator=(ByteBlock&& other) noexcept {
    if (this == &other) return *this;
    Free();
    const bool own_text = other.release_ == nullptr;
    text_ = std::move(other.text_);
    data_ = own_text ? text_.data() : other.data_;
    size_ = other.size_;
    length_ = other.length_;
    release_ = other.release_;
    lent_ = other.lent_;
    other.Forget();
    return *this;
  }
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;
  ~ByteBlock() { Free(); }

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Only ever shrinks: the first `size` bytes stay.
  void resize(std::size_t size) {
    if (size < size_) size_ = size;
  }
  std::string_view View() const { return std::string_view(data_, size_); }
  // True for bytes lent (Lent): their owner's, which must not be written.
  bool IsLent() const { return lent_; }

 private:
  void Free() {
    if (release_ != nullptr) release_(data_, length_);
    std::string().swap(text_);
    Forget();
  }
  void Forget() {
    data_ = text_.data();
    size_ = 0;
    length_ = 0;
    release_ = nullptr;
    lent_ = false;
  }

  std::string text_;  // the bytes, when they came as a string
  char* data_ = text_.data();
  std::size_t size_ = 0;
  std::size_t length_ = 0;     // what `release_` gives back
  Release release_ = nullptr;  // none: the bytes are `text_`'s
  bool lent_ = false;
};

// Where large blocks of memory come from: the free store, unless a host
// that allocates memory of its own (in huge pages, say) hands out its blocks.
// A block is not cleared, and is aligned as the free store aligns it.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  virtual ByteBlock Allocate(std::size_t size) { return ByteBlock::Uninitialized(size); }
};

}  // namespace orv
