/*
 * Exercises PresenceEcoleService, which records pupils' arrivals and departures, in two settings:
 * against the local database and against the test server. A test sets the mode and preferences
 * first and then builds a service, marks through pointer() or awaits a task with attendre(), and
 * checks what was left behind. Local runs are read back as rows with presences(), online runs as
 * the captured requests with requetesPresence(). reponse() scripts the server's answer and has to
 * come before the call it is meant for. The last test needs neither, since it calls static
 * calendar functions on fixed dates.
 */
#include <QRegularExpression>
#include <QSet>

#include "presence_ecole_fixture.h"
#include "secteurs/ecole/presence_config.h"

namespace presenceServiceTest {

namespace {
// A null column reads as the text "NULL", so it stays distinct from an empty string. The tests
// depend on that: an unknown school year is stored as "", an empty motive as NULL.
QString colonneTexte(const Row& r, const char* c) {
  const QVariant v = r.value(QString::fromLatin1(c));
  return v.isNull() ? QStringLiteral("NULL") : v.toString();
}
}  // namespace

// Takes a pupil's day from each starting state (nothing, arrival, departure, both) and asks for
// each side once. The two sides fill in either order. When the requested side is already filled
// the answer is "complet" and the time written first stays.
TEST_F(TestPresence, TableDesEtatsLocale) {
  // State reached by the first requests, then the request under test and its outcome.
  struct Cas {
    QStringList avant;
    QString demande;
    // The word the service returns: the side it has just written, or "complet" when it wrote
    // nothing.
    QString fait;
    QString arrivee, sortie;
  } cas[] = {
      {{}, "arrivee", "arrivee", "07:30", "NULL"},
      {{}, "sortie", "sortie", "NULL", "15:00"},
      {{"arrivee"}, "arrivee", "complet", "07:10", "NULL"},
      {{"arrivee"}, "sortie", "sortie", "07:10", "15:00"},
      {{"sortie"}, "arrivee", "arrivee", "07:30", "14:00"},
      {{"sortie"}, "sortie", "complet", "NULL", "14:00"},
      {{"arrivee", "sortie"}, "arrivee", "complet", "07:10", "14:00"},
      {{"arrivee", "sortie"}, "sortie", "complet", "07:10", "14:00"},
  };
  int n = 0;
  for (const Cas& c : cas) {
    // A matricule per case, E1 to E8, keeps the cases from finding each other's rows, as they all
    // write to the same table on the same day.
    const QString m = QStringLiteral("E%1").arg(++n);
    PresenceEcoleService s = service();
    // Earlier marks use 07:10 and 14:00, the marks under test 07:30 and 15:00, so the stored time
    // shows which request wrote it: an arrival asked for twice must still read 07:10.
    for (const QString& a : c.avant) pointer(s, m, a, a == "arrivee" ? "07:10" : "14:00");
    // The spaces around 07:30 are deliberate: the table expects the trimmed text in the column.
    EXPECT_EQ(pointer(s, m, c.demande, c.demande == "arrivee" ? " 07:30 " : "15:00"), c.fait)
        << m.toStdString();
    const Rows r = presences(m);
    ASSERT_EQ(r.size(), 1) << m.toStdString();  // one row per pupil and day
    EXPECT_EQ(colonneTexte(r[0], "heure_arrivee"), c.arrivee) << m.toStdString();
    EXPECT_EQ(colonneTexte(r[0], "heure_sortie"), c.sortie) << m.toStdString();
    // Each side has its own source, set together with its time, so a side never marked keeps a
    // null source.
    EXPECT_EQ(colonneTexte(r[0], "source_arrivee"), c.arrivee == "NULL" ? "NULL" : "enseignant");
    EXPECT_EQ(colonneTexte(r[0], "source_sortie"), c.sortie == "NULL" ? "NULL" : "enseignant");
    EXPECT_EQ(colonneTexte(r[0], "sortie_prematuree"), "non");
    EXPECT_EQ(colonneTexte(r[0], "etat"), "no");
  }
  // E1 had a single arrival on an empty day, so its row shows everything the service fills in when
  // it creates one, here from the fixture's pupil, user, branch and year.
  const Row r = presences("E1").first();
  EXPECT_EQ(colonneTexte(r, "date_presence"), "2026-12-17");
  EXPECT_EQ(colonneTexte(r, "annee_scolaire"), "2026-2027");
  EXPECT_EQ(colonneTexte(r, "user"), "Directrice");
  EXPECT_EQ(colonneTexte(r, "id_suc"), "S1");
  EXPECT_EQ(colonneTexte(r, "classe") + colonneTexte(r, "section") + colonneTexte(r, "optiona"), "6ASECBIO");
  EXPECT_EQ(colonneTexte(r, "nom_complet"), "Nom E1");
  EXPECT_EQ(colonneTexte(r, "status"), "0");
  EXPECT_EQ(colonneTexte(r, "id_enligne"), "0");
  EXPECT_EQ(colonneTexte(r, "date_creation"), "2026-12-17 10:00:00");
  // Anchored at both ends, so the identifier is exactly 19 characters: PRE, twelve digits, then
  // four capitals or digits.
  EXPECT_TRUE(QRegularExpression("^PRE\\d{12}[A-Z0-9]{4}$").match(colonneTexte(r, "iu")).hasMatch())
      << colonneTexte(r, "iu").toStdString();
  // No time given: the clock's.
  PresenceEcoleService s = service();
  EXPECT_EQ(pointer(s, "E20", "arrivee"), "arrivee");
  // The same instant as the 10:00:00 of date_creation above, cut to hours and minutes.
  EXPECT_EQ(colonneTexte(presences("E20").first(), "heure_arrivee"), "10:00");
}

TEST_F(TestPresence, LigneLaPlusRecenteEtSuppressionToutesSuccursales) {
  // Two live rows of one pupil and day, the newest written by another branch.
  semerLocal("presences_ecole",
             {{"matricule", "P1"}, {"date_presence", "2026-12-17"}, {"heure_arrivee", "07:00"}, {"iu", "A"}});
  semerLocal("presences_ecole",
             {{"matricule", "P1"}, {"date_presence", "2026-12-17"}, {"id_suc", "S2"}, {"iu", "B"}});
  semerLocal("presences_ecole", {{"matricule", "P1"}, {"date_presence", "2026-12-16"}, {"iu", "C"}});
  PresenceEcoleService s = service();
  // Row A already has an arrival at 07:00, so choosing it would answer "complet". The answer
  // "arrivee" proves that B was chosen, although it belongs to S2 and the service works for S1.
  EXPECT_EQ(pointer(s, "P1", "arrivee", "08:00"), "arrivee");  // the newest has no arrival
  Rows r = presences("P1");
  ASSERT_EQ(r.size(), 3);
  // Rows come back here in the order they were seeded, A, B, C, so index 1 is B. The older A must
  // keep its 07:00.
  EXPECT_EQ(colonneTexte(r[1], "iu") + colonneTexte(r[1], "heure_arrivee"), "B08:00");
  EXPECT_EQ(colonneTexte(r[0], "heure_arrivee"), "07:00");

  attendre(s._deletePresenceEcole("P1", jour()));
  r = presences("P1");
  // Deletion is a mark and not a removal: all three rows are still there, A and B with status 1,
  // and C, dated the day before, with status 0.
  EXPECT_EQ(colonneTexte(r[0], "status") + colonneTexte(r[1], "status") + colonneTexte(r[2], "status"),
            "110");  // every branch, that day only
  EXPECT_EQ(colonneTexte(r[0], "etat") + colonneTexte(r[1], "etat"), "nono");
  // B holds an arrival and no departure, so it would have taken this mark had it still been live.
  // A deleted row is not revived; a fourth one is inserted.
  EXPECT_EQ(pointer(s, "P1", "sortie", "12:00"), "sortie");  // a new row after the deletion
  r = presences("P1");
  ASSERT_EQ(r.size(), 4);
  // Reads as status 0, departure 12:00 and arrival NULL: nothing is carried over from the deleted
  // rows.
  EXPECT_EQ(
      colonneTexte(r[3], "status") + colonneTexte(r[3], "heure_sortie") + colonneTexte(r[3], "heure_arrivee"),
      "012:00NULL");
  EXPECT_NE(colonneTexte(r[3], "iu"), colonneTexte(r[1], "iu"));
}

TEST_F(TestPresence, SortiePrematureeAnneeEtIdentifiants) {
  PresenceEcoleService s = service();
  // The last two arguments are the motive and the early-departure flag. An empty motive becomes
  // NULL, while the flag is still stored as "oui".
  EXPECT_EQ(pointer(s, "P1", "sortie", "11:00", "", true), "sortie");  // "Autre" left empty
  Row r = presences("P1").first();
  EXPECT_EQ(colonneTexte(r, "sortie_prematuree") + "|" + colonneTexte(r, "motif_sortie"), "oui|NULL");
  pointer(s, "P2", "arrivee", "07:00");
  // This departure completes the row opened by the arrival just before, so the flag and the motive
  // are written on an update as well as on an insert.
  EXPECT_EQ(pointer(s, "P2", "sortie", "10:00", "Maladie", true), "sortie");
  r = presences("P2").first();
  EXPECT_EQ(colonneTexte(r, "sortie_prematuree") + "|" + colonneTexte(r, "motif_sortie"), "oui|Maladie");

  // The preference goes before the service is built, so that the new service starts without a
  // year. The mark is still recorded, with an empty text for the year and not NULL.
  PreferencesStore::instance().remove("annee");
  PresenceEcoleService sansAnnee = service();
  pointer(sansAnnee, "P3", "arrivee");
  EXPECT_EQ(colonneTexte(presences("P3").first(), "annee_scolaire"), "");
  // With "annee" gone, "anneescolaire" is the key that supplies the year.
  PreferencesStore::instance().setString("anneescolaire", "2025-2026");
  EXPECT_EQ(service().contexte().annee, "2025-2026");

  // "Tout présent" marks a class faster than the clock moves: 40 markings, one frozen instant.
  QSet<QString> ius;
  // Since the clock stands still, identifiers built from the time alone would all be equal and the
  // set would end with one entry.
  for (int i = 0; i < 40; ++i) {
    pointer(s, QStringLiteral("Q%1").arg(i), "arrivee");
    // The highest id is the row just inserted, so it has to be read inside the loop, before the
    // next marking.
    ius.insert(
        colonneTexte(lignesLocales("SELECT iu FROM presences_ecole ORDER BY id DESC LIMIT 1").first(), "iu"));
  }
  EXPECT_EQ(ius.size(), 40);
}

TEST_F(TestPresence, EnLigneChampsExactsEtRienEnLocal) {
  // Comes before service(), so that the service is built in online mode.
  enLigne(true);
  PresenceEcoleService s = service();
  EXPECT_EQ(pointer(s, "P1", "sortie", "09:30", "", true), "sortie");
  EXPECT_EQ(pointer(s, "P1", "arrivee", "07:00"), "arrivee");
  // The server keeps the state between requests: the 07:00 arrival is there, so this one is
  // refused as "complet", and after the deletion 07:40 is accepted again.
  EXPECT_EQ(pointer(s, "P1", "arrivee", "07:05"), "complet");
  attendre(s._deletePresenceEcole("P1", jour()));
  EXPECT_EQ(pointer(s, "P1", "arrivee", "07:40"), "arrivee");
  // Online marks leave no copy in the local table.
  EXPECT_TRUE(presences("P1").isEmpty());

  const QList<RequeteHttp> req = requetesPresence();
  // Four markings and one deletion, in call order, so index 0 is the early departure and index 3
  // the deletion.
  ASSERT_EQ(req.size(), 5);
  QStringList cles;
  // Joining each field to its value compares names, values and order at once. The empty motive is
  // sent as an empty field here, where the local row stores NULL.
  for (const auto& [cle, valeur] : req[0].champs) cles << cle + "=" + valeur;
  EXPECT_EQ(cles, QStringList({"action=pointer", "idm=M1", "id_suc=S1", "matricule=P1", "nom_complet=Nom P1",
                               "classe=6A", "section=SEC", "optiona=BIO", "annee_scolaire=2026-2027",
                               "date_presence=2026-12-17", "heure=09:30", "sens=sortie", "source=enseignant",
                               "user=Directrice", "motif_sortie=", "sortie_prematuree=oui"}));
  cles.clear();
  for (const auto& [cle, valeur] : req[3].champs) cles << cle + "=" + valeur;
  // No id_suc is sent, in keeping with a deletion that covers every branch.
  EXPECT_EQ(cles, QStringList({"action=delete_presence_ecole", "idm=M1", "matricule=P1",
                               "date_presence=2026-12-17"}));

  reponse(200, R"({"status":"success"})");
  EXPECT_EQ(pointer(s, "P2", "arrivee"), "complet");  // no `fait`
}

// Checks how _post turns each kind of bad reply into an error. The HTTP status is judged before
// the body, so a 500 fails even when its JSON says success. JSON that is not an object is
// "invalide", text that is not JSON is "illisible".
TEST_F(TestPresence, CadreDesEnvois) {
  enLigne(true);
  PresenceEcoleService s = service();
  // A lambda and not a stored task, because each case needs a request of its own, sent after its
  // reply has been scripted.
  const auto poster = [&] { return s._post({{"action", "pointer"}}); };
  struct Cas {
    int statut;
    QByteArray corps;
    QString erreur;
  } cas[] = {
      {500, R"({"status":"success"})", "HTTP 500"},
      {200, "[]", "Réponse invalide"},
      {200, "\"texte\"", "Réponse invalide"},
      {200, R"({"status":"error","message":"Classe inconnue"})", "Classe inconnue"},
      {200, R"({"status":"error"})", ""},  // the message as it is, empty too
  };
  for (const Cas& c : cas) {
    reponse(c.statut, c.corps);
    EXPECT_EQ(erreurPresence(poster()), c.erreur) << c.corps.toStdString();
  }
  reponse(200, "<html>panne</html>");
  // Only the prefix is compared, since the text after it varies with what could not be read.
  EXPECT_TRUE(erreurPresence(poster()).startsWith("Réponse illisible : "));
  reponse(200, R"({"status":"success","fait":"x"})");
  EXPECT_EQ(attendre(poster()).value("fait").toString(), "x");

  // A hang gives up at the frame's limit, on the fake clock.
  reponse(200, R"({"status":"success"})", 60000);
  // Delays go onto the fake clock before the request starts. The scripted reply would take 60000
  // ms, the limit is 500, so the limit is reached first.
  horloge::simulerDelais(true);
  s.setDelaiMs(500);
  QString erreur;
  bool fini = false;
  // The lambda captures nothing and receives everything as parameters, because a coroutine's frame
  // keeps its parameters but not the captures of a temporary closure. The two references point to
  // locals of the test, which outlive the wait.
  auto tache = [](QCoro::Task<QJsonObject> t, QString& e, bool& f) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (const ErreurMeruva& x) {
      e = x.message();
    }
    // Set after success and failure alike, so the wait below ends in both cases and the message
    // alone tells them apart.
    f = true;
  }(poster(), erreur, fini);
  ASSERT_TRUE(expirerRequetes(500));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(erreur.contains("Délai")) << erreur.toStdString();
  serveurEssai().effacerComportements();
}

TEST_F(TestPresence, RosterLocalEtEnLigne) {
  // P2 is in another section now; P7 left the class; P8's record lacks a matricule.
  lignesLocales("UPDATE apprenants SET section='PRI' WHERE code='P2'");
  semerLocal("presences_ecole", {{"matricule", "P1"},
                                 {"classe", "6A"},
                                 {"date_presence", "2026-12-17"},
                                 {"heure_arrivee", "07:00"},
                                 {"sortie_prematuree", "non"}});
  // P7 is in no current class list, so the roster can only take the name from this row.
  semerLocal("presences_ecole", {{"matricule", "P7"},
                                 {"nom_complet", "Ancien Élève"},
                                 {"classe", "6A"},
                                 {"date_presence", "2026-12-17"},
                                 {"heure_sortie", "12:00"}});
  semerLocal(
      "presences_ecole",
      {{"matricule", "P2"}, {"classe", "6A"}, {"date_presence", "2026-12-17"}, {"heure_arrivee", "07:20"}});
  semerLocal("presences_ecole", {{"matricule", ""}, {"classe", "6A"}, {"date_presence", "2026-12-17"}});
  semerLocal(
      "presences_ecole",
      {{"matricule", "P3"}, {"classe", "6A"}, {"date_presence", "2026-12-16"}, {"heure_arrivee", "07:00"}});
  // Merges the class list with the day's rows. P1 gets its times, P3 stays empty because its row
  // is from the day before, and the row without a matricule is dropped.
  PresenceEcoleService s = service();
  const Rows r = attendre(s.roster("6A", "SEC", "BIO", jour()));
  QStringList vus;
  for (const Row& l : r)
    vus << colonneTexte(l, "matricule") + "|" + colonneTexte(l, "nom_complet") + "|" +
               colonneTexte(l, "heure_arrivee") + "|" + colonneTexte(l, "heure_sortie") + "|" +
               l.value("ancien").toString();
  // Pupils of the class come first, then those known only from a row, flagged 1. P2's row has no
  // name, so its name is empty.
  EXPECT_EQ(vus, QStringList({"P1|Kabila no Aline|07:00|NULL|", "P3|Ngoy  Chris|NULL|NULL|",
                              "P7|Ancien Élève|NULL|12:00|1", "P2||07:20|NULL|1"}));
  // Without a section or an option, P2 is a pupil of the class again.
  EXPECT_EQ(attendre(s.roster("6A", "", "", jour())).size(), 4);

  enLigne(true);
  // Only P7 gets a row on the server. The change of P2's section was made locally, so the server
  // still counts three pupils in the class, and P7 makes four.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.insert("ecole_presences", {{"idm", "M1"},
                                 {"matricule", "P7"},
                                 {"classe", "6A"},
                                 {"date_presence", "2026-12-17"},
                                 {"heure_arrivee", "08:00"},
                                 {"nom_complet", "Ancien Élève"}});
  });
  PresenceEcoleService e = service();
  const Rows enLigneRows = attendre(e.roster("6A", "SEC", "BIO", jour()));
  ASSERT_EQ(enLigneRows.size(), 4);
  EXPECT_EQ(colonneTexte(enLigneRows[3], "matricule") + colonneTexte(enLigneRows[3], "ancien"), "P71");
  const RequeteHttp q = requetesPresence().last();
  EXPECT_EQ(q.valeur("action") + q.valeur("classe") + q.valeur("section") + q.valeur("optiona") +
                q.valeur("date_presence"),
            "get_presences_classe6ASECBIO2026-12-17");
  // Something other than an array gives an empty list and not an error.
  EXPECT_TRUE(PresenceEcoleService::_rows(QJsonValue(QJsonObject{{"a", 1}})).isEmpty());
}

TEST_F(TestPresence, RechercheDuCodeEtNomAffiche) {
  eleve("P5", "Ilunga", "no", "Eve", "4C", "SEC", "BIO", "S2");  // another branch of the firm
  PresenceEcoleService s = service();
  ASSERT_TRUE(attendre(s.apprenantParCode("P5")).has_value());
  EXPECT_FALSE(attendre(s.apprenantParCode("INCONNU")).has_value());
  // P1's middle name is stored as "no", which stands for none: the shown name leaves it out, while
  // the roster above keeps it.
  EXPECT_EQ(PresenceEcoleService::nomAffiche(*attendre(s.apprenantParCode("P1"))), "Kabila Aline");
  // A blank nom_complet counts as missing, so the name is rebuilt from its parts, and "no" is
  // dropped from the first name too.
  EXPECT_EQ(PresenceEcoleService::nomAffiche({{"nom_complet", "  "}, {"nom", "A"}, {"prenom", "no"}}), "A");
  EXPECT_EQ(PresenceEcoleService::nomAffiche({{"nom_complet", "Tout Court"}, {"nom", "A"}}), "Tout Court");

  enLigne(true);
  PresenceEcoleService e = service();
  EXPECT_EQ(colonneTexte(*attendre(e.apprenantParCode("P2")), "classe"), "6A");
  EXPECT_FALSE(attendre(e.apprenantParCode("INCONNU")).has_value());  // `data` not an object
  reponse(500, "{}");
  EXPECT_FALSE(attendre(e.apprenantParCode("P2")).has_value());  // a failed lookup reads as not found
}

TEST_F(TestPresence, NotificationEtSaPhrase) {
  PresenceEcoleService s = service();
  // Has to exist before the call, as it checks lines logged while it is in place.
  CaptureJournal journal;
  const auto notif = attendre(s.notifierPresence("arrivee", "07:30", "P1", jour(), false));
  ASSERT_TRUE(notif.has_value());
  // QJsonObject keeps its keys sorted, so the logged text has a fixed order whatever order the
  // server used.
  EXPECT_TRUE(journal.contient(R"(PRESENCE ▶ NOTIF: {"message":"","push":1,"sms":false,"solde":100})"));
  attendre(s.notifierPresence("sortie", "15:00", "P1", jour(), true));
  const auto req = requetesPresence();
  ASSERT_EQ(req.size(), 2);
  QStringList cles;
  for (const auto& [cle, valeur] : req[0].champs) cles << cle + "=" + valeur;
  EXPECT_EQ(cles, QStringList({"action=notifier_presence", "idm=M1", "id_suc=S1", "matricule=P1",
                               "fait=arrivee", "heure=07:30", "date_presence=2026-12-17", "envoyer_sms=0"}));
  EXPECT_EQ(req[1].valeur("envoyer_sms"), "1");
  // Nothing for "complet" or without a matricule; a failure is silent.
  EXPECT_FALSE(attendre(s.notifierPresence("complet", "07:30", "P1", jour(), true)).has_value());
  EXPECT_FALSE(attendre(s.notifierPresence("arrivee", "07:30", "", jour(), true)).has_value());
  // Still two: the refused calls return before sending anything.
  EXPECT_EQ(requetesPresence().size(), 2);
  reponse(200, R"({"status":"success","message":"ok"})");
  // A success without a notification object gives no value, yet the whole reply is logged, so the
  // line below holds "status" and "message".
  EXPECT_FALSE(attendre(s.notifierPresence("arrivee", "07:30", "P1", jour(), true)).has_value());
  EXPECT_TRUE(journal.contient(R"(PRESENCE ▶ NOTIF: {"message":"ok","status":"success"})"));
  reponse(500, "{}");
  EXPECT_FALSE(attendre(s.notifierPresence("arrivee", "07:30", "P1", jour(), true)).has_value());

  // A notification counts as sent only if sms is the boolean true or push is a whole number above
  // zero, which may be given as text such as "3". The text "true", "deux" and 1.5 do not count.
  // The balance is mentioned only with an SMS, as "?" when unknown.
  struct Cas {
    QByteArray notif;
    QString texte;
    bool bon;
  } cas[] = {
      {R"({"sms":true,"push":2,"solde":57})", "Parent notifié par SMS + notification (reste 57 SMS).", true},
      {R"({"sms":true,"push":0})", "Parent notifié par SMS (reste ? SMS).", true},
      {R"({"sms":false,"push":"3"})", "Parent notifié notification.", true},
      {R"({"sms":"true","push":"deux","message":""})", "Parent non notifié.", false},
      {R"({"sms":false,"push":0,"message":""})", "Parent non notifié.", false},
      {R"({"push":1.5,"message":"Aucun parent joignable"})", "Aucun parent joignable", false},
  };
  for (const Cas& c : cas) {
    const auto [texte, bon] =
        PresenceEcoleService::texteNotification(QJsonDocument::fromJson(c.notif).object());
    EXPECT_EQ(texte, c.texte) << c.notif.toStdString();
    EXPECT_EQ(bon, c.bon) << c.notif.toStdString();
  }
  EXPECT_EQ(PresenceEcoleService::_faitLabel("arrivee", "07:05"), "Arrivée enregistrée à 07:05");
  EXPECT_EQ(PresenceEcoleService::_faitLabel("sortie", "15:00"), "Sortie enregistrée à 15:00");
  EXPECT_EQ(PresenceEcoleService::_faitLabel("complet", "15:00"), "Arrivée et sortie déjà enregistrées");
}

TEST(PresenceCalendrier, ResteEtCarteAnnee) {
  // Whole months are counted first, then the days left over: 10 January to 13 March is two months
  // up to 10 March, then three days. From 31 January to 1 March the month lands on 3 March, past
  // the end, so the days must be 0 and not negative.
  struct Reste {
    QDate de, a;
    int mois, jours;
    QString texte;
  } restes[] = {
      {{2026, 12, 17}, {2026, 12, 18}, 0, 1, "Il reste 1 jour"},
      {{2026, 1, 10}, {2026, 3, 13}, 2, 3, "Il reste 2 mois et 3 jours"},
      {{2027, 1, 31}, {2027, 3, 5}, 1, 2, "Il reste 1 mois et 2 jours"},  // 31 January + 1 month is 3 March
      {{2027, 1, 31}, {2027, 3, 1}, 1, 0, "Il reste 1 mois et 0 jour"},
      {{2026, 12, 17}, {2026, 12, 17}, 0, 0, "Il reste 0 jour"},
      {{2026, 12, 17}, {2026, 12, 1}, 0, 0, "Il reste 0 jour"},
  };
  for (const Reste& r : restes) {
    EXPECT_EQ(PresenceEcoleService::_resteCalendaire(r.de, r.a), std::make_pair(r.mois, r.jours))
        << r.de.toString().toStdString();
    // The sentence leaves out the months when there are none, and an end date already past reads
    // as 0 days.
    EXPECT_EQ(PresenceEcoleService::texteReste(r.de, r.a), r.texte);
  }

  // 14 December 2026 is a Monday, so the first year holds two weeks of Monday to Friday, ten
  // school days.
  const Rows annees{{{"nom", "2026-2027"}, {"date_debut", "2026-12-14"}, {"date_fin", "2026-12-25"}},
                    {{"nom", "sans fin"}, {"date_debut", "2026-09-01"}, {"date_fin", ""}},
                    {{"nom", "week-end"}, {"date_debut", "2026-12-19"}, {"date_fin", "2026-12-20"}}};
  const PresenceConfig c({}, {}, {}, annees);
  struct Carte {
    QDate aujourdhui;
    int total, parcourus, restants, pourcent;
    QString ligne;
  } cartes[] = {
      {{2026, 12, 1}, 10, 0, 10, 0, "Année pas encore commencée"},
      {{2026, 12, 17}, 10, 4, 6, 40, "Il reste 8 jours"},
      {{2027, 1, 5}, 10, 10, 0, 100, "Année scolaire terminée"},
  };
  // Today counts as elapsed: on Thursday 17 December four of ten days are gone, hence 40 percent
  // and 6 left. The sentence counts calendar days instead, 8 from the 17th to the 25th.
  for (const Carte& k : cartes) {
    const auto carte = PresenceEcoleService::carteAnnee(c, "2026-2027", "6A", k.aujourdhui);
    ASSERT_TRUE(carte.has_value());
    EXPECT_EQ(carte->total, k.total);
    EXPECT_EQ(carte->parcourus, k.parcourus);
    EXPECT_EQ(carte->restants, k.restants);
    EXPECT_EQ(carte->pourcent, k.pourcent);
    EXPECT_EQ(carte->ligne, k.ligne);
  }
  // A year without an end date gives no card at all, and so does a name that is not in the list.
  EXPECT_FALSE(PresenceEcoleService::carteAnnee(c, "sans fin", "6A", {2026, 12, 17}));
  EXPECT_FALSE(PresenceEcoleService::carteAnnee(c, "week-end", "6A", {2026, 12, 17}));  // no school day
  EXPECT_FALSE(PresenceEcoleService::carteAnnee(c, "inconnue", "", {2026, 12, 17}));
}

}  // namespace presenceServiceTest
