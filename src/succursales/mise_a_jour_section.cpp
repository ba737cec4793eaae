/*
 * Builds the card that shows the installed version and the outcome of the last check, and that
 * starts a check, an update or the version history. build() redraws everything from the fields, so
 * whatever changes a field has to call it afterwards. verifier() fills in the state, the release
 * and whether its package is already there; _mettreAJour() then reads these to choose between
 * installing and downloading. The coroutines keep a QPointer to the section and give up if it was
 * destroyed while they waited.
 */
#include "succursales/mise_a_jour_section.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/taches.h"
#include "succursales/mise_a_jour_pictos.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace {

// One override shared by the whole process; while it is empty, the service's answers are used.
std::optional<std::pair<bool, bool>>& magasinForceMs() {
  static std::optional<std::pair<bool, bool>> r;
  return r;
}

QLabel* grasMs(const QString& texte, QWidget* parent) {
  auto* l = libelle::enveloppe(texte, parent);
  police::gras(l);
  return l;
}

QString versionBuildMs(const VersionDistante& v) {
  return v.version + QStringLiteral(" (build ") + QString::number(v.build) + QLatin1Char(')');
}

// The bottom sheet's place: the window's foot, as tall as its content allows.
void placerFeuilleMs(QDialog* feuille, QWidget* fenetre) {
  if (!fenetre) return;
  // In a 1000 by 800 window the sheet is 680 wide, starts 160 from the left and is at most 680
  // high; content of 500 puts its top at 300. The dialog is a window of its own, so its place has
  // to be given in screen coordinates.
  const int largeur = std::min(fenetre->width(), 680);
  const int hauteur = std::min(feuille->sizeHint().height(), int(fenetre->height() * 0.85));
  feuille->setGeometry(
      QRect(fenetre->mapToGlobal(QPoint((fenetre->width() - largeur) / 2, fenetre->height() - hauteur)),
            QSize(largeur, hauteur)));
}

}  // namespace

// The first value stands for installeeParPlay and the second for modePlay. They are read only in
// the constructor, so they have to be set before the section is created; sections already open
// keep their answers.
void MiseAJourSection::forcerMagasin(std::optional<std::pair<bool, bool>> reponses) {
  magasinForceMs() = reponses;
}

QString MiseAJourSection::_fmt(const QDateTime& moment) { return moment.toString(formatsDate::kMoment); }

MiseAJourSection::MiseAJourSection(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("MiseAJourSection"));
  setProperty("role", "carte");
  auto* l = disposition::colonne(this, {16, 14, 16, 12});
  _corps = l;
  build();
  // The service answers these at once on this platform; the section reads them as it opens.
  auto& s = AppUpdateService::instance();
  _info = s.infoLocale();
  const auto magasin = magasinForceMs();
  _installeeParPlay = magasin ? magasin->first : s.installeeParPlay();
  _modePlay = magasin ? magasin->second : s.modePlay();
  // Only the release is taken over, not a state: the constructor leaves _etat alone, so a release
  // the service already knows is not announced until a check has been run here.
  _distante = s.derniereVersion;
  build();
}

void MiseAJourSection::build() {
  // The old rows have to go first, or each rebuild would add a second set below them.
  disposition::vider(_corps);
  _corps->setSpacing(8);
  auto* entete = disposition::ligne(10);
  entete->addWidget(new PictoMaj(PictoMaj::Sorte::MiseAJour, this));
  entete->addWidget(libelle::enveloppe(QStringLiteral("Mise à jour de l'application"), this, "sous-titre"),
                    1);
  _corps->addLayout(entete);

  auto* version =
      libelle::enveloppe(_info ? QStringLiteral("Version installée : ") + _info->version +
                                     QStringLiteral(" (build ") + _info->buildNumber + QLatin1Char(')')
                               : QStringLiteral("Version installée : …"),
                         this);
  version->setObjectName(QStringLiteral("versionInstallee"));
  _corps->addWidget(version);
  if (_modePlay) {
    auto* magasin = libelle::enveloppe(
        _installeeParPlay ? QStringLiteral("Installée depuis Google Play : la mise à jour recommandée passe "
                                           "par le Play Store. Vos données sont conservées dans tous les "
                                           "cas.")
                          : QStringLiteral("Ce build passe par le Play Store pour ses mises à jour."),
        this, "discret");
    magasin->setObjectName(QStringLiteral("ligneMagasin"));
    _corps->addWidget(magasin);
  }

  auto* etat = disposition::ligne(8);
  QLabel* ligne = nullptr;
  QString marque;
  // A running check comes before any earlier result, so checking again replaces the old outcome
  // with the ring until the new one arrives.
  if (_enCours) {
    etat->addWidget(new Anneau(18, this));
    ligne = libelle::enveloppe(QStringLiteral("Interrogation du serveur…"), this);
    marque = QStringLiteral("enCours");
  } else if (!_etat) {
    ligne = libelle::enveloppe(QStringLiteral("Appuyez sur « Vérifier » pour interroger le serveur."), this,
                               "discret");
    marque = QStringLiteral("aucun");
  } else if (*_etat == EtatMaj::aJour) {
    etat->addWidget(new PictoMaj(PictoMaj::Sorte::Coche, this, 20));
    ligne = grasMs(QStringLiteral("Votre application est à jour."), this);
    marque = QStringLiteral("aJour");
  } else if (*_etat == EtatMaj::injoignable) {
    etat->addWidget(new PictoMaj(PictoMaj::Sorte::NuageCoupe, this, 20));
    ligne = libelle::enveloppe(
        QStringLiteral("Serveur injoignable. Vérifiez la connexion internet et réessayez."), this);
    marque = QStringLiteral("injoignable");
  } else {
    etat->addWidget(new PictoMaj(PictoMaj::Sorte::Nouveau, this, 20), 0, Qt::AlignTop);
    QString t = QStringLiteral("Nouvelle version ");
    if (_distante) {
      t += versionBuildMs(*_distante);
      if (_distante->taille >= 1) t += QStringLiteral(" · ") + _distante->tailleLisible();
      if (!_distante->date.isEmpty()) t += QStringLiteral(" · ") + _distante->date;
    }
    ligne = grasMs(t, this);
    marque = QStringLiteral("disponible");
  }
  ligne->setObjectName(QStringLiteral("ligneEtatMaj"));
  // Records the case as a fixed word, independent of the French text shown on the line.
  ligne->setProperty("etat", marque);
  etat->addWidget(ligne, 1);
  _corps->addLayout(etat);
  // Comparing the optional with a value is false when it is empty, so no separate test is needed.
  // The notes disappear during a new check, while the update button below stays and is only
  // disabled.
  if (_etat == EtatMaj::disponible && !_enCours && _distante && !_distante->notes.trimmed().isEmpty()) {
    auto* notes = libelle::enveloppe(_distante->notes.trimmed(), this, "discret");
    notes->setObjectName(QStringLiteral("notesMaj"));
    _corps->addWidget(notes);
  }

  auto* boutons = disposition::ligne(6);
  boutons->addStretch();
  auto* historique =
      bouton::simple(QStringLiteral("Historique"), this, "lien", QStringLiteral("boutonHistoriqueMaj"));
  connect(historique, &QPushButton::clicked, this, &MiseAJourSection::_voirHistorique);
  boutons->addWidget(historique);
  auto* verifier =
      bouton::simple(QStringLiteral("⟳  Vérifier"), this, "secondaire", QStringLiteral("boutonVerifierMaj"));
  verifier->setEnabled(!_enCours);
  connect(verifier, &QPushButton::clicked, this, &MiseAJourSection::_verifier);
  boutons->addWidget(verifier);
  if (_modePlay) {
    auto* store = bouton::simple(QStringLiteral("Play Store"), this, "secondaire",
                                 QStringLiteral("boutonPlayStoreSection"));
    // This platform has no application store to open.
    store->setEnabled(false);
    boutons->addWidget(store);
  }
  // The order of the labels follows _mettreAJour: in store mode a package already downloaded is
  // not used, so the button does not offer to install it.
  if (_etat == EtatMaj::disponible) {
    const QString texte = _modePlay          ? QStringLiteral("Mettre à jour…")
                          : _dejaTelechargee ? QStringLiteral("Installer (déjà téléchargée)")
                                             : QStringLiteral("Mettre à jour");
    auto* maj =
        bouton::simple(QStringLiteral("⤓  ") + texte, this, "primaire", QStringLiteral("boutonMettreAJour"));
    maj->setEnabled(!_enCours);
    connect(maj, &QPushButton::clicked, this, &MiseAJourSection::_mettreAJour);
    boutons->addWidget(maj);
  }
  _corps->addLayout(boutons);

  // Read from the service at each build, so the rebuild at the end of a check picks up the current
  // time. Before any check the date is invalid and the footer holds only its second part.
  const QDateTime derniere = AppUpdateService::instance().derniereVerification;
  QString pied;
  if (derniere.isValid())
    pied = QStringLiteral("Dernière vérification : ") + _fmt(derniere) + QStringLiteral(" · ");
  pied += QStringLiteral("contrôle automatique en arrière-plan toutes les 6 h avec internet.");
  auto* basDePage = libelle::enveloppe(pied, this, "petit");
  basDePage->setObjectName(QStringLiteral("derniereVerification"));
  _corps->addWidget(basDePage);
}

void MiseAJourSection::_verifier() {
  // verifier() does not test the flag itself, so this is what keeps a second click from starting a
  // parallel check.
  if (_enCours) return;
  lancerTache(verifier(), QStringLiteral("Mise à jour"));
}

// The flag is set and the card rebuilt before the first wait, so the ring shows and the buttons
// are disabled while the server is asked. Both answers are gathered in local variables, as the
// section may be destroyed during either wait.
QCoro::Task<> MiseAJourSection::verifier() {
  QPointer<MiseAJourSection> self(this);
  _enCours = true;
  build();
  auto& s = AppUpdateService::instance();
  const EtatMaj etat = co_await s.verifierManuel();
  const std::optional<VersionDistante> distante = s.derniereVersion;
  bool deja = false;
  // The question is asked only when a release is known; any value in the answer means its package
  // is ready, which changes the button to "Installer (déjà téléchargée)".
  if (distante) deja = (co_await s.paquetPret(*distante)).has_value();
  // No member may be touched before this test. Past it there is no further wait, so the fields
  // change together and the card is rebuilt once.
  if (!self) co_return;
  _etat = etat;
  _distante = distante;
  _dejaTelechargee = deja;
  _enCours = false;
  build();
}

void MiseAJourSection::_mettreAJour() {
  if (!_distante) return;
  auto& s = AppUpdateService::instance();
  // The confirmation depends on the section itself: if it closes first, the question gets no
  // answer.
  QPointer<QWidget> contexte(this);
  // The release and the pointer are passed as arguments, so the coroutine owns its copies even
  // after the section changes _distante or is gone.
  if (_dejaTelechargee && !_modePlay)
    lancerTache(
        [](VersionDistante v, QPointer<QWidget> c) -> QCoro::Task<> {
          co_await AppUpdateService::instance().installerPaquetPret(v, confirmationMaj(c));
        }(*_distante, contexte),
        QStringLiteral("Mise à jour"));
  else
    // In the store variant the knowing install outside the store is the same download.
    lancerTache(s.telechargerEtInstaller(*_distante, confirmationMaj(contexte)),
                QStringLiteral("Mise à jour"));
}

void MiseAJourSection::_voirHistorique() { lancerTache(voirHistorique(), QStringLiteral("Mise à jour")); }

QCoro::Task<> MiseAJourSection::voirHistorique() {
  QPointer<MiseAJourSection> self(this);
  // The sheet opens only once the list has arrived. An empty list opens it too, with a line saying
  // that nothing was found.
  const QList<VersionDistante> versions = co_await AppUpdateService::instance().historique();
  if (!self) co_return;
  ouvrirHistorique(versions);
}

void MiseAJourSection::ouvrirHistorique(const QList<VersionDistante>& versions) {
  // With no local information the installed build counts as 0, so every version with a positive
  // build number is shown as new.
  const qint64 installe = _info ? AppUpdateService::buildDe(*_info) : 0;
  QWidget* fenetre = window();
  auto* d = new QDialog(fenetre);
  d->setObjectName(QStringLiteral("FeuilleHistoriqueMaj"));
  d->setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
  d->setAttribute(Qt::WA_StyledBackground);
  // Each opening creates a new dialog, which deletes itself on closing; nothing else here keeps a
  // pointer to it.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* l = disposition::colonne(d, {20, 10, 20, 20}, 8);
  auto* poignee = surface::cadre(d, "poignee");
  poignee->setFixedSize(40, 4);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  l->addWidget(libelle::enveloppe(QStringLiteral("Historique des versions"), d, "titre"));
  if (versions.isEmpty()) {
    auto* vide =
        libelle::enveloppe(QStringLiteral("Aucune version publiée (ou serveur injoignable)."), d, "discret");
    vide->setObjectName(QStringLiteral("videHistoriqueMaj"));
    l->addWidget(vide);
  } else {
    auto* zone = defilement::zone(d);
    auto* liste = new QWidget(zone);
    auto* ll = disposition::colonne(liste, {}, 6);
    for (int i = 0; i < versions.size(); ++i) {
      const VersionDistante& v = versions[i];
      // The line goes before each row but the first, so none is left hanging under the last.
      if (i > 0) {
        auto* trait = surface::cadre(liste, "separateur");
        trait->setFixedHeight(1);
        ll->addWidget(trait);
      }
      auto* rangee = new QWidget(liste);
      rangee->setObjectName(QStringLiteral("ligneVersion"));
      auto* lr = disposition::ligne(rangee, {0, 2, 0, 2}, 12);
      // With build 120 installed, 120 gets the tick, 125 the rosette of a newer release and 118
      // the history clock.
      const PictoMaj::Sorte sorte = v.build == installe  ? PictoMaj::Sorte::Coche
                                    : v.build > installe ? PictoMaj::Sorte::Nouveau
                                                         : PictoMaj::Sorte::Historique;
      auto* picto = new PictoMaj(sorte, rangee);
      picto->setObjectName(QStringLiteral("pictoVersion"));
      lr->addWidget(picto, 0, Qt::AlignTop);
      auto* textes = disposition::colonne(2);
      QString titre = versionBuildMs(v);
      if (v.canal == QLatin1String("beta")) titre += QStringLiteral(" · beta");
      if (v.build == installe) titre += QStringLiteral(" · installée");
      auto* t = grasMs(titre, rangee);
      t->setObjectName(QStringLiteral("titreVersion"));
      textes->addWidget(t);
      QStringList details;
      // Empty parts are dropped before joining, so a version without a date starts with its size
      // instead of a stray separator.
      for (const QString& x : {v.date, v.tailleLisible(), v.notes.trimmed()})
        if (!x.isEmpty()) details << x;
      if (!details.isEmpty())
        textes->addWidget(libelle::enveloppe(details.join(QStringLiteral(" · ")), rangee, "discret"));
      lr->addLayout(textes, 1);
      ll->addWidget(rangee);
    }
    zone->setWidget(liste);
    // Up to 420 pixels the area asks for the list's full height; a longer list scrolls.
    zone->setMinimumHeight(std::min(liste->sizeHint().height(), 420));
    l->addWidget(zone, 1);
  }
  clavier::retour(d);
  poserVoile(d);
  d->adjustSize();
  // Comes after all the content is in place, because the sheet's height is taken from its size
  // hint.
  placerFeuilleMs(d, fenetre);
  // open() shows the modal sheet and returns at once, so the dialog has to outlive this call; that
  // is why it is created on the heap.
  d->open();
}
