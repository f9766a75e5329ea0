/*
 * Exposes a TTypeInfoObject to scripts through name-to-id lookup and invoke by id. GetIDsOfNames
 * finds a member by its 8-bit name, with named arguments as parameter indexes. It tries this
 * description first, then the library object named after the instance class's parent. Every member
 * found gets a lasting id from the allocator. Invoke maps the id back, hops to the main thread
 * when the member needs it, holds the call lock for kTiCallLock members, and turns raised errors
 * into exception text; the hop is shared by all dispatchers.
 */
#include "scripting/type_info_dispatch.h"

#include <atomic>
#include <exception>
#include <optional>

#include "scripting/call_lock.h"

namespace quillora {

namespace {

// Atomic so the hop can be set while calls on other threads read it.
std::atomic<IMainThreadHop*> gHop{nullptr};

bool DescendsFrom(const TScriptClass* cls, std::string_view name) {
  for (; cls; cls = cls->parent)
    if (SameName(cls->name, name)) return true;
  return false;
}

}  // namespace

void SetMainThreadHop(IMainThreadHop* hop) { gHop = hop; }

// An id is base plus the member's position in order of first lookup, and repeats give the same id:
// with base 100, the first member gets 100, the second 101, the first again 100.
int32_t TTypeInfoDispInfoAllocator::DispIDOf(const TTypeInfoMember& member) {
  std::lock_guard guard(lock_);
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i] == &member) return base_ + static_cast<int32_t>(i);
  members_.push_back(&member);
  return base_ + static_cast<int32_t>(members_.size() - 1);
}

// Subtracting in 64 bits keeps ids below the base from wrapping; out of range gives none.
const TTypeInfoMember* TTypeInfoDispInfoAllocator::MemberOf(int32_t id) const {
  std::lock_guard guard(lock_);
  const int64_t index = static_cast<int64_t>(id) - base_;
  if (index < 0 || index >= static_cast<int64_t>(members_.size())) return nullptr;
  return members_[static_cast<size_t>(index)];
}

// Gives none for null, any character above 0xFF, or more than 255 characters.
std::optional<std::string> EightBitName(const char16_t* name) {
  if (!name) return std::nullopt;
  std::string result;
  for (const char16_t* p = name; *p; ++p) {
    // Never cut a name at a character it can't hold: that could name another member.
    if (*p > 0xFF || result.size() >= 255) return std::nullopt;
    result.push_back(static_cast<char>(*p));
  }
  return result;
}

TTypeInfoDispatch::TTypeInfoDispatch(void* instance, const TScriptClass* instanceClass, int32_t baseId,
                                     const TTypeInfoObject& description)
    : instance_(instance), class_(instanceClass), description_(description), allocator_(baseId) {}

THResult TTypeInfoDispatch::GetIDsOfNames(const char16_t* const* names, uint32_t count, int32_t* ids) {
  if (count == 0 || !names || !ids) return kDispEUnknownName;
  // Entries the lookup never reaches stay -1.
  for (uint32_t k = 0; k < count; ++k) ids[k] = -1;
  const std::optional<std::string> name = EightBitName(names[0]);
  if (!name) return kDispEUnknownName;
  THResult result = kDispEUnknownName;
  // With no instance the description serves as is; with one, only when the instance's class
  // descends from the description's instance class.
  if (!instance_ || DescendsFrom(class_, description_.InstanceClassName))
    result = Resolve(description_, *name, names, count, ids);
  // The fallback is one step only: the library object whose Name is the immediate parent class's
  // name.
  if (result != kSOk && class_ && class_->parent && description_.Lib) {
    const TTypeInfoObject* parent = description_.Lib->FindObject(class_->parent->name);
    if (parent && parent != &description_) result = Resolve(*parent, *name, names, count, ids);
  }
  return result;
}

THResult TTypeInfoDispatch::Resolve(const TTypeInfoObject& description, const std::string& name,
                                    const char16_t* const* names, uint32_t count, int32_t* ids) {
  const TTypeInfoMember* member = description.FindMember(name);
  if (!member) return kDispEUnknownName;
  ids[0] = allocator_.DispIDOf(*member);
  // Each further name must be a parameter of the member; one unknown name fails the whole lookup.
  for (uint32_t k = 1; k < count; ++k) {
    const std::optional<std::string> paramName = EightBitName(names[k]);
    const int index = paramName ? member->FindParam(*paramName) : -1;
    if (index < 0) return kDispEUnknownName;
    ids[k] = index;
  }
  return kSOk;
}

namespace {

THResult InvokeHere(const TTypeInfoMember& member, const TInvocation& call) {
  if (member.HasFlag(kTiCallLock)) {
    // The lock is held for the whole call and released on return or throw.
    TCallLockHold hold;
    return member.Invoke(call);
  }
  return member.Invoke(call);
}

}  // namespace

THResult CallMember(const TTypeInfoMember& member, const TInvocation& call) {
  IMainThreadHop* hop = gHop.load();
  // A main-thread member called off that thread fails as not found when there is no hop or the hop
  // refuses; otherwise the result set in the callback is returned.
  if (member.NeedsMainThread() && !(hop && hop->OnMainThread())) {
    if (!hop) return kDispEMemberNotFound;
    THResult result = kSOk;
    if (!hop->RunOnMainThread([&] { result = InvokeHere(member, call); })) return kDispEMemberNotFound;
    return result;
  }
  return InvokeHere(member, call);
}

THResult TTypeInfoDispatch::Invoke(int32_t id, uint16_t flags, const TDispParams* params, TScriptVariant* result,
                                   TExceptionText* exception, uint32_t* argErr) {
  // Stays empty unless the id is unknown or something raises.
  WideString message;
  try {
    const TTypeInfoMember* member = allocator_.MemberOf(id);
    if (!member) {
      message = u"Unknown member identifier " + Utf8ToWide(std::to_string(id)) + u".";
    } else {
      TInvocation call;
      call.instance = instance_;
      call.instanceClass = class_;
      call.flags = flags;
      call.params = params;
      call.result = result;
      call.argErr = argErr;
      return CallMember(*member, call);
    }
  } catch (const Exception& error) {
    message = error.Message();
  } catch (const std::exception& error) {
    message = Utf8ToWide(error.what());
  }
  // A null exception pointer still returns kDispEException, just without text.
  if (exception) {
    exception->source = description_.Name;
    exception->description = message;
  }
  return kDispEException;
}

}  // namespace quillora
