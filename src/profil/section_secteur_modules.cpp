/*
 * Lays out the sector's settings as a column: a text field for the service cards, then on/off rows
 * built by interrupteurAppareil, one of them for hotels alone. The controls share one settings
 * object, passed in by reference and used by handlers after the constructor ends, so it must
 * outlive the section.
 */
#include "profil/section_secteur_modules.h"

#include <QVBoxLayout>

#include "core/termes_secteur.h"
#include "profil/champ_mention.h"
#include "profil/interrupteur_appareil.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"

SectionSecteurModules::SectionSecteurModules(ReglagesProfil& r, const QString& secteur, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* l = interrupteurAppareil::colonne(this);
  auto* mention =
      new ChampMention(QStringLiteral("service_card_mention"),
                       QStringLiteral("Mention bas de carte de service (travailleurs)"),
                       QStringLiteral("🪪"), r.texte(QStringLiteral("service_card_mention")), this);
  // Copies the field's text into the shared settings when ecrit fires, so later reads of this key
  // there see the new text.
  connect(mention, &ChampMention::ecrit, this,
          [&r](const QString& t) { r.textes.insert(QStringLiteral("service_card_mention"), t); });
  l->addWidget(mention);
  interrupteurAppareil::ligne(this, l, r, QStringLiteral("service_abonnement"),
                              QStringLiteral("Proposez-vous des services en abonnement? "));
  // Upper-casing makes the test ignore the case of the sector's name. It runs once, here: a sector
  // changed later needs a new section for the row to appear or go.
  if (estSecteurHotel(secteur.toUpper()))
    interrupteurAppareil::ligne(
        this, l, r, QStringLiteral("hotel_ancienne_config"),
        QStringLiteral("Utiliser l'ancienne configuration hôtel (tableau de bord d'origine) ? "),
        [this](bool on) {
          // The home router reads the key only when it opens.
          noticeProfil::montrer(this,
                                on ? QStringLiteral("Ancienne configuration hôtel activée. Rouvrez le "
                                                    "tableau de bord.")
                                   : QStringLiteral("Nouveau module Hôtel réactivé. Rouvrez le tableau de "
                                                    "bord."));
        });
  interrupteurAppareil::ligne(
      this, l, r, QStringLiteral("payer_abonnement_date_stricte"),
      QStringLiteral("Trouver la date de réabonnement sur base de la date de souscription ? "
                     "(uniquement pour les service d'abonnement)"));
}
