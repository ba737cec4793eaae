#include "vente/ventes_serveur_screen.h"

#include <qcoro/qcorotimer.h>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/calculateur_sciage.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/elements_ventes.h"
#include "vente/feuille_articles.h"
#include "vente/ventes_serveur_caches.h"
#include "vente/ventes_serveur_service.h"

namespace {
using nombresVente::toDouble;

constexpr int kDureeLongueMs = 5000;

VentesServeurScreen::Action& actionRecevoir() {
  static VentesServeurScreen::Action a;
  return a;
}
VentesServeurScreen::Action& actionEnvoyer() {
  static VentesServeurScreen::Action a;
  return a;
}

qint64 idDe(const Row& r) { return r.value(QStringLiteral("id")).toLongLong(); }
auto& caches() { return VentesServeurCaches::instance(); }
}  // namespace

void VentesServeurScreen::setImportExport(Action recevoir, Action envoyer) {
  actionRecevoir() = std::move(recevoir);
  actionEnvoyer() = std::move(envoyer);
}

VentesServeurScreen::VentesServeurScreen(QWidget* parent) : QWidget(parent) {
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("VentesServeurScreen"));
  setAutoFillBackground(true);
  construire();

  _minuterieRecherche = new Minuterie(this);
  _minuterieRecherche->setObjectName(QStringLiteral("minuterieRecherche"));
  connect(_minuterieRecherche, &Minuterie::ecoulee, this, &VentesServeurScreen::rechercheEchue);
  _minuterieListe = new Minuterie(this);
  _minuterieListe->setObjectName(QStringLiteral("minuterieListe"));
  _minuterieListe->setRepetee(true);
  connect(_minuterieListe, &Minuterie::ecoulee, this,
          [this] { lancerTache(rafraichirEnSilence(), QStringLiteral("Liste des ventes serveur")); });
  _minuterieFigures = new Minuterie(this);
  _minuterieFigures->setObjectName(QStringLiteral("minuterieFigures"));
  _minuterieFigures->setRepetee(true);
  connect(_minuterieFigures, &Minuterie::ecoulee, this,
          [this] { lancerTache(rafraichirStatsEnSilence(), QStringLiteral("Figures des ventes serveur")); });
  connect(_zoneListe.defil->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (!_chargementSuite && _resteAcharger && v >= _zoneListe.defil->verticalScrollBar()->maximum() - 200)
      lancerTache(chargerSuiteProduits(), QStringLiteral("Page suivante des ventes serveur"));
  });

  chargerNomEntreprise();
  lancerTache(initialiserDonnees(), QStringLiteral("Ouverture des ventes serveur"));
  connect(_recherche, &QLineEdit::textChanged, this, &VentesServeurScreen::surRechercheModifiee);
  suiviReception::suivre(this, {QStringLiteral("produits"), QStringLiteral("ventes")}, [this] {
    lancerTache(rafraichirStatsEnSilence(), QStringLiteral("Figures des ventes serveur"));
    return rafraichirEnSilence();
  });
}

VentesServeurScreen::~VentesServeurScreen() {
  // Answers that come later find no timer to re-arm.
  _minuterieRecherche->arreter();
  _minuterieListe->arreter();
  _minuterieFigures->arreter();
}

// ---------------------------------------------------------------------------------------------
// Layout

void VentesServeurScreen::remplirMenu() {
  _barre.menu->clear();
  QStringList entrees{QStringLiteral("Importer les ventes"), QStringLiteral("Exporter les ventes"),
                      QStringLiteral("Ventes avec Codes-barres")};
  if (_reglages.voirRapportVente == QLatin1String("oui"))
    entrees << QStringLiteral("Historique des Ventes") << QStringLiteral("Factures");
  for (const QString& e : entrees) _barre.menu->addAction(e)->setData(e);
}

void VentesServeurScreen::choixMenu(const QString& valeur) {
  Navigateur* nav = Navigateur::de(this);
  if (valeur == QLatin1String("Importer les ventes")) {
    if (actionRecevoir())
      actionRecevoir()(this);
    else
      nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  } else if (valeur == QLatin1String("Exporter les ventes")) {
    if (actionEnvoyer())
      actionEnvoyer()(this);
    else
      nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  } else if (valeur == QLatin1String("Ventes avec Codes-barres")) {
    nav->push(QStringLiteral("CaisseScreen"));
  } else if (valeur == QLatin1String("Historique des Ventes")) {
    nav->push(QStringLiteral("HistoriqueVentes"));
  } else if (valeur == QLatin1String("Factures")) {
    nav->push(QStringLiteral("HistoriqueFactureScreen"));
  }
}

void VentesServeurScreen::construire() {
  elementsVentes::OptionsBarre o;
  o.nom = QStringLiteral("VentesServeur");
  o.nomBadge = QStringLiteral("badgePanierServeur");
  o.roleDate = "petit";
  o.logo = 30;
  o.panier = [this] { lancerTache(afficherArticlesVentes(), QStringLiteral("Panier des ventes serveur")); };
  o.choix = [this](const QString& valeur) { choixMenu(valeur); };
  _barre = elementsVentes::construireBarre(this, o);
  const elementsVentes::Corps corps = elementsVentes::construireCorps(this, _barre.widget, 8);

  auto* ligneRecherche = new QHBoxLayout;
  _recherche = elementsVentes::champRecherche(corps.widget, QStringLiteral("rechercheVentesServeur"));
  ligneRecherche->addWidget(_recherche, 1);
  ligneRecherche->addWidget(elementsVentes::boutonCamera(
      this, corps.widget, QStringLiteral("cameraVentesServeur"), QStringLiteral("Ventes avec Codes-barres"),
      QStringLiteral("CaisseScreen")));
  corps.lignes->addLayout(ligneRecherche);

  const elementsVentes::PileListe pile = elementsVentes::pileListe(
      corps.widget, QStringLiteral("messageListeServeur"), elementsVentes::Message::uneLigne);
  _pile = pile.pile;
  _message = pile.message;
  _zoneListe = elementsVentes::construireListe(_pile, QStringLiteral("listeVentesServeur"), 80);
  corps.lignes->addWidget(_pile, 1);

  _valider = elementsVentes::boutonValider(this, QStringLiteral("validerVentesServeur"));
  connect(_valider, &QPushButton::clicked, this,
          [this] { lancerTache(ouvrirApercu(), QStringLiteral("Aperçu des ventes serveur")); });
  elementsVentes::raccourcis(this, _recherche, _valider);
  elementsVentes::clavierRecherche(this, _recherche, _valider, [this](bool quantite) {
    lancerTache(rechercherEtAjouter(quantite), QStringLiteral("Recherche des ventes serveur"));
  });
  remplirMenu();
  dessinerListe();
  dessinerFigures();
}

void VentesServeurScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutonValider();
}

void VentesServeurScreen::placerBoutonValider() { elementsVentes::placerEnBas(_valider, this); }

// ---------------------------------------------------------------------------------------------
// Opening

void VentesServeurScreen::chargerNomEntreprise() {
  _reglages = elementsVentes::lireReglages(QStringLiteral("secteur"));
  elementsVentes::afficherTitres(_barre, _reglages);
  remplirMenu();
}

QCoro::Task<> VentesServeurScreen::initialiserDonnees() {
  QPointer<VentesServeurScreen> self(this);
  if (_initialise) co_return;
  _chargement = true;
  dessinerListe();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    _db = db;
    co_await chargerProduitsInitiaux();
    if (!self) co_return;
    co_await lireNombreVentes();
    if (!self) co_return;
    co_await chargerTotalVentes();
    if (!self) co_return;
    _minuterieListe->demarrer(horloge::delaiMs(kRafraichissementListeMs));
    _minuterieFigures->demarrer(horloge::delaiMs(kRafraichissementFiguresMs));
    _initialise = true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur initialisation: ") + texteErreur(e);
  }
  if (!self) co_return;
  _chargement = false;
  dessinerListe();
  dessinerFigures();
}

// ---------------------------------------------------------------------------------------------
// Product list

QCoro::Task<std::optional<Rows>> VentesServeurScreen::lirePage(std::optional<QString> recherche, int limite,
                                                               int offset) {
  QPointer<VentesServeurScreen> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return std::nullopt;
  _db = db;
  co_return VentesServeurService::pageProduits(*db, recherche, limite, offset);
}

QCoro::Task<> VentesServeurScreen::chargerProduitsInitiaux() {
  QPointer<VentesServeurScreen> self(this);
  const int demande = ++_demandeListe;
  const std::optional<Rows> rows = co_await lirePage(std::nullopt, VentesServeurService::kTaillePage,
                                                     _page * VentesServeurService::kTaillePage);
  if (!self || !rows || demande != _demandeListe) co_return;
  _produits = *rows;
  _resteAcharger = rows->size() == VentesServeurService::kTaillePage;
  publier();
}

void VentesServeurScreen::surRechercheModifiee() {
  _minuterieRecherche->demarrer(horloge::delaiMs(kDelaiRechercheMs));
}

void VentesServeurScreen::rechercheEchue() {
  const QString texte = _recherche->text().trimmed();
  if (texte == _rechercheAppliquee) return;
  _rechercheAppliquee = texte;
  _page = 0;
  lancerTache(chercherProduits(texte), QStringLiteral("Recherche des ventes serveur"));
}

QCoro::Task<> VentesServeurScreen::chercherProduits(QString texte) {
  QPointer<VentesServeurScreen> self(this);
  const int demande = ++_demandeListe;
  ++_recherches;
  _chargement = true;
  dessinerListe();
  std::optional<Rows> rows;
  try {
    rows = co_await lirePage(texte, VentesServeurService::kTaillePage, 0);
  } catch (const std::exception& e) {
    if (self && demande == _demandeListe) {
      _chargement = false;
      dessinerListe();
    }
    throw;
  }
  if (!self || !rows || demande != _demandeListe) co_return;
  _produits = *rows;
  _resteAcharger = rows->size() == VentesServeurService::kTaillePage;
  _chargement = false;
  publier();
}

QCoro::Task<> VentesServeurScreen::rechercherEtAjouter(bool quantite) {
  QPointer<VentesServeurScreen> self(this);
  const QString texte = _recherche->text().trimmed();
  if (texte.isEmpty()) co_return;
  // Enter does not wait for the typing pause.
  _minuterieRecherche->arreter();
  _rechercheAppliquee = texte;
  _page = 0;
  const int demande = _demandeListe + 1;
  co_await chercherProduits(texte);
  if (!self || demande != _demandeListe || _produits.size() != 1) co_return;
  const Row produit = _produits.first();
  if (quantite) {
    co_await montrerFenetreModification(produit);
    co_return;
  }
  traiterToucheProduit(produit, lireMontantEtNombreVentes(idDe(produit)).totalCount);
  // Ready for the next code.
  {
    const QSignalBlocker bloque(_recherche);
    _recherche->clear();
  }
  _rechercheAppliquee.clear();
  co_await chercherProduits(QString());
}

QCoro::Task<> VentesServeurScreen::ouvrirApercu() {
  QPointer<VentesServeurScreen> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  // Counted as the preview reads them: the signed-in user's lines.
  if (!self || !elementsVentes::apercuPermis(this, VentesServeurService::nombreLignesUtilisateur(*db)))
    co_return;
  Navigateur::de(this)->push(QStringLiteral("AppercuVentes"));
}

QCoro::Task<> VentesServeurScreen::chargerSuiteProduits() {
  QPointer<VentesServeurScreen> self(this);
  if (_chargementSuite || !_resteAcharger) co_return;
  _chargementSuite = true;
  ++_page;
  dessinerListe();
  const int demande = _demandeListe;
  const std::optional<QString> recherche =
      _rechercheAppliquee.isEmpty() ? std::nullopt : std::optional<QString>(_rechercheAppliquee);
  std::optional<Rows> rows;
  try {
    rows = co_await lirePage(recherche, VentesServeurService::kTaillePage,
                             _page * VentesServeurService::kTaillePage);
  } catch (const std::exception&) {
    if (self) {
      _chargementSuite = false;
      dessinerListe();
    }
    throw;
  }
  if (!self) co_return;
  _chargementSuite = false;
  if (rows && demande == _demandeListe) {
    _produits += *rows;
    _resteAcharger = rows->size() == VentesServeurService::kTaillePage;
  }
  publier();
}

bool VentesServeurScreen::listesEgales(const Rows& a, const Rows& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].value(QStringLiteral("id")) != b[i].value(QStringLiteral("id")) ||
        a[i].value(QStringLiteral("qte")) != b[i].value(QStringLiteral("qte")))
      return false;
  return true;
}

QCoro::Task<> VentesServeurScreen::rafraichirEnSilence() {
  QPointer<VentesServeurScreen> self(this);
  if (!_rechercheAppliquee.isEmpty()) co_return;
  try {
    // As many rows as are shown, so that the pages read by scrolling stay current too.
    const int limite = std::max<int>(VentesServeurService::kTaillePage, int(_produits.size()));
    const int demande = _demandeListe;
    const std::optional<Rows> rows = co_await lirePage(std::nullopt, limite, 0);
    if (!self || !rows || demande != _demandeListe || !_rechercheAppliquee.isEmpty()) co_return;
    if (!rows->isEmpty() && !listesEgales(*rows, _produits)) {
      _produits = *rows;
      publier();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur refresh silencieux: ") + texteErreur(e);
  }
}

void VentesServeurScreen::publier() {
  ++_publications;
  dessinerListe();
  dessinerFigures();
  Q_EMIT publie();
}

void VentesServeurScreen::appliquerStock(qint64 idProduit, double stock) {
  for (Row& r : _produits)
    if (idDe(r) == idProduit) r.insert(QStringLiteral("qte"), stock);
}

// ---------------------------------------------------------------------------------------------
// Figures

FiguresVente VentesServeurScreen::lireMontantEtNombreVentes(qint64 idProduit) {
  if (!_db) return caches()._ventesStatsCache.value(idProduit);
  return VentesServeurCaches::lireMontantEtNombreVentes(*_db, idProduit);
}

ComptageVentes VentesServeurScreen::comptage() {
  return {this,
          ComptageVentes::local(
              this, [](Executor& db) { return double(VentesServeurService::nombreLignesOuvertes(db)); },
              [] { return !preference::texte("id").isEmpty(); }),
          [this](double n) { _nombreLignes = int(n); }, QStringLiteral("Erreur comptage ventes: ")};
}

QCoro::Task<> VentesServeurScreen::chargerTotalVentes() {
  QPointer<VentesServeurScreen> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  _totaux = VentesServeurService::chercherTotauxParDevise(*db);
}

QCoro::Task<> VentesServeurScreen::rafraichirStatsEnSilence() {
  QPointer<VentesServeurScreen> self(this);
  try {
    co_await lireNombreVentes();
    if (!self) co_return;
    co_await chargerTotalVentes();
    if (!self) co_return;
    QList<qint64> ids;
    ids.reserve(_produits.size());
    for (const Row& r : _produits) {
      bool ok = false;
      const qint64 id = r.value(QStringLiteral("id")).toLongLong(&ok);
      if (!ok)
        throw ErreurMeruva(QStringLiteral("Identifiant de produit invalide : ") +
                           r.value(QStringLiteral("id")).toString());
      ids << id;
    }
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    const QHash<qint64, FiguresVente> figures = VentesServeurCaches::statsVentesGroupees(*db, ids);
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
      caches()._ventesStatsCache.insert(it.key(), it.value());
    dessinerFigures();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur refresh stats: ") + texteErreur(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VentesServeurScreen::dessinerListe() {
  _tuilesListe.clear();
  elementsVentes::viderListe(_zoneListe.lignes);
  _finListe = nullptr;
  if (_produits.isEmpty()) {
    if (_chargement) {
      _pile->setCurrentIndex(0);
    } else {
      _message->setText(QStringLiteral("Aucun produit trouvé."));
      _pile->setCurrentWidget(_message);
    }
    return;
  }
  for (const Row& p : _produits) _zoneListe.lignes->addWidget(construireElementProduit(p));
  if (_chargementSuite) {
    _finListe = new QWidget(_zoneListe.tuiles);
    _finListe->setObjectName(QStringLiteral("finListeServeur"));
    auto* lf = new QHBoxLayout(_finListe);
    lf->addStretch(1);
    lf->addWidget(new Anneau(18, _finListe));
    lf->addStretch(1);
    _zoneListe.lignes->addWidget(_finListe);
  }
  _zoneListe.lignes->addStretch(1);
  _pile->setCurrentWidget(_zoneListe.defil);
}

void VentesServeurScreen::dessinerFigures() {
  elementsVentes::afficherNombre(_barre.badge, _nombreLignes);
  QStringList lignes{QStringLiteral("Valider")};
  for (auto it = _totaux.cbegin(); it != _totaux.cend(); ++it)
    lignes << montants::formatMontant(it.value(), it.key());
  _valider->setText(lignes.join(QLatin1Char('\n')));
  placerBoutonValider();
  for (const Tuile& t : _tuilesListe)
    for (const Row& p : _produits)
      if (idDe(p) == t.id) {
        majTuile(t, p);
        break;
      }
  Q_EMIT redessine();
}

QWidget* VentesServeurScreen::construireElementProduit(const Row& produit) {
  const qint64 id = idDe(produit);
  Tuile t;
  t.id = id;
  t.cadre = new QFrame(_zoneListe.tuiles);
  t.cadre->setObjectName(QStringLiteral("tuile_%1").arg(id));
  QHBoxLayout* l = elementsVentes::rangeeTuile(t.cadre);

  auto* zoneAjout = new QStackedWidget(t.cadre);
  zoneAjout->setFixedSize(44, 44);
  t.ajouter = elementsVentes::boutonAjouter(zoneAjout, id);
  connect(t.ajouter, &QToolButton::clicked, this, [this, id] {
    for (const Row& p : _produits)
      if (idDe(p) == id) {
        traiterToucheProduit(p, lireMontantEtNombreVentes(id).totalCount);
        return;
      }
  });
  zoneAjout->addWidget(t.ajouter);
  t.anneau = new Anneau(20, zoneAjout);
  t.anneau->setObjectName(QStringLiteral("anneau_%1").arg(id));
  zoneAjout->addWidget(t.anneau);
  l->addWidget(zoneAjout);

  auto* milieu = disposition::colonne(2);
  milieu->addWidget(
      elementsVentes::nomProduitEtroit(produit.value(QStringLiteral("produit")).toString(), t.cadre));
  const elementsVentes::Figures figures = elementsVentes::ligneFigures(milieu, t.cadre, id);
  t.quantite = figures.quantite;
  t.total = figures.total;
  const QString emplacement = produit.value(QStringLiteral("emplacement")).toString();
  if (_reglages.colonneEmplacement == QLatin1String("oui") && !emplacement.isEmpty())
    milieu->addWidget(libelle::simple(QStringLiteral("Empl: ") + emplacement, t.cadre, "petit"));
  l->addLayout(milieu, 1);

  auto* droite = disposition::colonne(2);
  const QVariant pv = produit.value(QStringLiteral("pv"));
  droite->addWidget(elementsVentes::etiquettePrix(
      montants::formatMontant(toDouble(pv), produit.value(QStringLiteral("devise")).toString()), t.cadre,
      id));
  const QVariant qte = produit.value(QStringLiteral("qte"));
  droite->addWidget(elementsVentes::etiquetteStock(
      QStringLiteral("Stock: ") + montants::formatQuantiteFr(qte.isNull() ? 0 : toDouble(qte)), t.cadre, id));
  t.modifier = new QPushButton(t.cadre);
  t.modifier->setObjectName(QStringLiteral("modifier_%1").arg(id));
  connect(t.modifier, &QPushButton::clicked, this, [this, id] {
    for (const Row& p : _produits)
      if (idDe(p) == id) {
        lancerTache(montrerFenetreModification(p), QStringLiteral("Éditeur de ligne serveur"));
        return;
      }
  });
  droite->addWidget(t.modifier, 0, Qt::AlignRight);
  l->addLayout(droite);
  _tuilesListe << t;
  majTuile(t, produit);
  return t.cadre;
}

void VentesServeurScreen::majTuile(const Tuile& t, const Row& produit) {
  const FiguresVente f = lireMontantEtNombreVentes(t.id);
  const bool dansPanier = f.totalCount > 0;
  const bool enCours = caches()._loadingProductIds.contains(t.id);
  if (t.cadre->property("dansPanier") != QVariant(dansPanier) || !t.cadre->property("role").isValid()) {
    t.cadre->setProperty("dansPanier", dansPanier);
    theme::marquer(t.cadre, "genre", dansPanier ? QStringLiteral("attention") : QString());
    theme::marquer(t.cadre, "role", dansPanier ? QStringLiteral("etat") : QStringLiteral("carte"));
  }
  if (auto* pile = qobject_cast<QStackedWidget*>(t.ajouter->parentWidget()))
    pile->setCurrentWidget(enCours ? t.anneau : static_cast<QWidget*>(t.ajouter));
  t.quantite->setText(QStringLiteral("Qté: ") + montants::formatQuantiteFr(f.totalCount));
  t.total->setText(
      QStringLiteral("Total: ") +
      montants::formatMontant(f.montantDu(), produit.value(QStringLiteral("devise")).toString()));
  const QString texte = dansPanier ? QStringLiteral("Modifier") : QStringLiteral("Vendre");
  if (t.modifier->text() != texte) {
    t.modifier->setText(texte);
    theme::marquer(t.modifier, "role", dansPanier ? QStringLiteral("primaire") : QStringLiteral("succes"));
  }
  Q_UNUSED(produit);
}

// ---------------------------------------------------------------------------------------------
// Adding by tap

void VentesServeurScreen::traiterToucheProduit(const Row& produit, double quantitePanier) {
  if (preference::estOui("vente_par_total")) {
    QVariantMap args;
    for (const char* c : {"barcode", "id_categorie", "id", "nature", "produit"})
      args.insert(QLatin1String(c), produit.value(QLatin1String(c)));
    for (const char* c : {"pa", "pv", "qte", "tva"})
      args.insert(QLatin1String(c), toDouble(produit.value(QLatin1String(c))));
    args.insert(QStringLiteral("quantite_panier"), quantitePanier);
    Navigateur::de(this)->push(QStringLiteral("VentesParTotalScreen"), args);
    return;
  }
  const QString nature = produit.value(QStringLiteral("nature")).toString();
  if (nature == QLatin1String("Produit")) {
    if (VentesServeurService::stockInsuffisantPourTape(produit, VentesServeurService::pasQuantite())) {
      Avis::erreur(QStringLiteral("Stock insuffisant pour cette vente."), kDureeLongueMs, window());
      return;
    }
    lancerTache(_enregistrerVente(produit), QStringLiteral("Ajout au panier serveur"));
  } else if (_reglages.scillageBois == QLatin1String("oui")) {
    // The calculator plays the click once it closes.
    lancerTache(afficherModalSciage(produit), QStringLiteral("Calculateur de sciage"));
    return;
  } else {
    lancerTache(_enregistrerVente(produit), QStringLiteral("Ajout au panier serveur"));
  }
  jouerSon(sons::kClic);
}

QCoro::Task<> VentesServeurScreen::_enregistrerVente(Row produit) {
  QPointer<VentesServeurScreen> self(this);
  const qint64 id = idDe(produit);
  if (caches()._loadingProductIds.contains(id)) co_return;
  caches()._loadingProductIds.insert(id);
  dessinerFigures();
  // Lets the spinner show before the write holds the thread.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (self) {
    try {
      const double pas = VentesServeurService::pasQuantite();
      if (VentesServeurService::stockInsuffisantPourTape(produit, pas)) {
        Avis::erreur(QStringLiteral("Stock insuffisant pour cette vente."), kDureeLongueMs, window());
      } else {
        const std::optional<double> stock = VentesServeurService::ajouterParTape(produit, pas);
        // The shown stock follows at once, so that a quick second tap is checked against what is left.
        if (stock) appliquerStock(id, *stock);
        caches()._ventesStatsCache.remove(id);
        co_await rafraichirStatsEnSilence();
        if (self) dessinerListe();
      }
    } catch (const std::exception& e) {
      if (self) montrerMessageErreur(QStringLiteral("Exception: ") + texteErreur(e));
    }
  }
  caches()._loadingProductIds.remove(id);
  if (self) dessinerFigures();
}

// ---------------------------------------------------------------------------------------------
// Line editor

QCoro::Task<> VentesServeurScreen::montrerFenetreModification(Row produit) {
  QPointer<VentesServeurScreen> self(this);
  const qint64 id = idDe(produit);
  if (caches()._loadingProductIds.contains(id)) co_return;
  const bool autorise = co_await AdminGuard::autoriser(
      this, QStringLiteral("modifier la quantité, le prix ou la remise d'une ligne du panier"));
  if (!self || !autorise) co_return;
  const FiguresVente f = lireMontantEtNombreVentes(id);
  DialogueModifierProduit::Entrees e;
  e.produit = produit.value(QStringLiteral("produit")).toString();
  e.qte = f.totalCount;
  e.remise = f.Remise;
  e.remiseProduit = toDouble(produit.value(QStringLiteral("remise")));
  e.pv = toDouble(produit.value(QStringLiteral("pv")));
  const QVariant gros = produit.value(QStringLiteral("prix_gros"));
  e.prixGros = gros.isNull() ? e.pv : toDouble(gros);
  e.stock = toDouble(produit.value(QStringLiteral("qte")));
  const QString nature = produit.value(QStringLiteral("nature")).toString();
  e.nature = nature.isEmpty() ? QStringLiteral("Produit") : nature;
  e.qteParGros = toDouble(produit.value(QStringLiteral("qte_par_gros")));
  e.prixModifiable = preference::estOui("modifier_vente");
  e.venteSansStock = false;
  Row ligneProduit = produit;
  ligneProduit.insert(QStringLiteral("nature"), e.nature);
  const double panier = f.totalCount;
  auto* d = new DialogueModifierProduit(
      e,
      [self, ligneProduit, panier](double q, double remise, double prix, bool enGros) {
        if (self) self->surValiderEditeur(ligneProduit, panier, q, remise, prix, enGros);
      },
      {}, this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  connect(d, &QDialog::finished, this, [this] { jouerSon(sons::kTape); });
  poserVoile(d);
  d->open();
}

void VentesServeurScreen::surValiderEditeur(const Row& produit, double quantitePanier, double quantite,
                                            double remise, double prix, bool gros) {
  const double stock = toDouble(produit.value(QStringLiteral("qte")));
  if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
      quantite > stock + quantitePanier) {
    Avis::erreur(QStringLiteral("Quantité dépasse le stock disponible (") +
                     montants::formatQuantiteFr(stock) + QLatin1Char(')'),
                 kDureeLongueMs, window());
    return;
  }
  lancerTache(enregistrerVente2(idDe(produit), gros, quantite, remise, prix, quantitePanier),
              QStringLiteral("Remplacement de ligne serveur"));
}

QCoro::Task<> VentesServeurScreen::enregistrerVente2(qint64 idProduit, bool gros, double quantite,
                                                     double remise, double prix, double quantitePanier) {
  QPointer<VentesServeurScreen> self(this);
  if (caches()._loadingProductIds.contains(idProduit)) co_return;
  caches()._loadingProductIds.insert(idProduit);
  dessinerFigures();
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (self) {
    try {
      const VentesServeurService::Remplacement r =
          VentesServeurService::enregistrerVente2(idProduit, gros, quantite, remise, prix, quantitePanier);
      if (r.stock) appliquerStock(idProduit, *r.stock);
      caches()._ventesStatsCache.remove(idProduit);
      co_await rafraichirStatsEnSilence();
      if (self) co_await rafraichirEnSilence();
      if (self) dessinerListe();
      if (self && r.trouve) montrerAvis(QStringLiteral("Vente enregistrée avec succès"), true);
    } catch (const std::exception& e) {
      if (self) montrerMessageErreur(QStringLiteral("Exception: ") + texteErreur(e));
    }
  }
  caches()._loadingProductIds.remove(idProduit);
  if (self) dessinerFigures();
}

// ---------------------------------------------------------------------------------------------
// Basket sheet

double VentesServeurScreen::totalLigne(const Row& l) {
  const QVariant totPv = l.value(QStringLiteral("tot_pv"));
  const double base = totPv.isNull()
                          ? toDouble(l.value(QStringLiteral("qte"))) * toDouble(l.value(QStringLiteral("pv")))
                          : toDouble(totPv);
  return base + toDouble(l.value(QStringLiteral("tva"))) - toDouble(l.value(QStringLiteral("remise")));
}

QCoro::Task<> VentesServeurScreen::afficherArticlesVentes() {
  QPointer<VentesServeurScreen> self(this);
  if (preference::texte("id").isEmpty()) co_return;
  Rows lignes;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    lignes = VentesServeurService::lignesPanier(*db);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur: ") + texteErreur(e);
    co_return;
  }
  if (!self) co_return;
  feuilleArticles::Options o;
  o.titreTotal = QStringLiteral("TOTAL");
  o.totalLigne = &VentesServeurScreen::totalLigne;
  o.supprimer = [self](const Row& ligne) {
    if (self) lancerTache(self->supprimerArticle(ligne), QStringLiteral("Retrait du panier serveur"));
  };
  o.toucherArticle = [self](const Row& ligne) {
    if (!self) return;
    if (self->_feuille) self->_feuille->close();
    self->_recherche->setText(ligne.value(QStringLiteral("barcode")).toString());
  };
  _feuille = feuilleArticles::ouvrir(this, lignes, o);
}

QCoro::Task<> VentesServeurScreen::supprimerArticle(Row ligne) {
  QPointer<VentesServeurScreen> self(this);
  const bool oui = co_await feuilleArticles::accordSuppression(this, ligne);
  if (!self || !oui) co_return;
  try {
    const std::optional<double> stock = VentesServeurService::supprimerLigne(ligne);
    const qint64 idProduit = ligne.value(QStringLiteral("id_produit")).toString().trimmed().toLongLong();
    if (stock) appliquerStock(idProduit, *stock);
    BarreMessage::montrer(this, QStringLiteral("Article supprimé"), 4000);
    if (_feuille) _feuille->close();
    caches()._ventesStatsCache.remove(idProduit);
    co_await rafraichirEnSilence();
    if (self) dessinerListe();
  } catch (const std::exception& e) {
    if (self) montrerMessageErreur(QStringLiteral("Exception: ") + texteErreur(e));
  }
}

// ---------------------------------------------------------------------------------------------
// Sawing calculator

QCoro::Task<> VentesServeurScreen::afficherModalSciage(Row produit) {
  QPointer<VentesServeurScreen> self(this);
  QPointer<CalculateurSciage> d = new CalculateurSciage(produit.value(QStringLiteral("produit")).toString(),
                                                        toDouble(produit.value(QStringLiteral("pv"))), this);
  co_await dialogueDate::attendre(d.data());
  if (self) jouerSon(sons::kClic);
}

// ---------------------------------------------------------------------------------------------
// Messages and sounds

void VentesServeurScreen::montrerMessageErreur(const QString& texte) {
  Avis::erreur(QStringLiteral("Erreur: ") + texte, kDureeLongueMs, window());
}

void VentesServeurScreen::montrerAvis(const QString& texte, bool succes) {
  if (succes)
    Avis::succes(texte, 3000, window());
  else
    Avis::erreur(texte, kDureeLongueMs, window());
}

void VentesServeurScreen::jouerSon(const QString& nom) {
  try {
    LecteurSon::instance().jouer(nom);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur son: ") + texteErreur(e);
  }
}
