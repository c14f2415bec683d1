/*
 * Pairs each printed set of a reference with one measured set. pair resets all state, uses
 * EmptyPositions to drop filler rows into m_printed, and refuses files whose device spaces differ.
 * It then tries SAMPLE_ID, SAMPLE_NAME, device values and file order, in that order, and fills
 * m_measured in step with m_printed. The two key pairings also run deviceValuesAgree. Every
 * refusal goes through fail, so measuredSets() is empty whenever pair returns false.
 */
#include "MeasurementPairing.h"

#include "DecimalText.h"
#include "EmptyPositions.h"
#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "StringUtil.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Equality needs the same RGB and CMYK flags and the same ink count, so CMYK with 2 inks is not
// the same space as plain CMYK.
struct DeviceSpace
{
    bool rgb = false;
    bool cmyk = false;
    int inks = 0;
    bool operator==(const DeviceSpace& o) const { return rgb == o.rgb && cmyk == o.cmyk && inks == o.inks; }
    bool any() const { return rgb || cmyk || inks > 0; }
};

DeviceSpace SpaceOf(const ReferenceFileData& file)
{
    DeviceSpace s;
    s.rgb = file.isRGB;
    s.cmyk = file.isCMYK;
    // A negative count becomes 0 because TupleOf uses it as an element count.
    s.inks = std::max(file.extraChannelCount, 0);
    return s;
}

// Device tuple with the tolerance of each value.
struct Tuple
{
    std::vector<double> values;
    std::vector<double> tolerance;
};

// Values are laid out as RGB, then CMYK, then inks, each with its own tolerance. CMYK with 2 inks
// gives 6 values, each with tolerance 0.2. Callers build both tuples from one space, so Same can
// rely on both being the same length.
Tuple TupleOf(const ReferenceFileSet& set, const DeviceSpace& space)
{
    Tuple t;
    if (space.rgb) {
        t.values.insert(t.values.end(), set.GetValuesRGB(), set.GetValuesRGB() + 3);
        t.tolerance.insert(t.tolerance.end(), 3, MeasurementPairing::kRgbTolerance);
    }
    if (space.cmyk) {
        t.values.insert(t.values.end(), set.GetValuesCMYK(), set.GetValuesCMYK() + 4);
        t.tolerance.insert(t.tolerance.end(), 4, MeasurementPairing::kPercentTolerance);
    }
    t.values.insert(t.values.end(), set.GetValuesNColor(), set.GetValuesNColor() + space.inks);
    t.tolerance.insert(t.tolerance.end(), static_cast<std::size_t>(space.inks), MeasurementPairing::kPercentTolerance);
    return t;
}

// Uses the tolerance of `a`. For example, 50.10 against 50.25 differs by 0.15, which is within
// 0.2, so they match. An empty tuple always matches.
bool Same(const Tuple& a, const Tuple& b)
{
    for (std::size_t k = 0; k < a.values.size(); ++k) {
        // Unset values (NaN) never match.
        if (!(std::fabs(a.values[k] - b.values[k]) <= a.tolerance[k]))
            return false;
    }
    return true;
}

std::string TupleText(const Tuple& t)
{
    std::string text;
    for (double v : t.values) {
        if (!text.empty())
            text += ' ';
        text += DecimalText::Fixed(v, 2);
    }
    return text;
}

// The key of set `i` as the reason names it.
std::string KeyOf(const ReferenceFileData& file, int i, bool byId)
{
    // IDs are compared as decimal text, and names after trimming, so " A1" and "A1" are one key.
    const ReferenceFileSet& set = *file.GetSet(i);
    return byId ? std::to_string(set.GetOldIndex()) : StringUtil::Trim(set.GetName());
}

// "17", "17 and 18", "17, 18 and 5 more".
std::string ListText(const std::vector<std::string>& items)
{
    if (items.size() == 1)
        return items[0];
    if (items.size() == 2)
        return items[0] + " and " + items[1];
    return items[0] + ", " + items[1] + " and " + std::to_string(items.size() - 2) + " more";
}

// Only an ID field whose IDs are not text counts here.
bool NumericIds(const ReferenceFileData& file) { return file.hasSampleID && !file.textSampleIds; }

// A name field, or a name on every set (CxF3 objects are named without one).
bool HasNames(const ReferenceFileData& file)
{
    if (file.hasSampleName)
        return true;
    for (int i = 0; i < file.GetSetCount(); ++i) {
        if (StringUtil::Trim(file.GetSet(i)->GetName()).empty())
            return false;
    }
    // A file with no sets has no names.
    return file.GetSetCount() > 0;
}

} // namespace

// Key::Order leaves the switch and reaches the final return.
const char* MeasurementPairing::keyText(Key key)
{
    switch (key) {
    case Key::SampleId:
        return "SAMPLE_ID";
    case Key::SampleName:
        return "SAMPLE_NAME";
    case Key::DeviceValues:
        return "device values";
    case Key::Order:
        break;
    }
    return "order";
}

// The text is built from parts; for example, CMYK with 1 ink gives "CMYK + 1 ink".
std::string MeasurementPairing::deviceSpaceText(const ReferenceFileData& file)
{
    const DeviceSpace s = SpaceOf(file);
    std::string text = s.rgb ? "RGB" : "";
    if (s.cmyk)
        text += text.empty() ? "CMYK" : " + CMYK";
    if (s.inks > 0)
        text += (text.empty() ? "" : " + ") + std::to_string(s.inks) + (s.inks == 1 ? " ink" : " inks");
    return text.empty() ? "no device values" : text;
}

// Returns false so callers can write `return fail(...)`. Clearing m_measured hides any half-built
// pairing.
bool MeasurementPairing::fail(std::string reason)
{
    m_reason = std::move(reason);
    m_measured.clear();
    return false;
}

bool MeasurementPairing::pair(const ReferenceFileData& reference, const ReferenceFileData& measurement)
{
    // The reset means a reused object keeps nothing from an earlier call.
    m_reason.clear();
    m_printed.clear();
    m_measured.clear();
    std::vector<bool> empty;
    std::string why;
    // `empty` is indexed by reference set. A set marked true is a filler and is never paired.
    if (!EmptyPositions::Find(reference, 0, 0, -1, empty, why))
        return fail("the reference's empty cells cannot be told: " + why);
    for (int i = 0; i < reference.GetSetCount(); ++i) {
        if (!empty[static_cast<std::size_t>(i)])
            m_printed.push_back(i);
    }
    if (m_printed.empty())
        return fail("the reference has no sets");
    if (measurement.GetSetCount() == 0)
        return fail("the measurement has no sets");

    const DeviceSpace refSpace = SpaceOf(reference);
    const DeviceSpace measSpace = SpaceOf(measurement);
    // A file with no device values skips this check, so a measurement with only Lab passes it.
    if (refSpace.any() && measSpace.any() && !(refSpace == measSpace))
        return fail("the reference is " + deviceSpaceText(reference) + ", the measurement " +
                    deviceSpaceText(measurement) + ": they are not of one chart");

    if (NumericIds(reference) && NumericIds(measurement)) {
        m_key = Key::SampleId;
        return pairByKey(reference, measurement, true) && deviceValuesAgree(reference, measurement);
    }
    if (HasNames(reference) && HasNames(measurement)) {
        m_key = Key::SampleName;
        return pairByKey(reference, measurement, false) && deviceValuesAgree(reference, measurement);
    }
    // The count check for this case is done inside pairByDeviceValues.
    if (refSpace.any() && measSpace.any()) {
        m_key = Key::DeviceValues;
        return pairByDeviceValues(reference, measurement);
    }
    m_key = Key::Order;
    return pairByOrder(reference, measurement);
}

// Indexes the measured keys first, refusing empty or repeated ones. It then looks up each printed
// reference set and collects every missing key before failing, so the reason can list them all. An
// empty reference key is reported as missing.
bool MeasurementPairing::pairByKey(const ReferenceFileData& reference, const ReferenceFileData& measurement, bool byId)
{
    const char* field = byId ? "SAMPLE_ID" : "SAMPLE_NAME";
    std::map<std::string, int> measuredAt;
    for (int j = 0; j < measurement.GetSetCount(); ++j) {
        const std::string key = KeyOf(measurement, j, byId);
        if (key.empty())
            return fail("measured set " + std::to_string(j + 1) + " has an empty " + field);
        // When the insert fails, `at` points to the earlier entry, whose index is reported
        // counting from 1.
        const auto [at, added] = measuredAt.emplace(key, j);
        if (!added)
            return fail(std::string(field) + " " + key + " appears twice in the measurement (sets " +
                        std::to_string(at->second + 1) + " and " + std::to_string(j + 1) + ")");
    }
    std::map<std::string, int> referenceAt;
    std::vector<std::string> missing;
    for (int i : m_printed) {
        const std::string key = KeyOf(reference, i, byId);
        const auto [at, added] = referenceAt.emplace(key, i);
        if (!added)
            return fail(std::string(field) + " " + key + " appears twice in the reference (sets " +
                        std::to_string(at->second + 1) + " and " + std::to_string(i + 1) + ")");
        const auto found = measuredAt.find(key);
        if (found == measuredAt.end())
            missing.push_back(key);
        else
            m_measured.push_back(found->second);
    }
    // For example: "the measurement has no set with SAMPLE_ID 17, 18 and 5 more of the 40 the
    // reference prints".
    if (!missing.empty())
        return fail("the measurement has no set with " + std::string(field) + " " + ListText(missing) + " of the " +
                    std::to_string(m_printed.size()) + " the reference prints");
    std::vector<std::string> extra;
    // The map runs in text order, so extra keys are listed as "10" before "9".
    for (const auto& [key, j] : measuredAt) {
        if (!referenceAt.count(key))
            extra.push_back(key);
    }
    if (!extra.empty())
        return fail("the measurement's " + std::string(field) + " " + ListText(extra) +
                    (extra.size() == 1 ? " is" : " are") + " not in the reference");
    return true;
}

// Both tuples use the reference's space; pair has already made sure the measurement's space is the
// same.
bool MeasurementPairing::deviceValuesAgree(const ReferenceFileData& reference, const ReferenceFileData& measurement)
{
    const DeviceSpace refSpace = SpaceOf(reference);
    if (!refSpace.any() || !SpaceOf(measurement).any())
        return true;
    for (std::size_t p = 0; p < m_printed.size(); ++p) {
        const Tuple a = TupleOf(*reference.GetSet(m_printed[p]), refSpace);
        const Tuple b = TupleOf(*measurement.GetSet(m_measured[p]), refSpace);
        if (!Same(a, b)) {
            // With the SAMPLE_NAME key, the reason quotes the reference set's name.
            const bool byId = m_key == Key::SampleId;
            return fail(std::string(keyText(m_key)) + " " + KeyOf(reference, m_printed[p], byId) +
                        ": the reference has " + deviceSpaceText(reference) + " " + TupleText(a) +
                        ", the measurement " + TupleText(b) + "; the measurement is of another chart");
        }
    }
    return true;
}

// Needs equal counts. It sorts the measured sets by their first value, then for each printed set
// scans only those whose first value lies within tolerance. For RGB 128 that is 127.5 to 128.5.
// Among the matches it takes the lowest unused index whose whole tuple matches.
bool MeasurementPairing::pairByDeviceValues(const ReferenceFileData& reference, const ReferenceFileData& measurement)
{
    const DeviceSpace space = SpaceOf(reference);
    if (measurement.GetSetCount() != static_cast<int>(m_printed.size()))
        return fail("the reference prints " + std::to_string(m_printed.size()) + " sets, the measurement has " +
                    std::to_string(measurement.GetSetCount()) + ", and neither SAMPLE_ID nor SAMPLE_NAME pairs them");
    // Measured sets by their first value; equal values pair in file order.
    std::vector<Tuple> measured;
    std::vector<int> byFirst(static_cast<std::size_t>(measurement.GetSetCount()));
    for (int j = 0; j < measurement.GetSetCount(); ++j) {
        measured.push_back(TupleOf(*measurement.GetSet(j), space));
        byFirst[static_cast<std::size_t>(j)] = j;
    }
    auto first = [&](int j) { return measured[static_cast<std::size_t>(j)].values[0]; };
    // A stable sort keeps file order among equal first values.
    std::stable_sort(byFirst.begin(), byFirst.end(), [&](int x, int y) { return first(x) < first(y); });
    std::vector<bool> used(measured.size(), false);
    for (int i : m_printed) {
        const Tuple wanted = TupleOf(*reference.GetSet(i), space);
        // Finds the first measured set whose first value is at least the lower edge of the window.
        auto at = std::lower_bound(byFirst.begin(), byFirst.end(), wanted.values[0] - wanted.tolerance[0],
                                   [&](int j, double v) { return first(j) < v; });
        int best = -1;
        for (; at != byFirst.end() && first(*at) <= wanted.values[0] + wanted.tolerance[0]; ++at) {
            // Taking the lowest index means repeated patches pair in file order: the first such
            // reference set gets the earliest matching measured set.
            if (!used[static_cast<std::size_t>(*at)] && Same(wanted, measured[static_cast<std::size_t>(*at)]) &&
                (best < 0 || *at < best))
                best = *at;
        }
        if (best < 0)
            return fail("reference set " + std::to_string(i + 1) + " (" + deviceSpaceText(reference) + " " +
                        TupleText(wanted) + ") has no measured set with its device values");
        // Each measured set is used once. With equal counts and a match found for every printed
        // set, the pairing covers every measured set.
        used[static_cast<std::size_t>(best)] = true;
        m_measured.push_back(best);
    }
    return true;
}

// The i-th printed set pairs with the i-th measured set; the reference itself is not read.
bool MeasurementPairing::pairByOrder(const ReferenceFileData& reference, const ReferenceFileData& measurement)
{
    (void)reference;
    if (measurement.GetSetCount() != static_cast<int>(m_printed.size()))
        return fail("the reference prints " + std::to_string(m_printed.size()) + " sets, the measurement has " +
                    std::to_string(measurement.GetSetCount()) +
                    ", and neither SAMPLE_ID, SAMPLE_NAME nor device values pair them");
    for (int j = 0; j < measurement.GetSetCount(); ++j)
        m_measured.push_back(j);
    return true;
}
