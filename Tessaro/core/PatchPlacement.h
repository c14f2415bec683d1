// PatchPlacement: where every set of the reference goes on the pages of the target, for
// the order options (row by row or column by column, mirrored left-right or top-bottom),
// and the reference's print order that follows from it. The page painter builds its grid
// from a placement and the page writers look the sets up in it; none of them decides a
// position.
//
// Glossary: position = (col, row) with rows counted on across the pages (row r of page p
// is p x patchesY + r); slot = col + patchesX x row, the index into the print order and
// into the grid's flat patch list; per page = patchesX x patchesY slots.
#pragma once

#include <vector>

class ReferenceFileData;
class ReferenceFileSet;
class TargetSettings;

// Order flags, as the main window hands them to the page (orderFlags).
enum PatchOrderFlag {
    RowByRow = 1,
    ColumnByColumn = 2,
    MirrorLeftRight = 4,
    MirrorTopBottom = 8,
};

// One set at its position.
struct PlacedSet
{
    int index = 0; // i: the set's rank in the placing order; with a verification frame, its position in the
                   // reference's list; -1 for none
    ReferenceFileSet *set = nullptr; // null when the reference has no set there (not owned)
    int col = 0;
    int row = 0; // counted over all pages
};

class PatchPlacement
{
public:
    PatchPlacement() = default;

    // The order flags of the record's order options.
    static int orderFlags(const TargetSettings &settings);

    // Places the first `patchCount` sets of `reference` for the record's patchesX,
    // patchesY and numberOfPages and the given order flags. When the reference holds a
    // named layout with rows, sets come in that layout's order ("QUORVANE - Horizontal
    // (default)"), otherwise in the file's order.
    static PatchPlacement compute(const TargetSettings &settings, ReferenceFileData &reference, int orderFlags);

    // Writes the print order of this placement into `reference`: a table of
    // ceil(patchCount / perPage) x perPage slots, each holding the rank i placed there.
    void applyPrintOrder(ReferenceFileData &reference) const;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int pages() const { return m_pages; }
    int orderFlags() const { return m_flags; }
    const std::vector<PlacedSet> &placed() const { return m_placed; }
    bool isEmpty() const { return m_placed.empty(); }

    // Size of the print order table (0 when there is nothing to place).
    long printOrderSize() const { return m_printOrderSize; }

    // The set at (col, row) of page `page` (1-based); row may run past the page's last
    // row into the next page, as a flat slot index does. Null for an empty or outside slot.
    const ReferenceFileSet *setAt(int page, int col, int row) const;
    // Whether (col, row) of `page` is a slot of the target's pages (placed or empty).
    bool hasSlot(int page, int col, int row) const;
    // The first placed set in slot order; null when none is placed.
    const ReferenceFileSet *firstSet() const;

private:
    struct Cell
    {
        int col = 0;
        int row = 0; // counted over all pages
    };
    // The cell of the i-th place of the order options.
    Cell cellAt(long i) const;
    // Whether (col, row) is an outer cell of its page, where a verification frame goes.
    bool isFrameCell(int col, int row) const;
    void place(const PlacedSet &placed);
    void placeInsideFrame(ReferenceFileData &reference);
    long slotIndex(int page, int col, int row) const;

    int m_columns = 0;
    int m_rows = 0;
    int m_pages = 0;
    int m_flags = RowByRow;
    long m_printOrderSize = 0;
    std::vector<PlacedSet> m_placed;
    std::vector<const ReferenceFileSet *> m_slots; // pages x columns x rows, flat
};
