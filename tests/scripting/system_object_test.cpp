/*
 * Calls each member of TScriptingObjectSystem the way a script engine does, through a
 * TTypeInfoDispatch built from the class's registered type description. It then checks what
 * reaches a fake TSystemServices. The fixture installs a script context with its own error list,
 * cancel flag, folder and evaluate callback, plus a main-thread hop that runs calls in place.
 * Members report failure as DISP_E_EXCEPTION, and the exception description is copied into error_.
 * The last tests cover SplitDelimited and the language table.
 */
#include "scripting/system_object.h"

#include <gtest/gtest.h>

#include <thread>

#include "script_test_support.h"
#include "scripting/script_context.h"
#include "scripting/script_languages.h"
#include "scripting/type_info_dispatch.h"

namespace quillora {
namespace {

using test::TCallArgs;

// Records everything the system object asks of the platform instead of typing, reading files or
// loading libraries; it also serves as its own key sender.
struct TFakeServices : TSystemServices, IKeySender {
  void SendText(const WideString& text) override { typed.push_back(text); }
  IKeySender& Keys() override { return *this; }
  // A key release is stored as the negated virtual key, so one list keeps presses and releases
  // apart.
  void KeyEvent(uint16_t virtualKey, TModifierSet, bool up) override { keys.push_back(up ? -virtualKey : virtualKey); }
  void TypeCharacter(char16_t c, bool) override { keys.push_back(c); }
  void DebugOutput(const WideString& text) override { debug.push_back(text); }
  uint32_t TickCount() override { return 1234; }
  WideString ReadScriptFile(const WideString& path) override {
    read.push_back(path);
    return u"function f() {}";
  }
  TScriptVariant CallLibrary(const std::string& library, const std::string& function, const std::vector<TScriptVariant>& arguments,
                       const std::vector<uint32_t>& declaredTypes, TVarType resultType) override {
    calls.push_back(function + "@" + library);
    passed = arguments;
    declared = declaredTypes;
    // Every library call answers 40, converted to the declared result type; an empty result type
    // answers as an integer.
    return TScriptVariant::Int(40).ConvertedTo(resultType == kVtEmpty ? TVarType{kVtI4} : resultType);
  }

  std::vector<WideString> typed, debug, read;
  std::vector<int> keys;
  std::vector<std::string> calls;
  std::vector<TScriptVariant> passed;
  std::vector<uint32_t> declared;
};

class SystemObject : public ::testing::Test {
 protected:
  // The dispatcher is bound to system_ with the registered description. evaluate only records the
  // code, so Include can be checked without an engine.
  SystemObject() {
    description_ = &TScriptingObjectSystem::RegisterTypeInfo(lib_);
    dispatch_ = std::make_unique<TTypeInfoDispatch>(&system_, &TScriptingObjectSystem::kClass, 1, *description_);
    context_.folder = u"C:\\scripts";
    context_.evaluate = [this](const WideString& code) { evaluated_.push_back(code); };
    SetMainThreadHop(&hop_);
  }
  // Removes the hop, since hop_ is destroyed with the fixture.
  ~SystemObject() override { SetMainThreadHop(nullptr); }

  // This test's thread stands for the main thread.
  struct TInPlace : IMainThreadHop {
    bool OnMainThread() const override { return true; }
    bool RunOnMainThread(const std::function<void()>& call) override {
      call();
      return true;
    }
  } hop_;

  // Calls a member as an engine does; the exception text, if any, lands in error_.
  THResult Call(const char16_t* name, std::vector<TScriptVariant> args, TScriptVariant* result = nullptr,
                uint16_t flags = kDispatchMethod) {
    int32_t id = 0;
    // Names are looked up first, as an engine does, and a failed lookup is reported with the name.
    EXPECT_EQ(dispatch_->GetIDsOfNames(&name, 1, &id), kSOk) << WideToUtf8(name);
    TCallArgs call(std::move(args));
    TExceptionText text;
    const THResult hr = dispatch_->Invoke(id, flags, &call.params, result, &text, nullptr);
    // error_ is overwritten on every call, so it holds the text of the latest call.
    error_ = text.description;
    return hr;
  }

  TFakeServices services_;
  TScriptingObjectSystem system_{services_};
  TTypeInfoLib lib_;
  const TTypeInfoObject* description_ = nullptr;
  std::unique_ptr<TTypeInfoDispatch> dispatch_;
  TScriptEngineErrorList errors_;
  TScriptCancel cancel_;
  // context_ takes errors_ and cancel_, which are declared above it and so are built first; scope_
  // follows context_ for the same reason.
  TScriptContext context_{errors_, cancel_};
  TScriptContextScope scope_{&context_};
  std::vector<WideString> evaluated_;
  WideString error_;
};

TEST_F(SystemObject, HasEveryMemberInOrder) {
  std::vector<std::string> names;
  for (const TTypeInfoMember* member : description_->Members) names.push_back(member->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Test", "SendText", "SendKey", "DebugPrint", "Println", "VariantToString",
                                             "Include", "Sleep", "DllCall", "Params"}));
  EXPECT_EQ(description_->FindMember("Params")->MemberKind(), 2);
  // Test must run on the main thread and SendText holds the call lock, as their descriptions flag.
  EXPECT_TRUE(description_->FindMember("Test")->NeedsMainThread());
  EXPECT_TRUE(description_->FindMember("SendText")->HasFlag(kTiCallLock));
}

TEST_F(SystemObject, PrintsValuesAsTextWithAndWithoutTheirTypes) {
  TScriptVariant five = TScriptVariant::Int(5);
  TScriptVariant byRef;  // a VBScript variable arrives by reference
  byRef.vt = kVtByRef | kVtVariant;
  byRef.pvarVal = &five;
  struct TCase {
    std::vector<TScriptVariant> values;
    WideString debug;
    WideString printed;
  };
  std::vector<TCase> cases;
  cases.push_back({{TScriptVariant::Int(1), TScriptVariant::Text(u"a")}, u"Integer:1 OleStr:a", u"1 a"});
  // Println prints an empty text as nothing, so the output is just b, while DebugPrint still lists
  // it as OleStr with no value.
  cases.push_back({{TScriptVariant::Text(u""), TScriptVariant::Text(u"b")}, u"OleStr: OleStr:b", u"b"});
  cases.push_back({{byRef, TScriptVariant::Text(u"b")}, u"Integer:5 OleStr:b", u"5 b"});
  // True prints as -1.
  cases.push_back({{TScriptVariant::Bool(true), TScriptVariant::Double(2.5), TScriptVariant::Int64(-7)}, u"Boolean:-1 Double:2.5 Int64:-7",
                   u"-1 2.5 -7"});
  for (auto& c : cases) {
    // Cleared every round so the single Println entry can be checked at index 0; DebugPrint adds
    // nothing to this list.
    errors_.Clear();
    ASSERT_EQ(Call(u"DebugPrint", c.values), kSOk) << WideToUtf8(error_);
    ASSERT_EQ(Call(u"Println", c.values), kSOk) << WideToUtf8(error_);
    EXPECT_EQ(services_.debug.back(), c.debug);
    ASSERT_EQ(errors_.Count(), 1u);
    // Println output is a Message entry with line and column -1.
    EXPECT_EQ(errors_.Entry(0), (TScriptEngineError{-1, -1, c.printed, TScriptErrorKind::Message}));
  }
  byRef.vt = kVtEmpty;
  // Message entries do not count as errors.
  EXPECT_FALSE(errors_.HasErrors());
}

TEST_F(SystemObject, SendsTextAndKeysAndRefusesABadKeySequence) {
  // The member name is matched without regard to case.
  ASSERT_EQ(Call(u"sendtext", {TScriptVariant::Text(u"x\r\ny")}), kSOk);
  EXPECT_EQ(services_.typed, std::vector<WideString>{u"x\r\ny"});
  ASSERT_EQ(Call(u"SendKey", {TScriptVariant::Text(u"+shift 'ab' -shift")}), kSOk);
  EXPECT_FALSE(services_.keys.empty());
  services_.keys.clear();
  // The unclosed quote is refused before any key is sent, so the key list stays empty.
  EXPECT_EQ(Call(u"SendKey", {TScriptVariant::Text(u"\"abc")}), kDispEException);
  EXPECT_EQ(error_.substr(0, 6), u"Quote ");
  EXPECT_TRUE(services_.keys.empty());
  TCallArgs put({}, {{kDispIdPropertyPut, TScriptVariant::Int(5)}});
  const char16_t* name = u"SendText";
  int32_t id = 0;
  ASSERT_EQ(dispatch_->GetIDsOfNames(&name, 1, &id), kSOk);
  // Assigning to a method is refused as an unknown member and types nothing.
  EXPECT_EQ(dispatch_->Invoke(id, kDispatchPropertyPut, &put.params, nullptr, nullptr, nullptr), kDispEMemberNotFound);
  EXPECT_EQ(services_.typed.size(), 1u);
}

TEST_F(SystemObject, DllCallChecksItsArgumentsBeforeCalling) {
  struct TCase {
    const char16_t* function;
    WideString types;
    size_t argumentCount;
    const char16_t* error;  // none: the call goes through
  };
  // Builds 100001 type names separated by semicolons.
  WideString tooMany = u"int";
  for (int i = 0; i < 100000; ++i) tooMany += u";int";
  // The arguments are the function as function@library, the result type, the parameter types
  // joined by semicolons, then the values. The over-long list is refused on its count. Type
  // positions count from zero, so strng is parameter 1. A name with no @ or with two is refused.
  const TCase cases[] = {
      {u"f@k", tooMany, 100001, u"DllCall takes at most 1024 parameters, not 100001."},
      {u"MessageBoxA@user32.dll", u"int;string;string;int", 4, nullptr},
      {u"MessageBoxA@user32.dll", u"int;string;string;int", 3, u"Parameter count mismatch."},
      {u"MessageBoxA@user32.dll", u"int;strng;string;int", 4, u"Parameter 1 type mismatch."},
      {u"MessageBoxA", u"int", 1, u"DllFunction must be function@dllname."},
      {u"a@b@c", u"int", 1, u"DllFunction must be function@dllname."},
  };
  for (const auto& c : cases) {
    std::vector<TScriptVariant> args{TScriptVariant::Text(c.function), TScriptVariant::Text(u"int"), TScriptVariant::Text(c.types)};
    for (size_t i = 0; i < c.argumentCount; ++i) args.push_back(TScriptVariant::Int(static_cast<int32_t>(i)));
    services_.calls.clear();
    TScriptVariant result;
    const THResult hr = Call(u"DllCall", args, &result);
    if (!c.error) {
      ASSERT_EQ(hr, kSOk) << WideToUtf8(error_);
      EXPECT_EQ(services_.calls, std::vector<std::string>{"MessageBoxA@user32.dll"});
      ASSERT_EQ(services_.passed.size(), 4u);
      // string declares kVtAnsiString, so the Int(1) given for it is converted to an ANSI string
      // before CallLibrary sees it.
      EXPECT_EQ(services_.passed[1].vt, kVtAnsiString);
      EXPECT_EQ(services_.declared, (std::vector<uint32_t>{kVtI4, kVtAnsiString, kVtAnsiString, kVtI4}));
      // 40 is the fake's answer, converted to the declared int result.
      EXPECT_EQ(result, TScriptVariant::Int(40));
    } else {
      EXPECT_EQ(hr, kDispEException);
      EXPECT_EQ(error_, c.error);
      EXPECT_TRUE(services_.calls.empty());
    }
  }
  TScriptVariant result;
  // The result type is checked too: intt is refused even with an empty parameter list.
  EXPECT_EQ(Call(u"DllCall", {TScriptVariant::Text(u"f@k"), TScriptVariant::Text(u"intt"), TScriptVariant::Text(u"")}, &result),
            kDispEException);
  EXPECT_EQ(error_, u"Result type mismatch.");
}

TEST_F(SystemObject, ParamsGivesTheTextOrItsTokens) {
  // Spaces around the text are trimmed; a quoted token keeps its inner space and loses its quotes.
  context_.SetParamText(u"  one \"two words\" three ");
  struct TCase {
    std::vector<TScriptVariant> index;
    WideString expected;
  };
  std::vector<TCase> cases;
  cases.push_back({{}, u"one \"two words\" three"});
  cases.push_back({{TScriptVariant::Int(0)}, u"one"});
  cases.push_back({{TScriptVariant::Int(1)}, u"two words"});
  // An index past the last token gives an empty text, as does any index when the parameter text is
  // empty.
  cases.push_back({{TScriptVariant::Int(3)}, u""});
  for (auto& c : cases) {
    TScriptVariant result;
    ASSERT_EQ(Call(u"Params", c.index, &result, kDispatchPropertyGet), kSOk) << WideToUtf8(error_);
    EXPECT_EQ(result.AsText(), c.expected);
  }
  context_.SetParamText(u"");
  TScriptVariant result;
  ASSERT_EQ(Call(u"Params", {TScriptVariant::Int(0)}, &result, kDispatchPropertyGet), kSOk);
  EXPECT_EQ(result.AsText(), u"");
  // Params has no setter.
  EXPECT_EQ(Call(u"Params", {}, &result, kDispatchPropertyPut), kDispEException);
  EXPECT_EQ(error_, u"Propery Params is read only.");
}

TEST_F(SystemObject, IncludeRunsTheFileFromTheScriptsFolder) {
  // A relative name is joined to the context's folder, and an absolute one is read as given. Each
  // file's text then goes to the context's evaluate callback.
  ASSERT_EQ(Call(u"Include", {TScriptVariant::Text(u"lib.js")}), kSOk);
  ASSERT_EQ(Call(u"Include", {TScriptVariant::Text(u"D:\\other\\lib.vbs")}), kSOk);
  EXPECT_EQ(services_.read, (std::vector<WideString>{u"C:\\scripts\\lib.js", u"D:\\other\\lib.vbs"}));
  EXPECT_EQ(evaluated_, (std::vector<WideString>{u"function f() {}", u"function f() {}"}));
}

TEST_F(SystemObject, AStoppedScriptFailsAtItsNextMemberCall) {
  // Once cancelled, each member fails with Script stopped before doing its work, so SendText types
  // nothing.
  cancel_.Cancel();
  for (const char16_t* member : {u"Println", u"SendText", u"VariantToString"}) {
    EXPECT_EQ(Call(member, {TScriptVariant::Text(u"x")}), kDispEException) << WideToUtf8(member);
    EXPECT_EQ(error_, u"Script stopped");
  }
  EXPECT_TRUE(services_.typed.empty());
}

TEST_F(SystemObject, SleepEndsWhenStoppedAndLetsOtherScriptsCallMeanwhile) {
  THResult slept = kSOk;
  WideString sleepError;
  // Sleeps 600000 ms, ten minutes, under the fixture's context, so only the cancel can end it in
  // time.
  std::thread sleeper([&] {
    TScriptContextScope scope(&context_);
    slept = Call(u"Sleep", {TScriptVariant::Int(600000)});
    sleepError = error_;
  });
  // Another script prints while the first sleeps: it would wait for ever if the sleep
  // kept the call lock. Then the sleeper is stopped; a sleep that ignored it would not end.
  TScriptEngineErrorList otherErrors;
  TScriptCancel otherCancel;
  // A second context with its own error list stands for another script.
  TScriptContext other(otherErrors, otherCancel);
  std::thread printer([&] {
    TScriptContextScope scope(&other);
    const char16_t* name = u"Println";
    int32_t id = 0;
    dispatch_->GetIDsOfNames(&name, 1, &id);
    TCallArgs args({TScriptVariant::Text(u"meanwhile")});
    dispatch_->Invoke(id, kDispatchMethod, &args.params, nullptr, nullptr, nullptr);
  });
  printer.join();
  cancel_.Cancel();
  sleeper.join();
  // The other script's Println lands in its own list, not in errors_.
  EXPECT_EQ(otherErrors.Count(), 1u);
  EXPECT_EQ(errors_.Count(), 0u);
  // The stop ends the sleep with an exception, like any member called after a cancel.
  EXPECT_EQ(slept, kDispEException);
  EXPECT_EQ(sleepError, u"Script stopped");
}

TEST(SplitDelimited, FollowsTheDelimitedTextRules) {
  struct TCase {
    std::string text;
    char delimiter;
    std::vector<std::string> items;
  };
  // Items are trimmed, and unquoted spaces also split, so a b@c gives three items. Quotes keep
  // spaces inside one item. A trailing delimiter adds an empty item, and empty text gives none.
  const TCase cases[] = {
      {"MulDiv@kernel32", '@', {"MulDiv", "kernel32"}},
      {" int ; string;int ", ';', {"int", "string", "int"}},
      {"f@\"my lib.dll\"", '@', {"f", "my lib.dll"}},
      {"a b@c", '@', {"a", "b", "c"}},
      {"a@", '@', {"a", ""}},
      {"", ';', {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitDelimited(c.text, c.delimiter), c.items) << c.text;
}

TEST(ScriptLanguages, FindsByExtensionAndByName) {
  const TScriptLanguages& languages = TScriptLanguages::Instance();
  // Two languages are known, JavaScript first.
  ASSERT_EQ(languages.All().size(), 2u);
  EXPECT_EQ(languages.All()[0].name, u"JavaScript");
  struct TCase {
    const char16_t* fileName;
    const char16_t* language;  // none: no match
  };
  // Extensions match without regard to case and only on the last path component: C:\a.vbs\b has no
  // extension.
  const TCase cases[] = {{u"C:\\a\\b.VBS", u"VBScript"}, {u"x.js", u"JavaScript"}, {u"x.txt", nullptr},
                         {u"C:\\a.vbs\\b", nullptr}, {u"noext", nullptr}};
  for (const auto& c : cases) {
    const TScriptLanguage* found = languages.FindByFileName(c.fileName);
    if (c.language) {
      ASSERT_TRUE(found) << WideToUtf8(c.fileName);
      EXPECT_EQ(found->name, c.language);
    } else {
      EXPECT_EQ(found, nullptr) << WideToUtf8(c.fileName);
    }
  }
  // Names match without regard to case; an unknown one throws.
  EXPECT_EQ(languages.Get(u"vbscript").name, u"VBScript");
  try {
    languages.Get(u"Perl");
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"Script language Perl is not supported.");
  }
}

}  // namespace
}  // namespace quillora
