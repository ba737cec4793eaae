#pragma once

class ImportBadge;
class ImportProgressBanner;

// The engine's initial-import badge and import banner as entries of the root window's overlay
// layer, the offer sheet, and the engine's hooks for them. Nothing shows before a first window
// exists; the next request shows it then.
namespace surcoucheImport {
void raccorder();
// The entries shown now (null when none).
ImportBadge* badge();
ImportProgressBanner* bandeau();
}  // namespace surcoucheImport
