// The formatting engine, 8-bit and wide, on any format text. The format is cut into pieces of
// one conversion each, and each piece is given the arguments its conversion takes by the
// engine's rules (a '*' width or precision, then by pointer, by value, a matrix, a string);
// pointers lead into a buffer filled from the input and ended by zeros, so every string ends
// and every matrix fits. What must hold: no crash and no read outside the arguments; the
// three 8-bit entry points (new text, append, caller's buffer) give the same text.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace {

// The layouts in which a COMPLEX and a Qrat travel by value.
struct TwoReals {
  double re, im;
};
struct TwoIntegers {
  long long num, den;
};

enum class Arg { kNone, kU32, kU64, kDouble, kPointer, kTwoReals, kTwoIntegers };

constexpr size_t kPool = 1 << 14;  // bytes behind every pointer argument
// Elements of a matrix: enough for every layout, few enough that each input runs quickly
// (every element is written digit by digit with exact arithmetic).
constexpr u64 kMatrixElements = 64;
alignas(16) unsigned char gPool[kPool + 64];

template <typename C>
bool IsMatrix(const vo::FormatSpecT<C>& spec) {
  return u64{spec.rows} + spec.columns > 2;
}

// What one conversion takes from the arguments (besides '*' counts); false when the piece
// must be skipped because its matrix would not fit the pool.
template <typename C>
bool ArgumentOf(const vo::FormatSpecT<C>& spec, Arg* arg) {
  constexpr bool wide = sizeof(C) == 2;
  const bool byPointer = spec.flags & 1;
  const u32 size = spec.elementSize;
  const Arg refuse = byPointer ? Arg::kPointer : Arg::kNone;
  switch (spec.conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
      if (size != 1 && size != 2 && size != 4 && size != 8) *arg = refuse;
      else *arg = byPointer ? Arg::kPointer : size == 8 ? Arg::kU64 : Arg::kU32;
      return true;
    case 'f': case 'F': case 'e': case 'g': case 'G': case 'a': case 'A':
      *arg = (size != 4 && size != 8) ? refuse : byPointer ? Arg::kPointer : Arg::kDouble;
      return true;
    case 'E': case 'r':
      if (!IsMatrix(spec)) {
        *arg = Arg::kDouble;
        return true;
      }
      *arg = Arg::kPointer;
      return u64{spec.rows} * spec.columns <= kMatrixElements;
    case 'C':
      if (!IsMatrix(spec)) {
        *arg = Arg::kTwoReals;
        return true;
      }
      *arg = Arg::kPointer;
      return u64{spec.rows} * spec.columns <= kMatrixElements;
    case 'Z':
      *arg = size != 16 ? refuse : byPointer ? Arg::kPointer : Arg::kTwoReals;
      return true;
    case 'Q':
      *arg = size != 16 ? refuse : byPointer ? Arg::kPointer : Arg::kTwoIntegers;
      return true;
    case 'c':
      *arg = (size != 1 && size != 2) ? refuse : byPointer ? Arg::kPointer : Arg::kU32;
      return true;
    case 's':
      *arg = (size == 1 || (!wide && size == 2)) ? Arg::kPointer : refuse;
      return true;
    case 'S':
      *arg = !wide ? Arg::kPointer : size == 2 ? Arg::kPointer : refuse;
      return true;
    case 'p': case 'n':
      *arg = Arg::kPointer;
      return true;
    default:
      *arg = Arg::kNone;
      return true;
  }
}

// Calls `call`(piece, arguments...) with the '*' counts the piece asks for, then its argument.
template <typename C, typename Call>
auto WithArguments(const C* piece, const vo::FormatSpecT<C>& spec, Arg arg, u64 seed, Call call) {
  const u32 width = static_cast<u32>(seed % 300), precision = static_cast<u32>((seed >> 16) % 40);
  double real;
  std::memcpy(&real, &seed, sizeof real);
  auto counted = [&](auto... argument) {
    const bool w = spec.width == vo::kFieldFromArgs, p = spec.precision == vo::kFieldFromArgs;
    if (w && p) return call(piece, width, precision, argument...);
    if (w) return call(piece, width, argument...);
    if (p) return call(piece, precision, argument...);
    return call(piece, argument...);
  };
  switch (arg) {
    case Arg::kU32: return counted(static_cast<u32>(seed));
    case Arg::kU64: return counted(seed);
    case Arg::kDouble: return counted(real);
    case Arg::kPointer: return counted(static_cast<void*>(gPool));
    case Arg::kTwoReals: return counted(TwoReals{real, -real});
    case Arg::kTwoIntegers: return counted(TwoIntegers{static_cast<long long>(seed), 7});
    case Arg::kNone: break;
  }
  return counted();
}

std::string Taken(char* text) {
  std::string s = text ? text : "";
  Kill(text);
  return s;
}

// Cuts the format as the engine scans it: literal text ("%%" is one '%'), then one conversion.
template <typename C>
void FormatAll(const std::basic_string<C>& format, u64 seed) {
  u64 pos = 0;
  while (pos < format.size()) {
    const u64 start = pos;
    while (pos < format.size() && !(format[pos] == '%' && (pos + 1 == format.size() || format[pos + 1] != '%')))
      pos += format[pos] == '%' ? 2 : 1;
    vo::FormatSpecT<C> spec;
    if (pos < format.size()) {
      if constexpr (sizeof(C) == 1) pos += ParseFormatSpecA(format.c_str() + pos, &spec);
      else pos += ParseFormatSpec(format.c_str() + pos, &spec);
    }
    if (pos > format.size()) pos = format.size();
    const std::basic_string<C> piece = format.substr(start, pos - start);
    Arg arg = Arg::kNone;
    if (ArgumentOf(spec, &arg)) {
      if constexpr (sizeof(C) == 1) {
        const std::string made = WithArguments(piece.c_str(), spec, arg, seed, [](const char* f, auto... a) {
          return Taken(NewSprintfA(f, a...));
        });
        // The other two entry points give the same text.
        const std::string buffered = WithArguments(piece.c_str(), spec, arg, seed, [&](const char* f, auto... a) {
          std::vector<char> buffer(made.size() + 2, 'x');
          SprintfToBufferA(buffer.data(), buffer.size(), f, a...);
          return std::string(buffer.data());
        });
        const std::string appended = WithArguments(piece.c_str(), spec, arg, seed, [](const char* f, auto... a) {
          char* text = NewCopyStringA("head", 0, 4);
          SprintfAppendA(&text, f, a...);
          return Taken(text);
        });
        // %n stores the length so far in the pool, which the next call reads again as data.
        if (spec.conversion != 'n') {
          FUZZ_CHECK(buffered == made, "SprintfToBufferA differs for \"%s\"", piece.c_str());
          FUZZ_CHECK(appended == "head" + made, "SprintfAppendA differs for \"%s\"", piece.c_str());
        }
      } else {
        WithArguments(piece.c_str(), spec, arg, seed, [](const wch* f, auto... a) {
          wch* text = NewSprintf(f, a...);
          Kill(text);
          return 0;
        });
      }
    }
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  u64 seed = 0;
  std::memcpy(&seed, data, 8);
  std::string format(fuzz::Bytes(data + 8, size - 8));
  format = format.substr(0, format.find('\0'));
  // The pool: the input's bytes over and over, then zeros for every terminator.
  std::memset(gPool, 0, sizeof gPool);
  for (size_t i = 0; i < kPool - 16 && size; ++i) gPool[i] = data[i % size];
  FormatAll(format, seed);
  // The wide engine on the same text, each byte taken as a Latin-1 character (so that 0xA7
  // is its matrix mark).
  std::u16string wide;
  for (char c : format) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  FormatAll(wide, seed);
  return 0;
}
