/*
 * Turns stacked blocks and a framed amount into drawable slices, and reads the logo's bytes from
 * disk. Both decouper() methods only measure and leave the painting to callables kept in the
 * slices, which run later with the place and width they are given. The callables made here hold
 * what they need by copy or shared pointer and do not refer back to their block.
 */
#include "impression/blocs_recu_pdf.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

#include "core/chemins.h"
#include "impression/polices_pdf.h"

DecoupePdf PilePdf::decouper(double largeur) const {
  if (!_uneTranche) {
    DecoupePdf d;
    for (const auto& b : _blocs)
      for (auto& t : b->decouper(largeur).tranches) d.tranches.push_back(std::move(t));
    return d;
  }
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
    // Heights of 20, 5 and 15 make one slice of 40, drawn at y, y + 20 and y + 25. The save and
    // restore keep one slice's pen or font from reaching the next.
    for (const auto& tr : *tranches) {
      p.save();
      tr.dessiner(p, x, y, l);
      p.restore();
      y += tr.hauteur;
    }
  };
  return {{t}, std::nullopt, {}};
}

DecoupePdf BoiteMontantPdf::decouper(double largeur) const {
  const TexteMesurePdf cap = mesurerTextePdf(legende, sLegende, largeur - 2 * marge);
  const QFont fm = polices_pdf::police(sMontant.taille, sMontant.gras);
  const QFont fd = polices_pdf::police(sDevise.taille, sDevise.gras);
  const double hLigne = std::max(QFontMetricsF(fm, appareilMesurePdf()).height(),
                                 QFontMetricsF(fd, appareilMesurePdf()).height());
  TranchePdf t;
  t.hauteur = 2 * marge + cap.hauteur + espaceLegende + hLigne;
  t.dessiner = [self = *this, cap, fm, fd, hLigne, h = t.hauteur](QPainter& p, double x, double y, double l) {
    p.setPen(QPen(self.bordure, self.epaisseur));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the frame is inset by half the thickness to keep the stroke
    // inside the slice.
    const QRectF cadre(x + self.epaisseur / 2, y + self.epaisseur / 2, l - self.epaisseur,
                       h - self.epaisseur);
    if (self.rayon > 0)
      p.drawRoundedRect(cadre, self.rayon, self.rayon);
    else
      p.drawRect(cadre);
    cap.dessiner(p, x + self.marge, y + self.marge);
    const QFontMetricsF mm(fm, appareilMesurePdf()), md(fd, appareilMesurePdf());
    const double lm = mm.horizontalAdvance(self.montant), ld = md.horizontalAdvance(self.devise);
    const double cx = x + (l - lm - self.ecart - ld) / 2;
    // Taking off the deeper of the two descents gives both fonts one baseline, with neither
    // reaching below the line.
    const double base =
        y + self.marge + cap.hauteur + self.espaceLegende + hLigne - std::max(mm.descent(), md.descent());
    p.setFont(fm);
    p.setPen(self.sMontant.couleur);
    p.drawText(QPointF(cx, base), self.montant);
    p.setFont(fd);
    p.setPen(self.sDevise.couleur);
    p.drawText(QPointF(cx + lm + self.ecart, base), self.devise);
  };
  return {{t}, std::nullopt, {}};
}

namespace blocsRecu {
QByteArray logoDocuments() {
  try {
    // An empty path would make QDir mean the working directory, and img would be looked up there.
    if (chemins::dossierDocuments().isEmpty()) return {};
    const QDir img(QDir(chemins::dossierDocuments()).filePath(QStringLiteral("img")));
    if (!img.exists()) return {};
    // Sorted by name, so logo.jpeg comes before logo.jpg and logo.png when several exist.
    for (const QFileInfo& f : img.entryInfoList(QDir::Files, QDir::Name)) {
      const QString nom = f.fileName().toLower();
      if (nom != QLatin1String("logo.png") && nom != QLatin1String("logo.jpg") &&
          nom != QLatin1String("logo.jpeg"))
        continue;
      QFile fichier(f.filePath());
      if (!fichier.open(QIODevice::ReadOnly)) throw std::runtime_error(fichier.errorString().toStdString());
      return fichier.readAll();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargerLogoEntreprise: ") + QString::fromUtf8(e.what());
  }
  return {};
}
}  // namespace blocsRecu
