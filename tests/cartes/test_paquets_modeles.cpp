/*
 * Takes template bundles through export and import, by file and by server, from an EtatCarte to
 * JSON text and back to templates and pictures on disk. The fixture swaps the two file dialogs for
 * coroutines that return preset paths, an empty path standing for a cancelled dialog, and fixes
 * the clock because file names carry its value. A test sets the paths, runs a task to its end with
 * lancer, then checks the collected messages, the state, the stored keys and the card_bg folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cartes/etat_carte.h"
#include "cartes/paquet_modeles.h"
#include "core/chemins.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "editeurs_essai.h"
#include "ui/theme.h"

namespace {
// Turns the end of a task into a plain flag that a waiting loop can poll. If the task throws,
// co_await throws again here and the flag stays false. The flag has to outlive the coroutine,
// which writes through the pointer.
QCoro::Task<> finirPaquetEssai(QCoro::Task<> tache, bool* fini) {
  co_await std::move(tache);
  *fini = true;
}

class PaquetsModeles : public TestEditeursCarte {
 protected:
  void SetUp() override {
    TestEditeursCarte::SetUp();
    // This instant gives the proposed export name its digits: 4 March 2025 at 09:07 becomes
    // 250304_0907.
    horloge::fixer(QDateTime(QDate(2025, 3, 4), QTime(9, 7)));
    cartes::setDialoguesPaquet(
        [this](QWidget*, QString nom) -> QCoro::Task<QString> {
          propose = nom;
          ++dialogues;
          co_return QString(cheminEnregistrer);  // a copy: the promise moves from what it is given
        },
        [this](QWidget*) -> QCoro::Task<QString> {
          ++dialogues;
          co_return QString(cheminOuvrir);
        });
  }
  void TearDown() override {
    // The dialog functions captured this fixture, so they are cleared before it is destroyed.
    cartes::setDialoguesPaquet({}, {});
    horloge::reinitialiser();
    TestEditeursCarte::TearDown();
  }
  // Writes a file under the test folder, making the folders in between, so that "fonds/commun.jpg"
  // and "ailleurs/commun.jpg" can coexist. An existing file is replaced.
  QString fichier(const QString& nom, const QByteArray& octets) {
    const QString chemin = dossier() + "/" + nom;
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(octets);
    return chemin;
  }
  // Runs a task while the event loop turns. ASSERT_TRUE only leaves this helper: a timeout is
  // recorded as a failure and the calling test goes on.
  void lancer(QCoro::Task<> t) {
    bool fini = false;
    auto suivi = finirPaquetEssai(std::move(t), &fini);
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  }
  // Goes through a real file and the open dialog, so the import path is the one the screen takes.
  void importer(EtatCarte& etat, const QByteArray& texte) {
    cheminOuvrir = fichier("entree.meruva", texte);
    lancer(cartes::importTemplates(&ecran, &etat, &PreferencesStore::instance(), dire()));
  }
  cartes::DireCarte dire() {
    return [this](const QString& t, QColor c) { messages.append({t, c}); };
  }
  QString dernier() const { return messages.isEmpty() ? QString() : messages.last().first; }
  static QString dossierFonds() { return chemins::dossierDocuments() + "/card_bg"; }
  // Sorted by name, so tests can compare the whole list; a folder that does not exist gives an
  // empty list.
  static QStringList fonds() { return QDir(dossierFonds()).entryList(QDir::Files, QDir::Name); }

  QString cheminEnregistrer, cheminOuvrir, propose;
  // Counts both dialogs together; zero proves that nothing was asked.
  int dialogues = 0;
  QList<QPair<QString, QColor>> messages;
};

TEST_F(PaquetsModeles, ABundleCarriesEachPictureOnceAndLoadsOnTheOtherServiceScreen) {
  EtatCarte travail = EtatCarte::charger(GenreCarte::travailleur, PreferencesStore::instance());
  CustomTemplate a = CustomTemplate::blank(1), b = CustomTemplate::blank(2), c = CustomTemplate::blank(3);
  // Two templates share one file, which must be carried only once.
  a.rectoBg = b.rectoBg = fichier("fonds/commun.jpg", "AAA");
  a.versoBg = fichier("ailleurs/commun.jpg", "BBB");  // same base name: the first file's bytes go
  // The text "no" counts as having no picture and is exported as an empty string, and so is the
  // path of a file that does not exist, on the next line.
  b.versoBg = "no";
  c.rectoBg = dossier() + "/parti.jpg";
  travail.templates << a << b << c;
  const QByteArray texte = attendre(cartes::buildBundleJson(travail.templates, GenreCarte::travailleur));
  const QJsonObject o = QJsonDocument::fromJson(texte).object();
  EXPECT_TRUE(texte.startsWith(R"({"type":"meruva_service_templates","version":1,"templates":[{"id":)"));
  // Pictures are keyed by base name and the first one wins: "AAA" is QUFB in Base64, whereas the
  // second file's "BBB" would have been QkJC.
  EXPECT_EQ(o["images"].toObject(), QJsonObject({{"commun.jpg", QString("QUFB")}}));
  const QJsonArray modeles = o["templates"].toArray();
  EXPECT_EQ(modeles[0]["rectoBg"], "commun.jpg");
  EXPECT_EQ(modeles[0]["versoBg"], "commun.jpg");
  EXPECT_EQ(modeles[1]["versoBg"], "");
  EXPECT_EQ(modeles[2]["rectoBg"], "");
  EXPECT_EQ(travail.templates[0].rectoBg, a.rectoBg);  // the stored templates keep their paths

  cheminEnregistrer = dossier() + "/sortie.meruva";
  // A file already stands at the target, so comparing the content afterwards also shows that
  // export replaces it and does not append.
  fichier("sortie.meruva", "ancien contenu plus long que rien");
  lancer(cartes::exportTemplates(&ecran, &travail, dire()));
  EXPECT_EQ(propose, "modeles_cartes_250304_0907.meruva");
  EXPECT_EQ(dernier(), "3 modèle(s) exporté(s) ✔");
  // The dialog handed out a copy, so the path must still be here for the import below.
  ASSERT_FALSE(cheminEnregistrer.isEmpty());
  QFile sortie(cheminEnregistrer);
  ASSERT_TRUE(sortie.open(QIODevice::ReadOnly));
  EXPECT_EQ(sortie.readAll(), texte);

  EtatCarte abonne = EtatCarte::charger(GenreCarte::abonne, PreferencesStore::instance());
  // Sets a known choice, so that the checks after the import can show it neither selects a
  // template nor changes the model.
  abonne.selectedCustomId = std::nullopt;
  abonne.model = 4;
  cheminOuvrir = cheminEnregistrer;
  lancer(cartes::importTemplates(&ecran, &abonne, &PreferencesStore::instance(), dire()));
  EXPECT_EQ(dernier(), "3 modèle(s) importé(s) ✔");
  ASSERT_EQ(abonne.templates.size(), 3);
  // Three references to commun.jpg end in a single file. Its name is the clock's milliseconds, the
  // picture's running number and the base name; the fixed clock makes it predictable.
  EXPECT_EQ(fonds(), QStringList{"imp_" + QString::number(horloge::epochMs()) + "_0_commun.jpg"});
  EXPECT_EQ(abonne.templates[0].rectoBg, abonne.templates[1].rectoBg);
  EXPECT_EQ(abonne.templates[0].versoBg, abonne.templates[0].rectoBg);
  EXPECT_TRUE(abonne.templates[2].rectoBg.isEmpty());
  EXPECT_EQ(abonne.templates[0].paletteIndex, 1);
  EXPECT_EQ(abonne.model, 4);
  EXPECT_FALSE(abonne.selectedCustomId.has_value());
  // The imported list is saved as well as held in memory, and both must agree.
  EXPECT_EQ(EtatCarte::lireTemplates(PreferencesStore::instance().texte("service_card_templates")),
            abonne.templates);

  // The pupil family refuses it, nothing written.
  EtatCarte eleve = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  // The bundle's type is meruva_service_templates, while the pupil screen accepts
  // meruva_card_templates. The check comes before any picture is written, hence the unchanged file
  // count.
  importer(eleve, texte);
  EXPECT_EQ(dernier(), "Import impossible : Données de modèles invalides");
  EXPECT_EQ(messages.last().second, QColor(cartes::kRougeCarte));
  EXPECT_TRUE(eleve.templates.isEmpty());
  EXPECT_EQ(fonds().size(), 1);

  // Twice gives twice, with new ids and new files.
  horloge::avancer(5);
  // The clock has moved on, so the new stamp keeps this import's picture from landing on the first
  // one. The templates are added to the three already there, with no merging of equal ones.
  lancer(cartes::importTemplates(&ecran, &abonne, &PreferencesStore::instance(), dire()));
  EXPECT_EQ(abonne.templates.size(), 6);
  EXPECT_NE(abonne.templates[3].id, abonne.templates[0].id);
  EXPECT_EQ(fonds().size(), 2);
}

TEST_F(PaquetsModeles, ReadingSkipsWhatItCannotUseAndKeepsTheRunningNumber) {
  struct Cas {
    const char* nom;
    QByteArray texte;
    // Also tells whether the list is saved: with nothing added, the preference key must not
    // appear.
    int ajoutes;
    QStringList fichiers;  // after "imp_<stamp>_"
    QString message;
  };
  // Ends with a comma so that members can follow; the last case, which has none, chops it off.
  const QByteArray type = R"("type":"meruva_card_templates","version":1,)";
  // Pictures are handled before templates, so z.jpg and k.jpg are written even though no template
  // comes of those bundles. An images member of the wrong kind stops the import before its valid
  // template is added. Folder parts are cut at both kinds of slash, leaving x.jpg and y.jpg.
  const QList<Cas> cas = {
      {"a number among three",
       "{" + type +
           R"("templates":[{"name":"Un","rectoBg":"a.jpg"},7,{"name":"Deux"}],)"
           R"("images":{"a.jpg":"QUFB"}})",
       2,
       {"0_a.jpg"},
       "2 modèle(s) importé(s) ✔"},
      {"damaged Base64",
       "{" + type +
           R"("templates":[{"versoBg":"c.jpg"}],"images":{"a.jpg":"QUFB",)"
           R"("b.jpg":"@@@","c.jpg":"Q0ND"}})",
       1,
       {"0_a.jpg", "1_c.jpg"},
       "1 modèle(s) importé(s) ✔"},
      {"empty templates",
       "{" + type + R"("templates":[],"images":{"z.jpg":"QUFB"}})",
       0,
       {"0_z.jpg"},
       "Aucun modèle trouvé dans le fichier."},
      {"a member with a path",
       "{" + type +
           R"("templates":[{"rectoBg":"../../x.jpg"}],)"
           R"("images":{"../../x.jpg":"QUFB","d\\e\\y.jpg":"QUFB"}})",
       1,
       {"0_x.jpg", "1_y.jpg"},
       "1 modèle(s) importé(s) ✔"},
      {"templates not a list",
       "{" + type + R"("templates":{"a":1},"images":{"k.jpg":"QUFB"}})",
       0,
       {"0_k.jpg"},
       "Import impossible : le membre « templates » n'est pas une liste"},
      {"images not an object",
       "{" + type + R"("templates":[{}],"images":[1]})",
       0,
       {},
       "Import impossible : le membre « images » n'est pas un objet"},
      {"no JSON", "pas du JSON", 0, {}, "Import impossible : Données de modèles invalides"},
      {"no members", "{" + type.chopped(1) + "}", 0, {}, "Aucun modèle trouvé dans le fichier."},
  };
  for (const Cas& c : cas) {
    // Folder and store are shared by all the cases, so each one starts by clearing what the
    // previous one left.
    QDir(dossierFonds()).removeRecursively();
    PreferencesStore::instance().remove("ecole_card_templates");
    EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
    importer(etat, c.texte);
    EXPECT_EQ(dernier(), c.message) << c.nom;
    EXPECT_EQ(etat.templates.size(), c.ajoutes) << c.nom;
    EXPECT_EQ(PreferencesStore::instance().containsKey("ecole_card_templates"), c.ajoutes > 0) << c.nom;
    QStringList attendus;
    for (const QString& f : c.fichiers) attendus << "imp_" + QString::number(horloge::epochMs()) + "_" + f;
    EXPECT_EQ(fonds(), attendus) << c.nom;
    // The id's suffix is the position among the kept templates: "Deux" ends in _1 although a
    // number stood between it and "Un".
    for (int i = 0; i < etat.templates.size(); ++i)
      EXPECT_TRUE(etat.templates[i].id.endsWith("_" + QString::number(i))) << c.nom;
  }
  // The images member's file lands in card_bg and the template names it.
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  QDir(dossierFonds()).removeRecursively();
  // Numbers follow the order of the text: a.jpg takes 0, the damaged b.jpg takes none and x.jpg
  // gets 1. With sorted keys, "../../x.jpg" would come first and get 0.
  importer(etat, "{" + type +
                     R"("templates":[{"rectoBg":"../../x.jpg","versoBg":"b.jpg"}],)"
                     R"("images":{"a.jpg":"QUFB","b.jpg":"@","../../x.jpg":"WFhY"}})");
  ASSERT_EQ(etat.templates.size(), 1);
  EXPECT_EQ(QFileInfo(etat.templates[0].rectoBg).path(), dossierFonds());
  EXPECT_TRUE(etat.templates[0].rectoBg.endsWith("_1_x.jpg"));
  // A picture that could not be decoded leaves an empty path, not a name without a file.
  EXPECT_TRUE(etat.templates[0].versoBg.isEmpty());
  QFile x(etat.templates[0].rectoBg);
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  EXPECT_EQ(x.readAll(), "XXX");
}

TEST_F(PaquetsModeles, NothingToExportAndCancelledDialogsStayQuiet) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  int requetes = 0;
  // Stands in for the server and counts both directions. Its reader answers with white space only,
  // which the import has to treat as nothing saved.
  cartes::ServeurPaquets serveur{[&](QString) -> QCoro::Task<QString> {
                                   ++requetes;
                                   co_return QStringLiteral("  \n ");
                                 },
                                 [&](QString, QString) -> QCoro::Task<> {
                                   ++requetes;
                                   co_return;
                                 }};
  lancer(cartes::exportTemplates(&ecran, &etat, dire()));
  lancer(cartes::exportTemplatesServer(&ecran, &etat, serveur, dire()));
  // An empty list is reported before any dialog opens or any request leaves.
  EXPECT_EQ(dialogues + requetes, 0);
  ASSERT_EQ(messages.size(), 2);
  for (const auto& [texte, couleur] : messages) {
    EXPECT_EQ(texte, "Aucun modèle personnalisé à exporter.");
    EXPECT_EQ(couleur, theme::kOrangeAvertissement);
  }
  messages.clear();
  // With one template to export the dialogs do open, but their preset paths are still empty, which
  // means cancelled: no message and no change.
  etat.templates << CustomTemplate::blank(0);
  lancer(cartes::exportTemplates(&ecran, &etat, dire()));
  lancer(cartes::importTemplates(&ecran, &etat, &PreferencesStore::instance(), dire()));
  EXPECT_EQ(dialogues, 2);
  EXPECT_TRUE(messages.isEmpty());
  lancer(cartes::importTemplatesServer(&ecran, &etat, &PreferencesStore::instance(), serveur, dire()));
  // The import speaks twice, and the outcome is the second message.
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[1].first, "Aucun modèle enregistré en ligne pour ce compte.");
  EXPECT_EQ(messages[1].second, theme::kOrangeAvertissement);
  EXPECT_EQ(etat.templates.size(), 1);
}
}  // namespace
