// The public members of Workbook. Each reaches the state through impl(), which gives a const
// member a const Impl, and leaves the work to the members of Workbook::Impl (workbookimpl.h),
// which are defined one subject per file.
#include "wbcore/workbook.h"

#include "wbcore/error.h"
#include "wbcore/numberformat.h"
#include "wbcore/workbookdocument.h"
#include "wbcore/workbookfile.h"
#include "workbookimpl.h"

#include <ctime>

namespace wb {

namespace {

DaySerial systemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return serialFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(0.0);
}

} // namespace

Workbook::Impl::Impl(const std::vector<std::string>& sheetNames) : todaySource(systemToday) {
    if (sheetNames.empty() || sheetNames.size() > DocumentLimits::maxSheets) {
        throw WorkbookError(ErrorNumber::BadArgument,
                            "A workbook has 1 to " + std::to_string(DocumentLimits::maxSheets) +
                                " sheets, not " + std::to_string(sheetNames.size()));
    }
    for (const std::string& name : sheetNames) {
        checkSheetName(0, name);
        sheets.emplace_back(name);
    }
}

void Workbook::Impl::notify(WorkbookChange::What what, int sheet, int row1, int col1, int row2,
                            int col2) {
    if (listeners.empty())
        return;
    const WorkbookChange change{what, sheet, row1, col1, row2, col2};
    // A copy: a listener may be removed while the change is reported.
    const auto current = listeners;
    for (const auto& [token, listener] : current)
        listener(change);
}

Workbook::Workbook() : Workbook(std::vector<std::string>{"Sheet1"}) {}

Workbook::Workbook(const std::vector<std::string>& sheetNames)
    : m_impl(std::make_unique<Impl>(sheetNames)) {}

Workbook::Workbook(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// --- sheets -------------------------------------------------------------------------------------

int Workbook::SheetCount() const {
    return impl().sheetCount();
}
void Workbook::SheetCount(int count) {
    impl().setSheetCount(count);
}
int Workbook::Sheet() const {
    return impl().current;
}
void Workbook::Sheet(int sheet) {
    impl().checkSheet(sheet);
    impl().current = sheet;
}
std::string Workbook::SheetName(int sheet) const {
    return impl().sheetAt(sheet).name;
}
void Workbook::SheetName(int sheet, std::string_view name) {
    impl().renameSheet(sheet, name);
}

// --- cells by sheet, row, column -----------------------------------------------------------------

double Workbook::NumberSRC(int sheet, int row, int col) const {
    return impl().number(sheet, row, col);
}
void Workbook::NumberSRC(int sheet, int row, int col, double value) {
    impl().setNumber(sheet, row, col, value);
}
std::string Workbook::TextSRC(int sheet, int row, int col) const {
    return impl().displayText(sheet, row, col);
}
void Workbook::TextSRC(int sheet, int row, int col, std::string_view text) {
    impl().setText(sheet, row, col, text);
}
std::string Workbook::EntrySRC(int sheet, int row, int col) const {
    return impl().entryText(sheet, row, col);
}
void Workbook::EntrySRC(int sheet, int row, int col, std::string_view entry) {
    impl().setEntry(sheet, row, col, entry);
}
std::string Workbook::FormulaSRC(int sheet, int row, int col) const {
    return impl().formulaText(sheet, row, col);
}
void Workbook::FormulaSRC(int sheet, int row, int col, std::string_view formula) {
    impl().setFormula(sheet, row, col, formula);
}
CellValue Workbook::cellValue(int sheet, int row, int col) const {
    const detail::CellData* d = impl().find(sheet, row, col);
    return d ? d->value : CellValue();
}
int Workbook::cellType(int sheet, int row, int col) const {
    return impl().cellType(sheet, row, col);
}

std::shared_ptr<const NumberFormat> Workbook::cellNumberFormat(int sheet, int row, int col) const {
    const detail::CellData* d = impl().find(sheet, row, col);
    return d ? impl().numberFormatOf(d->format) : nullptr;
}
void Workbook::cellNumberFormat(int sheet, int row, int col,
                                std::shared_ptr<const NumberFormat> format) {
    impl().setNumberFormat(sheet, row, col, std::move(format));
}
const CellFormat& Workbook::cellFormat(int sheet, int row, int col) const {
    return impl().formatAt(sheet, row, col);
}
void Workbook::cellFormat(int sheet, int row, int col, const CellFormat& format) {
    impl().setFormat(sheet, row, col, format);
}
void Workbook::forEachFormattedCell(
    int sheet, const std::function<void(int, int, const CellFormat&)>& fn) const {
    const Impl& m = impl();
    m.sheetAt(sheet).cells.forEachCell([&](int row, int col, const detail::CellData& d) {
        if (d.format != 0)
            fn(row, col, m.formats.at(d.format));
    });
}

void Workbook::forEachUsedCell(int sheet, const std::function<void(int, int)>& fn) const {
    impl().sheetAt(sheet).cells.forEachCell([&](int row, int col, const detail::CellData& d) {
        if (!d.isBlank())
            fn(row, col);
    });
}

bool Workbook::entryIsValid(int sheet, int row, int col, std::string_view entry) const {
    return impl().entryIsValid(sheet, row, col, entry);
}

// --- cells of the current sheet ------------------------------------------------------------------

double Workbook::NumberRC(int row, int col) const {
    return NumberSRC(impl().current, row, col);
}
void Workbook::NumberRC(int row, int col, double value) {
    NumberSRC(impl().current, row, col, value);
}
std::string Workbook::TextRC(int row, int col) const {
    return TextSRC(impl().current, row, col);
}
void Workbook::TextRC(int row, int col, std::string_view text) {
    TextSRC(impl().current, row, col, text);
}
std::string Workbook::EntryRC(int row, int col) const {
    return EntrySRC(impl().current, row, col);
}
void Workbook::EntryRC(int row, int col, std::string_view entry) {
    EntrySRC(impl().current, row, col, entry);
}
int Workbook::TypeRC(int row, int col) const {
    return cellType(impl().current, row, col);
}
int Workbook::LastRow() const {
    return LastRow(impl().current);
}
int Workbook::LastCol() const {
    return LastCol(impl().current);
}
int Workbook::LastRow(int sheet) const {
    return impl().sheetAt(sheet).cells.lastRow();
}
int Workbook::LastCol(int sheet) const {
    return impl().sheetAt(sheet).cells.lastCol();
}
std::string Workbook::RefText(int row, int col, bool absolute) const {
    return cellRefText(row, col, absolute);
}

// --- defined names -------------------------------------------------------------------------------

std::string Workbook::DefinedName(std::string_view name) const {
    return impl().definitionText(name);
}
void Workbook::DefinedName(std::string_view name, std::string_view definition) {
    impl().defineName(name, definition);
}
std::vector<std::string> Workbook::definedNames() const {
    return impl().definedNames();
}

// --- sheet settings ------------------------------------------------------------------------------

const SheetView& Workbook::sheetView(int sheet) const {
    return impl().sheetAt(sheet).view;
}
void Workbook::sheetView(int sheet, SheetView view) {
    impl().setSheetView(sheet, std::move(view));
}
const SheetLayout& Workbook::sheetLayout(int sheet) const {
    return impl().sheetAt(sheet).layout;
}
void Workbook::sheetLayout(int sheet, SheetLayout layout) {
    impl().sheetAt(sheet).layout = std::move(layout);
    impl().notify(WorkbookChange::What::Format, sheet);
}
void Workbook::SetRowHeight(int sheet, int row1, int row2, Twips height) {
    impl().sheetAt(sheet).layout.setRowHeight(row1, row2, height);
    impl().notify(WorkbookChange::What::Format, sheet, std::min(row1, row2), 1,
                  std::max(row1, row2), kMaxCols);
}
const PageSetup& Workbook::pageSetup(int sheet) const {
    return impl().sheetAt(sheet).pageSetup;
}
void Workbook::pageSetup(int sheet, PageSetup setup) {
    if (const auto broken = validatePageSetup(setup)) {
        throw WorkbookError(ErrorNumber::BadArgument, "Invalid page setup of sheet " +
                                                          std::to_string(sheet) + ": " + *broken);
    }
    impl().sheetAt(sheet).pageSetup = std::move(setup);
    impl().notify(WorkbookChange::What::View, sheet);
}
const ObjectList& Workbook::objects(int sheet) const {
    return impl().sheetAt(sheet).objects;
}
void Workbook::objects(int sheet, ObjectList objects) {
    impl().setObjects(sheet, std::move(objects));
}
ObjectId Workbook::addObject(int sheet, DrawingObject object) {
    return impl().addObject(sheet, std::move(object));
}
int Workbook::sheetOfObject(ObjectId id) const {
    return impl().sheetOfObject(id);
}
bool Workbook::linkedCell(ObjectId id, int& sheet, int& row, int& col) const {
    const Impl& m = impl();
    const int objectSheet = m.sheetOfObject(id);
    if (objectSheet == 0)
        return false;
    const auto cell =
        m.linkedCell(objectSheet, m.sheetAt(objectSheet).objects.object(id).linkedCell);
    if (!cell)
        return false;
    sheet = cell->sheet;
    row = cell->row;
    col = cell->col;
    return true;
}

SheetView& Workbook::editSheetView(int sheet) {
    return impl().sheetAt(sheet).view;
}
SheetLayout& Workbook::editSheetLayout(int sheet) {
    return impl().sheetAt(sheet).layout;
}
PageSetup& Workbook::editPageSetup(int sheet) {
    return impl().sheetAt(sheet).pageSetup;
}
ObjectList& Workbook::editObjects(int sheet) {
    // The caller may change links or remove objects through the list.
    impl().linkedObjectsStale = true;
    return impl().sheetAt(sheet).objects;
}
void Workbook::takeChoicesFromLinkedCells() {
    Impl& m = impl();
    m.takeChoicesFromLinkedCells();
    m.notify(WorkbookChange::What::View);
}

void Workbook::Call(int number, std::vector<std::int64_t> args) {
    Impl& m = impl();
    m.sheetAt(m.current).view.switches.setArgs(
        "Call", number, args.empty() ? std::vector<std::int64_t>{1} : std::move(args));
    m.notify(WorkbookChange::What::View, m.current);
}

// --- ranges --------------------------------------------------------------------------------------

void Workbook::Copy(int sheet, int row1, int col1, int row2, int col2) {
    impl().copy(sheet, row1, col1, row2, col2);
}
void Workbook::Paste(int sheet, int row1, int col1, int row2, int col2) {
    impl().paste(sheet, row1, col1, row2, col2);
}
void Workbook::SetRangeArray(int sheet, int row1, int col1, int row2, int col2,
                             const std::vector<CellValue>& values) {
    impl().setRangeArray(sheet, row1, col1, row2, col2, values);
}

// --- structure edits -----------------------------------------------------------------------------

void Workbook::InsertRange(int sheet, int row1, int col1, int row2, int col2, int mode) {
    impl().shiftRows(impl().checkedShift(sheet, row1, col1, row2, col2, mode, true));
}
void Workbook::DeleteRange(int sheet, int row1, int col1, int row2, int col2, int mode) {
    impl().shiftRows(impl().checkedShift(sheet, row1, col1, row2, col2, mode, false));
}

// --- files ---------------------------------------------------------------------------------------

WorkbookDocument Workbook::toDocument() const {
    return impl().toDocument();
}

Workbook Workbook::fromDocument(const WorkbookDocument& document) {
    if (const auto broken = validateDocument(document)) {
        throw WorkbookError(ErrorNumber::DocumentInvalid, "Invalid workbook document: " + *broken);
    }
    return Workbook(Impl::fromDocument(document, false, nullptr));
}

void Workbook::ReadFile(const std::filesystem::path& path, int& fileType) {
    const std::string quoted = "\"" + path.string() + "\": ";
    std::unique_ptr<Impl> next;
    int type = 0;
    // Whatever a hostile file makes of the reader or the workbook, the caller sees a
    // WorkbookError; memory running out is no fault of a file within the reader's limits.
    try {
        const WorkbookFile file = readWorkbookFile(path);
        type = file.fileType;
        if (type == kFileTypeTabText) {
            // Plain text has no limits of its own: it may hold more than a workbook can.
            if (const auto broken = validateDocument(file.document)) {
                throw WorkbookError(ErrorNumber::FileTooLarge,
                                    quoted + "the text holds more than a workbook can: " + *broken);
            }
        }
        try {
            next = Impl::fromDocument(file.document, type == kFileTypeTabText, impl().todaySource);
        } catch (const WorkbookError& e) {
            throw WorkbookError(e.number(), quoted + e.description());
        }
    } catch (const WorkbookError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw WorkbookError(ErrorNumber::FileDamaged,
                            quoted + "the file cannot be read (" + e.what() + ")");
    }
    // Complete: it takes this workbook's place, keeping the listeners and the evaluation count.
    next->listeners = std::move(impl().listeners);
    next->nextListenerToken = impl().nextListenerToken;
    next->evaluations += impl().evaluations;
    m_impl = std::move(next);
    fileType = type;
    impl().notify(WorkbookChange::What::Workbook);
}

void Workbook::swapContent(Workbook& other) {
    if (&other == this) {
        return;
    }
    // The listeners, their tokens, the evaluation count and today's source stay with their
    // object: swapped here, they change hands back with the rest.
    Impl& a = impl();
    Impl& b = other.impl();
    std::swap(a.listeners, b.listeners);
    std::swap(a.nextListenerToken, b.nextListenerToken);
    std::swap(a.evaluations, b.evaluations);
    std::swap(a.todaySource, b.todaySource);
    std::swap(m_impl, other.m_impl);
    impl().notify(WorkbookChange::What::Workbook);
    other.impl().notify(WorkbookChange::What::Workbook);
}

void Workbook::WriteFile(const std::filesystem::path& path, int fileType) const {
    if (fileType != kFileTypeWorkbook) {
        throw WorkbookError(ErrorNumber::BadArgument, "WriteFile writes file type " +
                                                          std::to_string(kFileTypeWorkbook) +
                                                          " only, not " + std::to_string(fileType));
    }
    writeWorkbookFile(path, toDocument());
}

// --- change notification -------------------------------------------------------------------------

int Workbook::addChangeListener(ChangeListener listener) {
    const int token = impl().nextListenerToken++;
    impl().listeners.emplace_back(token, std::move(listener));
    return token;
}
void Workbook::removeChangeListener(int token) {
    std::erase_if(impl().listeners, [token](const auto& entry) { return entry.first == token; });
}
void Workbook::reportChange(const WorkbookChange& change) {
    impl().notify(change.what, change.sheet, change.row1, change.col1, change.row2, change.col2);
}

// --- recalculation -------------------------------------------------------------------------------

void Workbook::Recalc() {
    impl().recalcAll();
    impl().notify(WorkbookChange::What::Recalc);
}
std::uint64_t Workbook::evaluationCount() const {
    return impl().evaluations;
}
void Workbook::setTodaySource(std::function<DaySerial()> today) {
    impl().todaySource = today ? std::move(today) : std::function<DaySerial()>(systemToday);
}

} // namespace wb
