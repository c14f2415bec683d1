// Places a reference's sets on a page as the session does: the core's placement for the
// page's settings and order flags, its print order written into the reference, and the
// painter's grid built from it.
#pragma once

#include "PatchPlacement.h"
#include "ReferenceFileData.h"
// `Page` is a PagePainter or the window's TargetPage.
template <class Page>
PatchPlacement placeSets(Page &page, ReferenceFileData *data, int orderFlags)
{
    const PatchPlacement placement = PatchPlacement::compute(page.settings(), *data, orderFlags);
    placement.applyPrintOrder(*data);
    page.setupPatches(data, placement);
    return placement;
}
