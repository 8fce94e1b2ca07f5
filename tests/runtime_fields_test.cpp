// Fields read and written as text, as the console and other tools do: every
// kind of field, and the texts each must refuse without changing.
#include <gtest/gtest.h>

#include "runtime/fields.h"

namespace {

// One variable of each kind is bound by address to the table, so setting a field by name changes
// the member itself. A copied Fields would leave its table pointing at the original's members,
// which is why each case builds its own in place.
struct Fields {
  double real = 0.5;
  int whole = 7;
  bool flag = false;
  rt::TimerId timer = 3;
  std::string text = "x";
  std::vector<int> wholes{1};
  std::vector<double> reals{0.5};
  std::vector<int> numbers{2};  // entries 1..3
  rt::FieldTable table;
  Fields() {
    table.add("real", &real);
    table.add("whole", &whole);
    table.add("flag", &flag);
    table.add("timer", &timer);
    table.add("text", &text);
    table.add("wholes", &wholes);
    table.add("reals", &reals);
    // Both bounds are inclusive: 1 and 3 are accepted, 0 and 4 refused. Repeats and an empty list
    // are fine.
    table.add("numbers", rt::WholesWithin{&numbers, 1, 3});
    table.add("table", rt::JsonGetter([] { return std::string("{\"a\":1}"); }));
  }
  // The result of find is dereferenced unchecked, so the name must be one added in the
  // constructor.
  std::string json(const char* name) const { return rt::fieldJson(*table.find(name)); }
};

TEST(FieldText, EveryKindIsSetFromTheTextAToolWrites) {
  struct Case {
    const char* field;
    const char* text;
    // This can differ from the text written: "-1.25e3" reads back as "-1250", and spaces in lists
    // are dropped.
    const char* json;  // the value read back
  } cases[] = {
      {"real", "-1.25e3", "-1250"},      {"real", ".5", "0.5"},
      {"whole", "-134217727", "-134217727"}, {"whole", "12", "12"},
      {"real", "134217727", "134217727"},
      {"flag", "true", "true"},          {"timer", "4294967295", "4294967295"},
      {"wholes", "[3, 1,2]", "[3,1,2]"}, {"wholes", "[]", "[]"},
      {"reals", "[0.25,-1e3]", "[0.25,-1000]"},
      {"numbers", "[3, 1, 2, 1]", "[3,1,2,1]"}, {"numbers", "[]", "[]"},
  };
  for (const auto& c : cases) {
    Fields f;
    EXPECT_TRUE(rt::setField(*f.table.find(c.field), c.text)) << c.field << " " << c.text;
    EXPECT_EQ(f.json(c.field), c.json) << c.field << " " << c.text;
  }
}

// Limits are probed just past what the test above accepts: whole takes 134217727 but not
// 134217728, and real refuses -134217727.5.
TEST(FieldText, TextThatDoesNotFitChangesNothing) {
  struct Case {
    const char* field;
    const char* text;
  } cases[] = {
      {"real", "nan"},        {"real", "inf"},         {"real", "1e400"},  {"real", "1x"},
      {"real", "true"},       {"real", "-134217727.5"}, {"real", "1e300"},
      {"whole", "134217728"}, {"whole", "2147483648"}, {"whole", "1.5"},   {"flag", "1"},
      {"timer", "-1"},        {"timer", "4294967296"}, {"text", "\"y\""},  {"table", "{}"},
      {"wholes", "[1,2,]"},   {"wholes", "[1.5]"},     {"wholes", "1"},    {"wholes", "[1 2]"},
      {"reals", "[0.5,nan]"}, {"reals", "["},
      {"numbers", "[0]"},     {"numbers", "[4]"},      {"numbers", "[1,-100000]"},
      {"numbers", "[1.5]"},   {"numbers", "3"},
  };
  for (const auto& c : cases) {
    Fields f;
    // A list must be refused whole: "[1,-100000]" starts with a valid entry, yet numbers must
    // still read [2].
    const std::string before = f.json(c.field);
    EXPECT_FALSE(rt::setField(*f.table.find(c.field), c.text)) << c.field << " " << c.text;
    EXPECT_EQ(f.json(c.field), before) << c.field << " " << c.text;
  }
}

}  // namespace
