// The system clipboard under the program: snapshots read and written, single formats copied,
// the marker on the program's own content, and the backup given back only when it should be.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "clipboard/win/clipboard_backup_win.h"
#include "clipboard/win/clipboard_restore_win.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/win/message_pump_win.h"

namespace quillora {
namespace {

using TBytes = std::vector<uint8_t>;

// Fixture for tests that share the real system clipboard. SetUpTestSuite runs once, before the
// first test of the suite, so system format names and OLE are ready for every test. Each test then
// puts its own starting content on the clipboard.
class ClipboardWin : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallSystemFormatNames();
    EnsureOleInitialized();
  }
};

// RegisterClipboardFormatA gives the same id each time it is called with the same name in a
// session. That lets a test compare its id with the ids the program looks up itself.
UINT Registered(const char* name) { return RegisterClipboardFormatA(name); }

TBytes BytesOf(const std::string& text) { return TBytes(text.begin(), text.end()); }

// Includes the terminating NUL, which c_str guarantees: size() + 1 units of two bytes each. For
// example, u"old" gives 8 bytes.
TBytes UnicodeBytes(const std::u16string& text) {
  const auto* begin = reinterpret_cast<const uint8_t*>(text.c_str());
  return TBytes(begin, begin + (text.size() + 1) * sizeof(char16_t));
}

// Replaces the clipboard's content as another program would, unmarked.
void PutRaw(const std::vector<std::pair<UINT, TBytes>>& formats) {
  // If an ASSERT in this helper fails, it only returns from PutRaw. The calling test is marked
  // failed but keeps running.
  TClipboardSession session;
  session.Open();
  // Emptying first drops every earlier format, so only the listed formats remain. None of them is
  // the program's marker, so the content reads as another program's.
  ASSERT_TRUE(EmptyClipboard());
  for (const auto& [format, bytes] : formats) {
    // SetClipboardData takes movable global memory. Once the call succeeds the system owns the
    // block, so it is never freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ASSERT_NE(SetClipboardData(format, block), nullptr) << format;
  }
}

// The format's bytes, cut to the expected length: the system may round blocks up.
TBytes RawBytes(UINT format, size_t length) {
  TClipboardSession session;
  session.Open();
  // A format that is not on the clipboard gives a null handle, and the result is then an empty
  // vector.
  const HANDLE handle = GetClipboardData(format);
  if (!handle) return {};
  const auto* data = static_cast<const uint8_t*>(GlobalLock(handle));
  // The smaller of the expected length and GlobalSize is used. A rounded-up block is cut back to
  // what was written, and a short block is never read past its end.
  TBytes bytes(data, data + std::min<size_t>(length, GlobalSize(handle)));
  GlobalUnlock(handle);
  return bytes;
}

// CopyFromClipboard opens the clipboard itself when no session is open on this thread, so this
// helper needs no session.
std::u16string ClipboardText() {
  TClipboardFormatUnicodeText format;
  CopyFromClipboard(format);
  return format.GetText();
}

TEST_F(ClipboardWin, SystemNamesAndRegistrationsAreUsed) {
  // The helpers for HTML and RTF must return the same ids the system registers for those names.
  EXPECT_EQ(HtmlFormatId(), static_cast<int32_t>(Registered("HTML Format")));
  EXPECT_EQ(RtfFormatId(), static_cast<int32_t>(Registered("Rich Text Format")));
  // A freshly registered name must be reported by its own name and not as predefined. Registering
  // it again through the program must give back the same id.
  const auto id = static_cast<int32_t>(Registered("Qv Named Format"));
  EXPECT_EQ(FormatDisplayName(id).Name, "Qv Named Format");
  EXPECT_FALSE(FormatDisplayName(id).Predefined);
  EXPECT_EQ(RegisterFormatName("Qv Named Format"), id);
}

TEST_F(ClipboardWin, TextIsPlacedAsUnicodeAndAnsiAndMarkedAsTheProgramsOwn) {
  // Umlauts, the euro sign, a character outside the Basic Multilingual Plane (a surrogate pair)
  // and CRLF all have to survive the round trip.
  const std::u16string text = u"Grüße € \U0001F600\r\nline 2";
  ASSERT_TRUE(SetClipboardText(text));
  // SetClipboardText adds the marker, so the clipboard must report the content as the program's
  // own.
  EXPECT_TRUE(ClipboardIsProgramOwn());

  TSystemClipboard snapshot;
  ReadFromClipboard(snapshot);
  // IndexOf returns a negative index for a missing format. The ASSERT stops the test before Item
  // is called with that index.
  const int unicode = snapshot.Formats().IndexOf(kFormatUnicodeText);
  ASSERT_GE(unicode, 0);
  EXPECT_EQ(static_cast<TClipboardFormatUnicodeText&>(snapshot.Formats().Item(unicode)).GetText(), text);
  const int ansi = snapshot.Formats().IndexOf(kFormatText);
  ASSERT_GE(ansi, 0);
  // c_str cuts the ANSI text at its first NUL, dropping the terminator and any padding. The
  // expected value comes from the program's own WideToAnsi, so the test does not depend on the
  // code page.
  EXPECT_EQ(std::string(static_cast<TClipboardFormatText&>(snapshot.Formats().Item(ansi)).GetText().c_str()),
            WideToAnsi(text));
  // The marker is an ordinary clipboard format, so a snapshot reads it like any other.
  EXPECT_GE(snapshot.Formats().IndexOf(static_cast<int32_t>(ExcludeFromMonitorsFormat())), 0);
  // Formats the system adds to text have no class of their own.
  for (int32_t synthesised : {7, 16}) {
    // These formats are checked only when present. Without a class of their own they must be held
    // as TClipboardFormatUnknow.
    const int index = snapshot.Formats().IndexOf(synthesised);
    if (index >= 0) {
      EXPECT_NE(dynamic_cast<TClipboardFormatUnknow*>(&snapshot.Formats().Item(index)), nullptr);
    }
  }
}

TEST_F(ClipboardWin, SnapshotWrittenAndReadBackKeepsEveryFormat) {
  TSystemClipboard written;
  auto unicode = std::make_unique<TClipboardFormatUnicodeText>();
  // The bytes include the terminator, matching what the format itself writes.
  const TBytes unicodeBytes = UnicodeBytes(u"snapshot text");
  unicode->LoadFromMemory(unicodeBytes.data(), unicodeBytes.size());
  written.Formats().Add(std::move(unicode));
  auto dib = std::make_unique<TClipboardFormatDIB>();
  // 40 bytes of header, then 2 x 2 pixels of 4 bytes each, which makes 56 bytes.
  TBytes dibBytes(40 + 4 * 4, 0);  // a 2x2 32-bit bitmap
  // These are the header size, width, height, plane count and bit count at their BITMAPINFOHEADER
  // offsets. All other header fields stay zero.
  dibBytes[0] = 40, dibBytes[4] = 2, dibBytes[8] = 2, dibBytes[12] = 1, dibBytes[14] = 32;
  // Each pixel byte holds its own offset, so a shifted or cut copy does not compare equal.
  for (size_t i = 40; i < dibBytes.size(); ++i) dibBytes[i] = static_cast<uint8_t>(i);
  dib->LoadFromMemory(dibBytes.data(), dibBytes.size());
  written.Formats().Add(std::move(dib));
  auto files = std::make_unique<TClipboardFormatHDrop>();
  // A non-ASCII path checks that wide file names survive the drop list.
  files->AddFile(u"C:\\Données\\a.txt");
  files->AddFile(u"C:\\b.txt");
  written.Formats().Add(std::move(files));
  // An unknown format carries only a registered id and opaque bytes, including values above 127.
  auto custom = std::make_unique<TClipboardFormatUnknow>(static_cast<int32_t>(Registered("Qv Custom Data")));
  const TBytes customBytes = {0, 1, 2, 250, 251};
  custom->LoadFromMemory(customBytes.data(), customBytes.size());
  written.Formats().Add(std::move(custom));

  // UserContent writes the snapshot without the marker, as the next check shows.
  WriteToClipboard(written, TClipboardWriteKind::UserContent);
  EXPECT_FALSE(ClipboardIsProgramOwn());

  TSystemClipboard read;
  ReadFromClipboard(read);
  // Only the written formats are looked up by id. The snapshot that is read back may hold more
  // formats, added by the system.
  for (size_t i = 0; i < written.Formats().Count(); ++i) {
    const TClipboardFormat& expected = written.Formats().Item(i);
    const int index = read.Formats().IndexOf(expected.FormatId());
    ASSERT_GE(index, 0) << expected.GetFormatName();
    TMemoryStream expectedBytes, actualBytes;
    expected.SaveToStream(expectedBytes);
    read.Formats().Item(index).SaveToStream(actualBytes);
    TBytes actual = actualBytes.Bytes();
    // The bytes read back are trimmed to the length written, because the system may hand back
    // larger blocks. A shorter result stays shorter and still fails the comparison.
    actual.resize(std::min(actual.size(), expectedBytes.Bytes().size()));
    EXPECT_EQ(actual, expectedBytes.Bytes()) << expected.GetFormatName();
  }
  // The drop list is also compared by its parsed file names, not only by its bytes.
  EXPECT_EQ(static_cast<TClipboardFormatHDrop&>(read.Formats().Item(read.Formats().IndexOf(kFormatHDrop))).Files(),
            (std::vector<std::u16string>{u"C:\\Données\\a.txt", u"C:\\b.txt"}));

  // The same snapshot written as ProgramOwn gains the marker.
  WriteToClipboard(written, TClipboardWriteKind::ProgramOwn);
  EXPECT_TRUE(ClipboardIsProgramOwn());
}

TEST_F(ClipboardWin, SingleFormatsCopyWithOrWithoutAnOpenClipboard) {
  TClipboardFormatText text;
  // '\0' is appended explicitly, because BytesOf copies only size() characters.
  const TBytes bytes = BytesOf(std::string("single format") + '\0');
  text.LoadFromMemory(bytes.data(), bytes.size());
  {
    TClipboardSession session;
    session.Open();
    ASSERT_TRUE(EmptyClipboard());
    // The clipboard is already open on this thread. CopyToClipboard must use that opening and
    // leave it open, as the next check shows.
    CopyToClipboard(text);  // uses the session's opening
    EXPECT_TRUE(TClipboardSession::OpenOnThisThread());
  }
  // The session's destructor closed the clipboard at the end of the block.
  EXPECT_FALSE(TClipboardSession::OpenOnThisThread());
  TClipboardFormatText copy;
  CopyFromClipboard(copy);
  EXPECT_EQ(std::string(copy.GetText().c_str()), "single format");
}

TEST_F(ClipboardWin, BackupGivesBackEveryFormatMarked) {
  std::vector<std::pair<UINT, TBytes>> user = {{CF_UNICODETEXT, UnicodeBytes(u"the user's text")}};
  // 25 registered formats plus Unicode text, so the backup has to hold more than twenty formats.
  for (int i = 0; i < 25; ++i)
    user.emplace_back(Registered(("Qv Backup Format " + std::to_string(i)).c_str()), BytesOf("data " + std::to_string(i)));
  PutRaw(user);

  TClipboardBackup backup;
  ASSERT_TRUE(backup.Backup());
  ASSERT_TRUE(SetClipboardText(u"the program's paste"));
  // Records that the clipboard now holds the program's content. As the next two tests show,
  // Restore acts only when the clipboard is unchanged since this call and has changed since
  // Backup.
  backup.NoteOwnContent();
  backup.Restore();
  // Restore uses up the backup whether or not it wrote anything.
  EXPECT_FALSE(backup.HasBackup());

  EXPECT_EQ(ClipboardText(), u"the user's text");
  // Every format is compared by its raw bytes, cut to the length written.
  for (const auto& [format, bytes] : user) EXPECT_EQ(RawBytes(format, bytes.size()), bytes) << format;
  // The content given back carries the marker as well.
  EXPECT_TRUE(ClipboardIsProgramOwn());
}

TEST_F(ClipboardWin, BackupIsNotRestoredOverContentCopiedMeanwhile) {
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"old")}});
  TClipboardBackup backup;
  ASSERT_TRUE(backup.Backup());
  ASSERT_TRUE(SetClipboardText(u"the program's paste"));
  backup.NoteOwnContent();
  // The user copies after NoteOwnContent, so the clipboard no longer holds the program's content.
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"copied by the user during the paste")}});
  backup.Restore();
  EXPECT_EQ(ClipboardText(), u"copied by the user during the paste");
  // The backup is dropped even though it was not used.
  EXPECT_FALSE(backup.HasBackup());
}

TEST_F(ClipboardWin, BackupIsNotRestoredWhenTheProgramPutNothingThere) {
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"untouched")}});
  TClipboardBackup backup;
  ASSERT_TRUE(backup.Backup());
  backup.NoteOwnContent();  // placing the text failed: the clipboard never changed
  // The sequence number is read after all setup. If it is unchanged after Restore, the clipboard
  // was not written at all, not even with the same content.
  const DWORD sequence = GetClipboardSequenceNumber();
  backup.Restore();
  EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
  EXPECT_EQ(ClipboardText(), u"untouched");
}

// A paste that fails still gives the user's clipboard back: after the program's content was
// placed, and when placing it failed after the clipboard was emptied.
TEST_F(ClipboardWin, BackupGuardRestoresWhenThePasteFails) {
  // failWhilePlacing chooses where the exception is thrown: inside the placing callback, or after
  // it returned.
  struct TCase {
    const char* name;
    bool failWhilePlacing;
  };
  // Both cases use the same clipboard. Each one starts by putting the user's text back unmarked.
  for (const TCase& each : {TCase{"after placing", false}, TCase{"while placing", true}}) {
    SCOPED_TRACE(each.name);
    PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"the user's text")}});
    // The guard lives inside the lambda, so its destructor runs during stack unwinding, before the
    // checks below read the clipboard.
    const auto paste = [&] {
      TClipboardBackupGuard backup;
      ASSERT_TRUE(backup.Saved());
      // In the "while placing" case the callback throws after SetClipboardText has already emptied
      // and filled the clipboard. The guard must still give the user's content back.
      backup.PutOwnContent([&] {
        ASSERT_TRUE(SetClipboardText(u"the program's paste"));
        if (each.failWhilePlacing) throw EClipboardError(u"placing failed");
      });
      throw Exception(u"the paste keys failed");
    };
    EXPECT_THROW(paste(), Exception);
    EXPECT_EQ(ClipboardText(), u"the user's text");
    // The content given back carries the marker in both cases.
    EXPECT_TRUE(ClipboardIsProgramOwn());
  }
}

// The deferred restore: the text is offered until read, the user's content comes back on the
// timer once it was read (or at the bound), a second paste keeps the user's backup, and a copy
// made meanwhile stays.
TEST_F(ClipboardWin, DeferredRestoreGivesBackTheUsersClipboardOnceThePasteWasRead) {
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"the user's text")}});
  TDeferredClipboardRestore restore;
  // Begin takes the backup of the user's text.
  ASSERT_TRUE(restore.Begin());
  ASSERT_TRUE(restore.PutText(u"the program's paste"));
  EXPECT_TRUE(ClipboardIsProgramOwn());
  // Read as a target reads it: the clipboard asks the program to render the text.
  EXPECT_EQ(ClipboardText(), u"the program's paste");
  EXPECT_NE(restore.LastReadTime(), 0u);
  // The wait for the restore starts only after the paste keys have been sent.
  restore.PasteKeysSent();
  EXPECT_TRUE(restore.Pending());
  // Nothing waits for it: the timer of this thread gives the clipboard back.
  ServeMessagesFor(TMilliseconds(200));
  EXPECT_FALSE(restore.Pending());
  EXPECT_EQ(ClipboardText(), u"the user's text");
}

TEST_F(ClipboardWin, DeferredRestoreComesAtTheBoundWhenNoTargetReads) {
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"the user's text")}});
  TDeferredClipboardRestore restore;
  ASSERT_TRUE(restore.Begin());
  ASSERT_TRUE(restore.PutText(u"never read"));
  restore.PasteKeysSent();
  // Nothing reads the text, so after 100 ms the restore is still waiting.
  ServeMessagesFor(TMilliseconds(100));
  EXPECT_TRUE(restore.Pending());
  // 300 ms of margin past kMaxWaitMilliseconds, so the bound has surely passed.
  ServeMessagesFor(TMilliseconds(TClipboardRestoreSchedule::kMaxWaitMilliseconds + 300));
  EXPECT_FALSE(restore.Pending());
  EXPECT_EQ(ClipboardText(), u"the user's text");
}

TEST_F(ClipboardWin, ASecondPasteDuringAPendingRestoreGivesBackTheUsersContent) {
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"the user's text")}});
  TDeferredClipboardRestore restore;
  for (const char16_t* text : {u"first paste", u"second paste"}) {
    // The second Begin runs while the first restore is still pending. It must keep the user's
    // backup and not back up the first paste.
    ASSERT_TRUE(restore.Begin());
    ASSERT_TRUE(restore.PutText(text));
    EXPECT_EQ(ClipboardText(), text);
    restore.PasteKeysSent();
  }
  // RestoreNow gives the backup back at once, without waiting for the timer.
  restore.RestoreNow();
  EXPECT_EQ(ClipboardText(), u"the user's text");
}

TEST_F(ClipboardWin, ACopyMadeDuringAPendingRestoreStaysAndIsTheNextPastesBackup) {
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"the user's text")}});
  TDeferredClipboardRestore restore;
  ASSERT_TRUE(restore.Begin());
  ASSERT_TRUE(restore.PutText(u"first paste"));
  restore.PasteKeysSent();
  // The user copies while the restore is pending. When the bound passes, this copy must stay and
  // must not be overwritten.
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"copied meanwhile")}});
  ServeMessagesFor(TMilliseconds(TClipboardRestoreSchedule::kMaxWaitMilliseconds + 300));
  EXPECT_EQ(ClipboardText(), u"copied meanwhile");
  PutRaw({{CF_UNICODETEXT, UnicodeBytes(u"copied again")}});
  // The next Begin backs up what is on the clipboard now, so that is what RestoreNow gives back.
  ASSERT_TRUE(restore.Begin());
  ASSERT_TRUE(restore.PutText(u"second paste"));
  restore.PasteKeysSent();
  restore.RestoreNow();
  EXPECT_EQ(ClipboardText(), u"copied again");
}

}  // namespace
}  // namespace quillora
