// The program's help calls: its help file (QVDNMC32.HLP in the program folder) at its
// contents, at its keyword search or at a numbered topic, and closing the help windows.
#pragma once

#include <cstdint>

class QWidget;

namespace dnmc {

class CaseContext;

// Each shows the busy pointer while it asks the help viewer and does not wait for the help
// window. `owner` is the window that asks; the viewer reports a missing file or topic itself.
void ShowHelpContents(CaseContext& ctx, QWidget* owner);
/// The keyword search with no keyword filled in.
void ShowHelpSearch(CaseContext& ctx, QWidget* owner);
void ShowHelpContext(CaseContext& ctx, QWidget* owner, std::int32_t context);
/// Closes every help window the program opened.
void CloseHelp(CaseContext& ctx, QWidget* owner);

} // namespace dnmc
