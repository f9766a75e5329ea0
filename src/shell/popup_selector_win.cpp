/*
 * Builds and shows the action selector popup. ShowSelector closes any open box, clears the kept
 * layout, fills its most-used and action lists with entries from MakeEntry, measures a sample
 * entry and the section labels, lets the layout arrange the box in the work area near the cursor,
 * and shows it. Categories fill their sub-lists only when first opened. Choosing an entry or
 * entering text sets handled_ and reports to the selector. When the last box hides, BoxHidden
 * reports a dismissal (nullptr) only if nothing was handled since the show.
 */
#include "shell/popup_selector_win.h"

#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/win/rich_box_host_win.h"
#include "ui/rich_list/win/rich_toolkit_win.h"

namespace quillora {
namespace {

// Null when the container's control is not a Windows box window; ShowSelector throws in that case.
TRichBoxWindowWin* BoxWindowOf(TRichListContainer& container) {
  return dynamic_cast<TRichBoxWindowWin*>(container.Control());
}

}  // namespace

TSelectorPopupWin::TSelectorPopupWin(const TPreferences& preferences, IActionRuntime* runtime)
    : preferences_(preferences), runtime_(runtime) {}

TSelectorPopupWin::~TSelectorPopupWin() {
  // Boxes are closed only once a layout exists, that is, after at least one ShowSelector.
  if (TRichBoxManager* manager = TRichBoxManager::Current(); manager && layout_) manager->CloseAll();
}

bool TSelectorPopupWin::IsSelectorShowing() const {
  const TRichBoxManager* manager = TRichBoxManager::Current();
  return manager && manager->AnyOpen();
}

std::unique_ptr<TRichMenuItem> TSelectorPopupWin::MakeEntry(TAction& action, bool descriptions, bool tips) {
  auto entry = std::make_unique<TRichMenuItem>();
  entry->SetCaption(action.SelectorCaption(!descriptions));
  entry->SetDescription(action.ShortDescription());
  entry->SetShowDescription(descriptions);
  entry->SetShowTip(tips);
  entry->SetData(&action);
  // A deque keeps the addresses of earlier elements valid on push_back, so the pointer handed to
  // each entry survives later entries being added; a vector could move them.
  icons_.push_back(ResolveActionIcons(action, runtime_));
  entry->SetIconSource(&icons_.back());
  entry->SetIcons(icons_.back().Large.Index, icons_.back().Small.Index);
  if (action.HasChildren()) {
    entry->SetHasSubList(true);
    // The lambdas hold a reference to the action, so the action must outlive the entry.
    entry->OnOpenSubList = [this, &action](TRichItem& item) { FillSubList(item, action); };
  } else {
    entry->OnClick = [this, &action](TRichItem&) { Chosen(action); };
  }
  return entry;
}

void TSelectorPopupWin::FillSubList(TRichItem& item, TAction& category) {
  TRichList& children = item.SubList();
  // Filled once, on the first open; later opens reuse the entries already made.
  if (!children.Empty()) return;
  category.EnsureBodyLoaded();
  TActionList& list = category.Children();
  // Only children with the kTriggered capability get entries. Descriptions and tips follow the
  // settings of the most recent ShowSelector.
  for (size_t i = 0; i < list.Count(); ++i)
    if (list[i].Capabilities() & kTriggered) children.Add(MakeEntry(list[i], descriptions_, tips_));
}

void TSelectorPopupWin::Chosen(TAction& action) {
  // The boxes are closed and the user's program has its focus back: the action runs into it.
  handled_ = true;
  if (selector_) selector_->Closed(&action);
}

void TSelectorPopupWin::BoxHidden() {
  // A sub-box hiding while another box is still open is not the end of the popup.
  if (IsSelectorShowing()) return;
  // std::exchange reads and clears the flag in one step, so each show reports at most one
  // dismissal, and only when nothing was chosen.
  if (!std::exchange(handled_, false) && selector_) selector_->Closed(nullptr);
}

void TSelectorPopupWin::ShowSelector(const TSelectorContent& content) {
  TRichBoxManager* manager = TRichBoxManager::Current();
  if (!manager) throw Exception(u"The action selector can't open: no box manager.");
  // Any open box is closed before its entries are replaced. handled_ is reset afterwards for the
  // new show.
  manager->CloseAll();
  handled_ = false;

  TSelectorSettings settings;
  settings.inputBoxVisible = preferences_.InputBoxVisible;
  settings.mostUsedVisible = preferences_.MRUVisible;
  settings.showDescription = preferences_.ShowDescription;
  settings.showTip = preferences_.PopupShowTip;
  settings.columnCount = preferences_.PopupColumnCount;
  settings.rowCount = preferences_.PopupRowCount;
  // Kept so that sub-lists filled later match this show's settings.
  descriptions_ = settings.showDescription;
  tips_ = settings.showTip;

  // The box and its window are kept from one show to the next; the entries are made anew
  // (and the icons they point to go after them).
  if (!layout_) layout_ = std::make_unique<TSelectorLayout>();
  TSelectorLayout& layout = *layout_;
  layout.MostUsedItems().Clear();
  layout.ActionItems().Clear();
  layout.InputItem().SetText(u"");
  icons_.clear();
  layout.InputItem().OnTextEntered = [this](const WideString& text) {
    handled_ = true;
    if (selector_) selector_->QuickInput(text);
  };
  // Most-used entries never show a description or a tip.
  for (TAction* action : content.MostUsed) layout.MostUsedItems().Add(MakeEntry(*action, false, false));
  for (TAction* action : content.Actions) layout.ActionItems().Add(MakeEntry(*action, descriptions_, tips_));

  TSelectorMeasures measures;
  {
    // A throwaway entry with a one-word caption and description yields the cell height. Its
    // description follows the same setting as the real entries.
    TRichMenuItem sample;
    sample.SetCaption(u"Sample");
    sample.SetDescription(u"Sample");
    sample.SetShowDescription(descriptions_);
    measures.cellHeight = sample.Control().PreferredSize().cy;
  }
  for (size_t i = 0; i < kSelectorLabels.size(); ++i)
    measures.labels[i] = MeasureRichLabel(TRichBoxLabel::TStyle::Section, kSelectorLabels[i]);

  IRichBoxHost& host = manager->Host();
  const TRichPoint cursor = host.CursorPos();
  const TRichRect workArea = host.WorkAreaAt(cursor);
  // With AtCursor the cursor is passed as the anchor; otherwise nullopt leaves the position to the
  // layout.
  const TSelectorPlacement placement =
      layout.Arrange(settings, content.CandidatesGiven, measures, workArea,
                     content.AtCursor ? std::optional<TRichPoint>(cursor) : std::nullopt);

  TRichBoxWindowWin* box = BoxWindowOf(layout.Box());
  if (!box) throw Exception(u"The action selector can't open: its box has no window.");
  std::vector<TRichBoxLabel> labels;
  labels.push_back({TRichBoxLabel::TStyle::Title, kSelectorTitle, placement.title});
  for (size_t i = 0; i < placement.labels.size(); ++i)
    if (placement.labels[i]) labels.push_back({TRichBoxLabel::TStyle::Section, kSelectorLabels[i], *placement.labels[i]});
  box->SetLabels(std::move(labels));
  // Reassigned on every show. BoxHidden decides whether the hide counts as a dismissal.
  box->OnHidden = [this] { BoxHidden(); };
  layout.Box().ShowAt(placement.position);
}

}  // namespace quillora
