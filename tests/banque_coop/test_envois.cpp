/*
 * Drives the sending of operations and journal lines to a local test server, along with the
 * deletion, history and reprint paths that work on the same rows. Tests start from one deposit of
 * 150 recorded by the fixture, whose `_id` ties one row of operationsCoopec to two rows of
 * livre_compta. Sends are checked at both ends: what the server received and kept, and what the
 * user is told through the status texts, the message bar and the log. Coroutines are run to their
 * end with attendre, while the history is started with lancerTache because it needs clicks while
 * it runs.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "banque_coop_support.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/banque_coop/accueil_banque_coop.h"
#include "secteurs/banque_coop/depot_coopec.h"
#include "secteurs/banque_coop/envoi_coopec.h"
#include "secteurs/banque_coop/impression_coopec_screen.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "serveur_essai/endpoint_banque_coop.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/barre_message.h"

namespace envoisTest {

namespace {
// The same paths select the requests received by the test server and the replies forced on it, so
// they must match what the sender calls.
const QString kOps = "/meruva/mob/sync_operations_coopec.php";
const QString kLivre = "/meruva/mob/sync_livre_compta.php";

// Works on the raw text because QJsonObject sorts its keys, so parsing would lose the order they
// were sent in. A key counts when it directly follows a brace or a comma, so the text must be
// compact JSON. An array repeats the keys for each object:
// [{"id":1,"idm":"M1"},{"id":2,"idm":"M1"}] gives id, idm, id, idm.
QStringList clesDansLOrdre(const QString& objet) {
  QStringList cles;
  const QRegularExpression re(QStringLiteral("[{,]\"([A-Za-z_]+)\":"));
  for (auto it = re.globalMatch(objet); it.hasNext();) cles << it.next().captured(1);
  return cles;
}

QStringList colonnesDe(const QString& table) {
  QStringList c;
  for (const Row& r : DatabaseService::instance().rawQuery("PRAGMA table_info(" + table + ")"))
    c << r.value("name").toString();
  return c;
}
}  // namespace

// The deposit is recorded but not sent by the set-up, so the requests seen in a test come from
// that test.
class EnvoisCoopec : public TestBanqueCoop {
 protected:
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    _accueil = new QWidget;
    _accueil->setObjectName("accueilBanque");
    nav()->push(_accueil);
    // The idtrans returned here is the key for later lookups on both the device and the server. A
    // test that wants an empty table has to delete this row first, as the history test does.
    _id = depotCoopec::enregistrer(membre(), compteDe("1001"), 150, horloge::maintenant()).idtrans;
  }
  // Each call builds a new value, but its callbacks write to the same _statuts and _rafraichis, so
  // a test may call it again for each step. The lambdas capture this and must not outlive the
  // fixture.
  AccueilBanqueCoop accueil() {
    return {_accueil, [this](const QString& s) { _statuts << s; },
            [this]() -> QCoro::Task<> {
              // The co_return that follows is what makes this lambda a coroutine; without it, the
              // body would run off the end of a function that must return a task.
              ++_rafraichis;
              co_return;
            }};
  }
  QWidget* _accueil = nullptr;
  QString _id;
  // Status texts in the order they arrive: for a single send, index 0 is the start text and index
  // 1 the outcome, if one is reported.
  QStringList _statuts;
  int _rafraichis = 0;
};

// Every column in the table's order, the id included; the stand-in keeps each row.
TEST_F(EnvoisCoopec, UnePaireEnvoyeeColonnesDansLOrdre) {
  CaptureJournal journal;
  attendre(envoiCoopec::envoyerTransaction(_accueil, _id, accueil().messageEnvoi));
  // value(0) gives a default request when nothing was received, so a missing send shows up as
  // failed field checks instead of an out-of-range access.
  const RequeteHttp ops = serveurEssai().requetesRecues(kOps).value(0);
  const RequeteHttp livre = serveurEssai().requetesRecues(kLivre).value(0);
  for (const RequeteHttp* r : {&ops, &livre}) {
    EXPECT_EQ(r->champ("idm"), "M1");
    EXPECT_EQ(r->champ("idsuc"), "S1");
    // The two period fields carry these literal words, not dates.
    EXPECT_EQ(r->champ("debut"), "debutStr");
    EXPECT_EQ(r->champ("fin"), "finStr");
  }
  const QStringList opsGardees = banque_coop_essai::lignes(serveurEssai(), "operationsCoopec", "M1", _id);
  const QStringList livreGarde = banque_coop_essai::lignes(serveurEssai(), "livre_compta", "M1", _id);
  // A deposit makes one operation but two journal lines; the asserts guard the first() call and
  // the comparisons below.
  ASSERT_EQ(opsGardees.size(), 1);
  ASSERT_EQ(livreGarde.size(), 2);
  EXPECT_EQ(clesDansLOrdre(ops.champ("operations_coopec")), colonnesDe("operationsCoopec"));
  const QStringList colonnesLivre = colonnesDe("livre_compta");
  // The journal body holds two objects, so the key list is twice the table's width. With 20
  // columns it has 40 entries, and mid(20) leaves the second object's 20 to compare. A third
  // object would lengthen the remainder and fail the test.
  EXPECT_EQ(clesDansLOrdre(livre.champ("livre_compta")).mid(colonnesLivre.size()), colonnesLivre);
  const QJsonObject o =
      QJsonDocument::fromJson(ops.champ("operations_coopec").toUtf8()).array().at(0).toObject();
  // The amount must travel as a JSON number; a quoted "150" would fail here.
  EXPECT_TRUE(o.value("montant").isDouble());
  // This also proves that the key is there: value() on a missing key gives Undefined, for which
  // isNull() is false.
  EXPECT_TRUE(o.value("id_echeance").isNull());
  EXPECT_EQ(QJsonDocument::fromJson(opsGardees.first().toUtf8()).object().value("montant").toDouble(), 150.0);
  // Comparing the whole list fixes the order too: the operations finish before the journal starts.
  EXPECT_EQ(_statuts,
            (QStringList{"Synchronisation des opérations en cours...", "Opérations exportées avec succès",
                         "Synchronisation des données comptables en cours ...",
                         "Données comptables envoyées avec succès ..."}));
  EXPECT_EQ(BarreMessage::dernier(), "Livre comptable exporté avec succès !");
  for (const char* l : {"syncro opérations en cours", "syncro opérations terminée",
                        "debut syncro livre compta", "fin syncro livre compta"})
    EXPECT_TRUE(journal.contient(QString::fromUtf8(l))) << l;
  // An id waits in this list after a failed send, so a complete send must leave it empty.
  EXPECT_TRUE(envoiCoopec::enAttente().isEmpty());
}

TEST_F(EnvoisCoopec, ChaqueEchecASonTexte) {
  // The first case has a success body under status 500: the HTTP status wins over the content. A
  // refusal shows the server's own message, or "Erreur inconnue" when it gives none.
  const QList<EchecCoop> cas = {
      {"HTTP 500",
       {.statut = 500, .corps = "{\"status\":\"success\"}"},
       1,
       "Exception: Erreur serveur : 500"},
      {"refus",
       {.statut = 200,
        .corps = "{\"status\":\"error\",\"message\":\"Compte suspendu\"}",
        .typeContenu = "application/json"},
       1,
       "Exception: Compte suspendu"},
      {"refus muet",
       {.statut = 200, .corps = "{\"status\":\"error\"}", .typeContenu = "application/json"},
       1,
       "Exception: Erreur inconnue"},
      {"pas du JSON",
       {.statut = 200, .corps = "<html>panne</html>"},
       1,
       texteEchecServeur(EchecServeur::ReponseIllisible)},
      // 15 s shrunk to 0.15 s; the answer would come after 1 s.
      {"sans réponse", {.delaiMs = 1000}, 0.01, texteEchecServeur(EchecServeur::DelaiDepasse)},
  };
  for (const EchecCoop& c : cas) {
    SCOPED_TRACE(c.nom);
    preparer(c, kOps);
    // Without this, index 1 would still hold the outcome of an earlier case.
    _statuts.clear();
    CaptureJournal journal;
    const auto issue =
        attendre(envoiCoopec::envoyer(envoiCoopec::kOperations, _accueil, _id, accueil().messageEnvoi));
    EXPECT_EQ(issue, envoiCoopec::Issue::Echec);
    EXPECT_EQ(BarreMessage::dernier(), "Erreur : " + c.texte);
    // The precise reason goes to the message bar and the log, while the status line gives general
    // advice about the connection.
    EXPECT_TRUE(journal.contient("******** erreur opérations : " + c.texte));
    // The closing log line is written on failure as well.
    EXPECT_TRUE(journal.contient("syncro opérations terminée"));
    EXPECT_EQ(_statuts.value(1), "Erreur ! Vérifier votre connexion internet, puis réessayez");
  }
  // The last case ran with delays scaled by 0.01, so the normal factor is restored before the next
  // send.
  horloge::setFacteurDelais(1);
  // A journal send keeps its start text on failure; a missing row is its own reason.
  DatabaseService::instance().execute("DELETE FROM livre_compta");
  _statuts.clear();
  // With no row to send, the outcome is Rien rather than Echec, though the bar still shows an
  // error.
  EXPECT_EQ(attendre(envoiCoopec::envoyer(envoiCoopec::kLivre, _accueil, _id, accueil().messageEnvoi)),
            envoiCoopec::Issue::Rien);
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : Exception: Aucune écriture trouvée sur cette période.");
  EXPECT_EQ(_statuts, QStringList{"Synchronisation des données comptables en cours ..."});
}

// The stand-in refuses a transaction whose lines do not balance to the cent.
TEST_F(EnvoisCoopec, LeServeurRefuseUnJournalDesequilibre) {
  // The deposit of 150 now has a credit of 149.99, a gap of 0.01, the smallest the cent allows.
  DatabaseService::instance().execute("UPDATE livre_compta SET credit = 149.99 WHERE role = 'Credit'");
  EXPECT_EQ(attendre(envoiCoopec::envoyer(envoiCoopec::kLivre, _accueil, _id)), envoiCoopec::Issue::Echec);
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : Exception: Ecritures desequilibrees : " + _id);
  // The refusal covers the whole transaction: neither of its two lines is kept.
  EXPECT_TRUE(banque_coop_essai::lignes(serveurEssai(), "livre_compta", "M1", _id).isEmpty());
}

TEST_F(EnvoisCoopec, SeulUnAdminSupprime) {
  PreferencesStore::instance().setString("role", "admin");
  attendre(banqueCoop::supprimerOperation(accueil(), lignes("SELECT * FROM operationsCoopec").value(0)));
  EXPECT_EQ(BarreMessage::dernier(), "Vous n'êtes pas autorisés à supprimer.");
  // The refusal comes before any change: the row stays live and no request leaves for the server.
  EXPECT_EQ(lignes("SELECT id FROM operationsCoopec WHERE delete_status = 0").size(), 1);
  EXPECT_TRUE(serveurEssai().requetesRecues(kOps).isEmpty());
}

// Offline, the operation and both lines are marked together and the id waits; once the home opens
// again with the server back, the deleted rows reach it and the id leaves the list.
TEST_F(EnvoisCoopec, UneSuppressionHorsLigneEstEnvoyeeQuandLAccueilRouvre) {
  // Both endpoints must fail, since a deletion concerns the operation and its journal lines.
  for (const QString& c : {kOps, kLivre}) serveurEssai().setComportement(c, {.statut = 503});
  attendre(banqueCoop::supprimerOperation(accueil(), lignes("SELECT * FROM operationsCoopec").value(0)));
  // The deletion succeeds locally and is announced as such even though the send failed; the
  // pending list carries the rest of the work.
  EXPECT_EQ(BarreMessage::dernier(), "Opération supprimée avec succès");
  EXPECT_EQ(_rafraichis, 1);
  EXPECT_EQ(lignes("SELECT id FROM operationsCoopec WHERE delete_status = 1").size(), 1);
  EXPECT_EQ(lignes("SELECT id FROM livre_compta WHERE delete_status = 1").size(), 2);
  // Two endpoints failed, yet the transaction is listed once.
  EXPECT_EQ(envoiCoopec::enAttente(), QStringList{_id});

  serveurEssai().effacerComportements();
  attendre(banqueCoop::alOuvertureAccueil());
  EXPECT_TRUE(envoiCoopec::enAttente().isEmpty());
  const QStringList gardees = banque_coop_essai::lignes(serveurEssai(), "livre_compta", "M1", _id);
  ASSERT_EQ(gardees.size(), 2);
  // A deletion reaches the server as the same rows sent again with the flag set, so two lines are
  // still kept there.
  for (const QString& l : gardees) EXPECT_TRUE(l.contains("\"delete_status\":1")) << l.toStdString();
  EXPECT_TRUE(banque_coop_essai::lignes(serveurEssai(), "operationsCoopec", "M1", _id)
                  .value(0)
                  .contains("\"delete_status\":1"));
  // Nothing pending: a further opening sends nothing.
  serveurEssai().oublierRequetes();
  attendre(banqueCoop::alOuvertureAccueil());
  EXPECT_TRUE(serveurEssai().requetesRecues(kOps).isEmpty());
}

// The list opens on the last eight days, both ends included; deleted rows and other branches stay out.
TEST_F(EnvoisCoopec, HistoriqueDesHuitDerniersJours) {
  // With the clock at 15 December, the window starts seven days earlier, on the 8th, which makes
  // eight days with both ends counted. The row of the 7th is therefore one day too old.
  horloge::fixer(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
  DatabaseService::instance().execute("DELETE FROM operationsCoopec");
  // The date doubles as idtrans, so a row can be found again by its date. Member and amount are
  // left unset, which the card checks below rely on.
  const auto op = [](const QString& date, const QString& idsuc, int supprime, const QVariant& libelle) {
    DatabaseService::instance().insert("operationsCoopec", Row{{"date_operation", date},
                                                               {"idm", "M1"},
                                                               {"idsuc", idsuc},
                                                               {"delete_status", supprime},
                                                               {"libelle", libelle},
                                                               {"idtrans", date}});
  };
  op("2026-12-08", "S1", 0, "depot");
  // Compared as plain text, this value sorts after "2026-12-15", so a simple upper bound on the
  // bare date would drop it.
  op("2026-12-15 09:30:00", "S1", 0, QVariant());  // a time on the last day is in
  op("2026-12-07", "S1", 0, "trop vieux");
  op("2026-12-10", "S1", 1, "supprime");
  op("2026-12-11", "S2", 0, "autre succursale");
  lancerTache(banqueCoop::showHistoriqueModal(accueil()), "historique");
  QDialog* periode = nullptr;
  // The predicate also stores the dialog it finds, so once the wait succeeds the pointer can be
  // used.
  ASSERT_TRUE(attendreQue([&] { return (periode = dialogue("historiqueOperations")) != nullptr; }));
  EXPECT_EQ(periode->findChild<QPushButton*>("dateDebut")->text(), "📅  2026-12-08");
  EXPECT_EQ(periode->findChild<QPushButton*>("dateFin")->text(), "📅  2026-12-15");
  QTest::mouseClick(periode->findChild<QPushButton*>("afficher"), Qt::LeftButton);
  QDialog* liste = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (liste = dialogue("listeOperations")) != nullptr; }));
  capturerDeuxThemes(liste->window(), "liste");
  QStringList titres;
  for (auto* l : liste->findChildren<QLabel*>("libelle")) titres << l->text();
  // Newest first, the reverse of the insertion order. The row of the 15th has a null label and
  // falls back to "Opération".
  EXPECT_EQ(titres, (QStringList{"Opération", "depot"}));
  QWidget* vide = liste->findChild<QWidget*>("operation_0");
  EXPECT_EQ(vide->findChild<QLabel*>("puce")->text(), "");
  EXPECT_TRUE(vide->findChild<QLabel*>("puce")->styleSheet().contains("#1565C0"));
  EXPECT_EQ(vide->findChild<QLabel*>("membre")->text(), "👤 ID Membre: N/A");
  EXPECT_EQ(vide->findChild<QLabel*>("montant")->text(), "Montant: 0,00");
  // Deleting from a card asks first.
  QTest::mouseClick(liste->findChild<QWidget*>("operation_1")->findChild<QPushButton*>("supprimer"),
                    Qt::LeftButton);
  QDialog* confirmation = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (confirmation = dialogue("confirmerSuppression")) != nullptr; }));
  QTest::mouseClick(confirmation->findChild<QPushButton*>("supprimer"), Qt::LeftButton);
  // The refresh serves as the signal that the deletion has gone through; reading the bar or the
  // row right after the click could come too early.
  ASSERT_TRUE(attendreQue([this] { return _rafraichis == 1; }));
  EXPECT_EQ(BarreMessage::dernier(), "Opération supprimée avec succès");
  // Card operation_1 is the second in the list, hence the row of the 8th.
  EXPECT_EQ(lignes("SELECT delete_status FROM operationsCoopec WHERE idtrans = '2026-12-08'")
                .value(0)
                .value("delete_status"),
            1);
}

TEST_F(EnvoisCoopec, PeriodeSansOperationVivante) {
  DatabaseService::instance().execute("UPDATE operationsCoopec SET delete_status = 1");
  // The period is the day of the deposit itself, so the row falls inside it and the deletion flag
  // alone keeps it out.
  const QDate j = horloge::maintenant().date();
  attendre(banqueCoop::afficherListeOperations(accueil(), j, j));
  EXPECT_EQ(BarreMessage::dernier(), "Aucune opération sur cette période.");
  EXPECT_EQ(dialogue("listeOperations"), nullptr);
}

// A duplicate takes the member and the account from their tables, else the fallbacks.
TEST_F(EnvoisCoopec, LeDuplicataRetrouveLeMembreEtLeCompte) {
  Executor* db = attendre(DatabaseService::instance().database());
  const Row op = lignes("SELECT * FROM operationsCoopec").value(0);
  const QVariantMap t = operationsCoopec::transactionDuplicata(*db, op);
  EXPECT_EQ(t.value("nomMembre").toString(), "Mukendi Paul");
  EXPECT_EQ(t.value("telephoneMembre").toString(), "0990000001");
  EXPECT_EQ(t.value("compte").toString(), "7001");
  EXPECT_EQ(t.value("userAgent").toString(), "Agent Kabila");
  // A copy with an unknown member and a null account. The name then falls back to "Inconnu", while
  // the phone and the account become empty strings.
  Row orphelin = op;
  orphelin["idmemb"] = "404";
  orphelin["id_sous_compte"] = QVariant();
  const QVariantMap o = operationsCoopec::transactionDuplicata(*db, orphelin);
  EXPECT_EQ(o.value("nomMembre").toString(), "Inconnu");
  EXPECT_EQ(o.value("telephoneMembre").toString(), "");
  EXPECT_EQ(o.value("compte").toString(), "");

  banqueCoop::reimprimerOperation(_accueil, op);
  ImpressionCoopecScreen* recu = nullptr;
  // The cast gives null until the receipt is the current screen, so it serves both as the wait
  // condition and as the way to get the typed pointer.
  ASSERT_TRUE(attendreQue([&] { return (recu = qobject_cast<ImpressionCoopecScreen*>(nav()->courant())); }));
  EXPECT_NE(recu->findChild<QLabel*>("duplicataBarre"), nullptr);
  EXPECT_TRUE(recu->textePartage().startsWith("DUPLICATA - REÇU DE DÉPÔT\n"));
}

}  // namespace envoisTest
