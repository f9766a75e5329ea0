// The XML tree format on the system's XML engine.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "persistence/published_properties.h"
#include "persistence/tree_factory.h"
#include "tree_test_support.h"

namespace quillora {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// Copies the bytes one by one into a std::string, so saved UTF-8 can be compared against narrow
// literals.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Parses XML text from a memory stream, without writing any file.
INameValueTreePtr LoadXml(const std::string& text) {
  INameValueTreePtr tree = CreateNameValueTree("xml");
  TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
  tree->LoadFromStream(stream);
  return tree;
}

std::string SavedText(INameValueTree& tree) {
  TMemoryStream stream;
  tree.SaveToStream(stream);
  return Text(stream.Bytes());
}

// A new tree saves as the xnv element holding root and meta, indented four spaces per level, with
// CRLF line ends. A pair becomes an attribute of its node, and a child node becomes a nested
// element.
TEST(XmlFormat, NewTreeIsAnIndentedDocumentWithVersion256) {
  INameValueTreePtr tree = CreateNameValueTree("xml");
  EXPECT_EQ(SavedText(*tree),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<xnv>\r\n    <root/>\r\n    <meta version=\"256\"/>\r\n</xnv>\r\n");
  PutInt(*tree, tree->GetRoot(), "Count", -5);
  auto child = tree->CreateNode();
  child->SetName("item");
  tree->GetRoot()->AddNode(child);
  PutString(*tree, child, "Name", "x");
  EXPECT_EQ(SavedText(*tree),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<xnv>\r\n    <root Count=\"-5\">\r\n"
            "        <item Name=\"x\"/>\r\n    </root>\r\n    <meta version=\"256\"/>\r\n</xnv>\r\n");
}

TEST(XmlFormat, ValuesAreAttributeTexts) {
  INameValueTreePtr tree = CreateNameValueTree("xml");
  const auto root = tree->GetRoot();
  PutInt(*tree, root, "x", 1);
  PutInt(*tree, root, "x", 2);  // the last value written under a name wins in XML
  EXPECT_EQ(ReadInt(root->FindPair("x"), 0), 2);
  const uint8_t bytes[] = {0x0A, 0xFF};
  PutData(*tree, root, "Blob", bytes, 2);
  // Data is saved as uppercase hex, two digits per byte. So 0A FF reads back as the string "0AFF",
  // and ReadSize reports 2 bytes.
  EXPECT_EQ(ReadString(root->FindPair("Blob"), ""), "0AFF");
  EXPECT_EQ(ReadSize(root->FindPair("Blob")), 2u);
  PutString(*tree, root, "Empty", "");
  EXPECT_EQ(ReadString(root->FindPair("Empty"), "default"), "");
  // An empty attribute reads as "" when asked for a string, but falls back to the default 7 when
  // asked for an int.
  EXPECT_EQ(ReadInt(root->FindPair("Empty"), 7), 7);
  root->SetInt(12);
  // The node's own value is written as the attribute _N_V, after the named pairs.
  EXPECT_NE(SavedText(*tree).find("<root x=\"2\" Blob=\"0AFF\" Empty=\"\" _N_V=\"12\"/>"), std::string::npos);
  EXPECT_EQ(root->PairCount(), 4u);  // the node's own value counts as a pair
  auto unnamed = tree->CreateNode();
  // A node created without a name still gets one, five characters long and starting with '_', so
  // it can be written as an element.
  EXPECT_EQ(unnamed->GetName().size(), 5u);
  EXPECT_EQ(unnamed->GetName()[0], '_');
}

TEST(XmlFormat, HandEditedDocumentsReadAsThePartSays) {
  auto tree = LoadXml("<xnv><root a=\"1\" b=\"yes\" c=\"0\" d=\"\"/></xnv>");
  const auto root = tree->GetRoot();
  // "1" and "yes" read as true, and "0" as false.
  EXPECT_TRUE(ReadBool(root->FindPair("a"), false));
  EXPECT_TRUE(ReadBool(root->FindPair("b"), false));
  EXPECT_FALSE(ReadBool(root->FindPair("c"), true));
  EXPECT_TRUE(ReadBool(root->FindPair("d"), true));
  // A document lacking meta still reports version 256.
  EXPECT_EQ(tree->GetVersion(), 256);  // "meta" was added
  // "yes" is not an integer, so reading it as one throws instead of returning the default.
  EXPECT_THROW(ReadInt(root->FindPair("b"), 0), Exception);

  // A document whose element is not xnv is refused, even when an xnv element appears inside it.
  EXPECT_THROW(LoadXml("<other><xnv/></other>"), Exception);
  try {
    LoadXml("<?xml version=\"1.0\"?><top/>");
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"Bad document (no root)");
  }
}

// XML turns raw tabs and line breaks in attribute values into spaces when read, so this text only
// comes back equal if the writer escapes them.
TEST(XmlFormat, LineBreaksAndTabsInTextsSurviveASaveAndLoad) {
  ScratchFolder folder;
  const WideString text = u"line one\r\nline two\twith tab & <tags> \"quoted\" \U0001F600";
  {
    INameValueTreePtr tree = CreateNameValueTree("xml");
    PutWideString(*tree, tree->GetRoot(), "TextW", text);
    tree->SaveToFile(folder.File("prefs.xml"));
  }
  EXPECT_EQ(ReadWideString(OpenNameValueTree(folder.File("prefs.xml"))->GetRoot()->FindPair("TextW"), u""), text);
}

TEST(XmlFormat, TextsAndNamesAnXmlFileCantHoldAreRefusedSoSavedFilesAlwaysLoad) {
  ScratchFolder folder;
  const WideString file = folder.File("prefs.xml");
  INameValueTreePtr tree = CreateNameValueTree("xml");
  // BEL is not an XML 1.0 character and a name containing a space is not an XML name. Refusing
  // them when set means a saved file always parses.
  EXPECT_THROW(PutWideString(*tree, tree->GetRoot(), "Bell", u"ring\a"), Exception);
  EXPECT_THROW(PutString(*tree, tree->GetRoot(), "not valid", "x"), Exception);
  EXPECT_THROW(tree->GetRoot()->SetName("not valid"), Exception);
  tree->SaveToFile(file);
  const auto reopened = OpenNameValueTree(file);
  // The refused pair was never stored, and the root kept its name "root".
  EXPECT_EQ(ReadWideString(reopened->GetRoot()->FindPair("Bell"), u""), u"");
  EXPECT_EQ(reopened->GetRoot()->GetName(), "root");
}

TEST(XmlFormat, FileErrorsNameTheFileAndKeepTheTree) {
  ScratchFolder folder;
  INameValueTreePtr tree = CreateNameValueTree("xml");
  PutString(*tree, tree->GetRoot(), "keep", "me");
  const auto root = tree->GetRoot();
  WriteBytes(folder.Path("bad.xml"), {'<', 'x', 'n', 'v', '>'});
  try {
    tree->LoadFromFile(folder.File("bad.xml"));
    ADD_FAILURE();
  } catch (const Exception& error) {
    // rfind(prefix, 0) == 0 checks that the message starts with prefix. A malformed file gives
    // "Can't load file" followed by the path.
    EXPECT_EQ(error.Message().rfind(u"Can't load file " + folder.File("bad.xml"), 0), 0u) << error.what();
  }
  WriteBytes(folder.Path("noroot.xml"), {'<', 'a', '/', '>'});
  try {
    tree->LoadFromFile(folder.File("noroot.xml"));
    ADD_FAILURE();
  } catch (const Exception& error) {
    // A well-formed file without the expected element gives "Bad document file" followed by the
    // path.
    EXPECT_EQ(error.Message().rfind(u"Bad document file " + folder.File("noroot.xml"), 0), 0u) << error.what();
  }
  // After both failures the tree still has the same root object and its pair, so a failed load
  // leaves the tree untouched.
  EXPECT_EQ(tree->GetRoot(), root);
  EXPECT_EQ(ReadString(root->FindPair("keep"), ""), "me");
}

// Declares one published property of each kind this table uses: a float, an ordinal and an object.
class TSamplePreferences : public TPersistent {
 public:
  double Opacity = 0.75;
  int32_t Delay = 300;
  TStringList Recent = {{"one", 1}, {"two", 2}};
  const TPropertyTable& PublishedProperties() const override {
    // Being static, the table is built on the first call and shared by all instances. The member
    // pointers let it read and write any TSamplePreferences.
    static const TPropertyTable table = TPropertyTable::Of<TSamplePreferences>()
                                            .Float("Opacity", &TSamplePreferences::Opacity)
                                            .Ordinal("Delay", &TSamplePreferences::Delay)
                                            .Object("Recent", &TSamplePreferences::Recent);
    return table;
  }
};

TEST(XmlFormat, PublishedPropertiesRoundTripThroughAFile) {
  ScratchFolder folder;
  {
    TSamplePreferences preferences;
    INameValueTreePtr tree = CreateNameValueTree("xml");
    SaveProperties(preferences, *tree, tree->GetRoot());
    tree->SaveToFile(folder.File("Quillora.prefer"));
  }
  const std::string text = Text(ReadBytes(folder.Path("Quillora.prefer")));
  EXPECT_NE(text.find("Opacity=\"0.75\""), std::string::npos) << text;
  // The object property is saved as a nested element, here named _obj__1.
  EXPECT_NE(text.find("<_obj__1>"), std::string::npos) << text;

  INameValueTreePtr tree = OpenNameValueTree(folder.File("Quillora.prefer"));
  TSamplePreferences loaded;
  // Loaded starts from other values, so the checks below prove the values came from the file. 0.75
  // is exact in binary, so comparing the doubles exactly holds.
  loaded.Opacity = 0;
  loaded.Recent.clear();
  LoadProperties(loaded, *tree, tree->GetRoot());
  EXPECT_EQ(loaded.Opacity, 0.75);
  EXPECT_EQ(loaded.Recent, (TStringList{{"one", 1}, {"two", 2}}));
}

}  // namespace
}  // namespace quillora
