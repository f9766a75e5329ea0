/*
 * Builds small type descriptions by hand and drives TTypeInfoDispatch with them. The tests cover
 * name lookup, invoke flags, default and named arguments, error texts, main-thread hand-over and
 * calls from two threads. The fixture describes SendText, Add and a read-only Params property over
 * a TSample and binds one dispatcher to one instance. Published properties are read and written
 * through the bound class's TScriptClass tables, while the description decides what may be tried.
 * The call lock and the lookup of a description by class name are tested last.
 */
#include "scripting/type_info_dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "script_test_support.h"
#include "scripting/call_frame.h"
#include "scripting/call_lock.h"

namespace quillora {
namespace {

using test::TCallArgs;

// kSampleClass names kBaseClass as its parent, giving FindForClass a chain to walk.
const TScriptClass kBaseClass{"TBase", nullptr};
const TScriptClass kSampleClass{"TSample", &kBaseClass};

struct TSample {
  std::vector<WideString> sent;
};

class TypeInfoDispatch : public ::testing::Test {
 protected:
  TypeInfoDispatch() {
    auto object = std::make_unique<TTypeInfoObject>("TSample", 0, 0);
    object->InstanceClassName = "TSample";
    // Member identifiers follow the order in which members are added, starting at 1: SendText is 1
    // and Add is 2.
    auto& send = object->AddFunction("SendText", 0, kTiCallLock, [](void* self, const TCallFrame& frame, TScriptVariant&) {
      static_cast<TSample*>(self)->sent.push_back(frame.Arg(0).AsText());
    });
    send.AddParam("Text", kVtBStr, 8);
    auto& add = object->AddFunction("Add", kVtI4, 0, [](void*, const TCallFrame& frame, TScriptVariant& result) {
      result = TScriptVariant::Int(frame.Arg(0).AsInt() + frame.Arg(1).AsInt());
    });
    add.AddParam("a", kVtI4);
    // b is optional with default 5, so Add(1) gives 6.
    add.AddParam("b", kVtI4, kTiOptional, TScriptVariant::Int(5));
    auto params = std::make_unique<TTypeInfoProperty>("Params", kVtBStr, 0);
    // Index defaults to -1, so reading Params with no argument gives "param -1".
    params->AddParam("Index", kVtI4, kTiOptional, TScriptVariant::Int(-1));
    params->ReadKind = TTypeInfoProperty::TAccess::Routine;
    params->Getter = [](void*, const TCallFrame& frame, TScriptVariant& result) {
      result = TScriptVariant::Text(u"param " + frame.Arg(0).AsText());
    };
    object->AddProperty(std::move(params));
    object_ = &lib_.AddObject(std::move(object));
    // dispatchOwner_ keeps the dispatcher alive for the test, and Dispatch returns it by
    // reference.
    dispatchOwner_ = std::make_unique<TTypeInfoDispatch>(&sample_, &kSampleClass, 1, *object_);
  }

  int32_t IdOf(const char16_t* name) {
    const char16_t* names[] = {name};
    int32_t id = -1;
    EXPECT_EQ(Dispatch().GetIDsOfNames(names, 1, &id), kSOk) << WideToUtf8(name);
    return id;
  }

  TTypeInfoLib lib_;
  TTypeInfoObject* object_ = nullptr;
  TSample sample_;
  std::unique_ptr<TTypeInfoDispatch> dispatchOwner_;
  TTypeInfoDispatch& Dispatch() { return *dispatchOwner_; }
};

TEST_F(TypeInfoDispatch, ResolvesNamesWithoutCaseAndKeepsIdentifiers) {
  const int32_t first = IdOf(u"SENDTEXT");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(IdOf(u"sendtext"), first);
  EXPECT_EQ(IdOf(u"add"), 2);
  EXPECT_EQ(IdOf(u"SendText"), first);
  const char16_t* withParam[] = {u"Add", u"B"};
  int32_t ids[2];
  ASSERT_EQ(Dispatch().GetIDsOfNames(withParam, 2, ids), kSOk);
  // A parameter name after the member name resolves, without regard to case, to its position in
  // that member: B is index 1 of Add.
  EXPECT_EQ(ids[1], 1);
  const char16_t* badParam[] = {u"Add", u"c"};
  // One unknown parameter name fails the whole lookup.
  EXPECT_EQ(Dispatch().GetIDsOfNames(badParam, 2, ids), kDispEUnknownName);
}

TEST_F(TypeInfoDispatch, ANameWithACharacterBeyondEightBitsIsUnknown) {
  // U+0141 has the low byte 0x41 ("A"); U+0100 would end the name early if cut.
  const char16_t* names[] = {u"\u0141dd", u"Add\u0100x"};
  for (const char16_t* name : names) {
    int32_t id = 0;
    EXPECT_EQ(Dispatch().GetIDsOfNames(&name, 1, &id), kDispEUnknownName) << WideToUtf8(name);
  }
  const WideString longName(300, u'a');
  const char16_t* tooLong = longName.c_str();
  int32_t id = 0;
  // A 300-character name is unknown rather than cut short.
  EXPECT_EQ(Dispatch().GetIDsOfNames(&tooLong, 1, &id), kDispEUnknownName);
}

TEST_F(TypeInfoDispatch, AFunctionAssignedAsAPropertyIsRefusedAndNothingRuns) {
  const int32_t id = IdOf(u"SendText");
  // Both forms of assignment to a method are refused before the function runs, so nothing is sent.
  for (uint16_t flags : {kDispatchPropertyPut, kDispatchPropertyPutRef}) {
    TCallArgs args({}, {{kDispIdPropertyPut, TScriptVariant::Int(5)}});
    TScriptVariant result;
    EXPECT_EQ(Dispatch().Invoke(id, flags, &args.params, &result, nullptr, nullptr), kDispEMemberNotFound);
  }
  EXPECT_TRUE(sample_.sent.empty());
  TCallArgs call({TScriptVariant::Text(u"x")});
  EXPECT_EQ(Dispatch().Invoke(id, kDispatchMethod, &call.params, nullptr, nullptr, nullptr), kSOk);
  EXPECT_EQ(sample_.sent, std::vector<WideString>{u"x"});
}

TEST_F(TypeInfoDispatch, CallsWithResultsDefaultsAndNamedArguments) {
  const int32_t add = IdOf(u"Add");
  struct TCase {
    std::vector<TScriptVariant> positional;
    std::vector<std::pair<int32_t, TScriptVariant>> named;
    THResult result;
    int32_t sum;
  };
  std::vector<TCase> cases;
  cases.push_back({{TScriptVariant::Int(1)}, {}, kSOk, 6});
  cases.push_back({{TScriptVariant::Int(1), TScriptVariant::Int(2)}, {}, kSOk, 3});
  // Named arguments go by index whatever their order: a = 10 and b = 2 give 12.
  cases.push_back({{}, {{1, TScriptVariant::Int(2)}, {0, TScriptVariant::Int(10)}}, kSOk, 12});
  // a has no default, so a call with no arguments has a bad count.
  cases.push_back({{}, {}, kDispEBadParamCount, 0});
  // Index 7 names no parameter of Add.
  cases.push_back({{TScriptVariant::Int(1)}, {{7, TScriptVariant::Int(2)}}, kDispEParamNotFound, 0});
  for (auto& c : cases) {
    TCallArgs args(std::move(c.positional), std::move(c.named));
    TScriptVariant result;
    // Method and property-get together are accepted for a function.
    ASSERT_EQ(Dispatch().Invoke(add, kDispatchMethod | kDispatchPropertyGet, &args.params, &result, nullptr, nullptr), c.result);
    if (c.result == kSOk) {
      EXPECT_EQ(result, TScriptVariant::Int(c.sum));
    }
  }
}

TEST_F(TypeInfoDispatch, ErrorsBecomeTheScriptsExceptionText) {
  const int32_t params = IdOf(u"Params");
  TCallArgs put({}, {{kDispIdPropertyPut, TScriptVariant::Text(u"x")}});
  TExceptionText text;
  EXPECT_EQ(Dispatch().Invoke(params, kDispatchPropertyPut, &put.params, nullptr, &text, nullptr), kDispEException);
  EXPECT_EQ(text.description, u"Propery Params is read only.");
  // The source is the described object's name.
  EXPECT_EQ(text.source, "TSample");

  TCallArgs get({TScriptVariant::Int(2)});
  TScriptVariant result;
  ASSERT_EQ(Dispatch().Invoke(params, kDispatchPropertyGet, &get.params, &result, nullptr, nullptr), kSOk);
  EXPECT_EQ(result, TScriptVariant::Text(u"param 2"));
  TCallArgs none({});
  ASSERT_EQ(Dispatch().Invoke(params, kDispatchPropertyGet, &none.params, &result, nullptr, nullptr), kSOk);
  EXPECT_EQ(result, TScriptVariant::Text(u"param -1"));

  TCallArgs mismatch({TScriptVariant::Text(u"many")});
  EXPECT_EQ(Dispatch().Invoke(IdOf(u"Add"), kDispatchMethod, &mismatch.params, &result, &text, nullptr), kDispEException);
  // The text cannot become an Integer; the parameter index counts from 0.
  EXPECT_EQ(text.description, u"Parameter Mismatch of 0\r\nRequire Integer but found OleStr");
  // An identifier that no member has still yields an exception result.
  EXPECT_EQ(Dispatch().Invoke(77, kDispatchMethod, &none.params, &result, &text, nullptr), kDispEException);
}

TEST_F(TypeInfoDispatch, AMainThreadMemberFromAThreadThatCannotHandOverIsNotFound) {
  // Functions[1] is Add, here made a main-thread member.
  object_->Functions[1]->Flags |= kTiMainThread;  // Add
  SetMainThreadHop(nullptr);
  TCallArgs args({TScriptVariant::Int(1)});
  TScriptVariant result;
  // With no hop the call cannot reach the main thread, so it is refused as not found.
  EXPECT_EQ(Dispatch().Invoke(IdOf(u"Add"), kDispatchMethod, &args.params, &result, nullptr, nullptr), kDispEMemberNotFound);

  struct THop : IMainThreadHop {
    bool OnMainThread() const override { return false; }
    // Counts the calls handed over and runs each one at once on this thread.
    bool RunOnMainThread(const std::function<void()>& call) override {
      ++hops;
      call();
      return true;
    }
    int hops = 0;
  } hop;
  SetMainThreadHop(&hop);
  // The hop says this is not the main thread, so the call goes through RunOnMainThread once;
  // Add(1) with the default 5 gives 6.
  EXPECT_EQ(Dispatch().Invoke(IdOf(u"Add"), kDispatchMethod, &args.params, &result, nullptr, nullptr), kSOk);
  SetMainThreadHop(nullptr);
  EXPECT_EQ(hop.hops, 1);
  EXPECT_EQ(result, TScriptVariant::Int(6));
}

TEST_F(TypeInfoDispatch, TwoThreadsCallingAtOnceKeepTheirOwnArguments) {
  const int32_t add = IdOf(u"Add");
  std::atomic<int> wrong{0};
  // Each thread uses its own base, so a result built from the other thread's arguments shows up:
  // thread b expects 1000000 + 2i.
  auto caller = [&](int32_t base) {
    for (int32_t i = 0; i < 2000; ++i) {
      TCallArgs args({TScriptVariant::Int(base + i), TScriptVariant::Int(i)});
      TScriptVariant result;
      if (Dispatch().Invoke(add, kDispatchMethod, &args.params, &result, nullptr, nullptr) != kSOk ||
          result.AsInt() != base + 2 * i)
        ++wrong;
    }
  };
  std::thread a(caller, 0), b(caller, 1000000);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A native control whose caption its base class publishes, and whose count and width it
// publishes itself (the count read only).
struct TControl {
  WideString caption = u"first";
  int32_t count = 7;
  int32_t width = 100;
};
// In the base-class table, Caption has both a getter and a setter.
const TScriptPublishedProperty kControlBaseProperties[] = {
    {"Caption", kVtBStr, [](const void* c) { return TScriptVariant::Text(static_cast<const TControl*>(c)->caption); },
     [](void* c, const TScriptVariant& v) { static_cast<TControl*>(c)->caption = v.AsText(); }},
};
// Count has no setter, so it is read-only whatever the description says. Width's setter reads
// lVal, so a written value must already be an integer.
const TScriptPublishedProperty kControlProperties[] = {
    {"Count", kVtI4, [](const void* c) { return TScriptVariant::Int(static_cast<const TControl*>(c)->count); }, nullptr},
    {"Width", kVtI4, [](const void* c) { return TScriptVariant::Int(static_cast<const TControl*>(c)->width); },
     [](void* c, const TScriptVariant& v) { static_cast<TControl*>(c)->width = v.lVal; }},
};
const TScriptClass kControlBaseClass{"TControlBase", nullptr, kControlBaseProperties};
// kControlClass's parent is kControlBaseClass, so Caption is found through the parent.
const TScriptClass kControlClass{"TControl", &kControlBaseClass, kControlProperties};

TEST(TypeInfoDispatchProperties, PublishedPropertiesAreReadAndWrittenByName) {
  using TAccess = TTypeInfoProperty::TAccess;
  TTypeInfoLib lib;
  auto object = std::make_unique<TTypeInfoObject>("TControl", 0, 0);
  object->InstanceClassName = "TControl";
  const auto addProperty = [&](const char* name, TVarType type, TAccess read, TAccess write) {
    auto property = std::make_unique<TTypeInfoProperty>(name, type, 0);
    property->ReadKind = read;
    property->WriteKind = write;
    object->AddProperty(std::move(property));
  };
  addProperty("Caption", kVtBStr, TAccess::Published, TAccess::Published);
  // Count is read through its published getter but returned as text, since the described type
  // applies: 7 reads as "7".
  addProperty("Count", kVtBStr, TAccess::Published, TAccess::Published);  // described as text
  addProperty("Width", kVtI4, TAccess::Published, TAccess::Published);
  // Height is described as readable, but neither class publishes it.
  addProperty("Height", kVtI4, TAccess::Published, TAccess::None);
  addProperty("Secret", kVtI4, TAccess::None, TAccess::Published);
  // Bound to no instance; used at the end to show nothing can be read.
  TTypeInfoDispatch dispatch(nullptr, nullptr, 1, lib.AddObject(std::move(object)));
  TControl control;
  // Bound to a TControl through kControlClass, with the same description.
  TTypeInfoDispatch view(&control, &kControlClass, 1, *lib.Objects[0]);

  struct TCase {
    const char16_t* name;
    uint16_t flags;
    std::vector<TScriptVariant> positional;
    std::vector<std::pair<int32_t, TScriptVariant>> named;
    THResult hr;
    TScriptVariant result;     // what a read gives
    WideString exceptionText;  // with DISP_E_EXCEPTION
  };
  const auto put = [](TScriptVariant v) { return std::vector<std::pair<int32_t, TScriptVariant>>{{kDispIdPropertyPut, std::move(v)}}; };
  std::vector<TCase> cases;
  cases.push_back({u"caption", kDispatchPropertyGet, {}, {}, kSOk, TScriptVariant::Text(u"first"), {}});
  // Writing Int(5) to the text Caption stores "5", which the next case reads back.
  cases.push_back({u"Caption", kDispatchPropertyPut, {}, put(TScriptVariant::Int(5)), kSOk, {}, {}});
  cases.push_back({u"Caption", kDispatchPropertyGet | kDispatchMethod, {}, {}, kSOk, TScriptVariant::Text(u"5"), {}});
  // A property takes no positional argument besides the assigned value.
  cases.push_back({u"Caption", kDispatchPropertyGet, {TScriptVariant::Int(1)}, {}, kDispEBadParamCount, {}, {}});
  cases.push_back({u"Caption", kDispatchPropertyPut, {TScriptVariant::Int(1)}, put(TScriptVariant::Int(2)),
                   kDispEBadParamCount, {}, {}});
  cases.push_back({u"Count", kDispatchPropertyGet, {}, {}, kSOk, TScriptVariant::Text(u"7"), {}});
  cases.push_back({u"Count", kDispatchPropertyPut, {}, put(TScriptVariant::Int(3)), kDispEException, {},
                   u"Propery Count is read only."});
  // Text "12" is converted to the described Integer before Width's setter reads it, so 12 is
  // stored; put-by-reference is accepted for a property.
  cases.push_back({u"Width", kDispatchPropertyPutRef, {}, put(TScriptVariant::Text(u"12")), kSOk, {}, {}});
  // "wide" cannot become an Integer.
  cases.push_back({u"Width", kDispatchPropertyPut, {}, put(TScriptVariant::Text(u"wide")), kDispEException, {},
                   u"Type mismatch"});
  cases.push_back({u"Width", kDispatchPropertyGet, {}, {}, kSOk, TScriptVariant::Int(12), {}});
  cases.push_back({u"Height", kDispatchPropertyGet, {}, {}, kDispEException, {},
                   u"Property Height is not published by TControl."});
  cases.push_back({u"Height", kDispatchPropertyPut, {}, put(TScriptVariant::Int(1)), kDispEException, {},
                   u"Propery Height is read only."});
  // Secret has no read access in the description.
  cases.push_back({u"Secret", kDispatchPropertyGet, {}, {}, kDispEException, {}, u"Propery Secret is write only."});
  for (auto& c : cases) {
    const char16_t* names[] = {c.name};
    int32_t id = -1;
    ASSERT_EQ(view.GetIDsOfNames(names, 1, &id), kSOk) << WideToUtf8(c.name);
    test::TCallArgs args(std::move(c.positional), std::move(c.named));
    TScriptVariant result;
    TExceptionText text;
    EXPECT_EQ(view.Invoke(id, c.flags, &args.params, &result, &text, nullptr), c.hr) << WideToUtf8(c.name);
    if (c.hr == kSOk) {
      EXPECT_EQ(result, c.result) << WideToUtf8(c.name);
    } else if (c.hr == kDispEException) {
      EXPECT_EQ(text.description, c.exceptionText) << WideToUtf8(c.name);
    }
  }
  // Only Caption and Width were changed; the refused write left count at 7.
  EXPECT_EQ(control.caption, u"5");
  EXPECT_EQ(control.count, 7);
  EXPECT_EQ(control.width, 12);

  // Without an instance there is nothing published to read.
  const char16_t* caption[] = {u"Caption"};
  int32_t id = -1;
  ASSERT_EQ(dispatch.GetIDsOfNames(caption, 1, &id), kSOk);
  test::TCallArgs none({});
  TScriptVariant result;
  // With no instance, reading a published property raises an exception.
  EXPECT_EQ(dispatch.Invoke(id, kDispatchPropertyGet, &none.params, &result, nullptr, nullptr), kDispEException);
}

TEST(CallLock, IsReenteredByItsOwnerAndLeftWholeForAWait) {
  TCallLock& lock = TCallLock::Instance();
  // Entering twice from one thread must not block.
  lock.Enter();
  lock.Enter();  // a member running script text that calls members again
  std::atomic<bool> otherHeld{false};
  std::thread other;
  {
    // While released is alive this thread's entries are given up, so the other thread can take the
    // lock.
    TCallLockReleased released;
    other = std::thread([&] {
      TCallLockHold hold;
      otherHeld = true;
    });
    other.join();  // would never end if the wait kept the lock
  }
  EXPECT_TRUE(otherHeld);
  lock.Leave();
  lock.Leave();
  // After the two Leave calls, LeaveAll is expected to report 0.
  EXPECT_EQ(lock.LeaveAll(), 0);
}

TEST(TypeInfoLib, FindsTheNearestDescribedAncestor) {
  TTypeInfoLib lib;
  auto base = std::make_unique<TTypeInfoObject>("Base", 0, 0);
  base->InstanceClassName = "TBase";
  auto sample = std::make_unique<TTypeInfoObject>("Sample", 0, 0);
  // Class names match without regard to case: tsample describes TSample.
  sample->InstanceClassName = "tsample";
  const TTypeInfoObject* b = &lib.AddObject(std::move(base));
  const TTypeInfoObject* s = &lib.AddObject(std::move(sample));
  // TSample's own description is the nearest, chosen over its parent's.
  EXPECT_EQ(lib.FindForClass(kSampleClass), s);
  // TBase has a description of its own.
  EXPECT_EQ(lib.FindForClass(kBaseClass), b);
  const TScriptClass other{"TOther", nullptr};
  // TOther has no description and no parent.
  EXPECT_EQ(lib.FindForClass(other), nullptr);
}

}  // namespace
}  // namespace quillora
