// report_floor: the least whole-process work of a DOC report under its file formats.
//
// Parses what a report reads with the libraries the report reads them with, and does
// nothing else: each .xml or .cxf argument is loaded into a tinyxml2 document (entities
// processed, whitespace preserved), each other argument is loaded with the lcms2 IT8 parser
// in a context of the reference library. No check, no comparison, no report. The process
// loads the same libraries, so its CPU time is a lower bound for docreport's on the same
// files; compare_peers.sh prints it beside docreport and colverify.
#include "LcmsSupport.h"

#include <lcms2.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstring>

namespace
{

bool EndsWith(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

bool LoadXml(const char* path)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    return doc.LoadFile(path) == tinyxml2::XML_SUCCESS;
}

bool LoadCgats(const char* path)
{
    cmsContext context = CreateLcmsContext(nullptr);
    if (!context) return false;
    cmsHANDLE it8 = cmsIT8LoadFromFile(context, path);
    const bool loaded = it8 && cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS") > 0;
    if (it8) cmsIT8Free(it8);
    cmsDeleteContext(context);
    return loaded;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_floor FILE...  (.xml and .cxf through tinyxml2, others through lcms2 IT8)\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const bool xml = EndsWith(argv[i], ".xml") || EndsWith(argv[i], ".cxf");
        if (!(xml ? LoadXml(argv[i]) : LoadCgats(argv[i]))) {
            std::fprintf(stderr, "report_floor: %s could not be parsed\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
