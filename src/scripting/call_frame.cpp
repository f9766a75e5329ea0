/*
 * Builds a member call's argument values in three passes over one slot per fixed parameter:
 * positional arguments fill slots in order, named ones fill the slot their id gives, and optional
 * parameters fill each slot still empty with their default. Every value goes through
 * ConvertArgument, which turns a type failure into a message naming the position and both types.
 */
#include "scripting/call_frame.h"

#include "scripting/type_info.h"

namespace quillora {

namespace {

TScriptVariant ConvertArgument(const TVariantData& value, uint32_t declared, size_t position) {
  const auto base = static_cast<TVarType>(declared & kVtTypeMask);
  try {
    // An untyped or variant parameter takes the value as it is.
    if (base == kVtEmpty || base == kVtVariant) return TScriptVariant::CopyOf(value);
    // An array parameter takes arrays of its element type only.
    return TScriptVariant::CopyOf(value).ConvertedTo(static_cast<TVarType>(declared & (kVtTypeMask | kVtArray)));
  } catch (const ETypeMismatch&) {
    throw ETypeMismatch("Parameter Mismatch of " + std::to_string(position) + "\r\nRequire " +
                        VariantTypeName(static_cast<TVarType>(declared)) + " but found " +
                        VariantTypeName(Dereferenced(value).vt));
  }
}

}  // namespace

bool IsMissingArgument(const TVariantData& value) {
  return value.vt == kVtError && value.scode == kDispEParamNotFound;
}

const TScriptVariant& TCallFrame::Arg(size_t index) const {
  if (index >= args_.size()) throw Exception("The call has no argument " + std::to_string(index) + ".");
  return args_[index];
}

THResult TCallFrame::Build(const TTypeInfoParameted& member, const TDispParams& params, bool useNamed,
                           TCallFrame& frame, uint32_t* argErr) {
  frame.args_.clear();
  frame.rest_.clear();
  if (params.cNamedArgs > params.cArgs || (params.cArgs > 0 && params.rgvarg == nullptr) ||
      (useNamed && params.cNamedArgs > 0 && params.rgdispidNamedArgs == nullptr))
    return kDispEBadParamCount;
  const size_t fixed = member.FixedCount();
  const uint32_t named = useNamed ? params.cNamedArgs : 0;
  const uint32_t positional = params.cArgs - named;
  std::vector<TScriptVariant> slots(fixed);
  std::vector<bool> filled(fixed, false);

  for (uint32_t j = 0; j < positional; ++j) {
    // With cArgs 3 and one named argument, the positional ones are rgvarg[2] then rgvarg[1], and
    // the named one is rgvarg[0].
    const uint32_t index = params.cArgs - 1 - j;  // arguments arrive in reverse order
    const TVariantData& value = params.rgvarg[index];
    if (j < fixed) {
      // A left-out argument leaves its slot unfilled, so the default pass gives it the parameter's
      // default or fails when the parameter is required.
      if (IsMissingArgument(value)) continue;
      // argErr is set before the conversion, so when the conversion raises it still names the
      // failing argument.
      if (argErr) *argErr = index;
      slots[j] = ConvertArgument(value, member.Param(j).Type, j);
      filled[j] = true;
    } else if (member.HasRest()) {
      if (argErr) *argErr = index;
      frame.rest_.push_back(ConvertArgument(value, member.Params.back()->Type, j));
    }
    // Surplus arguments of a member without a rest parameter are not looked at.
  }

  for (uint32_t k = 0; k < named; ++k) {
    const int32_t id = params.rgdispidNamedArgs[k];
    // A named id outside the fixed parameters is refused, as is one whose slot an earlier argument
    // already filled.
    if (id < 0 || static_cast<size_t>(id) >= fixed || filled[static_cast<size_t>(id)]) {
      if (argErr) *argErr = k;
      return kDispEParamNotFound;
    }
    if (argErr) *argErr = k;
    slots[static_cast<size_t>(id)] = ConvertArgument(params.rgvarg[k], member.Param(static_cast<size_t>(id)).Type, id);
    filled[static_cast<size_t>(id)] = true;
  }

  for (size_t slot = 0; slot < fixed; ++slot) {
    if (filled[slot]) continue;
    const TTypeInfoParam& param = member.Param(slot);
    // A required parameter with no argument fails the whole call, and the frame keeps its cleared
    // lists.
    if (!param.HasFlag(kTiOptional)) return kDispEBadParamCount;
    slots[slot] = ConvertArgument(param.DefaultValue, param.Type, slot);
  }
  frame.args_ = std::move(slots);
  return kSOk;
}

}  // namespace quillora
