// MeasurementRoad: the report on a measurement made with any instrument, without a host
// job. The reference (any file the suite reads, or a CGATS file with device values and
// LAB_ or XYZ_ fields such as an ArgyllCMS .ti3) and the measurement (an ArgyllCMS .ti3, a
// CGATS export, CxF3) are read, their sets paired (MeasurementPairing), and the report
// generator runs on a job made for them: the reference's printed sets as one row, the
// reference as chart and DOC reference, the paired measurement in that row's order.
// Without a tolerance set the report gives the statistics and no verdict.
#pragma once

#include <string>

class ErrorHandler;

namespace MeasurementRoad
{
struct Inputs
{
    std::string reference;
    std::string measurement;
    std::string tolerances;  // "" for statistics only
    std::string reportType;  // "" for QUORVANE_DOC (with a tolerance set)
    std::string reportBase;  // the report is written to reportBase + ".xml"
};

// Writes the report; false after one message to `handler` naming the file and the fault.
bool Generate(const Inputs& inputs, ErrorHandler* handler);

// "ArgyllCMS CTI3", "CGATS" or "CxF3": the measurement file's kind by its first line.
std::string FileKind(const std::string& path);
}  // namespace MeasurementRoad
