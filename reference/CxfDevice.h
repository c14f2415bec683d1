// The measuring device a CxF3 file names: the text of Resources / ColorSpecificationCollection /
// ColorSpecification / MeasurementSpec / Device / Model, each taken as the first child element
// of that name spelt with the "cc:" prefix as in the file.
#pragma once

#include <cstddef>
#include <string>

namespace tinyxml2
{
class XMLDocument;
}

namespace CxfDevice
{
// The model text below the document's root element; empty when an element on the way is
// missing or the model has no text.
std::string ModelText(const tinyxml2::XMLDocument& doc);

// True when the whole file `bytes` parses to the same nodes as its part [start, start +
// length), the part the report library's CxF reader parses: what lies around it is only a
// byte-order mark, blanks and line ends, and whole "<?...?>" lines before it.
bool SameTreeAsFile(const std::string& bytes, std::size_t start, std::size_t length);
}
