#include "secteurs/transport/transport_logistique_dashboard.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_accueil.h"
#include "core/autorisations.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/nouvelle_course_sheet.h"
#include "secteurs/transport/preferences_transport.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace et = elementsTransport;

namespace transportLogistiqueDashboard {
namespace {
const QList<EntreeMenuAccueil>& entrees() {
  static const QList<EntreeMenuAccueil> e{
      {"Comptes de Trésorerie", "Comptes de Trésorerie", "Caisses et comptes bancaires de l'entreprise.", "🏦",
       "GestionCompteScreen", false},
      {"Bus", "Bus", "Véhicules de la flotte et leur affectation.", "🚌", "BusScreen", false},
      {"Services supplémentaires", "Services supplémentaires", "Prestations facturées en plus du billet.",
       "🧳", "ServicesTransportScreen", false},
      {"Chauffeurs", "Chauffeurs", "Chauffeurs, permis et courses réalisées.", "🚕", "ChauffeursPage", false},
      {"Importer", "Importer les opérations", "Récupère les données du serveur sur cet appareil.", "⬇",
       "SyncStatsScreen", false},
      {"Profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", "ProfileScreen", false},
      {"Exporter", "Exporter les opérations", "Envoie vos données locales vers le serveur.", "⬆",
       "SyncStatsScreen", false},
      {"Journal de course", "Journal de course", "Courses effectuées, recettes et dépenses liées.", "📒",
       "JournalCourseScreen", false},
      {"Rapport de Trésorerie", "Rapport de Trésorerie", "Mouvements et solde d'une caisse sur une période.",
       "📊", "RapportCaisseScreen", false},
      {"Dépenses", "Dépenses", "Charges payées, par catégorie et par période.", "💸", "DepensesScreen", false},
      {"Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬",
       "SuccursalPage", true},
      {"Travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥",
       "GestionPersonnel", true},
      {"Transactions Mobile Money", "Transactions Mobile Money",
       "Paiements reçus par Mobile Money et leur statut.", "📱", "TransactionMobileMoneyScreen", true},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", "MesFichiers", false},
      {"Télécharger", "Télécharger logo", "Récupère le logo de l'entreprise pour vos documents.", "🖼",
       nullptr, false},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", "AnnoncesScreen", false},
  };
  return e;
}

// The pages that take the home's place; the others open over it.
bool remplace(const QString& cle) {
  return cle == QStringLiteral("Chauffeurs") || cle == QStringLiteral("Rapport de Trésorerie") ||
         cle == QStringLiteral("Dépenses");
}

const QString kDeconnexion = QStringLiteral("Déconnexion");

QString teinte(const QColor& c, int alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The pixels of a pull (wheel or drag past the top) that reload the figures.
constexpr int kTirage = 240;
}  // namespace
}  // namespace transportLogistiqueDashboard

int TransportLogistiqueDashboard::colonnes(int largeur) {
  if (largeur < 600) return 2;
  if (largeur < 1000) return 3;
  return 4;
}

double TransportLogistiqueDashboard::rapportCellule(int colonnes) {
  return colonnes == 2 ? 1.1 : colonnes == 3 ? 1.25 : 1.35;
}

QStringList TransportLogistiqueDashboard::clesMenu(bool admin) {
  return menuAccueil::cles(transportLogistiqueDashboard::entrees(), admin,
                           transportLogistiqueDashboard::kDeconnexion);
}

TransportLogistiqueDashboard::Cible TransportLogistiqueDashboard::cibleMenu(const QString& cle, bool admin) {
  const QString page = menuAccueil::page(transportLogistiqueDashboard::entrees(), cle, admin);
  if (page.isEmpty()) return {};
  Cible c{page, transportLogistiqueDashboard::remplace(cle), {}};
  if (const int onglet = menuAccueil::ongletSynchro(cle); onglet >= 0)
    c.args.insert(QStringLiteral("initialTab"), onglet);
  return c;
}

TransportLogistiqueDashboard::TransportLogistiqueDashboard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TransportLogistiqueDashboard"));
  const elementsTransport::CadreAccueil cadre = elementsTransport::cadreAccueil(
      this, QStringLiteral("Transport"),
      [this] { lancerTache(_loadDashboardData(), QStringLiteral("Accueil transport")); }, 24);
  _titre = cadre.titre;
  _boutonMenu = cadre.menu;
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  _defile = cadre.defile;
  QWidget* contenu = cadre.contenu;
  QVBoxLayout* col = cadre.colonne;

  auto* grille = new QWidget(contenu);
  grille->setObjectName(QStringLiteral("grilleCompteurs"));
  _grille = new QGridLayout(grille);
  _grille->setContentsMargins(0, 0, 0, 0);
  _grille->setSpacing(12);
  _compteurs << carteCompteur(QStringLiteral("cartePassagers"), QStringLiteral("Passagers"),
                              QStringLiteral("👥"), QColor(0x1E, 0x88, 0xE5), QStringLiteral("PassagersPage"))
             << carteCompteur(QStringLiteral("carteSieges"), QStringLiteral("Sièges"), QStringLiteral("💺"),
                              QColor(0xEF, 0x6C, 0x00), QStringLiteral("EnginsPage"))
             << carteCompteur(QStringLiteral("carteDestinations"), QStringLiteral("Destinations"),
                              QStringLiteral("📍"), QColor(0x2E, 0x7D, 0x32),
                              QStringLiteral("DestinationsPage"))
             << carteCompteur(QStringLiteral("carteLocations"), QStringLiteral("Locations"),
                              QStringLiteral("🔑"), QColor(0x8E, 0x24, 0xAA),
                              QStringLiteral("LocationItemPage"));
  col->addWidget(grille);

  _boutonCourse = new QPushButton(contenu);
  _boutonCourse->setObjectName(QStringLiteral("boutonCourse"));
  _boutonCourse->setMinimumHeight(54);
  QFont fb = _boutonCourse->font();
  fb.setBold(true);
  fb.setPointSizeF(fb.pointSizeF() * 1.1);
  _boutonCourse->setFont(fb);
  connect(_boutonCourse, &QPushButton::clicked, this,
          [this] { lancerTache(_onCourseButtonPressed(), QStringLiteral("Course")); });
  col->addWidget(_boutonCourse);

  QLabel* finances =
      elementsTransport::libelleNomme(QStringLiteral("Finances"), contenu, QStringLiteral("titreFinances"));
  finances->setProperty("role", QStringLiteral("sous-titre"));
  col->addWidget(finances);
  _ventes = carteFinances(QStringLiteral("carteVentes"), QStringLiteral("Ventes / Entrées"),
                          QStringLiteral("📈"), QColor(0x2E, 0x7D, 0x32), false);
  _depenses = carteFinances(QStringLiteral("carteDepenses"), QStringLiteral("Dépenses"), QStringLiteral("📉"),
                            QColor(0xC6, 0x28, 0x28), false);
  _solde = carteFinances(QStringLiteral("carteSolde"), QStringLiteral("Solde"), QStringLiteral("💰"),
                         QColor(0x00, 0x20, 0x60), true);
  for (QFrame* c : {_ventes, _depenses, _solde}) col->addWidget(c);
  col->addStretch();

  auto* actualiser = new QShortcut(QKeySequence::Refresh, this);
  connect(actualiser, &QShortcut::activated, this,
          [this] { lancerTache(_loadDashboardData(), QStringLiteral("Accueil transport")); });
  clavier::premierFocus(this, _boutonCourse);

  // Opening: none of these waits for another.
  lancerTache(checkAndAccessStorage(), QStringLiteral("Stockage"));
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  _checkActiveCourse();
  lancerTache(_loadDashboardData(), QStringLiteral("Accueil transport"));
  suiviReception::suivre(
      this,
      {QStringLiteral("depenses"), QStringLiteral("destination_libelle"), QStringLiteral("loc_items"),
       QStringLiteral("passagers"), QStringLiteral("sieges_engins"), QStringLiteral("ventes"),
       QStringLiteral("courses_transport")},
      [this] { return _loadDashboardData(); });
}

QString TransportLogistiqueDashboard::titre() const { return _titre->text(); }

QFrame* TransportLogistiqueDashboard::carteCompteur(const QString& nom, const QString& titre,
                                                    const QString& icone, const QColor& couleur,
                                                    const QString& page) {
  QFrame* carte = elementsTransport::carteAccent(_grille->parentWidget(), nom, titre, couleur, "left");
  carte->setProperty("page", page);
  auto* l = disposition::colonne(carte, {14, 12, 14, 12}, 6);
  auto* haut = new QHBoxLayout;
  QLabel* i = elementsTransport::iconeCarte(carte, icone, couleur);
  haut->addWidget(i);
  haut->addStretch();
  auto* anneau = new Anneau(22, carte);
  anneau->setObjectName(QStringLiteral("anneauCompteur"));
  haut->addWidget(anneau);
  l->addLayout(haut);
  l->addStretch();
  QLabel* valeur = elementsTransport::libelleNomme(QStringLiteral("0"), carte, QStringLiteral("valeur"));
  QFont f = valeur->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 2.2);
  valeur->setFont(f);
  l->addWidget(valeur);
  QLabel* t = elementsTransport::libelleNomme(titre, carte, QStringLiteral("libelle"));
  t->setProperty("role", QStringLiteral("discret"));
  l->addWidget(t);
  carte->installEventFilter(this);
  return carte;
}

QFrame* TransportLogistiqueDashboard::carteFinances(const QString& nom, const QString& titre,
                                                    const QString& icone, const QColor& couleur,
                                                    bool sombre) {
  auto* carte = carte::cadre(_defile->widget(), nom);
  carte->setProperty("titre", titre);
  carte->setCursor(Qt::PointingHandCursor);
  carte->setFocusPolicy(Qt::StrongFocus);
  carte->setAccessibleName(titre);
  if (sombre)
    carte->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: none; border-radius: 14px; background: "
                       "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #002060, stop:1 #1A4A9C); }"
                       "QFrame#%1:focus { border: 2px solid white; }"
                       "QFrame#%1 QLabel { color: white; background: transparent; }")
            .arg(nom));
  else
    carte->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-top: 3px solid %2; } QFrame#%1:focus { border: 2px solid "
                       "palette(highlight); border-top: 3px solid %2; }")
            .arg(nom, couleur.name()));
  auto* l = disposition::colonne(carte, {16, 12, 16, 14}, 8);
  auto* haut = new QHBoxLayout;
  QLabel* i = elementsTransport::libelleNomme(icone, carte);
  i->setFixedSize(34, 34);
  i->setAlignment(Qt::AlignCenter);
  i->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 17px; font-size: 16px; }")
                       .arg(sombre ? QStringLiteral("rgba(255, 255, 255, 40)")
                                   : transportLogistiqueDashboard::teinte(couleur, 40)));
  haut->addWidget(i);
  QLabel* t = elementsTransport::libelleNomme(titre, carte, QStringLiteral("titreCarte"));
  police::gras(t);
  haut->addWidget(t, 1);
  auto* anneau = new Anneau(20, carte);
  anneau->setObjectName(QStringLiteral("anneauFinances"));
  haut->addWidget(anneau);
  l->addLayout(haut);
  auto* lignes = new QVBoxLayout;
  lignes->setObjectName(QStringLiteral("lignesFinances"));
  lignes->setSpacing(6);
  l->addLayout(lignes);
  carte->setProperty("couleur", couleur);
  carte->setProperty("sombre", sombre);
  carte->installEventFilter(this);
  return carte;
}

void TransportLogistiqueDashboard::remplirFinances(QFrame* carte,
                                                   const accueilTransport::MontantsDevises& m) {
  auto* lignes = carte->findChild<QVBoxLayout*>(QStringLiteral("lignesFinances"));
  while (QLayoutItem* item = lignes->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QColor couleur = carte->property("couleur").value<QColor>();
  const bool sombre = carte->property("sombre").toBool();
  for (const auto& [devise, montant] : m) {
    auto* ligne = new QWidget(carte);
    ligne->setObjectName(QStringLiteral("ligneDevise"));
    auto* h = disposition::ligne(ligne, {});
    QLabel* puce = elementsTransport::libelleNomme(devise, ligne, QStringLiteral("codeDevise"));
    puce->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 9px; padding: 2px 10px; "
                                       "font-weight: 600; }")
                            .arg(sombre ? QStringLiteral("rgba(255, 255, 255, 46)")
                                        : transportLogistiqueDashboard::teinte(couleur, 40)));
    h->addWidget(puce);
    h->addStretch();
    QLabel* valeur = elementsTransport::libelleNomme(accueilTransport::formatCurrency(montant, devise), ligne,
                                                     QStringLiteral("montantDevise"));
    QFont f = valeur->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    valeur->setFont(f);
    h->addWidget(valeur);
    lignes->addWidget(ligne);
  }
  carte->findChild<Anneau*>(QStringLiteral("anneauFinances"))->setVisible(m.isEmpty());
}

void TransportLogistiqueDashboard::afficher() {
  _titre->setText(_entreprise);
  const qint64 totaux[] = {_chiffres.passagers, _chiffres.sieges, _chiffres.destinations,
                           _chiffres.locations};
  for (int i = 0; i < _compteurs.size(); ++i) {
    QFrame* c = _compteurs.at(i);
    c->findChild<QLabel*>(QStringLiteral("valeur"))->setText(QString::number(totaux[i]));
    c->findChild<QLabel*>(QStringLiteral("valeur"))->setVisible(!_compteursEnChargement);
    c->findChild<Anneau*>(QStringLiteral("anneauCompteur"))->setVisible(_compteursEnChargement);
  }
  _boutonCourse->setText(_courseEnCours ? QStringLiteral("🚗  Continuer la course")
                                        : QStringLiteral("🛣  Créer une course"));
  _boutonCourse->setProperty("role", _courseEnCours ? QStringLiteral("attention") : QStringLiteral("succes"));
  _boutonCourse->style()->unpolish(_boutonCourse);
  _boutonCourse->style()->polish(_boutonCourse);
  remplirFinances(_ventes, _chiffres.ventes);
  remplirFinances(_depenses, _chiffres.depenses);
  remplirFinances(_solde, _chiffres.solde);
}

void TransportLogistiqueDashboard::placerCompteurs() {
  const int largeur = _grille->parentWidget()->width();
  const int n = colonnes(largeur);
  const int cellule = (largeur - 12 * (n - 1)) / n;
  const int hauteur = int(cellule / rapportCellule(n));
  for (QFrame* c : _compteurs) c->setFixedHeight(std::max(hauteur, 96));
  elementsTransport::placerGrille(_grille, _compteurs, n, &_colonnes);
}

bool TransportLogistiqueDashboard::eventFilter(QObject* o, QEvent* e) {
  if (o == _defile->viewport()) {
    switch (e->type()) {
      case QEvent::Resize:
        // The grid's own width is known only after the layout ran.
        QMetaObject::invokeMethod(
            this, [this] { placerCompteurs(); }, Qt::QueuedConnection);
        break;
      case QEvent::Wheel: {
        const auto* w = static_cast<QWheelEvent*>(e);
        if (_defile->verticalScrollBar()->value() == _defile->verticalScrollBar()->minimum() &&
            w->angleDelta().y() > 0)
          tirer(w->angleDelta().y());
        else
          _tirage = 0;
        break;
      }
      case QEvent::MouseButtonPress:
        _appuiY = static_cast<QMouseEvent*>(e)->position().toPoint().y();
        break;
      case QEvent::MouseButtonRelease: {
        const int y = static_cast<QMouseEvent*>(e)->position().toPoint().y();
        if (_appuiY >= 0 &&
            _defile->verticalScrollBar()->value() == _defile->verticalScrollBar()->minimum() &&
            y - _appuiY >= 120)
          tirer(transportLogistiqueDashboard::kTirage);
        _appuiY = -1;
        break;
      }
      default:
        break;
    }
    return QWidget::eventFilter(o, e);
  }
  auto* carte = qobject_cast<QFrame*>(o);
  if (carte && elementsTransport::appuiCarte(e)) {
    if (_compteurs.contains(carte)) {
      ouvrir({carte->property("page").toString(), true, {}});
      return true;
    }
    if (carte == _ventes || carte == _depenses || carte == _solde) {
      _onCardTap(carte == _ventes     ? QStringLiteral("Ventes")
                 : carte == _depenses ? QStringLiteral("Dépenses")
                                      : QStringLiteral("Solde"));
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void TransportLogistiqueDashboard::tirer(int distance) {
  _tirage += distance;
  if (_tirage < transportLogistiqueDashboard::kTirage) return;
  _tirage = 0;
  lancerTache(_loadDashboardData(), QStringLiteral("Accueil transport"));
}

void TransportLogistiqueDashboard::_onCardTap(const QString& titre) {
  BarreMessage::montrer(this, QStringLiteral("Affichage des détails pour: ") + titre, 1000);
}

void TransportLogistiqueDashboard::ouvrir(const Cible& c) {
  Navigateur* nav = Navigateur::de(this);
  if (!nav || c.page.isEmpty()) return;
  if (c.remplace)
    nav->replace(c.page, c.args);
  else
    nav->push(c.page, c.args);
}

void TransportLogistiqueDashboard::_checkActiveCourse() {
  _courseEnCours = CourseEnCours::enCours();
  afficher();
}

QCoro::Task<> TransportLogistiqueDashboard::_loadDashboardData() {
  QPointer<TransportLogistiqueDashboard> self(this);
  const int demande = ++_demande;
  ++_enCours;
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _entreprise = p.texte(QStringLiteral("entreprise"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _role = p.texte(QStringLiteral("role"));
  _titre->setText(_entreprise);
  QString echec;
  std::optional<accueilTransport::Chiffres> chiffres;
  try {
    chiffres = co_await accueilTransport::charger(preferencesTransport::enLigne(), _idm, _idSuc,
                                                  horloge::maintenant().date());
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!self) co_return;
  --_enCours;
  // A load overtaken by a later one (a branch switched meanwhile) shows nothing.
  if (demande != _demande) co_return;
  if (chiffres) {
    _chiffres = std::move(*chiffres);
  } else {
    qInfo().noquote() << QStringLiteral("Erreur lors du chargement des données: ") + echec;
    et::message(this, QStringLiteral("Erreur de chargement: ") + echec, et::Ton::Echec);
  }
  _compteursEnChargement = false;
  afficher();
  Q_EMIT chargementTermine();
}

QCoro::Task<> TransportLogistiqueDashboard::_onCourseButtonPressed() {
  if (_courseEnCours) {
    ouvrir({QStringLiteral("CoursesPage"), true, {}});
    co_return;
  }
  co_await _showCreateCourseSheet();
}

QCoro::Task<> TransportLogistiqueDashboard::_showCreateCourseSheet() {
  QPointer<TransportLogistiqueDashboard> self(this);
  // A second press while the lists load opens no second sheet.
  if (_feuilleEnCours) co_return;
  _feuilleEnCours = true;
  const bool enLigne = preferencesTransport::enLigne();
  CourseEnCours::Listes listes = co_await CourseEnCours::chargerListes(
      enLigne, preferencesTransport::lire("idm"), preferencesTransport::lire("idsuc"));
  if (!self) co_return;
  _feuilleEnCours = false;
  if (listes.destinations.isEmpty()) {
    et::message(this,
                QStringLiteral("Aucune destination disponible. Veuillez d'abord créer des destinations."),
                et::Ton::Refus);
    co_return;
  }
  if (listes.chauffeurs.isEmpty()) {
    et::message(this, QStringLiteral("Aucun chauffeur disponible. Veuillez d'abord créer des chauffeurs."),
                et::Ton::Refus);
    co_return;
  }
  QPointer<NouvelleCourseSheet> feuille = new NouvelleCourseSheet(std::move(listes), enLigne, window());
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  _feuilleEnCours = true;
  const int code = co_await dialogueDate::attendre(feuille);
  if (!self) co_return;
  _feuilleEnCours = false;
  if (code != QDialog::Accepted) co_return;
  _courseEnCours = true;
  afficher();
  ouvrir({QStringLiteral("CoursesPage"), true, {}});
}

QMenu* TransportLogistiqueDashboard::ouvrirMenu() {
  return menuAccueil::ouvrir(
      this, _boutonMenu,
      {.nom = QStringLiteral("menuTransportOuvert"),
       .entrees = transportLogistiqueDashboard::entrees(),
       .admin = _role.toLower() == QLatin1String("admin"),
       .cleDeconnexion = transportLogistiqueDashboard::kDeconnexion},
      [this](const QString& cle) { lancerTache(_onMenu(cle), QStringLiteral("Menu transport")); });
}

QCoro::Task<> TransportLogistiqueDashboard::_onMenu(QString cle) {
  if (menuAccueil::commune(this, cle, {}, transportLogistiqueDashboard::kDeconnexion)) co_return;
  if (cle == QStringLiteral("Télécharger"))
    co_await checkAndDownloadLogo();
  else
    ouvrir(cibleMenu(cle, _role.toLower() == QLatin1String("admin")));
}

QCoro::Task<> TransportLogistiqueDashboard::checkAndDownloadLogo() {
  QPointer<TransportLogistiqueDashboard> self(this);
  const QString adresse = PreferencesStore::instance().texte(QStringLiteral("logo"));
  if (adresse.isEmpty()) {
    Q_EMIT logoTermine();
    co_return;
  }
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  QString echec;
  if (t.statutHttp != 0 && t.statutHttp != 200)
    echec = QStringLiteral("Échec du téléchargement: ") + QString::number(t.statutHttp);
  else if (!t.ok())
    echec = t.erreur;
  if (!echec.isEmpty()) qInfo().noquote() << QStringLiteral("Erreur checkAndDownloadLogo: ") + echec;
  if (!self) co_return;
  if (echec.isEmpty())
    et::message(this, QStringLiteral("Logo mis à jour avec succès"), et::Ton::Ajout);
  else
    et::message(this, QStringLiteral("Erreur: ") + echec, et::Ton::Echec);
  Q_EMIT logoTermine();
}

QCoro::Task<> TransportLogistiqueDashboard::checkAndAccessStorage() {
  QPointer<TransportLogistiqueDashboard> self(this);
  bool accorde = co_await Autorisations::accordee(Permission::Stockage);
  if (!accorde) accorde = co_await Autorisations::accordee(Permission::Photos);
  if (!accorde) {
    const auto st = co_await Autorisations::demander(Permission::Stockage);
    const auto ph = co_await Autorisations::demander(Permission::Photos);
    if (st == StatutAutorisation::RefuseeDefinitivement || ph == StatutAutorisation::RefuseeDefinitivement)
      Autorisations::ouvrirReglagesApplication();
  }
  if (self && !accorde) Avis::info(QStringLiteral("Permission refusée"), 2000, self->window());
}
