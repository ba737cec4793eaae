#include "recus/blocs_recu.h"

#include <QPainter>

#include "impression/codes_barres_pdf.h"

GroupePdf& GroupePdf::ajouterBloc(std::unique_ptr<BlocPdf> bloc) {
  _blocs.push_back(std::move(bloc));
  return *this;
}

GroupePdf& GroupePdf::carte(QColor fond, QColor bordure, double epaisseur, double marge) {
  _fond = fond;
  _bordure = bordure;
  _epaisseur = bordure.isValid() ? epaisseur : 0;
  _marge = marge;
  return *this;
}

DecoupePdf GroupePdf::decouper(double largeur) const {
  const double interieur = std::max(1.0, largeur - 2 * _marge);
  auto tranches = std::make_shared<std::vector<TranchePdf>>();
  double hauteur = 0;
  for (const auto& b : _blocs) {
    DecoupePdf d = b->decouper(interieur);
    for (auto& t : d.tranches) {
      hauteur += t.hauteur;
      tranches->push_back(std::move(t));
    }
  }
  TranchePdf t;
  t.hauteur = hauteur + 2 * _marge;
  t.dessiner = [tranches, interieur, fond = _fond, bordure = _bordure, epaisseur = _epaisseur, marge = _marge,
                rayon = _rayon, hauteur = t.hauteur](QPainter& p, double x, double y, double l) {
    if (fond.isValid() || bordure.isValid()) {
      p.save();
      p.setBrush(fond.isValid() ? QBrush(fond) : Qt::NoBrush);
      p.setPen(bordure.isValid() ? QPen(bordure, epaisseur) : Qt::NoPen);
      p.drawRoundedRect(QRectF(x + epaisseur / 2, y + epaisseur / 2, l - epaisseur, hauteur - epaisseur),
                        rayon, rayon);
      p.restore();
    }
    double cy = y + marge;
    for (const auto& tr : *tranches) {
      p.save();
      tr.dessiner(p, x + marge, cy, interieur);
      p.restore();
      cy += tr.hauteur;
    }
  };
  DecoupePdf d;
  d.tranches.push_back(std::move(t));
  return d;
}

DecoupePdf SansEnteteRepetePdf::decouper(double largeur) const {
  DecoupePdf d = _bloc->decouper(largeur);
  d.enteteRepete.reset();
  return d;
}

std::unique_ptr<BlocPdf> rangeeRecu(const QString& libelle, const QString& valeur, StylePdf style,
                                    bool serree) {
  if (!serree) return LignePdf::libelleValeur(libelle, valeur, style);
  return std::make_unique<TextePdf>(libelle + QLatin1Char(' ') + valeur, style);
}

std::unique_ptr<BlocPdf> genererQr(const QString& texte, double cote) {
  return std::make_unique<CodeBarresPdf>(SymboleCode::qr, texte, cote, cote, AlignementPdf::centre);
}
