// Fuzz target: pairing a measurement with its reference. The input is the reference's text,
// a NUL byte and the measurement's text; both are loaded as the report library loads them.
// Invariants: a pairing names one distinct measured set of the file per printed reference
// set; a refusal says why and pairs nothing; the XYZ of a measurement converts or is
// refused without changing a set.
#include "MeasurementPairing.h"
#include "ReferenceFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::InitColour();
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    if (split == nullptr)
        return 0;
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    const std::size_t referenceSize = static_cast<std::size_t>(split - data);
    const std::string referencePath = scratch.Put("ref.txt", data, referenceSize);
    const std::string measurementPath = scratch.Put("meas.txt", split + 1, size - referenceSize - 1);
    ReferenceFileData reference(ReferenceFlavour::ReportLibrary);
    ReferenceFileData measurement(ReferenceFlavour::ReportLibrary);
    if (!reference.loadReferenceFileData(nullptr, referencePath.c_str(), false) ||
        !measurement.loadReferenceFileData(nullptr, measurementPath.c_str(), false))
        return 0;
    if (!measurement.hasLab && measurement.hasXYZ && !measurement.InitLabFromXYZ())
        FUZZ_CHECK(!measurement.hasLab);

    MeasurementPairing pairing;
    if (!pairing.pair(reference, measurement)) {
        FUZZ_CHECK(!pairing.reason().empty());
        FUZZ_CHECK(pairing.measuredSets().empty());
        return 0;
    }
    const std::vector<int>& printed = pairing.printedSets();
    std::vector<int> measured = pairing.measuredSets();
    FUZZ_CHECK(!printed.empty());
    FUZZ_CHECK(printed.size() == measured.size());
    for (int i : printed)
        FUZZ_CHECK(i >= 0 && i < reference.GetSetCount());
    for (int j : measured)
        FUZZ_CHECK(j >= 0 && j < measurement.GetSetCount());
    std::sort(measured.begin(), measured.end());
    FUZZ_CHECK(std::adjacent_find(measured.begin(), measured.end()) == measured.end());
    return 0;
}
