/*
 * Supplies the fixed texts of an XHTML page, the local time with its UTC offset, and the table of
 * default style rules; it writes nothing itself. The script works on the ids that Section gives
 * its elements and switches the class between "expanded" and "collapsed", whose rules are in the
 * style table, so ids, class names and rules must change together. The offset and the style table
 * are built on first use, kept in function-local statics and shared by later calls.
 */
#include "foundation/XHTMLPage.h"

#include "foundation/XHTML.h"

#include <cstdlib>
#include <ctime>

namespace Util::XHTML {

// A const array at namespace scope would be local to this file; the extern declaration in the
// included header makes it visible to others. The two literals join into one line.
const char documentType[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";

const char xhtmlNamespace[] = "http://www.w3.org/1999/xhtml";

// In expand, a show of -1 means toggle: a collapsed section opens, an open one closes. The title
// of a collapsed section ends in " ...", four characters, which are added or cut only when the
// title does not yet fit the new state, so repeating a call changes nothing. The tooltip texts are
// the ones the Section constructor writes. pageId turns "/a/report.html" into "report", which
// gives each page name its own cookie, "expandreport". Loops compare with ">" to keep "<" out of
// the script.
const char sectionScript[] = R"(function getId(id)
{
    return document.getElementById ? document.getElementById(id) : document.all[id];
}
function expand(n, show)
{
    var section = getId("Section" + n);
    if (!section)
        return 0;
    var title = getId("Title" + n);
    var button = getId("Button" + n);
    if (show == -1)
        show = section.className == "collapsed";
    section.className = show ? "expanded" : "collapsed";
    var tip = show ? "Click to collapse section." : "Click to expand section.";
    if (button) {
        button.innerHTML = show ? "-" : "+";
        button.title = tip;
    }
    if (title) {
        title.title = tip;
        var text = title.innerHTML;
        var dots = text.slice(-4) == " ...";
        if (show == dots)
            title.innerHTML = show ? text.slice(0, -4) : text + " ...";
    }
    return 1;
}
function expandAll(show)
{
    for (var n = 1; expand(n, show); ++n)
        ;
}
function pageId()
{
    var path = location.pathname;
    var name = path.substr(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
    var dot = name.lastIndexOf(".");
    return dot == -1 ? name : name.substr(0, dot);
}
function onUnload()
{
    var state = "";
    for (var n = 1; getId("Section" + n); ++n)
        state += getId("Section" + n).className == "collapsed" ? "0" : "1";
    document.cookie = "expand" + pageId() + "=" + state + ";";
}
function onLoad()
{
    var key = "expand" + pageId() + "=";
    var cookies = document.cookie.split(";");
    for (var i = 0; cookies.length > i; ++i) {
        var cookie = cookies[i].replace(/^\s+/, "");
        if (cookie.indexOf(key) != 0)
            continue;
        var state = cookie.substr(key.length);
        for (var j = 0; state.length > j; ++j)
            expand(j + 1, state.charAt(j) == "1");
    }
}
)";

String LocalTimeText()
{
    // The offset is worked out once per process.
    static const String offset = [] {
        std::time_t now = std::time(nullptr);
        std::tm local {};
        // Without a local time the offset stays empty, and the result carries none.
        if (!localtime_r(&now, &local))
            return String();
        long minutes = local.tm_gmtoff / 60;
        // tm_gmtoff counts seconds east of UTC. The sign is printed apart and the parts are taken
        // from the absolute value: -12600 seconds are -210 minutes and give "-03:30", while UTC
        // itself gives "+00:00".
        return String::Format("%c%02ld:%02ld", minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                              std::labs(minutes) % 60);
    }();
    std::time_t now = std::time(nullptr);
    std::tm local {};
    char text[32] = "";
    // The text needs 19 characters and a terminator for a four-digit year; if the conversion fails
    // it stays empty.
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return String(text) + offset;
}

const StyleTable& BuiltInStyles()
{
    // Filled once, on the first call, and guarded by the language against concurrent first calls.
    // A writer holds its styles by value, so its changes do not reach this table.
    static const StyleTable table = [] {
        struct Rule {
            const char* selector;
            // An initializer_list does not own its elements; they are copied into the table before
            // the rules go out of scope.
            std::initializer_list<std::pair<const char*, const char*>> properties;
        };
        // The "td" and "td,th" rules name different properties, so their order in the style sheet
        // does not matter.
        const Rule rules[] = {
            {".box",
             {{"background-color", "white"},
              {"border", "1px solid black"},
              {"cursor", "pointer"},
              {"display", "table"},
              {"float", "left"},
              {"font-size", "10pt"},
              {"height", "10pt"},
              {"margin-bottom", "0"},
              {"margin-left", "0"},
              {"margin-right", "0.2cm"},
              {"margin-top", "0"},
              {"padding", "0"},
              {"text-align", "center"},
              {"vertical-align", "middle"},
              {"width", "10pt"}}},
            {".boxedsection", {{"background-color", "#ffffdd"}, {"border", "1px solid gray"}, {"padding", "0.2cm"}}},
            {".collapsed", {{"display", "none"}}},
            {".errorbox",
             {{"background-color", "white"},
              {"border", "2px solid red"},
              {"color", "red"},
              {"float", "left"},
              {"font-weight", "bold"},
              {"margin-bottom", "0"},
              {"margin-left", "0"},
              {"margin-right", "0.1cm"},
              {"margin-top", "0"},
              {"padding", "0.1cm"},
              {"text-transform", "uppercase"}}},
            {".errortext", {{"color", "red"}, {"font-weight", "bold"}, {"margin", "0"}, {"vertical-align", "middle"}}},
            {".errorwarningbox", {{"margin", "0.1cm"}, {"padding", "0.1cm"}}},
            {".expanded", {}},
            {".histogram", {{"background-color", "white"}, {"border", "1px solid black"}, {"padding", "2px"}}},
            {".horzbar",
             {{"background-color", "red"},
              {"border", "none"},
              {"clear", "right"},
              {"display", "block"},
              {"font-size", "small"},
              {"font-weight", "bold"},
              {"margin", "1px"},
              {"text-align", "center"}}},
            {".togglesectiontitle", {{"cursor", "pointer"}, {"font-size", "larger"}, {"font-weight", "bold"}}},
            {".warningbox",
             {{"background-color", "yellow"},
              {"border", "1px solid black"},
              {"float", "left"},
              {"font-weight", "bold"},
              {"margin-bottom", "0"},
              {"margin-left", "0"},
              {"margin-right", "0.1cm"},
              {"margin-top", "0"},
              {"padding", "0.1cm"},
              {"text-transform", "uppercase"}}},
            {".warningtext", {{"font-weight", "bold"}, {"margin", "0"}, {"vertical-align", "middle"}}},
            {"body", {{"background-color", "Ivory"}, {"font-family", "Verdana"}}},
            {"table", {{"border", "1px solid black"}, {"border-collapse", "collapse"}, {"margin", "0cm"}}},
            {"td", {{"background-color", "#f0f0f0"}, {"text-align", "left"}}},
            {"td,th", {{"border", "1px solid black"}, {"padding", "0.1cm"}, {"vertical-align", "middle"}}},
            {"th", {{"background-color", "#dcdcdc"}, {"text-align", "center"}}},
        };
        StyleTable styles;
        for (const Rule& rule : rules) {
            // The lookup creates the rule even when it has no properties, which is how ".expanded"
            // gets its empty entry.
            Style& properties = styles[rule.selector];
            // emplace keeps the first value if a rule names a property twice.
            for (const auto& [property, value] : rule.properties)
                properties.emplace(property, value);
        }
        return styles;
    }();
    return table;
}

}  // namespace Util::XHTML
