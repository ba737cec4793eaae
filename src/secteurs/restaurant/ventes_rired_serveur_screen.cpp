#include "secteurs/restaurant/ventes_rired_serveur_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "impression/impression_routee.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/commandes_terminal.h"
#include "secteurs/restaurant/panneau_terminal.h"
#include "stock/stock_service.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace ventesRiredServeurScreen {
namespace {

// The whole product list is read away from the screen: a branch holds thousands of rows.
TravailleurBase& filProduits() {
  static TravailleurBase fil;
  return fil;
}
}  // namespace

// A read of the list: unchanged since the last one, or the new rows. An unchanged list is dropped on
// the worker, so that neither its comparison nor its freeing costs the screen anything.
struct LectureProduits {
  bool inchangee = false;
  Rows produits;
  QByteArray empreinte;
};

namespace {
// Not a coroutine: no frame holds the job's lambda.
QCoro::Task<LectureProduits> lireProduits(QString idm, QString idSuc, QByteArray precedente,
                                          Rows precedentes) {
  return filProduits().executer([idm, idSuc, precedente, precedentes](ConnexionSqlite& c) {
    LectureProduits l;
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
}  // namespace ventesRiredServeurScreen

VentesRiredServeurScreen::VentesRiredServeurScreen(QString idTable, QString nomTable, QString serveur,
                                                   QWidget* parent)
    : EcranTableTerminal(std::move(idTable), std::move(nomTable), std::move(serveur),
                         {.suffixe = QStringLiteral("RiredServeur"),
                          .tacheModification = QStringLiteral("Modification de la table")},
                         parent) {
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("VentesRiredServeurScreen"));
  construire();
  QTimer::singleShot(0, this, [this] {
    chargerNomEntreprise();
    lancerTache(initti(), QStringLiteral("Ouverture de la table du poste serveur"));
  });
  suiviReception::suivre(
      this, {QStringLiteral("journaliers"), QStringLiteral("produits"), QStringLiteral("ventes")},
      [this] { return initti(); });
}

// ---------------------------------------------------------------------------------------------
// Layout

void VentesRiredServeurScreen::construire() {
  elementsVentes::OptionsBarre o;
  o.panier = [this] { lancerTache(afficherArticlesVentes(), QStringLiteral("Commande de la table")); };
  const elementsVentes::Corps corps = construireBarre(o);

  auto* bande = new QHBoxLayout;
  bande->addWidget(construireRecherche(corps.widget), 1);
  auto* scanner = bouton::outil(QStringLiteral("▥"), QStringLiteral("Scanner un code-barres"), corps.widget,
                                QStringLiteral("scannerRiredServeur"));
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
  construireListe(corps);
}

void VentesRiredServeurScreen::boutonModifier(const Row& produit) {
  qInfo().noquote() << QStringLiteral("Bouton pressé pour ") +
                           produit.value(QStringLiteral("produit")).toString();
}

void VentesRiredServeurScreen::dessinerFigures() {
  elementsVentes::afficherNombre(_barre.badge, _salesCount);
  _valider->setText(
      _nombreDevises == 1
          ? QStringLiteral("Valider Total : ") +
                montants::formatMontant(_totalVentes, _deviseVentes.isEmpty()
                                                          ? chiffresRestaurant::deviseBureau(
                                                                preference::texte(QStringLiteral("devise")))
                                                          : _deviseVentes)
          : QStringLiteral("Valider Total"));
  elementsVentes::placerEnBas(_valider, this);
  redessinerTuiles();
}

// ---------------------------------------------------------------------------------------------
// Start-up, refresh and figures

void VentesRiredServeurScreen::chargerNomEntreprise() {
  std::tie(_idm, _secteur, _idSuc, _conditionnerSuppression, _dateDuJour) = tableRired::preferencesEcran();
  _barre.sousTitre->setText(_dateDuJour);
}

QCoro::Task<> VentesRiredServeurScreen::initti() {
  QPointer<VentesRiredServeurScreen> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  _db = db;
  co_await chargerTotalVentes();
  if (!self) co_return;
  co_await lireNombreVentes();
  if (!self) co_return;
  planifier();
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
      ventesRiredServeurScreen::LectureProduits lue = co_await ventesRiredServeurScreen::lireProduits(
          preference::texte(QStringLiteral("idm")), preference::texte(QStringLiteral("idsuc")), precedente,
          _produits);
      if (!self) co_return;
      if (!lue.inchangee) {
        _produits = std::move(lue.produits);
        _empreinte = lue.empreinte;
        _listeRecue = true;
        publier();
      }
      // The cards' figures may have moved with the order even when the products did not.
      redessinerTuiles();
      Q_EMIT listePubliee();
    } catch (const std::exception& e) {
      if (!self) co_return;
      qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des produits : ") +
                                  texteErreur(e);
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
    qWarning().noquote() << QStringLiteral("Erreur suppression des ventes à 0 : ") + texteErreur(e);
  }
}

ComptageVentes VentesRiredServeurScreen::comptage() {
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            QPointer<VentesRiredServeurScreen> self(this);
            const QString id = preference::texte(QStringLiteral("id")),
                          idm = preference::texte(QStringLiteral("idm")),
                          idSuc = preference::texte(QStringLiteral("idsuc"));
            if (id.isEmpty() || idm.isEmpty() || idSuc.isEmpty()) {
              qInfo().noquote() << QStringLiteral("Certains paramètres sont manquants dans les préférences.");
              co_return std::nullopt;
            }
            Executor* db = co_await DatabaseService::instance().database();
            if (!self) co_return std::nullopt;
            co_return tableRired::compte(*db, id, idm, idSuc, _idTable);
          },
          [this](double n) {
            _salesCount = int(n);
            dessinerFigures();
            lancerTache(deleteZeroOrNegativeQte(), QStringLiteral("Lignes à 0 de la table"));
          },
          QStringLiteral("Erreur lors du comptage des ventes : ")};
}

QCoro::Task<> VentesRiredServeurScreen::chargerTotalVentes() {
  QPointer<VentesRiredServeurScreen> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                  idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
    _totalVentes = commandesTerminal::totalNonImprime(*db, idm, idSuc, _idTable);
    _nombreDevises = commandesTerminal::nombreDevises(*db, idm, idSuc, _idTable);
    _deviseVentes = commandesTerminal::deviseNonImprimee(*db, idm, idSuc, _idTable);
    dessinerFigures();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur du total des ventes : ") + texteErreur(e);
  }
}

QCoro::Task<> VentesRiredServeurScreen::_refreshData() {
  QPointer<VentesRiredServeurScreen> self(this);
  co_await lireNombreVentes();
  if (!self) co_return;
  co_await fetchProduits();
  if (!self) co_return;
  co_await chargerTotalVentes();
  if (!self) co_return;
  co_await deleteZeroOrNegativeQte();
  if (!self) co_return;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    const QString idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                  idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
    _nombreDevises = commandesTerminal::nombreDevises(*db, idm, idSuc, _idTable);
    _deviseVentes = commandesTerminal::deviseNonImprimee(*db, idm, idSuc, _idTable);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur du nombre de devises : ") + texteErreur(e);
  }
  dessinerFigures();
  Q_EMIT operationTerminee();
}

QCoro::Task<> VentesRiredServeurScreen::_refreshAfterOperation() {
  QPointer<VentesRiredServeurScreen> self(this);
  co_await _refreshData();
  if (self) dessinerFigures();
}

// ---------------------------------------------------------------------------------------------
// Recording

QCoro::Task<> VentesRiredServeurScreen::_enregistrerVente(Row produit) {
  QPointer<VentesRiredServeurScreen> self(this);
  _isLoading = true;
  publier();
  try {
    const ContexteTerminal c = ContexteTerminal::depuisPreferences(_idTable, _serveur);
    const QString iu = newIu(preference::texte(QStringLiteral("id")));
    qInfo().noquote() << QStringLiteral("**************devise : ") +
                             produit.value(QStringLiteral("devise")).toString() +
                             QStringLiteral("***************");
    if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
        !c.vendreSansStock && !c.venteStockInsuffisant && lecteurNombre::champ(produit, "qte") <= 0) {
      const QString t = CommandesRestaurant::kStockInsuffisant;
      message(t, 4000);
      Avis::toast(t, Avis::Longueur::Longue, theme::kRougeErreur, window());
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      // The report, the line and the recomputed stock stand or fall together.
      auto& db = DatabaseService::instance();
      db.transaction([&](Executor& t) { commandesTerminal::tapServeur(t, produit, c, iu); });
      lancerTache(_refreshData(), QStringLiteral("Rafraîchissement de la table"));
    }
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur : ") + texteErreur(e));
  }
  if (!self) co_return;
  _isLoading = false;
  publier();
  redessinerTuiles();
}

void VentesRiredServeurScreen::ouvrirEditeur(const Row& produit, bool avecCommande) {
  const StatsTable s =
      avecCommande
          ? lireMontantEtNombreVentes(produit.value(QStringLiteral("id")).toLongLong()).value_or(StatsTable{})
          : StatsTable{};
  if (_conditionnerSuppression == QLatin1String("oui")) {
    lancerTache(traiterFermeture(produit, s.totalCount, s.remise),
                QStringLiteral("Mot de passe de l'éditeur"));
  } else {
    lancerTache(montrerFenetreModification(produit, s.totalCount, s.remise),
                QStringLiteral("Éditeur de la table"));
    jouer(sons::kTape);
  }
}

QCoro::Task<> VentesRiredServeurScreen::traiterFermeture(Row produit, double quantite, double remise) {
  QPointer<VentesRiredServeurScreen> self(this);
  const bool ok =
      co_await AdminGuard::verifier(this, QStringLiteral("modifier ou retirer une ligne du panier"));
  if (!self || !ok) co_return;
  lancerTache(montrerFenetreModification(produit, quantite, remise), QStringLiteral("Éditeur de la table"));
  jouer(sons::kTape);
}

QCoro::Task<> VentesRiredServeurScreen::enregistrerSaisie(SaisieTerminal s, double, double) {
  return enregistrerVente2(s);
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
    const QString iu = newIu(preference::texte(QStringLiteral("id")));
    auto& db = DatabaseService::instance();
    db.transaction([&](Executor& t) { commandesTerminal::editionServeur(t, s, c, iu); });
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
  redessinerTuiles();
}

// ---------------------------------------------------------------------------------------------
// Order panel

QCoro::Task<> VentesRiredServeurScreen::afficherArticlesVentes() {
  QPointer<VentesRiredServeurScreen> self(this);
  Rows lignes;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    lignes = tableRired::lignesTable(*db, preference::texte(QStringLiteral("idm")),
                                     preference::texte(QStringLiteral("idsuc")), _idTable);
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur: ") + texteErreur(e), 4000, true);
    co_return;
  }
  if (!self) co_return;
  const PanneauTerminal::Options o = PanneauTerminal::optionsTable(
      QStringLiteral("RiredServeur"), _conditionnerSuppression, _searchController,
      [this](QPointer<QDialog> p, const Row& l) {
        lancerTache(supprimerArticle(p, l), QStringLiteral("Retrait d'une ligne"));
      });
  QDialog* p = PanneauTerminal::ouvrir(this, lignes, o);
  Q_EMIT panneauOuvert(p);
}

QCoro::Task<> VentesRiredServeurScreen::supprimerArticle(QPointer<QDialog> panneau, Row ligne) {
  QPointer<VentesRiredServeurScreen> self(this);
  const bool confirme =
      co_await PanneauTerminal::confirmerSuppression(panneau, ligne, QStringLiteral("Terminal"));
  if (!self || !confirme || !panneau) co_return;
  QString echec;
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    auto& db = DatabaseService::instance();
    db.transaction([&](Executor& t) { commandesTerminal::retirerLigneServeur(t, ligne); });
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!self || !PanneauTerminal::finSuppression(this, panneau, echec)) co_return;
  co_await _refreshAfterOperation();
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

QCoro::Task<bool> VentesRiredServeurScreen::imprimer(ConstructeurPdf constructeur) {
  return ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::recu);
}
