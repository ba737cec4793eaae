#include "cartes/polices_modele.h"

#include "cartes/faces_carte.h"
#include "documents/calliva_polices.h"

namespace {
// The catalogue entry whose family is exactly that name (policeDef would fall back to the first entry).
const calliva::PoliceDef* entreeModele(const QString& famille) {
  if (!cartes::policesModeles().contains(famille)) return nullptr;
  for (const calliva::PoliceDef& p : calliva::catalogue())
    if (p.famille == famille) return &p;
  return nullptr;
}

QString chargerFaceModele(const QString& fichier) {
  try {
    return calliva::polices::charger(fichier);
  } catch (...) {
    return {};
  }
}
}  // namespace

namespace cartes {
const QStringList& policesModeles() {
  static const QStringList l{
      QStringLiteral("Montserrat"), QStringLiteral("Poppins"),          QStringLiteral("Lato"),
      QStringLiteral("Roboto"),     QStringLiteral("Oswald"),           QStringLiteral("Raleway"),
      QStringLiteral("Nunito"),     QStringLiteral("Playfair Display"), QStringLiteral("Merriweather")};
  return l;
}

QString familleEcran(const QString& famille) {
  const calliva::PoliceDef* e = entreeModele(famille);
  if (!e) return {};
  const QString normale = chargerFaceModele(e->normale);
  // The bold file is a nicety on screen: without it Qt emboldens the regular face.
  if (!normale.isEmpty()) chargerFaceModele(e->grasse);
  return normale;
}

std::optional<PolicesPdfModele> pdfFontPair(const QString& famille) {
  const calliva::PoliceDef* e = entreeModele(famille);
  if (!e) return std::nullopt;
  const QString secours = famillePolice(ConstantesFace::page());
  PolicesPdfModele p{chargerFaceModele(e->normale), chargerFaceModele(e->grasse)};
  if (p.normale.isEmpty()) p.normale = secours;
  if (p.grasse.isEmpty()) p.grasse = secours;
  return p;
}

std::optional<PolicesPdfModele> pdfFontTheme(const QString& famille) {
  if (famille.isEmpty()) return std::nullopt;
  return pdfFontPair(famille);
}
}  // namespace cartes
