#pragma once

namespace succursalPage {
// The branches screen and the branch status board, by their page names.
void enregistrerPages();
}  // namespace succursalPage
