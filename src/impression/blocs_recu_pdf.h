#pragma once

//! les blocs d'un reçu ou d'un rapport PDF, empilés par `PilePdf` ; le logo de l'entreprise des documents
//! (`blocsRecu::logoDocuments`).

#include <QByteArray>
#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "impression/blocs_pdf.h"

// Blocks one under the other. As one slice (a column of a header or signature row) unless told to
// keep their slices, which then run on and break across pages as the blocks' own would.
class PilePdf : public BlocPdf {
 public:
  explicit PilePdf(bool uneTranche = true) : _uneTranche(uneTranche) {}
  template <class B, class... A>
  void ajouter(A&&... args) {
    _blocs.push_back(std::make_unique<B>(std::forward<A>(args)...));
  }
  // A null block (no logo) adds nothing.
  void ajouterBloc(std::unique_ptr<BlocPdf> bloc) {
    if (bloc) _blocs.push_back(std::move(bloc));
  }
  DecoupePdf decouper(double largeur) const override;

 private:
  bool _uneTranche;
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
};

// A receipt's amount box: a caption, then the amount and its currency centred on one line.
struct BoiteMontantPdf : BlocPdf {
  QString legende, montant, devise;
  StylePdf sLegende, sMontant, sDevise;
  QColor bordure;
  double epaisseur = 1, rayon = 0, marge = 6, espaceLegende = 4, ecart = 4;
  DecoupePdf decouper(double largeur) const override;
};

namespace blocsRecu {
// The firm's logo of the receipts: the first "logo.png", "logo.jpg" or "logo.jpeg" (any case) of the
// documents' img folder; empty when none or unreadable (logged "Erreur chargerLogoEntreprise: ").
QByteArray logoDocuments();
}  // namespace blocsRecu
