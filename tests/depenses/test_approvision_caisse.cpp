#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "depenses/approvision_caisse.h"
#include "depenses/depense_ligne.h"
#include "depenses/entree_caisse_documents.h"
#include "depenses/entree_caisse_envoi.h"
#include "depenses_fixture.h"
#include "serveur_essai/endpoint_approvision_caisse.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "tresorerie/payment_mode_service.h"

namespace ac = approvisionCaisse;
namespace ece = entreeCaisseEnvoi;
namespace ecd = entreeCaisseDocuments;

namespace {
// The base fixture stops the clock on 20 March 2024 and signs in firm M1, branch S1; the default
// rows below take that day, firm and branch, so a test changes only the field that should keep a
// row out.
class ApprovisionCaisseTest : public DepensesTest {
 protected:
  // Both labels derive from `iu`, so "N2" gives "Versement N2" and a search on the number finds
  // that one row. There is no `etat` here: inserer adds it when seeding, and a local
  // ac::enregistrer leaves 'no'.
  static Row entree(const QString& iu, double montant, const QString& devise = QStringLiteral("FC"),
                    const QString& date = QStringLiteral("2024-03-20")) {
    return {{QStringLiteral("date_operation"), date},
            {QStringLiteral("montant"), montant},
            {QStringLiteral("devise"), devise},
            {QStringLiteral("caisse"), QStringLiteral("caisse@exemple.cd")},
            {QStringLiteral("nom_caissier"), QStringLiteral("Awa")},
            {QStringLiteral("provenance"), QStringLiteral("Entrée")},
            {QStringLiteral("libelle"), QStringLiteral("Versement ") + iu},
            {QStringLiteral("nom_provenance"), QStringLiteral("Versement ") + iu},
            {QStringLiteral("idm"), QStringLiteral("M1")},
            {QStringLiteral("id_suc"), QStringLiteral("S1")},
            {QStringLiteral("client"), QString()},
            {QStringLiteral("iu"), iu},
            {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
            {QStringLiteral("status"), QStringLiteral("0")}};
  }
  // Writes to the table directly, without the customer row that ac::enregistrer adds. The default
  // 'ok' stands for an entry already sent.
  static void inserer(const Row& r, const QString& etat = QStringLiteral("ok")) {
    Row l = r;
    l.insert(QStringLiteral("etat"), etat);
    semis().insert(ac::kTable, l);
  }
  static QString etat(const QString& table, const QString& iu) {
    // A table name cannot be a bound parameter, hence the concatenation; the key is bound.
    return valeur(QStringLiteral("SELECT etat FROM ") + table + QStringLiteral(" WHERE iu = ?"), {iu})
        .toString();
  }
  // Keeps the order of the rows, as some tests check the sorting through it.
  static QStringList ius(const Rows& r) {
    QStringList l;
    for (const Row& x : r) l << x.value(QStringLiteral("iu")).toString();
    return l;
  }
  static QStringList ius(const QList<EntreeCaisse>& entrees) {
    QStringList l;
    for (const EntreeCaisse& e : entrees) l << e.iu;
    return l;
  }
  // The bound values follow the SQL columns (date, iu, status, etat), while the parameters take
  // `etatSolde` before `status`; mixing them up would still insert a row, only with the two states
  // swapped.
  static void solde(const QString& iu, const QString& date, const QString& etatSolde,
                    const QString& status = QStringLiteral("0")) {
    semis().execute(
        QStringLiteral("INSERT INTO solde_caisse (montant, devise, caisse, date_operation, idm, id_suc, iu, "
                       "status, etat, mode_paiement) VALUES (100, 'USD', 'caisse@exemple.cd', ?, 'M1', "
                       "'S1', ?, ?, ?, 'Cash')"),
        {date, iu, status, etatSolde});
  }
};

// Two separate steps are at work: the migration adds the payment account and fills it, the upkeep
// copies `libelle` into `nom_provenance`. Each is run twice, the second time to show that it no
// longer rewrites rows.
TEST_F(ApprovisionCaisseTest, SchemaFillsTheNewColumnOnceAndUpkeepCopiesLabelsOncePerDevice) {
  // The fixture's database is already migrated, so its table has to go before the old layout can
  // take its place.
  semis(base()).execute(QStringLiteral("DROP TABLE approvisionner_caisse"));
  // A legacy table without the payment account.
  semis(base()).execute(QStringLiteral(
      "CREATE TABLE approvisionner_caisse (id INTEGER PRIMARY KEY AUTOINCREMENT, date_operation TEXT, "
      "montant REAL, "
      "devise TEXT, caisse TEXT, nom_caissier TEXT, provenance TEXT, nom_provenance TEXT, libelle TEXT, idm "
      "TEXT, "
      "id_suc TEXT, client TEXT, iu TEXT, status TEXT, etat TEXT, sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"));
  semis().execute(
      QStringLiteral("INSERT INTO approvisionner_caisse (iu, libelle, nom_provenance, etat, idm) VALUES "
                     "('L1', 'Apport', 'ancien', 'ok', 'M1'), ('L2', 'Autre firme', NULL, 'ok', 'M9')"));
  etapeSeule(MigrationV122(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  ac::entretenir();
  EXPECT_EQ(
      valeur(QStringLiteral("SELECT mode_paiement FROM approvisionner_caisse WHERE iu = 'L1'")).toString(),
      QStringLiteral("Cash"));
  // L1 was seeded 'ok': being given an account makes it due for upload again.
  EXPECT_EQ(etat(ac::kTable, QStringLiteral("L1")), QStringLiteral("no"));
  // Every firm's rows get the copy, and the copy leaves the sync state alone.
  semis().execute(QStringLiteral("UPDATE approvisionner_caisse SET etat = 'ok'"));
  EXPECT_EQ(
      valeur(QStringLiteral("SELECT nom_provenance FROM approvisionner_caisse WHERE iu = 'L2'")).toString(),
      QStringLiteral("Autre firme"));
  // This preference remembers that the copy is done on this device; L3, added later with two
  // different labels, is left alone by the second pass.
  EXPECT_TRUE(PreferencesStore::instance().getBool(QStringLiteral("rename_libelle")).value_or(false));
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('solde_caisse') WHERE name = "
                                  "'mode_paiement'")),
            1);

  // Later openings change nothing: an empty account stays empty, differing labels stay apart.
  semis().execute(
      QStringLiteral("INSERT INTO approvisionner_caisse (iu, libelle, nom_provenance, mode_paiement, "
                     "etat) VALUES ('L3', 'serveur', 'autre', '', 'ok')"));
  etapeSeule(MigrationV122(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  ac::entretenir();
  EXPECT_EQ(
      valeur(QStringLiteral("SELECT mode_paiement FROM approvisionner_caisse WHERE iu = 'L3'")).toString(),
      QString());
  EXPECT_EQ(
      valeur(QStringLiteral("SELECT nom_provenance FROM approvisionner_caisse WHERE iu = 'L3'")).toString(),
      QStringLiteral("autre"));
  // Every row was 'ok' before the second pass, L3 included, so a single 'no' here would mean a row
  // rewritten and sent again at each opening.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM approvisionner_caisse WHERE etat <> 'ok'")), 0);
}

TEST_F(ApprovisionCaisseTest, VoucherNumbersAndTheSearchReadAmountsInTheirPlainForm) {
  const QString n = depenseLigne::numeroBon();
  // The prefix is the fixed clock down to the second: 2024-03-20 11:00:00 gives the 14 digits
  // 20240320110000.
  EXPECT_TRUE(n.startsWith(QStringLiteral("20240320110000"))) << n.toStdString();
  EXPECT_GT(n.size(), 14);
  // With the clock stopped, only what follows the 14 digits can tell two vouchers of the same
  // second apart.
  EXPECT_NE(n, depenseLigne::numeroBon());

  const Row r = entree(QStringLiteral("A"), 1500.0, QStringLiteral("USD"));
  // The plain form has a decimal point, no thousands separator and at least one decimal, so both
  // "1500" and "1500.0" are found in it.
  EXPECT_EQ(ac::montantBrut(1500.0), QStringLiteral("1500.0"));
  EXPECT_EQ(ac::montantBrut(12.5), QStringLiteral("12.5"));
  for (const char* trouve : {"1500", "1500.0", "usd", "2024-03", "versement a"})
    EXPECT_TRUE(ac::correspond(ac::entreeDe(r), QString::fromUtf8(trouve))) << trouve;
  // "1 500,00" is how the card shows it, not what the search reads; no match across two fields.
  for (const char* absent : {"1 500", "a2024", "fc"})
    EXPECT_FALSE(ac::correspond(ac::entreeDe(r), QString::fromUtf8(absent))) << absent;
}

TEST_F(ApprovisionCaisseTest, LocalSaveWritesTheRowAndANewCustomerWithItsOwnKeyDeletionMarksIt) {
  const ContexteApprovision ctx = ContexteApprovision::lire();
  Row a = entree(QStringLiteral("N1"), 250);
  a.insert(QStringLiteral("client"), QStringLiteral("Mme Bahati"));
  a.insert(QStringLiteral("num_facture"), QStringLiteral("F-77"));
  Row b = entree(QStringLiteral("N2"), 300);
  b.insert(QStringLiteral("client"), QStringLiteral("M. Zawadi"));
  Row c = entree(QStringLiteral("N3"), 10);
  c.insert(QStringLiteral("client"), QStringLiteral("Mme Bahati"));
  // N1 and N3 name the same customer, so three saves must leave two customer rows, not three.
  for (const Row& r : {a, b, c}) attendre(ac::enregistrer(ctx, r));

  EXPECT_EQ(etat(ac::kTable, QStringLiteral("N1")), QStringLiteral("no"));
  const Rows clients = base().rawQuery(QStringLiteral(
      "SELECT client, iu, status FROM clients WHERE idm = 'M1' AND id_suc = 'S1' ORDER BY id"));
  ASSERT_EQ(clients.size(), 2);
  EXPECT_NE(clients[0].value(QStringLiteral("iu")).toString(),
            clients[1].value(QStringLiteral("iu")).toString());
  // A key shared by several customers, such as this placeholder, would make them one and the same
  // wherever rows are matched by `iu`.
  EXPECT_NE(clients[0].value(QStringLiteral("iu")).toString(), QStringLiteral("inconnu"));
  EXPECT_EQ(ius(attendre(ac::_fetchApprovisionnements(ctx))).size(), 3);
  EXPECT_EQ(attendre(ac::_searchClients(QStringLiteral("Bah"))), QStringList{QStringLiteral("Mme Bahati")});
  EXPECT_EQ(attendre(ac::_searchProvenances(QStringLiteral("N2"))),
            QStringList{QStringLiteral("Versement N2")});
  // An empty search offers nothing rather than the whole customer list.
  EXPECT_TRUE(attendre(ac::_searchClients(QString())).isEmpty());

  // Marks all rows as sent first, so that the 'no' read after the deletion can only come from the
  // deletion.
  semis().execute(QStringLiteral("UPDATE approvisionner_caisse SET etat = 'ok'"));
  const qint64 id =
      valeur(QStringLiteral("SELECT id FROM approvisionner_caisse WHERE iu = 'N2'")).toLongLong();
  // Deletion goes by the local `id`, not by the voucher number, and keeps the row: `status`
  // becomes '1' and `etat` 'no', which lets the deletion itself be uploaded.
  attendre(ac::supprimer(ctx, id));
  EXPECT_EQ(valeur(QStringLiteral("SELECT status FROM approvisionner_caisse WHERE iu = 'N2'")).toString(),
            QStringLiteral("1"));
  EXPECT_EQ(etat(ac::kTable, QStringLiteral("N2")), QStringLiteral("no"));
  // Both of the same day: the last recorded first, as the page always listed them.
  EXPECT_EQ(ius(attendre(ac::_fetchApprovisionnements(ctx))),
            (QStringList{QStringLiteral("N3"), QStringLiteral("N1")}));
  // A deleted entry's number stays taken.
  EXPECT_TRUE(ac::numeroExiste(QStringLiteral("N2")));
  EXPECT_FALSE(ac::numeroExiste(QStringLiteral("N9")));

  // Local lists fall back to the fixed categories and "Cash".
  EXPECT_EQ(attendre(ac::_loadLibelles(ctx)), ac::categoriesLocales());
  EXPECT_EQ(attendre(ac::chargerModesPaiement(ctx)), QStringList{QStringLiteral("Cash")});
  base().execute(
      QStringLiteral("INSERT INTO compte_tresorerie (compte, idm, status) VALUES ('Banque', 'M1', '0')"));
  // The firm's own account replaces the "Cash" fallback instead of joining it.
  EXPECT_EQ(attendre(ac::chargerModesPaiement(ctx)), QStringList{QStringLiteral("Banque")});
}

TEST_F(ApprovisionCaisseTest, TheEightOnlineActionsGoThroughTheServerAndItsFailuresCarryTheirMessage) {
  // Comes before lire(), since the context keeps the online state it found when it was read.
  enLigne(true);
  const ContexteApprovision ctx = ContexteApprovision::lire();
  ASSERT_TRUE(ctx.online);
  approvision_essai::ajouterCompte(serveurEssai(), QStringLiteral("M1"), QStringLiteral("Caisse USD"));
  Row r = entree(QStringLiteral("W1"), 1500.5, QStringLiteral("USD"));
  r.insert(QStringLiteral("client"), QStringLiteral("Mme Bahati"));
  attendre(ac::enregistrer(ctx, r));
  attendre(ac::enregistrer(ctx, entree(QStringLiteral("W2"), 20)));
  // Online, the customer stays on the server's side.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM clients")), 0);
  // An online save leaves no local copy, so whatever is listed below comes from the server.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM approvisionner_caisse")), 0);

  const QList<EntreeCaisse> lignes = attendre(ac::_fetchApprovisionnements(ctx));
  ASSERT_EQ(lignes.size(), 2);
  // Picks W1 by its number, as the order of two entries of the same day is not what is checked
  // here.
  const Row w1 = ac::ligneDe(lignes[0].iu == QStringLiteral("W1") ? lignes[0] : lignes[1]);
  // The amount must arrive as a number, not as text.
  EXPECT_EQ(w1.value(QStringLiteral("montant")).typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(w1.value(QStringLiteral("montant")).toDouble(), 1500.5);
  // supprimer needs this identifier further down; zero would mean that the server's answer lost
  // it.
  EXPECT_NE(w1.value(QStringLiteral("id")).toLongLong(), 0);
  // The firm's payment accounts, the ones every cash screen offers online.
  QStringList offerts = PaymentModeService::defauts();
  // Online, the server's account comes after the default modes, whereas the local list holds the
  // firm's accounts alone.
  offerts << QStringLiteral("Caisse USD");
  EXPECT_EQ(attendre(ac::chargerModesPaiement(ctx)), offerts);
  EXPECT_EQ(attendre(ac::_loadLibelles(ctx)).size(), 3);
  // Found although the local customer table is empty, and in spite of the lower case.
  EXPECT_EQ(attendre(ac::_searchClients(QStringLiteral("bah"))), QStringList{QStringLiteral("Mme Bahati")});
  EXPECT_EQ(attendre(ac::_searchProvenances(QStringLiteral("W2"))),
            QStringList{QStringLiteral("Versement W2")});
  // The same day at both ends covers that whole day: the bounds are inclusive.
  const Rows rapport = attendre(
      ecd::lireEnLigne(QDate(2024, 3, 20), QDate(2024, 3, 20), QStringLiteral("M1"), QStringLiteral("S1")));
  EXPECT_EQ(ius(rapport).size(), 2);
  attendre(ac::supprimer(ctx, w1.value(QStringLiteral("id")).toLongLong()));
  EXPECT_EQ(attendre(ac::_fetchApprovisionnements(ctx)).size(), 1);
  // W1 was saved first, so it is the server's first row: deleted there means marked '1', not
  // removed.
  const Row posee = approvision_essai::entrees(serveurEssai()).value(0);
  EXPECT_EQ(posee.value(QStringLiteral("status")).toString(), QStringLiteral("1"));

  // A number already live on the server is refused with its message; 500, non-JSON answers fail.
  const auto echec = [&](auto tache) -> QString {
    // The task type is left open because the calls return different results. Only the error text
    // matters here.
    try {
      attendre(std::move(tache));
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    // Reached when nothing was thrown; the text then differs from any expected message, and the
    // failed comparison says why.
    return QStringLiteral("(aucune erreur)");
  };
  // W2 rather than W1, which was deleted above and is no longer a live number.
  EXPECT_EQ(echec(ac::enregistrer(ctx, entree(QStringLiteral("W2"), 5))),
            QStringLiteral("Numéro de bon déjà utilisé"));
  const QString chemin = ac::kChemin;
  serveurEssai().setComportement(chemin, {0, 500, QByteArrayLiteral("panne")});
  EXPECT_EQ(echec(ac::_fetchApprovisionnements(ctx)), QStringLiteral("HTTP 500"));
  // This answer replaces the 500 and stays in force for the calls below: lists and suggestions go
  // through the same path, so they meet it too.
  serveurEssai().setComportement(chemin, {0, 200, QByteArrayLiteral("<html>")});
  EXPECT_EQ(echec(ac::_fetchApprovisionnements(ctx)), QStringLiteral("Erreur API"));
  // The lists fall back, the suggestions offer nothing, on the same failure.
  EXPECT_EQ(attendre(ac::_loadLibelles(ctx)), ac::categoriesLocales());
  EXPECT_EQ(attendre(ac::chargerModesPaiement(ctx)), QStringList{QStringLiteral("Cash")});
  EXPECT_TRUE(attendre(ac::_searchClients(QStringLiteral("bah"))).isEmpty());
}

TEST_F(ApprovisionCaisseTest, TheDaysUploadsSendEveryEntryOfTheDayAndOnlyUnsentBalancesAndMarkThem) {
  // Of the five entries, J1, J2 and J3 must leave: already sent, deleted or rejected, none of that
  // holds an entry back. HIER is a day too early and S2 belongs to another branch.
  inserer(entree(QStringLiteral("J1"), 10), QStringLiteral("ok"));
  Row supprimee = entree(QStringLiteral("J2"), 20);
  supprimee.insert(QStringLiteral("status"), QStringLiteral("1"));
  inserer(supprimee, QStringLiteral("no"));
  inserer(entree(QStringLiteral("J3"), 30), QStringLiteral("rejete"));
  inserer(entree(QStringLiteral("HIER"), 40, QStringLiteral("FC"), QStringLiteral("2024-03-19")),
          QStringLiteral("no"));
  Row autre = entree(QStringLiteral("S2"), 50);
  autre.insert(QStringLiteral("id_suc"), QStringLiteral("S2"));
  inserer(autre, QStringLiteral("no"));
  // Balances do look at `etat`: B1 is due, B2 has already gone, and B3, though unsent, is dated
  // outside the day.
  solde(QStringLiteral("B1"), QStringLiteral("2024-03-20"), QStringLiteral("no"));
  solde(QStringLiteral("B2"), QStringLiteral("2024-03-20"), QStringLiteral("ok"));
  solde(QStringLiteral("B3"), QStringLiteral("2024-03-18"), QStringLiteral("no"), QStringLiteral("1"));

  const QDate j(2024, 3, 20);
  const ResultatEnvoiManuel r = attendre(ece::envoiEntreecaisse(j, j));
  EXPECT_TRUE(r.envoye());
  EXPECT_EQ(ece::messageEntrees(r), QStringLiteral("Entrées caisse synchronisées avec succès !"));
  const QList<RequeteHttp> posts = serveurEssai().requetesRecues(ece::kCheminEntrees);
  // The three entries travel in one request, as a JSON array inside a form field.
  ASSERT_EQ(posts.size(), 1);
  const QJsonArray envoyees =
      QJsonDocument::fromJson(posts[0].valeur(QStringLiteral("approvisionnements")).toUtf8()).array();
  QStringList iusEnvoyes;
  for (const QJsonValue& v : envoyees) iusEnvoyes << v.toObject().value(QStringLiteral("iu")).toString();
  // Sorted because the order of sending is not part of the check.
  iusEnvoyes.sort();
  EXPECT_EQ(iusEnvoyes, (QStringList{QStringLiteral("J1"), QStringLiteral("J2"), QStringLiteral("J3")}));
  // entree never sets `sys`: its presence shows that the stored row is sent, with the columns the
  // table fills itself.
  EXPECT_TRUE(envoyees[0].toObject().contains(QStringLiteral("sys")));
  EXPECT_EQ(posts[0].valeur(QStringLiteral("idsuc")), QStringLiteral("S1"));
  for (const char* iu : {"J1", "J2", "J3"})
    EXPECT_EQ(etat(ac::kTable, QLatin1String(iu)), QStringLiteral("ok")) << iu;
  EXPECT_EQ(etat(ac::kTable, QStringLiteral("HIER")), QStringLiteral("no"));

  const ResultatEnvoiManuel s = attendre(ece::envoiSoldeCaisse(j, j));
  EXPECT_EQ(ece::messageSoldes(s), QStringLiteral("Solde caisse synchronisé avec succès !"));
  ASSERT_EQ(approvision_essai::soldes(serveurEssai()).size(), 1);
  EXPECT_EQ(etat(QStringLiteral("solde_caisse"), QStringLiteral("B1")), QStringLiteral("ok"));
  EXPECT_EQ(etat(QStringLiteral("solde_caisse"), QStringLiteral("B3")), QStringLiteral("no"));
  // Nothing more to send, and another day with no entry.
  EXPECT_EQ(ece::messageSoldes(attendre(ece::envoiSoldeCaisse(j, j))),
            QStringLiteral("Aucun solde caisse à synchroniser pour cette période !"));
  EXPECT_EQ(ece::messageEntrees(attendre(ece::envoiEntreecaisse(QDate(2024, 3, 1), QDate(2024, 3, 2)))),
            QStringLiteral("Aucune donnée à synchroniser pour cette période !"));

  // A refused, failed or broken answer leaves every row as it was and shows nothing.
  semis().execute(QStringLiteral("UPDATE approvisionner_caisse SET etat = 'no' WHERE iu = 'J1'"));
  approvision_essai::refuserEnvoi(serveurEssai(), 1);
  const ResultatEnvoiManuel refus = attendre(ece::envoiEntreecaisse(j, j));
  EXPECT_EQ(refus.issue, ResultatEnvoiManuel::Issue::Refuse);
  EXPECT_TRUE(ece::messageEntrees(refus).isEmpty());
  // "panne" goes out with status 500 and "pas du json" with 200: a successful status is not
  // enough, the body must be readable before rows are marked.
  for (const QByteArray& corps : {QByteArrayLiteral("panne"), QByteArrayLiteral("pas du json")}) {
    serveurEssai().setComportement(ece::kCheminEntrees, {0, corps == "panne" ? 500 : 200, corps});
    EXPECT_FALSE(attendre(ece::envoiEntreecaisse(j, j)).envoye());
  }
  // J1 was put back to 'no' before these attempts, so a row marked in spite of a failure would
  // show up as 'ok'.
  EXPECT_EQ(etat(ac::kTable, QStringLiteral("J1")), QStringLiteral("no"));
}

TEST_F(ApprovisionCaisseTest, TheReportTotalsPerCurrencyFcFirstLocallyAndAnEntryWithoutCurrencyCountsAsFc) {
  inserer(entree(QStringLiteral("R1"), 1000, QStringLiteral("USD")));
  inserer(entree(QStringLiteral("R2"), 2500.5, QStringLiteral("FC"), QStringLiteral("2024-03-18")));
  Row sans = entree(QStringLiteral("R3"), 500, QString(), QStringLiteral("2024-03-20"));
  // A null currency, as opposed to the empty text that entree puts there.
  sans.insert(QStringLiteral("devise"), QVariant());
  inserer(sans);
  Row supprimee = entree(QStringLiteral("R4"), 9999, QStringLiteral("FC"));
  supprimee.insert(QStringLiteral("status"), QStringLiteral("1"));
  inserer(supprimee);
  // One day past the period, to check its upper bound; the deleted R4 above must stay out as well.
  inserer(entree(QStringLiteral("R5"), 7, QStringLiteral("FC"), QStringLiteral("2024-03-21")));

  const Rows lignes =
      ecd::lireLocal(QDate(2024, 3, 18), QDate(2024, 3, 20), QStringLiteral("M1"), QStringLiteral("S1"));
  // R3 has no currency and still stands among the FC rows, ahead of the USD one, although R1 was
  // inserted first.
  EXPECT_EQ(ius(lignes), (QStringList{QStringLiteral("R3"), QStringLiteral("R2"), QStringLiteral("R1")}));
  // A period whose start is after its end is not turned round: it gives no rows.
  EXPECT_TRUE(
      ecd::lireLocal(QDate(2024, 3, 20), QDate(2024, 3, 18), QStringLiteral("M1"), QStringLiteral("S1"))
          .isEmpty());

  const QString t =
      textePdf(ecd::pdfRapport(enteteRapport::branche(QDate(2024, 3, 18), QDate(2024, 3, 20)), lignes));
  EXPECT_TRUE(t.contains(QStringLiteral("Rapport des Entrées Caisse")));
  EXPECT_TRUE(t.contains(QStringLiteral("Période: 2024-03-18 - 2024-03-20")));
  EXPECT_TRUE(t.contains(QStringLiteral("Date: 2024-03-20 11:00:00")));
  const qsizetype fc = t.indexOf(QStringLiteral("Total FC")), usd = t.indexOf(QStringLiteral("Total USD"));
  // indexOf gives -1 for a missing text, and the next check would then pass with no FC total at
  // all.
  ASSERT_GE(fc, 0);
  EXPECT_GT(usd, fc);
  // 2500.5 (R2) plus 500 (R3, no currency) makes 3 000,50; with R4 it would be 12 999,50, with R5
  // 3 007,50. The fixture's textePdf turns no-break spaces into plain ones, so the amount can be
  // written here with an ordinary blank.
  EXPECT_TRUE(t.contains(QStringLiteral("3 000,50"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("1 000,00 USD")));
}

TEST_F(ApprovisionCaisseTest, TheReportRepeatsItsHeaderRowOnEveryPage) {
  Rows lignes;
  for (int i = 0; i < 150; ++i)
    lignes << entree(QStringLiteral("R%1").arg(i), 10 + i, QStringLiteral("FC"),
                     QStringLiteral("2024-03-19"));
  int pages = 0;
  const QString t = textePdf(
      ecd::pdfRapport(enteteRapport::branche(QDate(2024, 3, 18), QDate(2024, 3, 20)), lignes, &pages));
  // On a single page the count below would hold even if the header were never repeated.
  ASSERT_GE(pages, 2);
  EXPECT_EQ(t.count(QStringLiteral("Caissier")), pages);
}

TEST_F(ApprovisionCaisseTest, TheEntryVoucherGoesToTheDocumentPrinterWithItsLabelCustomerAndAmount) {
  // Installed before anything prints, because the last check counts what it has caught.
  auto spool = SpoolImpression::installer();
  reglerPreferences({"nomsuccursale=Goma centre", "adresse=Av. du Lac 12", "telephone=+243 990 000 111"});
  Row r = entree(QStringLiteral("20240320110000AbCd"), 1234.5, QStringLiteral("USD"));
  // Differs from `libelle`, which stays "Versement ...", so the text found in the PDF tells which
  // of the two fields the voucher prints.
  r.insert(QStringLiteral("nom_provenance"), QStringLiteral("Apport du gérant"));
  r.insert(QStringLiteral("client"), QStringLiteral("Mme Bahati"));
  r.insert(QStringLiteral("num_facture"), QStringLiteral("F-77"));
  const QString t = textePdf(bonCaisse::produire(ecd::_buildBonEntreeContent(r)));
  for (const char* attendu : {"GOMA CENTRE", "BON D'ENTRÉE CAISSE", "N°: 20240320110000AbCd",
                              "Date: 2024-03-20", "Apport du gérant", "Mme Bahati", "Awa", "1 234,50 USD",
                              "Signature Caissier", "Signature Client", "Tél: +243 990 000 111"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  // The invoice number stays off the voucher even when the row has one.
  EXPECT_FALSE(t.contains(QStringLiteral("F-77")));
  EXPECT_TRUE(attendre(ecd::_printBonEntree(r)));
  // Printing may give a job or open a dialog; the sum accepts either, but exactly one, so a
  // voucher printed twice fails.
  EXPECT_EQ(spool->travaux().size() + spool->dialogues.size(), 1u);
}
}  // namespace

namespace {
// The day's uploads started by a save end before the program does.
class FinEnvoisEntrees : public ::testing::Environment {
 public:
  // Runs once, after the last test and its own teardown. It waits until the count of running
  // uploads falls to zero, for 30 seconds at most.
  void TearDown() override {
    attendreQue([] { return entreeCaisseEnvoi::envoisEnCours() == 0; }, 30000);
  }
};
// Initialising this constant registers the environment before main starts, which is its only use.
// GoogleTest takes ownership of the object and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const kFinEnvoisEntrees =
    ::testing::AddGlobalTestEnvironment(new FinEnvoisEntrees);
}  // namespace
