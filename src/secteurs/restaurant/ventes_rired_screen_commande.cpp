// The table order screen's panel, line editor and removal, bill and tickets.
#include <QDebug>
#include <QDialog>
#include <QLineEdit>
#include <memory>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "secteurs/restaurant/panneau_terminal.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/ventes_rired_screen.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/dialogue_modifier_produit.h"

// ---------------------------------------------------------------------------------------------
// Order panel

QCoro::Task<> VentesRiredScreen::afficherArticlesVentes() {
  QPointer<VentesRiredScreen> self(this);
  const QString id = preference::texte(QStringLiteral("id")), idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  if (id.isEmpty()) {
    qInfo().noquote() << QStringLiteral("ID de facture vide");
    co_return;
  }
  Rows lignes;
  try {
    if (_internetOnly == QLatin1String("oui")) {
      const tableRired::Champs champs1{{QStringLiteral("idm"), idm},
                                       {QStringLiteral("id_suc"), idSuc},
                                       {QStringLiteral("table_iu"), _idTable}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_ventes_list"), champs1);
      lignes = tableRired::lignes(r);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      lignes = tableRired::lignesTable(*db, idm, idSuc, _idTable);
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur: ") + texteErreur(e);
    message(QStringLiteral("Erreur: ") + texteErreur(e), 4000, true);
    co_return;
  }
  if (!self) co_return;

  PanneauTerminal::Options o = PanneauTerminal::optionsTable(
      QStringLiteral("Rired"), _conditionnerSuppression, _searchController,
      [this](QPointer<QDialog> p, const Row& ligne) {
        lancerTache(supprimerArticle(p, ligne), QStringLiteral("Retrait d'une ligne"));
      });
  o.titreGras = true;
  o.tailleTotal = 1.3;
  QDialog* panneau = PanneauTerminal::ouvrir(this, lignes, o);
  Q_EMIT panneauOuvert(panneau);
}

QCoro::Task<> VentesRiredScreen::supprimerArticle(QPointer<QDialog> panneau, Row ligne) {
  QPointer<VentesRiredScreen> self(this);
  const bool autorise =
      co_await AdminGuard::autoriser(this, QStringLiteral("retirer un article de la commande"));
  if (!self || !autorise || !panneau) co_return;
  const bool confirme =
      co_await PanneauTerminal::confirmerSuppression(panneau, ligne, QStringLiteral("Rired"));
  if (!self || !confirme) co_return;
  QString echec;
  try {
    if (_internetOnly == QLatin1String("oui")) {
      const tableRired::Champs champs2{
          {QStringLiteral("vente_id"), ligne.value(QStringLiteral("id"))},
          {QStringLiteral("idm"), _idm},
          {QStringLiteral("id_suc"), _idSuc},
          {QStringLiteral("table_iu"), _idTable},
          {QStringLiteral("nature"), ligne.value(QStringLiteral("nature")).toString()}};
      co_await tableRired::appeler(QStringLiteral("delete_vente"), champs2);
    } else {
      co_await DatabaseService::instance().database();
      CommandesRestaurant::retirerLigneTableLocal(ligne, contexte());
    }
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!self || !PanneauTerminal::finSuppression(this, panneau, echec)) co_return;
  co_await _refreshAfterOperation();
}

// The table's count and totals, then its lines at 0 dropped: after a page read or a write.
QCoro::Task<> VentesRiredScreen::_relireChiffres() {
  QPointer<VentesRiredScreen> self(this);
  co_await lireNombreVentes();
  if (!self) co_return;
  co_await chargerTotalVentes();
  if (!self) co_return;
  co_await deleteZeroOrNegativeQte();
}

QCoro::Task<> VentesRiredScreen::_refreshAfterOperation() {
  QPointer<VentesRiredScreen> self(this);
  co_await _relireChiffres();
  if (!self) co_return;
  // From the first page again: the tiles show the order as it now stands.
  _produits.clear();
  _produitsFiltres.clear();
  _currentPage = 0;
  _hasMoreData = true;
  // What is typed decides, not whether its pause has run out yet: the search is taken over here.
  _debounce->arreter();
  _lastQuery = _searchController->text();
  const QString recherche = _lastQuery;
  _isSearching = false;
  co_await chargerDonneesInitiales();
  if (!self) co_return;
  // A search still typed stays on screen, with the stock it now has.
  if (!recherche.isEmpty()) co_await rechercherMaintenant(recherche);
  if (!self) co_return;
  publier();
  Q_EMIT operationTerminee();
}

QCoro::Task<> VentesRiredScreen::deleteZeroOrNegativeQte() {
  if (_internetOnly == QLatin1String("oui")) co_return;
  Executor* db = co_await DatabaseService::instance().database();
  tableRired::purger(*db, _idTable);
}

// ---------------------------------------------------------------------------------------------
// Line editor

bool VentesRiredScreen::traiterFermeture(const EntreeEditeurRired& e) {
  lancerTache(montrerFenetreModification(e), QStringLiteral("Éditeur de la table"));
  jouerSonClic10();
  return false;
}

QCoro::Task<> VentesRiredScreen::montrerFenetreModification(EntreeEditeurRired e) {
  QPointer<VentesRiredScreen> self(this);
  const bool autorise = co_await AdminGuard::autoriser(
      this, QStringLiteral("modifier la quantité, le prix ou la remise d'une ligne"));
  if (!self || !autorise) co_return;
  try {
    DialogueModifierProduit::Entrees entrees;
    entrees.produit = e.nom;
    entrees.qte = e.quantite;
    entrees.remise = e.remise;
    entrees.remiseProduit = e.remiseProduit;
    entrees.prixGros = e.prixGros;
    entrees.pv = e.pv;
    entrees.stock = e.stock;
    entrees.nature = e.nature;
    entrees.qteParGros = e.qteParGros;
    entrees.prixModifiable = preference::estOui(QStringLiteral("modifier_vente"));
    entrees.venteSansStock = preference::estOui(QStringLiteral("vendre_sans_stock")) ||
                             preference::estOui(QStringLiteral("vente_stock_insuffisant"));
    EditionTable base;
    base.idProduit = e.idProduit;
    base.nature = e.nature;
    base.stockAvant = e.stock;
    base.quantiteAvant = e.quantite;
    auto* d = new DialogueModifierProduit(
        entrees,
        [self, base](double q, double remise, double prix, bool gros) {
          if (!self) return;
          EditionTable ed = base;
          ed.quantite = q;
          ed.remise = remise;
          ed.prix = prix;
          ed.gros = gros;
          lancerTache(self->enregistrerProduitModifie(ed), QStringLiteral("Modification de la table"));
        },
        {}, this);
    d->setObjectName(QStringLiteral("editeurRired"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    poserVoile(d);
    d->open();
    Q_EMIT editeurOuvert(d);
  } catch (const std::exception& ex) {
    Avis::toast(QStringLiteral("Erreur lors de l'affichage du modal: ") + texteErreur(ex),
                Avis::Longueur::Longue, theme::kRougeErreur, window());
  }
}

QCoro::Task<> VentesRiredScreen::enregistrerProduitModifie(EditionTable e) {
  if (_isSaving) co_return;
  QPointer<VentesRiredScreen> self(this);
  _isSaving = true;
  try {
    const ContexteCommande c = contexte();
    const QString iu = newIu(c.userId);
    const StatsTable avant = chiffresPour(e.idProduit);
    ResultatEditionTable r;
    if (c.enLigne) {
      const tableRired::Champs champs3{
          {QStringLiteral("produit_id"), e.idProduit},
          {QStringLiteral("new_qte"), e.quantite},
          {QStringLiteral("new_remise"), e.remise},
          {QStringLiteral("new_pv"), e.prix},
          {QStringLiteral("idm"), _idm},
          {QStringLiteral("id_suc"), _idSuc},
          {QStringLiteral("table_iu"), _idTable},
          {QStringLiteral("apply_gros"), e.gros ? QStringLiteral("1") : QStringLiteral("0")}};
      const QJsonObject rep = co_await tableRired::appeler(QStringLiteral("update_vente"), champs3);
      if (!self) co_return;
      r.devise = rep.value(QStringLiteral("devise")).toVariant().toString();
      r.montant =
          lecteurNombre::valeur(rep.value(QStringLiteral("new_total_montant")).toVariant()).value_or(0);
      r.remise = lecteurNombre::valeur(rep.value(QStringLiteral("new_total_remise")).toVariant()).value_or(0);
      r.stock = rep.contains(QStringLiteral("new_stock"))
                    ? lecteurNombre::valeur(rep.value(QStringLiteral("new_stock")).toVariant()).value_or(0)
                    : e.stockAvant;
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      r = CommandesRestaurant::modifierTableLocal(e, c, iu);
    }
    if (e.nature == QLatin1String("Produit") && r.stock) appliquerStock(e.idProduit, *r.stock);
    _ventesStats.insert(e.idProduit,
                        e.quantite > 0 ? StatsTable{e.quantite, r.remise, r.montant} : StatsTable{});
    QString devise = r.devise;
    if (devise.isEmpty() && !_totalVentesParDevise.isEmpty()) devise = _totalVentesParDevise.firstKey();
    std::optional<bool> compte;
    if (avant.totalCount <= 0 && e.quantite > 0) compte = true;
    if (avant.totalCount > 0 && e.quantite <= 0) compte = false;
    appliquerEcartTotauxLocaux(compte, devise, r.montant - avant.totalMontant, r.remise - avant.remise);
    publier();
    jouerSonClic();
  } catch (const std::exception& ex) {
    if (!self) co_return;
    montrerMessageErreur(texteErreur(ex));
  }
  if (!self) co_return;
  _isSaving = false;
  Q_EMIT operationTerminee();
}

// ---------------------------------------------------------------------------------------------
// Bill and tickets

QCoro::Task<> VentesRiredScreen::_openPrintDialogAddition() {
  QPointer<VentesRiredScreen> self(this);
  const bool enLigne = _internetOnly == QLatin1String("oui");
  const ContexteTicket c{_idTable, _nomTable, _serveur, false, enLigne};
  try {
    ConstructeurPdf constructeur;
    if (enLigne) {
      const tableRired::Champs champs4{{QStringLiteral("idm"), _idm},
                                       {QStringLiteral("id_suc"), _idSuc},
                                       {QStringLiteral("table_iu"), _idTable}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_ventes_list"), champs4);
      if (!self) co_return;
      const Rows lignes = tableRired::lignes(r);
      if (lignes.isEmpty()) {
        message(QStringLiteral("Aucun article à imprimer"), 2000);
        co_return;
      }
      constructeur = [c, lignes](FormatPdf f) -> QCoro::Task<QByteArray> {
        const QByteArray pdf = ticketsRestaurant::pdfAdditionTable(
            EnteteTicket::depuisPreferences(c), ticketsRestaurant::lignesAddition(lignes), f, true);
        co_return pdf;
      };
    } else {
      constructeur = [c](FormatPdf f) -> QCoro::Task<QByteArray> {
        Executor* db = co_await DatabaseService::instance().database();
        const Rows lignes =
            ticketsRestaurant::lireAdditionTable(*db, preference::texte(QStringLiteral("idm")),
                                                 preference::texte(QStringLiteral("idsuc")), c.table);
        const QByteArray pdf = ticketsRestaurant::pdfAdditionTable(
            EnteteTicket::depuisPreferences(c), ticketsRestaurant::lignesAddition(lignes), f, false);
        co_return pdf;
      };
    }
    co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::recu);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Addition non imprimée : ") + texteErreur(e);
  }
  if (self) Q_EMIT operationTerminee();
}

QCoro::Task<> VentesRiredScreen::_printCommande(QString categorie, QString titre) {
  QPointer<VentesRiredScreen> self(this);
  const bool enLigne = _internetOnly == QLatin1String("oui");
  const ContexteTicket c{_idTable, _nomTable, _serveur, false, enLigne};
  // What the builder laid out, so that only those units are marked once printed.
  auto imprime = std::make_shared<ContenuTicket>();
  try {
    ConstructeurPdf constructeur;
    if (enLigne) {
      const tableRired::Champs champs5{{QStringLiteral("idm"), _idm},
                                       {QStringLiteral("id_suc"), _idSuc},
                                       {QStringLiteral("table_iu"), _idTable},
                                       {QStringLiteral("categorie"), categorie}};
      const QJsonObject r = co_await tableRired::appeler(QStringLiteral("get_ventes_by_categorie"), champs5);
      if (!self) co_return;
      const Rows lignes = tableRired::lignes(r);
      if (lignes.isEmpty()) {
        message(QStringLiteral("Aucune commande ") + titre, 2000);
        co_return;
      }
      constructeur = [c, lignes, titre](FormatPdf f) -> QCoro::Task<QByteArray> {
        const QByteArray pdf = ticketsRestaurant::pdfTicketTable(
            ticketsRestaurant::ticketTableEnLigne(lignes, EnteteTicket::depuisPreferences(c)), titre, f,
            true);
        co_return pdf;
      };
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      *imprime = ticketsRestaurant::lireTicketTable(*db, categorie, EnteteTicket::depuisPreferences(c),
                                                    preference::texte(QStringLiteral("idm")),
                                                    preference::texte(QStringLiteral("idsuc")), c.table);
      // As on the server's path: nothing to send to the kitchen prints no blank ticket.
      if (imprime->rangees.isEmpty()) {
        message(QStringLiteral("Aucune commande ") + titre, 2000);
        co_return;
      }
      constructeur = [imprime, titre](FormatPdf f) -> QCoro::Task<QByteArray> {
        const QByteArray pdf = ticketsRestaurant::pdfTicketTable(*imprime, titre, f, false);
        co_return pdf;
      };
    }
    const bool fait = co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::recu);
    if (!self) co_return;
    if (fait && enLigne) {
      try {
        const tableRired::Champs champs6{{QStringLiteral("idm"), _idm},
                                         {QStringLiteral("id_suc"), _idSuc},
                                         {QStringLiteral("table_iu"), _idTable},
                                         {QStringLiteral("categorie"), categorie}};
        co_await tableRired::appeler(QStringLiteral("update_print_rired"), champs6);
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("update_print_rired (online) : ") + texteErreur(e);
      }
    } else if (fait) {
      try {
        auto& db = DatabaseService::instance();
        db.transaction([&](Executor& t) { ticketsRestaurant::marquerTicketTable(t, *imprime); });
      } catch (const std::exception& e) {
        message(QStringLiteral("Erreur de mis à jour table ventes ") + texteErreur(e), 4000, true);
      }
    }
    if (!self) co_return;
    if (!enLigne) {
      QList<qint64> ids;
      for (const Row& p : _produitsFiltres) ids << p.value(QStringLiteral("id")).toLongLong();
      co_await chargerStatsVentesPourIds(ids);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Ticket non imprimé : ") + texteErreur(e);
  }
  if (self) Q_EMIT operationTerminee();
}
