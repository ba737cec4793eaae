/*
 * Offers a switch that stores whether subscribers are handled by zone, and a button that opens the
 * screen of zones. The starting value comes from the caller; after that, a click writes the
 * preference first and moves the switch only if the write succeeds.
 */
#include "profil/carte_zone_abonnes.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"

CarteZoneAbonnes::CarteZoneAbonnes(bool gererParZone, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("carteZoneAbonnes"));
  setProperty("role", "carte");
  setAttribute(Qt::WA_StyledBackground);
  auto* l = disposition::colonne(this, {16, 12, 16, 12});
  auto* rangee = new QHBoxLayout;
  auto* ic = libelle::simple(QStringLiteral("🗺"), this, "accent");
  rangee->addWidget(ic);
  auto* textes = new QVBoxLayout;
  auto* t = new QLabel(QStringLiteral("Gérer les abonnés par zone"), this);
  police::gras(t);
  textes->addWidget(t);
  auto* s =
      new QLabel(QStringLiteral("Si activé : on choisit d'abord une zone dans l'écran des abonnés."), this);
  s->setProperty("role", "discret");
  s->setWordWrap(true);
  textes->addWidget(s);
  rangee->addLayout(textes, 1);
  _zone = new QCheckBox(this);
  _zone->setObjectName(QStringLiteral("interrupteurGererParZone"));
  // The box has no text of its own, so a screen reader needs the title given here.
  _zone->setAccessibleName(t->text());
  _zone->setChecked(gererParZone);
  rangee->addWidget(_zone);
  l->addLayout(rangee);
  auto* trait = surface::cadre(this, "separateur");
  trait->setFrameShape(QFrame::HLine);
  l->addWidget(trait);
  auto* zones =
      bouton::simple(QStringLiteral("📍  Gérer les zones  ›"), this, {}, QStringLiteral("gererZones"));
  zones->setFlat(true);
  l->addWidget(zones, 0, Qt::AlignLeft);
  // `clicked` arrives after the box has toggled, and `setChecked` does not emit it, so moving the
  // switch here cannot call the handler again. Turning it on: `on` is true, the box goes back to
  // off, "oui" is written, and the box goes on.
  connect(_zone, &QCheckBox::clicked, this, [this](bool on) {
    // The switch moves only once its key is written.
    _zone->setChecked(!on);
    try {
      PreferencesStore::instance().setString(QStringLiteral("gerer_par_zone"),
                                             on ? QStringLiteral("oui") : QStringLiteral("non"));
      _zone->setChecked(on);
    } catch (const std::exception& e) {
      // The box is still at its former value here. The exception must stop in this handler, since
      // Qt does not support one passing through a signal's delivery.
      qWarning().noquote() << QStringLiteral("Réglage « gérer par zone » non enregistré : ") + texteErreur(e);
    }
  });
  connect(zones, &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->push(QStringLiteral("ZonesAbonnesScreen")); });
}
