#pragma once
// Two kinds of damage in a compound file's directory, mended from the file's bytes before the
// system's structured storage opens it.
//
// Names: a directory entry holds its name as up to 32 UTF-16 characters and, beside it, the
// name's length in bytes with the terminating zero. Renaming an element to a shorter name under
// some implementations of structured storage keeps the old length, so the entry reads as the
// new name followed by zero characters ("sindexstream" + u'\0'), and readers that compare names
// with their recorded length miss it. Earlier versions of this program renamed the database's
// records into place and so left such names.
//
// Freed streams: deleting or shrinking a stream frees its sectors in the allocation table
// before its directory entry says so. A program killed in between leaves an entry that still
// claims sectors the table lists as free; once they are given to another stream, deleting the
// entry again frees that stream's sectors too. Such an entry is emptied (no sectors, size 0):
// what it held is gone anyway.
//
// A directory whose tree of elements links an entry twice (a crash in the middle of linking or
// unlinking one) is not mended: it is reported, since the next change around that entry loses
// whole branches of the tree.
#include <cstddef>

#include "framework/stream.h"

namespace quillora {

struct TCompoundFileMends {
  size_t Names = 0;    // entries whose recorded name length was set to the name's real length
  size_t Streams = 0;  // stream entries emptied because the table had freed their sectors
  bool TreeDamaged = false;  // the directory's tree links an entry twice; nothing was mended
};

// Mends both kinds of damage in place. A file that is not a compound file, or whose header or
// tables don't hold together, is left alone (nothing mended): opening it reports what is wrong.
// An entry that its tree doesn't reach is left alone as well: the storage doesn't see it.
// Throws only when the file can't be written.
TCompoundFileMends MendCompoundFile(TStream& file);

}  // namespace quillora
