// Builds without the system's XML engine (the native test build) have no XML trees.
#include "framework/exception.h"
#include "persistence/tree_factory.h"

namespace quillora {

INameValueTreePtr CreateXmlNameValueTree() {
  throw Exception(u"The \"xml\" tree format needs the system's XML engine, which this build lacks.");
}

}  // namespace quillora
