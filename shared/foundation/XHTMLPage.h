#pragma once

// The fixed parts of an XHTML page that the writer puts in its head.

#include "foundation/String.h"

namespace Util::XHTML {

extern const char documentType[];
extern const char xhtmlNamespace[];
// Makes sections collapsible: section n is the element "Section<n>" with its
// title "Title<n>" and button "Button<n>"; the state is kept in a cookie.
// Written unescaped, so it holds no "<" and no "&".
extern const char sectionScript[];

// The local time as "%Y-%m-%dT%H:%M:%S" and its offset from UTC ("+01:00").
String LocalTimeText();

}  // namespace Util::XHTML
