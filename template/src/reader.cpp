// Reader of the template's text source.
#include "common/trim.h"
#include "templatesource/source.h"
#include "wbcore/reftext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace templatesource {
namespace {

// The source's cells and row settings lie within the first 65536 rows (A1 to ZZ65536).
constexpr int kLastSourceRow = 65536;

// `s` without the blanks at its ends, as a text of its own.
std::string trimmed(std::string_view s) {
    return std::string(common::trimmed(s));
}

// Accepts a workbook name of 1 to 255 characters, with a letter or underscore first and then
// letters, digits, underscores or dots. For example, "dv.Major_2" passes, while "2nd" and "a-b"
// fail. Each character is tested as an unsigned char, so bytes above 127 never reach isalpha or
// isalnum as negative values.
bool isIdentifier(std::string_view s) {
    if (s.empty() || s.size() > 255 ||
        !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) {
        return false;
    }
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

/// Splits at `sep` characters that stand outside double quotes ("" inside quotes is a quote).
std::vector<std::string> splitOutsideQuotes(std::string_view s, char sep) {
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    // Quotes stay in the pieces and only flip the quoted state, so a doubled quote inside a text
    // flips it twice and leaves it quoted. For example, `a;"x;y";b` gives `a`, `"x;y"` and `b`.
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (c == sep && !quoted) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is pushed even when it is empty, so `a;` gives two pieces and empty input
    // gives one. Callers can therefore index the first piece without a check.
    parts.push_back(current);
    return parts;
}

/// Splits at blanks outside double quotes; empty pieces are dropped.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
        }
        // Blanks inside quotes stay in the word with the quotes, so `items="a b","c"` is a single
        // word. Runs of blanks give no empty words, and blank-only input gives no words at all.
        if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty()) {
                out.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        out.push_back(current);
    }
    return out;
}

bool quotesBalanced(std::string_view s) {
    // Only the count of quotes is tested, not where they stand. A doubled quote counts as two, so
    // `="a""b"` is balanced.
    return std::count(s.begin(), s.end(), '"') % 2 == 0;
}

/// The text between the quotes of `"..."`, with "" turned into ". nullopt when `s` is not one
/// quoted text.
std::optional<std::string> unquote(std::string_view s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        return std::nullopt;
    }
    std::string out;
    // The loop stops before the closing quote. A quote inside must be followed by a second quote
    // that is not the closing one. So `"say ""hi"""` gives `say "hi"`, while `"a"b"` and `"a""`
    // give nullopt.
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '"') {
            if (i + 2 < s.size() && s[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                return std::nullopt; // a lone quote inside
            }
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<int> parseInt(std::string_view s) {
    int value = 0;
    const auto* end = s.data() + s.size();
    // from_chars takes no leading blanks and no '+', and the whole text must be used. So "12" and
    // "-3" pass, while " 12", "12x", the empty text and values outside the range of int give
    // nullopt.
    const auto result = std::from_chars(s.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseNumber(std::string_view s) {
    // Empty text and a leading '+' are refused here. After that the same whole-text rule as
    // parseInt applies, so "1.5" and "-2e3" pass and "1,000" fails.
    if (s.empty() || s.front() == '+') {
        return std::nullopt;
    }
    double value = 0;
    const auto* end = s.data() + s.size();
    const auto result = std::from_chars(s.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

/// Day serial counted from 1899-12-30 of a proleptic Gregorian date.
long daySerial(int y, int m, int d) {
    // Days from 1970-01-01 (the civil-from-days inverse), then shifted.
    y -= m <= 2 ? 1 : 0;
    // Days are counted in 400-year eras of 146097 days, with each year starting in March so that a
    // leap day falls at the end of its year. That is why January and February were moved into the
    // previous year just above. Worked example: 1/1/1900 gives y=1899, era 4, yoe 299, doy 306,
    // doe 109513 and unixDays -25567, so the serial is 2.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // doy is the day within the March-based year, where March maps to 0 and February to 11. The
    // term (153*m'+2)/5 gives the number of days before month m'.
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long unixDays = era * 146097 + doe - 719468;
    // Adding 25569 moves day 0 from 1970-01-01 back to 1899-12-30, so 1970-01-01 itself becomes
    // serial 25569.
    return unixDays + 25569;
}

std::optional<double> parseDate(std::string_view s) {
    // The pattern wants one or two digits of month, then of day, then exactly four digits of year,
    // with no blanks. It is built once. "07/04/2005" and "7/4/2005" both match; "7/4/05" does not.
    static const std::regex pattern(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(s.begin(), s.end(), m, pattern)) {
        return std::nullopt;
    }
    const int month = std::stoi(m[1].str());
    const int day = std::stoi(m[2].str());
    const int year = std::stoi(m[3].str());
    // February is given 29 days here, and the leap test below refuses the 29th in other years. So
    // 2/29/2000 passes, while 2/29/1900 fails because 1900 divides by 100 but not by 400. Years
    // before 1900 are refused outright.
    static const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > lengths[month - 1] ||
        (month == 2 && day == 29 && !leap)) {
        return std::nullopt;
    }
    return static_cast<double>(daySerial(year, month, day));
}

/// The statements of a source text: each non-blank line that is not a comment, trimmed, with
/// its line number from 1.
std::vector<std::pair<int, std::string>> statements(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back(); // the carriage return of a CRLF line
        }
        std::string t = trimmed(raw);
        // Only a '#' as the first non-blank character makes a line a comment; a later '#' stays in
        // the statement. Blank lines and comment lines are dropped but still counted, so the line
        // numbers in errors match the file.
        if (!t.empty() && t.front() != '#') {
            out.emplace_back(line, std::move(t));
        }
    }
    return out;
}

// Reads one sheet file's statements into a Sheet; applyAttributes is also used on its own to check
// style lines. m_styles is held by reference, so the styles map must outlive the parser. m_seen
// collects the cell addresses read so far, so one parser serves exactly one sheet.
class Parser {
public:
    Parser(const std::string& file, const std::map<std::string, std::string>& styles)
        : m_file(file), m_styles(styles) {}

    // Every read error goes through here as a SourceError naming the file and the line. Because it
    // is [[noreturn]], callers can dereference a checked optional straight after the fail call.
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw SourceError(m_file, line, what);
    }

    /// Applies one attribute list ("name x; input; fmt "0.00"") to `cell`.
    void applyAttributes(Cell& cell, std::string_view text, int line, bool fromStyle) {
        // Attributes apply left to right, and a later one overwrites an earlier one. So in `style
        // money; fmt "0"` the explicit format replaces the style's format. Semicolons inside
        // quotes, as in a format code, do not split the list.
        for (const auto& piece : splitOutsideQuotes(text, ';')) {
            const std::string attr = trimmed(piece);
            if (attr.empty()) {
                continue;
            }
            // The key runs up to the first blank or tab, and the value is the rest, trimmed. `fmt
            // "0.00"` gives key fmt and value `"0.00"`; a bare `input` gives an empty value.
            const auto space = attr.find_first_of(" \t");
            const std::string key = attr.substr(0, space);
            const std::string value = space == std::string::npos ? "" : trimmed(attr.substr(space));
            auto needValue = [&] {
                if (value.empty()) {
                    fail(line, "attribute \"" + key + "\" needs a value");
                }
            };
            auto noValue = [&] {
                if (!value.empty()) {
                    fail(line, "attribute \"" + key + "\" takes no value");
                }
            };
            if (key == "name" || key == "override") {
                needValue();
                // fromStyle is true for attribute text taken from a style. This keeps a name or an
                // override, which must belong to one cell, out of shared style text.
                if (fromStyle) {
                    fail(line, "a style cannot give \"" + key + "\"");
                }
                if (!isIdentifier(value)) {
                    fail(line, "\"" + value + "\" is not a valid workbook name");
                }
                (key == "name" ? cell.name : cell.overrideName) = value;
                // An override also sets unlocked, just as input does.
                if (key == "override") {
                    cell.unlocked = true;
                }
            } else if (key == "input") {
                noValue();
                cell.unlocked = true;
            } else if (key == "bold") {
                noValue();
                cell.bold = true;
            } else if (key == "fmt") {
                needValue();
                const auto code = unquote(value);
                if (!code) {
                    fail(line, "a number format must be written in double quotes");
                }
                cell.numberFormat = *code;
            } else if (key == "valid") {
                needValue();
                if (!validationTags().contains(value)) {
                    fail(line, "unknown validation tag \"" + value + "\"");
                }
                cell.validationTag = value;
            } else if (key == "rule") {
                needValue();
                // Only the quote count is checked here. A leading '=' is dropped, so `rule
                // =ISNUMBER(D41)` and `rule ISNUMBER(D41)` store the same text.
                // effectiveValidationRule then uses that text in place of the tag's rule.
                if (!quotesBalanced(value)) {
                    fail(line, "unbalanced double quotes in the rule");
                }
                cell.validationRule = value.front() == '=' ? value.substr(1) : value;
            } else if (key == "fill") {
                // A colour as the platform writes it: &H00BBGGRR, up to eight hex digits.
                needValue();
                std::uint32_t colour = 0;
                const char* first = value.data() + 2;
                const char* last = value.data() + value.size();
                const auto r = std::from_chars(first, last, colour, 16);
                // The value must be &H followed by one to eight hex digits (3 to 10 characters in
                // all) with nothing after them, and the number may not exceed 0xFFFFFF. So
                // &H0000FFFF gives 0xFFFF, while &H01000000 is refused.
                if (value.size() < 3 || value.size() > 10 || value.compare(0, 2, "&H") != 0 ||
                    r.ec != std::errc() || r.ptr != last || colour > 0xFFFFFF) {
                    fail(line, "a fill colour is written &H00BBGGRR");
                }
                cell.fill = colour;
            } else if (key == "style") {
                needValue();
                // A style's text is re-entered with fromStyle true, so a style cannot use another
                // style and the recursion goes only one level deep.
                if (fromStyle) {
                    fail(line, "a style cannot use another style");
                }
                const auto it = m_styles.find(value);
                if (it == m_styles.end()) {
                    fail(line, "unknown style \"" + value + "\"");
                }
                // The style's attributes are applied at this point in the list. Attributes written
                // after `style` overwrite the style's, and the style may overwrite those written
                // before it.
                applyAttributes(cell, it->second, line, true);
            } else {
                fail(line, "unknown attribute \"" + key + "\"");
            }
        }
    }

    // The content kind is chosen by the first character: a quote makes text, '=' makes a formula,
    // any '/' makes a date, and anything else must be a number. The order matters, because a
    // quoted text or a formula such as =A1/B1 may hold a '/'. Empty content returns at once and
    // leaves the cell's content as constructed.
    void readContent(Cell& cell, const std::string& content, int line) {
        if (content.empty()) {
            return;
        }
        if (content.front() == '"') {
            const auto text = unquote(content);
            if (!text) {
                fail(line, "a text must be one double-quoted string (write \"\" for a quote)");
            }
            cell.kind = ContentKind::Text;
            cell.text = *text;
        } else if (content.front() == '=') {
            // The formula is stored without its '=' and trimmed, so `= A1+1` is stored as `A1+1`,
            // and a lone `=` is refused.
            cell.text = trimmed(std::string_view(content).substr(1));
            if (cell.text.empty()) {
                fail(line, "empty formula");
            }
            if (!quotesBalanced(cell.text)) {
                fail(line, "unbalanced double quotes in the formula");
            }
            cell.kind = ContentKind::Formula;
        } else if (content.find('/') != std::string::npos) {
            const auto serial = parseDate(content);
            if (!serial) {
                fail(line, "\"" + content + "\" is not a date in M/D/YYYY form");
            }
            cell.kind = ContentKind::Date;
            cell.number = *serial;
            // A date keeps its written text beside its serial; for example, "6/15/2005" keeps that
            // text with serial 38518.
            cell.text = content;
        } else if (const auto number = parseNumber(content)) {
            cell.kind = ContentKind::Number;
            cell.number = *number;
        } else {
            // Anything else is refused, so a bare word such as Total must be written in quotes.
            fail(line, "cannot read \"" + content +
                           "\": a text goes in double quotes, a formula starts with =");
        }
    }

    void readCell(Sheet& sheet, const std::string& lineText, int line) {
        // A cell line reads `address content | attributes`. The '|' splits only outside quotes, so
        // a text such as "a|b" stays content. A line without a '|' has no attributes.
        const auto parts = splitOutsideQuotes(lineText, '|');
        if (parts.size() > 2) {
            fail(line, "more than one \"|\" outside quotes");
        }
        const std::string head = trimmed(parts[0]);
        const auto space = head.find_first_of(" \t");
        const std::string address = head.substr(0, space);
        // Rows past kLastSourceRow are refused here even where parseA1 accepts them.
        const auto at = parseA1(address);
        if (!at || at->row > kLastSourceRow) {
            fail(line, "\"" + address + "\" is not a cell address (A1 to ZZ65536)");
        }
        // m_seen refuses a second line for the same address within this sheet. That is also why
        // Sheet::cell can stop at its first match.
        if (!m_seen.insert(*at).second) {
            fail(line, "cell " + a1(*at) + " is given twice");
        }
        Cell cell;
        cell.at = *at;
        cell.line = line;
        // Content is read first and attributes second, so the checks below see both. For example,
        // an override attribute requires formula content.
        readContent(cell, space == std::string::npos ? "" : trimmed(head.substr(space)), line);
        if (parts.size() == 2) {
            applyAttributes(cell, parts[1], line, false);
        }
        // Named cells must lie in column 26 or below, so Z5 may be named but AA5 may not.
        if (!cell.name.empty() && cell.at.col > 26) {
            fail(line, "the named cell " + cell.name +
                           " must lie in columns A to Z, where the program can address it");
        }
        // A cell for which isYellow() holds must have formula content. A rule is only ever read
        // through a tag, which is why a rule without a tag is refused.
        if (cell.isYellow() && cell.kind != ContentKind::Formula) {
            fail(line, "an override cell must hold its default formula");
        }
        if (!cell.validationRule.empty() && cell.validationTag.empty()) {
            fail(line, "a rule needs a validation tag (valid ...)");
        }
        sheet.cells.push_back(std::move(cell));
    }

    // w holds the statement's words, with w[0] being "view". Each later word is key=value with no
    // blanks around the '='. Numbers must lie between 0 and kLastSourceRow. The number is tested
    // before the key, so an unknown key with a non-number value reports the number message.
    void readView(Sheet& sheet, const std::vector<std::string>& w, int line) {
        if (sheet.view.present) {
            fail(line, "the view is given twice");
        }
        sheet.view.present = true;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            if (eq == std::string::npos) {
                fail(line, "view settings are written key=value");
            }
            const std::string key = w[i].substr(0, eq);
            const std::string value = w[i].substr(eq + 1);
            if (key == "cell") {
                // The active cell is checked by parseA1 alone, without the row limit that cell
                // lines have.
                const auto cell = parseA1(value);
                if (!cell) {
                    fail(line, "\"" + value + "\" is not a cell address");
                }
                sheet.view.activeCell = cell;
                continue;
            }
            // maxrow=last sets a flag instead of a number and leaves maxRow unchanged.
            if (key == "maxrow" && value == "last") {
                sheet.view.maxRowIsLastRow = true;
                continue;
            }
            const auto n = parseInt(value);
            if (!n || *n < 0 || *n > kLastSourceRow) {
                fail(line, "view setting " + key + " needs a whole number");
            }
            if (key == "maxrow") {
                sheet.view.maxRow = *n;
            } else if (key == "maxcol") {
                sheet.view.maxCol = *n;
            } else if (key == "fixedcols") {
                sheet.view.fixedCols = *n;
            } else if (key == "fixedrow") {
                sheet.view.fixedRow = *n;
            } else if (key == "fixedrows") {
                sheet.view.fixedRows = *n;
            } else if (key == "leftcol") {
                sheet.view.leftCol = *n;
            } else {
                fail(line, "unknown view setting \"" + key + "\"");
            }
        }
    }

    void readObject(Sheet& sheet, const std::vector<std::string>& w, int line) {
        static const std::set<std::string> kinds = {"list", "checkbox", "button", "chart"};
        // At least a name, a kind and a range must follow `object`; any settings after them are
        // key=value words. A word without '=' becomes a key with an empty value, so `link` on its
        // own fails as an address.
        if (w.size() < 4) {
            fail(line, "write: object <name> <kind> <range> [link=A1] [items=\"a\",\"b\"] "
                       "[text=\"...\"] [data=A1:A2] [labels=B1:B2]");
        }
        DrawingObject obj;
        obj.line = line;
        obj.name = w[1];
        if (!isIdentifier(obj.name)) {
            fail(line, "\"" + obj.name + "\" is not a valid object name");
        }
        obj.kind = w[2];
        if (!kinds.contains(obj.kind)) {
            fail(line, "unknown object kind \"" + obj.kind + "\"");
        }
        const auto range = parseRange(w[3]);
        if (!range) {
            fail(line, "\"" + w[3] + "\" is not a range");
        }
        obj.at = *range;
        for (std::size_t i = 4; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            const std::string key = w[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
            if (key == "link") {
                obj.link = parseA1(value);
                if (!obj.link) {
                    fail(line, "\"" + value + "\" is not a cell address");
                }
            } else if (key == "items") {
                // Items are split at commas outside quotes, and each must be a single quoted text,
                // so items="80CNSMT","90CM" gives two items. A second items= adds to the first
                // list rather than replacing it.
                for (const auto& item : splitOutsideQuotes(value, ',')) {
                    const auto text = unquote(trimmed(item));
                    if (!text) {
                        fail(line, "list items are double-quoted texts separated by commas");
                    }
                    obj.items.push_back(*text);
                }
            } else if (key == "data" || key == "labels") {
                const auto cells = parseRange(value);
                if (!cells) {
                    fail(line, "\"" + value + "\" is not a range");
                }
                (key == "data" ? obj.data : obj.labels) = *cells;
            } else if (key == "text") {
                const auto text = unquote(value);
                if (!text) {
                    fail(line, "the text of an object goes in double quotes");
                }
                obj.text = *text;
            } else {
                fail(line, "unknown object setting \"" + key + "\"");
            }
        }
        if (obj.kind == "list" && obj.items.empty()) {
            fail(line, "a list needs its items");
        }
        if (obj.kind == "chart") {
            // cellCount is the number of rows times the number of columns. So labels B32:B38 (7
            // cells) match data C32:C38 (7 cells), and a 3x2 block matches a 6-cell column.
            const auto cellCount = [](const CellRange& r) {
                return (r.last.row - r.first.row + 1) * (r.last.col - r.first.col + 1);
            };
            if (!obj.data) {
                fail(line, "a chart needs its data range");
            }
            if (obj.labels && cellCount(*obj.labels) != cellCount(*obj.data)) {
                fail(line, "a chart needs one label per value");
            }
        } else if (obj.data || obj.labels) {
            fail(line, "only a chart has data and labels");
        }
        // Object names are kept unique within a sheet only; the cross-file name check in
        // readTemplateSource does not include them.
        for (const auto& other : sheet.objects) {
            if (other.name == obj.name) {
                fail(line, "object " + obj.name + " is given twice");
            }
        }
        sheet.objects.push_back(std::move(obj));
    }

    // The first statement must be the sheet header. Each later statement is dispatched on its
    // first word, and a word that parseA1 reads as an address makes the line a cell line. w is
    // never empty, because every statement is trimmed and non-blank.
    Sheet parse(const std::string& text) {
        Sheet sheet;
        sheet.file = m_file;
        bool headerSeen = false;
        for (const auto& [line, t] : statements(text)) {
            const auto w = words(t);
            const std::string& keyword = w[0];
            if (!headerSeen) {
                if (keyword != "sheet" || w.size() != 3) {
                    fail(line, "a sheet file starts with: sheet <number> <name>");
                }
                const auto n = parseInt(w[1]);
                if (!n || *n < 1) {
                    fail(line, "the sheet number must be a whole number from 1");
                }
                // A sheet name is a workbook name of at most 31 characters.
                if (!isIdentifier(w[2]) || w[2].size() > 31) {
                    fail(line, "\"" + w[2] + "\" is not a valid sheet name");
                }
                sheet.index = *n;
                sheet.name = w[2];
                headerSeen = true;
                continue;
            }
            if (keyword == "sheet") {
                fail(line, "a sheet file holds one sheet");
            } else if (keyword == "view") {
                readView(sheet, w, line);
            } else if (keyword == "width" || keyword == "height") {
                if (w.size() != 3) {
                    fail(line, "write: " + keyword + " <" +
                                   (keyword == "width" ? "column" : "row") + "> <twips>");
                }
                const auto twips = parseInt(w[2]);
                if (!twips || *twips < 0 || *twips > 32767) {
                    fail(line, "a size in twips must be a whole number from 0 to 32767");
                }
                if (keyword == "width") {
                    // A column is written as letters alone; appending row 1 lets parseA1 read
                    // them, so AB becomes AB1 and column 28. A later width or height line for the
                    // same column or row replaces the earlier value.
                    const auto col = parseA1(w[1] + "1");
                    if (!col) {
                        fail(line, "\"" + w[1] + "\" is not a column");
                    }
                    sheet.columnWidths[col->col] = *twips;
                } else {
                    const auto row = parseInt(w[1]);
                    if (!row || *row < 1 || *row > kLastSourceRow) {
                        fail(line, "\"" + w[1] + "\" is not a row");
                    }
                    sheet.rowHeights[*row] = *twips;
                }
            } else if (keyword == "range") {
                if (w.size() != 3) {
                    fail(line, "write: range <name> <A1:B2>");
                }
                if (!isIdentifier(w[1])) {
                    fail(line, "\"" + w[1] + "\" is not a valid workbook name");
                }
                const auto range = parseRange(w[2]);
                if (!range) {
                    fail(line, "\"" + w[2] + "\" is not a range");
                }
                sheet.ranges.push_back({w[1], *range, line});
            } else if (keyword == "object") {
                readObject(sheet, w, line);
            } else if (parseA1(keyword)) {
                // The whole statement is passed rather than its words, so readCell can split at
                // '|' itself and keep the blanks inside the content.
                readCell(sheet, t, line);
            } else {
                fail(line, "unknown directive \"" + keyword + "\"");
            }
        }
        if (!headerSeen) {
            // A zero line number stands for the file as a whole, as with an empty file or one
            // holding only comments.
            fail(0, "no \"sheet\" line");
        }
        return sheet;
    }

private:
    std::string m_file;
    const std::map<std::string, std::string>& m_styles;
    std::set<CellRef> m_seen;
};

/// The text after the first two blank-separated words of a trimmed line.
std::string afterTwoWords(const std::string& t) {
    // The code finds the end of the first word, then the start of the second word and its end; the
    // rest is trimmed. So `style hdr bold; input` gives `bold; input`, and `formula dX = A1*2`
    // gives `= A1*2`. With fewer than three words, npos passes through each step and the result is
    // empty.
    std::size_t pos = t.find_first_of(" \t");
    pos = t.find_first_not_of(" \t", pos);
    pos = t.find_first_of(" \t", pos);
    return pos == std::string::npos ? "" : trimmed(std::string_view(t).substr(pos));
}

std::string readFile(const std::filesystem::path& path) {
    // The file is read in binary, so its bytes arrive unchanged and statements strips the carriage
    // returns of CRLF lines. A read failure names only the file name, with a zero line number.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SourceError(path.filename().string(), 0, "cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// A linear search over the cells in source order, returning the first cell at `at` or nullptr if
// there is none.
const Cell* Sheet::cell(CellRef at) const {
    for (const auto& c : cells) {
        if (c.at == at) {
            return &c;
        }
    }
    return nullptr;
}

// The map is built once, on the first call, and returned by reference. In each rule, {cell} is a
// placeholder that effectiveValidationRule replaces with the cell's own address.
const std::map<std::string, std::string>& validationTags() {
    // Each rule accepts exactly what the tag's message asks for; the program's own messages
    // explain a refusal. The two edit-start tags stand in the rule itself as well as in the
    // text: the program reads them from the rule when an edit starts.
    static const std::map<std::string, std::string> tags = {
        {"TextErr", "ISNUMBER({cell})"},
        {"DateErr", "AND(ISNUMBER({cell}),{cell}>=1)"},
        {"FractionErr", "AND(ISNUMBER({cell}),{cell}=INT({cell}))"},
        {"FamilyOwnedBusErr", "AND(ISNUMBER({cell}),{cell}>=0,{cell}<=675000)"},
        {"Percent2", "AND(ISNUMBER({cell}),{cell}=ROUND({cell},2))"},
        {"Decimal4", "AND(ISNUMBER({cell}),{cell}=ROUND({cell},4))"},
        {"Decimal5", "AND(ISNUMBER({cell}),{cell}=ROUND({cell},5))"},
        {"Decimal6", "AND(ISNUMBER({cell}),{cell}=ROUND({cell},6))"},
        {"GST_Error", "AND(ISNUMBER({cell}),{cell}=INT({cell}),{cell}>=0)"},
        {"ExemptAllocate_Err", "AND(ISNUMBER({cell}),{cell}=INT({cell}),{cell}>=0)"},
        {"TaxTerm_Err", "AND(ISNUMBER({cell}),{cell}=INT({cell}),{cell}>=0)"},
        {"Sec303_Err", "AND(ISNUMBER({cell}),{cell}=INT({cell}),{cell}>=0)"},
        // The trust sheets' impossible inputs: ages past the tables' last age with anyone
        // alive (109), rates at or below 0 or above 100 per cent, terms under a year. The two
        // date tags compare with another cell, so their cells carry rules of their own.
        {"AgeErr", "AND(ISNUMBER({cell}),{cell}=INT({cell}),{cell}>=0,{cell}<=109)"},
        {"RateErr", "AND(ISNUMBER({cell}),{cell}=ROUND({cell},2),{cell}>0,{cell}<=100)"},
        {"TermErr", "AND(ISNUMBER({cell}),{cell}=INT({cell}),{cell}>=1)"},
        {"PayDateErr", "AND(ISNUMBER({cell}),{cell}>=1)"},
        {"BirthDateErr", "AND(ISNUMBER({cell}),{cell}>=1)"},
        {"PseudoProtected", "PseudoProtected"},
        {"DrillDown", "DrillDown"},
    };
    return tags;
}

// A cell with no tag gets an empty result. A cell's own rule replaces the tag's rule, and each
// {cell} becomes the cell's address, so D41 tagged TextErr gives ISNUMBER(D41). at() finds the tag
// for any cell read by applyAttributes, which only stores tags that are keys of this map.
std::string effectiveValidationRule(const Cell& cell) {
    if (cell.validationTag.empty()) {
        return {};
    }
    std::string rule =
        cell.validationRule.empty() ? validationTags().at(cell.validationTag) : cell.validationRule;
    const std::string self = a1(cell.at);
    for (std::size_t pos = rule.find("{cell}"); pos != std::string::npos;
         pos = rule.find("{cell}", pos + self.size())) {
        rule.replace(pos, 6, self);
    }
    return rule;
}

Sheet parseSheet(const std::string& text, const std::string& fileName,
                 const std::map<std::string, std::string>& styles) {
    // A fresh parser is made for each sheet, so the set of addresses already seen starts empty for
    // each file.
    return Parser(fileName, styles).parse(text);
}

WorkbookFile parseWorkbookFile(const std::string& text, const std::string& fileName) {
    WorkbookFile out;
    for (const auto& [line, t] : statements(text)) {
        // Each error names the line of the current statement.
        auto fail = [&, line = line](const std::string& what) {
            throw SourceError(fileName, line, what);
        };
        const auto w = words(t);
        if (w[0] == "const" || w[0] == "formula") {
            // const <name> "<text>"   or   formula <name> = <formula>
            if (w.size() < 3 || !isIdentifier(w[1])) {
                fail("write: const <name> \"<text>\"  or  formula <name> = <formula>");
            }
            std::string rest = afterTwoWords(t);
            DefinedValue value{w[1], {}, w[0] == "formula", line};
            if (value.isFormula) {
                // A formula line needs an '=' after the name and something after that. So `formula
                // dX = A1*2` stores A1*2, while `formula dX A1` and `formula dX =` fail.
                if (rest.empty() || rest.front() != '=' || trimmed(rest.substr(1)).empty()) {
                    fail("write: formula <name> = <formula>");
                }
                value.definition = trimmed(rest.substr(1));
                if (!quotesBalanced(value.definition)) {
                    fail("unbalanced double quotes in the formula");
                }
            } else {
                // A constant is one quoted text, with "" standing for a quote; `const dTitle
                // "Estate"` stores Estate.
                const auto text = unquote(rest);
                if (!text) {
                    fail("the value of a constant goes in double quotes");
                }
                value.definition = *text;
            }
            out.values.push_back(std::move(value));
        } else if (w[0] == "style") {
            if (w.size() < 3 || !isIdentifier(w[1])) {
                fail("write: style <name> <attributes>");
            }
            // A style name may be defined only once. Style names are not part of the workbook name
            // check, so they may share a name with a cell or a range.
            if (out.styles.contains(w[1])) {
                fail("style " + w[1] + " is given twice");
            }
            const std::string attrs = afterTwoWords(t);
            // Check the attributes now, so a fault names this line rather than every use.
            Cell probe;
            // fromStyle true refuses name, override and style inside the probe. Only the raw
            // attribute text is stored, and it is applied afresh at each use.
            Parser(fileName, out.styles).applyAttributes(probe, attrs, line, true);
            out.styles[w[1]] = attrs;
        } else {
            fail("unknown directive \"" + w[0] + "\"");
        }
    }
    return out;
}

TemplateSource readTemplateSource(const std::filesystem::path& dir) {
    TemplateSource source;
    source.workbookFile = "workbook.txt";
    // workbook.txt is parsed before any sheet file, because every sheet parse needs its styles.
    const WorkbookFile wbFile = parseWorkbookFile(readFile(dir / "workbook.txt"), "workbook.txt");
    source.values = wbFile.values;

    static const std::regex fileName(R"(^(\d\d)-([A-Za-z_][A-Za-z0-9_]*)\.txt$)");
    std::vector<std::pair<int, std::filesystem::path>> files;
    std::error_code ec;
    // Every entry under sheets must be named NN-Name.txt: two digits, a dash, and a name without
    // dots. Any other entry, a folder included, fails the read. A folder that cannot be opened
    // leaves this loop empty and sets ec.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "sheets", ec)) {
        const std::string name = entry.path().filename().string();
        std::smatch m;
        if (!std::regex_match(name, m, fileName)) {
            throw SourceError(name, 0, "sheet files are named NN-Name.txt");
        }
        files.emplace_back(std::stoi(m[1].str()), entry.path());
    }
    if (ec) {
        throw SourceError("sheets", 0, "cannot be listed: " + ec.message());
    }
    // Files are sorted by number and then by path, so the check below can demand 1, 2, 3 and so on
    // in order. Files numbered 01, 02 and 02 fail at the third, which holds 2 where 3 is expected.
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [number, path] = files[i];
        const std::string name = path.filename().string();
        if (number != static_cast<int>(i) + 1) {
            throw SourceError(name, 0,
                              "expected sheet number " + std::to_string(i + 1) +
                                  " here: sheets are numbered 1, 2, ... without gaps");
        }
        Sheet sheet = parseSheet(readFile(path), name, wbFile.styles);
        // This drops the NN- prefix and the .txt suffix. 11-CRA_One.txt (14 characters) gives
        // substr(3, 7), which is CRA_One, and the sheet line must repeat that name with the file's
        // number.
        const std::string expectedName = name.substr(3, name.size() - 7);
        if (sheet.index != number || sheet.name != expectedName) {
            throw SourceError(name, 0,
                              "the sheet line must read: sheet " + std::to_string(number) + " " +
                                  expectedName);
        }
        for (const auto& obj : sheet.objects) {
            // A linked cell needs its own cell line on the same sheet.
            if (obj.link && !sheet.cell(*obj.link)) {
                throw SourceError(name, obj.line,
                                  "the linked cell " + a1(*obj.link) + " has no cell line");
            }
        }
        source.sheets.push_back(std::move(sheet));
    }
    if (source.sheets.empty()) {
        throw SourceError("sheets", 0, "no sheet files");
    }
    // Every name once, across all files.
    std::map<std::string, std::pair<std::string, int>> seen;
    // claim records the file and line where each name first appears; a second claim fails and
    // points back to the first. Workbook values are claimed first, so a clash with a sheet name is
    // reported at the sheet's line.
    auto claim = [&](const std::string& name, const std::string& file, int line) {
        const auto [it, fresh] = seen.emplace(name, std::make_pair(file, line));
        if (!fresh) {
            throw SourceError(file, line,
                              "name " + name + " is already defined at " + it->second.first + ":" +
                                  std::to_string(it->second.second));
        }
    };
    for (const auto& value : source.values) {
        claim(value.name, source.workbookFile, value.line);
    }
    for (const auto& sheet : source.sheets) {
        for (const auto& cell : sheet.cells) {
            if (!cell.name.empty()) {
                claim(cell.name, sheet.file, cell.line);
            }
            if (cell.isYellow()) {
                claim(cell.overrideName, sheet.file, cell.line);
            }
        }
        for (const auto& range : sheet.ranges) {
            claim(range.name, sheet.file, range.line);
        }
    }
    return source;
}

// One entry is made per workbook value, named cell, override cell and range, under the same
// conditions as the name check in readTemplateSource. Workbook values carry sheet 0 and an empty
// range. A named cell's definition is the sheet name as wb::quotedSheetName writes it, then '!',
// then the absolute address, such as Info!$C$20. An override entry's definition is the cell's
// formula text. Entries are sorted by name, and readTemplateSource has already refused duplicate
// names.
std::vector<NameEntry> TemplateSource::names() const {
    std::vector<NameEntry> out;
    for (const auto& value : values) {
        out.push_back({value.name,
                       value.isFormula ? NameKind::Formula : NameKind::Constant,
                       0,
                       {},
                       value.definition});
    }
    for (const auto& sheet : sheets) {
        for (const auto& cell : sheet.cells) {
            const CellRange at{cell.at, cell.at};
            if (!cell.name.empty()) {
                out.push_back({cell.name, NameKind::Cell, sheet.index, at,
                               wb::quotedSheetName(sheet.name) + "!" + absoluteA1(at)});
            }
            if (cell.isYellow()) {
                out.push_back(
                    {cell.overrideName, NameKind::DefaultFormula, sheet.index, at, cell.text});
            }
        }
        for (const auto& range : sheet.ranges) {
            out.push_back({range.name, NameKind::Range, sheet.index, range.range,
                           wb::quotedSheetName(sheet.name) + "!" + absoluteA1(range.range)});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const NameEntry& a, const NameEntry& b) { return a.name < b.name; });
    return out;
}

} // namespace templatesource
