/*
 * Shows a single switch, tied to the setting key envoyer_sms, in a column laid out by the
 * interrupteurAppareil helpers.
 */
#include "profil/section_notifications.h"

#include <QVBoxLayout>

#include "profil/interrupteur_appareil.h"
#include "profil/reglages_profil.h"

SectionNotifications::SectionNotifications(ReglagesProfil& r, QWidget* parent) : QWidget(parent) {
  QVBoxLayout* l = interrupteurAppareil::colonne(this);
  interrupteurAppareil::ligne(this, l, r, QStringLiteral("envoyer_sms"),
                              QStringLiteral("Envoyer SMS aux clients pour chaque transaction? "));
}
