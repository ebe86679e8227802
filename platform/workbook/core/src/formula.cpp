#include "formula.h"

#include "functions.h"

#include <algorithm>
#include <charconv>

namespace wb::detail {

namespace {

int resolvedRow(const RefPart& p, const Origin& o) {
    return p.rowAbs ? p.row : o.row + p.row;
}
int resolvedCol(const RefPart& p, const Origin& o) {
    return p.colAbs ? p.col : o.col + p.col;
}

std::string refPartText(const RefPart& p, const Origin& o) {
    const int row = resolvedRow(p, o);
    const int col = resolvedCol(p, o);
    if (!validRow(row) || !validCol(col)) {
        return "#REF!";
    }
    std::string s;
    if (p.colAbs)
        s += '$';
    s += columnLetters(col);
    if (p.rowAbs)
        s += '$';
    s += std::to_string(row);
    return s;
}

std::string numberText(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Marks the sums and differences whose result is the formula's value or an operand of a
// comparison, seen through parentheses and signs: there a spreadsheet user reads a result that
// cancels to 15 significant digits as 0 (=(A1+A2-A3), =IF(A1+A2-A3=0,...)). Elsewhere the
// result keeps its binary residue: (0.1+0.2-0.3)*1E20 is not 0.
void markZeroSnaps(std::vector<Token>& tokens) {
    // Per value on the evaluation stack: the token that made it, passed through parentheses
    // and signs. Reused, so a formula parsed costs no allocation here.
    thread_local std::vector<std::size_t> makers;
    makers.clear();
    const auto mark = [&](std::size_t maker) {
        Token& t = tokens[maker];
        t.snapsToZero = t.op == Op::Add || t.op == Op::Sub;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        t.snapsToZero = false;
        std::size_t operands = 0;
        switch (t.op) {
        case Op::Paren:
        case Op::UPlus:
        case Op::Neg:
            continue; // the value passes through, with its sign changed at most
        case Op::Percent:
            operands = 1;
            break;
        case Op::Func:
        case Op::UnknownFunc:
            operands = t.argc;
            break;
        default:
            if (t.op >= Op::Add && t.op <= Op::Ge)
                operands = 2;
            break;
        }
        if (makers.size() < operands)
            return; // not a whole formula; the parser makes none such
        if (t.op >= Op::Eq && t.op <= Op::Ge) {
            mark(makers[makers.size() - 2]);
            mark(makers.back());
        }
        makers.resize(makers.size() - operands);
        makers.push_back(i);
    }
    if (!makers.empty())
        mark(makers.back());
}

} // namespace

// The longest texts of the parts of a formula (see render).
constexpr std::size_t kSheetPrefixBound = 2 * 31 + 3; // 'a name of 31 quotes doubled'!
constexpr std::size_t kCellBound = 11;                // $ZZ$1048576 (#REF! is shorter)
constexpr std::size_t kNumberBound = 24;              // -1.2345678901234567e-308
constexpr std::size_t kNameBound = 255;
constexpr std::size_t kFunctionNameBound = 16;

Formula::Formula(std::vector<Token> tokens, std::vector<RangeRef> ranges,
                 std::vector<std::string> strings, bool isRelative)
    : m_tokens(std::move(tokens)), m_ranges(std::move(ranges)), m_strings(std::move(strings)),
      m_isRelative(isRelative) {
    markZeroSnaps(m_tokens);
    for (const Token& t : m_tokens) {
        switch (t.op) {
        case Op::Number:
            m_textBound += kNumberBound;
            break;
        case Op::String:
            m_textBound += 2 + 2 * m_strings[t.index].size();
            break;
        case Op::Boolean:
        case Op::Error:
            m_textBound += 7;
            break;
        case Op::Ref:
            m_textBound += kSheetPrefixBound + kCellBound;
            break;
        case Op::Range:
            m_textBound += kSheetPrefixBound + 2 * kCellBound + 1;
            break;
        case Op::Name:
            m_textBound += kNameBound;
            break;
        case Op::Func:
            m_textBound += kFunctionNameBound + 2 + t.argc;
            break;
        case Op::UnknownFunc:
            m_textBound += m_strings[t.index].size() + 2 + t.argc;
            break;
        default: // operators, signs, per cent, parentheses
            m_textBound += 2;
            break;
        }
    }
    for (const Token& t : m_tokens) {
        if (t.op != Op::Ref && t.op != Op::Range && t.op != Op::Name)
            continue;
        const bool seen =
            t.op == Op::Name && std::any_of(m_reads.begin(), m_reads.end(), [&](const Token& r) {
                return r.op == Op::Name && r.index == t.index;
            });
        if (!seen)
            m_reads.push_back(t);
    }
}

bool Formula::resolveCell(const Token& t, const Origin& origin, int& sheet, int& row, int& col) {
    sheet = t.sheet != 0 ? t.sheet : origin.sheet;
    row = resolvedRow(t.ref, origin);
    col = resolvedCol(t.ref, origin);
    return validRow(row) && validCol(col);
}

bool Formula::resolveRange(const Token& t, const Origin& origin, Area& area) const {
    const RangeRef& r = m_ranges[t.index];
    const int sheet = t.sheet != 0 ? t.sheet : origin.sheet;
    const int r1 = resolvedRow(r.first, origin);
    const int c1 = resolvedCol(r.first, origin);
    const int r2 = resolvedRow(r.last, origin);
    const int c2 = resolvedCol(r.last, origin);
    if (!validRow(r1) || !validCol(c1) || !validRow(r2) || !validCol(c2)) {
        return false;
    }
    area = Area::normalised(sheet, r1, c1, r2, c2);
    return true;
}

std::string Formula::render(const Origin& origin, const RenderNames& names, bool qualifyAll) const {
    std::vector<std::string> stack;
    auto pop = [&stack]() {
        std::string s = std::move(stack.back());
        stack.pop_back();
        return s;
    };
    auto prefix = [&](const Token& t) {
        if (t.sheet != 0) {
            return quotedSheetName(names.sheetName(t.sheet)) + "!";
        }
        return qualifyAll ? quotedSheetName(names.sheetName(origin.sheet)) + "!" : std::string();
    };
    for (const Token& t : m_tokens) {
        switch (t.op) {
        case Op::Number:
            stack.push_back(numberText(t.number));
            break;
        case Op::String: {
            std::string s = "\"";
            for (char c : m_strings[t.index]) {
                s += c;
                if (c == '"')
                    s += '"';
            }
            stack.push_back(s + "\"");
            break;
        }
        case Op::Boolean:
            stack.push_back(t.number != 0.0 ? "TRUE" : "FALSE");
            break;
        case Op::Error:
            stack.emplace_back(errorText(static_cast<CellError>(t.index)));
            break;
        case Op::Ref:
            stack.push_back(prefix(t) + refPartText(t.ref, origin));
            break;
        case Op::Range: {
            const RangeRef& r = m_ranges[t.index];
            stack.push_back(prefix(t) + refPartText(r.first, origin) + ":" +
                            refPartText(r.last, origin));
            break;
        }
        case Op::Name:
            stack.push_back(names.nameSpelling(t.index));
            break;
        case Op::Missing:
            stack.emplace_back();
            break;
        case Op::Neg:
            stack.back().insert(0, "-");
            break;
        case Op::UPlus:
            stack.back().insert(0, "+");
            break;
        case Op::Percent:
            stack.back() += "%";
            break;
        case Op::Paren:
            stack.back() = "(" + stack.back() + ")";
            break;
        case Op::Func:
        case Op::UnknownFunc: {
            std::vector<std::string> args(t.argc);
            for (int i = t.argc - 1; i >= 0; --i) {
                args[static_cast<std::size_t>(i)] = pop();
            }
            std::string s(t.op == Op::Func ? functionInfo(static_cast<FunctionId>(t.func)).name
                                           : std::string_view(m_strings[t.index]));
            s += '(';
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (i)
                    s += ',';
                s += args[i];
            }
            s += ')';
            stack.push_back(std::move(s));
            break;
        }
        default: {
            static constexpr const char* kOps[] = {"+", "-",  "*", "/",  "^", "&",
                                                   "=", "<>", "<", "<=", ">", ">="};
            const auto i = static_cast<int>(t.op) - static_cast<int>(Op::Add);
            // Append to the left operand in place: a long chain 1+1+...+1 renders in linear
            // time.
            std::string rhs = pop();
            std::string& lhs = stack.back();
            lhs += kOps[i];
            lhs += rhs;
            break;
        }
        }
    }
    return stack.empty() ? std::string() : stack.back();
}

} // namespace wb::detail
