#include "secteurs/transport/location_bus_sql.h"

#include <algorithm>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/motif_like.h"

namespace locationBusSql {
namespace {
int compter(Executor& ex, const QString& table, const PorteeLocationBus& p) {
  const Rows r = ex.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + verifierIdentifiant(table) +
                                 QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ?"),
                             {p.idm, p.idSuc});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

// Groups as SQL gives them, in the order their currency was first met.
TotauxDevises totaux(const Rows& groupes) {
  TotauxDevises t;
  for (const Row& g : groupes) {
    const QString devise = g.value(QStringLiteral("devise")).toString();
    const QVariant somme = g.value(QStringLiteral("total"));
    if (devise.isEmpty() || somme.isNull())
      throw ErreurMeruva(QStringLiteral("Total sans devise ou sans montant"));
    t.append({devise, somme.toDouble()});
  }
  return t;
}

const QString kColonnesLigne =
    QStringLiteral("SELECT produit, qte, pv, devise, tot_pv, date_operation, heure FROM ");
}  // namespace

int compterServices(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return compter(ex, t.produits, p);
}
int compterBus(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return compter(ex, t.bus, p);
}
int compterClients(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return compter(ex, t.clients, p);
}

TotauxDevises entreesMois(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                          const QString& debut, const QString& fin) {
  return totaux(ex.rawQuery(
      QStringLiteral("SELECT devise, SUM(tot_pv) AS total FROM ") + verifierIdentifiant(t.ventes) +
          QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '0' AND substr(date_operation, 1, 10) "
                         "BETWEEN ? AND ? GROUP BY devise ORDER BY MIN(id)"),
      {p.idm, p.idSuc, debut, fin}));
}

TotauxDevises depensesMois(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                           const QString& debut, const QString& fin) {
  return totaux(ex.rawQuery(
      QStringLiteral("SELECT devise, SUM(montant) AS total FROM ") + verifierIdentifiant(t.depenses) +
          QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '0' AND substr(date_operation, 1, 10) "
                         "BETWEEN ? AND ? GROUP BY devise ORDER BY MIN(id)"),
      {p.idm, p.idSuc, debut, fin}));
}

FacturesLocation factures(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  FacturesLocation f;
  f.lignes =
      ex.rawQuery(QStringLiteral("SELECT id, produit, client, id_produit, devise, tot_pv, date_operation, "
                                 "heure FROM ") +
                      verifierIdentifiant(t.ventes) +
                      QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '6' "
                                     "ORDER BY date_operation DESC, heure DESC"),
                  {p.idm, p.idSuc});
  // Summed in the order met, newest line first, as the list reads.
  for (const Row& l : f.lignes) {
    const QString devise = l.value(QStringLiteral("devise")).toString();
    const double montant = l.value(QStringLiteral("tot_pv")).toDouble();
    auto it =
        std::find_if(f.totaux.begin(), f.totaux.end(), [&](const auto& e) { return e.first == devise; });
    if (it == f.totaux.end())
      f.totaux.append({devise, montant});
    else
      it->second += montant;
  }
  return f;
}

int supprimerFacture(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p, qint64 id) {
  // The line id alone could name another firm's line.
  return ex.rawUpdate(
      QStringLiteral("UPDATE ") + verifierIdentifiant(t.ventes) +
          QStringLiteral(" SET status = '1', etat = 'no' WHERE id = ? AND idm = ? AND id_suc = ?"),
      {id, p.idm, p.idSuc});
}

Rows ventesClient(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                  const QString& iuClient, const QString& nomClient) {
  if (iuClient.isEmpty())
    return ex.rawQuery(kColonnesLigne + verifierIdentifiant(t.ventes) +
                           QStringLiteral(" WHERE COALESCE(id_produit, '') = '' AND COALESCE(client, '') = ? "
                                          "AND idm = ? AND id_suc = ? AND status = '6'"),
                       {nomClient, p.idm, p.idSuc});
  return ex.rawQuery(kColonnesLigne + verifierIdentifiant(t.ventes) +
                         QStringLiteral(" WHERE id_produit = ? AND idm = ? AND id_suc = ? AND status = '6'"),
                     {iuClient, p.idm, p.idSuc});
}

std::optional<Row> clientParIu(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                               const QString& iu) {
  const Rows r =
      ex.rawQuery(QStringLiteral("SELECT client, adresse, tel FROM ") + verifierIdentifiant(t.clients) +
                      QStringLiteral(" WHERE iu = ? AND idm = ? LIMIT 1"),
                  {iu, p.idm});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

int encaisserClient(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                    const QString& iuClient, const QString& facture, const QString& datePaie,
                    const QString& nomClient) {
  if (iuClient.isEmpty())
    return ex.rawUpdate(QStringLiteral("UPDATE ") + verifierIdentifiant(t.ventes) +
                            QStringLiteral(" SET status = '0', facture = ?, date_expiration = ?, etat = 'no' "
                                           "WHERE COALESCE(id_produit, '') = '' AND COALESCE(client, '') = ? "
                                           "AND idm = ? AND id_suc = ? AND status = '6'"),
                        {facture, datePaie, nomClient, p.idm, p.idSuc});
  return ex.rawUpdate(QStringLiteral("UPDATE ") + verifierIdentifiant(t.ventes) +
                          QStringLiteral(" SET status = '0', facture = ?, date_expiration = ?, etat = 'no' "
                                         "WHERE id_produit = ? AND idm = ? AND id_suc = ? AND status = '6'"),
                      {facture, datePaie, iuClient, p.idm, p.idSuc});
}

Rows ventesFacture(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                   const QString& facture) {
  return ex.rawQuery(kColonnesLigne + verifierIdentifiant(t.ventes) +
                         QStringLiteral(" WHERE facture = ? AND idm = ? AND id_suc = ?"),
                     {facture, p.idm, p.idSuc});
}

Rows facturesPayees(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                    const QString& debut, const QString& fin, const QString& recherche, int decalage,
                    int limite) {
  QString where =
      QStringLiteral("idm = ? AND id_suc = ? AND status = '0' AND facture IS NOT NULL AND facture != ''");
  QVariantList args{p.idm, p.idSuc};
  if (!debut.isEmpty() && !fin.isEmpty()) {
    where += QStringLiteral(" AND date(date_expiration) BETWEEN ? AND ?");
    args << debut << fin;
  }
  if (!recherche.isEmpty()) {
    where += QStringLiteral(" AND facture LIKE ?") + QLatin1String(motifLike::kEchappement);
    args << motifLike::contient(recherche);
  }
  args << limite << decalage;
  // The lines of one collection share its date: grouped by it too, a page walks idx_ventes_payees
  // backwards and stops once full, instead of grouping and sorting the branch's every invoice.
  return ex.rawQuery(QStringLiteral("SELECT facture, client, SUM(tot_pv) as total, devise, date_expiration, "
                                    "id_produit AS client_iu FROM ") +
                         verifierIdentifiant(t.ventes) + QStringLiteral(" WHERE ") + where +
                         QStringLiteral(" GROUP BY date_expiration, facture, client, devise ORDER BY "
                                        "date_expiration DESC, facture DESC, client DESC, devise DESC "
                                        "LIMIT ? OFFSET ?"),
                     args);
}

int supprimerFacturePayee(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                          const QString& facture) {
  return ex.rawUpdate(
      QStringLiteral("UPDATE ") + verifierIdentifiant(t.ventes) +
          QStringLiteral(" SET status = '1', etat = 'no' WHERE facture = ? AND idm = ? AND id_suc = ?"),
      {facture, p.idm, p.idSuc});
}

qint64 ajouterOperation(Executor& ex, const TablesLocationBus& t, const Row& ligne) {
  return ex.insert(t.ventes, ligne);
}

QStringList chercherClients(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                            const QString& texte) {
  QStringList noms;
  if (texte.isEmpty()) return noms;
  for (const Row& r :
       ex.rawQuery(QStringLiteral("SELECT client FROM ") + verifierIdentifiant(t.clients) +
                       QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? AND client LIKE ?") +
                       QLatin1String(motifLike::kEchappement) + QStringLiteral(" ORDER BY id"),
                   {p.idm, p.idSuc, motifLike::contient(texte)}))
    noms << r.value(QStringLiteral("client")).toString();
  return noms;
}

std::optional<QString> iuClientParNom(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p,
                                      const QString& nom) {
  const Rows r =
      ex.rawQuery(QStringLiteral("SELECT iu FROM ") + verifierIdentifiant(t.clients) +
                      QStringLiteral(" WHERE client = ? AND status = '0' AND idm = ? AND id_suc = ? "
                                     "ORDER BY id LIMIT 1"),
                  {nom, p.idm, p.idSuc});
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("iu")).toString();
}

Rows busVivants(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return ex.rawQuery(QStringLiteral("SELECT id, immatriculation, marque, modele, nb_places, iu FROM ") +
                         verifierIdentifiant(t.bus) +
                         QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY id"),
                     {p.idm, p.idSuc});
}

Rows produitsVivants(Executor& ex, const TablesLocationBus& t, const PorteeLocationBus& p) {
  return ex.rawQuery(QStringLiteral("SELECT produit, pv, devise, barcode, id_categorie FROM ") +
                         verifierIdentifiant(t.produits) +
                         QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY id"),
                     {p.idm, p.idSuc});
}
}  // namespace locationBusSql
