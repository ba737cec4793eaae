/*
 * Cuts each stacked block at the given width and returns a single slice, as tall as all of theirs
 * together, that draws them from top to bottom.
 */
#include "secteurs/banque_coop/pile_pdf_coopec.h"

#include <QPainter>

DecoupePdf PilePdfCoopec::decouper(double largeur) const {
  // Shared, because the drawing lambda outlives this call and may be copied.
  auto tranches = std::make_shared<std::vector<TranchePdf>>();
  double h = 0;
  for (const auto& b : _blocs)
    for (auto& t : b->decouper(largeur).tranches) {
      h += t.hauteur;
      tranches->push_back(std::move(t));
    }
  TranchePdf t;
  t.hauteur = h;
  t.dessiner = [tranches](QPainter& p, double x, double y, double l) {
    for (const auto& tr : *tranches) {
      p.save();
      tr.dessiner(p, x, y, l);
      p.restore();
      y += tr.hauteur;
    }
  };
  return {{t}, std::nullopt};
}
