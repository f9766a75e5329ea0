/*
 * Parses the nvtree command line and runs one of three commands: dumping a tree file as text,
 * converting it to another format, or listing a clip store. RunNvTree turns each outcome into an
 * exit status: 0 on success, 2 for bad arguments or an unknown format, and 1 when an Exception or
 * std::exception escapes, with its message written to err.
 */
#include "tools/nvtree/nvtree_command.h"

#include "framework/exception.h"
#include "persistence/tree_factory.h"
#include "tools/nvtree/clip_listing.h"
#include "tools/nvtree/tree_conversion.h"
#include "tools/nvtree/tree_text_dump.h"

namespace quillora {

namespace {

constexpr char kUsage[] =
    "usage: nvtree dump FILE\n"
    "       nvtree convert --to binary|xml|singlezip IN OUT\n"
    "       nvtree clips STORE_FOLDER\n"
    "Prints a name-value tree file of any format as indented text, or writes it in another format.\n"
    "Values cross to and from XML as hexadecimal raw data.\n";

int Dump(const WideString& file, std::ostream& out) {
  // The format is detected apart from opening, so the dump can print it and tell DumpTreeAsText
  // whether the source is XML.
  const std::string format = DetectNameValueTreeFormat(file);
  const INameValueTreePtr tree = OpenNameValueTree(file);
  out << "format " << format << "\n" << DumpTreeAsText(*tree, format == "xml");
  return 0;
}

int Convert(const std::string& targetFormat, const WideString& input, const WideString& output) {
  const std::string sourceFormat = DetectNameValueTreeFormat(input);
  const INameValueTreePtr source = OpenNameValueTree(input);
  INameValueTreePtr target;
  try {
    target = ConvertTree(*source, sourceFormat, targetFormat);
  } catch (const Exception& error) {
    // Only errors from the conversion itself are rethrown naming the input file; errors from
    // opening and saving propagate unchanged.
    RethrowNamingFile(error, input);
  }
  // The output is written only after the whole tree has converted, so a failed conversion leaves
  // no output file.
  target->SaveToFile(output);
  return 0;
}

}  // namespace

int RunNvTree(const std::vector<WideString>& arguments, std::ostream& out, std::ostream& err) {
  try {
    if (arguments.size() == 2 && arguments[0] == u"dump") return Dump(arguments[1], out);
    if (arguments.size() == 2 && arguments[0] == u"clips") {
      ListClipStore(arguments[1], out);
      return 0;
    }
    if (arguments.size() == 5 && arguments[0] == u"convert" && arguments[1] == u"--to") {
      // The format word must match exactly, in lower case, after conversion to UTF-8.
      const std::string format = WideToUtf8(arguments[2]);
      if (format == "binary" || format == "xml" || format == "singlezip")
        return Convert(format, arguments[3], arguments[4]);
      err << "nvtree: unknown format '" << format << "': use binary, xml or singlezip\n";
      return 2;
    }
    if (arguments.size() == 1 && (arguments[0] == u"--help" || arguments[0] == u"-h")) {
      out << kUsage;
      return 0;
    }
    err << kUsage;
    return 2;
  } catch (const Exception& error) {
    err << "nvtree: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << "nvtree: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace quillora
