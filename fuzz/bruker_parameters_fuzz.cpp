// The reader of Bruker parameter files ("acqus", "acqu2s") on any text. What must hold: a
// value never holds a line end; an array item is one blank-free word; replacing a key's line
// changes that key's value and no other key's; every number reader answers or refuses.
#include <set>
#include <string>
#include <vector>

#include "app/core/bruker_parameter_file.h"
#include "fuzz/harness.h"

namespace {

// The keys the text names, each as "##$KEY=" at a line start.
std::set<std::string> KeysOf(const std::string& text) {
  std::set<std::string> keys;
  for (size_t at = text.find("##$"); at != std::string::npos; at = text.find("##$", at + 1)) {
    if (at != 0 && text[at - 1] != '\n') continue;
    const size_t equals = text.find('=', at);
    const size_t lf = text.find('\n', at);
    if (equals == std::string::npos || (lf != std::string::npos && lf < equals)) continue;
    const std::string key = text.substr(at + 3, equals - at - 3);
    if (key.find('\0') == std::string::npos && key.size() < 64) keys.insert(key);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Bytes(data, size));
  BrukerParameterFile file(text);
  std::set<std::string> keys = KeysOf(text);
  for (const char* key : {"TD", "SW_h", "GRPDLY", "D", "P", "PULPROG"}) keys.insert(key);

  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& key : keys) {
    std::string value;
    if (!file.Value(key.c_str(), &value)) continue;
    FUZZ_CHECK(value.find('\n') == std::string::npos && !value.ends_with('\r'), "the value of %s holds a line end",
               key.c_str());
    values.emplace_back(key, value);
    f64 real = 0.0;
    u64 count = 0;
    bruker::ParseReal(value, &real);
    if (bruker::ParseCount(value, &count)) FUZZ_CHECK(count <= 0xFFFFFFFFull, "a count beyond 32 bits");
    bruker::Bracketed(value);
    for (u64 index : {u64{0}, u64{1}, u64{16}, u64{30}}) {
      std::string word;
      if (file.ArrayItem(key.c_str(), index, &word) == BrukerParameterFile::ItemStatus::kFound)
        FUZZ_CHECK(!word.empty() && word.find_first_of(" \t\r\n") == std::string::npos, "item %llu of %s is \"%s\"",
                   (unsigned long long)index, key.c_str(), word.c_str());
    }
  }
  if (values.empty()) return 0;

  // Replace one key's line; the others keep their values.
  const std::string& key = values[size % values.size()].first;
  BrukerParameterFile edited(text);
  FUZZ_CHECK(edited.ReplaceLine(key.c_str(), "##$" + key + "= 42"), "ReplaceLine lost the key %s", key.c_str());
  std::string now;
  FUZZ_CHECK(edited.Value(key.c_str(), &now) && now == " 42", "%s reads \"%s\" after ReplaceLine", key.c_str(),
             now.c_str());
  for (const auto& [other, value] : values) {
    if (other == key) continue;
    std::string after;
    FUZZ_CHECK(edited.Value(other.c_str(), &after) && after == value, "ReplaceLine(%s) changed %s", key.c_str(),
               other.c_str());
  }

  for (const std::string& line : bruker::SplitTextLines(text))
    FUZZ_CHECK(line.find('\n') == std::string::npos && !line.ends_with('\r'), "a gradient line holds a line end");
  bruker::RoundTripText(static_cast<f64>(size) / 7.0);
  return 0;
}
