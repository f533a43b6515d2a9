// precislovanie._core: the SQL functions' answers for Python objects, one at
// a time or a sequence at once. Written in the CPython API so that a value
// that does not change comes back as the very object it was, and a sequence
// converts with the GIL released (its texts taken first, its objects made
// after). No state outside a call.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renumbering/fast_number.h"
#include "renumbering/renumbering.h"
#include "renumbering/value_reader.h"
#include "sql/texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifndef PRECISLOVANIE_VERSION
#error "PRECISLOVANIE_VERSION is the project's version, given by setup.py"
#endif

#if PY_VERSION_HEX < 0x030A0000
static inline PyObject* Py_NewRef(PyObject* object) {
  Py_INCREF(object);
  return object;
}
#endif

namespace {

// Which answer a call gives, as __init__.py numbers them.
enum class Answer { Value, E164, Outcome, Reason };
// What ambiguous= asks, as __init__.py numbers them.
enum class Ambiguous { Report, Old, Mobile };

// Values read and answered between two checks for a signal: the GIL is
// released once a chunk. Few enough that a chunk's items stay in the cache
// between its three passes; each release may wait a switch interval (5 ms)
// for the GIL to come back where another thread runs Python.
constexpr Py_ssize_t kChunk = 1 << 12;

// The sizes of values that ReadWordForm reads, in two words: "0P LLLLL" to
// "0PPP LLLLLL". A shorter one ("02 1234") is TryFastRewrite's.
constexpr bool InWordForm(std::size_t size) {
  return size - 8 <= renumbering::kMaxFastForm - 8;
}

// Room of one answer of the word-wise fast path (ReadWordForm), which
// writes whole words: its number and the slack of the last word.
constexpr std::size_t kFastSlot = 32;
static_assert(kFastSlot >= 24 && kFastSlot >= renumbering::kMaxFastOutput);

enum class ItemKind : unsigned char { Missing, NotText, Text };

// A value as the reader sees it; the value itself is held by the list of
// answers, in its place, until its answer replaces it.
struct Item {
  std::string_view Text;
  // Where InWordForm(Text.size()): its first 8 bytes and its last 8, taken
  // with the GIL (the object is read then anyway), read without it.
  std::uint64_t Low = 0;
  std::uint64_t High = 0;
  std::string_view Reason;
  std::size_t Begin = 0;  // of the answer's text in the chunk's arena
  std::size_t Size = 0;
  ItemKind Kind = ItemKind::NotText;
  bool Ascii = false;     // the str held ASCII only, and so does its rewriting
  bool Answered = false;  // Value: the text changed; E164: the value has one
  bool InSlot = false;    // the answer's text is in the item's fast slot, not the arena
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
};

struct Request {
  Answer What = Answer::Value;
  renumbering::ValueOptions Options;
  PyObject* Missing = nullptr;  // an object taken as missing besides None and NaN (pandas.NA)
  bool Plain = false;           // the full reader alone, no fast path (for the tests)
};

// The Python objects a call makes of the few words it gives, each made once.
class Words {
 public:
  Words() = default;
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;
  ~Words() {
    for (auto& [text, object] : made_) Py_DECREF(object);
    for (PyObject* word : outcomes_) Py_XDECREF(word);
  }
  // The outcome's word: a new reference, or nullptr with an exception set.
  PyObject* OfOutcome(renumbering::Outcome outcome) {
    PyObject*& word = outcomes_[static_cast<std::size_t>(outcome)];
    if (word == nullptr) word = Of(renumbering::OutcomeName(outcome));
    if (word == nullptr) return nullptr;
    Py_INCREF(word);
    return word;
  }
  // A new reference, or nullptr with an exception set.
  PyObject* Of(std::string_view text) {
    for (auto& [known, object] : made_) {
      if (known.data() == text.data() && known.size() == text.size()) {
        Py_INCREF(object);
        return object;
      }
    }
    PyObject* object =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
    if (object == nullptr) return nullptr;
    made_.emplace_back(text, object);
    Py_INCREF(object);
    return object;
  }

 private:
  std::vector<std::pair<std::string_view, PyObject*>> made_;
  std::array<PyObject*, renumbering::kOutcomeCount> outcomes_{};
};

// Holds the str objects a call makes of ints and floats while their texts are read.
class Holders {
 public:
  Holders() = default;
  Holders(const Holders&) = delete;
  Holders& operator=(const Holders&) = delete;
  ~Holders() { Clear(); }
  void Keep(PyObject* object) { kept_.push_back(object); }
  void Clear() {
    for (PyObject* object : kept_) Py_DECREF(object);
    kept_.clear();
  }

 private:
  std::vector<PyObject*> kept_;
};

// 8 bytes at p, the first in the lowest byte.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The item's text, and its two words where ReadWordForm reads it.
inline void SetText(Item& item, const char* data, std::size_t size) {
  item.Text = {data, size};
  if (InWordForm(size)) {
    item.Low = Load8(data);
    item.High = Load8(data + size - 8);
  }
}

// A str's UTF-8, or false where it has none (an unpaired surrogate). A
// compact ASCII str is its own UTF-8, read in place.
bool Utf8Of(PyObject* text, Item& item) {
  if (PyUnicode_IS_COMPACT_ASCII(text)) {
    SetText(item, static_cast<const char*>(PyUnicode_DATA(text)),
            static_cast<std::size_t>(PyUnicode_GET_LENGTH(text)));
    item.Ascii = true;
    return true;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) return false;
  SetText(item, data, static_cast<std::size_t>(size));
  item.Ascii = PyUnicode_IS_ASCII(text);
  return true;
}

// An integer's decimal digits, read as the text a person wrote. False with
// an exception set where Python fails for want of memory.
bool DigitsOf(PyObject* integer, Item& item, Holders& holders) {
  PyObject* digits = PyNumber_ToBase(integer, 10);
  if (digits == nullptr) {
    if (PyErr_ExceptionMatches(PyExc_MemoryError)) return false;
    PyErr_Clear();  // an int too long for str(): no number of the plan
    return true;
  }
  holders.Keep(digits);
  if (Utf8Of(digits, item)) {
    item.Kind = ItemKind::Text;
  } else {
    PyErr_Clear();
  }
  return true;
}

// What the object is to the reader. False with an exception set where
// Python fails for want of memory.
bool Take(PyObject* object, const Request& request, Item& item, Holders& holders) {
  item = Item{};
  if (object == Py_None || object == request.Missing) {
    item.Kind = ItemKind::Missing;
    return true;
  }
  if (PyUnicode_Check(object)) {
    if (Utf8Of(object, item)) {
      item.Kind = ItemKind::Text;
    } else if (PyErr_ExceptionMatches(PyExc_MemoryError)) {
      return false;
    } else {
      PyErr_Clear();  // not UTF-8: given back as it came
    }
    return true;
  }
  if (PyBool_Check(object)) return true;
  if (PyFloat_Check(object)) {
    const double value = PyFloat_AS_DOUBLE(object);
    if (std::isnan(value)) {
      item.Kind = ItemKind::Missing;
      return true;
    }
    // A column of numbers with one missing is float: 81420001.0 was 81420001.
    if (!std::isfinite(value) || value != std::floor(value)) return true;
    PyObject* integer = PyLong_FromDouble(value);
    if (integer == nullptr) return false;
    const bool taken = DigitsOf(integer, item, holders);
    Py_DECREF(integer);
    return taken;
  }
  if (PyLong_Check(object) || PyIndex_Check(object)) return DigitsOf(object, item, holders);
  return true;
}

// Bits 0..15: which of the 16 bytes low, high (in memory order) are ASCII digits.
inline unsigned DigitMask(std::uint64_t low, std::uint64_t high) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  const __m128i value = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // value <= 9, unsigned: the minimum with 9 leaves it as it is.
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
  return static_cast<unsigned>(_mm_movemask_epi8(digit));
#else
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; ++i) {
    const auto byte = static_cast<char>((i < 8 ? low >> (8 * i) : high >> (8 * (i - 8))) & 0xFF);
    mask |= (renumbering::IsDigit(byte) ? 1u : 0u) << i;
  }
  return mask;
#endif
}

inline unsigned ByteAt(std::uint64_t word, unsigned at) {
  return static_cast<unsigned>((word >> (8 * at)) & 0xFF);
}

// The prefix's index in the fast path's table, kFastOffset[length] + its
// value, by its length: the weights of its second to fourth digits.
struct PrefixWeights {
  std::array<unsigned, renumbering::kMaxPrefix + 1> Offset, First, Second, Third;
};
constexpr PrefixWeights kPrefixWeights = {
    .Offset = {0, 0, renumbering::kFastOffset[2], renumbering::kFastOffset[3],
               renumbering::kFastOffset[4]},
    .First = {0, 0, 1, 10, 100},
    .Second = {0, 0, 0, 1, 10},
    .Third = {0, 0, 0, 0, 1},
};

// renumbering::TryFastRewrite's answer for a whole value of the form, of
// size bytes (InWordForm), read from two words that overlap (its first 8
// bytes low, its last 8 high), with few branches, none on what varies from
// value to value (the prefix's length, a band or none, the outcome): a
// mispredicted branch costs as much as the rest of the value. Writes whole
// words to out (kFastSlot bytes). Not Decided where TryFastRewrite is to
// answer: another form, an answer that hangs on more than the table
// (renumbering::AnswerFastWord).
[[gnu::always_inline]] inline renumbering::FastRewrite ReadWordForm(std::uint64_t low,
                                                                    std::uint64_t high,
                                                                    std::size_t size, bool e164,
                                                                    char* out) {
  const unsigned digits = DigitMask(low, high);
  const auto blank = static_cast<unsigned>(std::countr_zero(~digits));  // at most 16
  const auto n = static_cast<unsigned>(size);
  // Every byte a digit but the blank, which high holds too where it reaches back to it.
  const unsigned expected = 0xFFFFu & ~(1u << blank) & ~((1u << (blank + 16 - n)) & 0xFF00u);
  const unsigned localLength = n - blank - 1;  // 3 to 8 where the form holds
  // "0", a prefix of 2 to 4 digits, one blank, a local number that does not
  // begin with "0": tested all at once, one branch. A prefix "00" (an
  // international form) is in the table, which leaves it to TryFastRewrite.
  const bool form = (digits == expected) & (blank - 2 <= renumbering::kMaxPrefix - 2) &
                    (ByteAt(low, 0) == '0') & (ByteAt(low, blank & 7) == ' ') &
                    (ByteAt(high, (8 - localLength) & 7) != '0');
  if (!form) return {};
  const unsigned index = kPrefixWeights.Offset[blank] +
                         kPrefixWeights.First[blank] * (ByteAt(low, 1) - '0') +
                         kPrefixWeights.Second[blank] * (ByteAt(low, 2) - '0') +
                         kPrefixWeights.Third[blank] * (ByteAt(low, 3) - '0');
  static_assert(renumbering::kMaxFastForm - renumbering::kMinPrefix - 1 <= 8);
  return renumbering::AnswerFastWord(index, localLength, high, e164, out);
}

// The fast path's answer for the item, its new number at slot: false where
// the full reader is to answer (an unreadable number, whose reason the table
// has not; an ambiguous one that the options decide). asWritten: the number
// is the text as it came.
[[gnu::always_inline]] inline bool TakeFast(Item& item, const Request& request,
                                            const renumbering::FastRewrite& fast, bool asWritten) {
  // Tested at once, one branch, as are the answer's flags below: which
  // outcome a value has varies from value to value.
  const bool full =
      !fast.Decided | (fast.Outcome == renumbering::Outcome::Unreadable) |
      ((fast.Outcome == renumbering::Outcome::Ambiguous) & request.Options.Read.DecidesAmbiguous());
  if (full) return false;
  item.Outcome = fast.Outcome;
  if (request.What == Answer::Reason) {
    item.Reason = fast.NotValidToday ? renumbering::kReasonNotValidToday
                  : fast.Outcome == renumbering::Outcome::Ambiguous
                      ? renumbering::AmbiguousReason(fast.TodaysType)
                      : renumbering::ReasonOf(fast.Outcome, renumbering::ReadFailure::None);
  }
  if (request.What == Answer::Value) {
    // As RewriteValueNumbers writes it.
    const bool rewrite = (fast.Outcome == renumbering::Outcome::Converted) |
                         (request.Options.E164 & (fast.Length != 0));
    item.Answered = rewrite & !asWritten;
  } else {
    item.Answered = request.What == Answer::E164 && fast.Length != 0;
  }
  item.InSlot = item.Answered;
  item.Size = fast.Length;
  return true;
}

// Where the fast path writes E.164.
inline bool WritesE164(const Request& request) {
  return request.What == Answer::E164 || request.Options.E164;
}

// The item's answer by the full reader, its text appended to arena. Touches
// no Python object: runs without the GIL.
[[gnu::noinline]] void AnswerFull(Item& item, const Request& request, std::string& arena,
                                  std::string& scratch) {
  renumbering::ValueVerdict verdict;
  const auto count = [&](const renumbering::FoundNumber& found, std::string_view) {
    verdict.Add(found.Conversion);
  };
  if (request.What == Answer::Value) {
    const std::size_t begin = arena.size();
    item.Answered = renumbering::RewriteValueNumbers(item.Text, request.Options, arena, count);
    if (item.Answered) {
      item.Begin = begin;
      item.Size = arena.size() - begin;
    } else {
      arena.resize(begin);
    }
    return;
  }
  scratch.clear();
  renumbering::RewriteValueNumbers(item.Text, request.Options, scratch, count);
  item.Outcome = verdict.ValueOutcome();
  item.Reason = verdict.Reason();
  if (request.What == Answer::E164) {
    if (const renumbering::NationalNumber* number = verdict.SingleNumber()) {
      renumbering::NumberText buffer;
      const std::string_view e164 = renumbering::FormatE164(*number, buffer);
      item.Begin = arena.size();
      item.Size = e164.size();
      item.Answered = true;
      arena.append(e164);
    }
  }
}

// The item's answer by TryFastRewrite, else by the full reader: where
// ReadWordForm did not answer.
[[gnu::noinline]] void AnswerSlowly(Item& item, const Request& request, char* slot,
                                    std::string& arena, std::string& scratch) {
  if (!request.Plain) {
    static_assert(renumbering::kMaxFastOutput <= kFastSlot);
    const renumbering::FastRewrite fast =
        renumbering::TryFastRewrite(item.Text, WritesE164(request), slot);
    if (TakeFast(item, request, fast, std::string_view(slot, fast.Length) == item.Text)) return;
  }
  AnswerFull(item, request, arena, scratch);
}

// The answers of count items, the texts of each written to its slot
// (kFastSlot bytes apart) or appended to arena. Touches no Python object:
// runs without the GIL.
void AnswerItems(Item* items, std::size_t count, const Request& request, char* slots,
                 std::string& arena, std::string& scratch) {
  const bool e164 = WritesE164(request);
  const bool fastPath = !request.Plain;
  for (std::size_t i = 0; i < count; ++i) {
    Item& item = items[i];
    char* slot = slots + i * kFastSlot;
    if (item.Kind != ItemKind::Text) continue;
    if (fastPath && InWordForm(item.Text.size())) {
      const renumbering::FastRewrite fast =
          ReadWordForm(item.Low, item.High, item.Text.size(), e164, slot);
      // Its national numbers are never the text as written.
      if (TakeFast(item, request, fast, false)) continue;
      if (fast.Decided) {
        AnswerFull(item, request, arena, scratch);  // as TryFastRewrite would leave it
        continue;
      }
    }
    AnswerSlowly(item, request, slot, arena, scratch);
  }
}

// An ASCII text as a str, written in place: a new reference, or nullptr
// with an exception set.
inline PyObject* AsciiText(const char* text, std::size_t size) {
  PyObject* result = PyUnicode_New(static_cast<Py_ssize_t>(size), 127);
  if (result == nullptr) return nullptr;
  // A compact ASCII str's text follows its head.
  char* data = reinterpret_cast<char*>(reinterpret_cast<PyASCIIObject*>(result) + 1);
  if (size >= 8 && size <= 16) {
    // A number: two words that overlap, no call.
    std::memcpy(data, text, 8);
    std::memcpy(data + size - 8, text + size - 8, 8);
  } else {
    std::memcpy(data, text, size);
  }
  return result;
}

// The answer as a Python object for the value object: a new reference, or
// nullptr with an exception set. The item's answer text is at slot or in arena.
PyObject* Result(PyObject* object, const Item& item, const Request& request, const char* slot,
                 const std::string& arena, Words& words) {
  const char* text = item.InSlot ? slot : arena.data() + item.Begin;
  if (request.What == Answer::Value) {
    if (!item.Answered) return Py_NewRef(object);
    if (item.Ascii) return AsciiText(text, item.Size);
    return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(item.Size), "strict");
  }
  if (item.Kind == ItemKind::Missing) Py_RETURN_NONE;
  if (item.Kind == ItemKind::NotText) {
    if (request.What == Answer::Outcome) {
      return words.OfOutcome(renumbering::Outcome::Unreadable);
    }
    if (request.What == Answer::Reason) return words.Of("not text");
    Py_RETURN_NONE;
  }
  switch (request.What) {
    case Answer::E164:
      if (!item.Answered) Py_RETURN_NONE;
      return AsciiText(text, item.Size);  // "+421" and digits
    case Answer::Outcome:
      return words.OfOutcome(item.Outcome);
    case Answer::Reason:
      if (item.Reason.empty()) Py_RETURN_NONE;
      return words.Of(item.Reason);
    case Answer::Value:
      break;
  }
  Py_RETURN_NONE;
}

// Parses (what, e164, ambiguous, restore_zero, missing[, plain]) after the value.
bool ParseRequest(PyObject* const* args, Py_ssize_t nargs, Request& request) {
  if (nargs != 6 && nargs != 7) {
    PyErr_SetString(PyExc_TypeError,
                    "takes (value, what, e164, ambiguous, restore_zero, missing[, plain])");
    return false;
  }
  const long what = PyLong_AsLong(args[1]);
  const int e164 = PyObject_IsTrue(args[2]);
  const long ambiguous = PyLong_AsLong(args[3]);
  const int restoreZero = PyObject_IsTrue(args[4]);
  const int plain = nargs == 7 ? PyObject_IsTrue(args[6]) : 0;
  if (PyErr_Occurred() != nullptr || e164 < 0 || restoreZero < 0 || plain < 0) return false;
  if (what < 0 || what > static_cast<long>(Answer::Reason) || ambiguous < 0 ||
      ambiguous > static_cast<long>(Ambiguous::Mobile)) {
    PyErr_SetString(PyExc_ValueError, "no such answer or ambiguous choice");
    return false;
  }
  request.What = static_cast<Answer>(what);
  request.Options.E164 = e164 != 0;
  request.Options.Read.RestoreZero = restoreZero != 0;
  request.Options.Read.AmbiguousAsOld = ambiguous == static_cast<long>(Ambiguous::Old);
  request.Options.Read.AmbiguousAsMobile = ambiguous == static_cast<long>(Ambiguous::Mobile);
  request.Missing = args[5] == Py_None ? nullptr : args[5];
  request.Plain = plain != 0;
  return true;
}

// one(value, what, e164, ambiguous, restore_zero, missing[, plain]): one
// value's answer; plain: by the full reader alone.
PyObject* One(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  Request request;
  if (!ParseRequest(args, nargs, request)) return nullptr;
  try {
    Holders holders;
    Words words;
    Item item;
    if (!Take(args[0], request, item, holders)) return nullptr;
    alignas(16) char slot[kFastSlot];
    std::string arena;
    std::string scratch;
    AnswerItems(&item, 1, request, slot, arena, scratch);
    return Result(args[0], item, request, slot, arena, words);
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
}

// What the object is to the reader, taken with few tests where it is a
// compact ASCII str, the common value. As Take.
inline bool TakeValue(PyObject* object, const Request& request, Item& item, Holders& holders) {
  if (PyUnicode_CheckExact(object) && PyUnicode_IS_COMPACT_ASCII(object)) {
    SetText(item, static_cast<const char*>(PyUnicode_DATA(object)),
            static_cast<std::size_t>(PyUnicode_GET_LENGTH(object)));
    item.Kind = ItemKind::Text;
    item.Ascii = true;
    item.Answered = false;
    item.InSlot = false;
    return true;
  }
  return Take(object, request, item, holders);
}

// many(values, ...): a list of the answers of a sequence's values, in order.
// A chunk at a time: its values taken with the GIL (each held by the list of
// answers, in its place), answered without it, their answers made with it
// again. A value that does not change stays where it is.
PyObject* Many(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  Request request;
  if (!ParseRequest(args, nargs, request)) return nullptr;
  // A list or a tuple as it is, anything else made a list.
  PyObject* values = PySequence_Fast(args[0], "many takes a sequence");
  if (values == nullptr) return nullptr;
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(values);
  PyObject* results = PyList_New(count);
  if (results == nullptr) {
    Py_DECREF(values);
    return nullptr;
  }
  bool failed = false;
  try {
    Holders holders;  // the texts made of the chunk's numbers
    Words words;
    std::vector<Item> items(static_cast<std::size_t>(std::min(count, kChunk)));
    std::vector<char> slots(items.size() * kFastSlot);
    std::string arena;
    std::string scratch;
    for (Py_ssize_t start = 0; start < count && !failed; start += kChunk) {
      const Py_ssize_t end = std::min(count, start + kChunk);
      for (Py_ssize_t i = start; i < end && !failed; ++i) {
        // Another thread may shorten a list while the GIL is released, and
        // so may an int's __index__.
        if (i >= PySequence_Fast_GET_SIZE(values)) {
          PyErr_SetString(PyExc_RuntimeError, "the list changed size while it converted");
          failed = true;
          break;
        }
        PyObject* value = PySequence_Fast_GET_ITEM(values, i);
        PyList_SET_ITEM(results, i, Py_NewRef(value));
        failed = !TakeValue(value, request, items[static_cast<std::size_t>(i - start)], holders);
      }
      if (failed) break;
      arena.clear();
      bool outOfMemory = false;
      const std::size_t taken = static_cast<std::size_t>(end - start);
      Py_BEGIN_ALLOW_THREADS;
      try {
        AnswerItems(items.data(), taken, request, slots.data(), arena, scratch);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
      Py_END_ALLOW_THREADS;
      if (outOfMemory) throw std::bad_alloc();
      const char* slot = slots.data();
      for (Py_ssize_t i = start; i < end; ++i, slot += kFastSlot) {
        const Item& item = items[static_cast<std::size_t>(i - start)];
        // The value, which stays its own answer where it does not change.
        if (request.What == Answer::Value && !item.Answered) continue;
        PyObject* value = PyList_GET_ITEM(results, i);
        // The common answer, a new number of the fast path, made here.
        PyObject* result = request.What == Answer::Value && item.InSlot && item.Ascii
                               ? AsciiText(slot, item.Size)
                               : Result(value, item, request, slot, arena, words);
        if (result == nullptr) {
          failed = true;
          break;
        }
        PyList_SET_ITEM(results, i, result);
        Py_DECREF(value);
      }
      holders.Clear();
      if (!failed && PyErr_CheckSignals() != 0) failed = true;
    }
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    failed = true;
  }
  Py_DECREF(values);
  if (failed) {
    Py_DECREF(results);  // the items not set yet are NULL, which list_dealloc skips
    return nullptr;
  }
  return results;
}

// A tuple of texts, or nullptr with an exception set.
template <std::size_t N>
PyObject* TupleOf(const std::array<std::string_view, N>& texts) {
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(N));
  if (tuple == nullptr) return nullptr;
  for (std::size_t i = 0; i < N; ++i) {
    PyObject* text =
        PyUnicode_DecodeUTF8(texts[i].data(), static_cast<Py_ssize_t>(texts[i].size()), "strict");
    if (text == nullptr) {
      Py_DECREF(tuple);
      return nullptr;
    }
    PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), text);
  }
  return tuple;
}

// A str argument's UTF-8; false with TypeError or UnicodeEncodeError set.
bool TextArgument(PyObject* object, std::string_view& text) {
  if (!PyUnicode_Check(object)) {
    PyErr_Format(PyExc_TypeError, "expected str, got %s", Py_TYPE(object)->tp_name);
    return false;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return false;
  text = {data, static_cast<std::size_t>(size)};
  return true;
}

// texts(prefix, local): the window's five texts, in kTextColumns' order.
PyObject* Texts(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  if (nargs != 2) {
    PyErr_SetString(PyExc_TypeError, "texts takes (prefix, local)");
    return nullptr;
  }
  std::string_view prefix;
  std::string_view local;
  if (!TextArgument(args[0], prefix) || !TextArgument(args[1], local)) return nullptr;
  try {
    const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, local);
    return TupleOf(sql::TextsOf(result));
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
}

// table(): the renumbering table's rows, each in kTableColumns' order.
PyObject* Table(PyObject*, PyObject*) {
  const auto& table = renumbering::RenumberingTable;
  PyObject* rows = PyList_New(static_cast<Py_ssize_t>(table.size()));
  if (rows == nullptr) return nullptr;
  for (std::size_t i = 0; i < table.size(); ++i) {
    PyObject* row = TupleOf(sql::CellsOf(table[i]));
    if (row == nullptr) {
      Py_DECREF(rows);
      return nullptr;
    }
    PyList_SET_ITEM(rows, static_cast<Py_ssize_t>(i), row);
  }
  return rows;
}

// bands(): the lengthened local numbers' bands, (old prefix, above, below,
// lead digits), both ends excluded: the edges the tests try the fast path at.
PyObject* Bands(PyObject*, PyObject*) {
  const auto& rules = renumbering::LocalNumberRules;
  PyObject* bands = PyList_New(static_cast<Py_ssize_t>(rules.size()));
  if (bands == nullptr) return nullptr;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const renumbering::LocalNumberRule& rule = rules[i];
    PyObject* band = Py_BuildValue(
        "(s#KKs#)", rule.OldPrefix.data(), static_cast<Py_ssize_t>(rule.OldPrefix.size()),
        static_cast<unsigned long long>(rule.Above), static_cast<unsigned long long>(rule.Below),
        rule.LeadDigits.data(), static_cast<Py_ssize_t>(rule.LeadDigits.size()));
    if (band == nullptr) {
      Py_DECREF(bands);
      return nullptr;
    }
    PyList_SET_ITEM(bands, static_cast<Py_ssize_t>(i), band);
  }
  return bands;
}

PyMethodDef kMethods[] = {
    {"one", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(One)), METH_FASTCALL,
     "one(value, what, e164, ambiguous, restore_zero, missing[, plain]): one value's answer"},
    {"many", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Many)), METH_FASTCALL,
     "many(values, what, e164, ambiguous, restore_zero, missing[, plain]): a list of the answers"},
    {"texts", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Texts)), METH_FASTCALL,
     "texts(prefix, local): the window's five texts"},
    {"table", Table, METH_NOARGS, "table(): the renumbering table's rows"},
    {"bands", Bands, METH_NOARGS, "bands(): the bands of lengthened local numbers"},
    {nullptr, nullptr, 0, nullptr},
};

// The names of the records' fields, as prevod --json and prevod --table write them.
template <std::size_t N>
bool AddNames(PyObject* module, const char* name, const std::array<std::string_view, N>& names) {
  PyObject* tuple = TupleOf(names);
  if (tuple == nullptr) return false;
  const int status = PyModule_AddObject(module, name, tuple);
  if (status != 0) Py_DECREF(tuple);
  return status == 0;
}

int Exec(PyObject* module) {
  if (PyModule_AddStringConstant(module, "__version__", PRECISLOVANIE_VERSION) != 0) return -1;
  if (!AddNames(module, "TEXT_FIELDS", sql::kTextColumns)) return -1;
  if (!AddNames(module, "TABLE_FIELDS", sql::kTableColumns)) return -1;
  return 0;
}

PyModuleDef_Slot kSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(Exec)},
    {0, nullptr},
};

PyModuleDef kModule = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "precislovanie._core",
    .m_doc = "The compiled core of precislovanie: the answers of the SQL functions.",
    .m_size = 0,
    .m_methods = kMethods,
    .m_slots = kSlots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace

// The module's entry point, which the import system looks up by name.
PyMODINIT_FUNC PyInit__core();
PyMODINIT_FUNC PyInit__core() {
  return PyModuleDef_Init(&kModule);
}
