/*
 * Builds the school settings: switches that are written on their own, two boxes for the start and
 * end of lessons, and the text printed at the foot of the card. Clicking an hour box starts a
 * coroutine that opens the time picker, stores the answer as text and redraws that box. The
 * preference key ties these steps together, since it selects the box, the dialog title and the
 * default hour. The loaded settings are shared by reference and follow the stored values, so the
 * boxes are drawn from them without reading the preferences again.
 */
#include "profil/section_ecole.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "profil/champ_mention.h"
#include "profil/elements_reglage.h"
#include "profil/interrupteur_appareil.h"
#include "profil/reglages_profil.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/police.h"

namespace {
const QString kCleDebutEcole = QStringLiteral("ecole_heure_debut");
const QString kCleFinEcole = QStringLiteral("ecole_heure_fin");
}  // namespace

SectionEcole::SectionEcole(ReglagesProfil& reglages, QWidget* parent) : QWidget(parent), _r(reglages) {
  auto* l = disposition::colonne(this, {}, 12);
  interrupteurAppareil::ligne(
      this, l, _r, QStringLiteral("ne_pas_afficher_reste_payer"),
      QStringLiteral("Ne pas afficher les totaux synthèses pour chaque frais sur le reçu ?  "));

  QVBoxLayout* lc = nullptr;
  l->addWidget(elementsReglage::carte(this, &lc));
  auto* titre = new QLabel(QStringLiteral("Présence & carte d'") + TermesSecteur::eleveMin() +
                               QStringLiteral(" (") + TermesSecteur::secteur() + QStringLiteral(")"),
                           this);
  titre->setObjectName(QStringLiteral("titrePresenceEcole"));
  titre->setTextFormat(Qt::PlainText);
  titre->setWordWrap(true);
  police::gras(titre);
  lc->addWidget(titre);
  lc->addWidget(elementsReglage::aide(
      this, QStringLiteral("Horaires officiels utilisés pour calculer les retards d'arrivée et de sortie.")));
  auto* heures = disposition::ligne(10);
  _debut = boiteHeure(kCleDebutEcole, QStringLiteral("Heure début de cours"), QStringLiteral("⇥"));
  _fin = boiteHeure(kCleFinEcole, QStringLiteral("Heure fin de cours"), QStringLiteral("⇤"));
  // Both members must be assigned before this point, because afficherHeure finds its box through
  // them.
  afficherHeure(kCleDebutEcole);
  afficherHeure(kCleFinEcole);
  heures->addWidget(_debut, 1);
  heures->addWidget(_fin, 1);
  lc->addLayout(heures);
  interrupteurAppareil::ligne(this, lc, _r, QStringLiteral("ecole_samedi_ouvre"),
                              QStringLiteral("Le samedi est-il un jour ouvré (compté dans la présence) ?"));
  interrupteurAppareil::ligne(
      this, lc, _r, QStringLiteral("ecole_commerce"),
      QStringLiteral("Afficher les fonctions commerciales (produits, stock, catégories, "
                     "bénéfices, pro forma, bureau de change…) dans le menu ?"));
  auto* mention =
      new ChampMention(QStringLiteral("ecole_card_mention"),
                       QStringLiteral("Mention bas de carte d'") + TermesSecteur::eleveMin(),
                       QStringLiteral("🪪"), _r.texte(QStringLiteral("ecole_card_mention")), this);
  // The field announces what it has written; copying it here keeps the loaded settings current for
  // a section built from them later.
  connect(mention, &ChampMention::ecrit, this,
          [this](const QString& t) { _r.textes.insert(QStringLiteral("ecole_card_mention"), t); });
  lc->addWidget(mention);
}

// The icon and the label are kept as properties of the button because its text is rebuilt in full
// whenever the hour changes.
QPushButton* SectionEcole::boiteHeure(const QString& cle, const QString& libelle, const QString& icone) {
  auto* b = new QPushButton(this);
  b->setObjectName(cle == kCleDebutEcole ? QStringLiteral("boiteHeureDebut")
                                         : QStringLiteral("boiteHeureFin"));
  b->setProperty("role", "secondaire");
  b->setProperty("icone", icone);
  b->setProperty("libelle", libelle);
  b->setAccessibleName(libelle);
  b->setMinimumHeight(56);
  // The key is captured by copy, as the parameter is gone by the time of the click.
  connect(b, &QPushButton::clicked, this,
          [this, cle] { lancerTache(choisirHeure(cle), QStringLiteral("Heure de cours")); });
  return b;
}

// Puts the icon and label on the first line and the stored hour, exactly as written, on the
// second.
void SectionEcole::afficherHeure(const QString& cle) {
  QPushButton* b = cle == kCleDebutEcole ? _debut : _fin;
  if (!b) return;
  b->setText(b->property("icone").toString() + QStringLiteral("  ") + b->property("libelle").toString() +
             QStringLiteral("\n") + _r.texte(cle));
}

// Hour and minute are judged separately, so one bad part does not discard the other. With a
// default of 8, "7:5" gives 07:05, "25:10" gives 08:10, and both "8h30" and an empty text give
// 08:00, since value() returns an empty string for a missing part.
QTime SectionEcole::lireHeure(const QString& texte, int heureParDefaut) {
  const QStringList parties = texte.split(QLatin1Char(':'));
  bool ok = false;
  int h = parties.value(0).trimmed().toInt(&ok);
  if (!ok || h < 0 || h > 23) h = heureParDefaut;
  ok = false;
  int m = parties.value(1).trimmed().toInt(&ok);
  if (!ok || m < 0 || m > 59) m = 0;
  return QTime(h, m);
}

// The key is taken by value so that the coroutine owns its copy across the wait for the dialog.
QCoro::Task<> SectionEcole::choisirHeure(QString cle) {
  QPointer<SectionEcole> self(this);
  const bool debut = cle == kCleDebutEcole;
  const QTime depart = lireHeure(_r.texte(cle), debut ? 8 : 16);
  const std::optional<QTime> choisie = co_await dialogueHeure::choisir(
      window(), debut ? QStringLiteral("Heure début de cours") : QStringLiteral("Heure fin de cours"), depart,
      QStringLiteral("dialogueHeureEcole"));
  // The section may have been destroyed while the picker was open; no member may be used before
  // this test.
  if (!self) co_return;
  if (choisie) {
    const QString texte = choisie->toString(formatsDate::kHeure);
    try {
      // The write comes first: if it throws, the loaded settings and the box keep the previous
      // hour.
      PreferencesStore::instance().setString(cle, texte);
      _r.textes.insert(cle, texte);
      afficherHeure(cle);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Heure non enregistrée : ") + texteErreur(e);
    }
  }
  // Also reached after a cancelled picker or a failed write, so it does not mean that the hour
  // changed.
  Q_EMIT heureTraitee();
}
