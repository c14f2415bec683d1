// ReferenceWriter: writes a reference as a CGATS.17 file in printed order (the ".ref" file
// saved next to a target).
#pragma once

#include <string>

class ReferenceFileData;

// Writes `data` to `path` through the lcms2 IT8 writer; `userData` goes to the lcms2
// context. Rows follow `printOrder` (file order when it is empty); a position without a set
// gets a filler row that is not added to the model, with a sample ID above every set's and
// the range of those IDs in the header (EmptyPositions.h). With `findByIndex` the set of a
// position is looked up by its index (index + 1) instead of its place in the list.
// Sets whose index is unset (-1) receive newID = position + 1. The file is replaced in one
// rename, so a failed write leaves an existing file at `path` untouched.
// False when a property cannot be set, there is nothing to describe the rows with, fillers
// have no SAMPLE_ID field to be told apart by, or the file cannot be saved.
// `reason`, when given, receives why a write failed, with the system's text or lcms2's
// message where there is one.
bool WriteReferenceFile(ReferenceFileData& data, void* userData, const char* path, bool findByIndex,
                        std::string* reason = nullptr);

// A text as a property value between double quotes that CGATS readers (the IT8 parser,
// ArgyllCMS) read back whole: they end the value at the next quote and the header at a line
// end, which writers do not escape, so quotes become apostrophes and tabs and line ends
// blanks.
std::string CgatsPropertyText(std::string text);
