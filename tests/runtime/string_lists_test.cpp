#include "runtime/string_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/memory.h"
#include "runtime/strings.h"

namespace {

char* Owned(const char* s) { return s ? NewCopyStringA(s, 0, ~u64{0}) : nullptr; }

TEST(AppendItemFromList, Table) {
  struct Case {
    const char* target;
    const char* key;
    const char* list;
    const char* out;
  } cases[] = {
      {"x;", "B", "A=1;B=2;C=3", "x;B=2;"},
      {"", "B", "AB=5;B=2", "B=2"},          // "AB=5" is not the key B; the last item has no delimiter
      {"x", "B", "AB=5;BC=1", "x"},          // no match leaves the target alone
      {"", "A", "A=1;B=2", "A=1;"},          // the key at the start of the list
      {"", "C", "A=1;B=C=3;C=4", "C=4"},     // "C" after '=' is not at an item's start
      {"", "K", "K=", "K="},
      {"", "K", "", ""},
      {nullptr, "B", "B=2", "B=2"},
  };
  for (const auto& c : cases) {
    char* t = Owned(c.target);
    AppendItemFromListA(&t, c.key, c.list, '=', ';');
    EXPECT_STREQ(t ? t : "", c.out) << c.key << " in " << c.list;
    Kill(t);
  }
  wch* w = NewCopyString(u"", 0, ~u64{0});
  EXPECT_EQ(std::u16string(AppendItemFromList(&w, u"B", u"A=1;B=2;C=3", u'=', u';')), u"B=2;");
  Kill(w);
  EXPECT_EQ(AppendItemFromList(nullptr, u"B", u"B=2", u'=', u';'), nullptr);
}

// A key separator of 0 matches a key that ends the list: the item ends there too, and the
// scan never steps over the terminator.
TEST(AppendItemFromList, ZeroKeySeparatorStopsAtTheEnd) {
  char* t = nullptr;
  AppendItemFromListA(&t, "B", "A;B", '\0', ';');
  EXPECT_STREQ(t, "B");
  Kill(t);
}

TEST(StringsListAddItem, PutsTheSeparatorInFront) {
  struct Case {
    const char* list;
    const char* item;
    const char* out;
  } cases[] = {{"a", "b", "a,b"}, {"", "b", ",b"}, {nullptr, "b", ",b"}, {"a", "", "a,"}, {"a", nullptr, "a,"}};
  for (const auto& c : cases) {
    char* l = Owned(c.list);
    EXPECT_STREQ(StringsListAddItemA(&l, c.item, ','), c.out);
    EXPECT_STREQ(l, c.out);
    Kill(l);
  }
  wch* w = NewCopyString(u"a", 0, ~u64{0});
  StringsListAddItem(&w, u"b", u';');
  EXPECT_EQ(std::u16string(w), u"a;b");
  Kill(w);
}

TEST(StringsListDeleteItem, Table) {
  struct Case {
    const char* list;
    const char* item;
    bool removed;
    const char* out;
  } cases[] = {
      {"a,b,c", "b", true, "a,c"},
      {"a,b,c", "c", false, "a,b,c"},  // the last item has no separator after it
      {"a,bb,c", "b", true, "a,bc"},   // the text may match inside a longer item
      {"a,b,", "b", true, "a,"},
      {"a,b", "x", false, "a,b"},
  };
  for (const auto& c : cases) {
    std::string l = c.list;
    EXPECT_EQ(StringsListDeleteItemA(l.data(), c.item, ','), c.removed) << c.list;
    EXPECT_STREQ(l.c_str(), c.out);
  }
  std::u16string w = u"a;b;c";
  EXPECT_TRUE(StringsListDeleteItem(w.data(), u"a", u';'));
  EXPECT_EQ(std::u16string(w.c_str()), u"b;c");
}

TEST(StringsListParseItem, CutsItemsOneAfterAnother) {
  std::string text = " a , b,,c ";
  char* cursor = text.data();
  char* item = nullptr;
  const char* expected[] = {"a", "b", "", "c", "", ""};
  for (const char* e : expected) EXPECT_STREQ(StringsListParseItemA(&item, &cursor, ',', 0), e);
  EXPECT_EQ(*cursor, 0);

  std::u16string w = u" x \t;y";
  wch* wc = w.data();
  wch* wi = nullptr;
  EXPECT_EQ(std::u16string(StringsListParseItem(&wi, &wc, u';', 0x4)), u"x ");  // trailing blank kept
  EXPECT_EQ(std::u16string(StringsListParseItem(&wi, &wc, u';', 0)), u"y");
}

TEST(StringsListFindItem, Table) {
  struct Case {
    const char* item;
    const char* list;
    u32 ignoreCase;
    u32 groom;
    u32 expected;
  } cases[] = {
      {"B", "a, b ,c", 1, 0, 2},
      {"B", "a, b ,c", 0, 0, 0},
      {"b", "a, b ,c", 0, 0x6, 0},   // blanks kept: " b " is not "b"
      {"x", "a,b", 0, 0, 0},
      {"c", "a,b,c", 0, 0, 3},
      {"", "a,b,c", 0, 0, 4},         // no empty item: number of items plus 1
      {nullptr, "a,,c", 0, 0, 2},
      {"", "", 0, 0, 1},
      {"a", "", 0, 0, 0},
      {"b", "a,,b", 0, 0, 3},         // an empty item in the middle does not end the search
      {"\xE9", "x,\xC9,\xE9", 1, 0, 3},  // only ASCII letters fold
  };
  for (const auto& c : cases) {
    const char* list = c.list;
    EXPECT_EQ(StringsListFindItemA(c.item, list, ',', c.ignoreCase, c.groom), c.expected)
        << (c.item ? c.item : "null") << " in " << c.list;
    EXPECT_STREQ(list, c.list);  // the caller's list is not changed
  }
  EXPECT_EQ(StringsListFindItem(u"B", u"a; b ;c", u';', 1, 0), 2u);
  EXPECT_EQ(StringsListFindItem(u"x", nullptr, u';', 0, 0), 0u);
}

}  // namespace
