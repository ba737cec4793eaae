/*
 * Exercises SalleDonnees, the gym's data access, first on the local SQLite tables and then over
 * HTTP against the test server. Local tests read the stored rows directly; online tests read the
 * requests the server received and check that the local tables stay empty. The enLigne() call
 * switches from one to the other and must come before the operations it is meant to affect. The
 * last tests feed in bad, late or odd answers and compare the error text, which differs from one
 * action to another.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "core/erreur.h"
#include "core/executor.h"
#include "salle_support.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "serveur_essai/serveur_essai.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"

namespace donneesTest {

namespace {
// Used both to set the server's canned answers and to pick out the requests it received, so it has
// to match the path the client calls.
const QString kChemin = QStringLiteral("/meruva/mob/api_salle_sport_mobile.php");

// The coaching fee is 20 with coaching and 0 without, so a fee never appears on a member who does
// not take it.
FicheAbonneSalle fiche(const QString& nom, const QString& tel = "0810000001", bool coaching = false) {
  FicheAbonneSalle f;
  f.nom = nom;
  f.telephone = tel;
  f.devise = "USD";
  f.coaching = coaching;
  f.montantAcces = 15000;
  f.montantCoaching = coaching ? 20 : 0;
  return f;
}

// Returns an empty text on success, so a test can expect either a message or none. The task is
// moved because a QCoro task cannot be copied.
QString erreurDe(QCoro::Task<> t) {
  try {
    attendre(std::move(t));
  } catch (const std::exception& e) {
    return texteErreur(e);
  }
  return {};
}
}  // namespace

class DonneesSalle : public TestSalle {
 protected:
  // The context is read again on each call, so a test that goes online halfway is followed without
  // rebuilding the fixture.
  SalleDonnees donnees() const { return SalleDonnees(ContexteSalle::lire()); }
  // The picked day is given at midnight, as a calendar would give it; the hour stored comes from
  // the clock instead. The current due date is optional, and when it is empty the months count
  // from the picked day.
  PaiementSalle paiement(const Row& abonne, const QString& categorie, QDate jour, int mois,
                         const QString& actuelle = {}) const {
    return PaiementSalle::preparer(abonne, categorie, QDateTime(jour, QTime(0, 0)), "USD", "Cash", 25, mois,
                                   actuelle, ContexteSalle::lire());
  }
  // An unknown iu gives an empty map, which the tests read as "no valid payment left".
  QMap<QString, QString> echeancesDe(const QString& iu) const {
    QMap<QString, QString> m;
    const salleSport::Echeances e = attendre(donnees().echeances());
    const QHash<QString, QString> h = e.value(iu);
    for (auto it = h.cbegin(); it != h.cend(); ++it) m.insert(it.key(), it.value());
    return m;
  }
};

// Follows a member through registration, edit and deletion on the local database.
TEST_F(DonneesSalle, AbonnesLocauxInscritsModifiesSupprimes) {
  // The seconds are set too, because date_creation stores them while date_inscription keeps only
  // the day.
  horloge::fixer(QDateTime(QDate(2026, 3, 2), QTime(9, 15, 7)));
  // Registered before Amina but listed after her below, so the order cannot be that of insertion.
  const Row b = attendre(donnees().ajouterAbonne(fiche("bertin")));
  attendre(donnees().ajouterAbonne(fiche("Amina")));
  EXPECT_EQ(b.value("qr_token"), b.value("iu"));
  EXPECT_EQ(b.value("date_inscription"), "2026-03-02");
  EXPECT_EQ(b.value("date_creation"), "2026-03-02 09:15:07");
  Rows liste = attendre(donnees().abonnes());
  ASSERT_EQ(liste.size(), 2);
  EXPECT_EQ(liste[0].value("nom"), "Amina");  // by name, without regard to case
  // Looks at the type and not only the value: an amount handed back as text or as an integer would
  // fail here.
  EXPECT_EQ(liste[1].value("montant_acces").typeId(), QMetaType::Double);
  EXPECT_EQ(nombre("abonnes_salle", "etat='no' AND status='0' AND idm='M1' AND id_suc='S1'"), 2);

  // Both rows are set to 'ok' first, so the 'no' found further down can only have been written by
  // the edit.
  semis(DatabaseService::instance()).rawUpdate("UPDATE abonnes_salle SET etat='ok'");
  FicheAbonneSalle f = fiche("Bertin K.", "0999", true);
  attendre(donnees().modifierAbonne(b.value("iu").toString(), f));
  // Reads the table directly to see the columns as stored. If the row were missing, value(0) would
  // give an empty row and the checks would fail without a crash.
  const Row lu = DatabaseService::instance()
                     .rawQuery("SELECT * FROM abonnes_salle WHERE iu=?", {b.value("iu")})
                     .value(0);
  EXPECT_EQ(lu.value("nom"), "Bertin K.");
  EXPECT_EQ(lu.value("coaching"), "oui");
  EXPECT_EQ(lu.value("etat"), "no");
  EXPECT_EQ(lu.value("qr_token"), b.value("iu"));  // never changes with an edit

  // Deletion only marks the row: it leaves the list, yet is still counted with status '1'.
  attendre(donnees().supprimerAbonne(b.value("iu").toString()));
  EXPECT_EQ(attendre(donnees().abonnes()).size(), 1);
  EXPECT_EQ(nombre("abonnes_salle", "status='1'"), 1);
}

TEST_F(DonneesSalle, PaiementLocalDeuxLignesEtSuppressionRendLEcheancePrecedente) {
  // The clock stands in March while the first payment is dated 1 February, which separates the
  // fields taken from the picked day from those taken from the clock.
  horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(10, 42)));
  const Row a = attendre(donnees().ajouterAbonne(fiche("Ali")));
  const QString iuA = a.value("iu").toString();
  // One month from 1 February, with no current due date, ends on 1 March.
  const PaiementSalle p1 = paiement(a, "ACCES", QDate(2025, 2, 1), 1);
  attendre(donnees().enregistrerPaiement(p1));
  const Row ab = DatabaseService::instance().rawQuery("SELECT * FROM abonnements_salle").value(0);
  const Row v = DatabaseService::instance().rawQuery("SELECT * FROM ventes").value(0);
  // The subscription and its sale are tied by number: the sale takes the payment's iu with a V in
  // front, and uses it as invoice number too.
  EXPECT_EQ(ab.value("iu_vente"), "V" + p1.iu);
  EXPECT_EQ(ab.value("date_debut"), "2025-02-01");
  EXPECT_EQ(ab.value("date_echeance"), "2025-03-01");
  // From the clock, since the picked day was given at midnight.
  EXPECT_EQ(ab.value("heure"), "10:42");
  EXPECT_EQ(ab.value("statut"), "actif");
  EXPECT_EQ(ab.value("user"), "Caissier");
  EXPECT_EQ(v.value("iu"), "V" + p1.iu);
  EXPECT_EQ(v.value("facture"), "V" + p1.iu);
  EXPECT_EQ(v.value("produit"), "Abonnement salle - ACCES - Ali");
  EXPECT_EQ(v.value("categorie_rired"), "SALLE_ACCES");
  EXPECT_EQ(v.value("nature"), "Service");
  // From the picked day: the clock would have given 03.
  EXPECT_EQ(v.value("mois"), "02");
  EXPECT_EQ(v.value("annee"), "2025");
  EXPECT_EQ(v.value("id_user"), "caisse@gym.cd");
  EXPECT_EQ(v.value("tot_pv").toDouble(), 25);
  EXPECT_EQ(v.value("status"), "0");
  EXPECT_EQ(v.value("etat"), "no");

  // The current due date, 1 March, is later than the picked day, so the two months are added to it
  // and give 1 May. Counting from 20 February would have given 20 April and lost the days already
  // paid.
  const PaiementSalle p2 = paiement(a, "ACCES", QDate(2025, 2, 20), 2, "2025-03-01");
  EXPECT_EQ(p2.echeance, "2025-05-01");
  attendre(donnees().enregistrerPaiement(p2));
  EXPECT_EQ(echeancesDe(iuA).value("ACCES"), "2025-05-01");
  const Rows hist = attendre(donnees().paiements(iuA));
  ASSERT_EQ(hist.size(), 2);
  EXPECT_EQ(hist[0].value("iu"), p2.iu);  // newest payment date first

  // The due date is not stored on the member but worked out from the payments still valid, so
  // removing the second payment brings back the date of the first.
  attendre(donnees().supprimerPaiement(p2.iu, p2.iuVente));
  EXPECT_EQ(echeancesDe(iuA).value("ACCES"), "2025-03-01");
  // The sale row is marked along with its subscription; the first payment's sale is untouched.
  EXPECT_EQ(nombre("ventes", "status='1' AND etat='no'"), 1);
  attendre(donnees().supprimerPaiement(p1.iu, p1.iuVente));
  EXPECT_TRUE(echeancesDe(iuA).isEmpty());
  // A deleted member keeps its payments and their sale rows.
  attendre(donnees().supprimerAbonne(iuA));
  // Counted without a condition, so the rows marked as deleted are included: nothing was
  // physically removed.
  EXPECT_EQ(nombre("abonnements_salle"), 2);
  EXPECT_EQ(nombre("ventes"), 2);
}

// Both rows of a payment column by column as SQLite keeps them, dated the day picked, stamped with the
// hour it was taken.
TEST_F(DonneesSalle, LePaiementColonneParColonne) {
  namespace cs = lignesStockees;
  // The nine seconds must not appear in the stored hour, which stops at the minutes.
  horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(10, 42, 9)));
  const Row a = attendre(donnees().ajouterAbonne(fiche("Ali", "0811")));
  const PaiementSalle p = paiement(a, "COACHING", QDate(2025, 2, 3), 2);
  attendre(donnees().enregistrerPaiement(p));
  // The second argument is an SQL condition; "1" matches every row. Values come back written as
  // SQL literals, so '1' as text, 1.0 as a real and NULL stay distinct.
  const auto v = cs::rangees("ventes", "1");
  ASSERT_EQ(v.size(), 1);
  // The identifiers are generated at run time, so their expected values are put into the same
  // quoted form as the stored ones.
  const QString iu = cs::texte(p.iu), vente = cs::texte(p.iuVente),
                abonne = cs::texte(a.value("iu").toString());
  // A service of no stock, kept under its member rather than a bar code, sold by no one at a table.
  cs::attendre(v[0], "ventes",
               {{"produit", "'Abonnement salle - COACHING - Ali'"},
                {"id_produit", abonne},
                {"categorie_rired", "'SALLE_COACHING'"},
                {"qte", "1.0"},
                {"qte_vente", "1.0"},
                {"pv", "25.0"},
                {"tot_pv", "25.0"},
                {"facture", vente},
                {"iu", vente},
                {"client", "'Ali'"},
                {"tel_client", "'0811'"},
                {"date_operation", "'2025-02-03'"},
                {"journee", "'2025-02-03'"},
                {"mois", "'02'"},
                {"annee", "'2025'"},
                {"heure", "'10:42'"},
                {"user", "'Caissier'"},
                {"id_user", "'caisse@gym.cd'"},
                {"status", "'0'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"devise", "'USD'"},
                {"nature", "'Service'"}});
  // Two months from 3 February give 3 April. The payment date and the start date are both the
  // picked day, as this payment extends nothing.
  const cs::Rangee abonnement{{"iu_abonne", abonne},
                              {"nom_abonne", "'Ali'"},
                              {"categorie", "'COACHING'"},
                              {"montant", "25.0"},
                              {"devise", "'USD'"},
                              {"date_debut", "'2025-02-03'"},
                              {"date_echeance", "'2025-04-03'"},
                              {"date_paiement", "'2025-02-03'"},
                              {"heure", "'10:42'"},
                              {"mode_paiement", "'Cash'"},
                              {"statut", "'actif'"},
                              {"iu_vente", vente},
                              {"user", "'Caissier'"},
                              {"idm", "'M1'"},
                              {"id_suc", "'S1'"},
                              {"status", "'0'"},
                              {"iu", iu},
                              {"etat", "'no'"}};
  const auto ab = cs::rangees("abonnements_salle", "1");
  ASSERT_EQ(ab.size(), 1);
  cs::attendre(ab[0], "abonnements_salle", abonnement);

  // A member without a phone has none on his line, as a subscriber.
  attendre(donnees().enregistrerPaiement(
      paiement(Row{{"iu", "M9"}, {"nom", "Zoé"}}, "ACCES", QDate(2025, 2, 4), 1)));
  // A real NULL, which an empty text, written as '', would not match. M9 was never registered: the
  // payment relies only on the row it is given.
  EXPECT_EQ(cs::rangees("ventes", "id_produit = 'M9'").value(0).value("tel_client"), "NULL");
}

// A payment is two rows in two tables, and they must change together or not at all.
TEST_F(DonneesSalle, UneEcritureQuiEchoueLaisseLesDeuxLignes) {
  const Row a = attendre(donnees().ajouterAbonne(fiche("Ali")));
  const PaiementSalle p = paiement(a, "COACHING", QDate(2025, 2, 1), 1);
  attendre(donnees().enregistrerPaiement(p));
  // The trigger makes SQLite reject the update of the sale, so the deletion fails on one of its
  // two tables.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_vente BEFORE UPDATE ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  EXPECT_NE(erreurDe(donnees().supprimerPaiement(p.iu, p.iuVente)), "");
  // The subscription is still valid: had its mark been kept while the sale's failed, the money
  // would remain without the subscription.
  EXPECT_EQ(nombre("abonnements_salle", "status='0'"), 1);
  EXPECT_EQ(nombre("ventes", "status='0'"), 1);

  // Same failure on the way in: the sale cannot be inserted, so the subscription must not stay
  // either.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_insert BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  EXPECT_NE(erreurDe(donnees().enregistrerPaiement(paiement(a, "ACCES", QDate(2025, 2, 2), 1))), "");
  // Only the first payment's row is there.
  EXPECT_EQ(nombre("abonnements_salle"), 1);
}

// Runs the same operations through the server, then looks at what was sent.
TEST_F(DonneesSalle, EnLigneSurLeServeurDEssai) {
  enLigne();
  horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(8, 5)));
  const Row a = attendre(donnees().ajouterAbonne(fiche("Ali", "0811")));
  attendre(donnees().ajouterAbonne(fiche("Zoé")));
  EXPECT_EQ(nombre("abonnes_salle"), 0);  // nothing written locally online
  attendre(donnees().modifierAbonne(a.value("iu").toString(), fiche("Ali B.", "0811", true)));
  Rows liste = attendre(donnees().abonnes());
  ASSERT_EQ(liste.size(), 2);
  EXPECT_EQ(liste[0].value("nom"), "Ali B.");
  EXPECT_EQ(liste[0].value("montant_acces").toDouble(), 15000);

  // Prepared from the row the server returned, so the payment also depends on that row being
  // complete.
  const PaiementSalle p = paiement(liste[0], "ACCES", QDate(2025, 3, 1), 1);
  // Clears the earlier requests, leaving the payment's own as the one examined below.
  serveurEssai().oublierRequetes();
  attendre(donnees().enregistrerPaiement(p));
  // One step of one call: its fields by name.
  const RequeteHttp req = etapesRecues(serveurEssai().requetesRecues(kChemin)).last();
  QStringList noms;
  for (const auto& [k, v] : req.champs) noms << k;
  noms.sort();
  QStringList attendus =
      QStringLiteral(
          "action,idm,id_suc,iu_abonne,nom_abonne,categorie,montant,devise,date_debut,"
          "date_echeance,date_paiement,heure,mois,annee,mode_paiement,user,id_user,tel_client,"
          "iu,iu_vente,poste,utilisateur")
          .split(',');
  // Both lists are sorted, so the order of the fields does not matter, but a missing, extra or
  // repeated one does.
  attendus.sort();
  EXPECT_EQ(noms, attendus);
  // The number 25 travels with a decimal, the same form the local table shows.
  EXPECT_EQ(req.valeur("montant"), "25.0");
  EXPECT_EQ(req.valeur("iu_vente"), "V" + p.iu);
  // A second post of the same payment stays one payment.
  attendre(donnees().enregistrerPaiement(p));
  ASSERT_EQ(attendre(donnees().paiements(a.value("iu").toString())).size(), 1);
  // One month from 1 March, and not two: the repeated post did not extend the subscription again.
  EXPECT_EQ(echeancesDe(a.value("iu").toString()).value("ACCES"), "2025-04-01");
  attendre(donnees().supprimerPaiement(p.iu, p.iuVente));
  EXPECT_TRUE(attendre(donnees().paiements(a.value("iu").toString())).isEmpty());
  attendre(donnees().supprimerAbonne(a.value("iu").toString()));
  // Taken before the list is read again, since that read would become the last request.
  const RequeteHttp del = serveurEssai().requetesRecues(kChemin).last();
  EXPECT_EQ(del.valeur("action"), "delete_abonne");
  EXPECT_FALSE(del.aChamp("id_suc"));
  EXPECT_EQ(attendre(donnees().abonnes()).size(), 1);
  EXPECT_EQ(nombre("ventes"), 0);
}

TEST_F(DonneesSalle, MauvaisesReponsesDuServeur) {
  enLigne();
  // Each case is one server answer with the texts expected from three actions, an empty text
  // meaning success. The same answer is not judged alike: a success without data fails the list,
  // which needs data, but passes the other two. A refusal shows its message when loading the list,
  // passes unnoticed for the due dates, and gives a fixed text for a deletion.
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    const char* chargement;   // get_abonnes (strict, data required)
    const char* echeances;    // get_echeances_resume (plain)
    const char* suppression;  // delete_abonne (fixed text)
  } cas[] = {
      {"liste JSON",
       {0, 200, "[1,2]", "application/json"},
       "Réponse invalide",
       "Réponse invalide",
       "Échec suppression"},
      {"refus avec message",
       {0, 200, R"({"status":"error","message":"Compte suspendu"})", "application/json"},
       "Compte suspendu",
       "",
       "Échec suppression"},
      {"refus sans message",
       {0, 200, R"({"status":"error"})", "application/json"},
       "Réponse invalide",
       "",
       "Échec suppression"},
      {"sans data", {0, 200, R"({"status":"success"})", "application/json"}, "Réponse invalide", "", ""},
      {"data objet",
       {0, 200, R"({"status":"success","data":{"a":1}})", "application/json"},
       "Réponse invalide",
       "Réponse invalide",
       "Échec suppression"},
      {"pas du JSON",
       {0, 200, "<html>panne</html>", "text/html"},
       "Réponse invalide",
       "Réponse invalide",
       "Échec suppression"},
      {"HTTP 500", {0, 500, "erreur", "text/plain"}, "HTTP 500", "HTTP 500", "HTTP 500"},
  };
  // Each pass replaces the answer set by the previous one on the same path.
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kChemin, c.comportement);
    QString chargement;
    // Written out here because erreurDe only accepts tasks that return no value.
    try {
      attendre(donnees().abonnes());
    } catch (const std::exception& e) {
      chargement = texteErreur(e);
    }
    EXPECT_EQ(chargement, QString::fromUtf8(c.chargement)) << c.nom;
    QString echeances;
    try {
      attendre(donnees().echeances());
    } catch (const std::exception& e) {
      echeances = texteErreur(e);
    }
    EXPECT_EQ(echeances, QString::fromUtf8(c.echeances)) << c.nom;
    // The member does not need to exist, as the server's answer is imposed whatever is asked.
    EXPECT_EQ(erreurDe(donnees().supprimerAbonne("X")), QString::fromUtf8(c.suppression)) << c.nom;
  }
}

TEST_F(DonneesSalle, UnServeurMuetEchoueApresLeDelai) {
  enLigne();
  // With simulated delays the fifteen seconds pass by moving the clock, not by waiting.
  horloge::simulerDelais(true);
  serveurEssai().setComportement(kChemin, {60000, 0, {}, {}, 1});
  QString erreur;
  bool fini = false;
  // The lambda captures nothing on purpose: it is a temporary, gone once the call returns, while
  // the coroutine goes on and would read dead captures. Parameters live in the coroutine's frame,
  // and the two references point to variables that outlast it in this test.
  auto t = [](SalleDonnees d, QString& e, bool& f) -> QCoro::Task<> {
    try {
      co_await d.abonnes();
    } catch (const std::exception& x) {
      e = texteErreur(x);
    }
    // Set after success and failure alike, so the wait below ends in both cases.
    f = true;
  }(donnees(), erreur, fini);
  // 14999 ms and then 1 ms make exactly the default limit of 15000. The call must still be pending
  // after the first step and over after the second.
  ASSERT_TRUE(expirerRequetes(14999));
  epuiserEvenements();
  EXPECT_FALSE(fini);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(erreur.contains("Délai")) << erreur.toStdString();
}

// Checks the number of known actions, then how a sample of them reads answers that are incomplete
// or contradictory.
TEST_F(DonneesSalle, LesVingtEtUneActionsEtLeursLectures) {
  enLigne();
  EXPECT_EQ(clientSalle::actions().size(), 21);
  // A case expects either an error text or, when that is empty, a number of rows. Among them, an
  // answer with rows but no status is accepted, a refused reading gives zero rows, and an HTTP 500
  // is an error even when its body says success.
  struct Cas {
    const char* action;
    ComportementEssai reponse;
    const char* erreur;  // "" : success
    int lignes;
  } cas[] = {
      {"add_presence", {0, 200, "[]", "application/json"}, "Échec pointage", 0},
      {"add_test",
       {0, 200, R"({"status":"error","message":"x"})", "application/json"},
       "Échec enregistrement",
       0},
      {"delete_coach", {0, 200, "{}", "application/json"}, "Échec suppression", 0},
      {"get_tests", {0, 200, R"({"status":"error"})", "application/json"}, "", 0},
      {"get_presences", {0, 200, R"({"data":[{"iu":"1"},{"iu":"2"}]})", "application/json"}, "", 2},
      {"get_dashboard_counts", {0, 500, R"({"status":"success"})", "application/json"}, "HTTP 500", 0},
      {"get_revenus_by_devise",
       {0, 200, R"({"status":"success","data":{"a":1}})", "application/json"},
       "",
       0},
      {"add_coach", {0, 200, "[]", "application/json"}, "Réponse invalide", 0},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kChemin, c.reponse);
    QString erreur;
    // Starts at -1 so that a call which threw cannot pass for one that returned no rows.
    int lignes = -1;
    try {
      lignes =
          int(attendre(clientSalle::appeler(clientSalle::appel(c.action, {{"idm", "M1"}}))).lignes.size());
    } catch (const std::exception& e) {
      erreur = texteErreur(e);
    }
    EXPECT_EQ(erreur, QString::fromUtf8(c.erreur)) << c.action;
    // Rows are compared only where success is expected.
    if (!*c.erreur) {
      EXPECT_EQ(lignes, c.lignes) << c.action;
    }
  }
  // No request is sent here, only built. Recording a payment gets 20 seconds without asking, while
  // a reading gets 15 unless the caller gives its own limit.
  EXPECT_EQ(clientSalle::appel("add_abonnement", {}).delaiMs, 20000);
  EXPECT_EQ(clientSalle::appel("get_presences_coach", {}, false, 20000).delaiMs, 20000);
  EXPECT_EQ(clientSalle::appel("get_presences_coach", {}).delaiMs, 15000);
}

}  // namespace donneesTest
