// Tintlibdoc: the five exported functions and the library-wide state behind them.
#include "Tintlibdoc.h"

#include "ColorSetup.h"
#include "ErrorHandler.h"
#include "Job.h"
#include "MeasurementRoad.h"
#include "ReportGenerator.h"
#include "ReportStep.h"
#include "Utils.h"

#include <cstdio>
#include <memory>
#include <new>

namespace
{

// Replaced by each Tintora_DOC_SetErrorHandler; the handler of a finished call is
// never referenced again, so the previous one can go at once.
std::unique_ptr<ErrorHandler>& CurrentErrorHandler()
{
    // A function-local static is created on first use and holds one handler for the whole library;
    // it is null until Tintora_DOC_SetErrorHandler succeeds.
    static std::unique_ptr<ErrorHandler> handler;
    return handler;
}

// Last resort of the catch-all wrappers; must not throw itself.
void ReportInternal(const char* message) noexcept
{
    // The catch-all keeps the noexcept promise; an exception leaving a noexcept function would
    // call std::terminate and end the host process.
    try {
        ReportError(CurrentErrorHandler().get(), message);
    } catch (...) {
    }
}

bool GenerateXmlDocReport(const char* jobFile, const char* measurementBase, const char* docFolder)
{
    // The pointer is read once per run; the job carries it into GenerateReport, so the handler
    // must be set on the job before Load.
    ErrorHandler* handler = CurrentErrorHandler().get();
    Job job;
    Tintora_GetInstrument(0, 0);
    job.setErrorHandler(handler);
    if (!job.Load(jobFile))
        return false;
    std::string error;
    // The colour conversions are checked only after the job loaded; their failure text goes to the
    // handler and the run stops.
    if (!EnsureColorConversions(error)) {
        ReportError(handler, error);
        return false;
    }
    // Null base and folder become empty strings, because building a std::string from a null
    // pointer is undefined behaviour.
    return GenerateReport(job, measurementBase ? measurementBase : "", docFolder ? docFolder : "");
}
}

extern "C" {

TINTLIBDOC_API bool Tintora_Generate_Xml_DocReport(const char* jobFile, const char* measurementBase,
                                                   const char* docFolder)
{
    // No exception may cross the extern "C" boundary; memory exhaustion gets its own message,
    // anything else the generic one, and both return false.
    try {
        return GenerateXmlDocReport(jobFile, measurementBase, docFolder);
    } catch (const std::bad_alloc&) {
        ReportInternal("Not enough memory to generate the report.");
    } catch (...) {
        ReportInternal("The report could not be generated because of an internal error.");
    }
    return false;
}

TINTLIBDOC_API bool Tintora_Generate_Xml_MeasurementReport(const char* referenceFile, const char* measurementFile,
                                                           const char* toleranceFile, const char* reportType,
                                                           const char* reportBase)
{
    try {
        // Only the tolerance file and report type may be null; they are passed on as empty
        // strings.
        if (referenceFile == nullptr || measurementFile == nullptr || reportBase == nullptr) {
            ReportInternal("The reference, the measurement and the report base must be given.");
            return false;
        }
        MeasurementRoad::Inputs inputs;
        inputs.reference = referenceFile;
        inputs.measurement = measurementFile;
        inputs.tolerances = toleranceFile ? toleranceFile : "";
        inputs.reportType = reportType ? reportType : "";
        inputs.reportBase = reportBase;
        return MeasurementRoad::Generate(inputs, CurrentErrorHandler().get());
    } catch (const std::bad_alloc&) {
        ReportInternal("Not enough memory to generate the report.");
    } catch (...) {
        ReportInternal("The report could not be generated because of an internal error.");
    }
    return false;
}

TINTLIBDOC_API const char* Tintora_Get_s_pDll_DOC_Version(void)
{
    struct VersionText
    {
        // The static is built once, on the first call; snprintf truncates at 63 characters, and
        // the returned pointer stays valid for the library's lifetime.
        VersionText() { std::snprintf(text, sizeof text, "Tintlibdoc Version: %s", ReportGenerator::kLibraryVersion); }
        char text[64];
    };
    static const VersionText version;
    return version.text;
}

TINTLIBDOC_API bool Tintora_DOC_SetErrorHandler(int (*callback)(char const*))
{
    try {
        // The new handler is fully built before it replaces the old one, so a failed allocation
        // leaves the previous handler in place.
        auto handler = std::make_unique<ErrorHandler>();
        handler->Tintora_SetErrorHandler(callback);
        CurrentErrorHandler() = std::move(handler);
    } catch (...) {
        // Without memory for a new handler the old one stays; the call still succeeds
        // as far as the host can act on it.
    }
    return true;
}

TINTLIBDOC_API void Tintora_DOC_SetAppVersion(const char* version)
{
    try {
        // A null version clears the stored text; an exception is swallowed because the function
        // has no way to report failure.
        Utils::appVersion = version ? version : "";
    } catch (...) {
    }
}
}
