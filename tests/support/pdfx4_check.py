#!/usr/bin/env python3
"""PDF/X-4 (ISO 15930-7) rules a prepress preflight applies, checked on the objects qpdf
reads from a file (qpdf --json=2), not on the writer's own model.

Usage: pdfx4_check.py FILE.pdf ...   Prints one line per broken rule; exit 1 when any.
"""
import base64
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {
    "x": "adobe:ns:meta/",
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "xmp": "http://ns.adobe.com/xap/1.0/",
    "pdf": "http://ns.adobe.com/pdf/1.3/",
    "xmpMM": "http://ns.adobe.com/xap/1.0/mm/",
    "pdfxid": "http://www.npes.org/pdfx/ns/id/",
}


class Pdf:
    def __init__(self, path):
        out = subprocess.run(
            ["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline", "--decode-level=generalized", path],
            check=True, capture_output=True).stdout
        header, objects = json.loads(out)["qpdf"]
        self.version = header["pdfversion"]
        self.objects = objects
        self.trailer = objects["trailer"]["value"]

    def get(self, value):
        """The object a reference names, or the value itself."""
        if isinstance(value, str) and re.fullmatch(r"\d+ \d+ R", value):
            entry = self.objects.get("obj:" + value, {})
            if "stream" in entry:
                return entry["stream"]
            return entry.get("value")
        return value

    def dict_of(self, value):
        v = self.get(value)
        if isinstance(v, dict) and "dict" in v and "data" in v:
            return v["dict"]
        return v if isinstance(v, dict) else {}

    def data(self, value):
        v = self.get(value)
        return base64.b64decode(v["data"]) if isinstance(v, dict) and "data" in v else b""

    def text(self, value):
        v = self.get(value)
        if not isinstance(v, str):
            return None
        if v.startswith("u:"):
            return v[2:]
        if v.startswith("b:"):
            raw = bytes.fromhex(v[2:])
            return raw[2:].decode("utf-16-be") if raw.startswith(b"\xfe\xff") else raw.decode("latin-1")
        return v


def pdf_date_to_xmp(date):
    m = re.fullmatch(r"D:(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(Z|[+-]\d{2}'\d{2}'?)?", date or "")
    if not m:
        return None
    zone = m.group(7) or "Z"
    if zone != "Z":
        zone = zone[:3] + ":" + zone[4:6]
    return "%s-%s-%sT%s:%s:%s%s" % (m.group(1), m.group(2), m.group(3), m.group(4), m.group(5), m.group(6), zone)


def page_list(pdf, catalog):
    pages = []
    stack = [catalog.get("/Pages")]
    while stack:
        node = pdf.dict_of(stack.pop())
        if node.get("/Type") == "/Pages":
            stack.extend(reversed(pdf.get(node.get("/Kids")) or []))
        else:
            pages.append(node)
    return pages


def colour_spaces_used(pdf, pages):
    """Device families set by the pages' content streams, images and colour space arrays."""
    used = set()
    operators = ((rb"rg", "/DeviceRGB"), (rb"RG", "/DeviceRGB"), (rb"k", "/DeviceCMYK"), (rb"K", "/DeviceCMYK"),
                 (rb"g", "/DeviceGray"), (rb"G", "/DeviceGray"))
    for page in pages:
        contents = pdf.get(page.get("/Contents"))
        for ref in contents if isinstance(contents, list) else [page.get("/Contents")]:
            data = pdf.data(ref)
            for op, family in operators:
                if re.search(rb"[\d.]\s+" + op + rb"(?=\s)", data):
                    used.add(family)
    for entry in pdf.objects.values():
        if "stream" in entry:
            d = entry["stream"]["dict"]
            if d.get("/Subtype") == "/Image":
                cs = pdf.get(d.get("/ColorSpace"))
                if isinstance(cs, str):
                    used.add(cs)
        value = entry.get("value")
        if isinstance(value, list) and value and value[0] in ("/DeviceN", "/Separation") and len(value) >= 3:
            alternate = pdf.get(value[2])
            if isinstance(alternate, str):
                used.add(alternate)
    return used


def check(path):
    faults = []
    pdf = Pdf(path)
    if pdf.version not in ("1.3", "1.4", "1.5", "1.6"):
        faults.append("PDF version %s: PDF/X-4 is PDF 1.6 at most" % pdf.version)
    if "/Encrypt" in pdf.trailer:
        faults.append("encrypted")
    if not pdf.trailer.get("/ID"):
        faults.append("no /ID in the trailer")

    info = pdf.dict_of(pdf.trailer.get("/Info"))
    catalog = pdf.dict_of(pdf.trailer.get("/Root"))
    if pdf.text(info.get("/GTS_PDFXVersion")) not in (None, "PDF/X-4"):
        faults.append("Info GTS_PDFXVersion is %r" % pdf.text(info.get("/GTS_PDFXVersion")))
    trapped = info.get("/Trapped")
    if trapped not in ("/True", "/False"):
        faults.append("Info Trapped is %r, must be /True or /False" % trapped)
    title = pdf.text(info.get("/Title"))
    if not title:
        faults.append("no Title")
    for key in ("/CreationDate", "/ModDate"):
        if pdf_date_to_xmp(pdf.text(info.get(key))) is None:
            faults.append("Info %s missing or not a date: %r" % (key, pdf.text(info.get(key))))

    # Metadata: the identification and the same facts as the document information.
    metadata = catalog.get("/Metadata")
    packet = pdf.data(metadata)
    if not packet:
        faults.append("no XMP metadata in the catalog")
    else:
        if pdf.dict_of(metadata).get("/Subtype") != "/XML":
            faults.append("metadata stream is not /Subtype /XML")
        try:
            root = ET.fromstring(packet.decode("utf-8").split("?>", 1)[1].rsplit("<?xpacket", 1)[0])
        except (ET.ParseError, IndexError, UnicodeDecodeError) as e:
            faults.append("XMP does not parse: %s" % e)
            root = None
        if root is not None:
            def one(path_):
                node = root.find(".//" + path_, NS)
                return None if node is None else (node.text or "")
            if one("rdf:Description/pdfxid:GTS_PDFXVersion") != "PDF/X-4":
                faults.append("XMP pdfxid:GTS_PDFXVersion is %r" % one("rdf:Description/pdfxid:GTS_PDFXVersion"))
            for needed in ("xmp:CreateDate", "xmp:ModifyDate", "xmpMM:DocumentID", "xmpMM:VersionID",
                           "xmpMM:RenditionClass", "pdf:Trapped"):
                if not one("rdf:Description/" + needed):
                    faults.append("XMP has no %s" % needed)
            if one("rdf:Description/pdf:Trapped") not in (None, trapped and trapped[1:]):
                faults.append("XMP pdf:Trapped %r differs from Info %r" % (one("rdf:Description/pdf:Trapped"), trapped))
            xmp_title = one("rdf:Description/dc:title/rdf:Alt/rdf:li")
            if xmp_title != title:
                faults.append("XMP dc:title %r differs from Info Title %r" % (xmp_title, title))
            for info_key, xmp_key in (("/CreationDate", "xmp:CreateDate"), ("/ModDate", "xmp:ModifyDate")):
                if pdf_date_to_xmp(pdf.text(info.get(info_key))) != one("rdf:Description/" + xmp_key):
                    faults.append("XMP %s %r differs from Info %s" % (xmp_key, one("rdf:Description/" + xmp_key), info_key))
            for info_key, xmp_key in (("/Creator", "xmp:CreatorTool"), ("/Producer", "pdf:Producer")):
                if pdf.text(info.get(info_key)) is not None and pdf.text(info.get(info_key)) != one("rdf:Description/" + xmp_key):
                    faults.append("XMP %s differs from Info %s" % (xmp_key, info_key))

    # One PDF/X output intent with an embedded profile and a named condition.
    intents = [pdf.dict_of(i) for i in (pdf.get(catalog.get("/OutputIntents")) or [])]
    pdfx = [i for i in intents if i.get("/S") == "/GTS_PDFX"]
    profile_n = None
    if len(pdfx) != 1:
        faults.append("%d GTS_PDFX output intents, must be one" % len(pdfx))
    else:
        intent = pdfx[0]
        if not pdf.text(intent.get("/OutputConditionIdentifier")):
            faults.append("output intent without OutputConditionIdentifier")
        if not pdf.text(intent.get("/RegistryName")):
            faults.append("output intent without RegistryName")
        profile = intent.get("/DestOutputProfile")
        data = pdf.data(profile)
        if len(data) < 132 or data[36:40] != b"acsp":
            faults.append("output intent profile missing or not ICC")
        else:
            profile_n = pdf.dict_of(profile).get("/N")
            space = data[16:20]
            if {b"RGB ": 3, b"CMYK": 4, b"GRAY": 1}.get(space) != profile_n:
                faults.append("output profile %r does not match its /N %r" % (space, profile_n))
            if data[12:16] not in (b"prtr", b"mntr", b"scnr"):
                faults.append("output profile class %r" % data[12:16])

    pages = page_list(pdf, catalog)
    # Device colour spaces must be the intent's own family (or gray).
    used = colour_spaces_used(pdf, pages)
    if profile_n == 4 and "/DeviceRGB" in used:
        faults.append("DeviceRGB used under a CMYK output intent")
    if profile_n == 3 and "/DeviceCMYK" in used:
        faults.append("DeviceCMYK used under an RGB output intent")

    # Page boxes: a TrimBox (or ArtBox) inside the BleedBox inside the MediaBox.
    def inside(inner, outer):
        return (inner[0] >= outer[0] - 1e-6 and inner[1] >= outer[1] - 1e-6 and
                inner[2] <= outer[2] + 1e-6 and inner[3] <= outer[3] + 1e-6)
    if not pages:
        faults.append("no pages")
    for number, page in enumerate(pages, 1):
        media = [float(v) for v in pdf.get(page.get("/MediaBox")) or []]
        trim = pdf.get(page.get("/TrimBox")) or pdf.get(page.get("/ArtBox"))
        if not trim:
            faults.append("page %d has neither TrimBox nor ArtBox" % number)
            continue
        trim = [float(v) for v in trim]
        bleed = [float(v) for v in (pdf.get(page.get("/BleedBox")) or media)]
        if len(media) != 4 or not inside(trim, bleed) or not inside(bleed, media):
            faults.append("page %d: boxes not nested (trim %s, bleed %s, media %s)" % (number, trim, bleed, media))

    # Every font embedded; no JavaScript.
    for key, entry in pdf.objects.items():
        value = entry.get("value") if "value" in entry else None
        if not isinstance(value, dict):
            continue
        if value.get("/Type") == "/FontDescriptor":
            if not any(k in value for k in ("/FontFile", "/FontFile2", "/FontFile3")):
                faults.append("font %s not embedded" % value.get("/FontName"))
        if value.get("/Type") == "/Font" and value.get("/Subtype") in ("/TrueType", "/Type1", "/CIDFontType2",
                                                                       "/CIDFontType0") and "/FontDescriptor" not in value:
            faults.append("font %s has no descriptor" % value.get("/BaseFont"))
        if "/JS" in value or value.get("/S") == "/JavaScript":
            faults.append("JavaScript in %s" % key)
    return faults


def main(paths):
    bad = 0
    for path in paths:
        for fault in check(path):
            print("%s: %s" % (path, fault))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
