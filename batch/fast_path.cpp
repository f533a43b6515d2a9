#include "batch/fast_path.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "renumbering/characters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace batch {

using renumbering::IsDigit;
using renumbering::Outcome;

namespace {

// Bits 0..15: which of the 16 bytes at p are ASCII digits.
inline unsigned DigitMask(const char* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i value = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // value <= 9, unsigned: the minimum with 9 leaves it as it is.
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
  return static_cast<unsigned>(_mm_movemask_epi8(digit));
#else
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; ++i) mask |= (IsDigit(p[i]) ? 1u : 0u) << i;
  return mask;
#endif
}

inline unsigned LowestBit(unsigned mask) {
  return static_cast<unsigned>(__builtin_ctz(mask));
}

// count (1 to 8) digits at p as renumbering::LocalKey: their bytes, the
// first the most significant, which order as their values do.
inline std::uint64_t DigitsKey(const char* p, unsigned count) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) return word >> (8 * (8 - count));
  return __builtin_bswap64(word << (8 * (8 - count)));
}

// One line of the form, read from its first 16 bytes (the line is shorter).
struct DecodedLine {
  const renumbering::FastPrefixEntry* Entry = nullptr;  // null: not a line of the form
  unsigned Blank = 0;                                   // where the prefix ends
  unsigned End = 0;                                     // where the local number ends
  unsigned Consumed = 0;                                // the line with its ending
  int Rule = -1;                                        // the band the local number is in
  std::uint32_t Lead = 0;                               // its lead digits, padded, in memory order
  unsigned LeadLength = 0;
  // The full reader's answer for the prefix and the local number's length.
  renumbering::Outcome Verdict = renumbering::Outcome::Unknown;
  std::uint8_t Flags = 0;  // renumbering::kFastDecline, kFastWarn
};

// available: bytes of the input from p (at least 1); 16 are readable. Few
// branches, none on what varies from line to line (the prefix's length, a
// band or none): a mispredicted one costs as much as the rest of the line.
inline DecodedLine DecodeLine(const char* p, std::size_t available) {
  DecodedLine line;
  const unsigned valid = available >= 16 ? 0xFFFFu : (1u << available) - 1;
  const unsigned digits = DigitMask(p) & valid;
  // "0" and a digit other than "0" ("00" starts an international form).
  if ((digits & 3u) != 3u || p[0] != '0' || p[1] == '0') return line;
  const unsigned nonDigits = ~digits | 0x10000u;
  const unsigned blank = LowestBit(nonDigits);
  if (blank > renumbering::kMaxPrefix || blank >= available || p[blank] != ' ') return line;
  const unsigned end = LowestBit(nonDigits & ~((2u << blank) - 1));
  // One digit past the longest form tells a longer number apart.
  if (end == blank + 1 || end > kMaxFastLine || p[blank + 1] == '0') return line;
  // The ending: "\n" or "\r\n"; where the bytes end, which is the end of
  // input, none or a lone "\r".
  unsigned consumed = end;
  if (end < available) {
    if (p[end] == '\r') ++consumed;
    if (consumed < available) {
      if (p[consumed] != '\n') return line;
      ++consumed;
    }
  }
  // The prefix's index, kFastOffset[length] + value.
  const unsigned a = static_cast<unsigned>(p[1] - '0');
  const unsigned b = static_cast<unsigned>(p[2] - '0');
  const unsigned c = static_cast<unsigned>(p[3] - '0');
  const std::array<unsigned, 3> index = {a, 10 + a * 10 + b, 110 + a * 100 + b * 10 + c};
  const renumbering::FastPrefixEntry& entry = renumbering::kFastPrefixEntries[index[blank - 2]];
  // The local number (at most 8 digits after a prefix of 2) tested against
  // the band of its length.
  static_assert(kMaxFastLine - renumbering::kMinPrefix - 1 <= 8);
  const std::uint64_t key = DigitsKey(p + blank + 1, end - blank - 1);
  const renumbering::FastBand band = renumbering::SelectFastBand(entry, end - blank - 1, key);
  line.Lead = band.Lead;
  line.LeadLength = band.LeadLength;
  line.Rule = static_cast<int>(band.Rule);
  line.Entry = &entry;
  line.Blank = blank;
  line.End = end;
  line.Consumed = consumed;
  line.Verdict = entry.ByLength[end - blank - 1].Verdict;
  line.Flags = static_cast<std::uint8_t>(band.Flags);
  return line;
}

// Writes a decoded line of a known prefix: its new number and its ending, in
// blocks; returns the bytes that count. Up to 16 bytes past the line's end are
// read, up to kFastLineSlack past what counts are written.
template <bool kE164>
inline unsigned WriteLine(const DecodedLine& line, const char* p, char* out) {
  const renumbering::FastPrefixEntry& entry = *line.Entry;
  char* end = out;
  std::memcpy(end, kE164 ? entry.E164.data() : entry.National.data(), 8);
  end += kE164 ? entry.E164Length : entry.NationalLength;
  std::memcpy(end, &line.Lead, 4);
  end += line.LeadLength;
  // The local number and the ending: at most 9 + 2 bytes.
  std::memcpy(end, p + line.Blank + 1, kFastLineSlack);
  end += line.Consumed - line.Blank - 1;
  return static_cast<unsigned>(end - out);
}

// Whether a line's converted number is none of today's plan.
inline bool Warned(const DecodedLine& line, const char* p) {
  if ((line.Flags & renumbering::kFastTodayByDigits) == 0) {
    return (line.Flags & renumbering::kFastWarn) != 0;
  }
  std::array<char, 4> lead;
  std::memcpy(lead.data(), &line.Lead, 4);
  return renumbering::FastNotValidToday(*line.Entry, lead.data(), line.LeadLength,
                                        {p + line.Blank + 1, line.End - line.Blank - 1});
}

// The line as a FastForm, kFastWarn decided: warned, Warned of a converted
// line.
renumbering::FastForm FormOf(const DecodedLine& line, const char* p, bool warned) {
  renumbering::FastForm form;
  form.Used = line.End;
  form.Entry = line.Entry;
  form.Prefix = {p, line.Blank};
  form.Local = {p + line.Blank + 1, line.End - line.Blank - 1};
  form.Verdict = line.Verdict;
  form.Failure = line.Entry->ByLength[form.Local.size()].Failure;
  if (line.Rule >= 0) form.LeadDigits = line.Entry->Rules[line.Rule]->LeadDigits;
  form.Flags = static_cast<std::uint8_t>((line.Flags & ~renumbering::kFastWarn) |
                                         (warned ? renumbering::kFastWarn : 0));
  return form;
}

// Lines written and listed with no branch on what varies from line to line
// (a new number or the line unchanged, listed or not): the prefix written is
// the new one or the line's own, chosen as a mask.
template <bool kE164>
FastRun Run(std::string_view bytes, char* out, std::size_t room, FastUnknown* unknown,
            std::size_t unknownRoom, bool decidesAmbiguous) {
  FastRun run;
  const char* const begin = bytes.data();
  const char* p = begin;
  const char* const end = p + bytes.size();
  char* written = out;
  // Room for one more line's blocks.
  char* const last = room < kFastLineRoom ? out : out + (room - kFastLineRoom);
  std::uint32_t lines = 0;
  std::size_t unknowns = 0;
  // Every line's record is written, to the next free place or, where there
  // is none, aside; it counts only for a line listed.
  FastUnknown aside;
  const unsigned stop = renumbering::kFastLinesDecline | renumbering::kFastDecline |
                        renumbering::kFastTodayByDigits |
                        (decidesAmbiguous ? renumbering::kFastAmbiguous : 0u);
  // One line, of available bytes from p; false: the run stops before it.
  const auto step = [&](std::size_t available) __attribute__((always_inline)) {
    const DecodedLine line = DecodeLine(p, available);
    // A number whose warning hangs on its digits is left to TryFastLine:
    // the look-up it needs, a call, would cost every line its registers.
    if (line.Entry == nullptr || (line.Flags & stop) != 0) return false;
    const unsigned outcome = static_cast<unsigned>(line.Verdict);
    const unsigned flags = line.Flags;
    // Not written anew, or written anew and warned of.
    const bool listed = (flags & renumbering::kFastListed) != 0;
    const bool full = unknowns == unknownRoom;
    if (listed && full) return false;
    *(full ? &aside : unknown + unknowns) = {
        .Line = lines,
        .Offset = static_cast<std::uint32_t>(p - begin),
        .Length = line.End,
        .Listing = line.Entry->ByLength[line.End - line.Blank - 1]};
    unknowns += listed ? 1 : 0;
    if ((flags & renumbering::kFastWritten) != 0) {
      written += WriteLine<kE164>(line, p, written);
    } else {
      // Unchanged, in one block: the line is shorter.
      std::memcpy(written, p, kFastLineSlack);
      written += line.Consumed;
    }
    ++run.ByOutcome[outcome];
    ++lines;
    p += line.Consumed;
    return true;
  };
  // Where 16 bytes or more are left, 16 stands for them: a line of the form
  // is shorter, so the answer is the same, and the tests of the bytes left
  // fold away.
  bool going = true;
  while (going && end - p >= 16 && written < last) going = step(16);
  while (going && p < end && written < last) going = step(static_cast<std::size_t>(end - p));
  run.Consumed = static_cast<std::size_t>(p - begin);
  run.Written = static_cast<std::size_t>(written - out);
  run.Lines = lines;
  run.Listed = unknowns;
  return run;
}

}  // namespace

FastLine TryFastLine(std::string_view bytes, bool e164, char* out,
                     renumbering::WholeConversion* unknown, bool decidesAmbiguous) {
  if (bytes.empty()) return {};
  const DecodedLine line = DecodeLine(bytes.data(), bytes.size());
  if (line.Entry == nullptr || line.Entry->LinesDecline ||
      (line.Flags & renumbering::kFastDecline) != 0) {
    return {};
  }
  if (!renumbering::HasNewNumber(line.Verdict)) {
    if (unknown == nullptr || (decidesAmbiguous && line.Verdict == Outcome::Ambiguous)) return {};
    *unknown = renumbering::FastFormConversion(FormOf(line, bytes.data(), false));
    return {.Consumed = line.Consumed, .Written = 0, .Outcome = line.Verdict};
  }
  const bool warned = line.Verdict == Outcome::Converted && Warned(line, bytes.data());
  if (unknown != nullptr) {
    *unknown = renumbering::FastFormConversion(FormOf(line, bytes.data(), warned));
  }
  return {.Consumed = line.Consumed,
          .Written = e164 ? WriteLine<true>(line, bytes.data(), out)
                          : WriteLine<false>(line, bytes.data(), out),
          .Outcome = line.Verdict,
          .NotValidToday = warned,
          .ByDigits = (line.Flags & renumbering::kFastTodayByDigits) != 0};
}

FastRun TryFastLines(std::string_view bytes, bool e164, char* out, std::size_t room,
                     FastUnknown* unknown, std::size_t unknownRoom, bool decidesAmbiguous) {
  return e164 ? Run<true>(bytes, out, room, unknown, unknownRoom, decidesAmbiguous)
              : Run<false>(bytes, out, room, unknown, unknownRoom, decidesAmbiguous);
}

}  // namespace batch
