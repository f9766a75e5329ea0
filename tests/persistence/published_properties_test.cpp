// Published properties: declaration order is the stored order; objects fill on top of defaults.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "persistence/binary_tree.h"
#include "persistence/published_properties.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

// Stored through Ordinal, so Third is expected in the tree as the integer 2, since First is 0 as
// the enum declares no values.
enum class TMode { First, Second, Third };

// Nested object property: its own table writes Weight and then Label under the stored name LabelW,
// so a stored name need not match the field name.
class TInner : public TPersistent {
 public:
  int32_t Weight = 0;
  WideString Label;
  const TPropertyTable& PublishedProperties() const override {
    static const TPropertyTable table =
        TPropertyTable::Of<TInner>().Ordinal("Weight", &TInner::Weight).Wide("LabelW", &TInner::Label);
    return table;
  }
};

// Exposes its table through the static Table() so that TSample can chain it as a parent; the test
// expects the parent's Enabled to be written before any of TSample's own properties.
class TBase : public TPersistent {
 public:
  // Defaults to true; FilledSample sets false, so the round trip shows that the stored value beats
  // the default.
  bool Enabled = true;
  static const TPropertyTable& Table() {
    static const TPropertyTable table = TPropertyTable::Of<TBase>().Ordinal("Enabled", &TBase::Enabled);
    return table;
  }
  const TPropertyTable& PublishedProperties() const override { return Table(); }
};

class TSample : public TBase {
 public:
  int32_t Count = 0;
  TMode Mode = TMode::First;
  uint32_t Flags = 0;  // a set, as its bit mask
  char16_t Hotkey = 0;
  double Ratio = 0;
  std::string Command;
  WideString Caption;
  int64_t Stamp = 0;
  TStringList Names;
  TIntegerList Codes;
  TInner Inner;
  // Not published itself; the StoredIf at the end of the table reads it to decide whether Extra is
  // written and loaded.
  bool HasExtra = false;
  int32_t Extra = 0;

  // Built once per process. StoredIf follows Extra and only Extra disappears when HasExtra is
  // false, while Nothing is still written, so the condition binds to the property just before it.
  const TPropertyTable& PublishedProperties() const override {
    static const TPropertyTable table = TPropertyTable::Of<TSample>(&TBase::Table())
                                            .Ordinal("Count", &TSample::Count)
                                            .Ordinal("Mode", &TSample::Mode)
                                            .Ordinal("Flags", &TSample::Flags)
                                            .WideChar("Hotkey", &TSample::Hotkey)
                                            .Float("Ratio", &TSample::Ratio)
                                            .String("Command", &TSample::Command)
                                            .Wide("Caption", &TSample::Caption)
                                            .Int64("Stamp", &TSample::Stamp)
                                            .Object("Names", &TSample::Names)
                                            .Object("Codes", &TSample::Codes)
                                            .Object("Inner", &TSample::Inner)
                                            .ObjectReference("Nothing", [](TSample&) { return std::monostate{}; })
                                            .Ordinal("Extra", &TSample::Extra)
                                            .StoredIf([](const TSample& s) { return s.HasExtra; });
    return table;
  }
};

// Moves every published property away from its default. Names holds an item with an empty string
// and a negative number, and Caption a character outside the 16-bit range, so that these edge
// values travel too.
TSample FilledSample() {
  TSample s;
  s.Enabled = false;
  s.Count = -7;
  s.Mode = TMode::Third;
  s.Flags = 0b101;
  s.Hotkey = u'\u00e9';
  s.Ratio = 0.1;
  s.Command = "sig";
  s.Caption = u"Signature \U0001F58A";
  s.Stamp = -1234567890123;
  s.Names = {{"alpha", 1}, {"", -2}, {"gamma", 3}};
  s.Codes = {10, -20, 30};
  s.Inner.Weight = 99;
  s.Inner.Label = u"inner";
  return s;
}

// Gathers only pair names, in stored order; child nodes are not included.
std::vector<std::string> PairNames(const INameValueNodePtr& node) {
  std::vector<std::string> names;
  for (size_t i = 0; i < node->PairCount(); ++i) names.push_back(node->GetPair(i)->GetName());
  return names;
}

// HasExtra stays false, so 13 pairs are expected and Extra is absent. Each object property becomes
// a pair naming a child node, numbered _obj__1, _obj__2, _obj__3 in declaration order.
TEST(PublishedProperties, WriteOnePairPerPropertyInDeclarationOrder) {
  TSample sample = FilledSample();
  TBinaryNameValueTree tree;
  SaveProperties(sample, tree, tree.GetRoot());
  const auto root = tree.GetRoot();
  EXPECT_EQ(PairNames(root), (std::vector<std::string>{"Enabled", "Count", "Mode", "Flags", "Hotkey", "Ratio", "Command",
                                                       "Caption", "Stamp", "Names", "Codes", "Inner", "Nothing"}));
  EXPECT_EQ(ReadInt(root->FindPair("Mode"), -1), 2);
  EXPECT_EQ(ReadInt(root->FindPair("Hotkey"), -1), 0xE9);
  // Floats are stored as text; 0.1 comes out as "0.1", not as its full binary expansion.
  EXPECT_EQ(ReadString(root->FindPair("Ratio"), ""), "0.1");
  EXPECT_EQ(ReadString(root->FindPair("Names"), ""), "_obj__1");
  EXPECT_EQ(ReadString(root->FindPair("Codes"), ""), "_obj__2");
  EXPECT_EQ(ReadString(root->FindPair("Inner"), ""), "_obj__3");
  EXPECT_EQ(root->FindPair("Nothing")->GetSize(), 0u);

  // The string list gets one child node per item, holding the string as its value and the item's
  // number in an object pair; the empty-string item has an empty node name.
  const auto names = root->FindNode("_obj__1");
  ASSERT_EQ(names->NodeCount(), 3u);
  EXPECT_EQ(names->GetNode(1)->GetName(), "");
  EXPECT_EQ(names->GetNode(2)->GetString(""), "gamma");
  EXPECT_EQ(ReadInt(names->GetNode(1)->FindPair("object"), 0), -2);
  EXPECT_EQ(root->FindNode("_obj__2")->GetNode(1)->GetInt(0), -20);
  // The nested object's properties go into its own child node, found by the name that the Inner
  // pair holds.
  EXPECT_EQ(ReadInt(root->FindNode("_obj__3")->FindPair("Weight"), 0), 99);
}

// Saves to a stream and loads the result into a fresh tree, so the whole stored form is tested
// rather than only the in-memory objects.
TEST(PublishedProperties, RoundTripThroughAStoredDocument) {
  TSample original = FilledSample();
  original.HasExtra = true;
  original.Extra = 5;
  TBinaryNameValueTree written;
  SaveProperties(original, written, written.GetRoot());
  TBinaryNameValueTree tree;
  TMemoryStream stream;
  written.SaveToStream(stream);
  // Rewinds, because loading reads from the current position, which is at the end after the save.
  stream.Seek(0);
  tree.LoadFromStream(stream);

  TSample loaded;
  // Set before loading because StoredIf is also checked on the target object; without it Extra
  // would be skipped and keep 0.
  loaded.HasExtra = true;
  // A stale item that must not survive: the list is expected to equal the original afterwards, so
  // loading replaces its contents.
  loaded.Names = {{"stale", 0}};
  LoadProperties(loaded, tree, tree.GetRoot());
  EXPECT_EQ(loaded.Enabled, false);
  EXPECT_EQ(loaded.Count, -7);
  EXPECT_EQ(loaded.Mode, TMode::Third);
  EXPECT_EQ(loaded.Flags, 0b101u);
  EXPECT_EQ(loaded.Hotkey, u'\u00e9');
  // Exact equality holds because "0.1" parses back to the same double.
  EXPECT_EQ(loaded.Ratio, 0.1);
  EXPECT_EQ(loaded.Command, "sig");
  EXPECT_EQ(loaded.Caption, original.Caption);
  EXPECT_EQ(loaded.Stamp, original.Stamp);
  EXPECT_EQ(loaded.Names, original.Names);
  EXPECT_EQ(loaded.Codes, original.Codes);
  EXPECT_EQ(loaded.Inner.Weight, 99);
  EXPECT_EQ(loaded.Inner.Label, u"inner");
  EXPECT_EQ(loaded.Extra, 5);
}

// The document holds only Count and Extra. Command has no pair, so it keeps "kept", and Extra is
// not read while HasExtra is false.
TEST(PublishedProperties, MissingPairsKeepValuesAndUnstoredPropertiesAreSkipped) {
  TBinaryNameValueTree tree;
  PutInt(tree, tree.GetRoot(), "Count", 3);
  PutInt(tree, tree.GetRoot(), "Extra", 8);
  TSample sample;
  sample.Command = "kept";
  sample.Extra = 1;
  LoadProperties(sample, tree, tree.GetRoot());
  EXPECT_EQ(sample.Count, 3);
  EXPECT_EQ(sample.Command, "kept");
  EXPECT_EQ(sample.Extra, 1);  // not stored while HasExtra is false
}

// Writing always uses a point; reading accepts a point or a single comma and exponents, but
// rejects empty text, trailing letters and a second separator.
TEST(PublishedProperties, FloatsDoNotDependOnTheDecimalSeparator) {
  EXPECT_EQ(FormatStoredFloat(1.5), "1.5");
  EXPECT_EQ(FormatStoredFloat(-0.25), "-0.25");
  const std::vector<std::pair<std::string, double>> readable = {{"1.5", 1.5}, {"1,5", 1.5}, {"0.0", 0}, {"-3", -3}, {"2e3", 2000}};
  for (const auto& [text, value] : readable) EXPECT_EQ(ParseStoredFloat(text), value) << text;
  for (const char* bad : {"", "abc", "1.5x", "1,5,0"}) EXPECT_THROW(ParseStoredFloat(bad), Exception) << bad;

  // A bad stored float must fail the whole load with an Exception whose message names the
  // property.
  TBinaryNameValueTree tree;
  PutString(tree, tree.GetRoot(), "Ratio", "oops");
  TSample sample;
  try {
    LoadProperties(sample, tree, tree.GetRoot());
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_NE(std::string(error.what()).find("Ratio"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillora
