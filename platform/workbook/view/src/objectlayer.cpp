#include "objectlayer.h"

#include "bookdata.h"
#include "gridview.h"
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
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace wbview {

namespace {

using Kind = wb::DrawingObject::Kind;

// A chart: its pie, drawn from the workbook's values at every paint.
class ChartWidget : public QWidget {
public:
    ChartWidget(std::function<PieData()> data, QWidget* parent)
        : QWidget(parent), m_data(std::move(data)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawPieChart(painter, rect(), m_data(), 1.0);
    }

private:
    std::function<PieData()> m_data;
};

// The choice a list, combo box or option group shows: the item's row, -1 for none.
int chosenRow(const wb::DrawingObject& object) {
    const auto item = object.chosenItem();
    return item ? static_cast<int>(*item) : -1;
}

} // namespace

ObjectLayer::ObjectLayer(F1Book& book, QWidget* viewport) : m_book(book), m_viewport(viewport) {}

QWidget* ObjectLayer::create(int sheet, wb::ObjectId id) {
    const wb::DrawingObject& object = m_book.objectsOf(sheet).object(id);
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
                const auto& objects = m_book.objectsOf(sheet).objects();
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

void ObjectLayer::reset() {
    for (auto& [key, shown] : m_shown) {
        if (shown.widget) {
            shown.widget->hide();
            shown.widget->deleteLater();
        }
    }
    m_shown.clear();
}

void ObjectLayer::sync() {
    const int sheet = m_book.Sheet();
    const auto& objects = m_book.objectsOf(sheet);
    // Widgets of the other sheets hide; those of objects that are gone or changed kind go.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        bool keep = false;
        if (it->second.sheet != sheet && it->second.widget) {
            it->second.widget->hide();
            keep = true;
        } else if (it->second.widget) {
            for (const auto& o : objects.objects()) {
                keep = keep || (o.id == it->first && static_cast<int>(o.kind) == it->second.kind);
            }
        }
        if (keep) {
            ++it;
            continue;
        }
        if (it->second.widget) {
            it->second.widget->hide();
            it->second.widget->deleteLater(); // it may be the sender of the running signal
        }
        it = m_shown.erase(it);
    }
    const auto& layout = m_book.layoutOf(sheet);
    const auto& view = m_book.view();
    const GridView& grid = *m_book.m_grid;
    // Where a sheet position (twips from the sheet's top-left corner) shows on one axis: in the
    // frozen block when it lies in the frozen rows (columns), else in the scrolled part.
    struct Axis {
        std::int64_t frozenStart = 0, frozenEnd = 0; // twips of the frozen block on the sheet
        std::int64_t scrollOrigin = 0; // twips of the first scrolled row (column) shown
        int heading = 0;               // pixels of the heading
        int scrollStart = 0;           // pixels where the scrolled part starts
        bool frozen(std::int64_t twips) const { return twips >= frozenStart && twips < frozenEnd; }
        int place(std::int64_t twips) const {
            return frozen(twips)
                       ? heading + twipsToPixels(static_cast<int>(twips - frozenStart))
                       : scrollStart + twipsToPixels(static_cast<int>(twips - scrollOrigin));
        }
    };
    // `start(i)`: where row (column) i begins on the sheet.
    const auto axis = [](const auto& start, std::pair<int, int> frozen, int firstShown,
                         int heading) {
        Axis a;
        a.heading = heading;
        a.frozenStart = start(frozen.first);
        a.frozenEnd = frozen.second < frozen.first ? a.frozenStart : start(frozen.second + 1);
        a.scrollOrigin = start(firstShown);
        a.scrollStart = heading + twipsToPixels(static_cast<int>(a.frozenEnd - a.frozenStart));
        return a;
    };
    const Axis across = axis([&](int col) { return layout.colLeft(col); }, grid.frozenCols(),
                             std::max(view.leftCol, grid.firstScrollCol()), grid.headingWidth());
    const Axis down = axis([&](int row) { return layout.rowTop(row); }, grid.frozenRows(),
                           std::max(view.topRow, grid.firstScrollRow()), grid.headingHeight());

    m_updating = true;
    for (const auto& object : objects.objects()) {
        auto& shown = m_shown[object.id];
        if (shown.widget && shown.sheet != sheet) {
            // The id now names an object of this sheet: the other sheet's widget goes.
            shown.widget->deleteLater();
            shown.widget = nullptr;
            shown.items.clear();
        }
        if (!shown.widget) {
            shown.widget = create(sheet, object.id);
            shown.kind = static_cast<int>(object.kind);
            shown.sheet = sheet;
        }
        QWidget* w = shown.widget;
        const QSignalBlocker blocker(w);
        switch (object.kind) {
        case Kind::CheckBox:
            static_cast<QCheckBox*>(w)->setChecked(object.value != 0);
            break;
        case Kind::ListBox: {
            auto* list = static_cast<QListWidget*>(w);
            if (shown.items != object.items) {
                list->clear();
                for (const auto& item : object.items)
                    list->addItem(QString::fromStdString(item));
            }
            list->setCurrentRow(chosenRow(object)); // -1 also clears the selection
            break;
        }
        case Kind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(w);
            if (shown.items != object.items) {
                combo->clear();
                for (const auto& item : object.items)
                    combo->addItem(QString::fromStdString(item));
            }
            combo->setCurrentIndex(chosenRow(object));
            break;
        }
        case Kind::OptionGroup: {
            auto* group = w->findChild<QButtonGroup*>();
            if (shown.items != object.items) {
                for (auto* b : group->buttons())
                    delete b;
                for (std::size_t i = 0; i < object.items.size(); ++i) {
                    auto* radio = new QRadioButton(QString::fromStdString(object.items[i]), w);
                    w->layout()->addWidget(radio);
                    group->addButton(radio, static_cast<int>(i));
                }
            }
            const QSignalBlocker groupBlocker(group);
            // An exclusive group keeps its checked button: it lets go of it only while it is
            // not, so that a value that chooses no item shows none.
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
        default:
            break;
        }
        shown.items = object.items;
        const auto& p = object.position;
        const QRect place(across.place(p.left), down.place(p.top), twipsToPixels(p.width),
                          twipsToPixels(p.height));
        w->setGeometry(place);
        // An object of the scrolled part never covers the headings or the frozen block: the
        // part of it scrolled under them is cut off, as the cells are.
        const QPoint start(across.frozen(p.left) ? across.heading : across.scrollStart,
                           down.frozen(p.top) ? down.heading : down.scrollStart);
        const int cutX = std::max(0, start.x() - place.x());
        const int cutY = std::max(0, start.y() - place.y());
        const QRect uncovered(cutX, cutY, place.width() - cutX, place.height() - cutY);
        if (cutX == 0 && cutY == 0)
            w->clearMask();
        else if (uncovered.isValid())
            w->setMask(uncovered);
        w->setVisible(object.visible && uncovered.isValid());
    }
    m_updating = false;
}

} // namespace wbview
