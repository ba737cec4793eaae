#include "profil/carte_zone_abonnes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "ui/navigateur.h"

CarteZoneAbonnes::CarteZoneAbonnes(bool gererParZone, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("carteZoneAbonnes"));
  setProperty("role", "carte");
  setAttribute(Qt::WA_StyledBackground);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(16, 12, 16, 12);
  auto* rangee = new QHBoxLayout;
  auto* ic = new QLabel(QStringLiteral("🗺"), this);
  ic->setProperty("role", "accent");
  rangee->addWidget(ic);
  auto* textes = new QVBoxLayout;
  auto* t = new QLabel(QStringLiteral("Gérer les abonnés par zone"), this);
  QFont f = t->font();
  f.setBold(true);
  t->setFont(f);
  textes->addWidget(t);
  auto* s =
      new QLabel(QStringLiteral("Si activé : on choisit d'abord une zone dans l'écran des abonnés."), this);
  s->setProperty("role", "discret");
  s->setWordWrap(true);
  textes->addWidget(s);
  rangee->addLayout(textes, 1);
  _zone = new QCheckBox(this);
  _zone->setObjectName(QStringLiteral("interrupteurGererParZone"));
  _zone->setAccessibleName(t->text());
  _zone->setChecked(gererParZone);
  rangee->addWidget(_zone);
  l->addLayout(rangee);
  auto* trait = new QFrame(this);
  trait->setProperty("role", "separateur");
  trait->setFrameShape(QFrame::HLine);
  l->addWidget(trait);
  auto* zones = new QPushButton(QStringLiteral("📍  Gérer les zones  ›"), this);
  zones->setObjectName(QStringLiteral("gererZones"));
  zones->setFlat(true);
  l->addWidget(zones, 0, Qt::AlignLeft);
  connect(_zone, &QCheckBox::clicked, this, [this](bool on) {
    // The switch moves only once its key is written.
    _zone->setChecked(!on);
    try {
      PreferencesStore::instance().setString(QStringLiteral("gerer_par_zone"),
                                             on ? QStringLiteral("oui") : QStringLiteral("non"));
      _zone->setChecked(on);
    } catch (const std::exception&) {
    }
  });
  connect(zones, &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->push(QStringLiteral("ZonesAbonnesScreen")); });
}
