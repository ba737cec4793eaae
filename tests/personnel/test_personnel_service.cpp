/*
 * Exercises the personnel functions without a screen, against a local database and a test HTTP
 * server. Tests seed rows straight into the tables, run a function, then read back the tables, the
 * requests the server recorded or the text of a PDF. Two contexts steer the calls: one works on
 * the local table, the other goes through the API. Asynchronous calls are awaited with attendre
 * where a result is wanted and with messageErreur where an exception text is compared, an empty
 * text meaning success. The clock is fixed, so names and periods derived from it can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_http.h"
#include "secteurs/personnel/personnel_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/erreur_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace personnelServiceTest {

namespace {
// The first page on white, for review.
void capturerPdf(const QByteArray& pdf, const QString& nom) {
  capturerPagePdf(pdf, "personnel_" + nom, QSize(1190, 842));
}

// A complete worker as the form would hand it over. The value "no" in photo stands for no photo,
// which the photo tests rely on too.
Row travailleur(const QString& nom, const QString& iu, double salaire = 1000, double prime = 200) {
  return {{"nom", nom},      {"civilite", "Mr"},       {"iu", iu},     {"salaire", salaire}, {"prime", prime},
          {"devise", "USD"}, {"fonction", "Caissier"}, {"photo", "no"}};
}
}  // namespace

class PersonnelService : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
    // The context is a snapshot of the preferences, so it is read after they are set; a test that
    // changes idsuc later has to read it again. enLigne copies it and differs by its flag alone.
    local = ContextePersonnel::lire();
    enLigne = local;
    enLigne.enLigne = true;
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(9, 8, 7)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  static Rows lignes(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance().rawQuery(sql, args);
  }
  // Inserts directly, past the uniqueness checks of enregistrer, so a test can set up rows the
  // service would refuse. Defaults fill the missing keys alone: a row given with idm M9 keeps M9.
  // Returns the new row's id.
  static qint64 semer(Row r) {
    if (!r.contains("idm")) r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", "0");
    return DatabaseService::instance().insert("travailleurs", r);
  }
  // An expense tied to a worker through id_user, which holds the worker's iu and not the row id.
  // An empty devise means the expense names no currency.
  static void depense(const QString& iu, const QString& categorie, double montant, const QString& date,
                      const QString& suc = "S1", const QString& status = "0", const QString& devise = "") {
    semis(DatabaseService::instance())
        .insert("depenses", Row{{"id_user", iu},
                                {"devise", devise},
                                {"categorie", categorie},
                                {"montant", montant},
                                {"date_operation", date},
                                {"idm", "M1"},
                                {"id_suc", suc},
                                {"status", status},
                                {"beneficiaire", "B " + iu},
                                {"motif", "Motif"}});
  }
  ContextePersonnel local, enLigne;
};

TEST_F(PersonnelService, EnregistrementLocalEtatBrancheEtUnicite) {
  // The device moves to S2 after SetUp read S1, so the context is read again. The rows seeded
  // below stay in S1, which lets the test see an edit change the branch.
  PreferencesStore::instance().setString("idsuc", "S2");
  local = ContextePersonnel::lire();
  semer({{"nom", "Autre firme"}, {"iu", "111111111111"}, {"idm", "M9"}});
  semer({{"nom", "Désactivé"}, {"iu", "222222222222"}, {"status", "1"}});
  const qint64 propre = semer({{"nom", "Kabila"}, {"iu", "333333333333"}, {"id_suc", "S1"}});
  struct Cas {
    std::optional<qint64> id;
    QString nom, iu, erreur;
  };
  // Uniqueness of both iu and name reaches across firms and deactivated workers. A row being
  // edited is left out of its own check, hence the id in the fifth case. Names are compared as
  // typed: "Kabila " with its space differs from "Kabila" and is accepted as a new worker.
  const QList<Cas> cas{
      {std::nullopt, "Neuf", "111111111111", "Exception: Matricule déjà utilisé"},  // another firm
      {std::nullopt, "Neuf", "222222222222", "Exception: Matricule déjà utilisé"},  // deactivated
      {std::nullopt, "Autre firme", "444444444444", "Exception: Nom déjà enregistré"},
      {std::nullopt, "Désactivé", "444444444444", "Exception: Nom déjà enregistré"},
      {propre, "Kabila", "333333333333", ""},         // own row
      {std::nullopt, "Kabila ", "555555555555", ""},  // trailing space
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(messageErreur(personnel::enregistrer(local, c.id, travailleur(c.nom, c.iu))), c.erreur)
        << c.nom.toStdString() << " " << c.iu.toStdString();
  }
  // Two rows remain for M1 with status 0: the edited Kabila and the new "Kabila ". The four
  // refusals therefore wrote nothing; the M9 row and the deactivated one are outside this query.
  const Rows r = lignes("SELECT * FROM travailleurs WHERE idm='M1' AND status='0' ORDER BY id");
  ASSERT_EQ(r.size(), 2);
  // The edit moves the worker to the device's branch and marks it to send.
  EXPECT_EQ(r[0].value("id_suc").toString(), "S2");
  EXPECT_EQ(r[0].value("etat").toString(), "no");
  EXPECT_EQ(r[1].value("nom").toString(), "Kabila ");
  EXPECT_EQ(r[1].value("status").toString(), "0");
  EXPECT_DOUBLE_EQ(r[1].value("salaire").toDouble(), 1000);
}

TEST_F(PersonnelService, ChargementRechercheMontantsEtMatricule) {
  semer({{"nom", "Mbuyi"}, {"iu", "250310000012"}});
  semer({{"nom", "Ilunga 12"}, {"iu", "999"}});
  semer({{"nom", "Tshala"}, {"iu", "777"}});
  semer({{"nom", "Autre branche"}, {"iu", "888"}, {"id_suc", "S2"}});
  semer({{"nom", "Parti"}, {"iu", "1212"}, {"status", "1"}});
  const Rows tous = attendre(personnel::charger(local));
  EXPECT_EQ(tous.size(), 3);
  // An empty idSucAffiche lifts the branch filter: the three S1 workers become four with the one
  // of S2. The deactivated worker stays out in both cases.
  local.idSucAffiche.clear();
  const Rows toutes = attendre(personnel::charger(local));
  EXPECT_EQ(toutes.size(), 4);
  // The filter looks in the name and in iu: "12" finds 250310000012 by iu and "Ilunga 12" by name.
  // The iu 1212 is not found because its deactivated worker was not loaded. Case is ignored, and
  // an empty search keeps the whole list.
  EXPECT_EQ(personnel::filtrer(toutes, "12").size(), 2);
  EXPECT_EQ(personnel::filtrer(toutes, "TSHA").size(), 1);
  EXPECT_EQ(personnel::filtrer(toutes, "").size(), 4);

  // Reading an amount here is lenient: blanks around it are dropped, a decimal comma is accepted,
  // and text that is no number or a null value gives 0 instead of an error.
  EXPECT_DOUBLE_EQ(personnel::montant(QVariant(" 1500,50 ")), 1500.5);
  EXPECT_DOUBLE_EQ(personnel::montant(QVariant(12)), 12);
  EXPECT_DOUBLE_EQ(personnel::montant(QVariant("abc")), 0);
  EXPECT_DOUBLE_EQ(personnel::montant(QVariant()), 0);

  const QString m = personnel::genererMatricule();
  EXPECT_EQ(m.size(), 12);
  // The first value is stored as taken before the second is asked for. The clock does not move
  // between the two calls, so the difference cannot come from the time.
  semer({{"nom", "Pris"}, {"iu", m}});
  const QString suivant = personnel::genererMatricule();
  EXPECT_EQ(suivant.size(), 12);
  EXPECT_NE(suivant, m);
}

TEST_F(PersonnelService, CheminEnLigneActionsEtEchecs) {
  const QString chemin = QString::fromLatin1(personnel::kChemin);
  // No local row is seeded here, so what charger returns through enLigne can come from the server
  // alone. The id used for the update and the deactivation is likewise the one the server gave.
  attendre(personnel::enregistrer(enLigne, std::nullopt, travailleur("En ligne", "600000000001")));
  Rows r = attendre(personnel::charger(enLigne));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("nom").toString(), "En ligne");
  EXPECT_EQ(r[0].value("id_suc").toString(), "S1");
  const qint64 id = r[0].value("id").toLongLong();
  Row modifie = travailleur("Renommé", "600000000001");
  attendre(personnel::enregistrer(enLigne, id, modifie));
  EXPECT_EQ(attendre(personnel::charger(enLigne)).value(0).value("nom").toString(), "Renommé");
  attendre(personnel::desactiver(enLigne, id));
  EXPECT_TRUE(attendre(personnel::charger(enLigne)).isEmpty());
  // Each of the six calls above makes one request, in that order. The list is read before the
  // failure cases below, which send further "get" requests to the same path.
  QStringList actions;
  for (const RequeteHttp& q : serveurEssai().requetesRecues(chemin)) actions << q.valeur("action");
  EXPECT_EQ(actions, QStringList({"add", "get", "update", "get", "delete", "get"}));
  // The local table is left alone.
  EXPECT_TRUE(lignes("SELECT * FROM travailleurs").isEmpty());

  // The same load through the local context succeeds without the API, while calling the API
  // directly with that context is refused.
  EXPECT_EQ(messageErreur(personnel::charger(local)).isEmpty(), true);
  EXPECT_EQ(messageErreur(personnel::appelerApi(local, "get", {})), "Exception: Mode hors ligne");
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  // An error can arrive with HTTP 200: the body's status decides, its message is passed on, and
  // "Erreur API" replaces a missing one. With HTTP 500 the code is reported, and the body "oops",
  // which is not JSON, plays no part.
  const QList<Cas> cas{
      {200, R"({"status":"error","message":"Refusé ici"})", "Exception: Refusé ici"},
      {200, R"({"status":"error"})", "Exception: Erreur API"},
      {500, "oops", "Exception: HTTP 500"},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(chemin, {0, c.statut, c.corps, "application/json", 1});
    EXPECT_EQ(messageErreur(personnel::charger(enLigne)), c.attendu);
  }
  // A body that is not JSON under HTTP 200 must also fail. The wording is left open, so the test
  // asks just for a message.
  serveurEssai().setComportement(chemin, {0, 200, "pas du json", "text/plain", 1});
  EXPECT_FALSE(messageErreur(personnel::charger(enLigne)).isEmpty());
}

TEST_F(PersonnelService, DelaiDeQuinzeSecondes) {
  // Simulated delays let the test move the clock itself instead of waiting fifteen real seconds.
  horloge::simulerDelais(true);
  serveurEssai().setComportement(QString::fromLatin1(personnel::kChemin), {60000, 0, {}, {}, 1});
  QString erreur;
  bool fini = false;
  // The lambda captures nothing on purpose: it is a temporary that is gone after this statement,
  // while the coroutine goes on, so captures would dangle. The context is copied into the
  // coroutine; the references point to locals of the test.
  auto t = [](ContextePersonnel c, QString& e, bool& f) -> QCoro::Task<> {
    try {
      co_await personnel::charger(c);
    } catch (const ErreurMeruva& x) {
      e = x.message();
    }
    f = true;
  }(enLigne, erreur, fini);
  // At 14999 ms the call must still be pending; the one millisecond added below reaches 15000 and
  // ends it with the timeout message.
  ASSERT_TRUE(expirerRequetes(14999));
  epuiserEvenements();
  EXPECT_FALSE(fini);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(erreur.contains("Délai")) << erreur.toStdString();
}

TEST_F(PersonnelService, EnvoiDeToutLaFirme) {
  // With no worker at all, envoyer throws. A refusal from the server, further down, comes back as
  // a returned text instead, so callers have two kinds of failure to handle.
  EXPECT_EQ(messageErreur(personnel::envoyer()), "Exception: Aucune donnée");
  semer({{"nom", "A"}, {"iu", "1"}, {"salaire", 1500.5}, {"prime", 0}});
  semer({{"nom", "B"}, {"iu", "2"}, {"status", "1"}, {"id_suc", "S2"}});
  semer({{"nom", "C"}, {"iu", "3"}, {"idm", "M9"}});
  EXPECT_EQ(attendre(personnel::envoyer()), "Synchronisation réussie");
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(QString::fromLatin1(personnel::kCheminEnvoi));
  ASSERT_EQ(q.size(), 1);
  // The workers travel as a JSON array inside one form field. A and B are sent, B although it is
  // deactivated and belongs to S2; C of firm M9 is not. The id_suc beside the array is the
  // device's S1, not a branch of the rows.
  const QJsonArray a = QJsonDocument::fromJson(q[0].valeur("travailleurs").toUtf8()).array();
  ASSERT_EQ(a.size(), 2);
  // Types matter on the wire: id and amounts go as JSON numbers, status as a string, and a column
  // without a value, such as telephone, as null.
  EXPECT_TRUE(a[0].toObject().value("id").isDouble());
  EXPECT_EQ(a[0].toObject().value("salaire").toDouble(), 1500.5);
  EXPECT_TRUE(a[0].toObject().value("prime").isDouble());
  EXPECT_EQ(a[1].toObject().value("status").toString(), "1");
  EXPECT_TRUE(a[1].toObject().value("telephone").isNull());
  EXPECT_EQ(q[0].valeur("id_suc"), "S1");
  const QString chemin = QString::fromLatin1(personnel::kCheminEnvoi);
  // Without a message the refusal becomes "Erreur"; an HTTP 500 yields an empty text rather than
  // an exception.
  serveurEssai().setComportement(chemin, {0, 200, R"({"status":"error"})", "application/json", 1});
  EXPECT_EQ(attendre(personnel::envoyer()), "Erreur");
  serveurEssai().setComportement(chemin, {0, 500, "x", "text/plain", 1});
  EXPECT_EQ(attendre(personnel::envoyer()), "");
}

// A worker already sent takes the server's copy; one changed here and not yet sent keeps its values; what
// the fetch writes is not marked to go back.
TEST_F(PersonnelService, ReceptionFusionParMatriculeFirmeEtBranche) {
  // Three local states: A is marked as sent ("ok"), B has no etat given, and the third is changed
  // but unsent ("no").
  const qint64 a = semer({{"nom", "Local A"}, {"iu", "100"}, {"salaire", 10}, {"etat", "ok"}});
  const qint64 b = semer({{"nom", "Local B"}, {"iu", "200"}});
  semer({{"nom", "Changé ici"}, {"iu", "400"}, {"etat", "no"}});
  QJsonArray recus;
  // This record carries B's local id but A's iu. Matching goes by iu, firm and branch, so A's row
  // takes the name and the salary 99 while keeping its own id.
  recus.append(QJsonObject{{"id", double(b)},
                           {"iu", "100"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"nom", "A reçu"},
                           {"salaire", 99},
                           {"photo_url", "http://x/y.jpg"},
                           {"avance", 5}});
  // Same iu and firm as the record before but branch S2, so it becomes a fourth row. Its numeric
  // status reads back as "0", and its missing etat becomes "ok".
  recus.append(
      QJsonObject{{"iu", "100"}, {"idm", "M1"}, {"id_suc", "S2"}, {"nom", "A ailleurs"}, {"status", 0}});
  recus.append(
      QJsonObject{{"iu", "400"}, {"idm", "M1"}, {"id_suc", "S1"}, {"nom", "Copie ancienne"}, {"etat", "ok"}});
  personnel::fusionner(recus);
  const Rows r = lignes("SELECT * FROM travailleurs ORDER BY id");
  ASSERT_EQ(r.size(), 4);
  EXPECT_EQ(r[0].value("id").toLongLong(), a);
  EXPECT_EQ(r[0].value("nom").toString(), "A reçu");
  EXPECT_DOUBLE_EQ(r[0].value("salaire").toDouble(), 99);
  EXPECT_EQ(r[0].value("etat").toString(), "ok");
  EXPECT_EQ(r[1].value("nom").toString(), "Local B");  // the received id replaced nothing
  EXPECT_EQ(r[2].value("nom").toString(), "Changé ici");
  EXPECT_EQ(r[2].value("etat").toString(), "no");
  EXPECT_EQ(r[3].value("id_suc").toString(), "S2");
  EXPECT_EQ(r[3].value("status").toString(), "0");
  EXPECT_EQ(r[3].value("etat").toString(), "ok");

  serveurEssai().avecBase([](ConnexionSqlite& base) {
    base.rawInsert(
        "INSERT INTO essai_travailleurs (nom, iu, idm, id_suc, status) VALUES ('Du "
        "serveur','300','M1','S1','0')");
  });
  EXPECT_EQ(attendre(personnel::recevoir()), "Import réussi");
  EXPECT_EQ(lignes("SELECT * FROM travailleurs WHERE iu='300'").size(), 1);
  const QString chemin = QString::fromLatin1(personnel::kCheminReception);
  serveurEssai().setComportement(chemin,
                                 {0, 200, R"({"status":"error","message":"Non"})", "application/json", 1});
  EXPECT_EQ(attendre(personnel::recevoir()), "Non");
  serveurEssai().setComportement(chemin, {0, 500, "x", "text/plain", 1});
  EXPECT_EQ(attendre(personnel::recevoir()), "");
  // Clearing idm comes last, since the receptions above need it. This case throws, whereas the
  // server failures before it are returned as text, empty for HTTP 500.
  PreferencesStore::instance().setString("idm", "");
  EXPECT_EQ(messageErreur(personnel::recevoir()), "Exception: ID utilisateur manquant");
}

TEST_F(PersonnelService, PhotosCopieExportImport) {
  const QString source = dossier() + "/source.png";
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("image");
  f.close();
  const QString copie = personnel::copierPhoto(source);
  // The name is built from the clock in milliseconds, exact here because the clock is fixed, and
  // ends in .jpg even though the source is a .png.
  EXPECT_EQ(QFileInfo(copie).fileName(), "trav_" + QString::number(horloge::epochMs()) + ".jpg");
  // The slash and the space each become an underscore, which keeps the iu usable as a file name.
  EXPECT_EQ(personnel::nomPhotoServeur("A/12 B"), "srv_A_12_B.jpg");
  // Only a file of the photo folder counts as a local photo.
  EXPECT_EQ(personnel::photoLocale(copie), QFileInfo(copie).canonicalFilePath());
  EXPECT_TRUE(personnel::photoLocale(source).isEmpty());
  EXPECT_TRUE(personnel::photoLocale("trav_1.jpg").isEmpty());
  EXPECT_TRUE(personnel::photoLocale("//serveur/partage/a.jpg").isEmpty());

  // One of the four is exportable. The others hold "no", a file outside the photo folder, and a
  // path inside it where no file exists; these are not counted as attempts, so tentes is 1.
  semer({{"nom", "Avec"}, {"iu", "A/12 B"}, {"photo", copie}});
  semer({{"nom", "Sans"}, {"iu", "2"}, {"photo", "no"}});
  semer({{"nom", "Privé"}, {"iu", "3"}, {"photo", source}});
  semer({{"nom", "Effacé"}, {"iu", "4"}, {"photo", personnel::dossierPhotos() + "/absent.jpg"}});
  const personnel::Compte e = attendre(personnel::exporterPhotos());
  EXPECT_EQ(e.tentes, 1);
  EXPECT_EQ(e.reussis, 1);
  const QList<RequeteHttp> envois = serveurEssai().requetesRecues(QString::fromLatin1(personnel::kChemin));
  ASSERT_EQ(envois.size(), 1);
  // The request carries the iu unchanged; the underscore form is for file names.
  EXPECT_EQ(envois[0].valeur("matricule"), "A/12 B");

  // What the server now holds comes back as srv_ files, twice with the same counts.
  serveurEssai().avecBase([](ConnexionSqlite& base) {
    // The row with "no" is skipped, leaving three attempts: trav_absent.jpg will hold bytes,
    // trav_404.jpg will not exist and trav_vide.jpg will be empty. One import succeeds.
    base.rawInsert(
        "INSERT INTO essai_travailleurs (nom, iu, idm, id_suc, status, photo) VALUES "
        "('Avec','A/12 B','M1','S1','0','trav_absent.jpg'), ('Non','5','M1','S1','0','no'), "
        "('Introuvable','6','M1','S1','0','trav_404.jpg'), ('Vide','7','M1','S1','0','trav_vide.jpg')");
  });
  // The folder is emptied first, so that the two files created here are its whole content.
  QDir(serveurEssai().dossier() + "/images_travailleurs").removeRecursively();
  QDir().mkpath(serveurEssai().dossier() + "/images_travailleurs");
  QFile img(serveurEssai().dossier() + "/images_travailleurs/trav_absent.jpg");
  ASSERT_TRUE(img.open(QIODevice::WriteOnly));
  img.write("octets");
  img.close();
  // Opening for writing is enough to create the zero-byte file; the temporary QFile closes it at
  // the end of the statement.
  QFile(serveurEssai().dossier() + "/images_travailleurs/trav_vide.jpg").open(QIODevice::WriteOnly);
  // A 404 and an empty body are attempts, not imports.
  for (int i = 0; i < 2; ++i) {
    const personnel::Compte c = attendre(personnel::importerPhotos());
    EXPECT_EQ(c.tentes, 3);
    EXPECT_EQ(c.reussis, 1);
  }
  // The worker's photo column moves from the copy made earlier to the imported file.
  const QString attendu = personnel::dossierPhotos() + "/srv_A_12_B.jpg";
  EXPECT_TRUE(QFile::exists(attendu));
  EXPECT_EQ(lignes("SELECT photo FROM travailleurs WHERE iu='A/12 B'").value(0).value("photo").toString(),
            attendu);
}

TEST_F(PersonnelService, EtatDePaieEtHistorique) {
  semer({{"nom", "Mukendi"}, {"iu", "W1"}, {"salaire", 1000}, {"prime", 200}});
  semer({{"nom", "Parti"}, {"iu", "W2"}, {"salaire", 500}, {"status", "1"}});
  semer({{"nom", "Ailleurs"}, {"iu", "W3"}, {"salaire", 300}, {"id_suc", "S2"}});
  depense("W1", "Avance sur Salaire", 150, "2025-03-01");  // first day
  depense("W1", "Primes", 200, "2025-03-31 17:45:00");     // last day, with a time
  depense("W1", "Frais de Mission", 999, "2025-03-10");
  depense("W1", "Avance sur Salaire", 50, "2025-03-12", "S2");  // another branch
  depense("W1", "Avance sur Salaire", 70, "2025-04-01");
  depense("W2", "Avance sur Salaire", 10, "2025-03-05");
  // The worker list follows the displayed branch and leaves out deactivated workers, so W1 alone
  // remains. The deductions follow the worker across branches: 150 + 200 + 50 from S2 = 400, with
  // Primes counted, Frais de Mission not, and April's 70 outside the period. Total 1000 + 200 =
  // 1200, rest 1200 - 400 = 800.
  const Rows l = attendre(personnel::lignesPaie(local, QDate(2025, 3, 1), QDate(2025, 3, 31)));
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0].value("total").toDouble(), 1200);
  EXPECT_DOUBLE_EQ(l[0].value("avance").toDouble(), 400);
  EXPECT_DOUBLE_EQ(l[0].value("reste").toDouble(), 800);

  const Rows h = attendre(personnel::historiquePaie(local, QDate(2025, 3, 1), QDate(2025, 3, 31)));
  EXPECT_EQ(h.size(), 3);  // W1's three of S1 in the period and W2's: the other branch's is out
  // Here the branch filter applies to the expense itself: lifting it adds the 50 of S2, from 3
  // lines to 4.
  local.idSucAffiche.clear();
  EXPECT_EQ(attendre(personnel::historiquePaie(local, QDate(2025, 3, 1), QDate(2025, 3, 31))).size(), 4);

  capturerPdf(personnel::pdfEtat(l, QDate(2025, 3, 1)), "pdf_etat_paie");
  capturerPdf(personnel::pdfHistorique(h, QDate(2025, 3, 1)), "pdf_historique_paie");
  // Blanks are stripped from the extracted text, so the expected strings are written without
  // spaces.
  const QStringList pages = textesPagesPdf(personnel::pdfEtat(l, QDate(2025, 3, 1)), BlancsPdf::Otes);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("Étatdepaie-mars2025")) << pages[0].toStdString();
  EXPECT_TRUE(pages[0].contains("NETÀPAYER:800,00"));
  // With no line the statement still has a page, and its totals read 0,00.
  const QStringList vide = textesPagesPdf(personnel::pdfEtat({}, QDate(2025, 3, 1)), BlancsPdf::Otes);
  EXPECT_TRUE(vide.value(0).contains("TOTALSALAIRES:0,00"));
  EXPECT_TRUE(vide.value(0).contains("NETÀPAYER:0,00"));
  // Sixty lines overflow one page. Their totals of 60 x 1,00 must show on the second, which proves
  // that they cover both pages. These rows have no devise, so the figure stands without a
  // currency.
  Rows soixante;
  for (int i = 0; i < 60; ++i)
    soixante << Row{{"nom", QString("T%1").arg(i)},
                    {"iu", QString::number(i)},
                    {"salaire", 1.0},
                    {"prime", 0.0},
                    {"total", 1.0},
                    {"avance", 0.0},
                    {"reste", 1.0}};
  const QStringList deux = textesPagesPdf(personnel::pdfEtat(soixante, QDate(2025, 3, 1)), BlancsPdf::Otes);
  ASSERT_EQ(deux.size(), 2) << deux.join("\n||").toStdString();
  EXPECT_TRUE(deux[1].contains("Matricule"));  // header repeated
  EXPECT_TRUE(deux[1].contains("NETÀPAYER:60,00"));
  const QStringList hist = textesPagesPdf(personnel::pdfHistorique(h, QDate(2025, 3, 1)), BlancsPdf::Otes);
  EXPECT_TRUE(hist.value(0).contains("Historiquedepaie-mars2025"));
}

// A USD salary and an FC salary are never one figure: each advance comes off the salary of its own
// currency, and the statement's totals stand per currency.
TEST_F(PersonnelService, EtatDePaieParDevise) {
  semer({{"nom", "Dollar"}, {"iu", "W1"}, {"salaire", 300}, {"devise", "USD"}});
  semer({{"nom", "Franc"}, {"iu", "W2"}, {"salaire", 500000}, {"prime", 50000}, {"devise", "FC"}});
  depense("W1", "Avance sur Salaire", 100, "2025-03-03", "S1", "0", "USD");
  depense("W1", "Avance sur Salaire", 20000, "2025-03-04", "S1", "0", "FC");  // not off a USD salary
  depense("W2", "Avance sur Salaire", 100000, "2025-03-05", "S1", "0", "FC");
  depense("W2", "Avance sur Salaire", 5000, "2025-03-06");  // no currency: the worker's
  // W1 loses 100 of 300 USD and keeps 200; the 20000 FC leave that salary untouched. W2 has 500000
  // + 50000 = 550000 FC, less 100000 and the 5000 without currency, which leaves 445000.
  Rows l = attendre(personnel::lignesPaie(local, QDate(2025, 3, 1), QDate(2025, 3, 31)));
  ASSERT_EQ(l.size(), 2);
  // Sorting by iu puts W1 at index 0 and W2 at 1, so the checks do not depend on the order
  // lignesPaie returns.
  std::sort(l.begin(), l.end(),
            [](const Row& a, const Row& b) { return a["iu"].toString() < b["iu"].toString(); });
  EXPECT_EQ(l[0].value("devise").toString(), "USD");
  EXPECT_DOUBLE_EQ(l[0].value("avance").toDouble(), 100);
  EXPECT_DOUBLE_EQ(l[0].value("reste").toDouble(), 200);
  EXPECT_DOUBLE_EQ(l[1].value("avance").toDouble(), 105000);
  EXPECT_DOUBLE_EQ(l[1].value("reste").toDouble(), 445000);

  const QString page = textesPagesPdf(personnel::pdfEtat(l, QDate(2025, 3, 1)), BlancsPdf::Otes).value(0);
  // The salary total leaves out the bonus: 500000 and not 550000 FC. The net figure below does
  // include it.
  EXPECT_TRUE(page.contains("TOTALSALAIRES:500000,00FC·300,00USD")) << page.toStdString();
  EXPECT_TRUE(page.contains("NETÀPAYER:445000,00FC·200,00USD")) << page.toStdString();

  const Rows h = attendre(personnel::historiquePaie(local, QDate(2025, 3, 1), QDate(2025, 3, 31)));
  const QString hist =
      textesPagesPdf(personnel::pdfHistorique(h, QDate(2025, 3, 1)), BlancsPdf::Otes).value(0);
  // The history keeps an expense without a currency as its own figure, 5000,00, where the pay
  // lines charged it to the worker's FC. The FC part is 20000 + 100000 = 120000.
  EXPECT_TRUE(hist.contains("TOTAL:5000,00·120000,00FC·100,00USD")) << hist.toStdString();
}

}  // namespace personnelServiceTest
