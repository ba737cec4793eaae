/*
 * Holds the receipt width chosen for the whole process and turns it into a PDF width in points.
 * Each change goes through definirChoisie, which stores it in memory and emits largeurChange, and
 * choisir then saves it. Only the roll width is saved; charger finds the rest of the row again in
 * the fixed table. With no width chosen, largeurPdfOu relies on the name of the receipt printer
 * held by ImprimantesChoisies.
 */
#include "impression/largeur_ticket.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "impression/format_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/signaux_impression.h"

namespace {
std::optional<LargeurTicket> largeurChoisie;
const QString kCleLargeur = QStringLiteral("ticket_largeur_mm");

// Memory changes before the signal, so a listener calling choisie sees the new width. The signal
// is sent even when the width is unchanged.
void definirChoisie(std::optional<LargeurTicket> l) {
  largeurChoisie = std::move(l);
  Q_EMIT SignauxImpression::instance().largeurChange();
}
}  // namespace

const std::vector<LargeurTicket>& LargeurTicket::largeurs() {
  static const std::vector<LargeurTicket> table{
      {58, 48, QStringLiteral("Le plus courant (617-R58P, POS-58…)")},
      {80, 81, QStringLiteral("Caisse standard")},
      {76, 64, QStringLiteral("Imprimantes à impact, cuisine")},
      {57, 48, QStringLiteral("Terminaux de paiement (identique au 58)")},
      {44, 36, QStringLiteral("Petites imprimantes portables")},
      {60, 50, QStringLiteral("Kiosques, bornes")},
      {112, 104, QStringLiteral("Grands tickets, bons de livraison")},
      {38, 30, QStringLiteral("Étiquettes et mini-tickets")},
  };
  return table;
}

LargeurTicket LargeurTicket::de(int mm) {
  for (const auto& l : largeurs())
    if (l.rouleauMm == mm) return l;
  // Index 1 must remain the 80 mm row, since it answers for every unknown width.
  return largeurs()[1];
}

std::optional<LargeurTicket> LargeurTicket::choisie() { return largeurChoisie; }

void LargeurTicket::choisir(std::optional<LargeurTicket> largeur) {
  definirChoisie(largeur);
  // The width is already in force, so a failed write is only logged. Having no width removes the
  // key, which charger reads back as no choice.
  try {
    if (largeur)
      PreferencesStore::instance().setInt(kCleLargeur, largeur->rouleauMm);
    else
      PreferencesStore::instance().remove(kCleLargeur);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Largeur du ticket non enregistrée : ") +
                                texteErreurCourante(std::current_exception());
  }
}

QCoro::Task<std::optional<LargeurTicket>> LargeurTicket::charger() {
  try {
    auto& prefs = PreferencesStore::instance();
    if (!prefs.containsKey(kCleLargeur)) {
      definirChoisie(std::nullopt);
    } else if (const auto mm = prefs.getInt(kCleLargeur)) {
      // A stored 58 gives back the whole 58 mm row; a number not in the table gives the 80 mm one.
      definirChoisie(de(int(*mm)));
    }
    // A value that is no integer is a failed read: the width held stays.
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Largeur du ticket non relue : ") +
                                texteErreurCourante(std::current_exception());
  }
  co_return largeurChoisie;
}

double LargeurTicket::largeurPdfOu(double defaut) {
  // An explicit choice wins over the printer. Without one, a receipt printer named "R-58mm" gives
  // the 58 mm row, so 48 printable mm converted to points.
  if (largeurChoisie) return largeurChoisie->imprimableMm * kPointsParMm;
  if (const auto mm = ImprimantesChoisies::rouleauDe(ImprimantesChoisies::recu()))
    return de(*mm).imprimableMm * kPointsParMm;
  return defaut;
}
