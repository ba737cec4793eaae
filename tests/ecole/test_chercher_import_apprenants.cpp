#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "ecole_support.h"
#include "secteurs/ecole/apprenants_excel_service.h"
#include "secteurs/ecole/chercher_apprenant_screen.h"
#include "secteurs/ecole/import_apprenants_screen.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace chercherImportApprenantsTest {

namespace {
void capturer(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  laisserPasserTempsReel(150);  // an image for review: fades and slides end, which no event marks
  epuiserEvenements();
  QWidget* cible = w->window();
  for (QWidget* haut : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(haut) && haut->isVisible()) cible = haut;
  cible->grab().save(dossier + "/ecole_" + nom + (theme::estSombre() ? "_sombre" : "_clair") + ".png");
}
QString texte(QWidget* w, const char* nom) {
  auto* l = w->findChild<QLabel*>(nom);
  return l && !l->isHidden() ? l->text() : QString();
}
QStringList ligne(const QString& nom, const QString& postnom, const QString& prenom,
                  const QString& naissance = {}) {
  QStringList l{nom, postnom, prenom, "M", "Kin", naissance};
  while (l.size() < 17) l << "";
  return l;
}
}  // namespace

class ChercherImport : public EcranEcole {
 protected:
  void TearDown() override {
    ImportApprenantsScreen::setChoixFichier({});
    ImportApprenantsScreen::setChoixEnregistrement({});
    EcranEcole::TearDown();
  }
  void semerStructure() {
    semer("sections", {{"code", "SEC"}, {"nom", "Secondaire"}});
    semer("optionsEcole", {{"code", "BIO"}, {"nom", "Biologie"}, {"section", "SEC"}});
    semer("classes", {{"code", "6A"}, {"nom", "6e A"}, {"optiona", "BIO"}});
  }
  Rows lignes(int n, int debut = 0) {
    QList<QStringList> l;
    for (int i = debut; i < debut + n; ++i) l << ligne(QString("Nom%1").arg(i), "P", "Pr");
    return ApprenantsExcelService::parser(l);
  }
};

TEST_F(ChercherImport, FinderTrouveSupprimeOuServeurEnPanne) {
  semer("apprenants", {{"code", "E1"},
                       {"nom", "Kasongo"},
                       {"postnom", "Mwana"},
                       {"prenom", "Ruth"},
                       {"sexe", "no"},
                       {"section", "no"},
                       {"classe", "6A"},
                       {"optiona", "no"},
                       {"date_naissance", "no"},
                       {"tutaire", "Papa Kasongo"},
                       {"tel_tutaire", "0990"},
                       {"tot_frais", 100.0},
                       {"paye", "40,5"}});
  semer("apprenants", {{"code", "E2"},
                       {"nom", "Bora"},
                       {"sexe", "M"},
                       {"tutaire", "no"},
                       {"tel_tutaire", "0991"},
                       {"tot_frais", 50.0},
                       {"paye", 80.0},
                       {"classe", "5B"}});
  semer("apprenants", {{"code", "E3"}, {"nom", "Parti"}, {"status", 1}});
  PreferencesStore::instance().setString("devise", "USD");
  auto* e = new ChercherApprenantScreen;
  _nav->push(e);
  capturer(e, "chercher_vide");
  attendre(e->rechercher("E1"));
  ASSERT_TRUE(e->resultat());
  EXPECT_EQ(texte(e, "nomApprenant"), "Kasongo Mwana Ruth");
  EXPECT_EQ(texte(e, "sexeApprenant"), "♀ Féminin");
  EXPECT_EQ(texte(e, "section"), "no");
  EXPECT_EQ(texte(e, "option"), "");
  EXPECT_EQ(texte(e, "naissance"), "");
  EXPECT_EQ(texte(e, "tuteur"), "Papa Kasongo");
  EXPECT_EQ(texte(e, "totalFrais"), "100,00\u00a0USD");
  EXPECT_EQ(texte(e, "payeFrais"), "40,50\u00a0USD");
  EXPECT_EQ(texte(e, "soldeFrais"), "59,50\u00a0USD");
  EXPECT_EQ(e->findChild<QLabel*>("soldeFrais")->property("role").toString(), "erreur");
  EXPECT_EQ(texte(e, "soldeRestant"), "⚠ Solde restant : 59,50\u00a0USD");
  EXPECT_EQ(texte(e, "badgeCode"), "Code : E1");
  EXPECT_EQ(e->findChild<QPushButton*>("scanner")->text(), "📷  Nouveau scan");
  capturer(e, "chercher_trouve");

  attendre(e->rechercher("E2"));
  EXPECT_EQ(texte(e, "sexeApprenant"), "♂ Masculin");
  EXPECT_EQ(texte(e, "soldeFrais"), "-30,00\u00a0USD");  // more paid than due: green, no warning
  EXPECT_EQ(e->findChild<QLabel*>("soldeFrais")->property("role").toString(), "succes");
  EXPECT_EQ(texte(e, "soldeRestant"), "");
  EXPECT_EQ(e->findChild<QWidget*>("carteTuteur"), nullptr);

  for (const QString& code : {QString("E3"), QString(" E1")}) {
    attendre(e->rechercher(code));
    EXPECT_FALSE(e->resultat());
    EXPECT_EQ(texte(e, "erreurRecherche"), "Apprenant introuvable pour le code : " + code);
  }
  capturer(e, "chercher_introuvable");
  enLigne(true);
  e->deleteLater();
  epuiserEvenements();
  auto* enLigneEcran = new ChercherApprenantScreen;
  _nav->push(enLigneEcran);
  attendre(enLigneEcran->rechercher("E1"));
  EXPECT_TRUE(enLigneEcran->resultat());
  ComportementEssai panne;
  panne.statut = 500;
  serveurEssai().setComportement(EcoleDataService::kEndpoint, panne);
  attendre(enLigneEcran->rechercher("E1"));
  EXPECT_TRUE(texte(enLigneEcran, "erreurRecherche").startsWith("Erreur : "));
  EXPECT_TRUE(enLigneEcran->findChild<QPushButton*>("scanner")->isEnabled());
}

TEST_F(ChercherImport, LectureDesLignesEtDesDates) {
  EXPECT_TRUE(ApprenantsExcelService::_estEntete({"NOM", "x", "Sexe"}));
  EXPECT_FALSE(ApprenantsExcelService::_estEntete({"Kabila", "Jean"}));
  const Rows sansEntete = ApprenantsExcelService::parser({ligne("Nomade", "", "Paul"), {"", "  "}, {"Kasa"}});
  ASSERT_EQ(sansEntete.size(), 2);  // a blank row is skipped; a short row reads empty cells
  EXPECT_EQ(sansEntete[0].value("nom").toString(), "Nomade");
  EXPECT_EQ(sansEntete[1].size(), 17);
  EXPECT_EQ(sansEntete[1].value("ecole_provenance").toString(), "");
  EXPECT_EQ(ApprenantsExcelService::parser(ApprenantsExcelService::modeleRows()).size(), 20);
  struct Cas {
    const char* cellule;
    std::optional<QString> attendu;  // nothing: refused
  };
  for (const Cas& c :
       {Cas{"44562", "2022-01-01"}, Cas{"2014-7-2", "2014-07-02"}, Cas{"05.11.2013", "2013-11-05"},
        Cas{"5/3/2015", "2015-03-05"}, Cas{"", ""}, Cas{"2024-02-29", "2024-02-29"}, Cas{"15 mars 2014", {}},
        Cas{"19999", {}}, Cas{" 2020-02-30T10:00", {}}, Cas{"2026/13/45", {}}, Cas{"31/02/2020", {}},
        Cas{"0000-00-00", {}}, Cas{"2023-02-29", {}}})
    EXPECT_EQ(ApprenantsExcelService::_date(c.cellule), c.attendu) << c.cellule;
  EXPECT_EQ(ApprenantsExcelService::_fmt(7, 3, 9), "0007-03-09");
  EXPECT_EQ(ApprenantsExcelService::_fmt(2026, 13, 45), "");

  // The whole sheet is refused, and the message names the sheet's line (header counted).
  QStringList mauvaise = ligne("Kasa", "", "Paul");
  mauvaise[5] = "31/02/2020";
  try {
    ApprenantsExcelService::parser({{"NOM", "POSTNOM", "PRENOM"}, ligne("Nomade", "", "Jean"), mauvaise});
    ADD_FAILURE() << "pas de refus";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              "Ligne 3 : la date de naissance « 31/02/2020 » n'est pas une date valide.");
  }
  // A table starting on row 3 of the sheet, with a blank row 5: its header is found and the refusal
  // names the sheet's row 6.
  try {
    ApprenantsExcelService::parser(
        {{}, {}, {"NOM", "POSTNOM", "PRENOM"}, ligne("Nomade", "", "Jean"), {}, mauvaise});
    ADD_FAILURE() << "pas de refus";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              "Ligne 6 : la date de naissance « 31/02/2020 » n'est pas une date valide.");
  }
}

TEST_F(ChercherImport, ImportLocalParLotsDeCinqCents) {
  semerLocal(
      "apprenants",
      {{"nom", "Nom3"}, {"postnom", "P"}, {"prenom", "Pr"}, {"code", "X"}, {"id_suc", "S9"}, {"status", 1}});
  int notices = 0;
  DatabaseService::instance().setNotifieurEcriture([&](const QString& t) { notices += t == "apprenants"; });
  ApprenantsExcelService service;
  Rows r = lignes(1250);
  r[10].insert("nom", "NOM0");  // the same as row 0, in another case
  r[11].insert("nom", "");
  r[11].insert("prenom", " ");
  r[12].insert("nom", "Nom0 ");  // inner and trailing blanks differ
  QList<int> progression;
  const auto res = attendre(service.importer(
      r, "6A", [&](int n, int) { progression << n; }, "BIO", "SEC"));
  EXPECT_EQ(progression, (QList<int>{500, 1000, 1250}));
  EXPECT_EQ(res.imported, 1247);
  EXPECT_EQ(res.ignored, 3);  // Nom3 is in the firm (another branch, deleted), NOM0 repeats, one has no name
  EXPECT_EQ(res.online, 0);
  EXPECT_EQ(notices, 3);  // one per committed lot, from the write layer
  const Rows ecrits = lignesLocales(
      "SELECT code, iu, classe, section, optiona, photo, etat FROM apprenants WHERE idm='M1' "
      "AND id_suc='S1' ORDER BY id");
  ASSERT_EQ(ecrits.size(), 1247);
  EXPECT_EQ(ecrits[0].value("classe").toString(), "6A");
  EXPECT_EQ(ecrits[0].value("code").toString().size(), 12);
  EXPECT_TRUE(ecrits[0].value("iu").toString().startsWith(ecrits[0].value("code").toString()));
  EXPECT_EQ(ecrits[0].value("iu").toString().size(), 16);
  EXPECT_EQ(ecrits[0].value("etat").toString(), "no");
  EXPECT_EQ(lignesLocales("SELECT COUNT(DISTINCT code) n FROM apprenants WHERE id_suc='S1'")
                .value(0)
                .value("n")
                .toInt(),
            1247);
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) n FROM inscriptions_ecole WHERE annee_scolaire='2026-2027'")
                .value(0)
                .value("n")
                .toInt(),
            1247);
}

TEST_F(ChercherImport, ImportLocalEchoueSansLesCles) {
  ApprenantsExcelService service;
  semis(DatabaseService::instance()).execute("ALTER TABLE apprenants RENAME TO apprenants_ailleurs");
  EXPECT_THROW(attendre(service.importer(lignes(3), "6A", {}, "BIO", "SEC")), ErreurMeruva);
  semis(DatabaseService::instance()).execute("ALTER TABLE apprenants_ailleurs RENAME TO apprenants");
  EXPECT_TRUE(lignesLocales("SELECT * FROM apprenants").isEmpty());
  // A lot that fails part-way: the committed ones stay.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne BEFORE INSERT ON apprenants WHEN NEW.nom = 'Nom700' BEGIN SELECT "
          "RAISE(ABORT, "
          "'disque "
          "plein'); END");
  EXPECT_THROW(attendre(service.importer(lignes(1000), "6A", {}, "BIO", "SEC")), std::exception);
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) n FROM apprenants").value(0).value("n").toInt(), 500);
}

TEST_F(ChercherImport, ImportEnLigneParLotsDeCentAvecUnLotRefuse) {
  enLigne(true);
  semerServeur("apprenants", {{"nom", "Nom5"}, {"postnom", "P"}, {"prenom", "Pr"}, {"code", "S5"}});
  ApprenantsExcelService service;
  int vus = 0;
  serveurEssai().setIntercepteur([&](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin != ApprenantsExcelService::kEndpoint) return std::nullopt;
    if (++vus == 2) return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "lot refusé"}});
    return std::nullopt;
  });
  QList<int> progression;
  const auto res = attendre(service.importer(
      lignes(250), "6A", [&](int n, int) { progression << n; }, "BIO", "SEC"));
  EXPECT_EQ(progression, (QList<int>{100, 200, 250}));
  EXPECT_EQ(res.online, 1);
  EXPECT_EQ(res.imported, 149);  // the second lot is in neither figure
  EXPECT_EQ(res.ignored, 1);
  const auto requetes = serveurEssai().requetesRecues(ApprenantsExcelService::kEndpoint);
  ASSERT_EQ(requetes.size(), 3);
  EXPECT_EQ(requetes[0].valeur("classe"), "6A");
  EXPECT_EQ(requetes[0].valeur("id_suc"), "S1");
  EXPECT_EQ(QJsonDocument::fromJson(requetes[2].valeur("data").toUtf8()).array().size(), 50);
  EXPECT_TRUE(lignesLocales("SELECT * FROM apprenants").isEmpty());
}

TEST_F(ChercherImport, EcranDImportDuFichierAuResultat) {
  semerStructure();
  const QString xls = dossier() + "/vieux.xls";
  QFile(xls).open(QIODevice::WriteOnly);
  const QString xlsx = dossier() + "/eleves.xlsx";
  QList<QStringList> l{ApprenantsExcelService::modeleRows().first()};
  for (int i = 0; i < 25; ++i) l << ligne(QString("Eleve%1").arg(i), "P", "Pr", "5/3/2015");
  QFile f(xlsx);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(SpreadsheetReader::buildXlsxBytes(l, "Apprenants"));
  f.close();
  QString choisi;
  ImportApprenantsScreen::setChoixFichier([&](QWidget*) { return choisi; });
  auto* e = new ImportApprenantsScreen;
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->selecteur()->enChargement(); }));
  capturer(e, "import_vide");
  choisi = xlsx;
  attendre(e->_choisirFichier());
  EXPECT_EQ(BarreMessage::dernier(), "Choisissez d'abord la section, l'option et la classe.");
  Q_EMIT e->selecteur()->selectionChangee("SEC", "BIO", "6A");
  choisi = xls;
  attendre(e->_choisirFichier());
  EXPECT_TRUE(e->lignes().isEmpty());
  EXPECT_FALSE(BarreMessage::dernier().startsWith("Erreur lecture"));
  choisi = xlsx;
  attendre(e->_choisirFichier());
  ASSERT_EQ(e->lignes().size(), 25);
  EXPECT_EQ(texte(e, "ligneFichier"), "Fichier : eleves.xlsx — 25 apprenant(s) détecté(s)");
  EXPECT_EQ(texte(e, "textePage"), "Page 1 / 2");
  EXPECT_EQ(e->lignes().first().value("date_naissance").toString(), "2015-03-05");
  capturer(e, "import_apercu");
  e->allerPage(1);
  EXPECT_EQ(texte(e, "textePage"), "Page 2 / 2");
  // Another section clears the class: the import does not start.
  Q_EMIT e->selecteur()->selectionChangee("SEC", QString(), QString());
  attendre(e->_importer());
  EXPECT_FALSE(e->importEnCours());
  EXPECT_EQ(e->lignes().size(), 25);
  EXPECT_TRUE(lignesLocales("SELECT * FROM apprenants").isEmpty());
  Q_EMIT e->selecteur()->selectionChangee("SEC", "BIO", "6A");
  QTest::mouseClick(e->findChild<QPushButton*>("importer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "resultatImport" && w->isVisible()) return true;
    return false;
  }));
  QWidget* d = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "resultatImport" && w->isVisible()) d = w;
  EXPECT_EQ(texte(d, "titreResultat"), "✔  Import terminé");
  EXPECT_EQ(texte(d, "ligneImportes"), "👥  25 apprenant(s) importé(s) sur 25");
  EXPECT_EQ(texte(d, "ligneStockage"),
            "🗄  Enregistrées en local — seront synchronisées en ligne automatiquement");
  capturer(e, "import_resultat");
  static_cast<QDialog*>(d)->close();
  EXPECT_TRUE(e->lignes().isEmpty());

  // Failed: zero counts and the error line.
  QDialog* echec = e->_showResultDialog({}, false, 10, QString("disque plein"));
  EXPECT_EQ(texte(echec, "titreResultat"), "⛔  Import échoué");
  EXPECT_EQ(texte(echec, "ligneErreur"), "Erreur : disque plein");
  capturer(e, "import_echec");
  echec->close();

  // The template is written where the user says, ".xlsx" added.
  ImportApprenantsScreen::setChoixEnregistrement([&](QWidget*, const QString& nom) {
    EXPECT_EQ(nom, "modele_apprenants.xlsx");
    return dossier() + "/mon_modele";
  });
  e->_telechargerModele();
  EXPECT_EQ(BarreMessage::dernier(), "Modèle enregistré : " + dossier() + "/mon_modele.xlsx");
  EXPECT_EQ(SpreadsheetReader::readRows(dossier() + "/mon_modele.xlsx").size(), 21);
}

TEST_F(ChercherImport, CapturesSombres) {
  theme::appliquer(true);
  semerStructure();
  semer("apprenants", {{"code", "E1"},
                       {"nom", "Kasongo"},
                       {"prenom", "Ruth"},
                       {"sexe", "F"},
                       {"classe", "6A"},
                       {"tutaire", "Papa"},
                       {"tot_frais", 100.0},
                       {"paye", 20.0}});
  auto* c = new ChercherApprenantScreen;
  _nav->push(c);
  capturer(c, "chercher_vide");
  attendre(c->rechercher("E1"));
  capturer(c, "chercher_trouve");
  attendre(c->rechercher("E9"));
  capturer(c, "chercher_introuvable");
  auto* e = new ImportApprenantsScreen;
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->selecteur()->enChargement(); }));
  capturer(e, "import_vide");
  QDialog* d = e->_showResultDialog({12, 3, 1}, true, 15, std::nullopt);
  EXPECT_EQ(texte(d, "ligneStockage"), "☁  Données envoyées en ligne (MySQL)");
  EXPECT_EQ(texte(d, "ligneIgnores"), "⚠  3 ignoré(s) — déjà existant(s), non ré-insérés");
  capturer(e, "import_resultat");
  d->close();
  theme::appliquer(false);
}

}  // namespace chercherImportApprenantsTest
