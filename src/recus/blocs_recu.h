#pragma once

//! le cadre d'un reçu (`GroupePdf::carte`, bordure, coins et marge en paramètres), l'en-tête d'un rouleau
//! (`cadreImpression::enteteRouleau`), la colonne de l'entreprise en tête d'un A4 (`firmeA4`), le montant
//! et sa devise sur une ligne (`montantDevise`), les rangées du rouleau (`rangeesRouleau`). (avec
//! `recus/etat_cadre_impression.h`)

#include <QColor>
#include <memory>
#include <vector>

#include "impression/blocs_pdf.h"

// Blocks drawn one under the other as a single slice: a group that a page break never cuts,
// optionally on a coloured card with a border and inner padding.
class GroupePdf : public BlocPdf {
 public:
  GroupePdf() = default;
  template <class B, class... A>
  B& ajouter(A&&... args) {
    auto bloc = std::make_unique<B>(std::forward<A>(args)...);
    B& r = *bloc;
    _blocs.push_back(std::move(bloc));
    return r;
  }
  GroupePdf& ajouterBloc(std::unique_ptr<BlocPdf> bloc);
  GroupePdf& carte(QColor fond, QColor bordure = QColor(), double epaisseur = 1, double marge = 6);
  // The card's corner radius (3 unless set).
  GroupePdf& arrondi(double rayon) {
    _rayon = rayon;
    return *this;
  }
  bool vide() const { return _blocs.empty(); }
  DecoupePdf decouper(double largeur) const override;

 private:
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
  QColor _fond;
  QColor _bordure;
  double _epaisseur = 0;
  double _marge = 0;
  double _rayon = 3;
};

// A block whose slices flow across pages without a header drawn again on the next page.
class SansEnteteRepetePdf : public BlocPdf {
 public:
  explicit SansEnteteRepetePdf(std::unique_ptr<BlocPdf> bloc) : _bloc(std::move(bloc)) {}
  DecoupePdf decouper(double largeur) const override;

 private:
  std::unique_ptr<BlocPdf> _bloc;
};

// Label and value on one row: spread to both edges, or packed at the left.
std::unique_ptr<BlocPdf> rangeeRecu(const QString& libelle, const QString& valeur, StylePdf style,
                                    bool serree);
// A QR code of the text, `cote` points square, centred, no caption.
std::unique_ptr<BlocPdf> genererQr(const QString& texte, double cote);
