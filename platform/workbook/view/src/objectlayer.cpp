#include "objectlayer.h"

#include "bookdata.h"
#include "gridview.h"
#include "wbcore/limits.h"
#include "wbview/chart.h"
#include "wbview/f1book.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace wbview {

namespace {

using Kind = wb::DrawingObject::Kind;

// A chart: its pie, drawn from the workbook's values at every paint.
class ChartWidget : public QWidget {
public:
    ChartWidget(std::function<PieData()> data, QWidget* parent)
        : QWidget(parent), m_data(std::move(data)) {}

protected:
    // A paint has no caller to tell of a failure, and an exception out of it would end the
    // program: a paint that fails (memory ran out) leaves what it drew, as the grid's does.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        try {
            drawPieChart(painter, rect(), m_data(), 1.0);
        } catch (const std::exception&) {
        }
    }

private:
    std::function<PieData()> m_data;
};

} // namespace

ObjectLayer::ObjectLayer(F1Book& book, QWidget* viewport) : m_book(book), m_viewport(viewport) {}

QWidget* ObjectLayer::create(int sheet, wb::ObjectId id) {
    const wb::DrawingObject& object = std::as_const(m_book).objectsOf(sheet).object(id);
    const QString caption = QString::fromStdString(object.caption);
    switch (object.kind) {
    case Kind::Button:
        return new QPushButton(caption, m_viewport);
    case Kind::CheckBox: {
        auto* box = new QCheckBox(caption, m_viewport);
        QObject::connect(box, &QCheckBox::toggled, box,
                         [this, sheet, id](bool on) { userChanged(sheet, id, on ? 1 : 0); });
        return box;
    }
    case Kind::ListBox: {
        auto* list = new QListWidget(m_viewport);
        QObject::connect(list, &QListWidget::currentRowChanged, list, [this, sheet, id](int row) {
            if (row >= 0)
                userChanged(sheet, id, row + 1);
        });
        return list;
    }
    case Kind::ComboBox: {
        auto* combo = new QComboBox(m_viewport);
        QObject::connect(combo, &QComboBox::activated, combo, [this, sheet, id](int index) {
            if (index >= 0)
                userChanged(sheet, id, index + 1);
        });
        return combo;
    }
    case Kind::OptionGroup: {
        auto* frame = new QFrame(m_viewport);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(2, 2, 2, 2);
        auto* group = new QButtonGroup(frame);
        QObject::connect(group, &QButtonGroup::idClicked, frame,
                         [this, sheet, id](int index) { userChanged(sheet, id, index + 1); });
        return frame;
    }
    case Kind::Chart:
        return new ChartWidget(
            [this, sheet, id] {
                // The object may be gone before the next sync drops its widget.
                const auto& objects = std::as_const(m_book).objectsOf(sheet).objects();
                const auto it = std::find_if(objects.begin(), objects.end(),
                                             [id](const auto& o) { return o.id == id; });
                return it == objects.end() ? PieData{} : pieData(m_book.workbook(), sheet, *it);
            },
            m_viewport);
    }
    return new QWidget(m_viewport);
}

void ObjectLayer::userChanged(int sheet, wb::ObjectId id, double value) {
    if (m_updating) {
        return;
    }
    auto& objects = m_book.objectsOf(sheet);
    wb::DrawingObject& object = objects.object(id);
    if (object.value == value) {
        return;
    }
    object.value = value;
    int s = 0, r = 0, c = 0;
    if (m_book.workbook().linkedCell(id, s, r, c)) {
        m_book.workbook().NumberSRC(s, r, c, value);
    }
    m_book.changed();
    if (m_book.events.TrustInputChanged) {
        m_book.events.TrustInputChanged(id, static_cast<int>(std::lround(value)));
    }
}

void ObjectLayer::drop(Shown& shown) {
    if (shown.widget) {
        shown.widget->hide();
        shown.widget->deleteLater(); // it may be the sender of the running signal
    }
}

void ObjectLayer::reset() {
    for (auto& [id, shown] : m_shown)
        drop(shown);
    m_shown.clear();
}

void ObjectLayer::renew() {
    reset();
    syncFromLoop();
}

void ObjectLayer::syncFromLoop() {
    if (m_waitingForLoop)
        return;
    // The layer lives as long as the viewport, whose timers die with it. It waits only once the
    // timer is set: should that fail, the next sync makes the widgets.
    QTimer::singleShot(0, m_viewport, [this] {
        m_waitingForLoop = false;
        sync();
    });
    m_waitingForLoop = true;
}

namespace {

// The choice a list, combo box or option group shows: the item's row, -1 for none.
int chosenRow(const wb::DrawingObject& object) {
    const auto item = object.chosenItem();
    return item ? static_cast<int>(*item) : -1;
}

// A list's or combo box's items anew.
template <class Widget> void setItems(Widget* w, const std::vector<std::string>& items) {
    w->clear();
    for (const auto& item : items)
        w->addItem(QString::fromStdString(item));
}

// The buttons an option group `height` pixels high gets: one squeezed below a pixel would show
// nothing.
int optionButtons(const wb::DrawingObject& object, int height) {
    if (object.kind != Kind::OptionGroup)
        return 0;
    return std::min(static_cast<int>(object.items.size()), std::max(height, 0));
}

// What an object's widget takes of the sheet's share: widgets (its own and an option group's
// buttons), and the items of a list or combo box.
struct Share {
    int widgets = 0;
    int listItems = 0;
};

Share shareOf(const wb::DrawingObject& object, int buttons) {
    const bool list = object.kind == Kind::ListBox || object.kind == Kind::ComboBox;
    return {1 + buttons, list ? static_cast<int>(object.items.size()) : 0};
}

// `buttons`: how many of an option group's items get a button.
void showChoice(QWidget* w, const wb::DrawingObject& object, bool newItems, int buttons) {
    switch (object.kind) {
    case Kind::CheckBox:
        static_cast<QCheckBox*>(w)->setChecked(object.value != 0);
        break;
    case Kind::ListBox: {
        auto* list = static_cast<QListWidget*>(w);
        if (newItems)
            setItems(list, object.items);
        list->setCurrentRow(chosenRow(object)); // -1 also clears the selection
        break;
    }
    case Kind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(w);
        if (newItems)
            setItems(combo, object.items);
        combo->setCurrentIndex(chosenRow(object));
        break;
    }
    case Kind::OptionGroup: {
        auto* group = w->findChild<QButtonGroup*>();
        if (newItems) {
            for (auto* b : group->buttons())
                delete b;
            for (int i = 0; i < buttons; ++i) {
                auto* radio = new QRadioButton(
                    QString::fromStdString(object.items[static_cast<std::size_t>(i)]), w);
                w->layout()->addWidget(radio);
                group->addButton(radio, i);
            }
        }
        const QSignalBlocker groupBlocker(group);
        // An exclusive group keeps its checked button: it lets go of it only while it is not,
        // so that a value that chooses no item shows none.
        const int chosen = chosenRow(object);
        group->setExclusive(false);
        for (auto* b : group->buttons())
            b->setChecked(group->id(b) == chosen);
        group->setExclusive(true);
        break;
    }
    case Kind::Chart:
        w->update(); // its values may have changed
        break;
    case Kind::Button:
        break;
    }
}

} // namespace

// A widget is made for an object only once it shows in the viewport, and then kept (hidden
// while the object is not in view, or its sheet not on view), so that neither a sheet that
// holds many objects nor a run of settings that places them again makes widgets for objects
// nobody sees. While the grid does not paint (a set-up going through the sheets) nothing is
// made or placed: painting again comes back here.
void ObjectLayer::sync() {
    if (m_waitingForLoop || !m_book.Repaint())
        return;
    const int sheet = m_book.Sheet();
    // Read through the const control: the editing access would have the workbook make its
    // index of linked cells anew.
    const F1Book& book = m_book;
    const auto& objects = book.objectsOf(sheet);
    const auto& layout = book.layoutOf(sheet);
    const auto& view = book.view();
    const GridView& grid = *book.m_grid;
    // Where a sheet position (twips from the sheet's top-left corner) shows on one axis, in
    // pixels: in the frozen block when it lies in the frozen rows (columns), else in the
    // scrolled part. Places are worked out in 64 bits: an object's place and size may each
    // come near 2^31 twips, and a sheet of tall rows passes that.
    struct Axis {
        std::int64_t frozenStart = 0, frozenEnd = 0; // twips of the frozen block on the sheet
        std::int64_t scrollOrigin = 0; // twips of the first scrolled row (column) shown
        std::int64_t heading = 0;      // pixels of the heading
        std::int64_t scrollStart = 0;  // pixels where the scrolled part starts
        std::int64_t extent = 0;       // twips of the whole sheet
        bool frozen(std::int64_t twips) const { return twips >= frozenStart && twips < frozenEnd; }
        std::int64_t place(std::int64_t twips) const {
            return frozen(twips) ? heading + twipsToPixels(twips - frozenStart)
                                 : scrollStart + twipsToPixels(twips - scrollOrigin);
        }
        // Whether an object from `twips` on, `size` twips long, shows in a viewport `pixels`
        // long: it begins on the sheet, and some of it lies in view, past the headings and (for
        // an object of the scrolled part) the frozen block.
        bool shows(std::int64_t twips, std::int64_t size, int pixels) const {
            const std::int64_t start = place(twips);
            const std::int64_t end = start + twipsToPixels(size);
            const std::int64_t firstFree = frozen(twips) ? heading : scrollStart;
            return twips < extent && end > start && start < pixels && end > firstFree;
        }
    };
    // `start(i)`: where row (column) i begins on the sheet.
    const auto axis = [](const auto& start, std::pair<int, int> frozen, int firstShown, int heading,
                         int last) {
        Axis a;
        a.heading = heading;
        a.frozenStart = start(frozen.first);
        a.frozenEnd = frozen.second < frozen.first ? a.frozenStart : start(frozen.second + 1);
        a.scrollOrigin = start(firstShown);
        a.scrollStart = heading + twipsToPixels(a.frozenEnd - a.frozenStart);
        a.extent = start(last + 1);
        return a;
    };
    const Axis across =
        axis([&](int col) { return layout.colLeft(col); }, grid.frozenCols(),
             std::max(view.leftCol, grid.firstScrollCol()), grid.headingWidth(), wb::kMaxCols);
    const Axis down =
        axis([&](int row) { return layout.rowTop(row); }, grid.frozenRows(),
             std::max(view.topRow, grid.firstScrollRow()), grid.headingHeight(), wb::kMaxRows);
    const QRect inView = m_viewport->rect();

    // Where each object shows, and whether it shows at all: an object that is hidden, off the
    // sheet, out of view, or wholly under a later object at the same place (which lies over
    // it) shows not. Only an object that shows is given a place in pixels: some of it lies in
    // view and it is at most 2^31 twips long, so its place fits an int.
    struct Placed {
        QRect place;
        QRect uncovered; // the part not under the headings or the frozen block, in its own pixels
        bool shows = false;
        int buttons = 0; // an option group's
    };
    const auto& list = objects.objects();
    std::vector<Placed> placed(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& p = list[i].position;
        Placed& at = placed[i];
        at.shows = list[i].visible && across.shows(p.left, p.width, inView.width()) &&
                   down.shows(p.top, p.height, inView.height());
        if (!at.shows)
            continue;
        at.place =
            QRect(static_cast<int>(across.place(p.left)), static_cast<int>(down.place(p.top)),
                  twipsToPixels(p.width), twipsToPixels(p.height));
        // An object of the scrolled part never covers the headings or the frozen block: the
        // part of it scrolled under them is cut off, as the cells are.
        const QPoint start(
            static_cast<int>(across.frozen(p.left) ? across.heading : across.scrollStart),
            static_cast<int>(down.frozen(p.top) ? down.heading : down.scrollStart));
        const int cutX = std::max(0, start.x() - at.place.x());
        const int cutY = std::max(0, start.y() - at.place.y());
        at.uncovered = QRect(cutX, cutY, at.place.width() - cutX, at.place.height() - cutY);
    }
    std::set<std::array<int, 4>> taken;
    for (std::size_t i = list.size(); i-- > 0;) {
        const QRect& r = placed[i].place;
        if (placed[i].shows)
            placed[i].shows = taken.insert({r.x(), r.y(), r.width(), r.height()}).second;
    }
    // The sheet's share of widgets and list items goes to the objects that show, the leading
    // ones (the template's) first, then in the order of the sheet's list; one that would take
    // more than is left shows nothing, and so does a chart that the sheet's charts leave
    // undrawn.
    const std::vector<const wb::DrawingObject*> order = book.objectsInShareOrder(sheet);
    const std::vector<wb::ObjectId> charts = drawnCharts(book.workbook(), sheet, order);
    Share left{kMaxWidgets, kMaxListItems};
    for (const wb::DrawingObject* object : order) {
        const auto i = static_cast<std::size_t>(object - list.data());
        Placed& at = placed[i];
        if (!at.shows)
            continue;
        if (object->kind == Kind::Chart && std::ranges::find(charts, object->id) == charts.end()) {
            at.shows = false;
            continue;
        }
        at.buttons = optionButtons(*object, at.place.height());
        const Share share = shareOf(*object, at.buttons);
        at.shows = share.widgets <= left.widgets && share.listItems <= left.listItems;
        if (at.shows) {
            left.widgets -= share.widgets;
            left.listItems -= share.listItems;
        }
    }

    ++m_pass;
    bool anyMade = false;
    m_updating = true;
    // However this ends, the user's changes count again; and should a widget not be made or
    // placed (the memory running out), the objects are seen to again at the event loop's next
    // turn, once the failure has been answered.
    const auto done = qScopeGuard([this, failures = std::uncaught_exceptions()] {
        m_updating = false;
        if (std::uncaught_exceptions() > failures) {
            try {
                syncFromLoop();
            } catch (const std::exception&) {
            }
        }
    });
    for (std::size_t i = 0; i < list.size(); ++i) {
        const wb::DrawingObject& object = list[i];
        const auto& [place, uncovered, shows, buttons] = placed[i];
        const int kind = static_cast<int>(object.kind);
        auto it = m_shown.find(object.id);
        if (it != m_shown.end() &&
            (!it->second.widget || it->second.sheet != sheet || it->second.kind != kind)) {
            // The id now names another object (of this sheet, or of another kind).
            drop(it->second);
            m_shown.erase(it);
            it = m_shown.end();
        }
        if (it == m_shown.end()) {
            if (!shows)
                continue;
            Shown made{};
            made.widget = create(sheet, object.id);
            made.kind = kind;
            made.sheet = sheet;
            it = m_shown.emplace(object.id, std::move(made)).first;
            anyMade = true;
        }
        Shown& shown = it->second;
        shown.pass = m_pass;
        QWidget* w = shown.widget;
        if (!shows) {
            w->hide();
            continue;
        }
        {
            const QSignalBlocker blocker(w);
            showChoice(w, object, shown.items != object.items || shown.buttons != buttons, buttons);
        }
        shown.items = object.items;
        shown.buttons = buttons;
        w->setGeometry(place);
        if (uncovered.topLeft() == QPoint(0, 0))
            w->clearMask();
        else
            w->setMask(uncovered);
        w->show();
    }
    // Widgets of the other sheets hide; those of objects that are gone go.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->second.sheet != sheet) {
            if (it->second.widget)
                it->second.widget->hide();
            ++it;
        } else if (it->second.pass != m_pass) {
            drop(it->second);
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    // Widgets made now lie over those made before; the objects lie over each other in the
    // order of the sheet's list, the later over the earlier.
    if (anyMade) {
        for (const auto& object : list) {
            if (const auto it = m_shown.find(object.id); it != m_shown.end())
                it->second.widget->raise();
        }
    }
}

} // namespace wbview
