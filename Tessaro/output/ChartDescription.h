// ChartDescription: a saved target described for ArgyllCMS, written beside its page files.
// The ".ti1" (CTI1) is the chart in the form of targen's first table, for fakeread
// (printtarg, which wants targen's further tables, has no part: the target's pages are
// printed); the ".ti2" (CTI2) adds what chartread needs to read the printed chart patch by
// patch (chartread -p). Both list the same patches: the rows of the target's saved
// reference in printed order, without the filler rows of its empty positions
// (EmptyPositions.h); the verification patches of a frame are printed and measured, so
// they stay.
//
// ArgyllCMS names RGB and CMYK device values (RGB_R ..., CMYK_C ...), both in per cent; its
// names for further inks are letters of its own colorant table, which the free ink names of
// a reference do not map onto, so a target with inks beyond CMYK gets no description.
//
// Glossary (ArgyllCMS's terms): location = SAMPLE_LOC, the cell a patch is printed in as the
// page labels it: page, row letters, column ("2B12"); pass = one row of a page's patches,
// steps = its patches; strip = the passes of one sheet (page). chartread reads the cells in
// file order (the printed order) unless every location reads as its own strip and patch
// names, which these do not.
#pragma once

#include <string>
#include <vector>

class ReferenceFileData;

class ChartDescription
{
public:
    // The device values of the page files, as ArgyllCMS names them.
    enum class Colorants {
        None,
        Rgb,
        Cmyk
    };

    struct Patch
    {
        int id = 0;            // SAMPLE_ID
        std::string location;  // SAMPLE_LOC
        double device[4] = {}; // per cent: R, G, B or C, M, Y, K
    };

    // What the page files of `reference` print: DCS plates take its CMYK first, TIFF and PDF
    // pages its RGB first (the page writers' order); None when they print inks beyond CMYK
    // or no RGB or CMYK at all.
    static Colorants printedColorants(const ReferenceFileData &reference, bool dcs);
    // The inks of a target whose colorants are None, for saying why it has no description.
    static int inkCount(const ReferenceFileData &reference);

    // Takes the header, the printed patches and their locations from `saved`, the target's
    // reference as the save wrote it (one row per position of pages of `columns` x `rows`,
    // row by row over the pages). The sample IDs are the saved reference's, so a measurement
    // pairs with it by ID; when they are not distinct positive numbers (a reference's own
    // IDs kept, which chartread would take as padding at 0), the patches are numbered 1, 2,
    // ... in printed order. False with the reason when `saved` lacks the colorants' values
    // or its empty positions do not read.
    bool takeSavedReference(const ReferenceFileData &saved, Colorants colorants, int columns, int rows,
                            std::string &reason);

    // The file texts.
    std::string cti1() const;
    std::string cti2() const;

    std::string descriptor;
    std::string originator;
    std::string created;
    Colorants colorants = Colorants::None;
    int columns = 0; // patches of a page's row: chartread's steps in a pass
    int rows = 0;    // rows of a page: its passes in a strip
    std::vector<Patch> patches;

private:
    // The file with `identifier` and the further keyword lines `keywords`.
    std::string text(const char *identifier, const std::string &keywords) const;
};
