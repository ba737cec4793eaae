#pragma once

//! une carte qui agit quand le bouton gauche est relâché sur elle, ses enfants (un bouton de menu) gardant
//! leurs propres clics (`clicRelache::installer`).

#include <functional>

class QObject;

// A card that acts when the left button is released on it, its children (a menu button) keeping
// their own clicks; the release goes no further. The watcher lives as long as the card.
namespace clicRelache {
void installer(QObject* carte, std::function<void()> action);
}  // namespace clicRelache
