// Loads and saves a tree of 100,000 pairs in every format and prints each time as a ratio
// to a baseline measured in the same run: memcpy of the same bytes for the binary format,
// zlib alone on the same bytes for the single-zip format.
//   tree_formats_bench [--quick]   (--quick: a small tree, to check that it runs)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "persistence/binary_tree.h"
#include "persistence/single_zip_tree.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

// Pairs of the kinds the program stores: integers, short commands, UTF-16 captions, stamps.
void FillTree(INameValueTree& tree, int nodes, int pairsPerNode) {
  for (int n = 0; n < nodes; ++n) {
    INameValueNodePtr node = tree.CreateNode();
    node->SetName("item");
    for (int p = 0; p < pairsPerNode; ++p) {
      const std::string name = "Property" + std::to_string(p);
      const int kind = (n + p) % 10;
      if (kind < 4) {
        PutInt(tree, node, name, n * 1000 + p);
      } else if (kind < 7) {
        PutString(tree, node, name, "cmd-" + std::to_string(n) + "-" + std::to_string(p) + "-abcdefghij");
      } else if (kind < 9) {
        PutWideString(tree, node, name, u"Caption \u00e9\u00e8 number " + Utf8ToWide(std::to_string(n * p)) + u" text");
      } else {
        PutInt64(tree, node, name, int64_t{n} << 33 | p);
      }
    }
    tree.GetRoot()->AddNode(node);
  }
}

// The best of several runs; prepare and cleanup run outside the timed part (making fresh
// trees and streams, freeing what a run produced).
double BestSeconds(int runs, const std::function<void()>& work, const std::function<void()>& prepare = [] {},
                   const std::function<void()>& cleanup = [] {}) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    cleanup();
    best = std::min(best, elapsed.count());
  }
  return best;
}

// Saves a tree into a memory stream reused between runs, so that its memory is as ready
// as memcpy's target.
double SaveSeconds(int runs, INameValueTree& tree) {
  TMemoryStream stream;
  return BestSeconds(runs, [&] { tree.SaveToStream(stream); }, [&] { stream.Seek(0); });
}

// Loads a document into fresh trees; freeing them is not part of loading.
template <class MakeTree>
double LoadSeconds(int runs, const std::vector<uint8_t>& document, MakeTree makeTree) {
  INameValueTreePtr tree;
  TMemoryStream stream;
  return BestSeconds(
      runs, [&] { tree->LoadFromStream(stream); },
      [&] {
        tree = makeTree();
        stream = TMemoryStream(document);
      },
      [&] { tree.reset(); });
}

void Report(const char* what, double seconds, double baseline, const char* baselineName) {
  std::printf("%-22s %10.3f ms   %7.2fx %s\n", what, seconds * 1e3, seconds / baseline, baselineName);
}

std::vector<uint8_t> SaveBytes(INameValueTree& tree) {
  TMemoryStream stream;
  tree.SaveToStream(stream);
  return stream.TakeBytes();
}

int Run(bool quick) {
  const int nodes = quick ? 10 : 1000;
  const int pairsPerNode = 100;
  const int runs = quick ? 1 : 7;
  volatile size_t sink = 0;

  TBinaryNameValueTree binary;
  FillTree(binary, nodes, pairsPerNode);
  const std::vector<uint8_t> document = binary.SaveToBytes();
  std::printf("tree: %d pairs in %d nodes, binary document %zu bytes\n\n", nodes * pairsPerNode, nodes,
              document.size());

  std::vector<uint8_t> copy(document.size());
  const double memcpyTime = BestSeconds(runs * 3, [&] {
    std::memcpy(copy.data(), document.data(), document.size());
    sink = sink + copy[copy.size() / 2];
  });
  Report("memcpy", memcpyTime, memcpyTime, "memcpy");
  Report("binary save", SaveSeconds(runs, binary), memcpyTime, "memcpy");
  Report("binary load", LoadSeconds(runs, document, [] { return std::make_shared<TBinaryNameValueTree>(); }),
         memcpyTime, "memcpy");

  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(document.size())));
  uLongf packedSize = 0;
  const double zlibSave = BestSeconds(runs, [&] {
    packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, document.data(), static_cast<uLong>(document.size()), Z_DEFAULT_COMPRESSION);
  });
  const double zlibLoad = BestSeconds(runs, [&] {
    uLongf size = static_cast<uLongf>(copy.size());
    uncompress(copy.data(), &size, packed.data(), packedSize);
    sink = sink + size;
  });
  TSingleZipNameValueTree zipped;
  FillTree(zipped, nodes, pairsPerNode);
  const std::vector<uint8_t> archive = SaveBytes(zipped);
  std::printf("\nsingle-zip archive %zu bytes (zlib alone %lu bytes)\n", archive.size(),
              static_cast<unsigned long>(packedSize));
  Report("zlib alone compress", zlibSave, zlibSave, "zlib alone");
  Report("single-zip save", SaveSeconds(runs, zipped), zlibSave, "zlib alone");
  Report("zlib alone uncompress", zlibLoad, zlibLoad, "zlib alone");
  Report("single-zip load", LoadSeconds(runs, archive, [] { return std::make_shared<TSingleZipNameValueTree>(); }),
         zlibLoad, "zlib alone");

#ifdef _WIN32
  INameValueTreePtr xml = CreateNameValueTree("xml");
  FillTree(*xml, nodes, pairsPerNode);
  const std::vector<uint8_t> xmlDocument = SaveBytes(*xml);
  std::printf("\nxml document %zu bytes (no target; for comparison with the binary format)\n", xmlDocument.size());
  Report("xml save", SaveSeconds(runs, *xml), memcpyTime, "memcpy");
  Report("xml load", LoadSeconds(runs, xmlDocument, [] { return CreateNameValueTree("xml"); }), memcpyTime, "memcpy");
#endif
  return sink == 0xFFFFFFFF ? 1 : 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) { return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
