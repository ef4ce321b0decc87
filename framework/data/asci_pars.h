// A data node's parameters: one 8-bit text of key lines.
//
// The text begins with a carriage return and every line ends with one (no line feeds):
//   CR "BS=4=" CR "SW=5000=" CR "NOIS=1 2 3=" CR "GRAD=1.5=0.3" CR "EMPTY=" CR
// A line is "KEY=", then for a non-empty value the value and "=", then an optional second
// value. A reader takes the value after "KEY=" up to the next "=" or carriage return. Keys
// are compared exactly. A value beginning with "(" is an arithmetic expression over numbers
// and other keys of the same text, such as (SW/2); a missing key reads as NaN.
#pragma once

#include "runtime/vo_types.h"

class VO_CLASS cVoAsciPars {
 public:
  static constexpr u64 kReadLimit = 1023;      // characters of a key or value a reader keeps
  static constexpr u64 kLongReadLimit = 4095;  // characters of a value NextKey keeps
  static constexpr u32 kGrowth = 10000;
  // Keys referring to keys (A=(B*2), B=(C+1) ...) are followed this deep; a longer chain, or
  // a key that refers to itself, reads as NaN carrying status 39.
  static constexpr u32 kMaxReferenceDepth = 32;
  // Expressions read at most this many expression-valued keys in one GetReal, so that keys
  // which each name the next one several times (A=(B+B), B=(C+C) ...) cannot make a reading
  // take exponentially long; past it the reading is NaN carrying status 39 as well.
  static constexpr u32 kMaxExpressionReads = 4096;

  cVoAsciPars();
  cVoAsciPars(const cVoAsciPars& other);
  cVoAsciPars& operator=(const cVoAsciPars& other);
  virtual ~cVoAsciPars();

  void Clear();

  // Appends "KEY=value=value2" and a carriage return. An empty key appends nothing and
  // answers 0; a key or value holding "=" or a carriage return is refused with 25, since it
  // could not be read back; 0x80001 without memory (the text unchanged).
  ErrorCode AppendKey(const char* key, const char* value, const char* value2);
  // Appends a raw line (possibly several lines separated by carriage returns) and a carriage
  // return; counts every line added.
  ErrorCode AppendLine(const char* line);
  // Removes the key's line; 21 when the key is absent.
  ErrorCode DeleteKey(const char* key);
  // Replaces the key's value; the line moves to the end of the text (a key that stood on
  // several lines keeps only the new one).
  ErrorCode SetKey(const char* key, const char* value);

  // Index of the value's first character, all ones when absent.
  u64 LocateKey(const char* key) const;
  // Copies the value (and the second value when a buffer is given) into buffers of at least
  // kReadLimit + 1 characters; returns the index of the next line, all ones when absent.
  u64 FindKey(const char* key, char* value, char* value2) const;
  // Enumeration: start with index 0 and pass each answer back; all ones after the last line.
  // The key and second-value buffers hold kReadLimit + 1 characters, the value buffer
  // kLongReadLimit + 1. Any buffer may be null.
  u64 NextKey(u64 index, char* key, char* value, char* value2) const;

  f64 GetReal(const char* key) const;
  u64 GetQword(const char* key) const;
  // Reads n numbers from the key's value, skipping every character that is not a decimal
  // digit before each; 12 when the key is absent, 28 when fewer than n numbers are there.
  ErrorCode GetReals(const char* key, u64 n, f64* out) const;

  const char* Text() const { return text_; }
  u64 KeyCount() const { return keyCount_; }
  u64 Length() const { return length_; }
  u64 Capacity() const { return capacity_; }

 private:
  struct Evaluation;
  struct Span {
    u64 start, length;
  };

  ErrorCode Reserve(u64 extra);
  void Append(const char* text, u64 n);
  Span ValueSpan(u64 valueStart) const;
  f64 ReadReal(Evaluation& evaluation, const char* key) const;
  static f64 ValueOfName(const char* name, u64 context);
  static u32 NameDefined(const char* name, u64 context);

  char* text_ = nullptr;
  u64 keyCount_ = 0;
  u64 capacity_ = 0;  // characters the block holds besides its terminating NUL
  u64 length_ = 0;
  u32 growth_ = kGrowth;
};
