#pragma once

// The image resources compiled into the program, registered on first use: the style sheet names some
// of them before any screen draws a picture.
namespace ressourcesImages {
void charger();
}  // namespace ressourcesImages
