// Places a reference's sets on a page as the session does: the core's placement for the
// page's settings and order flags, its print order written into the reference, and the
// painter's grid built from it.
#pragma once

#include "PatchPlacement.h"
#include "ReferenceFileData.h"
#include "PagePainter.h"
#include "TargetPage.h"

inline PatchPlacement placeSets(PagePainter &painter, ReferenceFileData *data, int orderFlags)
{
    const PatchPlacement placement = PatchPlacement::compute(painter.settings(), *data, orderFlags);
    placement.applyPrintOrder(*data);
    painter.setupPatches(data, placement);
    return placement;
}

inline PatchPlacement placeSets(TargetPage &page, ReferenceFileData *data, int orderFlags)
{
    const PatchPlacement placement = PatchPlacement::compute(*page.targetSettings(), *data, orderFlags);
    placement.applyPrintOrder(*data);
    page.setupPatches(data, placement);
    return placement;
}
