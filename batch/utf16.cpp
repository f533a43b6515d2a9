/*
 * Converts both ways between UTF-16 bytes and a UTF-8 form that also carries what plain UTF-8
 * can't, so that text can pass through byte-wise code and come back. On the way in, Read drains
 * out_ and calls Fill when it is empty; Fill appends a chunk to in_, and Transcode moves whole
 * characters from in_ to out_. On the way out, Write decodes each sequence into units in out_ and
 * keeps an unfinished tail in pending_, so Finish must follow the last Write.
 */
#include "batch/utf16.h"

#include <algorithm>
#include <cstring>

namespace batch {

namespace {

constexpr std::size_t kReadBytes = 1 << 16;
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Code points up to U+FFFF, surrogates among them, in up to three bytes;
// the others in four.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// Bytes of a sequence led by lead; 0 for a byte that leads none. F8..FF
// lead the two bytes of an odd last byte.
std::size_t SequenceBytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only spell values below 0x80, which take one byte, so they fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xF8) return 2;
  return 0;
}

}  // namespace

// The mark is only looked at, not removed: if it is passed on to Utf16Source it is transcoded like
// any other unit, FF FE in little-endian order becoming EF BB BF.
std::optional<ByteOrder> Utf16ByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return ByteOrder::LittleEndian;
  if (bytes.starts_with("\xFE\xFF")) return ByteOrder::BigEndian;
  return std::nullopt;
}

std::size_t PrefixedSource::Read(char* buffer, std::size_t size) {
  if (at_ < prefix_.size()) {
    // One call never mixes prefix and rest, so it may return fewer bytes than size while more
    // follow.
    const std::size_t take = std::min(size, prefix_.size() - at_);
    std::memcpy(buffer, prefix_.data() + at_, take);
    at_ += take;
    return take;
  }
  return rest_.Read(buffer, size);
}

std::string_view PrefixedSource::InPlace() {
  const std::string_view all = rest_.InPlace();
  // The prefix must be the view's start, read from it.
  if (all.empty() || rest_.ReadSoFar() < prefix_.size() || !all.starts_with(prefix_)) return {};
  return all;
}

Utf16Source::Utf16Source(Source& inner, ByteOrder order, std::string_view first)
    : inner_(inner), order_(order), chunk_(kReadBytes), in_(first) {}

std::size_t Utf16Source::Read(char* buffer, std::size_t size) {
  // A loop, since a Fill may yield no output, for example after a single byte; returning 0 then
  // would look like the end of input.
  while (outAt_ == out_.size()) {
    out_.clear();
    outAt_ = 0;
    if (!Fill()) return 0;
  }
  const std::size_t take = std::min(size, out_.size() - outAt_);
  std::memcpy(buffer, out_.data() + outAt_, take);
  outAt_ += take;
  return take;
}

bool Utf16Source::Fill() {
  if (ended_) return false;
  const std::size_t got = inner_.Read(chunk_.data(), chunk_.size());
  in_.append(chunk_.data(), got);
  // The empty read still runs Transcode, which flushes what waits in in_; only the next Fill
  // returns false.
  ended_ = got == 0;
  Transcode(ended_);
  return true;
}

void Utf16Source::Transcode(bool atEnd) {
  const auto unitAt = [&](std::size_t i) -> std::uint32_t {
    const auto first = static_cast<unsigned char>(in_[i]);
    const auto second = static_cast<unsigned char>(in_[i + 1]);
    return order_ == ByteOrder::LittleEndian ? first | (second << 8) : (first << 8) | second;
  };
  std::size_t i = 0;
  for (; i + 2 <= in_.size(); i += 2) {
    const std::uint32_t unit = unitAt(i);
    if (IsHighSurrogate(unit)) {
      if (i + 4 > in_.size() && !atEnd) break;  // its pair may be read next
      if (i + 4 <= in_.size() && IsLowSurrogate(unitAt(i + 2))) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below skips the low
        // surrogate.
        AppendUtf8(out_, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out_, unit);  // an unpaired surrogate too, in its three bytes
  }
  if (atEnd && i < in_.size()) {
    const auto odd = static_cast<unsigned char>(in_[i]);
    // The top three bits go in the first byte and the low five in the second: 0x41 becomes FA 81.
    out_.push_back(static_cast<char>(0xF8 | (odd >> 5)));
    out_.push_back(static_cast<char>(0x80 | (odd & 0x1F)));
    i = in_.size();
  }
  // Before the end at most three bytes stay: a high surrogate and half of the next unit.
  in_.erase(0, i);
}

void Utf16Sink::Unit(std::uint32_t unit) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  if (order_ == ByteOrder::LittleEndian) {
    out_.push_back(low);
    out_.push_back(high);
  } else {
    out_.push_back(high);
    out_.push_back(low);
  }
}

void Utf16Sink::Write(std::string_view bytes) {
  std::string joined;
  if (!pending_.empty()) {
    // joined owns the bytes that the view reads for the rest of the call, so pending_ can be
    // cleared and refilled.
    joined = pending_ + std::string(bytes);
    bytes = joined;
    pending_.clear();
  }
  out_.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = SequenceBytes(lead);
    if (length == 0) {
      Unit(kReplacementCharacter);
      ++i;
      continue;
    }
    std::size_t have = 1;
    while (have < length && i + have < bytes.size() && IsContinuation(bytes[i + have])) ++have;
    if (have < length && i + have == bytes.size()) {
      pending_.assign(bytes.substr(i));  // the next write may finish it
      break;
    }
    if (have < length) {
      // One U+FFFD stands for the lead and the continuations found; the byte that broke the
      // sequence is read afresh. E2 82 41 gives U+FFFD, then "A".
      Unit(kReplacementCharacter);
      i += have;
      continue;
    }
    const auto byteAt = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k]));
    };
    if (length == 1) {
      Unit(lead);
    } else if (lead >= 0xF8) {
      if (byteAt(1) > 0x9F) {
        Unit(kReplacementCharacter);
      } else {
        // Written as a single byte, not through Unit: FA 81 gives 0x40 | 0x01 = 0x41 again.
        out_.push_back(static_cast<char>(((lead & 0x07) << 5) | (byteAt(1) & 0x1F)));
      }
    } else if (length == 2) {
      Unit(((lead & 0x1F) << 6) | (byteAt(1) & 0x3F));
    } else if (length == 3) {
      // Surrogates are let through here, so ED A0 BD returns as the unit D83D.
      Unit(((lead & 0x0F) << 12) | ((byteAt(1) & 0x3F) << 6) | (byteAt(2) & 0x3F));
    } else {
      const std::uint32_t codePoint = ((lead & 0x07) << 18) | ((byteAt(1) & 0x3F) << 12) |
                                      ((byteAt(2) & 0x3F) << 6) | (byteAt(3) & 0x3F);
      // F0 can lead a value too small for four bytes and F4 one above U+10FFFF; neither has a
      // surrogate pair.
      if (codePoint < 0x10000 || codePoint > 0x10FFFF) {
        Unit(kReplacementCharacter);
      } else {
        Unit(0xD800 + ((codePoint - 0x10000) >> 10));
        Unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      }
    }
    i += length;
  }
  if (!out_.empty()) inner_.Write(out_);
}

void Utf16Sink::Finish() {
  if (pending_.empty()) return;
  out_.clear();
  // A sequence cut short at the very end: one U+FFFD for it.
  Unit(kReplacementCharacter);
  // Once cleared, a second Finish writes nothing.
  pending_.clear();
  inner_.Write(out_);
}

}  // namespace batch
