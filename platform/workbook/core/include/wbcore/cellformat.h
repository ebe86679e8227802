// Cell formats: the look, protection and validation of a cell, as one immutable value.
//
// A workbook keeps each distinct format once (FormatTable) and cells refer to it by index, so
// the thousands of cells of a template that share a look share one format.
#pragma once

#include "wbcore/twips.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wb {

/// A colour as &H00BBGGRR: red in the low byte, then green, then blue; the top byte is 0.
using Color = std::uint32_t;

/// Builds a colour from its three components (0 to 255 each).
constexpr Color rgbColor(int red, int green, int blue) {
    return static_cast<Color>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

struct Font {
    std::string name = "Arial";
    Twips size = 200; ///< in twentieths of a point, as GetFont reports it (200 = 10 points)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    Color color = 0; ///< &H00BBGGRR; 0 is black
    bool outline = false;
    bool shadow = false;

    /// Sets the size as SetFont takes it: a positive size is in points (10 means 10 points),
    /// a negative size is in twentieths of a point (-210 means 10.5 points), as a row copy
    /// passes back a size it read. Throws WorkbookError ErrorNumber::BadArgument for a size outside
    /// 1 to 409 points (20 to 8180 twentieths).
    void setSize(int size);

    friend bool operator==(const Font&, const Font&) = default;
};

struct Pattern {
    int pattern = 0;       ///< fill pattern number; 0 is no fill, 1 solid
    Color fore = 0xFFFFFF; ///< foreground colour (the fill colour of a solid pattern)
    Color back = 0xFFFFFF; ///< background colour
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

struct Alignment {
    enum class Horizontal { General = 1, Left, Center, Right, Fill, Justify, CenterAcross };
    enum class Vertical { Top = 1, Center, Bottom };
    Horizontal horizontal = Horizontal::General;
    bool wrap = false; ///< wrap the text at the column's width
    Vertical vertical = Vertical::Bottom;
    int orientation = 0; ///< text orientation code, 0 is horizontal text
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

struct Protection {
    bool locked = true;  ///< refuses user input while the sheet is protected
    bool hidden = false; ///< hides the formula while the sheet is protected
    friend bool operator==(const Protection&, const Protection&) = default;
};

/// A validation rule and its text. The rule is formula text (without "=") that the engine
/// evaluates against a proposed entry; an empty rule accepts every entry. The text carries the
/// program's tag for the reaction to a refusal ("TextErr", "Percent2", "PseudoProtected",
/// "DrillDown", ...).
struct Validation {
    std::string rule;
    std::string text;

    /// The text without leading and trailing blanks: the tag the program compares.
    std::string_view tag() const;

    friend bool operator==(const Validation&, const Validation&) = default;
};

/// The whole format of a cell. Immutable: the with... functions return a changed copy.
/// Comparable and hashable, so a FormatTable keeps every distinct format once.
class CellFormat {
public:
    /// The format of a cell nobody has formatted: Arial 10, black, no fill, general
    /// alignment, the General number format, locked, no validation.
    CellFormat();

    const Font& font() const { return m_font; }
    const Pattern& pattern() const { return m_pattern; }
    const Alignment& alignment() const { return m_alignment; }
    /// The number format code; empty means General.
    const std::string& numberFormat() const { return m_numberFormat; }
    const Protection& protection() const { return m_protection; }
    const Validation& validation() const { return m_validation; }

    CellFormat withFont(Font font) const;
    CellFormat withPattern(Pattern pattern) const;
    CellFormat withAlignment(Alignment alignment) const;
    CellFormat withNumberFormat(std::string code) const;
    CellFormat withProtection(Protection protection) const;
    CellFormat withValidation(Validation validation) const;

    /// A hash of every field, computed once when the format is made.
    std::size_t hash() const { return m_hash; }

    friend bool operator==(const CellFormat& a, const CellFormat& b) {
        return a.m_hash == b.m_hash && a.m_font == b.m_font && a.m_pattern == b.m_pattern &&
               a.m_alignment == b.m_alignment && a.m_numberFormat == b.m_numberFormat &&
               a.m_protection == b.m_protection && a.m_validation == b.m_validation;
    }

private:
    template <typename T> CellFormat changed(T CellFormat::*field, T value) const;
    void rehash();

    Font m_font;
    Pattern m_pattern;
    Alignment m_alignment;
    std::string m_numberFormat;
    Protection m_protection;
    Validation m_validation;
    std::size_t m_hash = 0;
};

struct CellFormatHash {
    std::size_t operator()(const CellFormat& format) const { return format.hash(); }
};

/// The distinct formats of a workbook, each kept once and shared. Index 0 is always the
/// default CellFormat; indices are stable for the table's life.
class FormatTable {
public:
    FormatTable();

    /// The index of a format equal to `format`, adding it when the table has none.
    std::uint32_t intern(const CellFormat& format);
    /// Whether the table holds a format equal to `format`.
    bool contains(const CellFormat& format) const { return m_index.contains(format); }

    /// The format at an index. Throws WorkbookError ErrorNumber::BadArgument for an index not
    /// below size().
    const CellFormat& at(std::uint32_t index) const;

    /// The shared format at an index (same check as at()).
    std::shared_ptr<const CellFormat> shared(std::uint32_t index) const;

    std::size_t size() const { return m_formats.size(); }

private:
    std::vector<std::shared_ptr<const CellFormat>> m_formats;
    std::unordered_map<CellFormat, std::uint32_t, CellFormatHash> m_index;
};

} // namespace wb

template <> struct std::hash<wb::CellFormat> {
    std::size_t operator()(const wb::CellFormat& format) const noexcept { return format.hash(); }
};
