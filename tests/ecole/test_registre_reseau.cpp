// The local-network register's serving side: its own operations on the post's database and the
// same operations answered over real HTTP by the post's local-network service.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <future>

#include "auth/preferences_protegees.h"
#include "core/avis_ecriture.h"
#include "core/serveur_client.h"
#include "registre_reseau_support.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "secteurs/ecole/registre_client.h"
#include "secteurs/ecole/registre_local_service.h"
#include "secteurs/ecole/routes_registre_reseau.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/server_api.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/theme.h"
#include "vente/dialogue_adresse_serveur.h"
#include "vente/ventes_client_service.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// The names are sorted, so comparisons ignore the order of the rows, and an expected list has to
// be written in sorted order too. Duplicates stay in, so a row returned twice makes the comparison
// fail.
QStringList nomsDe(const Rows& l) {
  QStringList n;
  for (const Row& r : l) n << r.value("nom").toString();
  n.sort();
  return n;
}
}  // namespace

// Seeds six pupils, of whom four are living pupils of firm M1, branch S1. Ruth Zola is deleted
// (status 1) and Anne Lukusa belongs to branch S2, so either name turning up in an S1 result means
// a filter was lost.
class RegistreLocal : public TestRegistreReseau {
 protected:
  void SetUp() override {
    TestRegistreReseau::SetUp();
    // The tests rely on the seeded postnom being the name with a P in front: Amani is looked up
    // below as PAmani.
    eleve("Amani", "Jean", "M", "260101000001");
    eleve("Bahati", "Grace", "F", "260101000002");
    eleve("Kasongo", "Pierre", "M", "260101000003", {{"tel_mere", "0991"}});
    // The underscore in this class code is what lets the search test tell a typed "_" from a LIKE
    // wildcard.
    eleve("Mwamba", "Eli", "M", "260101000004", {{"classe", "6e_F"}});
    eleve("Zola", "Ruth", "F", "260101000005", {{"status", "1"}});
    eleve("Lukusa", "Anne", "F", "260101000006", {{"id_suc", "S2"}});
  }
};

// The empty text gives every living pupil of the branch, so Zola and Lukusa are absent even there.
// "pamani" finds Amani through the postnom PAmani, whatever the case. "6_" would match the class
// 6e_F if the underscore were a wildcard; as plain text it occurs nowhere. The quoted text has to
// be bound as a value: pasted into the SQL, it would change the condition.
TEST_F(RegistreLocal, LaRechercheCouvreOnzeColonnesEtLieSonTexte) {
  const struct {
    QString texte;
    QStringList noms;
  } cas[] = {
      {"", {"Amani", "Bahati", "Kasongo", "Mwamba"}},
      // Every girl through sexe, and the "f" of a class code.
      {"F", {"Bahati", "Mwamba"}},
      // Typed wildcards are letters: only a text that holds them matches.
      {"%", {}},
      {"_", {"Mwamba"}},
      {"6e%", {}},
      {"6_", {}},
      {"6e_", {"Mwamba"}},
      {"0991", {"Kasongo"}},
      {"pamani", {"Amani"}},
      {"' OR 1=1 --", {}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(nomsDe(registreLocal::rechercher("M1", "S1", c.texte)), c.noms) << c.texte.toStdString();
}

TEST_F(RegistreLocal, DoublonsDeNomsEtDeCodesSurLesSeulsVivantsDeLaSuccursale) {
  // The namesake check wants all three names equal. Unlike the search, it minds case and trailing
  // spaces: "amani" and "Amani " below find nothing.
  EXPECT_EQ(registreLocal::memesNoms("Amani", "PAmani", "Jean", "M1", "S1").size(), 1);
  for (const auto& [nom, postnom, prenom] :
       {std::tuple{"amani", "PAmani", "Jean"}, std::tuple{"Amani ", "PAmani", "Jean"},
        std::tuple{"Zola", "PZola", "Ruth"}, std::tuple{"Lukusa", "PLukusa", "Anne"}})
    EXPECT_TRUE(registreLocal::memesNoms(nom, postnom, prenom, "M1", "S1").isEmpty()) << nom;
  // The id is read back from the row, since the database assigns it.
  const QString id =
      sql("SELECT id FROM apprenants WHERE code = '260101000001'").value(0).value("id").toString();
  // The last argument is the pupil to leave out, so a pupil saved again under its own code is not
  // reported as its own duplicate. With another id, the same code is found once.
  EXPECT_TRUE(registreLocal::memeCode("260101000001", "M1", "S1", id).isEmpty());
  EXPECT_EQ(registreLocal::memeCode("260101000001", "M1", "S1", "999").size(), 1);
  EXPECT_TRUE(registreLocal::memeCode("260101000005", "M1", "S1", "999").isEmpty());  // deleted
}

TEST_F(RegistreLocal, DeuxAjoutsDeLaMemeSecondeOntDesCodesDistinctsEtUneModificationGardePhotoEtPaye) {
  // The code is a timestamp to the second, so two pupils added within one second arrive with the
  // same one. This row also carries an iu and a status of 1, which the insertion must not take
  // over.
  const Row a{{"nom", "Neema"},     {"postnom", "N"}, {"prenom", "A"}, {"code", "261217100000"},
              {"idm", "M1"},        {"id_suc", "S1"}, {"photo", "no"}, {"paye", 0.0},
              {"tot_frais", 150.5}, {"iu", "forcé"},  {"status", "1"}};
  // The return value is the code really stored, which may differ from the one asked for. Here
  // 261217100000 is free and kept; the second pupil asks for it too and gets the next number,
  // 261217100001.
  EXPECT_EQ(registreLocal::inserer(a), "261217100000");
  Row b = a;
  b.insert("nom", "Neema2");
  EXPECT_EQ(registreLocal::inserer(b), "261217100001");
  const Row ecrit = sql("SELECT * FROM apprenants WHERE code = '261217100000'").value(0);
  // Only the pupil's own keys are taken from outside; the merge key is the write layer's.
  EXPECT_TRUE(ecrit.value("iu").toString().startsWith("ZEV"));
  // The row asked for status 1, which would have created the pupil already deleted; it is stored
  // as 0.
  EXPECT_EQ(ecrit.value("status").toString(), "0");
  EXPECT_DOUBLE_EQ(ecrit.value("tot_frais").toDouble(), 150.5);

  const qint64 id = ecrit.value("id").toLongLong();
  // These values are written behind the register's back. The etat is set to "oui" so that the "no"
  // found after the change can only come from modifier.
  DatabaseService::instance().update(
      "apprenants", {{"photo", "photos/neema.jpg"}, {"paye", 40.0}, {"etat", "oui"}}, "id = ?", {id});
  // The form's row still holds the paye of 0 and the photo "no" of a new pupil. Writing them as
  // they come would wipe the 40 already paid and the picture's path, so a change leaves both
  // columns alone while the address goes through.
  Row m = a;
  m.insert("adresse", "Av. Lumumba");
  m.insert("paye", 0.0);
  m.insert("photo", "no");
  EXPECT_EQ(registreLocal::modifier(id, m), 1);
  const Row apres = sql("SELECT * FROM apprenants WHERE id = ?", {id}).value(0);
  EXPECT_EQ(apres.value("adresse").toString(), "Av. Lumumba");
  EXPECT_EQ(apres.value("photo").toString(), "photos/neema.jpg");
  EXPECT_DOUBLE_EQ(apres.value("paye").toDouble(), 40.0);
  EXPECT_EQ(apres.value("etat").toString(), "no");
}

// One row for the school fee, whose amount due is the pupil's tot_frais, then one for each living
// fee of the catalogue. A payment counts under its fee's code, for the requested year, if it is
// not deleted.
TEST_F(RegistreLocal, LaFicheDeFraisLitLeFraisScolaireEtLeCatalogueDeLAnneeCourante) {
  DatabaseService::instance().update("apprenants", {{"tot_frais", 100.0}}, "code = '260101000001'");
  ligne("fraisAutres", {{"code", "UNI"}, {"nom", "Uniforme"}, {"montant", 25.0}});
  ligne("fraisAutres", {{"code", "BUS"}, {"nom", "Transport"}, {"montant", 10.0}});
  ligne("fraisAutres", {{"code", "OLD"}, {"nom", "Ancien"}, {"montant", 5.0}, {"status", 1}});
  // Of the five payments only two reach the sheet: 60 for school fees and 30 for the uniform. The
  // 15 is of another year, the 99 is deleted, and the 5 belongs to a fee no longer in the
  // catalogue.
  paiement("260101000001", "FRSC", 60);
  paiement("260101000001", "FRSC", 15, "2025-2026");  // another year
  paiement("260101000001", "UNI", 30);
  paiement("260101000001", "OLD", 5);
  paiement("260101000001", "UNI", 99, "2026-2027", {{"status", 1}});
  const Rows l = registreLocal::fraisDetails("M1", "S1", "2026-2027", "260101000001");
  ASSERT_EQ(l.size(), 3);
  // Rows are compared by position: the school fee first, then the catalogue with Uniforme before
  // Transport, which is not alphabetical. The uniform shows 30 paid for 25 due, so an overpayment
  // is shown as it is and not capped.
  const QStringList attendus[] = {
      {"Frais scolaire", "100", "60"}, {"Uniforme", "25", "30"}, {"Transport", "10", "0"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l[i].value("libelle").toString(), attendus[i][0]);
    EXPECT_DOUBLE_EQ(l[i].value("totalAPayer").toDouble(), attendus[i][1].toDouble());
    EXPECT_DOUBLE_EQ(l[i].value("totalPaye").toDouble(), attendus[i][2].toDouble());
  }
  // A pupil this post does not know has only the catalogue.
  EXPECT_EQ(registreLocal::fraisDetails("M1", "S1", "2026-2027", "inconnu").size(), 2);
  // With the catalogue deleted as well, an unknown pupil has nothing left to list, and the sheet
  // is empty rather than holding a school fee of zero.
  DatabaseService::instance().execute("UPDATE fraisAutres SET status = 1");
  EXPECT_TRUE(registreLocal::fraisDetails("M1", "S1", "2026-2027", "inconnu").isEmpty());
}

// The file's, the fee sheet's and the recovery's paid figures count a fee's own currency and lines
// written without one, never francs as dollars.
TEST_F(RegistreLocal, LesPayesNeComptentQueLaDeviseDuFrais) {
  // The school fee has no currency of its own in this test, so it is counted in the firm's. The
  // uniform below names its own.
  PreferencesStore::instance().setString("devise", "USD");
  DatabaseService::instance().update("apprenants", {{"tot_frais", 100.0}}, "code = '260101000001'");
  ligne("fraisAutres", {{"code", "UNI"}, {"nom", "Uniforme"}, {"montant", 25.0}, {"devise", "USD"}});
  paiement("260101000001", "FRSC", 60);
  paiement("260101000001", "FRSC", 5000, "2026-2027", {{"devise", "FC"}});
  // The currency is compared without regard to case or surrounding spaces, so "usd " counts as
  // USD. The uniform's total is 20 + 10 = 30, the 10 having no currency, and the 2000 FC stay out.
  paiement("260101000001", "UNI", 20, "2026-2027", {{"devise", "usd "}});
  paiement("260101000001", "UNI", 10);
  paiement("260101000001", "UNI", 2000, "2026-2027", {{"devise", "FC"}});

  const Rows l = registreLocal::fraisDetails("M1", "S1", "2026-2027", "260101000001");
  ASSERT_EQ(l.size(), 2);
  EXPECT_DOUBLE_EQ(l[0].value("totalPaye").toDouble(), 60);
  EXPECT_DOUBLE_EQ(l[1].value("totalPaye").toDouble(), 30);

  // Recomputes the paid total held on the pupil's row from the stored payments. The 5000 FC are
  // left out here too, otherwise the figure would be 5060.
  registreLocal::majPaye("260101000001", "M1", "S1", "2026-2027");
  EXPECT_DOUBLE_EQ(
      sql("SELECT paye FROM apprenants WHERE code = '260101000001'").value(0).value("paye").toDouble(), 60);

  // The recovery list is asked for the fee UNI, so its paye is what was paid for that fee, 30, and
  // not the 60 of school fees held in the pupil's own paye column.
  const auto r = registreLocal::recouvrement("M1", "S1", "O1", "S-A", "C1", "0", "UNI", "2026-2027");
  const auto it = std::find_if(r.eleves.cbegin(), r.eleves.cend(),
                               [](const Row& e) { return e.value("code") == "260101000001"; });
  // Stops the test here when the pupil is missing, because the next line dereferences the
  // iterator.
  ASSERT_NE(it, r.eleves.cend());
  EXPECT_DOUBLE_EQ(it->value("paye").toDouble(), 30);
}

// ---------------------------------------------------------------------------------------------
// Over HTTP

class RoutesRegistre : public RegistreLocal {
 protected:
  // The order matters: the school routes are registered before the service starts, the port is
  // known only once it listens, since 0 lets the system choose a free one, and pairing needs the
  // address. Client and service share this process and its preferences. Pairing returns an empty
  // text on success; without it the requests below would be answered 401.
  void SetUp() override {
    RegistreLocal::SetUp();
    routesRegistreReseau::enregistrer();
    serverApi::startServer("127.0.0.1", 0);
    _base = QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port());
    ASSERT_EQ(attendre(reseauLocalClient::appairer(_base, appairageReseauLocal::code())), QString());
  }
  // The service stops before its routes are withdrawn, and both happen before the base fixture
  // takes down what the routes work on.
  void TearDown() override {
    serverApi::stopServer();
    serverApi::retirerRoutes("ecole");
    RegistreLocal::TearDown();
  }
  ReponseServeur get(const QString& route) { return attendre(reseauLocalClient::get(_base, route)); }
  ReponseServeur post(const QString& route, const QByteArray& corps) {
    return attendre(reseauLocalClient::post(_base, route, corps, 10000));
  }
  // Reads the names out of a JSON reply: the array under membre when one is given, otherwise the
  // body itself as an array. A body that is not JSON gives an empty list, which looks like "nobody
  // found", so callers check the status first.
  static QStringList nomsJson(const QByteArray& corps, const char* membre = nullptr) {
    const QJsonDocument d = QJsonDocument::fromJson(corps);
    const QJsonArray a = membre ? d.object().value(QLatin1String(membre)).toArray() : d.array();
    Rows l;
    for (const QJsonValue& v : a) l << v.toObject().toVariantMap();
    return nomsDe(l);
  }
  QString _base;
};

// The client posts pair where they set the serving post's address: a wrong code is told and the
// dialog stays; the code the post shows pairs this device, whose requests are then served.
TEST_F(RoutesRegistre, LeDialogueDuServeurAppaireLePoste) {
  // Each theme goes through the whole pairing, from an unpaired device to a served request.
  for (const bool sombre : {false, true}) {
    SCOPED_TRACE(sombre ? "sombre" : "clair");
    theme::appliquer(sombre);
    // The fixture has already paired this device, and so has the previous pass. Dropping the token
    // makes the 401 below meaningful and leaves the dialog as the only way back in.
    PreferencesProtegees::effacer(PreferencesProtegees::kJetonServeurLocal);
    EXPECT_EQ(attendre(reseauLocalClient::get(_base, "/utilisateurs")).statutHttp, 401);
    QWidget ecran;
    ecran.resize(700, 500);
    ecran.show();
    QString apres;
    // The pointer clears itself if the dialog is destroyed while closing, which the last line of
    // the loop relies on to avoid deleting it twice.
    QPointer<QDialog> d =
        dialogueAdresseServeur::nouveau(&ecran, {.suffixe = QStringLiteral("Essai"),
                                                 .exemple = false,
                                                 .enregistree = {},
                                                 .apres = [&](const QString& a) { apres = a; }});
    d->open();
    d->findChild<QLineEdit*>("adresseServeurEssai")->setText(_base);
    auto* code = d->findChild<QLineEdit*>("codeAppairageEssai");
    ASSERT_TRUE(code);
    const QString bon = appairageReseauLocal::code();
    // The wrong code must differ from the real one whatever that is: if the post happens to show
    // 000000, 000001 is typed instead.
    code->setText(bon == "000000" ? "000001" : "000000");
    capturer(d, sombre ? "appairage_sombre" : "appairage_clair");
    d->findChild<QPushButton*>("enregistrerServeurEssai")->click();
    // The reply arrives through the event loop, so the notice is waited for rather than read
    // straight after the click.
    ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Code d'appairage incorrect"); }));
    EXPECT_TRUE(d->isVisible());
    // The callback is for success only; a refused code must not report an address.
    EXPECT_TRUE(apres.isEmpty());
    code->setText(bon);
    d->findChild<QPushButton*>("enregistrerServeurEssai")->click();
    // The same dialog, still open, accepts the right code without being filled in again. The
    // callback then receives the address, and the preference checked below holds it too.
    ASSERT_TRUE(attendreQue([&] { return apres == _base; }));
    EXPECT_EQ(Avis::dernier(), "Poste appairé au serveur local.");
    EXPECT_EQ(PreferencesStore::instance().texte("server_url"), _base);
    EXPECT_EQ(attendre(reseauLocalClient::get(_base, "/utilisateurs")).texte(), "ok");
    // The callback writes to a variable of this pass, so a dialog still alive is removed before
    // that variable goes out of scope.
    if (d) delete d;
  }
  // The theme is shared by the process, so the light one is put back for the tests that follow.
  theme::appliquer(false);
}

TEST_F(RoutesRegistre, ChaqueRouteRepondCeQueFaitLePosteServeur) {
  namespace rc = registreClient;
  // The names hold a slash, an apostrophe, a question mark, a hash, spaces and accents. Left
  // unencoded in a path, some of these would split it or cut it short, and the pupil would not be
  // found.
  eleve("N'Goy/Élodie", "Marie ?", "F", "260101000009", {{"postnom", "à #1"}});
  const qint64 amani =
      sql("SELECT id FROM apprenants WHERE code = '260101000001'").value(0).value("id").toLongLong();
  // These 20 are the starting point of the later totals.
  paiement("260101000001", "FRSC", 20);
  // The expected names of the first two searches come from the register itself, so the network
  // answer is held to what the host sees. membre names the array in the reply; null means the
  // reply is the array. The code check with Amani's own id finds nobody, while id 0 leaves nobody
  // out and finds Amani.
  const struct {
    QString route;
    QStringList attendus;
    const char* membre;
  } lectures[] = {
      {rc::routeApprenants("M1", "S1", ""), nomsDe(registreLocal::rechercher("M1", "S1", "")), "apprenants"},
      {rc::routeApprenants("M1", "S1", "F"), nomsDe(registreLocal::rechercher("M1", "S1", "F")),
       "apprenants"},
      {rc::routeApprenants("M1", "S1", "Élodie"), {"N'Goy/Élodie"}, "apprenants"},
      {rc::routeApprenants("M1", "S1", "/"), {"N'Goy/Élodie"}, "apprenants"},
      {rc::routeExistsApprenant("N'Goy/Élodie", "à #1", "Marie ?", "M1", "S1"), {"N'Goy/Élodie"}, nullptr},
      {rc::routeExistsApprenant("Amani", "PAmani", "jean", "M1", "S1"), {}, nullptr},
      {rc::routeExistsCode("260101000001", "M1", "S1", amani), {}, nullptr},
      {rc::routeExistsCode("260101000001", "M1", "S1", 0), {"Amani"}, nullptr},
  };
  for (const auto& c : lectures) {
    const ReponseServeur r = get(c.route);
    ASSERT_TRUE(r.ok()) << c.route.toStdString() << " " << r.statutHttp;
    EXPECT_EQ(nomsJson(r.corps, c.membre), c.attendus) << c.route.toStdString();
  }
  // The slash inside the searched text travels as %2F and so stays within one path segment.
  EXPECT_TRUE(rc::routeApprenants("M1", "S1", "a/b").endsWith("/a%2Fb"));
  // The columns the client's list, form and dialogs read, with the integer id: no sync state, no firm.
  const QJsonObject premier =
      QJsonDocument::fromJson(get(rc::routeApprenants("M1", "S1", "Amani")).corps)["apprenants"][0]
          .toObject();
  EXPECT_TRUE(premier.value("id").isDouble());
  EXPECT_EQ(premier.value("tel_tutaire").toString(), "0810000000");
  // QJsonObject gives its keys sorted, so the expected list is sorted as well. The equality works
  // both ways: a missing column fails it, and so does an extra one.
  QStringList attendues = registreLocal::clesApprenant() << "id";
  attendues.sort();
  EXPECT_EQ(premier.keys(), attendues);

  const QJsonArray ventes =
      QJsonDocument::fromJson(get(rc::routeVentes("260101000001", "M1", "S1")).corps).array();
  ASSERT_EQ(ventes.size(), 1);
  EXPECT_DOUBLE_EQ(ventes[0]["tot_pv"].toDouble(), 20);
  EXPECT_EQ(ventes[0]["date_operation"].toString(), "2026-12-01");

  // The writing routes.
  Row nouveau{{"nom", "Furaha"}, {"postnom", "F"}, {"prenom", "B"},    {"code", "261217100000"},
              {"idm", "M1"},     {"id_suc", "S1"}, {"tot_frais", 80.0}};
  // The flag tells the body builder whether this is a change: false for a new pupil, true for the
  // updates below, whose row also carries the id.
  ASSERT_TRUE(post("/insertApprenant", rc::corpsApprenant(nouveau, false)).ok());
  const Row ecrit = sql("SELECT * FROM apprenants WHERE nom = 'Furaha'").value(0);
  EXPECT_DOUBLE_EQ(ecrit.value("tot_frais").toDouble(), 80);
  nouveau.insert("id", ecrit.value("id"));
  nouveau.insert("adresse", "Q. Matete");
  const ReponseServeur maj =
      attendre(reseauLocalClient::post(_base, rc::routeUpdateApprenant(ecrit.value("id").toLongLong()),
                                       rc::corpsApprenant(nouveau, true), 10000));
  ASSERT_TRUE(maj.ok());
  EXPECT_EQ(sql("SELECT adresse FROM apprenants WHERE nom = 'Furaha'").value(0).value("adresse").toString(),
            "Q. Matete");
  // An id that no row holds is answered 404, so the client does not take an update that touched
  // nothing for a success.
  EXPECT_EQ(attendre(reseauLocalClient::post(_base, rc::routeUpdateApprenant(987654),
                                             rc::corpsApprenant(nouveau, true), 10000))
                .statutHttp,
            404);

  Row vente{{"produit", "Frais Scolaire"},
            {"id_produit", "FRSC"},
            {"mois", "12"},
            {"annee", "2026"},
            {"iu", "20261217100000x"},
            {"facture", "FS20261217100000"},
            {"id_categorie", "FRSC"},
            {"qte", 1},
            {"pa", 0},
            {"pv", 30.5},
            {"date_operation", "2026-12-17"},
            {"idm", "M1"},
            {"id_suc", "S1"},
            {"status", 0},
            {"tot_pa", 0},
            {"tot_pv", 30.5},
            {"devise", ""},
            {"operation", "2026-2027"},
            {"barcode", "260101000001"},
            {"nature", "PAIEMENT FRAIS"}};
  ASSERT_TRUE(post("/ventes", rc::corpsVente(vente)).ok());
  // Storing the sale also refreshes the pupil's paid total: 20 + 30.5 = 50.5. The sale's currency
  // is empty, and it still counts.
  EXPECT_DOUBLE_EQ(
      sql("SELECT paye FROM apprenants WHERE code = '260101000001'").value(0).value("paye").toDouble(), 50.5);

  // This body spells the branch idsuc, where the sale and pupil bodies use id_suc.
  const QByteArray corpsTotal =
      R"({"categorie":"FRSC","operation":"2026-2027","barcode":"260101000001","idm":"M1","idsuc":"S1"})";
  const ReponseServeur total = post("/totalPaye", corpsTotal);
  ASSERT_TRUE(total.ok());
  // Compared first with the register's own figure, then with the fixed 50.5, so an error shared by
  // both sides would still show.
  EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(total.corps)["totalPaye"].toDouble(),
                   registreLocal::totalPaye("FRSC", "2026-2027", "260101000001", "M1", "S1"));
  EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(total.corps)["totalPaye"].toDouble(), 50.5);

  // Refusals.
  EXPECT_EQ(post("/insertApprenant", "pas du json").statutHttp, 400);
  // The path lacks its search segment and matches no route. That is not the same as an empty
  // search, which the route builder can express and which lists everybody.
  EXPECT_EQ(get("/apprenants/M1/S1").statutHttp, 404);
  EXPECT_EQ(get("/inconnue/1").statutHttp, 404);
  EXPECT_EQ(get("/utilisateurs").texte(), "ok");
}

// Hostile bodies get their refusal and leave the database as it was; a row of another branch is
// never changed; a payment posted twice at once is stored once.
TEST_F(RoutesRegistre, CorpsHostilesRefusesEtPaiementRejoueStockeUneFois) {
  namespace rc = registreClient;
  // Packs both row counts into one number, pupils in the low digits and sales in thousands, which
  // stays readable as long as there are fewer than 1000 pupils. A row added to either table
  // changes it.
  const auto compte = [&] {
    return sql("SELECT (SELECT COUNT(*) FROM apprenants) + 1000 * (SELECT COUNT(*) FROM ventes) AS n")
        .value(0)
        .value("n")
        .toLongLong();
  };
  const qint64 avant = compte();
  // The status tells the kinds of refusal apart: 400 for a value that cannot be accepted, such as
  // text for a price, a negative or huge amount, or a path in a code or photo; 403 for a firm
  // other than the host's; 413 for a body that is too long.
  const struct {
    const char* route;
    QByteArray corps;
    int statut;
  } cas[] = {
      {"/ventes", R"({"iu":"h1","pv":"abc","idm":"M1","id_suc":"S1"})", 400},
      {"/ventes", R"({"iu":"h2","pv":-500,"tot_pv":-500})", 400},
      {"/ventes", R"({"iu":"h3","tot_pv":1e308})", 400},
      {"/ventes", R"({"iu":"h4","pv":1,"idm":"OTHER"})", 403},
      {"/ventes", R"({"iu":"h5","produit":")" + QByteArray(5000000, 'p') + R"("})", 413},
      {"/insertApprenant", R"({"nom":"X","code":"../../x/y"})", 400},
      {"/insertApprenant", R"({"nom":"X","code":"1","photo":"../../../../x/evil.png"})", 400},
      {"/insertApprenant", R"({"nom":"X","code":"1","tot_frais":"abc"})", 400},
      {"/insertApprenant", R"({"nom":")" + QByteArray(2000000, 'n') + R"(","code":"1"})", 413},
      {"/totalPaye", R"({"categorie":"FRSC","idm":"OTHER","idsuc":"S1"})", 403},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.route);
    const ReponseServeur r = post(c.route, c.corps);
    EXPECT_EQ(r.statutHttp, c.statut) << r.texte().left(80).toStdString();
    EXPECT_FALSE(r.texte().isEmpty());
  }
  // The whole row is kept, not just the name, so the later comparison catches a change in any
  // column.
  const Row lukusa = sql("SELECT * FROM apprenants WHERE nom = 'Lukusa'").value(0);
  const qint64 id = lukusa.value("id").toLongLong();
  for (const QByteArray& corps :
       {QByteArray(R"({"nom":"Volé","code":"C1","tot_frais":-1e300,"idm":"OTHER"})"),
        QByteArray(R"({"nom":"Volé","code":"C1"})")}) {
    const ReponseServeur r =
        attendre(reseauLocalClient::post(_base, rc::routeUpdateApprenant(id), corps, 10000));
    // Either refusal will do here, since this test is about the row staying intact. The test on
    // foreign firms below settles which status is given.
    EXPECT_TRUE(r.statutHttp == 403 || r.statutHttp == 404) << r.statutHttp;
  }
  EXPECT_EQ(sql("SELECT * FROM apprenants WHERE id = ?", {id}).value(0), lukusa);
  EXPECT_EQ(compte(), avant);

  const Row vente{{"produit", "Frais Scolaire"},
                  {"iu", "rejoue1"},
                  {"id_categorie", "FRSC"},
                  {"qte", 1},
                  {"pv", 25},
                  {"tot_pv", 25},
                  {"idm", "M1"},
                  {"id_suc", "S1"},
                  {"status", 0},
                  {"operation", "2026-2027"},
                  {"barcode", "260101000001"}};
  // Both requests are started before either is waited for, so the second can arrive while the
  // first is still being handled.
  auto premier = reseauLocalClient::post(_base, "/ventes", rc::corpsVente(vente), 10000);
  auto second = reseauLocalClient::post(_base, "/ventes", rc::corpsVente(vente), 10000);
  const ReponseServeur r1 = attendre(std::move(premier));
  const ReponseServeur r2 = attendre(std::move(second));
  EXPECT_TRUE(r1.ok() && r2.ok());
  // Which of the two is stored first is not fixed, so exactly one reply, whichever it is, must say
  // the payment was already recorded. Both count as successes: a client that retries after losing
  // a reply must not be told it failed.
  EXPECT_EQ(QStringList({r1.texte(), r2.texte()}).filter("déjà enregistrée").size(), 1);
  EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM ventes WHERE iu = 'rejoue1'").value(0).value("n").toInt(), 1);
  // The total is 25 and not 50: the repeated request adds nothing.
  EXPECT_DOUBLE_EQ(
      sql("SELECT paye FROM apprenants WHERE code = '260101000001'").value(0).value("paye").toDouble(), 25);

  // Another body under that sale id is another payment: refused, and the stored one stays, whichever
  // pupil, fee or amount it names.
  const struct {
    const char* nom;
    Row changes;
    QStringList dit;
    QStringList taitPas = {};
  } autres[] = {
      {"un autre montant",
       {{"pv", 30}, {"tot_pv", 30}},
       {"le prix diffère (25,00", "le montant diffère (25,00", "30,00"},
       {"quantité", "devise"}},
      // Only what differs is named: the same amounts are not said to differ.
      {"une autre quantité",
       {{"qte", 2}},
       {"la quantité diffère (1 enregistrée, 2 reçue)"},
       {"montant", "prix"}},
      {"une autre devise",
       {{"devise", "CDF"}},
       {"la devise diffère (aucune enregistrée, CDF reçue)"},
       {"montant"}},
      {"un autre apprenant", {{"barcode", "260101000002"}}, {"pour un autre apprenant", "260101000002"}},
      {"un autre frais", {{"id_categorie", "FRAIS-BUS"}}, {"pour un autre frais"}},
      {"une autre année", {{"operation", "2025-2026"}}, {"pour un autre frais"}},
  };
  for (const auto& c : autres) {
    SCOPED_TRACE(c.nom);
    // Starts again from the stored sale for each case, so the differences of one do not leak into
    // the next.
    Row autre = vente;
    for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) autre.insert(it.key(), it.value());
    const ReponseServeur r3 =
        attendre(reseauLocalClient::post(_base, "/ventes", rc::corpsVente(autre), 10000));
    EXPECT_EQ(r3.statutHttp, 409);
    for (const QString& d : c.dit) EXPECT_TRUE(r3.texte().contains(d)) << r3.texte().toStdString();
    for (const QString& d : c.taitPas) EXPECT_FALSE(r3.texte().contains(d)) << r3.texte().toStdString();
  }
  EXPECT_EQ(sql("SELECT tot_pv, barcode FROM ventes WHERE iu = 'rejoue1'").value(0),
            (Row{{"tot_pv", 25.0}, {"barcode", "260101000001"}}));
  // One refused body named this pupil, whose total must not have moved.
  EXPECT_DOUBLE_EQ(
      sql("SELECT paye FROM apprenants WHERE code = '260101000002'").value(0).value("paye").toDouble(), 0);
  EXPECT_DOUBLE_EQ(
      sql("SELECT paye FROM apprenants WHERE code = '260101000001'").value(0).value("paye").toDouble(), 25);
}

// A client reads and changes only the host's firm and branch, and a refusal says so: a path or a body
// naming another one, or a row held here for another branch.
TEST_F(RoutesRegistre, LePosteNeSertQueSaFirmeEtDitPourquoiIlRefuse) {
  namespace rc = registreClient;
  const QString etrangere = "Entreprise ou succursale étrangère à ce poste";
  const QString lukusa =
      sql("SELECT id FROM apprenants WHERE nom = 'Lukusa'").value(0).value("id").toString();  // of S2
  // Gives the S2 pupil a payment, so the sales route would have something to return if it did not
  // refuse.
  paiement("260101000006", "FRSC", 15, "2026-2027", {{"id_suc", "S2"}});
  // All five reading routes are tried with a foreign branch or firm in the path. They answer 403
  // with the reason, not an empty list, which would read as "no such pupil".
  for (const QString& route :
       {rc::routeApprenants("M1", "S2", ""), rc::routeApprenants("M2", "S1", "Amani"),
        rc::routeExistsApprenant("Lukusa", "PLukusa", "Anne", "M1", "S2"),
        rc::routeExistsCode("260101000006", "M1", "S2", 0), rc::routeVentes("260101000006", "M1", "S2")}) {
    const ReponseServeur r = get(route);
    EXPECT_EQ(r.statutHttp, 403) << route.toStdString();
    EXPECT_EQ(r.texte(), etrangere) << route.toStdString();
  }
  // The first two bodies also hold a bad field, which alone would be answered 400. Getting 403
  // shows that the firm and branch are checked before the fields.
  const struct {
    QString cas;
    qint64 id;
    QByteArray corps;
  } puts[] = {
      // Another firm and a bad field: the firm is the reason.
      {"autre firme", lukusa.toLongLong(), R"({"nom":"Volé","code":"C1","tot_frais":-1e300,"idm":"OTHER"})"},
      {"autre succursale", lukusa.toLongLong(), R"({"nom":"Volé","code":"../x","id_suc":"S2"})"},
      // The host's firm named, but the row is another branch's.
      {"ligne d'ailleurs", lukusa.toLongLong(), R"({"nom":"Volé","code":"C1","idm":"M1","id_suc":"S1"})"},
  };
  for (const auto& c : puts) {
    const ReponseServeur r =
        attendre(reseauLocalClient::post(_base, rc::routeUpdateApprenant(c.id), c.corps, 10000));
    EXPECT_EQ(r.statutHttp, 403) << c.cas.toStdString();
    EXPECT_EQ(r.texte(), etrangere) << c.cas.toStdString();
  }
  EXPECT_EQ(sql("SELECT nom FROM apprenants WHERE id = ?", {lukusa}).value(0).value("nom"), "Lukusa");
  // The host's own firm with an id held by no row gives 404: the 403 is kept for rows that exist
  // but belong elsewhere.
  const ReponseServeur inconnu = attendre(reseauLocalClient::post(
      _base, rc::routeUpdateApprenant(987654), R"({"nom":"X","code":"C1","idm":"M1"})", 10000));
  EXPECT_EQ(inconnu.statutHttp, 404);
}

namespace {
// One request sent from a thread of its own, which waits on no event loop; its status, 0 without one.
int envoyerDepuisUnFil(int port, const QByteArray& methode, const QByteArray& chemin,
                       const QByteArray& corps) {
  // The socket is created and used in the calling thread, and its waitFor functions block there,
  // so no event loop is needed on this side.
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(10000)) return 0;
  // Without a stored token the header is sent with an empty one, and the missing value does not
  // stop the helper.
  const QByteArray jeton =
      PreferencesProtegees::lire(PreferencesProtegees::kJetonServeurLocal).value_or(QString()).toLatin1();
  // "Connection: close" makes the server end the connection after its reply. That is what ends the
  // reading loop below; on a connection kept open it would sit out its full 30 seconds.
  s.write(methode + ' ' + chemin + " HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + jeton +
          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(corps.size()) +
          "\r\nConnection: close\r\n\r\n" + corps);
  QByteArray recu;
  while (s.waitForReadyRead(30000)) recu += s.readAll();
  recu += s.readAll();
  // The status starts after the nine characters of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200. A
  // reply that is empty or starts otherwise gives 0.
  return recu.startsWith("HTTP/1.1 ") ? recu.mid(9, 3).toInt() : 0;
}
}  // namespace

// A client's writes are stored while the host's screen is busy (its event loop never turns): they no
// longer wait for it. The host learns of them, once, when it is free again.
TEST_F(RoutesRegistre, LesEcrituresNAttendentPasLEcranDuPoste) {
  namespace rc = registreClient;
  // Collects the table names from both channels, the database's write notifier and the
  // AvisEcriture signal, so a write announced on both would show up twice.
  QStringList notices;
  DatabaseService::instance().setNotifieurEcriture([&](const QString& t) { notices << t; });
  // Serves as the connection's context: when it is destroyed at the end of the test, the signal no
  // longer reaches the lambda and the list it refers to.
  QObject ecoute;
  QObject::connect(&AvisEcriture::instance(), &AvisEcriture::ecriture, &ecoute,
                   [&](const QString& t) { notices << t; });
  const qint64 amani =
      sql("SELECT id FROM apprenants WHERE code = '260101000001'").value(0).value("id").toLongLong();
  Row vente{{"produit", "Frais Scolaire"},
            {"id_categorie", "FRSC"},
            {"pv", 12.5},
            {"tot_pv", 12.5},
            {"status", 0},
            {"operation", "2026-2027"},
            {"barcode", "260101000001"},
            {"devise", "USD"}};
  QList<QPair<QByteArray, QByteArray>> envois;
  for (int i = 0; i < 3; ++i) {
    // Each sale has its own iu; with a shared one, the second and third would be taken for repeats
    // of the first and only one row would be stored.
    vente.insert("iu", QStringLiteral("fil%1").arg(i));
    envois.append({"/ventes", rc::corpsVente(vente)});
  }
  const Row modif{{"nom", "Amani"},     {"postnom", "PAmani"}, {"prenom", "Jean"}, {"code", "260101000001"},
                  {"adresse", "Gombe"}, {"idm", "M1"},         {"id_suc", "S1"},   {"id", amani}};
  const int port = serverApi::port();
  // The launch policy forces a real thread. A deferred task would run only when its result is
  // asked for, so the timed waits below would never see it ready.
  auto fil = std::async(std::launch::async, [&] {
    QList<int> statuts;
    for (const auto& [chemin, corps] : envois) statuts << envoyerDepuisUnFil(port, "POST", chemin, corps);
    statuts << envoyerDepuisUnFil(port, "POST", rc::routeUpdateApprenant(amani).toUtf8(),
                                  rc::corpsApprenant(modif, true));
    return statuts;
  });
  // No event is processed here until every answer came (or the wait gave up).
  const bool sansLEcran = fil.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // If the blocking wait ran out, events are processed now so the thread can finish and the test
  // can fail cleanly. The flag, read before this, still tells whether the screen was needed.
  ASSERT_TRUE(
      attendreQue([&] { return fil.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_TRUE(sansLEcran);
  EXPECT_EQ(fil.get(), QList<int>({200, 200, 200, 200}));
  EXPECT_EQ(sql("SELECT COUNT(*) AS n FROM ventes WHERE iu LIKE 'fil%'").value(0).value("n").toInt(), 3);
  EXPECT_EQ(sql("SELECT adresse FROM apprenants WHERE id = ?", {amani}).value(0).value("adresse"), "Gombe");
  // Only now does the main thread process its events, so the announcements held back during the
  // wait arrive here.
  epuiserEvenements();
  notices.sort();
  // Three sales and one pupil change give three notices, one per table and not one per write. The
  // enrolments are among them although no request named them: a school-fee payment also touches
  // the enrolment's total.
  EXPECT_EQ(notices, QStringList({"apprenants", "inscriptions_ecole", "ventes"}));
}

// Whichever post takes a school-fee payment, the desk or a client over the network, the pupil's own
// paid total and its enrolment's are both right, in the payment's currency when the firm names none.
TEST_F(RoutesRegistre, UnPaiementTientLesDeuxTotauxAuGuichetCommeParLeReseau) {
  const QString code = "260101000001";
  // Numbers the payments p1 to p4 across the four combinations, so no pass reuses an earlier sale
  // id.
  int n = 0;
  for (const char* deviseFirme : {"USD", ""})
    for (const bool reseau : {false, true}) {
      SCOPED_TRACE(std::string(reseau ? "réseau" : "guichet") + " / devise de la firme « " + deviseFirme +
                   " »");
      PreferencesStore::instance().setString("devise", deviseFirme);
      // Each pass starts with no sales, a fresh enrolment and a paid total of 0. Otherwise the
      // second pass would find 80, or a total left by the other path could hide one that was not
      // written.
      semis(DatabaseService::instance()).execute("DELETE FROM ventes");
      semis(DatabaseService::instance()).execute("DELETE FROM inscriptions_ecole");
      DatabaseService::instance().execute("UPDATE apprenants SET paye = 0");
      // The enrolment is created without a currency, so the USD read at the end was written by the
      // payment.
      ligne("inscriptions_ecole",
            {{"iu", "INS1"}, {"matricule", code}, {"annee_scolaire", "2026-2027"}, {"montant_paye", 0}});
      const Row vente{{"produit", "Frais Scolaire"},
                      {"id_produit", "FRSC"},
                      {"iu", QString("p%1").arg(++n)},
                      {"id_categorie", "FRSC"},
                      {"qte", 1},
                      {"pv", 40.0},
                      {"tot_pv", 40.0},
                      {"idm", "M1"},
                      {"id_suc", "S1"},
                      {"status", 0},
                      {"operation", "2026-2027"},
                      {"barcode", code},
                      {"devise", "USD"},
                      {"nature", "PAIEMENT FRAIS"}};
      if (reseau) {
        ASSERT_TRUE(post("/ventes", registreClient::corpsVente(vente)).ok());
      } else {
        // The desk's path calls the payment code directly with both services, which live until the
        // awaited result is in. An empty text means success.
        EcoleDataService ecole;
        InscriptionEcoleService inscriptions;
        EXPECT_EQ(attendre(PaiementScolaire::ecrireAvecTotal(ecole, inscriptions, vente, code, "2026-2027")),
                  "");
      }
      EXPECT_DOUBLE_EQ(
          sql("SELECT paye FROM apprenants WHERE code = ?", {code}).value(0).value("paye").toDouble(), 40);
      const Row ins = sql("SELECT montant_paye, devise FROM inscriptions_ecole WHERE iu = 'INS1'").value(0);
      EXPECT_DOUBLE_EQ(ins.value("montant_paye").toDouble(), 40);
      // This must hold for the empty firm currency too, where the payment's own USD is the only
      // one to take.
      EXPECT_EQ(ins.value("devise").toString(), "USD");
    }
}
