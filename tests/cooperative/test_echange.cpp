/*
 * Checks how cooperative members and their photos travel between the device database and a test
 * server. A typical test seeds rows on one side or both, runs an echange_membres task to its end,
 * then compares the returned message, the requests the server recorded and the rows left behind.
 * Failures are staged by giving a route a fixed reply or a timeout before the call. The tests work
 * as firm M1 in branch S1, and several build on rows left by their own earlier steps, so the order
 * of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "cooperative_support.h"
#include "core/erreur.h"
#include "core/serveur_client.h"
#include "secteurs/cooperative/echange_membres.h"
#include "secteurs/cooperative/photos_membres.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/delai_depasse.h"
#include "support/fixtures.h"

namespace {
// Runs the task to its end and gives back either its result or the message of the ErreurMeruva it
// threw, so success and failure texts are compared with the same line. The comparison does not
// tell whether the text was returned or thrown; a test that cares calls attendre itself. Other
// exception types pass through.
QString messageEchange(QCoro::Task<QString>&& t) {
  try {
    return attendre(std::move(t));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
}

// Creates no folder and reports nothing when the file cannot be opened, so the parent folder must
// exist beforehand. An existing file is truncated, and the QFile destructor closes it on return.
void ecrireFichierEchange(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  if (f.open(QIODevice::WriteOnly)) f.write(octets);
}
}  // namespace

class EchangeMembres : public TestCooperative {
 protected:
  static constexpr auto kSync = "/meruva/mob/sync_membres.php";
  static constexpr auto kRecup = "/meruva/mob/recuperer_comptes_membres.php";
  // M1's members as the server's routes read them, in the order they came.
  Rows serveurMembres() {
    // A named object, so that it lives until the query has run; an unnamed temporary would be
    // destroyed at the end of its own statement, before avecBase.
    const garde_entreprise_essai::Expediteur m1(QStringLiteral("M1"));
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      // In SQLite id < 0 is 0 or 1, so non-negative ids come first and negative ones after: ids
      // -1, 2, 5 come out as 2, 5, -1.
      return b.rawQuery(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id < 0, id")
                            .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("cooperative_membres"))));
    });
  }
};

TEST_F(EchangeMembres, EnregistrementsDixNeufClesEtDefauts) {
  // status and image_name are stored as NULL to show which columns get a default: they come out as
  // "0" and "", while date_naissance stays a JSON null.
  semerLocal(membre("A", {{"status", QVariant()}, {"image_name", QVariant()}, {"idm", "M1"}}));
  const Rows l = lignesLocales("SELECT * FROM membres_epargne");
  const QByteArray json = echange_membres::enregistrementsMembres(l, "M1", "S1");
  const QJsonObject o = QJsonDocument::fromJson(json).array().first().toObject();
  EXPECT_EQ(o.size(), 19);
  // The raw bytes are compared because QJsonObject keeps its keys sorted, so the parsed object
  // cannot show the order in which they were written.
  EXPECT_TRUE(
      json.startsWith(R"([{"nom":"A","postnom":"P","prenom":"Jean","civilite":"Mr.","date_naissance":null)"))
      << json.toStdString();
  EXPECT_TRUE(json.endsWith(R"("status":"0","image_name":"","idm":"M1","id_suc":"S1"}])"))
      << json.toStdString();
}

TEST_F(EchangeMembres, EnvoiTousStatutsEtDetails) {
  // With no member on the device the send stops before the network: a message comes back and the
  // route has seen no request.
  EXPECT_EQ(messageEchange(echange_membres::envoiMembresEpargne()), "Aucune donnée à synchroniser !");
  EXPECT_TRUE(serveurEssai().requetesRecues(kSync).isEmpty());
  semerLocal(membre("Vivant"));
  semerLocal(membre("Supprime", {{"status", "1"}}));
  semerLocal(membre("Ailleurs", {{"id_suc", "S2"}}));
  // Two of the three rows go out. The one with status 1 is sent too, so that status reaches the
  // server, while the one filed under S2 is left out because the current branch is S1.
  EXPECT_EQ(messageEchange(echange_membres::envoiMembresEpargne()),
            "✅ Synchronisation terminée\n📥 Nouveaux: 2\n✏️ Modifiés: 0\n⏸️ Inchangés: 0");
  EXPECT_EQ(serveurMembres().size(), 2);
  EXPECT_EQ(serveurMembres().at(1).value("status"), "1");
  DatabaseService::instance().execute("UPDATE membres_epargne SET telephone='1' WHERE nom='Vivant'");
  // A reference limits the send to that member. Otherwise the row of Supprime, already on the
  // server, would show up as one unchanged.
  EXPECT_EQ(messageEchange(echange_membres::envoiMembresEpargne("IU-Vivant")),
            "✅ Synchronisation terminée\n📥 Nouveaux: 0\n✏️ Modifiés: 1\n⏸️ Inchangés: 0");
  EXPECT_EQ(serveurEssai().requetesRecues(kSync).last().champ("idsuc"), "S1");

  struct Panne {
    ComportementEssai c;
    QString message;
  };
  // These rows were sent above, yet a full send still makes a request, so each staged reply is
  // reached. A refusal without a message gets a default text, one with a message is quoted, and an
  // unreadable body is reported without the "Exception: " prefix.
  for (const Panne& p :
       {Panne{{0, 500, "x"}, "❌ Erreur : Exception: Erreur serveur : 500"},
        Panne{{0, 200, R"({"status":"error"})"}, "❌ Erreur : Exception: Erreur de synchronisation"},
        Panne{{0, 200, R"({"status":"error","message":"Non"})"}, "❌ Erreur : Exception: Non"},
        Panne{{0, 200, "pas du json"}, "❌ Erreur : Réponse invalide"}}) {
    serveurEssai().setComportement(kSync, p.c);
    // Created afresh in each round, so the log line must come from this failure and not from the
    // previous one.
    CaptureJournal journal;
    EXPECT_EQ(messageEchange(echange_membres::envoiMembresEpargne()), p.message);
    EXPECT_TRUE(journal.contient("Erreur synchronisation membres: "));
    serveurEssai().effacerComportements();
  }
  // The staged replies are cleared by now, so the timeout is what makes this send fail.
  DelaiDepasse pendu(serveurEssai(), kSync);
  EXPECT_TRUE(messageEchange(echange_membres::envoiMembresEpargne()).startsWith("❌ Erreur : "));
}

// A member or a product whose row names no firm is filed under the firm that sends it; one that names
// another firm is refused, and nothing of it kept.
TEST_F(EchangeMembres, LaLigneSansFirmeEstACelleQuiLEnvoie) {
  // Posts straight through ServeurClient, because enregistrementsMembres writes the firm it is
  // given into the record and this test needs a row without one.
  const auto envoyer = [](const char* chemin, const char* champ, const QByteArray& lignes) {
    return attendre(ServeurClient::instance().postFormulaire(
        QString::fromLatin1(chemin), {{QStringLiteral("idm"), QStringLiteral("M1")},
                                      {QString::fromLatin1(champ), QString::fromUtf8(lignes)}}));
  };
  // Every firm's rows the server keeps for that device table, its own and the pushed ones.
  const auto lignes = [this](const char* table, const char* poussee) {
    // UNION ALL keeps duplicates, so a row stored in both places would count twice and fail the
    // size check below. The table name goes in through arg because an SQL placeholder can stand
    // for a value but not for a table.
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b.rawQuery(
          QStringLiteral("SELECT iu, idm FROM %1 UNION ALL SELECT iu, idm FROM auto_sync_lignes "
                         "WHERE tbl = ? ORDER BY iu")
              .arg(QLatin1String(table)),
          {QLatin1String(poussee)});
    });
  };
  // Each entry holds the route, the form field, the server table, the tbl value of pushed rows and
  // the label key. For products the field is produits_epargne but the tbl value is
  // produit_epargne. The list takes its element type from the first entry, which is why that one
  // spells out std::tuple.
  for (const auto& [chemin, champ, table, poussee, nom] :
       {std::tuple{"/meruva/mob/sync_membres.php", "membres_epargne", "cooperative_membres",
                   "membres_epargne", "nom"},
        {"/meruva/mob/sync_produits_epargne.php", "produits_epargne", "cooperative_produits_epargne",
         "produit_epargne", "produit"}}) {
    SCOPED_TRACE(chemin);
    // nom is a structured binding, which a lambda could not capture by its plain name before
    // C++20, hence the copy. A null idm leaves the key out altogether instead of sending it empty.
    const auto ligne = [nom = nom](const char* iu, const char* idm) {
      QJsonObject o{{QStringLiteral("iu"), QString::fromLatin1(iu)},
                    {QString::fromLatin1(nom), QStringLiteral("A")},
                    {QStringLiteral("id_suc"), QStringLiteral("S1")},
                    {QStringLiteral("status"), QStringLiteral("0")}};
      if (idm) o.insert(QStringLiteral("idm"), QString::fromLatin1(idm));
      return QJsonDocument(QJsonArray{o}).toJson(QJsonDocument::Compact);
    };
    ReponseServeur r = envoyer(chemin, champ, ligne("X1", nullptr));
    ASSERT_TRUE(r.lireJson());
    EXPECT_TRUE(serveur::status(r.json)) << r.texte().toStdString();
    r = envoyer(chemin, champ, ligne("X2", "M2"));
    ASSERT_TRUE(r.lireJson());
    EXPECT_FALSE(serveur::status(r.json)) << r.texte().toStdString();
    const Rows l = lignes(table, poussee);
    // One row across both places proves that X2 was stored in neither. X1 took M1 from the idm
    // field of the form.
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first().value("iu").toString(), QStringLiteral("X1"));
    EXPECT_EQ(l.first().value("idm").toString(), QStringLiteral("M1"));
  }
}

// A member changed here and not yet sent keeps her values and is counted apart; nothing the fetch writes
// is marked to go back.
TEST_F(EchangeMembres, ReceptionGardeUnMembreModifieIciPasEncoreEnvoye) {
  semerServeur(membre("Un", {{"telephone", "099"}}));
  semerServeur(membre("Deux", {{"telephone", "099"}}));
  semerServeur(membre("Trois"));
  // Un and Deux carry the same outdated number and differ in etat: "no" marks a change still to be
  // sent, "ok" a row that the fetch may overwrite.
  semerLocal(membre("Un", {{"telephone", "000"}, {"etat", "no"}}));
  semerLocal(membre("Deux", {{"telephone", "000"}, {"etat", "ok"}}));
  // Trois is new, Deux is modified, and Un goes into the kept total instead of the modified or
  // unchanged one.
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Membres synchronisés : 1 nouveaux, 1 modifiés, 0 inchangés, 1 ligne(s) modifiée(s) sur ce poste "
            "gardée(s) jusqu'à leur envoi");
  QStringList vus;
  for (const Row& l : lignesLocales("SELECT nom, telephone, etat FROM membres_epargne ORDER BY id"))
    vus << l.value("nom").toString() + "/" + l.value("telephone").toString() + "/" +
               l.value("etat").toString();
  EXPECT_EQ(vus, (QStringList{"Un/000/no", "Deux/099/ok", "Trois//ok"}));
}

TEST_F(EchangeMembres, ReceptionCompteursEtBrancheDuRecord) {
  semerServeur(membre("Un"));
  semerServeur(membre("Deux", {{"telephone", "099"}}));
  // Four server rows give only three counts: Un and Autre are new, Deux is modified, and this one,
  // with an empty iu, is left out of the totals.
  semerServeur(membre("SansIu", {{"iu", ""}}));
  semerServeur(membre("Autre", {{"iu", "IU-Autre"}, {"id_suc", "S1"}}));
  semerLocal(membre("Deux", {{"telephone", "000"}, {"etat", "ok"}}));
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Membres synchronisés : 2 nouveaux, 1 modifiés, 0 inchangés");
  EXPECT_EQ(
      lignesLocales("SELECT telephone FROM membres_epargne WHERE iu='IU-Deux'").value(0).value("telephone"),
      "099");
  // Local NULL columns whose server value is missing stay "changed"; everything else is unchanged.
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Membres synchronisés : 0 nouveaux, 3 modifiés, 0 inchangés");
  // Both sides get the same empty strings, so that a NULL no longer reads as a difference. etat is
  // left alone, otherwise the rows would be held back as changes waiting to be sent.
  DatabaseService::instance().execute(
      "UPDATE membres_epargne SET date_naissance='', telephone=coalesce(telephone,''), adresse='', "
      "commune='', "
      "ville='', piece_identite='', numero_piece='', sys='', image_name=''");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "UPDATE cooperative_membres SET date_naissance='', telephone=coalesce(telephone,''), adresse='', "
        "commune='', ville='', piece_identite='', numero_piece='', sys='', image_name=''");
  });
  // The counts of this fetch are not compared; it brings the device copy into step, and the next
  // one must find nothing left to change.
  messageEchange(echange_membres::recevoirMembresEpargne());
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Membres synchronisés : 0 nouveaux, 0 modifiés, 3 inchangés");

  // A record naming another branch is written to that branch.
  serveurEssai().setComportement(
      kRecup, {0, 200, R"({"status":"success","data":[{"iu":"X9","idm":"M1","id_suc":"S7","nom":"Loin"}]})"});
  // The device works in S1, yet the record's own id_suc decides. The three members already here
  // are not in the reply and enter no count.
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Membres synchronisés : 1 nouveaux, 0 modifiés, 0 inchangés");
  EXPECT_EQ(lignesLocales("SELECT id_suc FROM membres_epargne WHERE iu='X9'").value(0).value("id_suc"), "S7");
  // The same member named under another branch moves there: still one row for her iu.
  serveurEssai().setComportement(
      kRecup, {0, 200, R"({"status":"success","data":[{"iu":"X9","idm":"M1","id_suc":"S1","nom":"Loin"}]})"});
  // The row is matched by iu alone. Matching by iu and branch together would insert a second X9
  // and leave the S7 one behind.
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Membres synchronisés : 0 nouveaux, 1 modifiés, 0 inchangés");
  const Rows x9 = lignesLocales("SELECT id_suc FROM membres_epargne WHERE iu='X9'");
  ASSERT_EQ(x9.size(), 1);
  EXPECT_EQ(x9.value(0).value("id_suc"), "S1");

  struct Panne {
    ComportementEssai c;
    QString message;
  };
  // The wording differs from that of the send: an HTTP error has no prefix and ends with a full
  // stop, and a refusal without a message becomes "Aucun membre trouvé".
  for (const Panne& p : {Panne{{0, 500, "x"}, "Erreur serveur : 500."},
                         Panne{{0, 200, R"({"status":"error"})"}, "Aucun membre trouvé"},
                         Panne{{0, 200, R"({"status":"error","message":"Refus"})"}, "Refus"},
                         Panne{{0, 200, "<html>"}, "Erreur lors de la synchronisation : Réponse invalide"}}) {
    serveurEssai().setComportement(kRecup, p.c);
    EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()), p.message);
  }
  {
    DelaiDepasse pendu(serveurEssai(), kRecup);
    EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
              "Erreur lors de la synchronisation : Exception: Délai d'attente de la requête dépassé");
  }
  // Comes last because the fetches above need idsuc to be set.
  PreferencesStore::instance().remove("idsuc");
  EXPECT_EQ(messageEchange(echange_membres::recevoirMembresEpargne()),
            "Erreur : ID utilisateur ou succursale manquant !");
}

TEST_F(EchangeMembres, PhotosExportParLotsPuisImport) {
  const QString dossierPhotos = photos_membres::dossierPhotos();
  // 450 members fill two batches of 200 and part of a third. Member 5 names a photo that has no
  // file on disk.
  for (int i = 0; i < 450; ++i) {
    const QString nom = QStringLiteral("p%1.jpg").arg(i);
    if (i != 5) ecrireFichierEchange(dossierPhotos + "/" + nom, "photo" + QByteArray::number(i));
    semerLocal(membre(QStringLiteral("M%1").arg(i), {{"image_name", nom}}));
  }
  EXPECT_EQ(attendre(echange_membres::exportImagesToServer()), 449);  // p5.jpg is missing
  const auto lots = serveurEssai().requetesRecues("/meruva/mob/sync_images_export.php");
  ASSERT_EQ(lots.size(), 3);
  QStringList index;
  for (const auto& r : lots) index << r.champ("batch_index");
  EXPECT_EQ(index, (QStringList{"0", "1", "2"}));
  // Batches are cut from the members before missing files are dropped: members 0 to 199 give 199
  // entries because p5.jpg is absent, and members 400 to 449 give 50. Dropping first would give
  // 200, 200 and 49.
  EXPECT_EQ(QJsonDocument::fromJson(lots.at(0).champ("metadata").toUtf8()).array().size(), 199);
  EXPECT_EQ(QJsonDocument::fromJson(lots.at(2).champ("metadata").toUtf8()).array().size(), 50);
  const QJsonObject description =
      QJsonDocument::fromJson(lots.at(0).champ("metadata").toUtf8()).array().first().toObject();
  EXPECT_EQ(description.value("iu").toString(), "IU-M0");
  EXPECT_EQ(description.value("file_size").toInt(), 6);  // "photo0"
  // Three digits of milliseconds and no zone suffix; the anchors would reject a trailing Z.
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")
                  .match(description.value("modified").toString())
                  .hasMatch())
      << description.value("modified").toString().toStdString();
  // The batch archives are gone from the private temporary folder.
  EXPECT_TRUE(QDir(QDir(chemins::dossierDonnees()).filePath("tmp")).entryList({"images_batch_*"}).isEmpty());
  // Everything up to date: nothing downloaded, names still written.
  DatabaseService::instance().execute("UPDATE membres_epargne SET image_name=NULL");
  CaptureJournal journal;
  // The export has just given the server these same files, so nothing is downloaded, but the
  // cleared names are filled in again. A result of 0 therefore does not mean that the database was
  // left untouched.
  EXPECT_EQ(attendre(echange_membres::importImagesFromServer()), 0);
  EXPECT_TRUE(journal.contient("Toutes les images sont déjà à jour"));
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_images_download.php").isEmpty());
  EXPECT_EQ(
      lignesLocales("SELECT image_name FROM membres_epargne WHERE iu='IU-M7'").value(0).value("image_name"),
      "p7.jpg");
}

TEST_F(EchangeMembres, ImportTelechargeParLotsDe500EtRefuseLesEntreesHostiles) {
  const QString serveurPhotos = QDir(serveurEssai().dossier()).filePath("images_membres");
  QDir().mkpath(serveurPhotos);
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    for (int i = 0; i < 1200; ++i) {
      const QString nom = QStringLiteral("s%1.jpg").arg(i);
      ecrireFichierEchange(serveurPhotos + "/" + nom, "s");
      b.insert("cooperative_photos", {{"idm", "M1"},
                                      {"id_suc", "S1"},
                                      {"iu", QStringLiteral("IU-%1").arg(i)},
                                      {"image_name", nom},
                                      {"hash", "00"}});
    }
    b.insert("cooperative_photos",
             {{"idm", "M1"}, {"id_suc", "S1"}, {"iu", "IU-H"}, {"image_name", "../x.jpg"}, {"hash", "00"}});
    b.insert("cooperative_options", {{"cle", "entrees_hostiles"}});
  });
  semerLocal(membre("H", {{"iu", "IU-H"}, {"image_name", "h.jpg"}}));
  photos_membres::dossierPhotos();
  // This is where ../x.jpg leads from Documents/images_membres. The file gets known content so
  // that an overwrite would show when it is read back below.
  const QString dehors = QDir(dossier()).filePath("Documents/x.jpg");
  ecrireFichierEchange(dehors, "dehors");
  EXPECT_EQ(attendre(echange_membres::importImagesFromServer()), 1200);
  const auto lots = serveurEssai().requetesRecues("/meruva/mob/sync_images_download.php");
  ASSERT_EQ(lots.size(), 3);
  QList<int> tailles;
  for (const auto& r : lots) tailles << QJsonDocument::fromJson(r.champ("images").toUtf8()).array().size();
  // 1200 names make 500 + 500 + 200. Asking for ../x.jpg as well would make the last batch 201, so
  // that name is dropped before the download request is built.
  EXPECT_EQ(tailles, (QList<int>{500, 500, 200}));
  EXPECT_TRUE(QFile::exists(photos_membres::cheminPhoto(QString("s1199.jpg"))));
  QFile f(dehors);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "dehors");
  EXPECT_FALSE(QFile::exists(QDir(dossier()).filePath("Documents/images_membres/a/b.jpg")));
  EXPECT_FALSE(QDir(photos_membres::dossierPhotos()).exists("dossier"));
  // The rejected name does not reach the member's row either: h.jpg stays.
  EXPECT_EQ(
      lignesLocales("SELECT image_name FROM membres_epargne WHERE iu='IU-H'").value(0).value("image_name"),
      "h.jpg");

  // A refused batch stops the import before any name is written.
  serveurEssai().setComportement("/meruva/mob/sync_images_download.php", {0, 500, "x"});
  serveurEssai().avecBase([](ConnexionSqlite& b) { b.execute("UPDATE cooperative_photos SET hash='11'"); });
  DatabaseService::instance().execute("UPDATE membres_epargne SET image_name='h.jpg'");
  CaptureJournal journal;
  // attendre is called directly so that the throw itself is checked: a failed batch is logged with
  // its index and also passed on to the caller.
  EXPECT_THROW(attendre(echange_membres::importImagesFromServer()), ErreurMeruva);
  EXPECT_TRUE(journal.contient("Erreur import : Erreur téléchargement lot 0"));
}
