#include "indextab.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dnmc {

IndexTab::IndexTab(QWidget* parent)
    : QWidget(parent), m_captions(new QGridLayout), m_group(new QButtonGroup(this)),
      m_pages(new QStackedWidget) {
    m_captions->setSpacing(0);
    m_group->setExclusive(true);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(2, 2, 2, 2);
    inFrame->addWidget(m_pages);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(m_captions);
    layout->addWidget(frame, 1);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { CurrentTab(id); });
}

int IndexTab::addTab(QWidget* page, const QString& caption) {
    const int index = static_cast<int>(m_buttons.size());
    auto* button = new QPushButton(caption, this);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    m_group->addButton(button, index);
    m_captions->addWidget(button, index / kTabsPerRow, index % kTabsPerRow);
    m_buttons.push_back(button);
    m_pages->addWidget(page);
    if (index == 0) {
        button->setChecked(true);
    }
    showSelected();
    return index;
}

void IndexTab::showSelected() {
    for (QPushButton* button : m_buttons) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
    }
}

int IndexTab::CurrentTab() const {
    return m_pages->currentIndex();
}

void IndexTab::CurrentTab(int tab) {
    if (tab < 0 || tab >= count()) {
        return;
    }
    m_buttons[static_cast<std::size_t>(tab)]->setChecked(true);
    if (tab == m_pages->currentIndex()) {
        return;
    }
    m_pages->setCurrentIndex(tab);
    showSelected();
    if (TabClick) {
        TabClick();
    }
}

QPushButton* IndexTab::tabButton(int tab) const {
    return tab >= 0 && tab < count() ? m_buttons[static_cast<std::size_t>(tab)] : nullptr;
}

int IndexTab::count() const {
    return static_cast<int>(m_buttons.size());
}

} // namespace dnmc
