// ColorUtil: the process-wide lcms2 profiles and transforms, and the one-pixel conversions
// that use them.
//
// Everything lives in one lcms2 context of the module, whose error handler keeps the last
// message for LastError() instead of printing it. Profiles and transforms are made on first
// use (see Module). Not thread-safe: lcms2 transforms keep a
// one-pixel cache, so all calls come from one thread.
#include "ColorUtil.h"

#include "LcmsSupport.h"

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace
{

// The profiles and transforms a conversion needs are made on its first call: building a
// transform samples the profile's curves and tables, which costs far more than one run of
// the report library that converts nothing. Init only opens the CMYK output profile and
// checks that it has a device-to-Lab table.
enum TransformKind { kRgbToLab, kCmykToLab, kXyzToLab, kLabToRgb, kXyzToRgb, kTransformCount };

struct Module
{
    cmsContext context = nullptr;
    cmsHPROFILE srgb = nullptr;
    cmsHPROFILE lab = nullptr;
    cmsHPROFILE xyz = nullptr;
    cmsHPROFILE cmyk = nullptr;
    cmsHTRANSFORM transforms[kTransformCount] = {};
    bool withXYZtoRGB = false;

    void Release()
    {
        for (cmsHTRANSFORM& t : transforms) {
            if (t) cmsDeleteTransform(t);
            t = nullptr;
        }
        for (cmsHPROFILE* p : {&srgb, &lab, &xyz, &cmyk}) {
            if (*p) cmsCloseProfile(*p);
            *p = nullptr;
        }
        if (context) cmsDeleteContext(context);
        context = nullptr;
    }
};

Module g_module;
bool g_ready = false;
std::string g_lastError;
// Last message of lcms2 in the module's context.
std::string g_lcmsMessage;

void OnLcmsError(cmsContext, cmsUInt32Number, const char* text)
{
    g_lcmsMessage = text ? text : "";
}

bool Fail(Module& pending, const std::string& what)
{
    g_lastError = what;
    if (!g_lcmsMessage.empty()) g_lastError += ": " + g_lcmsMessage;
    pending.Release();
    return false;
}

bool AllFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The low 8 bits of the integer part of `v` (two's complement for negative values), so
// 256 gives 0 and -1 gives 255. `v` must be finite.
unsigned char LowByte(double v)
{
    double r = std::fmod(std::trunc(v), 256.0);
    if (r < 0.0) r += 256.0;
    return static_cast<unsigned char>(r);
}

// The device-to-Lab table that a relative colorimetric transform from `profile` reads
// (the same choice as lcms2: float table, then the intent's table, then the perceptual one).
cmsTagSignature DeviceToLabTag(cmsHPROFILE profile)
{
    if (cmsIsTag(profile, cmsSigDToB1Tag)) return cmsSigDToB1Tag;
    if (cmsIsTag(profile, cmsSigAToB1Tag)) return cmsSigAToB1Tag;
    return cmsSigAToB0Tag;
}

// The built-in profile a transform end needs, created on first use.
cmsHPROFILE BuiltInProfile(cmsHPROFILE& profile, cmsHPROFILE (*create)(cmsContext))
{
    if (!profile) profile = create(g_module.context);
    return profile;
}

cmsHPROFILE CreateLab(cmsContext ctx) { return cmsCreateLab4ProfileTHR(ctx, nullptr); }

// The transform of `kind`, made on first use; null (and LastError set) when it cannot be.
cmsHTRANSFORM Transform(TransformKind kind)
{
    cmsHTRANSFORM& transform = g_module.transforms[kind];
    if (transform) return transform;
    Module& m = g_module;
    const bool needSrgb = kind == kRgbToLab || kind == kLabToRgb || kind == kXyzToRgb;
    const bool needXyz = kind == kXyzToLab || kind == kXyzToRgb;
    const bool needLab = kind != kXyzToRgb;
    cmsHPROFILE srgb = needSrgb ? BuiltInProfile(m.srgb, cmsCreate_sRGBProfileTHR) : nullptr;
    cmsHPROFILE xyz = needXyz ? BuiltInProfile(m.xyz, cmsCreateXYZProfileTHR) : nullptr;
    cmsHPROFILE lab = needLab ? BuiltInProfile(m.lab, CreateLab) : nullptr;
    if ((needSrgb && !srgb) || (needXyz && !xyz) || (needLab && !lab)) {
        g_lastError = "Cannot create the built-in profiles";
        return nullptr;
    }
    constexpr cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    const char* name = "";
    g_lcmsMessage.clear();
    switch (kind) {
    case kRgbToLab:
        transform = cmsCreateTransformTHR(m.context, srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, intent, 0);
        name = "RGB to Lab";
        break;
    case kCmykToLab:
        transform = cmsCreateTransformTHR(m.context, m.cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, intent, 0);
        name = "CMYK to Lab";
        break;
    case kXyzToLab:
        transform = cmsCreateTransformTHR(m.context, xyz, TYPE_XYZ_DBL, lab, TYPE_Lab_DBL, intent, 0);
        name = "XYZ to Lab";
        break;
    case kLabToRgb:
        transform = cmsCreateTransformTHR(m.context, lab, TYPE_Lab_DBL, srgb, TYPE_RGB_8, intent, 0);
        name = "Lab to RGB";
        break;
    case kXyzToRgb:
        transform = cmsCreateTransformTHR(m.context, xyz, TYPE_XYZ_DBL, srgb, TYPE_RGB_8, intent, 0);
        name = "XYZ to RGB";
        break;
    case kTransformCount:
        break;
    }
    if (!transform) {
        g_lastError = std::string("Cannot create the ") + name + " transform";
        if (!g_lcmsMessage.empty()) g_lastError += ": " + g_lcmsMessage;
    }
    return transform;
}

}  // namespace

bool ColorUtil::Init(const unsigned char* cmykProfile, std::size_t size, bool withXYZtoRGB, ProfileStorage storage)
{
    g_lcmsMessage.clear();
    Module pending;
    if (!cmykProfile || size == 0) return Fail(pending, "No CMYK output profile data");
    if (size > std::numeric_limits<cmsUInt32Number>::max())
        return Fail(pending, "CMYK output profile is too large");

    pending.context = CreateLcmsContext(nullptr);
    if (!pending.context) return Fail(pending, "Cannot create the colour management context");
    cmsSetLogErrorHandlerTHR(pending.context, OnLcmsError);

    const auto bytes = static_cast<cmsUInt32Number>(size);
    pending.cmyk = storage == ProfileStorage::InPlace ? OpenProfileInPlace(pending.context, cmykProfile, bytes)
                                                      : cmsOpenProfileFromMemTHR(pending.context, cmykProfile, bytes);
    if (!pending.cmyk) return Fail(pending, "Cannot open the CMYK output profile");
    if (cmsGetColorSpace(pending.cmyk) != cmsSigCmykData)
        return Fail(pending, "The CMYK output profile is not a CMYK profile");
    // lcms2 drops tags that lie past the end of the data, so truncated data has no table.
    // The table itself is read when the CMYK to Lab transform is made: reading its grid
    // costs as much as a whole report that converts nothing.
    if (!cmsIsTag(pending.cmyk, DeviceToLabTag(pending.cmyk)))
        return Fail(pending, "The CMYK output profile has no device to Lab table");
    pending.withXYZtoRGB = withXYZtoRGB;

    g_module.Release();
    g_module = pending;
    g_ready = true;
    g_lastError.clear();
    return true;
}

bool ColorUtil::IsReady() { return g_ready; }

const std::string& ColorUtil::LastError() { return g_lastError; }

void ColorUtil::Shutdown()
{
    g_module.Release();
    g_ready = false;
}

bool ColorUtil::RGBtoLab(const double rgb[3], double lab[3])
{
    if (!g_ready || !AllFinite(rgb, 3)) return false;
    cmsHTRANSFORM transform = Transform(kRgbToLab);
    if (!transform) return false;
    const unsigned char bytes[3] = {LowByte(rgb[0]), LowByte(rgb[1]), LowByte(rgb[2])};
    cmsCIELab out;
    cmsDoTransform(transform, bytes, &out, 1);
    lab[0] = out.L;
    lab[1] = out.a;
    lab[2] = out.b;
    return true;
}

bool ColorUtil::CMYKtoLab(const double cmyk[4], double lab[3])
{
    if (!g_ready || !AllFinite(cmyk, 4)) return false;
    cmsHTRANSFORM transform = Transform(kCmykToLab);
    if (!transform) return false;
    const double in[4] = {cmyk[0], cmyk[1], cmyk[2], cmyk[3]};
    cmsCIELab out;
    cmsDoTransform(transform, in, &out, 1);
    lab[0] = out.L;
    lab[1] = out.a;
    lab[2] = out.b;
    return true;
}

bool ColorUtil::XYZtoLab(const double xyz[3], double lab[3])
{
    if (!g_ready || !AllFinite(xyz, 3)) return false;
    cmsHTRANSFORM transform = Transform(kXyzToLab);
    if (!transform) return false;
    const cmsCIEXYZ in = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab out;
    cmsDoTransform(transform, &in, &out, 1);
    lab[0] = out.L;
    lab[1] = out.a;
    lab[2] = out.b;
    return true;
}

bool ColorUtil::LabToRGB(const double lab[3], double rgb[3])
{
    if (!g_ready || !AllFinite(lab, 3)) return false;
    cmsHTRANSFORM transform = Transform(kLabToRgb);
    if (!transform) return false;
    const cmsCIELab in = {lab[0], lab[1], lab[2]};
    unsigned char out[3];
    cmsDoTransform(transform, &in, out, 1);
    for (int i = 0; i < 3; ++i) rgb[i] = out[i];
    return true;
}

bool ColorUtil::XYZtoRGB(const double xyz[3], unsigned char rgb[3])
{
    if (!g_ready || !g_module.withXYZtoRGB || !AllFinite(xyz, 3)) return false;
    cmsHTRANSFORM transform = Transform(kXyzToRgb);
    if (!transform) return false;
    const cmsCIEXYZ in = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    unsigned char out[3];
    cmsDoTransform(transform, &in, out, 1);
    for (int i = 0; i < 3; ++i) rgb[i] = out[i];
    return true;
}
