// docreport: command-line host of the DOC report library. Loads libTintlibdoc.so at
// run time, as the suite's host application does, and produces one report.
//
// Library search order: $VANTREL_TINTLIBDOC (path of the library file); then, relative
// to this executable's folder, ../lib/libTintlibdoc.so (installed), ../Tintlibdoc/
// libTintlibdoc.so (build tree) and libTintlibdoc.so; last the dynamic loader's own
// search for libTintlibdoc.so.
//
// With --html the report is also shown as a self-contained HTML page beside the XML.
#include "FileOperations.h"
#include "HtmlReport.h"
#include "Tintlibdoc.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The bare file name is the last candidate of the search in OpenLibrary and is also printed in the
// usage and in the load-failure message.
const char* const kLibraryName = "libTintlibdoc.so";
const char* const kAppVersion = "docreport 1.0";

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: docreport JOB MEASUREMENT_BASE DOC_FOLDER\n"
                 "       docreport --html JOB MEASUREMENT_BASE DOC_FOLDER\n"
                 "       docreport [--html] --reference REF --measurement M --out DIR\n"
                 "                 [--tolerances T] [--report-type NAME]\n"
                 "       docreport --help | --version\n"
                 "\n"
                 "Produces the DOC report of one print job, or of a measurement made with any\n"
                 "instrument against its reference.\n"
                 "  --html            also write MEASUREMENT_BASE.html, a self-contained page\n"
                 "                    made from the XML report\n"
                 "  JOB               job file: an XML job (path containing \".xml\") or a\n"
                 "                    measurement text (path containing \".txt\")\n"
                 "  MEASUREMENT_BASE  measurement path without extension: MEASUREMENT_BASE.cxf\n"
                 "                    is read and the report is written to MEASUREMENT_BASE.xml\n"
                 "  DOC_FOLDER        DOC folder holding References, DOCReferences, Tolerances\n"
                 "  --reference REF   any reference the suite reads, or a CGATS file with device\n"
                 "                    values and LAB_ or XYZ_ fields (an ArgyllCMS .ti3)\n"
                 "  --measurement M   an ArgyllCMS .ti3, a CGATS export with LAB_ or XYZ_ fields,\n"
                 "                    or CxF3; its sets pair with the reference's by SAMPLE_ID,\n"
                 "                    else SAMPLE_NAME, else device values, else order\n"
                 "  --out DIR         the report is written to DIR/<M without extension>.xml\n"
                 "  --tolerances T    tolerance set of the verdicts; without it the report gives\n"
                 "                    the statistics (CIEDE2000) and no verdict\n"
                 "  --report-type NAME  report type as in a job (default QUORVANE_DOC)\n"
                 "\n"
                 "On success the report's path (and the page's) is printed and the exit status\n"
                 "is 0; otherwise the library's message is printed on standard error and the\n"
                 "status is 1.\n"
                 "\n"
                 "The library is looked up as $VANTREL_TINTLIBDOC, then next to this program\n"
                 "as ../lib/%s, ../Tintlibdoc/%s and %s, then by the dynamic loader.\n",
                 kLibraryName, kLibraryName, kLibraryName);
}

// Error handler given to the library through Tintora_DOC_SetErrorHandler; each message goes to
// standard error on its own line, and a null message prints an empty line.
int PrintMessage(char const* message)
{
    std::fprintf(stderr, "%s\n", message ? message : "");
    return 0;
}

std::string ExecutableFolder()
{
    // readlink does not add a terminating NUL, so only the n bytes it reports are used; one byte
    // of the buffer is held back.
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // An empty result (no /proc, or a failure) makes OpenLibrary skip the three
    // executable-relative candidates and try only the loader's search.
    if (n <= 0)
        return {};
    std::string path(buffer.data(), size_t(n));
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void* OpenLibrary(std::string& tried)
{
    std::vector<std::string> candidates;
    // A non-empty $VANTREL_TINTLIBDOC is the only candidate: when it cannot be loaded, no other
    // location is tried.
    if (const char* env = std::getenv("VANTREL_TINTLIBDOC"); env && *env) {
        candidates.push_back(env);
    } else {
        std::string folder = ExecutableFolder();
        if (!folder.empty()) {
            candidates.push_back(folder + "/../lib/" + kLibraryName);
            candidates.push_back(folder + "/../Tintlibdoc/" + kLibraryName);
            candidates.push_back(folder + "/" + kLibraryName);
        }
        candidates.push_back(kLibraryName);
    }
    for (const std::string& path : candidates) {
        // Paths with a folder must exist; the bare name goes to the loader's search.
        if (path.find('/') != std::string::npos && ::access(path.c_str(), F_OK) != 0) {
            // Each failed candidate adds one indented line to `tried`, so main can list every path
            // with its reason after the load-failure message.
            tried += "\n  " + path + ": not found";
            continue;
        }
        // RTLD_NOW resolves all of the library's symbols at load time, so a library with
        // unresolved dependencies fails here rather than later in a call; RTLD_LOCAL keeps its
        // symbols out of the global namespace.
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        const char* why = ::dlerror();
        tried += "\n  " + path + ": " + (why ? why : "cannot be loaded");
    }
    return nullptr;
}

template <typename F>
bool Resolve(void* handle, const char* name, F& function)
{
    // The symbol's address is cast to the function-pointer type F declared in Tintlibdoc.h; a
    // missing export leaves `function` null and names the symbol on standard error.
    function = reinterpret_cast<F>(::dlsym(handle, name));
    if (!function)
        std::fprintf(stderr, "docreport: %s does not export %s\n", kLibraryName, name);
    return function != nullptr;
}

// The run without a job: the files named by options.
struct MeasurementRun
{
    std::string reference;
    std::string measurement;
    std::string out;
    std::string tolerances;
    std::string reportType;
};

// Reads "--name value" pairs from argv[1..]; false (usage) for an unknown option, a missing
// value or a missing required option.
bool ParseMeasurementRun(int argc, char** argv, MeasurementRun& run)
{
    // Maps each option name to the MeasurementRun field it fills, so one loop handles all five
    // options through a pointer to member.
    const struct
    {
        const char* name;
        std::string MeasurementRun::*field;
    } options[] = {
        {"--reference", &MeasurementRun::reference},   {"--measurement", &MeasurementRun::measurement},
        {"--out", &MeasurementRun::out},               {"--tolerances", &MeasurementRun::tolerances},
        {"--report-type", &MeasurementRun::reportType},
    };
    // Arguments are taken strictly in pairs: argv[i] must be an option name and argv[i + 1] its
    // value. For example, "--out DIR --reference" fails because the last option has no value.
    for (int i = 1; i < argc; i += 2) {
        bool known = false;
        for (const auto& option : options) {
            if (std::strcmp(argv[i], option.name) != 0)
                continue;
            // An empty value counts as missing. A repeated option is accepted, and its last value
            // wins.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return false;
            run.*option.field = argv[i + 1];
            known = true;
        }
        if (!known)
            return false;
    }
    // Only --tolerances and --report-type are optional; their empty strings later become null
    // arguments to the library.
    return !run.reference.empty() && !run.measurement.empty() && !run.out.empty();
}

bool IsMeasurementRun(int argc, char** argv)
{
    // Any argument equal to --reference or --measurement selects the option form, wherever it
    // stands; the three-argument job form is used otherwise.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0 || std::strcmp(argv[i], "--measurement") == 0)
            return true;
    }
    return false;
}

// DIR/<measurement file name without its extension>.
std::string ReportBase(const MeasurementRun& run)
{
    // When there is no slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is the name. Example: measurement "scans/run.ti3" with --out "rep" gives "rep/run".
    std::string name = run.measurement.substr(run.measurement.find_last_of('/') + 1);
    // `dot > 0` keeps a name that only starts with a dot, such as ".ti3", whole instead of leaving
    // it empty.
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return run.out + "/" + name;
}

bool WriteHtmlPage(const std::string& base, const HtmlReport::Supplement& supplement)
{
    HtmlReport::Report report;
    std::string error;
    // The page is rendered from the XML file the library has just written, not from in-memory
    // data, so it shows exactly what the report holds.
    if (!HtmlReport::LoadReport(base + ".xml", report, error)) {
        std::fprintf(stderr, "docreport: the HTML page cannot be made: %s\n", error.c_str());
        return false;
    }
    if (!FileOperations::WriteFileReplacing((base + ".html").c_str(), HtmlReport::Render(report, supplement), &error,
                                            FileOperations::LinkAtPath::Replace)) {
        std::fprintf(stderr, "docreport: the HTML page cannot be written: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Writes MEASUREMENT_BASE.html from the XML report just written; the job and the DOC folder
// add what the report does not hold (the reference, the limits of the tolerance set).
bool WriteHtmlPage(const char* job, const std::string& base, const char* docFolder)
{
    HtmlReport::Supplement supplement;
    std::string error;
    if (!HtmlReport::LoadSupplement(job, docFolder, supplement, error))
        std::fprintf(stderr, "docreport: %s\n", error.c_str());
    return WriteHtmlPage(base, supplement);
}

// The same for a report made without a job: the reference and the tolerance set are files.
bool WriteHtmlPage(const MeasurementRun& run, const std::string& base)
{
    HtmlReport::Supplement supplement;
    std::string error;
    if (!HtmlReport::SupplementFromFiles(run.reference, run.tolerances, supplement, error))
        std::fprintf(stderr, "docreport: %s\n", error.c_str());
    return WriteHtmlPage(base, supplement);
}
}

int main(int argc, char** argv)
{
    bool html = false;
    // --html is recognised only as the first argument; it is removed here, so every later check
    // sees the arguments as if it had not been given.
    if (argc > 1 && std::strcmp(argv[1], "--html") == 0) {
        html = true;
        --argc;
        ++argv;
    }
    // Help and version are accepted only as the sole argument and not after --html; any other use
    // falls through to the usage check.
    if (!html && argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    bool version = !html && argc == 2 && std::strcmp(argv[1], "--version") == 0;
    MeasurementRun run;
    const bool measurementRun = IsMeasurementRun(argc, argv);
    // Usage errors exit with status 2, apart from the library's failures (status 1). The job form
    // needs exactly three arguments: JOB, MEASUREMENT_BASE and DOC_FOLDER.
    if (measurementRun ? !ParseMeasurementRun(argc, argv, run) : (!version && argc != 4)) {
        PrintUsage(stderr);
        return 2;
    }

    std::string tried;
    void* handle = OpenLibrary(tried);
    if (!handle) {
        std::fprintf(stderr, "docreport: %s could not be loaded:%s\n", kLibraryName, tried.c_str());
        return 1;
    }
    Tintora_Generate_Xml_DocReport_t generate = nullptr;
    Tintora_Generate_Xml_MeasurementReport_t generateMeasurement = nullptr;
    Tintora_Get_s_pDll_DOC_Version_t getVersion = nullptr;
    Tintora_DOC_SetErrorHandler_t setErrorHandler = nullptr;
    Tintora_DOC_SetAppVersion_t setAppVersion = nullptr;
    // All five exports must resolve before anything runs, even for --version, so a library lacking
    // any one of them is refused in every mode.
    if (!Resolve(handle, "Tintora_Generate_Xml_DocReport", generate) ||
        !Resolve(handle, "Tintora_Generate_Xml_MeasurementReport", generateMeasurement) ||
        !Resolve(handle, "Tintora_Get_s_pDll_DOC_Version", getVersion) ||
        !Resolve(handle, "Tintora_DOC_SetErrorHandler", setErrorHandler) ||
        !Resolve(handle, "Tintora_DOC_SetAppVersion", setAppVersion)) {
        ::dlclose(handle);
        return 1;
    }
    if (version) {
        std::printf("%s\n%s\n", kAppVersion, getVersion());
        ::dlclose(handle);
        return 0;
    }

    // The handler and the application version are set before either generate call, so messages and
    // the version recorded by the library cover the report.
    setErrorHandler(&PrintMessage);
    setAppVersion(kAppVersion);
    if (measurementRun) {
        std::error_code made;
        // The output folder and its missing parents are created first; an existing folder is no
        // error.
        std::filesystem::create_directories(run.out, made);
        if (made) {
            std::fprintf(stderr, "docreport: the folder %s cannot be made: %s\n", run.out.c_str(),
                         made.message().c_str());
            return 1;
        }
        const std::string base = ReportBase(run);
        // ReportBase supplies the base path, and the library writes the report to base + ".xml";
        // the absent optional options are passed as null pointers.
        bool ok = generateMeasurement(run.reference.c_str(), run.measurement.c_str(),
                                      run.tolerances.empty() ? nullptr : run.tolerances.c_str(),
                                      run.reportType.empty() ? nullptr : run.reportType.c_str(), base.c_str());
        if (ok)
            std::printf("%s.xml\n", base.c_str());
        // The page is attempted only after the XML report was written; if the page fails, the exit
        // status is 1 even though the report's path has already been printed.
        if (ok && html) {
            ok = WriteHtmlPage(run, base);
            if (ok)
                std::printf("%s.html\n", base.c_str());
        }
        return ok ? 0 : 1;
    }
    // After the --html shift, argv[1], argv[2] and argv[3] are always JOB, MEASUREMENT_BASE and
    // DOC_FOLDER, because the usage check allowed only argc == 4 here.
    bool ok = generate(argv[1], argv[2], argv[3]);
    if (ok)
        std::printf("%s.xml\n", argv[2]);
    if (ok && html) {
        ok = WriteHtmlPage(argv[1], argv[2], argv[3]);
        if (ok)
            std::printf("%s.html\n", argv[2]);
    }
    // The library stays loaded until exit, as in the suite's host: its process-wide
    // state (error handler, colour conversions) lives for the life of the process.
    return ok ? 0 : 1;
}
