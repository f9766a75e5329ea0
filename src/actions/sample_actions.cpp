/*
 * Holds a fixed table of starter text actions and turns each one into a new substitute-text action
 * appended to a list. ShouldMakeSampleActions decides whether a start may add them at all.
 */
#include "actions/sample_actions.h"

#include <memory>

#include "actions/action_types.h"

namespace quillora {

const std::vector<TSampleAction>& SampleActions() {
  // The table is built once, on the first call, and lives until the program ends, so the returned
  // reference stays valid.
  static const std::vector<TSampleAction> actions = {
      {"sig", u"Best regards,\r\nAnn Example", u"Signature", TParameterMode::None},
      {"addr", u"Ann Example\r\n1 Main Street\r\nSpringfield", u"Postal address", TParameterMode::None},
      {"hi", u"Hello %1, nice to hear from you!", u"Greeting: type hi and a name", TParameterMode::Optional},
      {"thx", u"Thank you for your message.", u"Thanks", TParameterMode::None},
  };
  return actions;
}

bool ShouldMakeSampleActions(bool databaseExists, bool backupExists) { return !databaseExists && !backupExists; }

void AddSampleActions(TActionList& list) {
  for (const TSampleAction& sample : SampleActions()) {
    auto action = std::make_unique<TActionSubstituteText>();
    action->NewIdentity();
    action->SetCommand(sample.Command);
    action->SetText(sample.Text);
    action->SetDescription(sample.Description);
    action->SetParameterMode(sample.Parameters);
    action->MarkModified();
    // The list takes ownership here, and the moved-from local pointer is empty afterwards.
    list.Add(std::move(action));
  }
}

}  // namespace quillora
