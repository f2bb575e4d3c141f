#pragma once

// Tooltips in the clock's palette: light text (#e0e0e0) on the dark blue of the panels (#1e283c),
// in the interface font at 12 px, instead of the platform's pale yellow boxes. Applies to every
// tooltip of the process; call once before the window shows.
namespace ToolTipLook {
void apply();
}
