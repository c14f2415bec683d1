// The chart descriptions of a saved target for ArgyllCMS (see ChartDescription.h).
//
// The text follows what targen and printtarg write: the identifier line, quoted keyword
// values, fields and values separated by blanks, quoted locations. Every keyword is one
// ArgyllCMS defines, so no KEYWORD line declares one.
#include "ChartDescription.h"

#include "DecimalText.h"
#include "EmptyPositions.h"
#include "ReferenceFileData.h"
#include "ReferenceWriter.h"
#include "Units.h"

#include <algorithm>
#include <set>

namespace {

// A keyword value between double quotes.
std::string Quoted(const std::string &text) { return '"' + CgatsPropertyText(text) + '"'; }

// Per cent with the saved reference's four decimals (finer than a 16-bit device step).
std::string Percent(double value)
{
    return DecimalText::Fixed(value, 4);
}

} // namespace

ChartDescription::Colorants ChartDescription::printedColorants(const ReferenceFileData &reference, bool dcs)
{
    const bool inks = reference.extraChannelCount > 0;
    if (dcs ? reference.isCMYK : !reference.isRGB)
        return reference.isCMYK && !inks ? Colorants::Cmyk : Colorants::None;
    // DCS plates of a reference without CMYK are those of its inks, when it has any.
    return reference.isRGB && !(dcs && inks) ? Colorants::Rgb : Colorants::None;
}

int ChartDescription::inkCount(const ReferenceFileData &reference)
{
    return (reference.isCMYK ? 4 : 0) + std::max(0, reference.extraChannelCount);
}

bool ChartDescription::takeSavedReference(const ReferenceFileData &saved, Colorants kind, int pageColumns, int pageRows,
                                          std::string &reason)
{
    reason.clear();
    if (kind == Colorants::None || (kind == Colorants::Rgb && !saved.isRGB) ||
        (kind == Colorants::Cmyk && !saved.isCMYK)) {
        reason = kind == Colorants::Cmyk  ? "the saved reference has no CMYK values"
                 : kind == Colorants::Rgb ? "the saved reference has no RGB values"
                                          : "ArgyllCMS has no names for the target's inks";
        return false;
    }
    std::vector<bool> empty;
    std::string why;
    if (!EmptyPositions::Find(saved, pageColumns, pageRows, -1, empty, why)) {
        reason = "the empty positions of the saved reference do not read: " + why;
        return false;
    }

    descriptor = saved.descriptor;
    originator = saved.originator;
    created = saved.created;
    colorants = kind;
    columns = pageColumns;
    rows = pageRows;
    patches.clear();
    std::set<int> ids;
    bool ownIds = true;
    for (int q = 0; q < saved.GetSetCount(); ++q) {
        if (empty[static_cast<std::size_t>(q)])
            continue;
        const ReferenceFileSet &set = *saved.GetSet(q);
        Patch patch;
        patch.id = set.GetOldIndex();
        ownIds = ownIds && patch.id > 0 && ids.insert(patch.id).second;
        patch.location = ReferenceFileData::PositionName(q, pageColumns, pageRows);
        for (int k = 0; k < (kind == Colorants::Rgb ? 3 : 4); ++k)
            patch.device[k] =
                kind == Colorants::Rgb ? Units::PercentFromRgbLevel(set.GetValuesRGB()[k]) : set.GetValuesCMYK()[k];
        patches.push_back(std::move(patch));
    }
    if (!ownIds) {
        for (std::size_t i = 0; i < patches.size(); ++i)
            patches[i].id = static_cast<int>(i) + 1;
    }
    return true;
}

std::string ChartDescription::cti1() const
{
    return text("CTI1", std::string());
}

std::string ChartDescription::cti2() const
{
    // chartread's bookkeeping of passes (rows of `columns` patches) over strips (pages of
    // `rows` passes); its patch by patch reading goes by the patches and their locations.
    const int steps = std::max(1, columns);
    const int perStrip = std::max(1, rows);
    int passes =
        static_cast<int>((patches.size() + static_cast<std::size_t>(steps) - 1) / static_cast<std::size_t>(steps));
    std::string strips;
    do {
        const int here = std::min(passes, perStrip);
        strips += (strips.empty() ? "" : ",") + std::to_string(here);
        passes -= here;
    } while (passes > 0);
    return text("CTI2",
                "STEPS_IN_PASS " + Quoted(std::to_string(steps)) + "\nPASSES_IN_STRIPS2 " + Quoted(strips) + "\n");
}

std::string ChartDescription::text(const char *identifier, const std::string &keywords) const
{
    const bool rgb = colorants == Colorants::Rgb;
    static const char *const kRgbFields[] = {"RGB_R", "RGB_G", "RGB_B"};
    static const char *const kCmykFields[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const int channels = rgb ? 3 : 4;

    std::string out = std::string(identifier) + "\n\n";
    out += "DESCRIPTOR " + Quoted(descriptor) + "\n";
    out += "ORIGINATOR " + Quoted(originator) + "\n";
    out += "CREATED " + Quoted(created) + "\n";
    out += "COLOR_REP " + Quoted(rgb ? "RGB" : "CMYK") + "\n";
    out += keywords;
    out += "\nNUMBER_OF_FIELDS " + std::to_string(channels + 2) + "\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC";
    for (int k = 0; k < channels; ++k)
        out += std::string(" ") + (rgb ? kRgbFields[k] : kCmykFields[k]);
    out += "\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS " + std::to_string(patches.size()) + "\nBEGIN_DATA\n";
    for (const Patch &patch : patches) {
        out += std::to_string(patch.id) + " " + Quoted(patch.location);
        for (int k = 0; k < channels; ++k)
            out += " " + Percent(patch.device[k]);
        out += "\n";
    }
    out += "END_DATA\n";
    return out;
}
