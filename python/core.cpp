// precislovanie._core: the SQL functions' answers for Python objects, one at
// a time or a sequence at once. Written in the CPython API so that a value
// that does not change comes back as the very object it was, and a sequence
// converts with the GIL released (its texts taken first, its objects made
// after). No state outside a call.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

#ifndef PRECISLOVANIE_VERSION
#error "PRECISLOVANIE_VERSION is the project's version, given by setup.py"
#endif

namespace {

// Which answer a call gives, as __init__.py numbers them.
enum class Answer { Value, E164, Outcome, Reason };
// What ambiguous= asks, as __init__.py numbers them.
enum class Ambiguous { Report, Old, Mobile };

// Items read and answered between two checks for a signal: the GIL is
// released once a chunk.
constexpr Py_ssize_t kChunk = 1 << 14;

enum class ItemKind : unsigned char { Missing, NotText, Text };

struct Item {
  ItemKind Kind = ItemKind::NotText;
  bool Ascii = false;  // the str held ASCII only, and so does its rewriting
  std::string_view Text;
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  std::string_view Reason;
  bool Answered = false;  // Value: the text changed; E164: the value has one
  std::size_t Begin = 0;  // of the answer's text in the chunk's arena
  std::size_t Size = 0;
};

struct Request {
  Answer What = Answer::Value;
  renumbering::ValueOptions Options;
  PyObject* Missing = nullptr;  // an object taken as missing besides None and NaN (pandas.NA)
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

// A str's UTF-8, or false where it has none (an unpaired surrogate).
bool Utf8Of(PyObject* text, Item& item) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) return false;
  item.Text = {data, static_cast<std::size_t>(size)};
  item.Ascii = PyUnicode_IS_ASCII(text);
  __builtin_prefetch(data);  // read again, without the GIL, a moment later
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

// The common form "PREFIX LOCAL", the whole value, answered from the fast
// path's table, its new number written straight to the arena. False where
// the full reader is to answer: another form, an unreadable number (whose
// reason the table has not), an ambiguous one that the options decide.
bool AnswerFast(Item& item, const Request& request, std::string& arena) {
  char written[renumbering::kMaxFastOutput];
  const bool e164 = request.What == Answer::E164 || request.Options.E164;
  const renumbering::FastRewrite fast = renumbering::TryFastRewrite(item.Text, e164, written);
  if (!fast.Decided || fast.Outcome == renumbering::Outcome::Unreadable) return false;
  if (fast.Outcome == renumbering::Outcome::Ambiguous && request.Options.Read.DecidesAmbiguous()) {
    return false;
  }
  item.Outcome = fast.Outcome;
  if (request.What == Answer::Reason) {
    item.Reason = fast.NotValidToday ? renumbering::kReasonNotValidToday
                  : fast.Outcome == renumbering::Outcome::Ambiguous
                      ? renumbering::AmbiguousReason(fast.TodaysType)
                      : renumbering::ReasonOf(fast.Outcome, renumbering::ReadFailure::None);
  }
  const std::string_view number(written, fast.Length);
  if (request.What == Answer::Value) {
    // As RewriteValueNumbers writes it.
    const bool rewrite = fast.Outcome == renumbering::Outcome::Converted ||
                         (request.Options.E164 && fast.Length != 0);
    item.Answered = rewrite && number != item.Text;
  } else {
    item.Answered = request.What == Answer::E164 && fast.Length != 0;
  }
  if (item.Answered) {
    item.Begin = arena.size();
    item.Size = number.size();
    arena.append(number);
  }
  return true;
}

// The item's answer, its text appended to arena. Touches no Python object:
// runs without the GIL.
void AnswerItem(Item& item, const Request& request, std::string& arena, std::string& scratch) {
  if (item.Kind != ItemKind::Text || AnswerFast(item, request, arena)) return;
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

// The answer as a Python object: a new reference, or nullptr with an
// exception set.
PyObject* Result(PyObject* object, const Item& item, const Request& request,
                 const std::string& arena, Words& words) {
  if (request.What == Answer::Value) {
    if (!item.Answered) {
      Py_INCREF(object);
      return object;
    }
    const char* text = arena.data() + item.Begin;
    const auto size = static_cast<Py_ssize_t>(item.Size);
    if (item.Ascii) {
      PyObject* result = PyUnicode_New(size, 127);
      if (result != nullptr) std::memcpy(PyUnicode_DATA(result), text, item.Size);
      return result;
    }
    return PyUnicode_DecodeUTF8(text, size, "strict");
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
      return PyUnicode_FromStringAndSize(arena.data() + item.Begin,
                                         static_cast<Py_ssize_t>(item.Size));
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

// Parses (what, e164, ambiguous, restore_zero, missing) after the value.
bool ParseRequest(PyObject* const* args, Py_ssize_t nargs, Request& request) {
  if (nargs != 6) {
    PyErr_SetString(PyExc_TypeError, "takes (value, what, e164, ambiguous, restore_zero, missing)");
    return false;
  }
  const long what = PyLong_AsLong(args[1]);
  const int e164 = PyObject_IsTrue(args[2]);
  const long ambiguous = PyLong_AsLong(args[3]);
  const int restoreZero = PyObject_IsTrue(args[4]);
  if (PyErr_Occurred() != nullptr || e164 < 0 || restoreZero < 0) return false;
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
  return true;
}

// one(value, what, e164, ambiguous, restore_zero, missing): one value's answer.
PyObject* One(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  Request request;
  if (!ParseRequest(args, nargs, request)) return nullptr;
  try {
    Holders holders;
    Words words;
    Item item;
    if (!Take(args[0], request, item, holders)) return nullptr;
    std::string arena;
    std::string scratch;
    AnswerItem(item, request, arena, scratch);
    return Result(args[0], item, request, arena, words);
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
}

// many(values, ...): a list of the answers of a sequence's values, in order.
PyObject* Many(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  Request request;
  if (!ParseRequest(args, nargs, request)) return nullptr;
  // A list of our own: no other thread changes it while the GIL is released.
  PyObject* values = PySequence_List(args[0]);
  if (values == nullptr) return nullptr;
  const Py_ssize_t count = PyList_GET_SIZE(values);
  PyObject* results = PyList_New(count);
  if (results == nullptr) {
    Py_DECREF(values);
    return nullptr;
  }
  bool failed = false;
  try {
    Holders holders;
    Words words;
    std::vector<Item> items;
    std::string arena;
    std::string scratch;
    for (Py_ssize_t start = 0; start < count && !failed; start += kChunk) {
      const Py_ssize_t end = std::min(count, start + kChunk);
      items.resize(static_cast<std::size_t>(end - start));
      for (Py_ssize_t i = start; i < end && !failed; ++i) {
        failed = !Take(PyList_GET_ITEM(values, i), request,
                       items[static_cast<std::size_t>(i - start)], holders);
      }
      if (failed) break;
      arena.clear();
      bool outOfMemory = false;
      Py_BEGIN_ALLOW_THREADS;
      try {
        for (Item& item : items) AnswerItem(item, request, arena, scratch);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
      Py_END_ALLOW_THREADS;
      if (outOfMemory) throw std::bad_alloc();
      for (Py_ssize_t i = start; i < end && !failed; ++i) {
        PyObject* result =
            Result(PyList_GET_ITEM(values, i), items[static_cast<std::size_t>(i - start)], request,
                   arena, words);
        if (result == nullptr) {
          failed = true;
        } else {
          PyList_SET_ITEM(results, i, result);
        }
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

PyMethodDef kMethods[] = {
    {"one", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(One)), METH_FASTCALL,
     "one(value, what, e164, ambiguous, restore_zero, missing): one value's answer"},
    {"many", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Many)), METH_FASTCALL,
     "many(values, what, e164, ambiguous, restore_zero, missing): a list of the answers"},
    {"texts", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Texts)), METH_FASTCALL,
     "texts(prefix, local): the window's five texts"},
    {"table", Table, METH_NOARGS, "table(): the renumbering table's rows"},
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
