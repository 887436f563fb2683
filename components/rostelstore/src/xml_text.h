#pragma once
// The escaping of item names in the XML form. The writer escapes the name before handing it to
// the DOM (which escapes it once more when it serialises); the reader undoes it exactly.
#include <string>
#include <string_view>

namespace rostelstore {

// & < > ' " as &amp; &lt; &gt; &apos; &quot;, the ampersand first.
std::u16string EscapeXmlText(std::u16string_view text);
// The inverse: &lt; &gt; &apos; &quot; first, &amp; last.
std::u16string UnescapeXmlText(std::u16string_view text);

}  // namespace rostelstore
