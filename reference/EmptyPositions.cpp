// EmptyPositions: finding the filler rows of a saved reference (see EmptyPositions.h).
#include "EmptyPositions.h"

#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace
{
// Succeeds only when the whole span [from, to) is one integer. An empty span fails before parsing,
// and trailing text such as "12x" leaves ptr short of `to`.
bool ReadInt(const std::string& text, std::size_t from, std::size_t to, int& out)
{
    if (from >= to)
        return false;
    const auto result = std::from_chars(text.data() + from, text.data() + to, out);
    return result.ec == std::errc() && result.ptr == text.data() + to;
}

// "first-last" with 1 <= first <= last.
bool ReadRange(const std::string& text, int& first, int& last)
{
    // Searching from index 1 keeps a leading '-' with the first number. "3-5" splits into 3 and 5.
    // "-2-4" reads first as -2, which the first >= 1 test rejects, and "5-3" fails first <= last.
    const std::size_t dash = text.find('-', 1);
    return dash != std::string::npos && ReadInt(text, 0, dash, first) && ReadInt(text, dash + 1, text.size(), last) &&
           first >= 1 && first <= last;
}

bool AllEqual(const double* values, int count, double wanted)
{
    // Written as !(a == b) so that a NaN value counts as not equal and is never taken for paper.
    for (int i = 0; i < count; ++i)
        if (!(values[i] == wanted))
            return false;
    return true;
}

// Paper values as the writer gives a filler: RGB white, no ink, no Lab.
bool HoldsPaper(const ReferenceFileData& file, const ReferenceFileSet& set)
{
    // A file with no RGB, CMYK or extra channels has no paper values to compare, so none of its
    // rows can pass as a filler.
    if (!file.isRGB && !file.isCMYK && file.extraChannelCount <= 0)
        return false;
    if (file.isRGB && !AllEqual(set.GetValuesRGB(), 3, 255.0))
        return false;
    if (file.isCMYK && !AllEqual(set.GetValuesCMYK(), 4, 0.0))
        return false;
    // At most kMaxChannels extra values are compared, even when the file declares more channels.
    if (file.extraChannelCount > 0 &&
        !AllEqual(set.GetValuesNColor(), std::min(file.extraChannelCount, ReferenceFileData::kMaxChannels), 0.0))
        return false;
    // A file without Lab passes here; with Lab, all three values must be 255.
    return !file.hasLab || AllEqual(set.GetValuesLAB(), 3, 255.0);
}

// Only n == 1 takes the singular, so Count(0, "set", "sets") gives "0 sets".
std::string Count(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}   // namespace

std::string EmptyPositions::RangeText(int first, int last) { return std::to_string(first) + "-" + std::to_string(last); }

bool EmptyPositions::Find(const ReferenceFileData& file, int columns, int rows, int printedCount,
                          std::vector<bool>& empty, std::string& reason)
{
    const int n = file.GetSetCount();
    // The flags are sized and cleared before any check, so the caller gets one flag per set even
    // when Find fails.
    empty.assign(static_cast<std::size_t>(n), false);
    reason.clear();
    if (const std::optional<std::string> keyword = file.HeaderProperty(kKeyword)) {
        const std::string& value = *keyword;
        int first = 0;
        int last = 0;
        if (!ReadRange(value, first, last)) {
            reason = std::string("its header line ") + kKeyword + " \"" + value + "\" is not a range of sample IDs";
            return false;
        }
        // One slot per ID of the range ("101-104" gives four), used to catch an ID that two rows
        // share.
        std::vector<bool> seen(static_cast<std::size_t>(last - first) + 1, false);
        for (int i = 0; i < n; ++i) {
            const int id = file.GetSet(i)->GetIndex();
            // A row whose ID lies outside the range is a printed set and stays unmarked.
            if (id < first || id > last)
                continue;
            if (seen[static_cast<std::size_t>(id - first)]) {
                reason = "the empty position with sample ID " + std::to_string(id) + " is listed twice";
                return false;
            }
            seen[static_cast<std::size_t>(id - first)] = true;
            empty[static_cast<std::size_t>(i)] = true;
        }
        const long marked = std::count(empty.begin(), empty.end(), true);
        // Every ID of the range must occur once. With "101-104" and only three such rows, marked
        // is 3, not 4, and Find fails. The count is taken in long.
        if (marked != static_cast<long>(last) - first + 1) {
            reason = std::string("its header names the empty positions ") + value + ", but " +
                     Count(marked, "row has", "rows have") + " such a sample ID";
            return false;
        }
        // With the keyword, the printed count is checked only when the caller knows it (>= 0).
        if (printedCount >= 0 && n - marked != printedCount) {
            reason = "it holds " + Count(n, "set", "sets") + ", " + Count(marked, "empty position", "empty positions") +
                     " among them, which leaves " + std::to_string(n - marked) + " printed patches, not " +
                     std::to_string(printedCount);
            return false;
        }
        return true;
    }
    // Without the keyword, an unknown count or exactly one set per patch means there are no
    // fillers, and every flag stays false.
    if (printedCount < 0 || n == printedCount)
        return true;
    // Fillers only add rows, so fewer sets than patches cannot be explained.
    if (n < printedCount) {
        reason = "it holds " + Count(n, "set", "sets") + " for " + std::to_string(printedCount) + " printed patches";
        return false;
    }
    // A file saved before the keyword: its fillers carry the position's ID and name.
    long found = 0;
    // A filler of an older file has ID i + 1 (row 0 has ID 1), the cell name PositionName gives
    // for row i in the columns x rows grid, and paper values.
    for (int i = 0; i < n; ++i) {
        const ReferenceFileSet& set = *file.GetSet(i);
        if (set.GetIndex() == i + 1 && ReferenceFileData::PositionName(i, columns, rows) == set.GetName() &&
            HoldsPaper(file, set)) {
            empty[static_cast<std::size_t>(i)] = true;
            ++found;
        }
    }
    // Exactly n - printedCount rows must match. For 100 sets and 96 patches that is 4; 3 or 5
    // lookalikes fail.
    if (found != n - printedCount) {
        reason = "it holds " + Count(n, "set", "sets") + " for " + std::to_string(printedCount) +
                 " printed patches, and the " + std::to_string(n - printedCount) +
                 " empty positions cannot be told from the patches (" + Count(found, "row looks", "rows look") +
                 " like an empty position)";
        // The flags are cleared so that a failed guess leaves no partial marks behind.
        empty.assign(static_cast<std::size_t>(n), false);
        return false;
    }
    return true;
}
