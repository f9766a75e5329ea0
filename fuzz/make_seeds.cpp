// Writes the seed corpus of every target (fuzz/corpus/<target>/) with the program's own
// writers: small files of each kind as the program saves them. Run by scripts/fuzz.sh
// --make-seeds when a format changes; the seeds are kept in the repository.
#include <filesystem>
#include <iostream>

#include "action_database_support.h"
#include "actions/action_database.h"
#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "autocorrect/autocorrect.h"
#include "clip_store_support.h"
#include "clipboard/app_format_profiles.h"
#include "clipboard/clip_category.h"
#include "clipboard/clipboard_formats.h"
#include "explorer/action_list_clip.h"
#include "framework/stream.h"
#include "input/application_profiles.h"
#include "persistence/binary_tree.h"
#include "persistence/published_properties.h"
#include "persistence/single_zip_tree.h"
#include "persistence/tree_access.h"
#include "shell/preferences.h"
#include "ui/clips/clip_commands.h"
#include "ui/clips/clip_preview_rules.h"
#include "scripting/type_info.h"

using namespace quillora;
using namespace quillora::fuzzing;
namespace fs = std::filesystem;

namespace {

// Root of the corpus. main sets it from its only argument before any seed function runs, and every
// Seed writes beneath it.
fs::path corpus;

// Creates the target's folder on first use and writes one file. A second seed of the same name
// replaces the first, because WriteFile truncates.
void Seed(const std::string& target, const std::string& name, const TBytes& bytes) {
  fs::create_directories(corpus / target);
  WriteFile(corpus / target / name, bytes.data(), bytes.size());
}

// Encodes as UTF-16 little-endian, low byte first and with no terminator, which is how the
// key_sequence target rebuilds characters from byte pairs. For example, u"A" becomes 41 00.
void SeedText(const std::string& target, const std::string& name, WideStringView text) {
  TBytes bytes;
  for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(static_cast<uint8_t>(c >> 8));
  Seed(target, name, bytes);
}

// Same encoding as SeedText plus two zero bytes as terminator. For example, u"Hi" becomes 48 00 69
// 00 00 00.
TBytes WideZ(WideStringView text) {
  TBytes bytes;
  for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(static_cast<uint8_t>(c >> 8));
  bytes.push_back(0), bytes.push_back(0);
  return bytes;
}

// The format's clipboard form, which is what the clipboard_formats target compares after reading a
// block again.
TBytes Written(const TClipboardFormat& format) {
  TMemoryStream stream;
  format.SaveToStream(stream);
  return stream.Bytes();
}

// Builds a format of type T filled from raw bytes through LoadFromMemory, as a capture fills it.
template <class T>
std::unique_ptr<TClipboardFormat> Loaded(const TBytes& bytes) {
  auto format = std::make_unique<T>();
  format->LoadFromMemory(bytes.data(), bytes.size());
  return format;
}

// A file list holding the names in the order given.
std::unique_ptr<TClipboardFormat> Files(std::initializer_list<WideString> names) {
  auto format = std::make_unique<TClipboardFormatHDrop>();
  for (const WideString& name : names) format->AddFile(name);
  return format;
}

// Used three times: as a clip's HTML format, as a clipboard block and as the clip_html seed
// without a SourceURL line.
const std::string kHtml =
    "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000170\r\nStartFragment:00000131\r\nEndFragment:00000134\r\n"
    "<html><head><title>Notes</title></head><body><!--StartFragment-->Hi!<!--EndFragment--></body></html>";
const std::string kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b world\\b0\\par}";

// Seeds both tree formats: a binary tree with a wide string at the root and an integer in a child
// node, and an empty tree of each kind.
void Trees() {
  TBinaryNameValueTree tree;
  PutWideString(tree, tree.GetRoot(), "text", u"Résumé €");
  INameValueNodePtr child = tree.CreateNode();
  child->SetName("child");
  tree.GetRoot()->AddNode(child);
  INameValuePairPtr number = tree.CreatePair(child);
  number->SetName("n");
  number->SetInt(42);
  child->AddPair(number);
  Seed("binary_tree", "small.bnv", tree.SaveToBytes());
  Seed("binary_tree", "empty.bnv", TBinaryNameValueTree().SaveToBytes());
  TSingleZipNameValueTree zip;
  TMemoryStream in(tree.SaveToBytes());
  // The single-zip tree is loaded from the binary tree's bytes and saved in its own form, so both
  // small seeds hold the same values.
  zip.LoadFromBytes(std::make_shared<const TBytes>(tree.SaveToBytes()));
  TMemoryStream out;
  zip.SaveToStream(out);
  Seed("single_zip", "small.zip", out.Bytes());
  TMemoryStream empty;
  TSingleZipNameValueTree().SaveToStream(empty);
  Seed("single_zip", "empty.zip", empty.Bytes());
}

// The index of a database with every action type, in a category and at the top.
void ActionIndex() {
  // Runs before any action is built and before MakeActionOfType is asked for a type further down.
  RegisterActionTypes();
  TActionList root(nullptr, true);
  auto category = std::make_unique<TActionCategory>();
  category->NewIdentity();
  category->SetCommand("mail");
  // The category's reference is kept so that two actions can be added to its children after it is
  // stored in root.
  TAction& folder = root.Add(std::move(category));
  // Gives each action a new identity, its command and a description of the form "does <command>",
  // then returns the reference the list now holds.
  auto add = [](TActionList& list, std::unique_ptr<TAction> action, const std::string& command) -> TAction& {
    action->NewIdentity();
    action->SetCommand(command);
    action->SetDescription(u"does " + Utf8ToWide(command));
    return list.Add(std::move(action));
  };
  auto text = std::make_unique<TActionSubstituteText>();
  text->SetText(u"Best regards, %P1%");
  text->SetParameterMode(TParameterMode::Optional);
  add(root, std::move(text), "sig");
  auto program = std::make_unique<TActionLaunchApplication>();
  program->SetFileNamePath(u"%windir%\\notepad.exe");
  program->SetCommandLine(u"\"%P1%\"");
  add(root, std::move(program), "np");
  add(root, std::make_unique<TActionOpenFolder>(), "docs");
  auto mail = std::make_unique<TActionSendMail>();
  mail->SetRecipients(u"ann@example.org");
  mail->SetSubject(u"Hello");
  add(folder.Children(), std::move(mail), "ann");
  auto web = std::make_unique<TActionBrowseWebsite>();
  web->SetURL(u"https://example.org/?q=%P1%");
  add(folder.Children(), std::move(web), "web");
  add(root, std::make_unique<TActionClipboardContent>(), "clip");
  add(root, std::make_unique<TActionMultipleClipboard>(), "mc");
  add(root, std::make_unique<TActionAutoCorrect>(), "ac");
  TBinaryNameValueTree tree;
  // Only headers go into the index seed; each action's body is seeded separately below.
  root.SaveHeaders(tree, tree.GetRoot());
  Seed("action_index", "every_type.idx", tree.SaveToBytes());
  // The explorer's clipboard block of the same actions, and of none.
  std::vector<uint32_t> tokens;
  // One token per top-level entry, made distinct by adding the entry's index. The category counts
  // as one entry; its two children get no token of their own.
  for (size_t i = 0; i < root.Count(); ++i) tokens.push_back(0x5EED0000u + static_cast<uint32_t>(i));
  Seed("action_list_clip", "every_type.blk", EncodeActionListBlock(tokens, root));
  TActionList none(nullptr, true);
  // An empty token list with an empty action list gives the smallest block the encoder writes.
  Seed("action_list_clip", "none.blk", EncodeActionListBlock({}, none));
  // Each action's body record, behind the body target's type byte.
  root.ForEach([](TAction& action) {
    size_t type = 0;
    while (type < kActionTypeCount && typeid(*MakeActionOfType(type)) != typeid(action)) ++type;
    TBinaryNameValueTree body;
    action.SaveBody(body, body.GetRoot());
    TBytes seed{static_cast<uint8_t>(type)};
    const TBytes bytes = body.SaveToBytes();
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    // Each file is named by the action's command, for example "sig.body".
    Seed("action_body", action.Command() + ".body", seed);
    return true;
  });
  // A second, minimal index holding one text action at the top.
  TActionList one(nullptr, true);
  auto single = std::make_unique<TActionSubstituteText>();
  single->SetText(u"x");
  add(one, std::move(single), "x");
  TBinaryNameValueTree small;
  one.SaveHeaders(small, small.GetRoot());
  Seed("action_index", "one_text.idx", small.SaveToBytes());
}

// The store is loaded on the emptied work folder first. The three data file names below are the
// same ones the clip_index target creates empty, so the index seed's clips find their files.
void Clips() {
  const fs::path folder = FreshWorkFolder();
  auto store = MakeStore(folder);
  store->Load();
  TMultiClipboardList& list = store->RootCategory().List();
  auto category = std::make_unique<TMultiClipboardCategory>();
  category->SetCaption(u"Web");
  TMultiClipboard& web = list.Add(std::move(category));
  // Add returns the base clip reference, while the object stored is the category made just above,
  // so the cast recovers the category.
  auto& webList = static_cast<TMultiClipboardCategory&>(web).List();
  webList.SetPurgeType(TClipPurgeType::ByCount);
  webList.SetMaxCount(20);
  webList.IncludedPrograms().Add(u"C:\\Program Files\\Browser\\browser.exe");
  // Pairs a data file name with the formats that clip will own. The formats are moved into the
  // clip in the loop below.
  struct TClipSeed {
    const char* file;
    std::vector<std::unique_ptr<TClipboardFormat>> formats;
  };
  std::vector<TClipSeed> seeds;
  seeds.push_back({"Text_1.clipdata", {}});
  seeds.back().formats.push_back(Loaded<TClipboardFormatUnicodeText>(WideZ(u"Hello, world\r\nsecond line")));
  seeds.back().formats.push_back(Loaded<TClipboardFormatText>({'H', 'i', 0}));
  seeds.push_back({"Image_1.clipdata", {}});
  seeds.back().formats.push_back(Loaded<TClipboardFormatDIB>(TBytes(48, 7)));
  seeds.push_back({"a.clipdata", {}});
  seeds.back().formats.push_back(Loaded<TClipboardFormatHTML>(TBytes(kHtml.begin(), kHtml.end())));
  seeds.back().formats.push_back(Loaded<TClipboardFormatRTF>(TBytes(kRtf.begin(), kRtf.end())));
  seeds.back().formats.push_back(Files({u"C:\\Users\\ann\\notes.txt", u"D:\\Bilder\\Grüße.png"}));
  // A format that no registered class knows, with a name and three bytes of data, so that the clip
  // file seed carries the unknown-format path.
  auto unknown = std::make_unique<TClipboardFormatUnknow>(0xC0DE);
  unknown->SetFmtName("Private Program Format");
  unknown->LoadFromMemory("\x01\x02\x03", 3);
  seeds.back().formats.push_back(std::move(unknown));
  for (size_t i = 0; i < seeds.size(); ++i) {
    // Only the second seed, Image_1, goes into the Web category, so the index seed has clips both
    // at the top and inside a category.
    TMultiClipboardList& into = i == 1 ? webList : list;
    TMultiClipboard& clip = into.Add(std::make_unique<TMultiClipboard>());
    clip.SetDataFileName(Utf8ToWide(seeds[i].file));
    clip.SetOwnerFile(u"C:\\Windows\\notepad.exe");
    for (auto& format : seeds[i].formats) clip.Formats().Add(std::move(format));
    // The content type is detected from the formats before saving, so the clip file and the index
    // both carry it.
    clip.SetContentType(clip.DetectContentType());
    clip.MarkModified();
    clip.SaveData();
    // The file just written by SaveData is read back as the clip_file seed under the same name.
    Seed("clip_file", seeds[i].file, ReadFile(folder / seeds[i].file));
  }
  // Written after all three clips are saved, so the index lists every one of them.
  store->SaveIndexFile();
  Seed("clip_index", "three_clips.dat", ReadFile(folder / "clipindex.dat"));
  // The clip explorer's drag block: a category with its clip, and two clips.
  TClipDragTokens dragTokens;
  TMultiClipboard text, html;
  text.Formats().Add(Loaded<TClipboardFormatUnicodeText>(WideZ(u"dragged")));
  text.SetContentType(text.DetectContentType());
  html.Formats().Add(Loaded<TClipboardFormatHTML>(TBytes(kHtml.begin(), kHtml.end())));
  html.Formats().Add(Files({u"C:\\a.txt"}));
  html.SetContentType(html.DetectContentType());
  Seed("clip_drag", "clips.drag", EncodeClipDrag({&text, &html}, dragTokens));
  Seed("clip_drag", "category.drag", EncodeClipDrag({&web}, dragTokens));
  // Clipboard blocks as other programs put them, behind the target's format byte.
  const TClipboardFormatClassManager& classes = TClipboardFormatClassManager::Instance();
  // Finds the index of the class whose Type matches; the last match wins. With no match, as for
  // typeid(void), pick stays at Count, which the target's data[0] % (Count + 1) maps to its
  // unknown format. For example, with six classes the "unknown" seed starts with 6.
  auto block = [&](const char* name, const std::type_info& type, const TBytes& bytes) {
    size_t pick = classes.Count();
    for (size_t i = 0; i < classes.Count(); ++i)
      if (classes.Item(i).Type == type) pick = i;
    TBytes seed{static_cast<uint8_t>(pick)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    Seed("clipboard_formats", name, seed);
  };
  block("unicode_text", typeid(TClipboardFormatUnicodeText), WideZ(u"Grüße\r\nzweite Zeile"));
  block("text", typeid(TClipboardFormatText), {'a', 'b', 'c', 0});
  block("html", typeid(TClipboardFormatHTML), TBytes(kHtml.begin(), kHtml.end()));
  block("rtf", typeid(TClipboardFormatRTF), TBytes(kRtf.begin(), kRtf.end()));
  block("dib", typeid(TClipboardFormatDIB), TBytes(44, 1));
  block("hdrop_wide", typeid(TClipboardFormatHDrop), Written(*Files({u"C:\\a.txt", u"C:\\Grüße\\b.png"})));
  // An ANSI file list laid out behind a 20-byte DROPFILES header. Its first field, 20, is where
  // the names start, and the wide flag stays zero. Each name ends with a NUL and one more NUL ends
  // the list.
  TBytes ansiDrop(20, 0);
  ansiDrop[0] = 20;
  for (const char* name : {"C:\\one.txt", "D:\\two.doc"}) ansiDrop.insert(ansiDrop.end(), name, name + std::strlen(name) + 1);
  ansiDrop.push_back(0);
  block("hdrop_ansi", typeid(TClipboardFormatHDrop), ansiDrop);
  block("unknown", typeid(void), {0xDE, 0xAD, 0xBE, 0xEF});
}

// Clipboard pictures the preview checks: 40-byte headers of each depth (bit fields for 16
// bits), a top-down one and the larger headers.
void Pictures() {
  auto dib = [](uint32_t header, int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colors) {
    // Rows are padded to 4 bytes. For example, width 9 at 1 bit gives (9 + 31) / 32 * 4 = 4 bytes.
    const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    // Twelve bytes of bit masks follow only a 40-byte header with compression 3; the 108- and
    // 124-byte headers are given no mask bytes here.
    const uint32_t masks = compression == 3 && header == 40 ? 12 : 0;
    // Up to 8 bits, the table has colors entries, or 2^bits when colors is zero; above 8 bits it
    // has colors entries. Each entry is 4 bytes. For example, mono.dib gets 40 + 8 + 4 * 3 = 60
    // bytes in all.
    const uint32_t table = bits <= 8 ? (colors ? colors : 1u << bits) * 4 : colors * 4;
    TBytes bytes(header + masks + table + stride * rows, 0x5A);
    auto put = [&](size_t at, uint32_t value, int count) {
      for (int i = 0; i < count; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    // The header is zeroed so that every field not put below reads as zero. Everything after the
    // header stays at 0x5A.
    std::fill(bytes.begin(), bytes.begin() + header, 0);
    put(0, header, 4);
    put(4, static_cast<uint32_t>(width), 4);
    put(8, static_cast<uint32_t>(height), 4);
    put(12, 1, 2);
    put(14, bits, 2);
    put(16, compression, 4);
    put(32, colors, 4);
    // Each seed must pass the preview's own check. A refused one throws, and main reports it and
    // returns 1.
    if (!DibToBitmapFile(bytes)) throw std::runtime_error("a seed picture is refused by the preview");
    return bytes;
  };
  Seed("clip_picture", "mono.dib", dib(40, 9, 3, 1, 0, 0));
  Seed("clip_picture", "four.dib", dib(40, 5, 2, 4, 0, 3));
  Seed("clip_picture", "palette.dib", dib(40, 4, 4, 8, 0, 16));
  Seed("clip_picture", "565.dib", dib(40, 3, 2, 16, 3, 0));
  Seed("clip_picture", "rgb.dib", dib(40, 3, 3, 24, 0, 0));
  // A negative height marks the picture as top-down; the row count above uses its magnitude.
  Seed("clip_picture", "top_down.dib", dib(40, 2, -2, 32, 0, 0));
  Seed("clip_picture", "v4.dib", dib(108, 2, 2, 32, 3, 0));
  Seed("clip_picture", "v5.dib", dib(124, 2, 1, 24, 0, 0));
  Seed("clip_html", "fragment.html", TBytes(kHtml.begin(), kHtml.end()));
  const std::string withSource =
      "Version:0.9\r\nStartHTML:00000120\r\nEndHTML:00000300\r\nSourceURL:https://example.org/a/b.html\r\n"
      "<HTML><HEAD><style>p{}</style></HEAD><BODY><p>Caf&eacute; &amp; &#233;&#x20AC;<br>two</p>"
      "<script>x<y</script><ul><li>one<li>two</ul></BODY></HTML>";
  // This second HTML seed has a SourceURL line, so the base reference is added, and it includes
  // entities, a script and unclosed list items for the plain-text path.
  Seed("clip_html", "source_url.html", TBytes(withSource.begin(), withSource.end()));
}

void Settings() {
  const fs::path folder = FreshWorkFolder();
  TAutoCorrectManager autocorrect;
  autocorrect.Items().Add(std::make_unique<TAutoCorrectItem>(u"teh", u"the", false));
  autocorrect.Items().Add(std::make_unique<TAutoCorrectItem>(u"Adn", u"And", true));
  autocorrect.Items().Add(std::make_unique<TAutoCorrectItem>(u"(c)", u"©", false));
  autocorrect.SaveToFile(Wide(folder / "autocorrect.dat"));
  Seed("autocorrect", "three.dat", ReadFile(folder / "autocorrect.dat"));

  TAppClipboardFormatProfileManager clips;
  TAppClipboardFormatProfile& editor = clips.ProfileFor(u"C:\\Program Files\\Editor\\WRITER.EXE");
  editor.AddFormat(u"HTML Format", 0);
  // The second and third formats carry kEnabledBit and the first does not, so the seed holds both
  // mark states for the editor target to turn over.
  editor.AddFormat(u"Rich Text Format", TAppClipboardFormatProfile::kEnabledBit | 0xC0DE);
  clips.ProfileFor(u"D:\\Tools\\grab.exe").AddFormat(u"CF_DIB", TAppClipboardFormatProfile::kEnabledBit | 8);
  // Marked changed before saving, as the profiles editor target's Saved helper also does.
  clips.MarkChanged();
  clips.SaveToFile(Wide(folder / "AppClipsProfiles.dat"));
  Seed("app_clips_profiles", "two.dat", ReadFile(folder / "AppClipsProfiles.dat"));

  // The program writes the profiles as XML; binary here, in the same layout.
  TApplicationProfileManager profiles;
  TApplicationProfile& notepad = profiles.AddProfile();
  notepad.SetProcessFileName(u"notepad.exe");
  profiles.AddProfile().SetProcessFileName(u"%ProgramFiles%\\Editor\\writer.exe");
  TBinaryNameValueTree tree;
  // Layout of the app_profiles seed: root, then a "profiles" node, then one node per profile
  // holding its properties and two named nodes of key codes.
  INameValueNodePtr list = tree.CreateNode();
  list->SetName("profiles");
  tree.GetRoot()->AddNode(list);
  for (const auto& profile : profiles.Profiles()) {
    INameValueNodePtr node = tree.CreateNode();
    list->AddNode(node);
    SaveProperties(*profile, tree, node);
    for (const char* name : {"ClearCommandKeys", "PasteKeys"}) {
      INameValueNodePtr keys = tree.CreateNode();
      keys->SetName(name);
      node->AddNode(keys);
      (name[0] == 'C' ? profile->EraseKeys() : profile->PasteKeys()).ExportCodes(tree, keys);
    }
  }
  Seed("app_profiles", "two.dat", tree.SaveToBytes());

  TPreferences preferences;
  // The same defaults are saved in two tree formats to one path. Each file is read into its seed
  // before the next save replaces it.
  preferences.SavePreferences(Wide(folder / "Quillora.prefer"), "binary");
  Seed("preferences", "defaults.prefer", ReadFile(folder / "Quillora.prefer"));
  preferences.SavePreferences(Wide(folder / "Quillora.prefer"), "singlezip");
  Seed("preferences", "defaults_zip.prefer", ReadFile(folder / "Quillora.prefer"));
}

void Texts() {
  // Key sequences in the syntax the parser accepts, covering presses and releases, repeats, quoted
  // text with a doubled quote, and a modifier joined to a key.
  SeedText("key_sequence", "ctrl_v", u"+ctrl 'v' -ctrl");
  SeedText("key_sequence", "tabs", u"tab*3 enter");
  SeedText("key_sequence", "text", u"'Grüße' shift+F5 'it''s' numpad3*2");
  SeedText("split_parameters", "plain", u"Ann Example");
  // Parameter text with a quoted path, an empty quoted pair and a trailing lone quote.
  SeedText("split_parameters", "quoted", u"\"C:\\Program Files\\x.txt\" -n 3 \"\" end\"");
}

}  // namespace

// The description of an object with a function, a rest parameter and a property whose
// parameter has a stored default, and its parent.
void TypeDescriptions() {
  TTypeInfoLib lib;
  auto object = std::make_unique<TTypeInfoObject>("TSample", 0, 0x1000);
  object->Help = u"A sample \u00e9";
  object->InstanceClassName = "TSample";
  object->ParentName = "TBase";
  object->UnitName = u"Sample";
  auto& send = object->AddFunction("SendText", 0, 256, nullptr);
  send.AddParam("Text", kVtBStr, 8).Help = u"The text.";
  // Its only parameter is a rest parameter of variants.
  object->AddFunction("Println", 0, 256, nullptr).AddParam("Msgs", kVtVariant, kTiRest);
  auto params = std::make_unique<TTypeInfoProperty>("Params", kVtBStr, 64);
  // An optional index parameter whose stored default is -1, which is the stored default this seed
  // carries.
  params->AddParam("Index", kVtI4, kTiOptional, TScriptVariant::Int(-1));
  object->AddProperty(std::move(params));
  lib.AddObject(std::move(object));
  // The parent named by ParentName is added to the library as an object of its own.
  lib.AddObject(std::make_unique<TTypeInfoObject>("TBase", 0, 0));
  TBinaryNameValueTree tree;
  lib.SaveToNode(tree, tree.GetRoot());
  Seed("type_descriptions", "sample.bnv", tree.SaveToBytes());
}

// Exactly one argument, the corpus folder, is required; otherwise main prints usage and returns 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_make_seeds CORPUS_FOLDER\n";
    return 2;
  }
  corpus = argv[1];
  // Seeds are written in this order, and Clips and Settings each empty the work folder before use.
  // Any std::exception stops the run, its message is printed and main returns 1.
  try {
    Trees();
    ActionIndex();
    Clips();
    Pictures();
    Settings();
    Texts();
    TypeDescriptions();
  } catch (const std::exception& error) {
    std::cerr << "fuzz_make_seeds: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
