#include "secteurs/restaurant/ventes_rired_serveur_screen.h"

#include <qcoro/qcorotimer.h>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "impression/impression_routee.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/commandes_terminal.h"
#include "secteurs/restaurant/panneau_terminal.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/tuile_terminal.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/modify_product_dialog.h"
#include "vente/schema_ventes.h"

namespace {

QString prefVRS(const char* cle, const QString& defaut = {}) {
  return PreferencesStore::instance().texte(QString::fromLatin1(cle), defaut);
}
double nVRS(const Row& r, const char* cle) {
  return commandesRestaurant::nombre(r.value(QLatin1String(cle)));
}

// The whole product list is read away from the screen: a branch holds thousands of rows.
TravailleurBase& filProduitsVRS() {
  static TravailleurBase fil;
  return fil;
}
}  // namespace

// A read of the list: unchanged since the last one, or the new rows. An unchanged list is dropped on
// the worker, so that neither its comparison nor its freeing costs the screen anything.
struct LectureProduitsVRS {
  bool inchangee = false;
  Rows produits;
  QByteArray empreinte;
};

namespace {
// Not a coroutine: no frame holds the job's lambda.
QCoro::Task<LectureProduitsVRS> lireProduitsVRS(QString idm, QString idSuc, QByteArray precedente,
                                                Rows precedentes) {
  return filProduitsVRS().executer([idm, idSuc, precedente, precedentes](ConnexionSqlite& c) {
    LectureProduitsVRS l;
    l.produits = commandesTerminal::produitsServeur(c, idm, idSuc);
    l.empreinte = commandesTerminal::empreinte(l.produits);
    if (l.empreinte == precedente) {
      l.inchangee = true;
      l.produits.clear();
    } else {
      commandesTerminal::partagerInchangees(l.produits, precedentes);
    }
    return l;
  });
}
}  // namespace

VentesRiredServeurScreen::VentesRiredServeurScreen(QString idTable, QString nomTable, QString serveur,
                                                   QWidget* parent)
    : QWidget(parent),
      _idTable(std::move(idTable)),
      _nomTable(std::move(nomTable)),
      _serveur(std::move(serveur)) {
  setObjectName(QStringLiteral("VentesRiredServeurScreen"));
  setAutoFillBackground(true);
  construire();
  _minuterie = new Minuterie(this);
  connect(_minuterie, &Minuterie::ecoulee, this,
          [this] { lancerTache(tick(), QStringLiteral("Produits du poste serveur")); });
  connect(_searchController, &QLineEdit::textChanged, this, [this] { publier(); });
  QTimer::singleShot(0, this, [this] {
    _loadBusinessName();
    lancerTache(initti(), QStringLiteral("Ouverture de la table du poste serveur"));
  });
}

// The timer dies with the screen: a read under way finds nothing to re-arm.
VentesRiredServeurScreen::~VentesRiredServeurScreen() { _minuterie->arreter(); }

// ---------------------------------------------------------------------------------------------
// Layout

void VentesRiredServeurScreen::construire() {
  elementsVentes::OptionsBarre o;
  o.nom = QStringLiteral("RiredServeur");
  o.nomBadge = QStringLiteral("badgeRiredServeur");
  o.panier = [this] { lancerTache(afficherArticlesVentes(), QStringLiteral("Commande de la table")); };
  o.choix = [this](const QString& v) { choixMenu(v); };
  o.retour = [this] { retour(); };
  _barre = elementsVentes::construireBarre(this, o);
  _barre.titre->setText(_nomTable);
  connect(_barre.menu, &QMenu::aboutToShow, this, [this] { remplirMenu(); });
  const elementsVentes::Corps corps = elementsVentes::construireCorps(this, _barre.widget, 12);

  auto* bande = new QHBoxLayout;
  _searchController = elementsVentes::champRecherche(corps.widget, QStringLiteral("rechercheRiredServeur"));
  _searchController->setMinimumHeight(40);
  bande->addWidget(_searchController, 1);
  auto* scanner = new QToolButton(corps.widget);
  scanner->setObjectName(QStringLiteral("scannerRiredServeur"));
  scanner->setText(QStringLiteral("▥"));
  scanner->setToolTip(QStringLiteral("Scanner un code-barres"));
  scanner->setMinimumSize(48, 44);
  connect(scanner, &QToolButton::clicked, this, [this] {
    lancerTache(
        [](QPointer<VentesRiredServeurScreen> self) -> QCoro::Task<> {
          while (self) {
            const QVariant code = co_await attentePage::pousserEtAttendreReponse(
                Navigateur::de(self.data()), QStringLiteral("ScannerScreen"));
            if (!self || !code.isValid() || code.toString().isEmpty()) co_return;
            self->_searchController->setText(code.toString());
            self->jouer(sons::kBip);
            Executor* db = co_await DatabaseService::instance().database();
            if (!self) co_return;
            const std::optional<Row> p =
                tableRired::produitParCode(*db, code.toString(), self->_idm, self->_idSuc);
            if (p) {
              co_await self->_enregistrerVente(*p);
              if (self) self->_searchController->clear();
            } else {
              self->message(QStringLiteral("Produit non trouvé !"), 4000);
            }
          }
        }(this),
        QStringLiteral("Scanner du poste serveur"));
  });
  bande->addWidget(scanner);
  corps.lignes->addLayout(bande);

  _pile = new QStackedWidget(corps.widget);
  elementsVentes::pageAttente(_pile);
  _messageListe = elementsVentes::etiquette(QString(), _pile, "discret");
  _messageListe->setObjectName(QStringLiteral("messageListeRiredServeur"));
  _messageListe->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_messageListe);
  const ListeTuiles tuiles = creerListeTuiles(_pile, this, QStringLiteral("RiredServeur"),
                                              [this](qint64 id) { return _getMontantEtNombreVentes(id); });
  _liste = tuiles.liste;
  _modele = tuiles.modele;
  _gestes = tuiles.gestes;
  connect(_gestes, &GestesTuiles::touche, this,
          [this](const Row& p) { lancerTache(toucherProduit(p), QStringLiteral("Tape sur un produit")); });
  connect(_gestes, &GestesTuiles::edition, this, [this](const Row& p, bool bouton) {
    const bool commande = _getMontantEtNombreVentes(p.value(QStringLiteral("id")).toLongLong())
                              .value_or(StatsTable{})
                              .totalCount > 0;
    if (bouton && commande)
      qInfo().noquote() << QStringLiteral("Bouton pressé pour ") +
                               p.value(QStringLiteral("produit")).toString();
    // "Ajouter" starts from nothing; a swipe and "Modifier" from what the table holds.
    ouvrirEditeur(p, !bouton || commande);
  });
  _pile->addWidget(_liste);
  corps.lignes->addWidget(_pile, 1);
  corps.lignes->addSpacing(70);

  _voile = new QWidget(_pile);
  _voile->setObjectName(QStringLiteral("chargementRiredServeur"));
  auto* lv = new QVBoxLayout(_voile);
  lv->addWidget(new Anneau(36, _voile), 0, Qt::AlignCenter);
  _voile->hide();

  _valider = elementsVentes::boutonValider(this, QStringLiteral("validerTotalRiredServeur"));
  connect(_valider, &QPushButton::clicked, this, [this] { valider(); });
  elementsVentes::raccourcis(this, _searchController, _valider, [this] { retour(); });
  dessinerFigures();
  publier();
}

void VentesRiredServeurScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  elementsVentes::placerEnBas(_valider, this);
  _voile->setGeometry(_pile->rect());
}

void VentesRiredServeurScreen::remplirMenu() { PanneauTerminal::remplirMenu(_barre.menu, _secteur); }

void VentesRiredServeurScreen::choixMenu(const QString& valeur) {
  PanneauTerminal::choisir(
      valeur, this,
      [this](QString sorte) {
        lancerTache(_printCommande(sorte), QStringLiteral("Ticket ") + sorte.toLower());
      },
      [this] { lancerTache(_openPrintDialogAddition(), QStringLiteral("Addition de la table")); });
}

void VentesRiredServeurScreen::retour() { Navigateur::de(this)->replace(QStringLiteral("TablesScreen")); }

void VentesRiredServeurScreen::valider() {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("serveur"), _serveur);
  p.setString(QStringLiteral("iu"), _idTable);
  p.setString(QStringLiteral("tab"), _nomTable);
  Navigateur::de(this)->push(QStringLiteral("AppercuVentes"));
}

void VentesRiredServeurScreen::publier() {
  _modele->remplacer(filtrerProduits(_produits, _searchController->text()));
  if (!_listeRecue) {
    _pile->setCurrentIndex(0);
  } else if (_modele->rowCount() == 0) {
    _messageListe->setText(QStringLiteral("Aucun produit trouvé."));
    _pile->setCurrentWidget(_messageListe);
  } else {
    _pile->setCurrentWidget(_liste);
  }
  _voile->setGeometry(_pile->rect());
  _voile->setVisible(_isLoading);
  _voile->raise();
}

void VentesRiredServeurScreen::dessinerFigures() {
  elementsVentes::afficherNombre(_barre.badge, _salesCount);
  _valider->setText(_nombreDevises == 1
                        ? QStringLiteral("Valider Total : ") + montants::formatFr(_totalVentes)
                        : QStringLiteral("Valider Total"));
  elementsVentes::placerEnBas(_valider, this);
  _liste->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Start-up, refresh and figures

void VentesRiredServeurScreen::_loadBusinessName() {
  _idm = prefVRS("idm", QStringLiteral("Entreprise"));
  _secteur = prefVRS("secteur", QStringLiteral("secteur"));
  _idSuc = prefVRS("idsuc");
  _conditionnerSuppression = prefVRS("conditionner_suppression_commande");
  _dateDuJour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  _barre.sousTitre->setText(_dateDuJour);
}

QCoro::Task<> VentesRiredServeurScreen::initti() {
  QPointer<VentesRiredServeurScreen> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  _db = db;
  co_await _loadTotalVentes();
  if (!self) co_return;
  co_await _getSalesCount();
  if (!self) co_return;
  SchemaVentes::ajouterColonneDevise(
      DatabaseService::instance(), QStringLiteral("Erreur lors de la mise à jour: "), QStringLiteral("EUR"));
  // Each card reads its product's open lines at every redraw.
  SchemaVentes::_createPerfIndexes(DatabaseService::instance());
  planifier();
}

void VentesRiredServeurScreen::planifier() { _minuterie->demarrer(horloge::delaiMs(kRafraichissementMs)); }

QCoro::Task<> VentesRiredServeurScreen::tick() {
  QPointer<VentesRiredServeurScreen> self(this);
  co_await fetchProduits();
  // The next read starts 3 s after this one ended.
  if (self) planifier();
}

QCoro::Task<> VentesRiredServeurScreen::fetchProduits() {
  QPointer<VentesRiredServeurScreen> self(this);
  // One read at a time: a refresh asked for meanwhile reads again once it ends.
  if (_lectureEnCours) {
    _relire = true;
    co_return;
  }
  _lectureEnCours = true;
  do {
    _relire = false;
    ++_lectures;
    _lecturesMax = std::max(_lecturesMax, ++_lecturesEnCoursN);
    try {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      // Out of the awaited expression: GCC 12 frees a conditional's temporary there too early.
      QByteArray precedente;
      if (_listeRecue) precedente = _empreinte;
      LectureProduitsVRS lue =
          co_await lireProduitsVRS(prefVRS("idm"), prefVRS("idsuc"), precedente, _produits);
      if (!self) co_return;
      if (!lue.inchangee) {
        _produits = std::move(lue.produits);
        _empreinte = lue.empreinte;
        _listeRecue = true;
        publier();
      }
      // The cards' figures may have moved with the order even when the products did not.
      _liste->viewport()->update();
      Q_EMIT listePubliee();
    } catch (const std::exception& e) {
      if (!self) co_return;
      qInfo().noquote() << QStringLiteral("Erreur lors de la récupération des produits : ") + texteErreur(e);
    }
    --_lecturesEnCoursN;
    co_await deleteZeroOrNegativeQte();
    if (!self) co_return;
  } while (_relire);
  _lectureEnCours = false;
}

QCoro::Task<> VentesRiredServeurScreen::deleteZeroOrNegativeQte() {
  try {
    Executor* db = co_await DatabaseService::instance().database();
    commandesTerminal::purgerZeroOuNegatif(*db);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur suppression des ventes à 0 : ") + texteErreur(e);
  }
}

QCoro::Task<> VentesRiredServeurScreen::_getSalesCount() {
  QPointer<VentesRiredServeurScreen> self(this);
  const QString id = prefVRS("id"), idm = prefVRS("idm"), idSuc = prefVRS("idsuc");
  if (id.isEmpty() || idm.isEmpty() || idSuc.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Certains paramètres sont manquants dans les préférences.");
    co_return;
  }
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    _salesCount = tableRired::compte(*db, id, idm, idSuc, _idTable);
    dessinerFigures();
    lancerTache(deleteZeroOrNegativeQte(), QStringLiteral("Lignes à 0 de la table"));
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur lors du comptage des ventes : ") + texteErreur(e);
  }
}

QCoro::Task<> VentesRiredServeurScreen::_loadTotalVentes() {
  QPointer<VentesRiredServeurScreen> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    const QString idm = prefVRS("idm", QStringLiteral("no")), idSuc = prefVRS("idsuc", QStringLiteral("no"));
    _totalVentes = commandesTerminal::totalNonImprime(*db, idm, idSuc, _idTable);
    _nombreDevises = commandesTerminal::nombreDevises(*db, idm, idSuc, _idTable);
    dessinerFigures();
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur du total des ventes : ") + texteErreur(e);
  }
}

QCoro::Task<> VentesRiredServeurScreen::_refreshData() {
  QPointer<VentesRiredServeurScreen> self(this);
  co_await _getSalesCount();
  if (!self) co_return;
  co_await fetchProduits();
  if (!self) co_return;
  co_await _loadTotalVentes();
  if (!self) co_return;
  co_await deleteZeroOrNegativeQte();
  if (!self) co_return;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    _nombreDevises = commandesTerminal::nombreDevises(*db, prefVRS("idm", QStringLiteral("no")),
                                                      prefVRS("idsuc", QStringLiteral("no")), _idTable);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur du nombre de devises : ") + texteErreur(e);
  }
  dessinerFigures();
  Q_EMIT operationTerminee();
}

QCoro::Task<> VentesRiredServeurScreen::_refreshAfterOperation() {
  QPointer<VentesRiredServeurScreen> self(this);
  co_await _refreshData();
  if (self) dessinerFigures();
}

std::optional<StatsTable> VentesRiredServeurScreen::_getMontantEtNombreVentes(qint64 idProduit) {
  if (!_db) return StatsTable{};
  try {
    return commandesTerminal::statsProduit(*_db, _idTable, idProduit);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
// Recording

QCoro::Task<> VentesRiredServeurScreen::toucherProduit(Row produit) {
  if (_isLoading) co_return;
  if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
      prefVRS("vendre_sans_stock") != QLatin1String("oui") && !(nVRS(produit, "qte") > 0)) {
    message(QStringLiteral("Quantité insuffisante dans le stock pour ce produit"), 4000);
    co_return;
  }
  QPointer<VentesRiredServeurScreen> self(this);
  co_await _enregistrerVente(std::move(produit));
  if (!self) co_return;
  jouer(sons::kClic);
  co_await QCoro::sleepFor(std::chrono::milliseconds(horloge::delaiMs(150)));
}

QCoro::Task<> VentesRiredServeurScreen::_enregistrerVente(Row produit) {
  QPointer<VentesRiredServeurScreen> self(this);
  _isLoading = true;
  publier();
  try {
    const ContexteTerminal c = ContexteTerminal::depuisPreferences(_idTable, _serveur);
    const QString iu = newIu(prefVRS("id"));
    qInfo().noquote() << QStringLiteral("**************devise : ") +
                             produit.value(QStringLiteral("devise")).toString() +
                             QStringLiteral("***************");
    if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
        !c.vendreSansStock && !c.venteStockInsuffisant && nVRS(produit, "qte") <= 0) {
      const QString t = CommandesRestaurant::kStockInsuffisant;
      message(t, 4000);
      Avis::toast(t, Avis::Longueur::Longue, theme::kRougeErreur, window());
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      // The report, the line and the recomputed stock stand or fall together.
      auto& db = DatabaseService::instance();
      db.transaction([&](Executor& t) { commandesTerminal::tapServeur(t, produit, c, iu); });
      db.signalerEcriture(QStringLiteral("ventes"));
      lancerTache(_refreshData(), QStringLiteral("Rafraîchissement de la table"));
    }
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur : ") + texteErreur(e));
  }
  if (!self) co_return;
  _isLoading = false;
  publier();
  _liste->viewport()->update();
}

void VentesRiredServeurScreen::ouvrirEditeur(const Row& produit, bool avecCommande) {
  const StatsTable s =
      avecCommande
          ? _getMontantEtNombreVentes(produit.value(QStringLiteral("id")).toLongLong()).value_or(StatsTable{})
          : StatsTable{};
  if (_conditionnerSuppression == QLatin1String("oui")) {
    lancerTache(handleDismiss(produit, s.totalCount, s.remise), QStringLiteral("Mot de passe de l'éditeur"));
  } else {
    lancerTache(_showModifyModal(produit, s.totalCount, s.remise), QStringLiteral("Éditeur de la table"));
    jouer(sons::kTape);
  }
}

QCoro::Task<> VentesRiredServeurScreen::handleDismiss(Row produit, double quantite, double remise) {
  QPointer<VentesRiredServeurScreen> self(this);
  const bool ok =
      co_await AdminGuard::verifier(this, QStringLiteral("modifier ou retirer une ligne du panier"));
  if (!self || !ok) co_return;
  lancerTache(_showModifyModal(produit, quantite, remise), QStringLiteral("Éditeur de la table"));
  jouer(sons::kTape);
}

QCoro::Task<> VentesRiredServeurScreen::_showModifyModal(Row produit, double quantite, double remise) {
  try {
    ModifyProductDialog::Entrees e;
    e.produit = produit.value(QStringLiteral("produit")).toString();
    if (e.produit.isEmpty()) e.produit = QStringLiteral("Sans nom");
    e.qte = quantite;
    e.remise = remise;
    e.remiseProduit = nVRS(produit, "remise");
    e.pv = nVRS(produit, "pv");
    const QVariant gros = produit.value(QStringLiteral("prix_gros"));
    e.prixGros = gros.isValid() && !gros.isNull() ? nVRS(produit, "prix_gros") : e.pv;
    e.stock = nVRS(produit, "qte");
    e.nature = produit.value(QStringLiteral("nature")).toString();
    e.qteParGros = nVRS(produit, "qte_par_gros");
    e.prixModifiable = prefVRS("modifier_vente") == QLatin1String("oui");
    e.venteSansStock = prefVRS("vendre_sans_stock") == QLatin1String("oui");
    const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
    QPointer<VentesRiredServeurScreen> self(this);
    auto* d = new ModifyProductDialog(
        e,
        [self, id](double q, double r, double prix, bool enGros) {
          if (!self) return;
          SaisieTerminal s{id, enGros, q, r, prix};
          lancerTache(
              [](QPointer<VentesRiredServeurScreen> ecran, SaisieTerminal saisie) -> QCoro::Task<> {
                try {
                  if (ecran) co_await ecran->enregistrerVente2(saisie);
                } catch (const std::exception& ex) {
                  if (ecran)
                    ecran->erreurRouge(QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(ex));
                }
              }(self, s),
              QStringLiteral("Modification de la table"));
        },
        {}, this);
    d->setObjectName(QStringLiteral("editeurRiredServeur"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    poserVoile(d);
    d->open();
    Q_EMIT editeurOuvert(d);
  } catch (const std::exception& ex) {
    erreurRouge(QStringLiteral("Erreur lors de l'affichage du modal: ") + texteErreur(ex));
  }
  co_return;
}

QCoro::Task<> VentesRiredServeurScreen::enregistrerVente2(SaisieTerminal s) {
  if (_isLoading) co_return;
  QPointer<VentesRiredServeurScreen> self(this);
  _isLoading = true;
  publier();
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    const ContexteTerminal c = ContexteTerminal::depuisPreferences(_idTable, _serveur);
    const QString iu = newIu(prefVRS("id"));
    auto& db = DatabaseService::instance();
    db.transaction([&](Executor& t) { commandesTerminal::editionServeur(t, s, c, iu); });
    db.signalerEcriture(QStringLiteral("ventes"));
    lancerTache(_refreshData(), QStringLiteral("Rafraîchissement de la table"));
  } catch (const std::exception& e) {
    if (self) {
      const QString t = texteErreur(e);
      erreurRouge(t == CommandesRestaurant::kProduitNonTrouve ? t : QStringLiteral("Erreur: ") + t);
    }
  }
  if (!self) co_return;
  _isLoading = false;
  publier();
  _liste->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Order panel

QCoro::Task<> VentesRiredServeurScreen::afficherArticlesVentes() {
  QPointer<VentesRiredServeurScreen> self(this);
  Rows lignes;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    lignes = tableRired::lignesTable(*db, prefVRS("idm"), prefVRS("idsuc"), _idTable);
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur: ") + texteErreur(e), 4000, true);
    co_return;
  }
  if (!self) co_return;
  PanneauTerminal::Options o;
  o.nom = QStringLiteral("RiredServeur");
  o.suppression = _conditionnerSuppression == QLatin1String("non");
  o.supprimer = [this](QPointer<QDialog> p, const Row& l) {
    lancerTache(_supprimerArticle(p, l), QStringLiteral("Retrait d'une ligne"));
  };
  o.article = [this](const Row& l) {
    const QString code = l.value(QStringLiteral("barcode")).toString();
    _searchController->setText(code.isEmpty() ? QStringLiteral("N/A") : code);
  };
  QDialog* p = PanneauTerminal::ouvrir(this, lignes, o);
  Q_EMIT panneauOuvert(p);
}

QCoro::Task<> VentesRiredServeurScreen::_supprimerArticle(QPointer<QDialog> panneau, Row ligne) {
  QPointer<VentesRiredServeurScreen> self(this);
  const bool confirme = co_await PanneauTerminal::confirmerSuppression(panneau, ligne);
  if (!self || !confirme || !panneau) co_return;
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    auto& db = DatabaseService::instance();
    db.transaction([&](Executor& t) { commandesTerminal::retirerLigneServeur(t, ligne); });
    db.signalerEcriture(QStringLiteral("ventes"));
  } catch (const std::exception& e) {
    if (self && panneau)
      message(QStringLiteral("Erreur lors de la suppression: ") + texteErreur(e), 4000, true);
    co_return;
  }
  if (!self || !panneau) co_return;
  message(QStringLiteral("Article supprimé avec succès"), 4000);
  panneau->close();
  co_await _refreshAfterOperation();
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

QCoro::Task<> VentesRiredServeurScreen::_printCommande(QString categorie) {
  QPointer<VentesRiredServeurScreen> self(this);
  const ContexteTicket c{_idTable, _nomTable, _serveur, false, false};
  auto imprime = std::make_shared<ContenuTicket>();
  try {
    ConstructeurPdf constructeur = [c, categorie, imprime](FormatPdf f) -> QCoro::Task<QByteArray> {
      Executor* db = co_await DatabaseService::instance().database();
      *imprime = ticketsRestaurant::lireTicketTerminal(
          *db, categorie, false, EnteteTicket::depuisPreferences(c), prefVRS("idm", QStringLiteral("no")),
          prefVRS("idsuc", QStringLiteral("no")), c.table);
      co_return ticketsRestaurant::pdfTicketTable(*imprime, categorie, f, false);
    };
    const bool fait = co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::recu);
    if (!self || !fait) co_return;
    try {
      auto& db = DatabaseService::instance();
      db.transaction([&](Executor& t) { ticketsRestaurant::marquerTerminal(t, *imprime); });
      db.signalerEcriture(QStringLiteral("ventes"));
    } catch (const std::exception& e) {
      message(QStringLiteral("Erreur de mis à jour table ventes ") + texteErreur(e), 4000, true);
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Ticket non imprimé : ") + texteErreur(e);
  }
  if (self) Q_EMIT operationTerminee();
}

QCoro::Task<> VentesRiredServeurScreen::_openPrintDialogAddition() {
  QPointer<VentesRiredServeurScreen> self(this);
  const ContexteTicket c{_idTable, _nomTable, _serveur, false, false};
  try {
    ConstructeurPdf constructeur = [c](FormatPdf f) -> QCoro::Task<QByteArray> {
      Executor* db = co_await DatabaseService::instance().database();
      const Rows lignes =
          ticketsRestaurant::lireAdditionTable(*db, prefVRS("idm"), prefVRS("idsuc"), c.table);
      co_return ticketsRestaurant::pdfAdditionTerminal(ticketsRestaurant::enteteAdditionTerminal(c),
                                                       ticketsRestaurant::lignesAddition(lignes), f);
    };
    co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::recu);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Addition non imprimée : ") + texteErreur(e);
  }
  if (self) Q_EMIT operationTerminee();
}

// ---------------------------------------------------------------------------------------------
// Messages and sounds

void VentesRiredServeurScreen::message(const QString& texte, int dureeMs, bool erreur) {
  BarreMessage::montrer(this, texte, dureeMs, erreur ? theme::kRougeErreur : QColor());
}

void VentesRiredServeurScreen::erreurRouge(const QString& texte) {
  Avis::toast(texte, Avis::Longueur::Longue, theme::kRougeErreur, window());
}

void VentesRiredServeurScreen::jouer(const QString& son) {
  try {
    LecteurSon::instance().jouer(son);
  } catch (const std::exception& e) {
    erreurRouge(QStringLiteral("Erreur son : ") + texteErreur(e));
  }
}
