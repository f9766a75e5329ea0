#pragma once
// The argument frame of one member call, built from the dispatch arguments against the
// member's parameters: positional arguments, then named ones, then each slot still empty
// filled from its own parameter's default; further positional arguments go to a rest
// parameter. Every value is converted to its parameter's type. Each call has its own frame.
#include <vector>

#include "scripting/dispatch_codes.h"
#include "scripting/variant_value.h"

namespace quillora {

class TTypeInfoParameted;

class TCallFrame {
 public:
  // S_OK with the frame filled, or DISP_E_BADPARAMCOUNT (a required argument missing) or
  // DISP_E_PARAMNOTFOUND (a named argument that is no parameter of the member, or one given
  // twice; argErr then says which). Raises for a value that can't take its parameter's type.
  // Without useNamed every argument counts as positional.
  static THResult Build(const TTypeInfoParameted& member, const TDispParams& params, bool useNamed, TCallFrame& frame,
                        uint32_t* argErr);

  // The fixed parameters' values, in declaration order.
  size_t Count() const { return args_.size(); }
  const TScriptVariant& Arg(size_t index) const;
  // The rest parameter's values in call order, each of its element type.
  const std::vector<TScriptVariant>& Rest() const { return rest_; }
  // The last index of the rest values: -1 when there are none.
  int RestHigh() const { return static_cast<int>(rest_.size()) - 1; }
  // A property's assigned value, after its index arguments.
  void AppendValue(TScriptVariant value) { args_.push_back(std::move(value)); }

 private:
  std::vector<TScriptVariant> args_;
  std::vector<TScriptVariant> rest_;
};

// A positional argument the script left out (VBScript's f(1, , 3)).
bool IsMissingArgument(const TVariantData& value);

}  // namespace quillora
