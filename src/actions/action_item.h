#pragma once
// An action of the user database. Everything needed to find and list actions (the header:
// command, shortcut, short description, usage count, identity, parameter mode, the tree
// shape) stays in memory; the description and the type's own data (the body) are loaded
// on first use and given up again by the action-body cache.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "actions/action_environment.h"
#include "clipboard/data_cache.h"
#include "framework/guid.h"
#include "persistence/name_value_tree.h"
#include "persistence/published_properties.h"

namespace quillora {

struct TRunContext;

class TActionList;
class TAction;

// What an action type can do; in memory only.
enum TItemCapability : uint32_t {
  kTakesParameters = 1,
  kRequiresParameters = 2,
  kTriggered = 4,
  kDescriptionInInfo = 8,
};

enum class TParameterMode : uint8_t { None = 0, Optional = 1, Required = 2 };

// An action type: its identity in stored files, its name and how to make one.
struct TActionClass {
  TGuid ClassID;
  std::string TypeName;
  std::function<std::unique_ptr<TAction>()> Create;
};

// What the action selector shows for an action: a click on it runs the action.
struct TSelectorEntry {
  TAction* Action = nullptr;
  WideString Caption;
  WideString SecondLine;
  bool OpensSubList = false;
};

// Receives the info text line by line: a text and whether it ends the line.
using TInfoLineSink = std::function<void(const WideString& text, bool endsLine)>;

class TAction : public TPersistent, public IDataCacheEntry {
 public:
  TAction();
  ~TAction() override;
  TAction(const TAction&) = delete;
  TAction& operator=(const TAction&) = delete;

  const TPropertyTable& PublishedProperties() const override;
  static const TPropertyTable& ItemProperties();

  // ---- what each type supplies ----
  virtual const TActionClass& Class() const = 0;
  virtual void Execute(const TRunContext& context) {}
  virtual WideString TransformParameter(const WideString& text) { return text; }
  // The text with the run's parameters put into its placeholders (%*, %0..%9, %%), each
  // inserted value through TransformParameter. Left as it is when the action takes no
  // parameters, or requires them and none were given. Without parameters every one, the
  // command too, is empty.
  WideString SubstituteParameters(const WideString& text, const IRunParameters* parameters);
  virtual void SaveBody(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void LoadBody(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void SaveHeader(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void LoadHeader(INameValueTree& tree, const INameValueNodePtr& node);
  // Types with large bodies clear them here.
  virtual void ReleaseBody() {}
  virtual bool IsModified() const { return modified_; }
  virtual void BeforeDelete() {}
  uint32_t BodySize() const override = 0;
  virtual bool IsContainer() const { return false; }
  virtual uint32_t Capabilities() const { return kTakesParameters | kRequiresParameters | kTriggered; }
  // False for an action whose stored class this build doesn't know: it is kept as stored,
  // listed, and never run.
  virtual bool IsKnownClass() const { return true; }
  virtual void GetInfo(const TInfoLineSink& addLine);
  virtual int32_t HandleEvent(int32_t event, int32_t a, int32_t b) { return 0; }

  const TGuid& ClassID() const { return Class().ClassID; }
  const std::string& TypeName() const { return Class().TypeName; }

  // ---- header ----
  const std::string& Command() const { return command_; }
  void SetCommand(std::string command) { command_ = std::move(command); }
  uint32_t Shortcut() const { return shortcut_; }
  void SetShortcut(uint32_t shortcut) { shortcut_ = shortcut; }
  uint32_t UsageCount() const { return usageCount_; }
  void SetUsageCount(uint32_t count) { usageCount_ = count; }
  TParameterMode ParameterMode() const { return parameterMode_; }
  void SetParameterMode(TParameterMode mode) { parameterMode_ = mode; }
  const TGuid& Identity() const { return identity_; }
  const WideString& ShortDescription() const { return shortDescription_; }
  bool EraseInputCommand() const { return eraseInputCommand_; }
  void SetEraseInputCommand(bool erase) { eraseInputCommand_ = erase; }

  // ---- body ----
  const WideString& Description();
  void SetDescription(const WideString& text);
  bool IsBodyLoaded() const { return bodyLoaded_; }

  // ---- tree ----
  IActionManager* Manager() const;
  TActionList& Children();
  TActionList* ChildrenIfAny() const { return children_.get(); }
  bool HasChildren() const;
  TActionList* OwnerList() const { return ownerList_; }

  // ---- body life cycle ----
  // Loads the stored body once; marked loaded only when the read succeeded.
  void EnsureBodyLoaded();
  // Writes the body under the identity; clears the modified mark only after the write.
  virtual void StoreBody();
  // Gives the body up, writing it back first only when it was modified.
  void UnloadBody();
  void MarkModified();
  // A fresh identity and a loaded, empty body: a new action, or a copy.
  void NewIdentity();

  // ---- stored forms ----
  void SaveHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren);
  void LoadHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren);
  void SaveFull(INameValueTree& tree, const INameValueNodePtr& node);
  void LoadFull(INameValueTree& tree, const INameValueNodePtr& node);

  // The action selector's caption (compact: at most 15 characters) and second line.
  WideString SelectorCaption(bool compact) const;
  TSelectorEntry CreateSelectorEntry(bool compact);

  void Notify(TItemNotification notification);

  // IDataCacheEntry
  void Unload() override { UnloadBody(); }
  bool IsLoaded() const override { return bodyLoaded_; }

 private:
  friend class TActionList;

  std::string command_;
  WideString description_;
  std::unique_ptr<TActionList> children_;
  TActionList* ownerList_ = nullptr;
  bool eraseInputCommand_ = true;
  uint32_t shortcut_ = 0;
  uint32_t usageCount_ = 0;
  TParameterMode parameterMode_ = TParameterMode::None;
  TGuid identity_;
  bool bodyLoaded_ = false;
  bool bodyLoading_ = false;
  bool modified_ = false;
  WideString shortDescription_;
};

// A category only holds other actions.
class TActionCategory : public TAction {
 public:
  static const TActionClass& StaticClass();
  const TActionClass& Class() const override { return StaticClass(); }
  bool IsContainer() const override { return true; }
  uint32_t BodySize() const override { return 0; }
};

// The short description of a description: its first line (or two short ones), at most 100 characters.
WideString ShortDescriptionOf(const WideString& description);

}  // namespace quillora
