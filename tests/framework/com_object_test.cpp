// The COM object base: it answers for IUnknown and exactly the interfaces it lists, with one
// identity, and the last reference frees the object.
#include <gtest/gtest.h>

#include "framework/win/com.h"

namespace quillora {
namespace {

// Answers for two interfaces; its methods only report which interface was reached.
class TTwoFaced final : public TComObject<IDropSource, IDropTarget> {
 public:
  explicit TTwoFaced(bool& freed) : freed_(freed) {}
  ~TTwoFaced() override { freed_ = true; }

  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override { return 1001; }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return 1002; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return 2001; }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return 2002; }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return 2003; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return 2004; }

 private:
  bool& freed_;
};

// Asks `object` for `iid` and, when answered, calls a method through the pointer handed out
// to show it is the right interface (its own answer), releasing it again. 0 when refused.
HRESULT CallThrough(IUnknown& object, REFIID iid) {
  void* answer = reinterpret_cast<void*>(1);
  const HRESULT result = object.QueryInterface(iid, &answer);
  if (result == E_NOINTERFACE) {
    EXPECT_EQ(answer, nullptr) << "a refusal clears the out-parameter";
    return 0;
  }
  EXPECT_EQ(result, S_OK);
  HRESULT called = -1;
  if (IsEqualIID(iid, IID_IDropSource)) {
    called = static_cast<IDropSource*>(answer)->GiveFeedback(0);
    static_cast<IDropSource*>(answer)->Release();
  } else if (IsEqualIID(iid, IID_IDropTarget)) {
    called = static_cast<IDropTarget*>(answer)->DragLeave();
    static_cast<IDropTarget*>(answer)->Release();
  } else {
    static_cast<IUnknown*>(answer)->Release();
    called = S_OK;
  }
  return called;
}

TEST(ComObject, AnswersForExactlyItsInterfaces) {
  bool freed = false;
  const TComPtr<TTwoFaced> object = MakeComObject<TTwoFaced>(freed);
  const IUnknown& asSource = *static_cast<IDropSource*>(object.Get());
  struct TCase {
    const char* name;
    const IID* iid;
    HRESULT reached;
  };
  const TCase cases[] = {
      {"IUnknown", &IID_IUnknown, S_OK},
      {"IDropSource", &IID_IDropSource, 1002},
      {"IDropTarget", &IID_IDropTarget, 2003},
      {"IDataObject (not listed)", &IID_IDataObject, 0},
      {"IEnumString (not listed)", &IID_IEnumString, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CallThrough(const_cast<IUnknown&>(asSource), *c.iid), c.reached) << c.name;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_FALSE(freed) << "every reference handed out was given back, the first one is held";
}

TEST(ComObject, OneIdentityWhicheverInterfaceIsAsked) {
  bool freed = false;
  const TComPtr<TTwoFaced> object = MakeComObject<TTwoFaced>(freed);
  TComPtr<IUnknown> fromSource;
  TComPtr<IUnknown> fromTarget;
  ASSERT_EQ(static_cast<IDropSource*>(object.Get())->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(fromSource.Put())), S_OK);
  ASSERT_EQ(static_cast<IDropTarget*>(object.Get())->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(fromTarget.Put())), S_OK);
  EXPECT_EQ(fromSource.Get(), fromTarget.Get());
}

TEST(ComObject, TheLastReferenceFreesTheObject) {
  bool freed = false;
  TComPtr<TTwoFaced> object = MakeComObject<TTwoFaced>(freed);
  TComPtr<IDropTarget> target = object;  // a second reference, through another interface
  EXPECT_EQ(object->AddRef(), 3u);
  EXPECT_EQ(object->Release(), 2u);
  object = nullptr;
  EXPECT_FALSE(freed) << "the target's reference still holds it";
  target = nullptr;
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace quillora
