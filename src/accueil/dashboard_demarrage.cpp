#include "accueil/dashboard_demarrage.h"

#include <QDebug>
#include <QSet>

#include "auth/permissions_utilisateur.h"
#include "core/executor.h"
#include "core/migration_service.h"
#include "core/sector_terms.h"

namespace dashboardDemarrage {

QString cibleSecteur(const QString& role, const QString& secteur, const QString& hotelAncienneConfig) {
  if (role == QStringLiteral("PRESENCE")) return QStringLiteral("PresenceQrScreen");
  if (role == QStringLiteral("PRESENCE_CARTE") && isEcoleSector(secteur))
    return QStringLiteral("PresenceCartesScreen");
  static const QList<QPair<QString, QString>> exacts = {
      {QStringLiteral("EPARGNE ET CREDIT"), QStringLiteral("DashboardPage")},
      {QStringLiteral("ONG"), QStringLiteral("DashboardPage")},
      {QStringLiteral("TRANSPORT ET LOGISTIQUE"), QStringLiteral("TransportLogistiqueDashboard")},
      {QStringLiteral("CHANGE ET MOBILE MONEY"), QStringLiteral("DashboardMobileMoney")},
      {QStringLiteral("DorvelBank"), QStringLiteral("DashboardCoopecScreen")},
      {QStringLiteral("SERVICE ABONNEMENT"), QStringLiteral("DashboardServiceAbonnement")},
      {QStringLiteral("LOCATION BUS AUX ENTREPRISES"), QStringLiteral("DashboardBusScreen")},
      {QStringLiteral("SALLE DE SPORT"), QStringLiteral("DashboardSalleSportScreen")},
      {QStringLiteral("EPARGNE A LA CARTE"), QStringLiteral("DashboardEpargneCarteScreen")},
      {QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"), QStringLiteral("DashboardTaxesScreen")},
      {QStringLiteral("PARKING"), QStringLiteral("DashboardParkingScreen")},
  };
  for (const auto& [s, ecran] : exacts)
    if (secteur == s) return ecran;
  // A rental firm's own home is the goods board's dashboard, never the hotel's.
  const bool location = secteur.trimmed().toUpper() == QLatin1String("LOCATION DES BIENS");
  if (isHotelSector(secteur) && !location && hotelAncienneConfig != QStringLiteral("oui"))
    return QStringLiteral("HotelDashboard");
  return {};
}

bool inviteCategoriesPour(const QString& role, const QString& secteur, const QString& hotelAncienneConfig) {
  return !isEcoleSector(secteur) && !secteurMedical(secteur) &&
         cibleSecteur(role, secteur, hotelAncienneConfig).isEmpty();
}

void insertDefaultComptes(Executor& db, const QString& idm) {
  static const QStringList comptes = {QStringLiteral("Cash"),         QStringLiteral("Carte bancaire"),
                                      QStringLiteral("MPESA"),        QStringLiteral("Orange Money"),
                                      QStringLiteral("Airtel Money"), QStringLiteral("AfriMoney")};
  for (const QString& c : comptes) {
    try {
      if (!db.rawQuery(QStringLiteral("SELECT 1 FROM compte_tresorerie WHERE compte = ? AND idm = ? LIMIT 1"),
                       {c, idm})
               .isEmpty())
        continue;
      db.insert(QStringLiteral("compte_tresorerie"),
                {{QStringLiteral("compte"), c}, {QStringLiteral("idm"), idm}, {QStringLiteral("status"), 0}});
    } catch (const std::exception& e) {
      qWarning().noquote() << "_insertDefaultComptes:" << c << e.what();
    }
  }
}

void insertDefaultUnites(Executor& db, const QString& idm) {
  for (const QString& u : {QStringLiteral("KG"), QStringLiteral("PIECES")}) {
    try {
      if (!db.rawQuery(QStringLiteral("SELECT 1 FROM unite_mesure WHERE unite = ? LIMIT 1"), {u}).isEmpty())
        continue;
      db.insert(QStringLiteral("unite_mesure"), {{QStringLiteral("unite"), u},
                                                 {QStringLiteral("contenant"), QStringLiteral("Cartons")},
                                                 {QStringLiteral("idm"), idm.isEmpty() ? QVariant() : idm},
                                                 {QStringLiteral("status"), 0}});
    } catch (const std::exception& e) {
      qWarning().noquote() << "_insertDefaultUnites:" << u << e.what();
    }
  }
}

bool categoriesVides(Executor& db) {
  try {
    return db.rawQuery(QStringLiteral("SELECT 1 FROM categories LIMIT 1")).isEmpty();
  } catch (const std::exception& e) {
    qWarning().noquote() << "initiateCategorie:" << e.what();
    return false;
  }
}

namespace {
struct ColonneAjout {
  QString nom;
  QString type;
  QString defaut;  // SQL text after the type, empty for none
};

// One read of the table's columns, so a return home on an up-to-date base issues no ALTER.
void ajouterManquantes(Executor& db, const QString& table, const QList<ColonneAjout>& colonnes) {
  QSet<QString> presentes;
  try {
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
      presentes.insert(c.value(QStringLiteral("name")).toString());
  } catch (const std::exception&) {
    return;
  }
  if (presentes.isEmpty()) return;  // no such table
  for (const ColonneAjout& c : colonnes)
    if (!presentes.contains(c.nom))
      MigrationService::addColumnIfNotExists(db, table, c.nom, c.type, c.defaut);
}

QString defautTexte(const QString& v) { return QStringLiteral(" DEFAULT '") + v + QLatin1Char('\''); }
}  // namespace

void modifierTableSoins(Executor& db) {
  QList<ColonneAjout> soins = {
      {QStringLiteral("voir_vente_jour"), QStringLiteral("TEXT"), defautTexte("non")},
      {QStringLiteral("ajouter_stock"), QStringLiteral("TEXT"), defautTexte("non")},
      {QStringLiteral("ajouter_produit"), QStringLiteral("TEXT"), defautTexte("non")},
      {QStringLiteral("acces_caisse"), QStringLiteral("TEXT"), defautTexte("non")},
      {QStringLiteral("faire_vente"), QStringLiteral("TEXT"), defautTexte("oui")}};
  for (const PermEpargneDef& p : permissions::flagsEpargne())
    soins.append({p.key, QStringLiteral("TEXT"), defautTexte(p.defaut)});
  ajouterManquantes(db, QStringLiteral("login"), soins);
}

void ajouterColonnes(Executor& db, const QString& email, const QString& nom) {
  modifierTableSoins(db);

  const QString T = QStringLiteral("TEXT"), R = QStringLiteral("REAL");
  ajouterManquantes(db, QStringLiteral("produits"),
                    {{QStringLiteral("unite_base"), T, {}},
                     {QStringLiteral("unite_gros"), T, {}},
                     {QStringLiteral("qte_par_gros"), R, {}}});
  ajouterManquantes(db, QStringLiteral("entre_sorties"),
                    {{QStringLiteral("type_entree"), T, {}},
                     {QStringLiteral("numero_facture"), T, {}},
                     {QStringLiteral("fournisseur"), T, {}},
                     {QStringLiteral("qte_gros"), R, {}},
                     {QStringLiteral("qte_par_gros"), R, {}},
                     {QStringLiteral("qte_detail"), R, {}},
                     {QStringLiteral("date_expiration"), T, {}},
                     {QStringLiteral("numero_lot"), T, {}}});
  ajouterManquantes(db, QStringLiteral("ventes"),
                    {{QStringLiteral("unite_vente"), T, {}},
                     {QStringLiteral("qte_vente"), R, {}},
                     {QStringLiteral("qte_par_gros"), R, {}},
                     {QStringLiteral("date_expiration"), T, {}},
                     {QStringLiteral("numero_lot"), T, {}},
                     {QStringLiteral("pv_gros"), R, {}}});
  ajouterManquantes(db, QStringLiteral("journaliers"),
                    {{QStringLiteral("mode_paiement"), T, {}},
                     {QStringLiteral("iduser"), T, {}},
                     {QStringLiteral("user"), T, {}}});

  try {
    db.execute(QStringLiteral(
        "UPDATE journaliers SET mode_paiement = 'Cash' WHERE mode_paiement IS NULL OR mode_paiement = ''"));
    if (!email.isEmpty())
      db.execute(QStringLiteral("UPDATE journaliers SET iduser = ? WHERE iduser IS NULL OR iduser = ''"),
                 {email});
    if (!nom.isEmpty())
      db.execute(QStringLiteral("UPDATE journaliers SET user = ? WHERE user IS NULL OR user = ''"), {nom});
  } catch (const std::exception& e) {
    qWarning().noquote() << "ajouterColonnesJournalisers:" << e.what();
  }
}

}  // namespace dashboardDemarrage
