/*
 * Applies the standard view by wrapping each setting (view options, protection, colour, scroll
 * modes) as a closure and passing it through one runner, which hands it to the caller's step when
 * one is given and otherwise runs it directly. A bare failure therefore stops the sequence at that
 * setting, while a caller's step can report it and let the rest go on.
 */
#include "dnmc/case/standardview.h"

#include "wbview/f1book.h"

namespace dnmc {

using namespace wbview;

void ApplyStandardView(F1Book& book, const StandardView& view, const std::function<void()>& limits,
                       const ViewStep& step) {
    const auto run = [&](const std::function<void()>& setting) {
        if (step) {
            step(setting);
        } else {
            setting();
        }
    };
    const auto option = [&](int number, bool on) { run([&] { book.ViewOption(number, on); }); };

    option(kViewStored63, true);
    option(kViewStored67, false);
    option(kViewRowHeadings, false);
    option(kViewColumnHeadings, false);
    option(kViewStored26, false);
    option(kViewReinstateFormula, view.reinstateFormula);
    option(kViewStored27, false);
    option(kViewStored21, view.stored21);
    option(kViewGridlines, view.gridlines);
    option(kViewStored22, true);
    if (view.stored58On) {
        option(kViewStored58, true);
    }
    run([&] { book.Protection(true); });
    option(kViewStored86, view.stored86);
    run([&] { book.ViewColor(kViewBackColor, kStandardBackColor); });
    // limits runs directly rather than through run, so a caller's step never sees it and any
    // failure in it ends the view.
    if (limits) {
        limits();
    }
    option(kViewStored100, false);
    option(kViewStored59, false);
    if (view.stored110Off) {
        option(kViewStored110, false);
    }
    option(kViewStored14, false);
    if (view.hScrollMode) {
        run([&] { book.HScrollMode(*view.hScrollMode); });
    }
    option(kViewStored15, false);
    run([&] { book.VScrollMode(view.vScrollMode); });
}

} // namespace dnmc
