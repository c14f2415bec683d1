// EmptyPositions: the filler rows of a target's saved reference.
//
// A saved reference lists one row per position of the target's pages, row by row over the
// pages, up to the last position that holds a patch. A position the placement leaves empty
// before that one (the end of a last page filled column by column, or mirrored) gets a
// filler row with paper values and the position's cell name. The writer gives the fillers
// sample IDs above every printed set's and names their range in the header keyword
// EMPTY_SAMPLE_IDS ("first-last"). Files written before the keyword gave a filler the ID
// position + 1, which can repeat a printed set's ID; their fillers are recognised by that
// ID, their cell name and their paper values when the caller knows how many patches are
// printed.
//
// Glossary: position = row of the file; printed count = the patches the target prints (the
// target definition's patch count, a job's GRID count); page grid = columns x rows.
#pragma once

#include <string>
#include <vector>

class ReferenceFileData;

namespace EmptyPositions
{
inline constexpr char kKeyword[] = "EMPTY_SAMPLE_IDS";

// Property value for the filler IDs first..last.
std::string RangeText(int first, int last);

// Marks the filler rows of `file` in `empty` (one flag per set, in file order).
// `printedCount` is the number of printed patches when the caller knows it, else -1;
// `columns` x `rows` is the page grid (only the names of fillers in files without the
// keyword need it). False, with the reason in `reason`, when the keyword does not read or
// does not fit the file, when the rows left over do not make `printedCount`, or when a file
// without the keyword holds more rows than `printedCount` and its fillers cannot be told
// from its patches.
bool Find(const ReferenceFileData& file, int columns, int rows, int printedCount, std::vector<bool>& empty,
          std::string& reason);
}
