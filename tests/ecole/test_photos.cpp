/*
 * Runs the pupil photo transfers against a test server: bulk import, bulk export, a single upload,
 * and the window that reports progress. The tests seed pupil rows and image files, drive the
 * asynchronous call to its end, then read back the rows and the files, because a transfer is right
 * only when the two agree. The fixture points the documents folder into the test's own folder and
 * keeps the path of the server's photo folder, so both ends can be inspected on disk. Tests that
 * go online switch the mode first and then refresh the service before using it.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "core/chemins.h"
#include "core/operation_unique.h"
#include "core/serveur_client.h"
#include "ecole_support.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/sync_images_apprenants.h"
#include "serveur_essai/endpoint_ecole.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace {
// Opening with WriteOnly truncates, so a second call on the same path replaces the content. Parent
// folders are not created and must exist. The file closes when f is destroyed, so the bytes can be
// read as soon as the call returns. A failed open marks the test as failed but leaves only this
// helper, not the calling test.
void ecrireFichier(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
}

// A missing file and an empty one both give an empty array, so comparing with non-empty content
// also proves that the file exists.
QByteArray lireFichier(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Shares one service and the server's photo folder among the tests below, with helpers to seed
// pupils and read a local photo value.
class PhotosEleves : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    // This setting is made through a free function and outlives the fixture object, which is why
    // TearDown resets it.
    chemins::setDossierDocuments(QDir(dossier()).filePath("Documents"));
    serveurPhotos = dossierPhotosEcoleEssai(serveurEssai());
  }
  void TearDown() override {
    chemins::setDossierDocuments({});
    TestEcole::TearDown();
  }
  // Returns an empty text when no row has this code, which differs from the "no" of a pupil
  // without a photo.
  QString photoLocale(const QString& code) {
    return lignesLocales("SELECT photo FROM apprenants WHERE code=?", {code})
        .value(0)
        .value("photo")
        .toString();
  }
  // Server pupils: two photos to bring, four kinds the import leaves out, three that fail.
  void semerServeurImport() {
    // Files written here are what the server hands out under /meruva/images_apprenants/. vide.jpg
    // exists with zero bytes, so its failure comes from the empty body, while absente.jpg is never
    // written.
    ecrireFichier(serveurPhotos + "/p1.jpg", "JPEG-1");
    ecrireFichier(serveurPhotos + "/p9.jpg", "JPEG-9");
    ecrireFichier(serveurPhotos + "/vide.jpg", "");
    // Of the nine pupils, K2 to K5 are left out, "A B/é_1" and K9 succeed, and K6 to K8 fail,
    // giving total 5, ok 2, fail 3. K8 names p1.jpg, which the server has, so its failure shows
    // that a photo_url which is not a web address does not fall back to the name. K9 works the
    // other way: autre.jpg does not exist and p9.jpg is reached through photo_url.
    const QList<std::pair<QString, Row>> eleves{
        {"A B/é_1", {{"photo", "p1.jpg"}}},
        {"K2", {{"photo", "no"}}},
        {"K3", {{"photo", ""}}},
        {"K4", {{"photo", "/sdcard/DCIM/k4.jpg"}}},
        {"K5", {{"photo", "C:\\photos\\k5.jpg"}}},
        {"K6", {{"photo", "absente.jpg"}}},  // 404
        {"K7", {{"photo", "vide.jpg"}}},     // empty body
        {"K8", {{"photo", "p1.jpg"}, {"photo_url", "file:///etc/hostname"}}},
        {"K9",
         {{"photo", "autre.jpg"},
          {"photo_url", serveurEssai().adresse() + "/meruva/images_apprenants/p9.jpg"}}},
    };
    // The pair is copied so that r can be completed. The local twin is seeded without a photo, so
    // a path found there later comes from the import.
    for (auto [code, r] : eleves) {
      r.insert("code", code);
      r.insert("nom", code);
      semerServeur("apprenants", r);
      semerLocal("apprenants", {{"code", code}, {"nom", code}});
    }
  }
  EcoleDataService ecole;
  QString serveurPhotos;
};

TEST_F(PhotosEleves, AdressesEtNoms) {
  EXPECT_EQ(EcoleDataService::photoUrl("no"), "");
  EXPECT_EQ(EcoleDataService::photoUrl(""), "");
  EXPECT_EQ(EcoleDataService::photoUrl("ph_1.jpg"),
            ServeurClient::adresseBase() + "/meruva/images_apprenants/ph_1.jpg");
  // The space, slash, é, backslash and ç are dropped, leaving AB_1, which then gets the srv_
  // prefix and the .jpg ending.
  EXPECT_EQ(EcoleDataService::nomPhotoServeur("A B/é_1\\ç"), "srv_AB_1.jpg");
  EXPECT_TRUE(EcoleDataService::estCheminLocal("C:\\x.jpg"));
  EXPECT_FALSE(EcoleDataService::estCheminLocal("ph_1.jpg"));
}

TEST_F(PhotosEleves, ImportCompteEtNeGardeQueLeWeb) {
  semerServeurImport();
  QList<std::pair<int, int>> appels;
  const auto c = attendre(ecole.importImagesApprenants([&](int f, int t) { appels.append({f, t}); }));
  EXPECT_EQ(c.total, 5);
  EXPECT_EQ(c.ok, 2);
  EXPECT_EQ(c.fail, 3);
  // Progress is reported once per counted pupil, failures included, and ends on (5, 5).
  EXPECT_EQ(appels.size(), 5);
  EXPECT_EQ(appels.last(), std::make_pair(5, 5));

  const QString dossierLocal = chemins::dossierDocuments("images_apprenants");
  const QString premier = QDir(dossierLocal).filePath("srv_AB_1.jpg");
  EXPECT_EQ(photoLocale("A B/é_1"), premier);
  EXPECT_EQ(lireFichier(premier), "JPEG-1");
  EXPECT_EQ(lireFichier(QDir(dossierLocal).filePath("srv_K9.jpg")),
            "JPEG-9");  // photo_url wins over the name
  // Pupils left out and pupils whose download failed end up alike: no path is written for them.
  for (const char* sans : {"K2", "K4", "K6", "K7", "K8"}) EXPECT_EQ(photoLocale(sans), "no") << sans;
  EXPECT_FALSE(QFile::exists(QDir(dossierLocal).filePath("srv_K8.jpg")));
  EXPECT_EQ(lignesLocales("SELECT etat FROM apprenants WHERE code='K9'").value(0).value("etat").toString(),
            "no");

  // Again: each file is replaced, the same path written.
  ecrireFichier(serveurPhotos + "/p1.jpg", "JPEG-1-bis");
  // The local name derives from the pupil's code, not from the server's file name, so a new run
  // lands on the same path instead of adding a file.
  const auto encore = attendre(ecole.importImagesApprenants());
  EXPECT_EQ(encore.ok, 2);
  EXPECT_EQ(photoLocale("A B/é_1"), premier);
  EXPECT_EQ(lireFichier(premier), "JPEG-1-bis");
}

TEST_F(PhotosEleves, ExportDesFichiersLocauxExistants) {
  const QString dossierLocal = chemins::dossierDocuments("images_apprenants");
  ecrireFichier(dossierLocal + "/apr_1.jpg", "LOCAL-1");
  ecrireFichier(dossierLocal + "/apr_2.jpg", "LOCAL-2");
  // E1 is the pupil whose row is checked on both sides at the end, hence semer here and semerLocal
  // for the others.
  semer("apprenants", {{"code", "E1"}, {"nom", "Un"}, {"photo", dossierLocal + "/apr_1.jpg"}});
  semerLocal("apprenants",
             {{"code", "E2"}, {"nom", "Deux"}, {"photo", dossierLocal + "/apr_2.jpg"}, {"id_suc", "S2"}});
  semerLocal("apprenants", {{"code", "E3"}, {"nom", "Trois"}, {"photo", dossierLocal + "/effacee.jpg"}});
  semerLocal("apprenants", {{"code", "E4"}, {"nom", "Quatre"}, {"photo", "no"}});
  // A bare name is not a local path, so there is nothing to send for E5.
  semerLocal("apprenants", {{"code", "E5"}, {"nom", "Cinq"}, {"photo", "ph_serveur.jpg"}});
  // E6 names a file that exists, yet is not counted: its status of 1 keeps it out of the export.
  semerLocal("apprenants",
             {{"code", "E6"}, {"nom", "Six"}, {"photo", dossierLocal + "/apr_1.jpg"}, {"status", 1}});
  // Files of this post outside its photo folder, named by rows that came from elsewhere: never read.
  ecrireFichier(QDir(dossier()).filePath("cles_secretes.txt"), "SECRET");
  QDir(dossierLocal).mkdir("sous");
  ecrireFichier(dossierLocal + "/sous/apr_9.jpg", "SOUS");
  // The link itself sits in the photo folder and its target outside it, so comparing the written
  // path alone would let it through.
  QFile::link(QDir(dossier()).filePath("cles_secretes.txt"), dossierLocal + "/lien.jpg");
  int n = 7;
  // Gives codes E7 to E13. They cover climbing out with "..", an absolute path elsewhere, a
  // subfolder, the link, a relative path, and folders in place of a file.
  for (const QString& hostile :
       {dossierLocal + "/../../cles_secretes.txt", QDir(dossier()).filePath("cles_secretes.txt"),
        dossierLocal + "/sous/apr_9.jpg", dossierLocal + "/lien.jpg",
        QStringLiteral("../../cles_secretes.txt"), dossierLocal + "/..", dossierLocal})
    semerLocal("apprenants", {{"code", "E" + QString::number(n++)}, {"nom", "Hostile"}, {"photo", hostile}});
  const auto c = attendre(ecole.exportImagesApprenants());
  EXPECT_EQ(c.total, 2);  // every branch of the firm; a vanished file is not counted
  EXPECT_EQ(c.ok, 2);
  EXPECT_EQ(c.fail, 0);
  const auto envois = serveurEssai().requetesRecues(EcoleDataService::kEndpoint);
  // One request goes out per photo. This must stop the test on failure, since the entries are
  // indexed below.
  ASSERT_EQ(envois.size(), 2);
  EXPECT_EQ(envois[0].champ("matricule"), "E1");
  EXPECT_EQ(envois[0].champ("action"), "upload_photo");
  ASSERT_EQ(envois[0].fichiers.size(), 1);
  EXPECT_EQ(envois[0].fichiers[0].champ, "photo");
  EXPECT_EQ(envois[0].fichiers[0].contenu, "LOCAL-1");
  // The server named the file and serves it; the local rows keep their paths.
  const QString nom =
      lignesServeur("SELECT photo FROM ecole_apprenants WHERE code='E1'").value(0).value("photo").toString();
  EXPECT_TRUE(nom.startsWith("ph_"));
  EXPECT_EQ(lireFichier(QDir(serveurPhotos).filePath(nom)), "LOCAL-1");
  EXPECT_EQ(photoLocale("E1"), dossierLocal + "/apr_1.jpg");
}

TEST_F(PhotosEleves, EnvoiRefuseEtStockageDUnePhoto) {
  const QString source = QDir(dossier()).filePath("prise.jpg");
  ecrireFichier(source, "CAMERA");
  ComportementEssai refus;
  refus.statut = 413;
  // With a readable JSON body, the server's own message reaches the caller. The "<html>" body
  // further down has none, so the general text is used instead.
  refus.corps = R"({"status":"error","message":"Photo trop lourde"})";
  serveurEssai().setComportement(EcoleDataService::kEndpoint, refus);
  try {
    attendre(ecole.uploadPhotoOnline("E1", source));
    ADD_FAILURE() << "refus non remonté";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Photo trop lourde");
  }
  refus.corps = "<html>";
  serveurEssai().setComportement(EcoleDataService::kEndpoint, refus);
  try {
    attendre(ecole.uploadPhotoOnline("E1", source));
    ADD_FAILURE() << "refus non remonté";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Upload échoué");
  }
  // The forced refusal stays in place until cleared and would also hit the online upload below,
  // which uses the same endpoint.
  serveurEssai().effacerComportements();

  // Local: copied under an "apr_" name, the pupil's rows point at it.
  semerLocal("apprenants", {{"code", "E1"}, {"nom", "Un"}});
  const QString chemin = attendre(ecole.updateApprenantPhoto("E1", source, {}));
  EXPECT_TRUE(QFileInfo(chemin).fileName().startsWith("apr_"));
  EXPECT_EQ(lireFichier(chemin), "CAMERA");
  EXPECT_EQ(photoLocale("E1"), chemin);
  EXPECT_NE(attendre(ecole.updateApprenantPhoto("E1", source, {})), chemin);  // same millisecond, new file

  // Online: uploaded and the whole row written with the server's name, in one call.
  enLigne(true);
  ecole.refresh();
  semerServeur("apprenants", {{"code", "E1"}, {"nom", "Un"}});
  // Online, the returned value is the server's file name, where the offline calls above returned a
  // full local path.
  const QString nom = attendre(ecole.updateApprenantPhoto("E1", source, {{"nom", "Deux"}, {"code", "E1"}}));
  EXPECT_TRUE(nom.startsWith("ph_"));
  // The log still holds the two refused uploads, so the last entry is the one to look at.
  EXPECT_EQ(serveurEssai().requetesRecues(EcoleDataService::kEndpoint).last().champ("action"), "operation");
  const Row eleve = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery("SELECT photo, nom FROM ecole_apprenants WHERE code = 'E1'").value(0);
  });
  EXPECT_EQ(eleve.value("photo").toString(), nom);
  EXPECT_EQ(eleve.value("nom").toString(), "Deux");
}

TEST_F(PhotosEleves, MessagesDeFinDuTransfert) {
  QWidget registre;
  registre.resize(800, 600);
  registre.show();
  int recharges = 0;
  // Runs one transfer to its end and returns the last notice shown, so each expectation below
  // matches its own run.
  const auto lancer = [&](bool exporter) {
    attendre(syncImagesApprenants(&registre, &ecole, exporter, [&] { ++recharges; }));
    return Avis::dernier();
  };
  EXPECT_EQ(lancer(true), "Aucune image locale à exporter.");
  EXPECT_EQ(lancer(false), "Aucune image serveur à importer.");
  // A run with nothing to transfer does not call the reload callback.
  EXPECT_EQ(recharges, 0);

  semerServeurImport();
  EXPECT_EQ(lancer(false), "2 image(s) importée(s), 3 échec(s).");
  EXPECT_EQ(recharges, 1);
  EXPECT_EQ(lancer(true), "2 image(s) exportée(s).");  // the two photos just brought

  ComportementEssai panne;
  panne.statut = 500;
  // Here the endpoint itself fails, so the whole run ends with one error, unlike the missing
  // photos above, which are counted one by one.
  serveurEssai().setComportement(EcoleDataService::kEndpoint, panne);
  EXPECT_EQ(lancer(false), "Échec de la synchronisation des images : HTTP 500");
  // Still 1: neither the export nor the failed import asked for a reload.
  EXPECT_EQ(recharges, 1);
  // A finished dialog may still be a child of the window, so visibility is tested rather than
  // existence.
  for (QDialog* d : registre.findChildren<QDialog*>()) EXPECT_FALSE(d->isVisible());
}

TEST_F(PhotosEleves, DialogueDeProgression) {
  semerServeurImport();
  QWidget registre;
  registre.show();
  ComportementEssai lent;
  // Slows each photo so that the dialog stays up long enough to be found and its text seen
  // changing.
  lent.delaiMs = 300;
  serveurEssai().setComportement("/meruva/images_apprenants/:nom", lent);
  QStringList textes;
  bool fini = false;
  // The pointers and the reference are passed as parameters, not captured, so they are kept in the
  // coroutine's own frame. What they refer to must still outlive the run.
  auto lancer = [](QWidget* r, EcoleDataService* e, bool& f) -> QCoro::Task<> {
    co_await syncImagesApprenants(r, e, false, {});
    f = true;
  };
  auto tache = lancer(&registre, &ecole, fini);
  ASSERT_TRUE(
      attendreQue([&] { return registre.findChild<QDialog*>("dialogueImagesApprenants") != nullptr; }));
  auto* dialogue = registre.findChild<QDialog*>("dialogueImagesApprenants");
  EXPECT_EQ(dialogue->windowTitle(), "Importation des images");
  EXPECT_TRUE(dialogue->isModal());
  auto* texte = dialogue->findChild<QLabel*>("progressionImages");
  textes << texte->text();
  QTest::keyClick(dialogue, Qt::Key_Escape);  // the run alone closes it
  EXPECT_TRUE(dialogue->isVisible());
  // Waits for the label to move on from its first text. Both texts are copied while the dialog is
  // open, so the last checks do not touch it after the run.
  ASSERT_TRUE(attendreQue([&] { return texte->text() != textes.last(); }));
  textes << texte->text();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(textes.first(), "Préparation...");
  EXPECT_TRUE(textes.last().endsWith(" / 5 image(s)...")) << textes.last().toStdString();
}

// Online, the photo and the pupil's row that names it are one call: the upload losing its answer (done by
// the server or not, once or on every try) leaves the pupil whole or untouched, and the retry of the same
// photo stores one file.
// A photo's call refused at a later step keeps no file on the server that no row names.
TEST_F(PhotosEleves, PhotoRefuseeApresSonEnvoiNeLaissePasDeFichier) {
  semerServeur("apprenants", {{"code", "E1"}, {"nom", "Un"}, {"photo", "no"}});
  operationUnique::Appel a;
  a.chemin = EcoleDataService::kEndpoint;
  a.base = {{"action", "operation"}, {"idm", "M1"}, {"id_suc", "S1"}};
  a.cle = "photo:E1:essai";
  // The first step is valid and the second unknown, so the refusal arrives once the photo has been
  // handled. Neither the file nor the row's new name may remain.
  a.etapes = {{{"action", "upload_photo"}, {"matricule", "E1"}}, {{"action", "etape_inconnue"}}};
  a.fichiers << PieceJointe{"photo", "prise.jpg", "CAMERA", {}, "image/jpeg"};
  try {
    attendre(operationUnique::envoyer(a));
    ADD_FAILURE() << "a refused step taken for a success";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Action inconnue : etape_inconnue");
  }
  EXPECT_EQ(QDir(serveurPhotos).entryList({"ph_*"}, QDir::Files), QStringList());
  EXPECT_EQ(lignesServeur("SELECT photo FROM ecole_apprenants WHERE code = 'E1'").value(0).value("photo"),
            "no");
  // Kept whole, the same steps leave the file the row names.
  a.cle = "photo:E1:essai2";
  // Without the unknown step the upload stands alone, sent under a new key so that it is not the
  // refused operation over again.
  a.etapes.removeLast();
  const QString nom = serveur::texte(attendre(operationUnique::envoyer(a)).value("photo"));
  EXPECT_EQ(QDir(serveurPhotos).entryList({"ph_*"}, QDir::Files), QStringList{nom});
  EXPECT_EQ(lignesServeur("SELECT photo FROM ecole_apprenants WHERE code = 'E1'").value(0).value("photo"),
            nom);
}

TEST_F(PhotosEleves, PhotoEnLigneCoupeeNiDeMoitieNiDeuxFois) {
  const QString source = QDir(dossier()).filePath("prise.jpg");
  ecrireFichier(source, "CAMERA");
  enLigne(true);
  ecole.refresh();
  // Sums up the server as one text, so a half-done state shows at once. A photo stored twice would
  // read "fichiers 2", and a file without its row "photo aucune".
  const auto etat = [&] {
    const Row e = serveurEssai().avecBase([](ConnexionSqlite& b) {
      return b.rawQuery("SELECT photo, nom FROM ecole_apprenants WHERE code = 'E1'").value(0);
    });
    const qsizetype fichiers = QDir(serveurPhotos).entryList({"ph_*"}, QDir::Files).size();
    return QStringLiteral("fichiers %1, photo %2, nom %3")
        .arg(fichiers)
        .arg(e.value("photo").toString().startsWith("ph_") ? "posée" : "aucune", e.value("nom").toString());
  };
  const auto poser = [&] {
    return attendre(ecole.updateApprenantPhoto("E1", source, {{"nom", "Deux"}, {"code", "E1"}}));
  };
  const QList<CoupureReponse> cas = coupuresReponse();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case sends the same photo and the same row, so files, pupils and the operations_uniques
    // table are cleared to keep one case from deciding the next.
    for (const QString& f : QDir(serveurPhotos).entryList({"ph_*"}, QDir::Files))
      QFile::remove(serveurPhotos + "/" + f);
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute("DELETE FROM ecole_apprenants");
      semis(b).execute("DROP TABLE IF EXISTS operations_uniques");
    });
    semerServeur("apprenants", {{"code", "E1"}, {"nom", "Un"}});
    perdreReponses({"upload_photo", "operation"}, c.perdues, c.faite);
    // A single lost answer is absorbed inside the call, which then succeeds. With more than one,
    // the caller gets the no-answer error, and the server must hold the full change if it did the
    // work (c.faite) or none of it.
    if (c.perdues > 1) {
      try {
        poser();
        ADD_FAILURE() << "a lost answer taken for a success";
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(operationUnique::kSansReponse));
      }
      EXPECT_EQ(etat(), c.faite ? "fichiers 1, photo posée, nom Deux" : "fichiers 0, photo aucune, nom Un");
      serveurEssai().effacerComportements();
    }
    // After a reported loss this is the retry; otherwise it is the first call. Both must end in
    // the same state, with one file even where the server had already stored it.
    const QString nom = poser();
    serveurEssai().effacerComportements();
    EXPECT_EQ(etat(), "fichiers 1, photo posée, nom Deux");
    // The name given back is the one the pupil's row holds.
    EXPECT_TRUE(QFileInfo::exists(serveurPhotos + "/" + nom)) << nom.toStdString();
  }
}
