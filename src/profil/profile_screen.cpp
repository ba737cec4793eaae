/*
 * Builds the profile page and runs its work: opening, saving the identity, and changing, sending,
 * fetching or removing the logo. The constructor lays out an empty page under a loading panel;
 * initData then reads the preferences into the screen's fields, construireSections creates the
 * settings sections from role and sector, and a pending profile is replayed. Typing goes through a
 * timer to a silent save, the button to saveProfileChanges; both write on the device before they
 * post. The screen's coroutines can outlive it, so they hold a QPointer and test it after a wait
 * before touching a member.
 */
#include "profil/profile_screen.h"

#include <qcoro/qcorosignal.h>

#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/logo_entreprise.h"
#include "auth/admin_guard.h"
#include "auth/email_verification_dialog.h"
#include "auth/email_verification_service.h"
#include "auth/preferences_protegees.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/reglages_entreprise.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "documents/image_crop_screen.h"
#include "profil/autorisations_section.h"
#include "profil/carte_email.h"
#include "profil/carte_zone_abonnes.h"
#include "profil/en_tete_profil.h"
#include "profil/identite_profil.h"
#include "profil/logo_profil.h"
#include "profil/notice_profil.h"
#include "profil/profil_local_service.h"
#include "profil/section_donnees_sync.h"
#include "profil/section_ecole.h"
#include "profil/section_entreprise_securite.h"
#include "profil/section_epargne_carte.h"
#include "profil/section_facture_recu.h"
#include "profil/section_fidelite.h"
#include "profil/section_journee_exploitation.h"
#include "profil/section_marge_commerciale.h"
#include "profil/section_notifications.h"
#include "profil/section_produits.h"
#include "profil/section_profil.h"
#include "profil/section_recus_comptabilite.h"
#include "profil/section_salle_sport.h"
#include "profil/section_secteur_modules.h"
#include "profil/section_serveur_local.h"
#include "profil/section_taux_change.h"
#include "profil/section_ventes_stock.h"
#include "profil/sections_secteurs.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

// The panel covering the page until the opening loaders end.
class PanneauChargementProfil : public QWidget {
 public:
  explicit PanneauChargementProfil(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panneauChargement"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // the page being built would show through.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto* l = new QVBoxLayout(this);
    l->addStretch();
    auto* a = new Anneau(40, this);
    a->setCouleur(theme::accent());
    l->addWidget(a, 0, Qt::AlignHCenter);
    auto* t = libelle::simple(QStringLiteral("Chargement du profil..."), this, {},
                              QStringLiteral("texteChargement"));
    l->addWidget(t, 0, Qt::AlignHCenter);
    l->addStretch();
  }
};

namespace {
// Replaceable file chooser, one for the process; while it is empty, editLogo opens the usual file
// dialog.
ProfileScreen::ChoixImage& choixImageProfil() {
  static ProfileScreen::ChoixImage c;
  return c;
}
ProfileScreen::Recadrage& recadrageProfil() {
  static ProfileScreen::Recadrage r;
  return r;
}

QString choixImageParDefaut(QWidget* parent) {
  // Cancelling gives an empty text, which editLogo takes as no choice made.
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Choisir le logo"), {},
                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp)"));
}

QString motDePasseStockeProfil() {
  return PreferencesProtegees::lire(PreferencesProtegees::kPassword).value_or(QString());
}

// Runs after the screen may have gone: it takes everything it needs by value.
QCoro::Task<> envoyerProfilSilencieux(ProfilTexte gardes, ProfilTexte profil) {
  // The device gets the changed fields only; the server gets the whole profile, because pousser
  // sends a field it does not find as empty text.
  co_await ProfilLocalService::enregistrerLocal(gardes);
  const QString mdp = profil.value(QStringLiteral("password"));
  const QString email = profil.value(QStringLiteral("email"));
  // Without an email or a password of at least 6 characters the server is not called, and the
  // changes stay on the device: 12345 stops here, 123456 goes on. The word null counts as no value
  // too.
  if (mdp.size() < 6 || mdp == QStringLiteral("null") || email.isEmpty() || email == QStringLiteral("null"))
    co_return;
  // Set aside before the send and forgotten only on acceptance, so a program closed while the
  // request runs still has the profile to replay at the next opening of the page.
  ProfilLocalService::mettreEnAttente(profil);
  if (co_await ProfilLocalService::pousser(profil)) ProfilLocalService::oublierAttente();
}

QWidget* carteGuideProfil(QWidget* parent, std::function<void()> ouvrir) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QStringLiteral("carteGuide"));
  b->setAccessibleName(QStringLiteral("Guide sur l'utilisation"));
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setMinimumHeight(68);
  auto* l = disposition::ligne(b, {14, 10, 14, 10}, 12);
  auto* livre = new QLabel(QStringLiteral("📖"), b);
  QFont fl = livre->font();
  fl.setPixelSize(22);
  livre->setFont(fl);
  l->addWidget(livre);
  auto* textes = new QVBoxLayout;
  auto* t = new QLabel(QStringLiteral("Guide sur l'utilisation"), b);
  police::gras(t);
  textes->addWidget(t);
  auto* s = libelle::enveloppe(
      QStringLiteral("Manuel du secteur : fonctionnalités, cas d'usage et nouveautés."), b, "discret");
  textes->addWidget(s);
  l->addLayout(textes, 1);
  auto* ouvrirIc = libelle::simple(QStringLiteral("↗"), b, "accent");
  l->addWidget(ouvrirIc);
  // The labels lie over the button and would otherwise take the clicks meant for it.
  for (QLabel* x : {livre, t, s, ouvrirIc}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
  QObject::connect(b, &QPushButton::clicked, b, std::move(ouvrir));
  auto* carte = carte::cadre(parent);
  carte->setAttribute(Qt::WA_StyledBackground);
  auto* lc = disposition::colonne(carte, {4, 4, 4, 4});
  lc->addWidget(b);
  return carte;
}
}  // namespace

// Holds for every screen of the process until replaced; an empty function brings the default back.
void ProfileScreen::setChoixImage(ChoixImage choix) { choixImageProfil() = std::move(choix); }
void ProfileScreen::setRecadrage(Recadrage recadrage) { recadrageProfil() = std::move(recadrage); }

// The order matters: construireBarre makes the menu, construireCorps makes _identite and
// _modifier, and the connections below need them. The ring and the panel are children outside the
// layout, placed by resizeEvent, which uses both without a null test, so they must exist before
// the widget is first resized. The panel is raised last and covers the page until initData hides
// it.
ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProfileScreen"));
  noticeProfil::accueillir(this);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(construireBarre());
  _page = construireCorps();
  racine->addWidget(_page, 1);

  _indicateurSauvegarde = new Anneau(44, this);
  _indicateurSauvegarde->setObjectName(QStringLiteral("indicateurSauvegarde"));
  _indicateurSauvegarde->setCouleur(theme::accent());
  _indicateurSauvegarde->hide();
  _panneau = new PanneauChargementProfil(this);
  _panneau->raise();

  // Single shot: autoEnregistrerProfil restarts it at each change, so one run of typing ends in
  // one save.
  _minuterieSilencieuse.setSingleShot(true);
  connect(&_minuterieSilencieuse, &QTimer::timeout, this, &ProfileScreen::poserProfilSilencieux);
  connect(_identite, &IdentiteProfil::modifie, this, &ProfileScreen::autoEnregistrerProfil);
  connect(_identite, &IdentiteProfil::modifie, this, [this] { majEnTete(); });
  // The header shows the working currency, which another device of the firm may change.
  connect(&ReglagesEntreprise::instance(), &ReglagesEntreprise::change, this, [this] {
    // The settings are read again first, since majEnTete takes the currency from _reglages.
    rechargerReglages();
    majEnTete();
  });

  clavier::premierFocus(this, _identite->champ(QStringLiteral("nom")));
  clavier::actionPrincipale(this, _modifier);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });

  // The page shows its loading panel first; the loaders run right after.
  QTimer::singleShot(0, this, &ProfileScreen::initData);
}

// The child widgets still exist in this body, as the QWidget base deletes them after it;
// poserProfilSilencieux can therefore read the form a last time. The task it starts holds copies
// and goes on without the screen.
ProfileScreen::~ProfileScreen() {
  _minuterieSilencieuse.stop();
  // Changes typed in the last instants before leaving still go out.
  if (!_changementsSilencieux.isEmpty()) poserProfilSilencieux();
}

QWidget* ProfileScreen::construireBarre() {
  auto* barre = surface::fondPeint(this, "barre", QStringLiteral("barreProfil"));
  auto* l = disposition::ligne(barre, {8, 8, 8, 8});
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre,
                               QStringLiteral("retourProfil"), "retour");
  connect(retour, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  l->addWidget(retour);
  auto* titre = libelle::simple(QStringLiteral("Profil"), barre, "titre");
  l->addWidget(titre, 1);
  auto* logo = new QLabel(barre);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(35, 35),
                                 devicePixelRatioF()));
  logo->setContentsMargins(8, 0, 8, 0);
  l->addWidget(logo);
  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuProfil"));
  menu->setAccessibleName(QStringLiteral("Menu"));
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuProfilListe"));
  _gestionUtilisateurs = m->addAction(QStringLiteral("Gestion des utilisateurs"), this, [this] {
    Navigateur::de(this)->push(QStringLiteral("GestionUtilisateursScreen"));
  });
  _gestionUtilisateurs->setObjectName(QStringLiteral("menuGestionUtilisateurs"));
  _gestionUtilisateurs->setVisible(false);
  m->addAction(QStringLiteral("Télécharger le logo"), this, [this] {
     lancerTache(telechargerLogo(), QStringLiteral("Téléchargement du logo"));
   })->setObjectName(QStringLiteral("menuTelechargerLogo"));
  m->addAction(QStringLiteral("Exporter les données"), this, [this] {
     Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
   })->setObjectName(QStringLiteral("menuExporter"));
  m->addAction(QStringLiteral("Importer les données"), this, [this] {
     Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
   })->setObjectName(QStringLiteral("menuImporter"));
  menu->setMenu(m);
  l->addWidget(menu);
  return barre;
}

QWidget* ProfileScreen::construireCorps() {
  auto* defile = defilement::zone(this, QStringLiteral("defilementProfil"));
  auto* colonne = new QWidget;
  colonne->setObjectName(QStringLiteral("colonneProfil"));
  auto* l = disposition::colonne(colonne, {10, 5, 10, 50}, 12);

  _enTete = new EnTeteProfil(colonne);
  l->addWidget(_enTete);
  connect(_enTete, &EnTeteProfil::modifierLogo, this,
          [this] { lancerTache(editLogo(), QStringLiteral("Logo")); });
  connect(_enTete, &EnTeteProfil::supprimerLogo, this,
          [this] { lancerTache(supprimerLogo(), QStringLiteral("Retrait du logo")); });
  connect(_enTete, &EnTeteProfil::envoyerLogo, this,
          [this] { lancerTache(retryUploadLogo(), QStringLiteral("Envoi du logo")); });

  _carteEmail = new CarteEmail(colonne);
  l->addWidget(_carteEmail);
  connect(_carteEmail, &CarteEmail::confirmer, this, [this] {
    // The coroutine must not rely on captures: the lambda is a temporary, destroyed before the
    // dialog is answered. The screen and the email go as parameters, which live in the coroutine's
    // own frame, and the QPointer tells after the dialog whether the status can still be
    // refreshed.
    lancerTache(
        [](QPointer<ProfileScreen> self, QString email) -> QCoro::Task<> {
          co_await EmailVerificationDialog::ouvrir(self.data(), email);
          if (self) co_await self->chargerStatutEmail();
        }(this, PreferencesStore::instance().texte(QStringLiteral("email"))),
        QStringLiteral("Confirmation de l'adresse"));
  });
  _placeZone = new QVBoxLayout;
  l->addLayout(_placeZone);

  auto* formulaire = carte::cadre(colonne);
  formulaire->setAttribute(Qt::WA_StyledBackground);
  auto* lf = disposition::colonne(formulaire, {4, 10, 4, 14});
  auto* haut = disposition::ligne(nullptr, {12, 0, 12, 0});
  auto* titre = libelle::simple(QStringLiteral("Identité"), formulaire, "sous-titre");
  haut->addWidget(titre, 1);
  _modifier =
      bouton::simple(QStringLiteral("💾  Modifier"), formulaire, "primaire", QStringLiteral("boutonModifier"));
  connect(_modifier, &QPushButton::clicked, this,
          [this] { lancerTache(saveProfileChanges(), QStringLiteral("Enregistrement du profil")); });
  haut->addWidget(_modifier);
  lf->addLayout(haut);
  _identite = new IdentiteProfil(formulaire);
  lf->addWidget(_identite);
  l->addWidget(formulaire);

  l->addWidget(carteGuideProfil(colonne, [this] {
    if (!isVisible()) return;
    // The sector is read from the form at the click, not when the card is built, since the form is
    // still empty then.
    Navigateur::de(this)->push(QStringLiteral("GuideMeruva"),
                               {{QStringLiteral("secteur"), _identite->texte(QStringLiteral("secteur"))}});
  }));

  // Empty until the role and sector are read; it keeps the place of the sections between the guide
  // and the reset button whenever they are rebuilt.
  _placeSections = disposition::colonne(10);
  l->addLayout(_placeSections);

  _reinitialiser = bouton::simple(QStringLiteral("Réinitialiser"), colonne, "danger",
                                  QStringLiteral("boutonReinitialiser"));
  _reinitialiser->hide();
  connect(_reinitialiser, &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->replace(QStringLiteral("RestaurerPage")); });
  l->addSpacing(20);
  l->addWidget(_reinitialiser);
  l->addSpacing(40);
  l->addStretch();

  // Centred at most 760 wide by a layout, so that a section opening grows the page.
  auto* centre = new QWidget;
  auto* lc = disposition::ligne(centre, {});
  colonne->setMaximumWidth(ListeResponsive::kLargeurMax);
  lc->addWidget(colonne);
  defile->setWidget(centre);
  return defile;
}

void ProfileScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Neither widget belongs to the layout, so both are placed by hand at each resize. In a page 800
  // wide, a ring 44 wide gets x = (800 - 44) / 2 = 378.
  _panneau->setGeometry(rect());
  _indicateurSauvegarde->move((width() - _indicateurSauvegarde->width()) / 2,
                              (height() - _indicateurSauvegarde->height()) / 2);
}

// Searches the sections shown at present: a title that the role or sector rules out gives null.
SectionProfil* ProfileScreen::section(const QString& titre) const {
  for (SectionProfil* s : _sections)
    if (s->titre() == titre) return s;
  return nullptr;
}

QStringList ProfileScreen::titresSections() const {
  QStringList t;
  for (SectionProfil* s : _sections) t.append(s->titre());
  return t;
}

// The message goes to the whole window, and is dropped when the page is hidden, as after a task
// that ends once the user has left. A genre outside the three tested, info included, shows as
// plain information.
void ProfileScreen::toast(const QString& texte, const QString& genre, int dureeMs) {
  if (!isVisible()) return;
  if (genre == QLatin1String("succes"))
    Avis::succes(texte, dureeMs, window());
  else if (genre == QLatin1String("attention"))
    Avis::attention(texte, dureeMs, window());
  else if (genre == QLatin1String("erreur"))
    Avis::erreur(texte, dureeMs, window());
  else
    Avis::info(texte, dureeMs, window());
}

// ---- Opening

void ProfileScreen::initData() {
  // Runs beside the loaders: it shows the stored state at once, then waits for the server without
  // holding up the page.
  lancerTache(chargerStatutEmail(), QStringLiteral("État de l'adresse"));
  auto& prefs = PreferencesStore::instance();
  // Each loader on its own: one that fails leaves its defaults and the page still opens.
  auto charger = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Profil : une section garde ses valeurs par défaut (") +
                                  texteErreur(e) + QStringLiteral(")");
    }
  };
  charger([&] { _role = prefs.texte(QStringLiteral("role")); });
  charger([&] { chargerIdentite(); });
  charger([&] { _reglages = ReglagesProfil::lire(prefs); });
  charger([&] {
    // A device without the key gets the default written, so the preference exists from the first
    // opening on.
    if (!prefs.containsKey(QStringLiteral("quantite_vente")))
      prefs.setString(QStringLiteral("quantite_vente"), QStringLiteral("one"));
    _quantiteVente = prefs.texte(QStringLiteral("quantite_vente"), QStringLiteral("one"));
  });
  charger([&] {
    _position = PositionAppareil::lire();
    _logoEnAttente = prefs.texte(QStringLiteral("logo_pending")) == QStringLiteral("oui");
    setLogoLocal(LogoProfil::resoudreLocal());
  });
  charger([&] {
    _secteurZone = prefs.texte(QStringLiteral("secteur")).trimmed().toUpper();
    _gererParZone = prefs.texte(QStringLiteral("gerer_par_zone")) == QStringLiteral("oui");
  });
  charger([&] {
    _meruva = prefs.texte(QStringLiteral("meruva"));
    _mdpAdmin = PreferencesProtegees::lire(PreferencesProtegees::kMdpAdmin).value_or(QString());
  });
  construireSections();
  // chargerIdentite drew the header before _reglages was read; only this second pass has the
  // currency of the settings.
  majEnTete();
  _enTete->setEnAttente(_logoEnAttente);
  _chargement = false;
  _panneau->hide();
  Q_EMIT charge();
  // Last, once the form is filled and the panel gone: a replay that succeeds loads the identity
  // again and shows a message.
  lancerTache(rejouerProfilEnAttente(), QStringLiteral("Profil en attente"));
}

void ProfileScreen::chargerIdentite() {
  auto& prefs = PreferencesStore::instance();
  // Read again because this also runs after a save or a replay, and the server's answer to a save
  // may have changed the role.
  _role = prefs.texte(QStringLiteral("role"));
  _identite->charger(prefs, _role);
  TermesSecteur::setSecteur(_identite->texte(QStringLiteral("secteur")));
  majEnTete();
}

// Rebuilds what depends on role and sector, and can be run again because it empties both places
// first. A layout does not own the widgets it holds, so taking the zone card's item out is not
// enough and the card is deleted with it.
void ProfileScreen::construireSections() {
  const bool admin = _role == QStringLiteral("Admin");
  _gestionUtilisateurs->setVisible(admin);
  _reinitialiser->setVisible(admin);

  while (QLayoutItem* i = _placeZone->takeAt(0)) {
    delete i->widget();
    delete i;
  }
  if (estSecteur(_secteurZone, u"SERVICE ABONNEMENT"))
    _placeZone->addWidget(new CarteZoneAbonnes(_gererParZone, this));

  // Deleting a section also takes its item out of the layout; what the loop below removes is the
  // spacing.
  qDeleteAll(_sections);
  _sections.clear();
  while (QLayoutItem* i = _placeSections->takeAt(0)) delete i;
  const ContexteSections ctx{_role, _identite->texte(QStringLiteral("secteur")),
                             _reglages.oui(QStringLiteral("operation_change"))};
  // The extra 20 pixels go before the first section that is not École, Salle de sport or Épargne à
  // la carte. With École then Facture et reçu they fall between the two; with no sector section
  // they stand at the top.
  bool bandes = false;
  for (const SectionProfilDef& d : sectionsVisibles(ctx)) {
    // Two bands stand where the sector sections end, shown or not.
    if (!bandes && d.titre != QStringLiteral("École") && d.titre != QStringLiteral("Salle de sport") &&
        d.titre != QStringLiteral("Épargne à la carte")) {
      _placeSections->addSpacing(10);
      _placeSections->addSpacing(10);
      bandes = true;
    }
    // The section receives a function that makes its body from the title. The title is copied into
    // it because d ends with its turn of the loop.
    auto* s = new SectionProfil(
        d.titre, d.icone, [this, titre = d.titre](QWidget* p) { return corpsSection(titre, p); },
        _page->findChild<QWidget*>(QStringLiteral("colonneProfil")));
    _sections.append(s);
    _placeSections->addWidget(s);
  }
}

// The title is the key between the list of visible sections and the widget made for each, so it
// must be spelt the same in both; a title not matched here goes to sectionsSecteurs::creer. The
// order of the tests has no effect, as the titles differ from one another.
QWidget* ProfileScreen::corpsSection(const QString& titre, QWidget* parent) {
  if (titre == QStringLiteral("Entreprise et sécurité")) {
    // The form gets pointers to the screen's own fields, which saveProfileChanges writes out. It
    // is remembered so that the save can validate it and poserMdpAdmin can refresh it.
    _entrepriseSecurite = new SectionEntrepriseSecurite(&_meruva, &_mdpAdmin, parent);
    return _entrepriseSecurite;
  }
  if (titre == QStringLiteral("Cet appareil"))
    return new SectionCetAppareil(_position, _role == QStringLiteral("Admin"),
                                  _reglages.oui(QStringLiteral("geo_postes_active")), parent);
  if (titre == QStringLiteral("Autorisations")) return new AutorisationsSection(parent);
  if (titre == QStringLiteral("Facture et reçu")) return new SectionFactureRecu(_reglages, parent);
  if (titre == QStringLiteral("Journée d'exploitation"))
    return new SectionJourneeExploitation(_reglages, _role, parent);
  if (titre == QStringLiteral("Fidélité des clients")) return new SectionFidelite(_reglages, _role, parent);
  if (titre == QStringLiteral("Marge commerciale")) {
    // This section can ask for the settings to be read again, and hears through reglagesRecharges
    // when they have been, whoever asked.
    auto* m = new SectionMargeCommerciale(
        _reglages, [this] { rechargerReglages(); }, parent);
    connect(this, &ProfileScreen::reglagesRecharges, m, &SectionMargeCommerciale::actualiser);
    return m;
  }
  if (titre == QStringLiteral("Reçus et comptabilité"))
    return new SectionRecusComptabilite(
        _reglages, [this](const QString& mdp) { poserMdpAdmin(mdp); }, parent);
  if (titre == QStringLiteral("École")) return new SectionEcole(_reglages, parent);
  if (titre == QStringLiteral("Salle de sport")) return new SectionSalleSport(_reglages, parent);
  if (titre == QStringLiteral("Épargne à la carte")) return new SectionEpargneCarte(_reglages, parent);
  if (titre == QStringLiteral("Données et synchronisation")) return new SectionDonneesSync(_reglages, parent);
  if (titre == QStringLiteral("Secteur et modules"))
    return new SectionSecteurModules(_reglages, _identite->texte(QStringLiteral("secteur")), parent);
  if (titre == QStringLiteral("Produits")) return new SectionProduits(_reglages, parent);
  if (titre == QStringLiteral("Notifications")) return new SectionNotifications(_reglages, parent);
  if (titre == QStringLiteral("Ventes et stock"))
    return new SectionVentesStock(_reglages, _quantiteVente, parent);
  if (titre == QStringLiteral("Mise à jour")) return sectionsOutils::miseAJour(parent);
  if (titre == QStringLiteral("Imprimantes")) return sectionsOutils::imprimantes(parent);
  if (titre == QStringLiteral("Outils")) return sectionsOutils::outils(parent);
  if (titre == QStringLiteral("Serveur local")) return new SectionServeurLocal(_reglages, parent);
  if (titre == QStringLiteral("Taux de change")) return new SectionTauxChange(_reglages, parent);
  return sectionsSecteurs::creer(titre, _reglages, _role, parent);
}

// Brings the fields in line with the preferences without rebuilding the sections; a section
// connected to reglagesRecharges updates itself.
void ProfileScreen::rechargerReglages() {
  auto& prefs = PreferencesStore::instance();
  _role = prefs.texte(QStringLiteral("role"));
  _reglages = ReglagesProfil::lire(prefs);
  _quantiteVente = prefs.texte(QStringLiteral("quantite_vente"), QStringLiteral("one"));
  Q_EMIT reglagesRecharges();
}

// The field is what the next save writes to the preferences, so leaving it at the old value would
// undo a password set in the receipts section.
void ProfileScreen::poserMdpAdmin(const QString& mdp) {
  _mdpAdmin = mdp;
  if (_entrepriseSecurite) _entrepriseSecurite->setMdpAdmin(mdp);
}

void ProfileScreen::majEnTete() {
  _enTete->setEntreprise(_identite->texte(QStringLiteral("entreprise")));
  _enTete->setPuces(_role, _identite->texte(QStringLiteral("nomsuccursale")),
                    libelleDeviseDefaut(_reglages.deviseBrute, _identite->texte(QStringLiteral("taux"))));
}

QCoro::Task<> ProfileScreen::chargerStatutEmail() {
  QPointer<ProfileScreen> self(this);
  auto& prefs = PreferencesStore::instance();
  bool verifie = prefs.getBool(QStringLiteral("email_verifie")).value_or(false);
  QString email = prefs.texte(QStringLiteral("email"));
  // The stored state is shown first, and stays when the server cannot be reached or refuses.
  _carteEmail->setEtat(verifie, email);
  ChampsFormulaire champs;
  champs.append({QStringLiteral("action"), QStringLiteral("status")});
  champs.append({QStringLiteral("username"), email});
  champs.append({QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))});
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(EmailVerificationService::kChemin, champs, 12000);
  // The preferences are updated even if the page has gone by now; only the card and the signal
  // need the screen.
  if (r.lireJson() && serveur::status(r.json)) {
    verifie = serveur::texte(r.json.value(QStringLiteral("verifie"))) == QStringLiteral("1");
    prefs.setBool(QStringLiteral("email_verifie"), verifie);
    const QString adresse = serveur::texte(r.json.value(QStringLiteral("email")));
    // An answer without an address must not erase the known one, which enregistrerLocal and
    // appliquerMotDePasse use to find the login row.
    if (!adresse.isEmpty()) {
      email = adresse;
      prefs.setString(QStringLiteral("email"), adresse);
    }
  }
  if (!self) co_return;
  _carteEmail->setEtat(verifie, email);
  Q_EMIT emailCharge();
}

// ---- Identity saving

QCoro::Task<> ProfileScreen::saveProfileChanges() {
  QPointer<ProfileScreen> self(this);
  // A second click during a save ends here without sauvegardeTerminee, which is left to the
  // running save.
  if (_sauvegarde) co_return;
  const QString stocke = motDePasseStockeProfil();
  bool valide = _identite->valider(_role, !stocke.isEmpty());
  // valider stands on the left of && so that it runs even when the identity has already failed,
  // and both forms are checked in one go. A section that is closed or was never built is left out.
  if (_entrepriseSecurite && _entrepriseSecurite->isVisible())
    valide = _entrepriseSecurite->valider() && valide;
  // Taken now because it is needed again after the waits, when the screen may be gone.
  const bool admin = _role == QStringLiteral("Admin");
  if (valide && admin && !_identite->telephoneValide()) {
    toast(QStringLiteral("Numéro de téléphone invalide (format WhatsApp attendu)."), QStringLiteral("erreur"),
          4000);
    valide = false;
  }
  if (!valide) {
    Q_EMIT sauvegardeTerminee();
    co_return;
  }
  _sauvegarde = true;
  _modifier->setEnabled(false);
  _indicateurSauvegarde->show();
  _indicateurSauvegarde->raise();
  // What was typed, apart from the stored password: empty means that appliquerMotDePasse is not
  // called.
  const QString tape = _identite->texte(QStringLiteral("password"));
  try {
    const ProfilTexte profil = _identite->profil(stocke);
    co_await ProfilLocalService::enregistrerLocal(profil);
    if (!self) co_return;
    auto& prefs = PreferencesStore::instance();
    prefs.setString(QStringLiteral("meruva"), _meruva);
    PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, _mdpAdmin);
    // Copied before the send: the code after it goes on as far as AdminGuard even when the screen
    // has closed, and must not read a member.
    const QString mdpAdmin = _mdpAdmin;
    const auto reponse = co_await ProfilLocalService::pousser(profil);
    if (reponse) {
      // A field the answer leaves out keeps its value: an absent role must not strip the owner.
      prefs.ecrireEnLot([&] {
        // In an accepted answer, message is stored as the id preference and is not shown as a
        // text.
        if (reponse->contains(QStringLiteral("message")))
          prefs.setString(QStringLiteral("id"), serveur::texte(reponse->value(QStringLiteral("message"))));
        for (const char* cle : {"role", "email", "idm", "idsuc", "modifier_vente", "modifier_date"}) {
          // With an answer of role = null and idm = 7, idm alone is written: null and absent are
          // both skipped.
          const QJsonValue v = reponse->value(QLatin1String(cle));
          if (!v.isUndefined() && !v.isNull()) prefs.setString(QLatin1String(cle), serveur::texte(v));
        }
      });
      ReglagesEntreprise::appliquer(prefs, reponse->toVariantMap());
      // Only after acceptance, so a refused password leaves the stored one in place.
      if (!tape.isEmpty()) co_await ProfilLocalService::appliquerMotDePasse(tape);
      ProfilLocalService::oublierAttente();
    } else {
      // Offline or refused alike, the whole profile waits for rejouerProfilEnAttente.
      ProfilLocalService::mettreEnAttente(profil);
    }
    // Done whether or not the server took the profile.
    if (admin) co_await AdminGuard::enregistrer(AdminGuard::actif(), mdpAdmin);
    if (!self) co_return;
    // The form is filled again from the preferences, which the answer may just have changed.
    chargerIdentite();
    toast(ProfilLocalService::message(reponse.has_value()),
          reponse ? QStringLiteral("succes") : QStringLiteral("attention"), 6000);
  } catch (const std::exception& e) {
    if (!self) co_return;
    toast(QStringLiteral("Enregistrement incomplet : ") + texteErreur(e), QStringLiteral("erreur"), 6000);
  }
  if (!self) co_return;
  // Reached after a success and after a caught failure alike; without it the next save would stop
  // at its first test.
  _sauvegarde = false;
  _modifier->setEnabled(true);
  _indicateurSauvegarde->hide();
  Q_EMIT sauvegardeTerminee();
}

// Called at each change of a field, and only the keys listed as silent pass. A later text replaces
// the earlier one for the same key and the timer starts over: typing P, Pa, Pau quickly ends in
// one save of Pau.
void ProfileScreen::autoEnregistrerProfil(const QString& cle, const QString& texte) {
  if (!IdentiteProfil::clesSilencieuses().contains(cle)) return;
  _changementsSilencieux.insert(cle, texte);
  _minuterieSilencieuse.stop();
  _minuterieSilencieuse.start(horloge::delaiMs(kDelaiSilencieuxMs));
}

// Turns the waiting texts into the fields to keep, then starts the save without waiting for it.
// Both the timer and the destructor call it, so it must not suspend.
void ProfileScreen::poserProfilSilencieux() {
  ProfilTexte gardes;
  for (auto it = _changementsSilencieux.cbegin(); it != _changementsSilencieux.cend(); ++it) {
    QString v = it.value().trimmed();
    if (it.key() == QLatin1String("taux")) {
      const lecteurNombre::MontantSaisi taux = tauxChange::saisie(v, {});
      // A rate that cannot be read becomes empty and is dropped below, so it does not replace the
      // stored rate.
      v = taux ? tauxChange::texteGarde(*taux) : QString();
    }
    // An emptied field is left out: silent saving can change a value but not clear it.
    if (!v.isEmpty()) gardes.insert(it.key(), v);
  }
  _changementsSilencieux.clear();
  if (gardes.isEmpty()) return;
  // The form is read now, with the stored password at hand, and both maps go by value since the
  // task may outlive the page.
  lancerTache(envoyerProfilSilencieux(gardes, _identite->profil(motDePasseStockeProfil())),
              QStringLiteral("Enregistrement silencieux du profil"));
  Q_EMIT silencieuxLance();
}

QCoro::Task<> ProfileScreen::rejouerProfilEnAttente() {
  QPointer<ProfileScreen> self(this);
  bool envoye = false;
  try {
    if (ProfilLocalService::enAttente()) envoye = co_await ProfilLocalService::rejouerSiEnAttente();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Profil en attente non renvoyé : ") + texteErreur(e);
  }
  if (!self) co_return;
  if (envoye) {
    chargerIdentite();
    toast(QStringLiteral("La modification faite hors ligne vient d'être envoyée au serveur."),
          QStringLiteral("succes"), 4000);
  }
  // Emitted with false too, when nothing was pending or the send failed.
  Q_EMIT rejeuTermine(envoye);
}

// ---- Logo

void ProfileScreen::setLogoOccupe(bool occupe) {
  // The flag keeps a logo edit, resend or removal from starting while another logo task is
  // running.
  _logoOccupe = occupe;
  _enTete->setOccupe(occupe);
}

void ProfileScreen::setLogoLocal(const std::optional<QString>& fichier) {
  _logo = fichier;
  _enTete->setLogo(fichier);
}

QCoro::Task<> ProfileScreen::editLogo() {
  QPointer<ProfileScreen> self(this);
  if (_logoOccupe) co_return;
  try {
    const QString choisi = choixImageProfil() ? choixImageProfil()(this) : choixImageParDefaut(this);
    // The file dialog runs its own event loop, so the page may have been closed or left before it
    // returns.
    if (choisi.isEmpty() || !self || !isVisible()) co_return;
    std::optional<QString> recadre;
    if (recadrageProfil())
      recadre = co_await recadrageProfil()(this, choisi);
    else
      recadre = co_await ImageCropScreen::ouvrir(this, choisi);
    if (!self || !recadre) co_return;
    setLogoOccupe(true);
    const auto garde = LogoProfil::enregistrerLocal(*recadre);
    LogoProfil::viderCacheImages();
    if (garde) setLogoLocal(garde);
    // When no local copy could be kept, the cropped file itself is sent; the header then keeps the
    // logo it had.
    const bool ok = co_await LogoProfil::envoyer(garde.value_or(*recadre));
    // The mark is written before the screen is tested, so a failed send is still known at the next
    // opening, when initData reads it.
    auto& prefs = PreferencesStore::instance();
    if (ok)
      prefs.remove(QStringLiteral("logo_pending"));
    else
      prefs.setString(QStringLiteral("logo_pending"), QStringLiteral("oui"));
    if (!self) co_return;
    _logoEnAttente = !ok;
    _enTete->setEnAttente(!ok);
    setLogoOccupe(false);
    if (ok)
      toast(QStringLiteral("Logo mis à jour."), QStringLiteral("succes"));
    else
      toast(QStringLiteral(
                "Logo enregistré sur l'appareil. Envoi en ligne échoué — appuyez sur « Envoyer le logo » une "
                "fois la connexion rétablie."),
            QStringLiteral("attention"), 6000);
  } catch (const std::exception& e) {
    if (!self) co_return;
    setLogoOccupe(false);
    toast(QStringLiteral("Erreur : ") + texteErreur(e), QStringLiteral("erreur"));
  }
  if (self) Q_EMIT logoTermine();
}

QCoro::Task<> ProfileScreen::retryUploadLogo() {
  QPointer<ProfileScreen> self(this);
  if (_logoOccupe) co_return;
  const std::optional<QString> fichier = _logo ? _logo : LogoProfil::resoudreLocal();
  if (!fichier) {
    toast(QStringLiteral("Aucun logo local à envoyer."), QStringLiteral("attention"));
    Q_EMIT logoTermine();
    co_return;
  }
  setLogoOccupe(true);
  const bool ok = co_await LogoProfil::envoyer(*fichier);
  // On failure the mark is left as it was, so a logo that was waiting goes on waiting.
  if (ok) PreferencesStore::instance().remove(QStringLiteral("logo_pending"));
  if (!self) co_return;
  setLogoOccupe(false);
  if (ok) {
    _logoEnAttente = false;
    _enTete->setEnAttente(false);
    toast(QStringLiteral("Logo envoyé en ligne."), QStringLiteral("succes"));
  } else {
    toast(QStringLiteral("Envoi impossible — vérifiez votre connexion, puis réessayez."),
          QStringLiteral("erreur"));
  }
  Q_EMIT logoTermine();
}

QCoro::Task<> ProfileScreen::telechargerLogo() {
  QPointer<ProfileScreen> self(this);
  const QString url = PreferencesStore::instance().texte(QStringLiteral("logo")).trimmed();
  if (url.isEmpty()) {
    toast(QStringLiteral("Aucun logo configuré. Envoyez d'abord un logo depuis cette page."),
          QStringLiteral("attention"));
    Q_EMIT logoTermine();
    co_return;
  }
  setLogoOccupe(true);
  // The :: calls the free function; without it the name would mean this member, which takes no
  // argument.
  const TelechargementLogo t = co_await ::telechargerLogo(url);
  if (!self) co_return;
  // Three cases: a status such as 404 shows its code; status 0, or 200 with a result that is not
  // ok, shows the error text; otherwise the file becomes the logo.
  if (t.statutHttp != 0 && t.statutHttp != 200) {
    toast(QStringLiteral("Téléchargement impossible (code ") + QString::number(t.statutHttp) +
              QStringLiteral(")."),
          QStringLiteral("erreur"));
  } else if (!t.ok()) {
    toast(QStringLiteral("Erreur lors du téléchargement du logo : ") + t.erreur, QStringLiteral("erreur"));
  } else {
    LogoProfil::viderCacheImages();
    setLogoLocal(t.fichier);
    toast(QStringLiteral("Logo mis à jour."), QStringLiteral("succes"));
  }
  setLogoOccupe(false);
  Q_EMIT logoTermine();
}

QCoro::Task<bool> ProfileScreen::confirmer(QString nom, QString titre, QString texte, QString annuler,
                                           QString accepter) {
  // The dialog is a child of the screen and may be deleted with it during the wait, hence the
  // QPointer tested before deleteLater.
  QPointer<QDialog> d = new QDialog(this);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {22, 20, 22, 16}, 14);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* corps = libelle::enveloppe(texte, d, {}, nom + QStringLiteral("_texte"));
  l->addWidget(corps);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* non = bouton::simple(annuler, d, "lien", nom + QStringLiteral("_annuler"));
  auto* oui = bouton::simple(accepter, d, "danger", nom + QStringLiteral("_accepter"));
  connect(non, &QPushButton::clicked, d, &QDialog::reject);
  connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(non);
  boutons->addWidget(oui);
  l->addLayout(boutons);
  // Focus starts on the refusing button, so a key pressed by habit refuses.
  clavier::premierFocus(d, non);
  clavier::retour(d);
  poserVoile(d);
  // open() returns at once; the coroutine then waits for finished without blocking the event loop.
  // Escape ends it as a refusal.
  d->open();
  const int reponse = co_await qCoro(d.data(), &QDialog::finished);
  if (d) d->deleteLater();
  co_return reponse == QDialog::Accepted;
}

QCoro::Task<> ProfileScreen::supprimerLogo() {
  QPointer<ProfileScreen> self(this);
  if (_logoOccupe) co_return;
  const bool oui =
      co_await confirmer(QStringLiteral("dialogueSupprimerLogo"), QStringLiteral("Supprimer le logo"),
                         QStringLiteral("Le logo sera retiré de cet appareil et du compte. Vos factures et "
                                        "reçus repartiront sans logo. Vous "
                                        "pourrez en remettre un à tout moment."),
                         QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  setLogoOccupe(true);
  const LogoProfil::ResultatRetrait r = co_await LogoProfil::retirerEnLigne();
  if (!self) co_return;
  const bool retire = r.issue == LogoProfil::Retrait::Retire;
  // The server is asked before anything is erased here. When it cannot be reached, the removal
  // stops with the local logo untouched.
  if (r.issue == LogoProfil::Retrait::Injoignable) {
    setLogoOccupe(false);
    toast(QStringLiteral(
              "Retrait impossible — vérifiez votre connexion, puis réessayez. Le logo n'a pas été touché."),
          QStringLiteral("erreur"));
    Q_EMIT logoTermine();
    co_return;
  }
  if (r.issue == LogoProfil::Retrait::Refuse) {
    // The page is freed while the second question is open, and made busy again if the user
    // accepts.
    setLogoOccupe(false);
    QString texte = QStringLiteral("Le serveur n'a pas retiré le logo");
    if (!r.message.isEmpty()) texte += QStringLiteral(" (") + r.message + QStringLiteral(")");
    texte += QStringLiteral(
        ". Voulez-vous au moins le retirer de cet appareil ? Il reviendra si vous le retéléchargez.");
    const bool ici =
        co_await confirmer(QStringLiteral("dialogueRetraitRefuse"), QStringLiteral("Retrait en ligne refusé"),
                           texte, QStringLiteral("Annuler"), QStringLiteral("Retirer ici"));
    if (!self) co_return;
    if (!ici) {
      Q_EMIT logoTermine();
      co_return;
    }
    setLogoOccupe(true);
  }
  LogoProfil::effacerLocal();
  auto& prefs = PreferencesStore::instance();
  // The address goes only when the account dropped the logo. After a refusal it stays, and
  // telechargerLogo can fetch the image again.
  if (retire) prefs.remove(QStringLiteral("logo"));
  // In both cases no local logo is left to send, so the waiting mark goes.
  prefs.remove(QStringLiteral("logo_pending"));
  LogoProfil::viderCacheImages();
  setLogoLocal(std::nullopt);
  _logoEnAttente = false;
  _enTete->setEnAttente(false);
  setLogoOccupe(false);
  toast(retire ? QStringLiteral("Logo supprimé.")
               : QStringLiteral("Logo retiré de cet appareil (le compte le garde)."),
        retire ? QStringLiteral("succes") : QStringLiteral("info"));
  Q_EMIT logoTermine();
}
