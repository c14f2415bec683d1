/* Tintlibdoc: the exported C interface of the DOC report library.
 *
 * Calling order: optionally Tintora_DOC_SetErrorHandler and Tintora_DOC_SetAppVersion
 * once, then Tintora_Generate_Xml_DocReport per report, from one thread at a time.
 * Every failure is reported once through the error callback and returns false; no
 * exception leaves these functions. */
#ifndef TINTLIBDOC_TINTLIBDOC_H
#define TINTLIBDOC_TINTLIBDOC_H

#if defined(TINTLIBDOC_BUILDING)
#define TINTLIBDOC_API __attribute__((visibility("default")))
#else
#define TINTLIBDOC_API
#endif

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* Loads the job, its measurement (measurementBase + ".cxf") and the references below
 * docFolder and writes the report to measurementBase + ".xml". */
TINTLIBDOC_API bool Tintora_Generate_Xml_DocReport(const char* jobFile, const char* measurementBase,
                                                   const char* docFolder);
/* Evaluates a measurement made with any instrument against its reference without a job:
 * referenceFile is any reference the suite reads or a CGATS file with device values and
 * LAB_ or XYZ_ fields (an ArgyllCMS .ti3); measurementFile an ArgyllCMS .ti3, a CGATS
 * export or CxF3. Sets pair by SAMPLE_ID, SAMPLE_NAME, device values or order; toleranceFile
 * (a tolerance set, or null for statistics without verdicts) and reportType (null for
 * QUORVANE_DOC) as in a job. Writes reportBase + ".xml". */
TINTLIBDOC_API bool Tintora_Generate_Xml_MeasurementReport(const char* referenceFile, const char* measurementFile,
                                                           const char* toleranceFile, const char* reportType,
                                                           const char* reportBase);
/* "Tintlibdoc Version: 1.06"; static, never freed by the caller. */
TINTLIBDOC_API const char* Tintora_Get_s_pDll_DOC_Version(void);
/* Replaces the error callback for all later calls; always true. */
TINTLIBDOC_API bool Tintora_DOC_SetErrorHandler(int (*callback)(char const*));
/* Copies the host application's version text. */
TINTLIBDOC_API void Tintora_DOC_SetAppVersion(const char* version);

typedef bool (*Tintora_Generate_Xml_DocReport_t)(const char*, const char*, const char*);
typedef bool (*Tintora_Generate_Xml_MeasurementReport_t)(const char*, const char*, const char*, const char*,
                                                         const char*);
typedef const char* (*Tintora_Get_s_pDll_DOC_Version_t)(void);
typedef bool (*Tintora_DOC_SetErrorHandler_t)(int (*)(char const*));
typedef void (*Tintora_DOC_SetAppVersion_t)(const char*);

#ifdef __cplusplus
}
#endif

#endif
