#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "cartes/cartes_screen.h"
#include "core/chemins.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "documents/photo_picker_avatar.h"
#include "ecole/ecole_support.h"
#include "secteurs/ecole/carte_eleve_screen.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "ui/avis.h"
#include "ui/theme.h"

namespace {
const char* kModelesEcrans =
    R"([{"id":"tpl_a","name":"Rouge"},{"id":"tpl_b","name":"Bleu","paletteIndex":3}])";

Row agentEcransCarte() {
  return {{"iu", "T1"},           {"civilite", "M."},
          {"nom", "Kabila Jean"}, {"fonction", "Caissier"},
          {"telephone", "0990"},  {"date_naissance", "1990-02-03"},
          {"date_entree", ""},    {"photo", "no"}};
}
}  // namespace

class EcransCarte : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    TermesSecteur::setSecteur("ECOLE");
    chemins::setDossierDocuments(dossier() + "/Documents");
    QDir().mkpath(dossier() + "/Documents");
    photo = dossier() + "/choisie.jpg";
    QImage im(40, 40, QImage::Format_RGB32);
    im.fill(Qt::red);
    im.save(photo);
  }
  void TearDown() override {
    ecran.reset();
    theme::appliquer(false);
    TestEcole::TearDown();
  }
  PreferencesStore& prefs() { return PreferencesStore::instance(); }

  template <class E, class... A>
  E* ouvrir(A&&... args) {
    auto* e = new E(std::forward<A>(args)...);
    ecran.reset(e);
    e->resize(1024, 600);
    e->show();
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  QAbstractButton* bouton(const QString& nom) const { return ecran->findChild<QAbstractButton*>(nom); }
  bool visible(const QString& nom) const {
    QWidget* w = ecran->findChild<QWidget*>(nom);
    return w && w->isVisibleTo(ecran.get());
  }
  int nombrePuces() const {
    // The chips on the row now: those of a former row are still being deleted.
    QLayout* ligne = ecran->findChild<QScrollArea*>("defilePuces")->widget()->layout();
    int n = 0;
    for (int i = 0; i < ligne->count(); ++i)
      if (ligne->itemAt(i)->widget()) ++n;
    return n;
  }
  QDialog* dialogue(const QString& nom) {
    QDialog* trouve = nullptr;
    attendreQue([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) trouve = d;
      for (QDialog* d : ecran->findChildren<QDialog*>(nom))
        if (d->isVisible()) trouve = d;
      return trouve != nullptr;
    });
    return trouve;
  }
  void capturer(const QString& nom) {
    const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossierCaptures.isEmpty()) return;
    QDir().mkpath(dossierCaptures);
    for (QSize taille : {QSize(1024, 600), QSize(1366, 768)})
      for (bool sombre : {false, true}) {
        theme::appliquer(sombre);
        ecran->resize(taille);
        epuiserEvenements();
        const QString base = dossierCaptures + "/cartes_ecran_" + nom + "_" + QString::number(taille.width());
        ecran->grab().save(base + (sombre ? "_sombre" : "_clair") + ".png");
        // The end of the list too: the colours, the switches and the buttons.
        auto* defile = ecran->findChild<QScrollArea*>("defileCarte");
        defile->verticalScrollBar()->setValue(defile->verticalScrollBar()->maximum());
        epuiserEvenements();
        ecran->grab().save(base + "_bas" + (sombre ? "_sombre" : "_clair") + ".png");
        defile->verticalScrollBar()->setValue(0);
      }
    theme::appliquer(false);
    ecran->resize(1024, 600);
  }

  std::unique_ptr<EcranCarte> ecran;
  QString photo;
};

// The stored design per kind: defaults, clamps, a selection naming no template, the worker's switches,
// and the design shared by the two service cards while their tweaks stay apart.
TEST_F(EcransCarte, ChargementDuDessinParGenre) {
  auto* t = ouvrir<CarteTravailleurScreen>(agentEcransCarte());
  EXPECT_EQ(t->etat().model, 0);
  EXPECT_EQ(t->etat().palette, 0);
  EXPECT_TRUE(t->etat().templates.isEmpty());
  EXPECT_FALSE(t->etat().selectedCustomId);
  EXPECT_TRUE(ecran->findChild<QCheckBox*>("switchNaissance")->isChecked());
  EXPECT_TRUE(ecran->findChild<QCheckBox*>("switchEntree")->isChecked());
  // No entry date: the line says so, and the card has no "Depuis" line.
  EXPECT_EQ(ecran->findChild<QLabel*>("switchEntreeTexte")->text(), "Non renseignée pour ce travailleur");
  EXPECT_EQ(ecran->findChild<QLabel*>("switchNaissanceTexte")->text(), "Né(e) le 1990-02-03");
  for (const LigneCarte& l : t->donneesActives().lignes)
    if (l.libelle == "Depuis") {
      EXPECT_TRUE(l.valeur.isEmpty());
    }

  // Switching the birth date off stores it with the style, the palette and the other switch.
  ecran->findChild<QCheckBox*>("switchNaissance")->click();
  EXPECT_EQ(prefs().getBool("service_card_show_naissance"), false);
  EXPECT_EQ(prefs().getBool("service_card_show_entree"), true);
  EXPECT_EQ(prefs().getInt("service_card_model"), 0);

  prefs().setInt("service_card_model", 12);
  prefs().setInt("service_card_palette", -1);
  prefs().setString("service_card_templates", kModelesEcrans);
  prefs().setString("service_card_selected_custom", "tpl_disparu");
  prefs().setString("travailleur_card_preset_tweaks", R"({"abc":{"fs":2},"9":{"fs":1.2}})");
  t = ouvrir<CarteTravailleurScreen>(agentEcransCarte());
  EXPECT_EQ(t->etat().model, 9);
  EXPECT_EQ(t->etat().palette, 0);
  EXPECT_EQ(t->etat().templates.size(), 2);
  EXPECT_FALSE(t->etat().selectedCustomId);
  EXPECT_TRUE(visible("reinitialiserTailles"));

  // Chosen on the worker card, opened on the subscriber card; the tweaks are not shared.
  t->_selectPreset(4);
  t->choisirPalette(2);
  // A tap's choice reaches the file through the store's thread.
  prefs().attendreEcritures();
  QFile fichier(prefs().chemin());
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QJsonObject ecrites = QJsonDocument::fromJson(fichier.readAll()).object().value("valeurs").toObject();
  EXPECT_EQ(ecrites.value("service_card_model").toObject().value("v").toInt(), 4);
  EXPECT_EQ(ecrites.value("service_card_palette").toObject().value("v").toInt(), 2);
  EXPECT_EQ(ecrites.value("service_card_selected_custom").toObject().value("v").toString(), "");
  auto* a = ouvrir<CarteAbonneScreen>(Row{{"iu", "A1"}, {"nom", "Mbuyi"}});
  EXPECT_EQ(a->etat().model, 4);
  EXPECT_EQ(a->etat().palette, 2);
  EXPECT_TRUE(a->etat().tweaks.isEmpty());
  EXPECT_FALSE(visible("switchNaissance"));
  EXPECT_TRUE(visible("switchPhoto"));
  capturer("abonne_preset");
}

TEST_F(EcransCarte, SelecteurDeModeles) {
  auto* e = ouvrir<CarteEleveScreen>(Row{{"code", "E1"}, {"nom", "Alpha"}, {"postnom", "Beta"}});
  EXPECT_EQ(nombrePuces(), 11);
  EXPECT_TRUE(bouton("style0")->isChecked());

  prefs().setString("ecole_card_templates", kModelesEcrans);
  e = ouvrir<CarteEleveScreen>(Row{{"code", "E1"}, {"nom", "Alpha"}, {"postnom", "Beta"}});
  EXPECT_EQ(nombrePuces(), 13);
  bouton("palette2")->click();
  bouton("style3")->click();
  ASSERT_EQ(prefs().getInt("ecole_card_model"), 3);

  // A template chip stores only the selection; the sizes and swatches give way to its actions.
  prefs().setInt("ecole_card_model", 7);
  bouton("modele_tpl_b")->click();
  EXPECT_EQ(prefs().texte("ecole_card_selected_custom"), "tpl_b");
  EXPECT_EQ(prefs().getInt("ecole_card_model"), 7);
  EXPECT_TRUE(bouton("modele_tpl_b")->isChecked());
  EXPECT_FALSE(bouton("style3")->isChecked());
  EXPECT_FALSE(visible("reglerTailles"));
  EXPECT_FALSE(visible("palette0"));
  EXPECT_TRUE(visible("modifierModele"));
  capturer("eleve_modele");

  // Back to a style: the palette chosen before.
  bouton("style3")->click();
  EXPECT_EQ(e->etat().palette, 2);
  EXPECT_FALSE(e->etat().selectedCustomId);
  EXPECT_TRUE(visible("palette0"));

  // Duplicated twice: two copies, distinct ids, the suffix twice.
  bouton("modele_tpl_a")->click();
  bouton("dupliquerModele")->click();
  bouton("dupliquerModele")->click();
  const QList<CustomTemplate>& l = e->etat().templates;
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[2].name, "Rouge (copie)");
  EXPECT_EQ(l[3].name, "Rouge (copie) (copie)");
  EXPECT_NE(l[2].id, l[3].id);
  EXPECT_EQ(prefs().texte("ecole_card_selected_custom"), l[3].id);
  EXPECT_EQ(EtatCarte::lireTemplates(prefs().texte("ecole_card_templates")).size(), 4);
  EXPECT_EQ(nombrePuces(), 15);

  // Deleting the chosen one, confirmed: the former style, the empty selection stored.
  bouton("supprimerModele")->click();
  QDialog* d = dialogue("SupprimerModele");
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>("supprimer")->click();
  ASSERT_TRUE(attendreQue([&] { return !e->etat().selectedCustomId; }));
  EXPECT_EQ(e->etat().model, 3);
  EXPECT_EQ(prefs().texte("ecole_card_selected_custom"), "");
  EXPECT_EQ(e->etat().templates.size(), 3);

  // "Réinitialiser" only for a tweak that changes something.
  EXPECT_FALSE(visible("reinitialiserTailles"));
  e->_selectPreset(5);
  EtatCarte& etat = const_cast<EtatCarte&>(e->etat());
  etat.setTweak(5, PresetTweak{1.0, 1.3});
  e->redessiner();
  EXPECT_TRUE(visible("reinitialiserTailles"));
  bouton("reinitialiserTailles")->click();
  EXPECT_FALSE(visible("reinitialiserTailles"));
  EXPECT_EQ(prefs().texte("ecole_card_preset_tweaks"), "{}");

  // Quick taps: the last is what is stored.
  for (int i : {1, 8, 6}) bouton("style" + QString::number(i))->click();
  EXPECT_EQ(prefs().getInt("ecole_card_model"), 6);
}

// The generate buttons by the number of holders, and both held while a PDF is made.
TEST_F(EcransCarte, BoutonsDeGeneration) {
  const Row un = agentEcransCarte();
  struct Cas {
    int titulaires;
    bool masse;
    const char* principal;
  } cas[] = {{0, false, "Générer la carte (PDF recto/verso)"},
             {1, false, "Générer la carte (PDF recto/verso)"},
             {3, true, "Générer seulement la carte affichée"}};
  for (const Cas& c : cas) {
    QList<Row> liste;
    for (int i = 0; i < c.titulaires; ++i) liste << un;
    ouvrir<CarteTravailleurScreen>(un, liste);
    EXPECT_EQ(bouton("genererMasse") != nullptr, c.masse) << c.titulaires;
    EXPECT_EQ(bouton("genererPdf")->text(), QString::fromUtf8(c.principal));
    if (c.masse) {
      EXPECT_EQ(bouton("genererMasse")->text(), "Générer les 3 cartes (1 seul PDF)");
    }
  }
  capturer("travailleur_lot");
  bouton("genererPdf")->click();
  QDialog* d = dialogue("CarteGeneree");
  ASSERT_TRUE(d);
  EXPECT_TRUE(ecran->occupe());
  EXPECT_FALSE(bouton("genererPdf")->isEnabled());
  EXPECT_FALSE(bouton("genererMasse")->isEnabled());
  d->reject();
  ASSERT_TRUE(attendreQue([&] { return !ecran->occupe(); }));
  EXPECT_TRUE(bouton("genererMasse")->isEnabled());
}

// The pupil's names from the four lists, the codes when they fail; the university wording; the logo.
TEST_F(EcransCarte, EleveNomsLogoEtLibelles) {
  semerLocal("sections", {{"code", "SCI"}, {"nom", "Scientifique"}});
  semerLocal("optionsEcole", {{"code", "BIO"}, {"nom", "Biochimie"}});
  semerLocal("classes", {{"code", "C6"}, {"nom", "6e A"}});
  semerLocal("anneescolaire", {{"code", "A24"}, {"nom", "2024-2025"}});
  prefs().setString("annee_scolaire", "2026-2027");
  QDir().mkpath(dossier() + "/Documents/img");
  QImage logo(10, 10, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  logo.save(dossier() + "/Documents/img/logo.jpeg");
  const Row eleve{{"code", "E1"},      {"nom", "Alpha"},        {"postnom", "Beta"},
                  {"prenom", "Gamma"}, {"section", "SCI"},      {"optiona", "BIO"},
                  {"classe", "C6"},    {"annee_entree", "A24"}, {"sexe", "h"}};
  auto* e = ouvrir<CarteEleveScreen>(eleve);
  EXPECT_EQ(e->sectionNom(), "Scientifique");
  EXPECT_EQ(e->optionNom(), "Biochimie");
  EXPECT_EQ(e->classeNom(), "6e A");
  EXPECT_EQ(e->annee(), "2024-2025");
  EXPECT_FALSE(e->donneesActives().logo.isNull());
  EXPECT_EQ(ecran->findChild<PhotoPickerAvatar*>("avatarCarte")->initialesAffichees(), "AB");
  EXPECT_EQ(ecran->findChild<QLabel*>("titreEcran")->text(), "Carte d'élève");
  capturer("eleve_preset");

  // Online with the server failing: the codes themselves, the year of the preferences.
  enLigne(true);
  ComportementEssai panne;
  panne.statut = 500;
  serveurEssai().setComportement(EcoleDataService::kEndpoint, panne);
  prefs().setString("secteur", "Universite");
  e = ouvrir<CarteEleveScreen>(
      Row{{"code", "E2"}, {"section", "SCI"}, {"classe", "C6"}, {"annee_entree", "A24"}});
  EXPECT_EQ(e->sectionNom(), "SCI");
  EXPECT_EQ(e->classeNom(), "C6");
  EXPECT_EQ(e->annee(), "2026-2027");
  EXPECT_EQ(ecran->findChild<QLabel*>("titreEcran")->text(), "Carte d'étudiant");
  EXPECT_EQ(ecran->findChild<QLabel*>("titrePhoto")->text(), "Photo de l'étudiant");
  EXPECT_EQ(ecran->findChild<PhotoPickerAvatar*>("avatarCarte")->initialesAffichees(), "?");
}

// A picked photo per kind and mode: the row and the holder written, or the red message and nothing written.
TEST_F(EcransCarte, PhotoParGenreEtMode) {
  // Worker, local: the copy, the row marked to send, the holder's path and an empty address.
  DatabaseService::instance().insert("travailleurs", {{"iu", "T1"}, {"idm", "M1"}, {"nom", "Kabila Jean"}});
  auto* t = ouvrir<CarteTravailleurScreen>(agentEcransCarte());
  attendre(t->_onPhotoPicked(photo));
  const QString chemin = t->titulaire().value("photo").toString();
  EXPECT_TRUE(chemin.contains("/images_travailleurs/trav_")) << chemin.toStdString();
  EXPECT_TRUE(QFile::exists(chemin));
  EXPECT_EQ(t->titulaire().value("photo_url").toString(), "");
  EXPECT_EQ(lignesLocales("SELECT photo FROM travailleurs WHERE iu='T1'").value(0).value("photo"), chemin);
  EXPECT_EQ(Avis::dernier(), "Photo mise à jour ✔");
  EXPECT_FALSE(t->enregistrementPhoto());

  // A holder with no local row: refused, the holder unchanged, the picked photo still shown.
  auto* a = ouvrir<CarteAbonneScreen>(Row{{"iu", "A9"}, {"nom", "Absent"}, {"photo", "no"}});
  attendre(a->_onPhotoPicked(photo));
  EXPECT_EQ(Avis::dernier(), "Photo non enregistrée : aucun enregistrement trouvé.");
  EXPECT_EQ(a->titulaire().value("photo").toString(), "no");
  EXPECT_EQ(a->photoChoisie(), photo);
  EXPECT_TRUE(ecran->findChild<PhotoPickerAvatar*>("avatarCarte")->photoChargee());
  EXPECT_FALSE(a->donneesActives().photo.isNull());

  // Online: the server's name under its public folder.
  enLigne(true);
  a = ouvrir<CarteAbonneScreen>(Row{{"iu", "A1"}, {"nom", "Mbuyi"}});
  attendre(a->_onPhotoPicked(photo));
  const QString nom = a->titulaire().value("photo").toString();
  EXPECT_TRUE(nom.startsWith("abo_"));
  EXPECT_EQ(a->titulaire().value("photo_url").toString(),
            ServeurClient::adresseBase() + "/meruva/images_abonnes/" + nom);
  const auto envoi = serveurEssai().requetesRecues("/meruva/mob/api_abonnes.php").last();
  EXPECT_EQ(envoi.champ("iu"), "A1");
  EXPECT_EQ(envoi.champ("idm"), "M1");

  // Refusals of the server: its message, or "Upload échoué" for a body that is no object.
  const struct {
    int statut;
    QByteArray corps;
    const char* attendu;
  } refus[] = {{200, R"({"status":"error","message":"Photo trop grande"})", "Photo trop grande"},
               {200, "[1]", "Upload échoué"},
               {500, "panne", "Upload échoué"}};
  for (const auto& r : refus) {
    t = ouvrir<CarteTravailleurScreen>(agentEcransCarte());
    ComportementEssai c;
    c.statut = r.statut;
    c.corps = r.corps;
    serveurEssai().setComportement("/meruva/mob/api_personnel.php", c);
    attendre(t->_onPhotoPicked(photo));
    EXPECT_EQ(Avis::dernier(), QStringLiteral("Photo non enregistrée : ") + QString::fromUtf8(r.attendu));
    EXPECT_EQ(t->titulaire().value("photo").toString(), "no");
    serveurEssai().effacerComportements();
  }
  // A server that never answers: given up at 40 s, not before.
  t = ouvrir<CarteTravailleurScreen>(agentEcransCarte());
  horloge::simulerDelais(true);
  ComportementEssai pendu;
  pendu.delaiMs = 120000;
  serveurEssai().setComportement("/meruva/mob/api_personnel.php", pendu);
  bool fini = false;
  lancerTache(
      [](CarteTravailleurScreen* e, QString f, bool* fait) -> QCoro::Task<> {
        co_await e->_onPhotoPicked(f);
        *fait = true;
      }(t, photo, &fini),
      "essai");
  EXPECT_TRUE(expirerRequetes(39000));
  epuiserEvenements();
  EXPECT_FALSE(fini);
  EXPECT_TRUE(t->enregistrementPhoto());
  EXPECT_TRUE(expirerRequetes(1500));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(Avis::dernier().startsWith("Photo non enregistrée : ")) << Avis::dernier().toStdString();
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();

  t = ouvrir<CarteTravailleurScreen>(agentEcransCarte());
  attendre(t->_onPhotoPicked(photo));
  EXPECT_TRUE(t->titulaire().value("photo_url").toString().contains("/meruva/images_travailleurs/trav_"));
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_personnel.php").last().champ("matricule"), "T1");

  // Pupil online: through the school service, the address under the pupils' folder.
  semerServeur("apprenants", {{"code", "E1"}, {"nom", "Alpha"}});
  auto* e = ouvrir<CarteEleveScreen>(Row{{"code", "E1"}, {"nom", "Alpha"}});
  attendre(e->_onPhotoPicked(photo));
  EXPECT_EQ(e->titulaire().value("photo_url").toString(),
            EcoleDataService::photoUrl(e->titulaire().value("photo").toString()));
  EXPECT_TRUE(e->titulaire().value("photo_url").toString().contains("/meruva/images_apprenants/"));
}

// The avatar fetches only web addresses, within 15 s.
TEST_F(EcransCarte, AvatarAdresseDePhoto) {
  QFile secret(dossier() + "/secret.png");
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  QImage(8, 8, QImage::Format_RGB32).save(&secret, "PNG");
  secret.close();
  PhotoPickerAvatar local("file://" + dossier() + "/secret.png", {}, "AB", 34, {});
  laisserPasserTempsReel(200);  // a read of the local file, were it allowed, would have ended meanwhile
  EXPECT_FALSE(local.photoChargee());

  horloge::simulerDelais(true);
  ComportementEssai lent;
  lent.delaiMs = 60000;
  serveurEssai().setComportement("/meruva/images_abonnes/lent.jpg", lent);
  PhotoPickerAvatar distant(ServeurClient::adresseBase() + "/meruva/images_abonnes/lent.jpg", {}, "AB", 34,
                            {});
  EXPECT_TRUE(expirerRequetes(15000));
  epuiserEvenements();
  EXPECT_FALSE(distant.photoChargee());
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();
}
