// MeasurementPairing: which measured set is the colour of which reference set, for a
// measurement that comes without a job (any instrument's CGATS, an ArgyllCMS .ti3, CxF3).
//
// The key, first that applies: SAMPLE_ID where both files carry numeric IDs, SAMPLE_NAME
// where both carry names (a name field, or a name on every set as CxF3 objects have), the
// device values where both carry them, else the order of the sets when the counts agree. A key both files have is used or the pairing is refused; it
// never falls back to a weaker key on a fault. Device values are compared wherever both
// files carry them: a measurement of another chart with the same IDs is refused, not
// evaluated.
//
// Glossary: printed set = a reference set that is not a filler row of a saved target's
// empty cells (EmptyPositions); device tuple = RGB (0-255), CMYK and extra inks (per cent)
// in file channel order.
#pragma once

#include <string>
#include <vector>

class ReferenceFileData;

class MeasurementPairing
{
public:
    enum class Key { SampleId, SampleName, DeviceValues, Order };

    // Pairs every printed set of `reference` with one set of `measurement`. False, with
    // reason() naming the sets, IDs or names at fault, when the files are not of one chart:
    // another colour space, a reference set without its measurement, a measured set
    // without its reference, a key that repeats, device values that differ, counts that
    // differ with nothing else to pair by.
    bool pair(const ReferenceFileData& reference, const ReferenceFileData& measurement);

    Key key() const { return m_key; }
    // "SAMPLE_ID", "SAMPLE_NAME", "device values", "order".
    static const char* keyText(Key key);
    // Reference set indices (file order) of the printed sets, in file order.
    const std::vector<int>& printedSets() const { return m_printed; }
    // Per printed set (same order), the index of its measured set.
    const std::vector<int>& measuredSets() const { return m_measured; }
    const std::string& reason() const { return m_reason; }

    // "CMYK", "RGB", "CMYK + 2 inks", "3 inks" or "no device values".
    static std::string deviceSpaceText(const ReferenceFileData& file);
    // Half a step of an 8-bit channel in the channel's own scale: device values this close
    // are the same patch's.
    static constexpr double kRgbTolerance = 0.5;
    static constexpr double kPercentTolerance = 0.2;

private:
    bool fail(std::string reason);
    bool pairByKey(const ReferenceFileData& reference, const ReferenceFileData& measurement, bool byId);
    bool pairByDeviceValues(const ReferenceFileData& reference, const ReferenceFileData& measurement);
    bool pairByOrder(const ReferenceFileData& reference, const ReferenceFileData& measurement);
    // The first printed set whose measured set carries other device values; false with the
    // reason naming both.
    bool deviceValuesAgree(const ReferenceFileData& reference, const ReferenceFileData& measurement);

    Key m_key = Key::Order;
    std::vector<int> m_printed;
    std::vector<int> m_measured;
    std::string m_reason;
};
