/*
 * Builds one card per permission and keeps the cards in step with what the platform answers. The
 * rows carry their own functions for reading and acting; `relire` and `agir` store the results by
 * row title, and `redessiner` then rebuilds the whole list of cards from that store. The first
 * reading waits until the widget is shown, and later ones come from the check button. One action
 * runs at a time, on a later turn of the event loop, with its button marked busy meanwhile.
 * Location calls go through a replaceable set of functions, so the section can run without the
 * real service.
 */
#include "profil/autorisations_section.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/autorisations.h"
#include "core/erreur.h"
#include "ui/avis.h"
#include "ui/disposition.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// A function-local static is built on first use, so the override depends on no initialisation
// order between files. The reference is writable: `setPlateforme` assigns through it.
std::optional<PlateformePosition>& plateformePositionTest() {
  static std::optional<PlateformePosition> p;
  return p;
}

// Gives a copy, taken anew for each reading or action, so a platform set after the section was
// built is used from the next call on.
PlateformePosition plateformePosition() {
  return plateformePositionTest() ? *plateformePositionTest() : PlateformePosition::parDefaut();
}

struct CouleurBadge {
  QColor couleur;
  const char* icone;
};
// The icons are string literals, so the pointer stays valid after the return; `carte` decodes them
// as UTF-8.
CouleurBadge couleurBadge(EtatAutorisation e) {
  switch (e) {
    case EtatAutorisation::accordee:
      return {QColor(0x2E, 0x7D, 0x32), "✔"};
    case EtatAutorisation::aDemander:
      return {QColor(0xBF, 0x36, 0x0C), "●"};
    case EtatAutorisation::reglages:
      return {QColor(0xB7, 0x1C, 0x1C), "✖"};
    case EtatAutorisation::bloqueeAilleurs:
      return {QColor(0xBF, 0x36, 0x0C), "⏻"};
    case EtatAutorisation::sansObjet:
      return {QColor(0x61, 0x61, 0x61), "–"};
  }
  // Reached only by a value outside the enumeration. With no `default` above, a compiler can warn
  // about a new state left out of the switch.
  return {QColor(0x61, 0x61, 0x61), "–"};
}
}  // namespace

// Each function looks up the service when it is called, so building the set asks nothing of the
// platform.
PlateformePosition PlateformePosition::parDefaut() {
  PlateformePosition p;
  p.lirePermission = [] { return LocationService::instance().checkPermission(); };
  p.demanderPermission = [] { return LocationService::instance().requestPermission(); };
  p.serviceActif = [] { return LocationService::instance().isLocationServiceEnabled(); };
  p.ouvrirReglagesApplication = [] { Autorisations::ouvrirReglagesApplication(); };
  // Only Windows has a page to open here; elsewhere the call does nothing.
  p.ouvrirReglagesPosition = [] {
#ifdef Q_OS_WIN
    QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:privacy-location")));
#endif
  };
  return p;
}

void AutorisationsSection::setPlateforme(std::optional<PlateformePosition> p) {
  plateformePositionTest() = std::move(p);
}

QString AutorisationsSection::texteBadge(EtatAutorisation e) {
  switch (e) {
    case EtatAutorisation::accordee:
      return QStringLiteral("Accordée");
    case EtatAutorisation::aDemander:
      return QStringLiteral("Pas encore accordée");
    case EtatAutorisation::reglages:
      return QStringLiteral("Refusée — à rendre dans les réglages");
    case EtatAutorisation::bloqueeAilleurs:
      return QStringLiteral("Accordée, mais désactivée sur l'appareil");
    case EtatAutorisation::sansObjet:
      return QStringLiteral("Rien à autoriser ici");
  }
  return {};
}

// An empty text goes with the two states for which `carte` builds no button, granted and nothing
// to grant.
QString AutorisationsSection::libelleBouton(EtatAutorisation e) {
  switch (e) {
    case EtatAutorisation::aDemander:
      return QStringLiteral("Autoriser");
    case EtatAutorisation::reglages:
      return QStringLiteral("Ouvrir les réglages");
    case EtatAutorisation::bloqueeAilleurs:
      return QStringLiteral("Activer");
    default:
      return {};
  }
}

// The order matters: both refusals are settled first, and the device's location switch is asked
// about only after them. A granted permission with the service off thus gives `bloqueeAilleurs`,
// not `accordee`.
EtatAutorisation AutorisationsSection::lireLocalisation() {
  try {
    const PlateformePosition p = plateformePosition();
    const auto permission = p.lirePermission();
    if (permission == LecturePosition::Permission::RefuseeDefinitivement) return EtatAutorisation::reglages;
    if (permission == LecturePosition::Permission::Refusee) return EtatAutorisation::aDemander;
    return p.serviceActif() ? EtatAutorisation::accordee : EtatAutorisation::bloqueeAilleurs;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Autorisations : position illisible (") + texteErreur(e) +
                                QStringLiteral(")");
    // A failed reading counts as not yet granted, which keeps a button on the card so that the
    // user can try again.
    return EtatAutorisation::aDemander;
  }
}

AutorisationsSection::AutorisationsSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("autorisationsSection"));
  // The title is more than a label: it is the key in `_etats`, the value held by `_enCours` and
  // the test behind the object names in `carte`. Two rows must not share one, and renaming the
  // second row means changing `carte` too.
  _lignes = {
      {QStringLiteral("Fichiers et photos"), QStringLiteral("📁"),
       QStringLiteral(
           "Enregistrer les factures, les reçus et les rapports en PDF ou en Excel, et choisir le logo "
           "de l'entreprise dans la galerie."),
       QStringLiteral(
           "Sans elle, « Sauvegarder » et « Partager » échouent dans tous les écrans de rapport, et le "
           "logo ne peut pas être choisi."),
       QStringLiteral("Rien à autoriser ici : les fichiers s'enregistrent librement sur cet ordinateur."),
       [] { return EtatAutorisation::sansObjet; }, [](EtatAutorisation e) { return e; }},
      {QStringLiteral("Position"), QStringLiteral("📍"),
       QStringLiteral(
           "Renseigner l'adresse de l'entreprise sur les documents, et situer vos points de vente sur la "
           "carte si vous avez laissé ce relevé allumé."),
       QStringLiteral(
           "Sans elle, « Actualiser ma position » ne trouve rien, et la carte des postes reste vide."),
       QString(), &AutorisationsSection::lireLocalisation, [](EtatAutorisation e) {
         // The state on display picks the action: a final refusal opens the application's
         // settings, a service switched off opens the location settings, and the remaining states
         // ask the system for the permission.
         const PlateformePosition p = plateformePosition();
         if (e == EtatAutorisation::reglages) {
           p.ouvrirReglagesApplication();
         } else if (e == EtatAutorisation::bloqueeAilleurs) {
           p.ouvrirReglagesPosition();
         } else {
           try {
             p.demanderPermission();
           } catch (const std::exception& e) {
             qWarning().noquote() << QStringLiteral("Permission de localisation non demandée : ") +
                                         texteErreur(e);
           }
         }
         // The state is read back instead of being deduced from the request's answer, since a
         // granted permission may still meet a service that is off. After a settings page was
         // opened this reads at once, perhaps before the user has changed anything there; the
         // check button catches up later.
         return lireLocalisation();
       }}};

  auto* l = disposition::colonne(this, {}, 10);
  auto* haut = new QHBoxLayout;
  auto* intro = new QLabel(
      QStringLiteral("Ce que l'application a le droit de faire sur cet appareil. Une autorisation "
                     "manquante ne se voit pas : elle se traduit plus tard par une fonction qui ne "
                     "répond pas."),
      this);
  intro->setWordWrap(true);
  haut->addWidget(intro, 1);
  _verifier = new QToolButton(this);
  _verifier->setObjectName(QStringLiteral("verifierAutorisations"));
  _verifier->setToolTip(QStringLiteral("Vérifier"));
  _verifier->setAccessibleName(QStringLiteral("Vérifier"));
  _verifier->setProperty("role", "icone-accent");
  haut->addWidget(_verifier, 0, Qt::AlignTop);
  l->addLayout(haut);
  _cartes = disposition::colonne(10);
  l->addLayout(_cartes);
  auto* pied = new QLabel(QStringLiteral("Sur un ordinateur, l'enregistrement des fichiers et l'impression "
                                         "ne demandent aucune autorisation."),
                          this);
  pied->setProperty("role", "petit");
  pied->setWordWrap(true);
  l->addWidget(pied);
  connect(_verifier, &QToolButton::clicked, this, &AutorisationsSection::relire);
  // Nothing has been read yet, so this first drawing uses what `etat` gives for a title it does
  // not know, `aDemander`, with the check button disabled and showing the hourglass.
  redessiner();
}

void AutorisationsSection::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!_premiereFois) return;
  _premiereFois = false;
  // The zero delay lets the show event finish before the platform is asked, and the timer is
  // dropped if the section is destroyed first. Showing the section again later does not repeat the
  // reading.
  QTimer::singleShot(0, this, &AutorisationsSection::relire);
}

void AutorisationsSection::relire() {
  for (const Ligne& ligne : _lignes) {
    // This value stands when the reading throws: the card then has no button, and the loop still
    // goes on to the next row.
    EtatAutorisation e = EtatAutorisation::sansObjet;
    try {
      e = ligne.lire();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("État de l'autorisation non lu : ") + texteErreur(e);
    }
    _etats.insert(ligne.titre, e);
  }
  // The flag starts true, so the check button becomes usable only once a first pass is over.
  _verification = false;
  redessiner();
  Q_EMIT relu();
}

void AutorisationsSection::agir(const Ligne& ligne) {
  // A second press is ignored while a title is held here, even if it comes from another row.
  if (_enCours) return;
  _enCours = ligne.titre;
  redessiner();
  // Let the busy button show before the platform's call, which may block on a system dialog.
  QTimer::singleShot(0, this, [this, ligne] {
    // The row was captured by copy because the reference belongs to the pressed button's own
    // connection, and the redraw has already marked that button for deletion.
    const EtatAutorisation avant = etat(ligne.titre);
    EtatAutorisation nouveau = avant;
    try {
      nouveau = ligne.agir(avant);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Autorisation non modifiée : ") + texteErreur(e);
    }
    _etats.insert(ligne.titre, nouveau);
    // Cleared before the redraw, or the new cards would still show the waiting text and stay
    // disabled.
    _enCours.reset();
    redessiner();
    if (nouveau == EtatAutorisation::reglages)
      Avis::attention(
          QStringLiteral("Le système ne redemande plus : accordez-la dans la fiche de l'application, puis "
                         "revenez ici et touchez « Vérifier »."),
          6000, window());
    // Sent after a logged failure as well as after a success, once the cards are up to date.
    Q_EMIT actionTerminee();
  });
}

void AutorisationsSection::redessiner() {
  _verifier->setText(_verification ? QStringLiteral("⏳") : QStringLiteral("⟳"));
  _verifier->setEnabled(!_verification);
  // The pressed button may be among them: out of the tree now, deleted once its click returns.
  while (QLayoutItem* i = _cartes->takeAt(0)) {
    if (QWidget* w = i->widget()) {
      // Deleting a layout item leaves its widget alive, so the widget is removed separately.
      // Without a parent, the old card is no longer found by name from the section, where its
      // replacement bears the same name.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete i;
  }
  for (const Ligne& ligne : _lignes) _cartes->addWidget(carte(ligne));
}

QWidget* AutorisationsSection::carte(const Ligne& ligne) {
  const EtatAutorisation e = etat(ligne.titre);
  const CouleurBadge badge = couleurBadge(e);
  QColor couleur = badge.couleur;
  // On a dark theme the brightness is multiplied by 1.7: the green's strongest channel, 125,
  // becomes about 212.
  if (theme::estSombre()) couleur = couleur.lighter(170);
  // Ends the object names of the card's parts. Titles other than "Position" give "fichiers", so a
  // further row needs its own case here to keep the names distinct.
  const QString cle =
      ligne.titre == QStringLiteral("Position") ? QStringLiteral("position") : QStringLiteral("fichiers");

  auto* c = surface::cadre(this, "panneau", QStringLiteral("carteAutorisation_") + cle);
  c->setAttribute(Qt::WA_StyledBackground);
  auto* l = disposition::colonne(c, {14, 12, 14, 12}, 6);
  auto* haut = new QHBoxLayout;
  auto* titre = new QLabel(ligne.icone + QStringLiteral("  ") + ligne.titre, c);
  police::gras(titre);
  haut->addWidget(titre, 1);
  auto* icone = new QLabel(QString::fromUtf8(badge.icone), c);
  QPalette pal = icone->palette();
  pal.setColor(QPalette::WindowText, couleur);
  icone->setPalette(pal);
  haut->addWidget(icone);
  l->addLayout(haut);
  auto* texte = new QLabel(texteBadge(e), c);
  texte->setObjectName(QStringLiteral("badgeAutorisation_") + cle);
  texte->setPalette(pal);
  police::gras(texte);
  l->addWidget(texte);
  auto* usage = new QLabel(QStringLiteral("À quoi elle sert : ") + ligne.usage, c);
  usage->setWordWrap(true);
  l->addWidget(usage);
  auto* consequence = new QLabel(ligne.consequence, c);
  consequence->setWordWrap(true);
  consequence->setProperty("role", "discret");
  l->addWidget(consequence);
  if (!ligne.note.isEmpty()) {
    auto* note = new QLabel(ligne.note, c);
    note->setObjectName(QStringLiteral("noteAutorisation_") + cle);
    note->setWordWrap(true);
    QFont fi = note->font();
    fi.setItalic(true);
    note->setFont(fi);
    l->addWidget(note);
  }
  if (e != EtatAutorisation::accordee && e != EtatAutorisation::sansObjet) {
    // An empty `_enCours` equals no title. While it holds one, that row alone shows the waiting
    // text, but the buttons of all rows are disabled.
    const bool enCours = _enCours == ligne.titre;
    auto* b = new QPushButton(
        enCours ? QStringLiteral("⏳  Patientez…") : QStringLiteral("🔓  ") + libelleBouton(e), c);
    b->setObjectName(QStringLiteral("boutonAutorisation_") + cle);
    b->setProperty("role", "primaire");
    b->setEnabled(!_enCours);
    connect(b, &QPushButton::clicked, this, [this, ligne] { agir(ligne); });
    l->addWidget(b);
  }
  return c;
}
